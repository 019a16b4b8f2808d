/*
 * Pours one polygon as a chain of phases that hand lists to each other through shared globals.
 * Hatch and boundary lists come first, then the board copper near them is marked with visited
 * flags and collected as obstacles, and outline pieces are prepared. Two indexes built from the
 * results serve the clipping, after which net connection and dead copper removal see the surviving
 * pieces and the remainder is committed. AbortRequested is tested between phases, and a missing
 * outline or obstacle index ends the pour just as an abort does. Lists left over on any path are
 * freed at the end of PourPolygon.
 */
#include "pour/pour_driver.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/redraw_hooks.h"
#include "model/settings_records.h"
#include "model/status_word.h"
#include "netlist/clearance_kernel.h"
#include "netlist/clearance_shapes.h"
#include "netlist/status_walks.h"
#include "pour/hatch_generator.h"
#include "pour/net_connection.h"
#include "pour/obstacle_surrounds.h"
#include "pour/pour_clipping.h"
#include "pour/pour_state.h"
#include "pour/tracks_to_fills.h"
#include "services/services.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace {

// Starting value for the minimum search in OutlineBox, so it has to be at least as large as the
// coordinates compared with it.
constexpr TCoord BoardMax = 999'990'000;

// With PourOverSameNet on and a net given, copper of that net is no obstacle. Without a PourNet
// nothing is exempt, so netless copper does not match a netless pour.
bool Skipped(const TPrimitive* P)
{
    const TPolygonSetup* S = GetPolygonSetup();
    return S->PourOverSameNet && PourNet && P->Net == PourNet;
}

// The grid supplies candidates by box, and the exact overlap test for the kind decides. The
// visited flag is the result, read later by CollectVisitedObstacles, so flags must be clear before
// the first shape is tried.
void MarkObstaclesNear(const TBoxGrid& Copper, TClearanceShape& Shape)
{
    Copper.ForEachNear(Shape, [&](const TGridItem& Item) {
        TPrimitive* P = Item.Prim;
        // Neighbouring hatch lines meet the same copper again and again; a primitive already
        // marked needs no second overlap test.
        if (IsPrimitiveVisited(P))
            return !AbortRequested;
        bool Hit = false;
        switch (Item.Kind) {
        // Pads do not go through Skipped, so a pad of the poured net is marked even when pouring
        // over the same net.
        case sx_Pad:
            Hit = PadOverlapsShape(static_cast<TPad*>(P), Shape);
            break;
        case sx_Via:
            Hit = !Skipped(P) && ViaOverlapsShape(static_cast<TVia*>(P), Shape);
            break;
        case sx_Track:
            Hit = !Skipped(P) && TrackOverlapsShape(static_cast<TTrack*>(P), Shape);
            break;
        case sx_Arc:
            Hit = !Skipped(P) && ArcOverlapsShape(static_cast<TArc*>(P), Shape);
            break;
        case sx_Fill:
            Hit = !Skipped(P) && FillOverlapsShape(static_cast<TFill*>(P), Shape);
            break;
        case sx_String:
            Hit = !Skipped(P) && StringOverlapsShape(static_cast<TStringPrim*>(P), Shape);
            break;
        default:
            break;
        }
        if (Hit)
            MarkPrimitiveVisited(P);
        return !AbortRequested;
    });
}

// The board's copper a hatch line or boundary piece on Layer can meet, as a spatial index over the
// window would give it: free and component primitives of the layer, the multi-layer and the keep-out
// layer and every via, each box grown by its kind's clearance.
TBoxGrid* BoardCopperNear(TLayer Layer, TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
{
    // A window without width or height switches the box filter off, and all copper on the wanted
    // layers is taken.
    const bool Windowed = !(X1 == X2 || Y1 == Y2);
    const TCoord WX1 = std::min(X1, X2), WY1 = std::min(Y1, Y2), WX2 = std::max(X1, X2), WY2 = std::max(Y1, Y2);
    const TLayer Layers[] = { Layer, MultiLayer, KeepOutLayer };
    auto OnLayers = [&](const TPrimitive* P) {
        return std::find(std::begin(Layers), std::end(Layers), P->Layer) != std::end(Layers);
    };
    std::vector<std::pair<TPrimitive*, TSpatialKind>> Found;
    auto Take = [&](TPrimitive* P, TSpatialKind Kind) {
        // Vias count whatever layer they carry; the other kinds must lie on one of the three
        // layers.
        if (Kind != sx_Via && !OnLayers(P))
            return;
        TCoord A, B, C, D;
        int L = 0;
        GetSpatialBox(P, Kind, true, A, B, C, D, L);
        // The comparisons are strict, so a box that just touches the window edge is taken.
        if (!Windowed || !(A > WX2 || WX1 > C || B > WY2 || WY1 > D))
            Found.push_back({ P, Kind });
    };
    for (const TLayer L : Layers) {
        ForEachPadOnLayer([&](TPad* P) { Take(P, sx_Pad); }, L);
        ForEachTrackOnLayer([&](TTrack* P) { Take(P, sx_Track); }, L);
        ForEachFillOnLayer([&](TFill* P) { Take(P, sx_Fill); }, L);
        ForEachStringOnLayer([&](TStringPrim* P) { Take(P, sx_String); }, L);
        ForEachArcOnLayer([&](TArc* P) { Take(P, sx_Arc); }, L);
    }
    ForEachVia([&](TVia* P) { Take(P, sx_Via); });
    // The walk over a component is not limited to a layer, so here the layer test in Take does the
    // sorting out.
    ForEachComponent([&](TComponent* C) {
        ForEachPrimitiveOfComponent(
            C, [&](TArc* P) { Take(P, sx_Arc); }, [&](TFill* P) { Take(P, sx_Fill); },
            [&](TPad* P) { Take(P, sx_Pad); }, [&](TStringPrim* P) { Take(P, sx_String); },
            [&](TTrack* P) { Take(P, sx_Track); }, [&](TVia* P) { Take(P, sx_Via); });
    });
    // The primitives are gathered first because the index wants their number before it is filled.
    return BuildPourIndex(std::int32_t(Found.size()), [&](TBoxGrid& Index) {
        for (const auto& [P, Kind] : Found) {
            StepProgress();
            Index.Add(P, Kind, true);
        }
    });
}

void FindTrackObstacles(const TBoxGrid& Copper, TTrack* Track)
{
    StepProgress();
    TClearanceShape S;
    BuildTrackShape(Track, S);
    MarkObstaclesNear(Copper, S);
}

void FindArcObstacles(const TBoxGrid& Copper, TArc* Arc)
{
    StepProgress();
    TClearanceShape S;
    BuildArcShape(Arc, S);
    MarkObstaclesNear(Copper, S);
}

// An edge arc counts with its full circle, so the box can be larger than the outline but does not
// cut it off. A quarter arc about (1000, 1000) with radius 200 widens the box to 800..1200 both
// ways. The maxima start at 0, which presumes coordinates that are not negative.
void OutlineBox(TCoord& X1, TCoord& Y1, TCoord& X2, TCoord& Y2)
{
    X1 = Y1 = BoardMax;
    X2 = Y2 = 0;
    for (const TOutlinePoint& P : PolygonPoints) {
        X1 = std::min(X1, P.X), Y1 = std::min(Y1, P.Y);
        X2 = std::max(X2, P.X), Y2 = std::max(Y2, P.Y);
    }
    // Slot 0 of PolygonEdgeArcs is not read, and a null slot adds nothing to the box.
    for (std::size_t I = 1; I < PolygonEdgeArcs.size(); ++I)
        if (const TArc* A = PolygonEdgeArcs[I]) {
            X1 = std::min(X1, A->CenterX - A->Radius), Y1 = std::min(Y1, A->CenterY - A->Radius);
            X2 = std::max(X2, A->CenterX + A->Radius), Y2 = std::max(Y2, A->CenterY + A->Radius);
        }
}

// A fill's corners are square where its track's end was round, and its clearance grows squarely: an end
// the hatch line stopped at an obstacle (the line would run on inside the outline) is pulled back so
// that the corners keep the clearance too. Ends on the boundary stay.
void PullBackObstacleEnds(TTrack*& List)
{
    const TDesignRules* R = GetDesignRules();
    // With a fill clearance of 10 and a track clearance of 8 the pull is 2 * 10 - 8 + 1 = 13. If
    // the difference is negative it counts as 0, leaving a pull of 1.
    const TCoord Pull = std::max<TCoord>(2 * R->FillClearance - R->TrackClearance, 0) + 1;
    TTrack* Kept = nullptr;
    while (List) {
        TTrack* T = List;
        List = static_cast<TTrack*>(T->Next);
        // End 1 must be the left or lower end: the signs of the probes and pulls below, and the
        // length test, rely on it.
        const bool Horizontal = T->Y1 == T->Y2;
        // The probe looks one track width past the end. Still inside the outline means an obstacle
        // stopped the line; outside means it ended at the boundary.
        const TCoord Reach = T->Width;
        if (Horizontal ? IsPointInOutline(T->X1 - Reach, T->Y1) : IsPointInOutline(T->X1, T->Y1 - Reach))
            (Horizontal ? T->X1 : T->Y1) += Pull;
        if (Horizontal ? IsPointInOutline(T->X2 + Reach, T->Y2) : IsPointInOutline(T->X2, T->Y2 + Reach))
            (Horizontal ? T->X2 : T->Y2) -= Pull;
        // Pulling both ends can leave a stub or even a negative length. A line of length 30 and
        // width 10 pulled by 13 at each end keeps 4, less than its width, and is deleted.
        if ((Horizontal ? T->X2 - T->X1 : T->Y2 - T->Y1) < T->Width) {
            delete T;
            continue;
        }
        // Survivors are pushed on the front of a new list, which reverses their order, so both
        // links are rewritten.
        T->Prev = nullptr;
        T->Next = Kept;
        if (Kept)
            Kept->Prev = T;
        Kept = T;
    }
    List = Kept;
}

template <typename T, typename F>
void CommitEach(T*& List, F Commit)
{
    // Next is read before Commit, which takes the record over and may relink it. The list ends up
    // nil, so the frees at the end of PourPolygon do not touch committed pieces.
    while (List) {
        T* R = List;
        List = static_cast<T*>(R->Next);
        Commit(R);
    }
}

void PourPhase(const char* Title, TTrack*& List, int Mode)
{
    // An empty list is passed over without opening a progress display.
    if (AbortRequested || !List)
        return;
    BeginProgress(Title, false);
    SetProgressTotal(ListLength(List));
    PourTrackList(Mode, List, OutlineIndex, ObstacleIndex);
    EndProgress();
}

} // namespace

void BuildObstacleList(TTrack* Horizontal, TTrack* Vertical, TTrack* Boundary, TArc* BoundaryArcs)
{
    // Flags left from earlier work would otherwise be collected as obstacles.
    ClearAllVisitedFlags();
    // The clearance rules loaded here must stay in force through the index and the shape tests;
    // ZeroClearanceRules ends that span.
    LoadClearanceRules();
    BeginProgress("Building Obstacle List", false);
    SetProgressTotal(ListLength(Boundary) + ListLength(Vertical) + ListLength(Horizontal));
    TCoord X1, Y1, X2, Y2;
    OutlineBox(X1, Y1, X2, Y2);
    const TDesignRules* R = GetDesignRules();
    // The window margin is the largest clearance plus the track clearance. With a track clearance
    // of 8 and a largest clearance of 12, the outline box grows by 20 on each side.
    const TCoord M = std::max({ R->TrackClearance, R->PadClearance, R->ViaClearance, R->FillClearance, R->TextClearance,
                         R->ArcClearance })
        + R->TrackClearance;
    TBoxGrid* Copper = BoardCopperNear(GetPolygonSetup()->Layer, X1 - M, Y1 - M, X2 + M, Y2 + M);
    if (Copper) {
        for (TTrack* List : { Horizontal, Vertical, Boundary })
            for (TTrack* T = List; T && !AbortRequested; T = static_cast<TTrack*>(T->Next))
                FindTrackObstacles(*Copper, T);
        for (TArc* A = BoundaryArcs; A && !AbortRequested; A = static_cast<TArc*>(A->Next))
            FindArcObstacles(*Copper, A);
    }
    ObstacleList = nullptr;
    // Turns the visited flags into ObstacleList, so it has to follow the marking loops.
    CollectVisitedObstacles();
    FreePourIndex(Copper);
    ZeroClearanceRules();
    EndProgress();
}

bool PourPolygon(bool Refresh)
{
    TPolygonSetup* Setup = GetPolygonSetup();
    ClearSelectionFlags();
    BeginBusyCursor();
    Setup->Layer = GetCurrentLayer();
    const TLayer Layer = Setup->Layer;
    // Lives until the function returns, so the settings it lends cover all the phases;
    // PourObstacleOffset reads its track width from the router setup.
    const TLentRouterSetup Lent(Setup->TrackWidth, Setup->GridSize);
    bool Committed = false;
    // Emptied up front so that the frees at the end are valid even when no phase has run.
    HorizontalHatchTracks = VerticalHatchTracks = BoundaryTracks = ConnectionTracks = nullptr;
    BoundaryArcs = nullptr;
    ObstacleIndex = OutlineIndex = nullptr;
    StringStandInTracks = nullptr;
    if (BuildHatchLists(PolygonPoints, PolygonEdgeArcs, Layer, Setup->GridSize, Setup->TrackWidth,
            Setup->HatchVertical != 0, Setup->HatchHorizontal != 0, BoundaryArcs, BoundaryTracks, HorizontalHatchTracks,
            VerticalHatchTracks)) {
        // Obstacles are looked for along the full, uncut hatch and boundary lines, hence before
        // any clipping.
        BuildObstacleList(HorizontalHatchTracks, VerticalHatchTracks, BoundaryTracks, BoundaryArcs);
        PrepareOutlinePieces(sm_Pour, Layer);
        // Boundary pieces join the outline lists before the index is built, so they both cut other
        // pieces and get clipped themselves.
        OutlineTracks = PrependTrackList(OutlineTracks, BoundaryTracks);
        OutlineArcs = PrependArcList(OutlineArcs, BoundaryArcs);
        if (!AbortRequested)
            OutlineIndex = BuildOutlineIndex(Layer);
        if (!AbortRequested && OutlineIndex) {
            TCoord X1, Y1, X2, Y2;
            OutlineBox(X1, Y1, X2, Y2);
            ObstacleIndex
                = BuildObstacleIndex(Layer, X1, Y1, X2, Y2, Setup->PourOverSameNet && PourNet ? PourNet : nullptr);
        }
        if (!AbortRequested && ObstacleIndex) {
            // Hatch lines are clipped without the polygon test. Outline pieces need it, because a
            // surround of an obstacle near the edge can run outside the polygon. The outline index
            // holds copies, so cutting one list does not alter what the next is cut by.
            PourPhase("Pour Horizontal Tracks", HorizontalHatchTracks, cm_Anywhere);
            PourPhase("Pour Vertical Tracks", VerticalHatchTracks, cm_Anywhere);
            PourPhase("Pour Outline Tracks", OutlineTracks, cm_InsideOnly);
            if (!AbortRequested && OutlineArcs) {
                BeginProgress("Pour Outline Arcs", false);
                SetProgressTotal(ListLength(OutlineArcs));
                PourArcList(cm_InsideOnly, OutlineArcs, OutlineIndex, ObstacleIndex);
                EndProgress();
            }
            // Connections are made after clipping and before the dead copper test, which takes
            // them into account along with the surviving pieces.
            if (!AbortRequested && PourNet && Setup->ConnectToNet)
                ConnectionTracks = ConnectPadsToNet(Layer, PourNet, ObstacleIndex);
            if (!AbortRequested && PourNet && Setup->RemoveDeadCopper)
                DropDeadCopper(ConnectionTracks, HorizontalHatchTracks, VerticalHatchTracks, OutlineTracks, OutlineArcs,
                    Layer, PourNet);
            if (!AbortRequested) {
                // The net is current just for the commits, which give it to the new copper, and is
                // reset afterwards.
                SetCurrentNet(PourNet);
                CommitEach(ConnectionTracks, CommitPourTrack);
                CommitEach(OutlineTracks, CommitPourTrack);
                CommitEach(OutlineArcs, CommitPourArc);
                if (Setup->UseFills) {
                    // Needed for fills alone, and before the conversion, which reads the shortened
                    // ends.
                    PullBackObstacleEnds(HorizontalHatchTracks);
                    PullBackObstacleEnds(VerticalHatchTracks);
                    for (TTrack* List : { HorizontalHatchTracks, VerticalHatchTracks })
                        for (TTrack* T = List; T; T = static_cast<TTrack*>(T->Next))
                            AdoptHatchTrack(T);
                    ConvertHorizontalTracksToFills(HorizontalHatchTracks);
                    ConvertVerticalTracksToFills(VerticalHatchTracks);
                    // The conversion read the hatch lines; they never reach the board.
                    FreeTrackList(HorizontalHatchTracks);
                    FreeTrackList(VerticalHatchTracks);
                } else {
                    CommitEach(HorizontalHatchTracks, CommitPourTrack);
                    CommitEach(VerticalHatchTracks, CommitPourTrack);
                }
                SetCurrentNet(nullptr);
                // An abort raised during the commits also makes the result false.
                Committed = !AbortRequested;
            }
        }
        FreePourIndex(ObstacleIndex);
        FreePourIndex(OutlineIndex);
        ReleasePourWork(ConnectionTracks, HorizontalHatchTracks, VerticalHatchTracks);
    }
    // Whatever did not reach the board (an abort at any phase) is freed here.
    FreeTrackList(HorizontalHatchTracks);
    FreeTrackList(VerticalHatchTracks);
    FreeTrackList(BoundaryTracks);
    FreeTrackList(OutlineTracks);
    FreeTrackList(ConnectionTracks);
    FreeTrackList(StringStandInTracks);
    FreeArcList(BoundaryArcs);
    FreeArcList(OutlineArcs);
    MarkBoardModified();
    ZeroClearanceRules();
    ClearStatusMessage();
    EndBusyCursor();
    ClearSelectionFlags();
    if (Refresh)
        CallRedrawHook(&TRedrawHooks::RefreshBoardWindow);
    return Committed;
}
