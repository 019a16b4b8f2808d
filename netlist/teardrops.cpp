// Teardrops at the selected pads and vias.
#include "netlist/teardrops.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/extents.h"
#include "model/factory.h"
#include "model/geometry.h"
#include "model/primitive_access.h"
#include "model/redraw_hooks.h"
#include "model/shape_tests.h"
#include "model/spatial_index.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "netlist/clearance_kernel.h"
#include "netlist/clearance_shapes.h"
#include "services/services.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Widens the joint between a track and a selected pad or via with a fan of extra tracks, and takes
// such fans away again. Both commands build the spatial index, collect the selection and treat a
// via as a round scratch pad, one layer at a time. Adding hands each track found at a pad to
// TTeardropBuilder, which tries fans of shrinking length against the clearance rules and inserts
// the first that fits. Removing marks fan tracks through the visited flag and deletes them in a
// second pass.
constexpr std::size_t MaxFanTracks = 10;

struct TPoint {
    double X = 0, Y = 0;
};

double Distance(TPoint A, TPoint B)
{
    return std::hypot(A.X - B.X, A.Y - B.Y);
}

// A via stands in as a round pad of its diameter on each of its layers.
TPad ScratchPadFor(const TVia* V)
{
    TPad P;
    CopyPadDefaults(&P);
    P.X = V->X;
    P.Y = V->Y;
    P.TopXSize = P.TopYSize = P.MidXSize = P.MidYSize = P.BottomXSize = P.BottomYSize = V->Diameter;
    P.TopShape = P.MidShape = P.BottomShape = ShapeRound;
    P.Rotation = 0;
    P.Net = V->Net;
    // Layer is left to the caller, which sets one layer of the via at a time so that PadLayers
    // yields no more than that one.
    return P;
}

void ViaLayers(const TVia* V, int& First, int& Last)
{
    First = GetViaStartLayer(V);
    Last = GetViaEndLayer(V);
}

std::vector<int> PadLayers(const TPad* P)
{
    std::vector<int> Layers;
    // A multi-layer pad has copper on the whole run of signal layers. A pad on any layer outside
    // that run gives an empty list, and nothing is done for it.
    if (P->Layer == MultiLayer) {
        for (int L = TopLayer; L <= LastSignalLayer; ++L)
            Layers.push_back(L);
    } else if (P->Layer >= TopLayer && P->Layer <= LastSignalLayer) {
        Layers.push_back(P->Layer);
    }
    return Layers;
}

void PadSizesOnLayer(const TPad* P, int Layer, TCoord& X, TCoord& Y)
{
    if (Layer == TopLayer) {
        X = P->TopXSize;
        Y = P->TopYSize;
    } else if (Layer == BottomLayer) {
        X = P->BottomXSize;
        Y = P->BottomYSize;
    } else {
        X = P->MidXSize;
        Y = P->MidYSize;
    }
}

// The free tracks on Layer near the pad whose copper meets its shape.
std::vector<TTrack*> TracksAtPad(const TPad* P, int Layer, const TClearanceShape& Shape)
{
    // The pad's rectangle merely narrows the search; the overlap test with the shape decides.
    TCoord X1, Y1, X2, Y2;
    GetPadRectangle(P, X1, Y1, X2, Y2);
    std::vector<TTrack*> Found;
    // Held false during the walk and put back afterwards, so an earlier request to stop neither
    // disturbs the search nor gets lost.
    const bool Aborted = AbortRequested;
    AbortRequested = false;
    ForEachTrackInWindow(
        [&](TTrack* T) {
            if (T->Layer == Layer && TrackOverlapsShape(T, Shape))
                Found.push_back(T);
        },
        X1, Y1, X2, Y2, Layer);
    AbortRequested = Aborted;
    // Sorting brings repeats together for unique; a track listed twice would be given two fans.
    // The order is by address and means nothing else.
    std::sort(Found.begin(), Found.end());
    Found.erase(std::unique(Found.begin(), Found.end()), Found.end());
    return Found;
}

// Works on one pad on one layer; ForTrack sets T and the other methods build on it.
struct TTeardropBuilder {
    const TPad* Pad;
    int Layer;
    TClearanceShape Shape;
    TTrack* T = nullptr;
    // Owned here until Commit inserts the tracks; up to then they are in no board list, so a
    // rejected fan can simply be deleted.
    std::vector<TTrack*> Fan;

    void AddTrack(TPoint From, TPoint E)
    {
        // Later tracks are dropped once the fan is full, and BuildFan adds the middle one last.
        if (Fan.size() >= MaxFanTracks)
            return;
        // Copying the track gives the fan track its width along with its other properties.
        TTrack R = *T;
        R.X1 = static_cast<TCoord>(std::lround(From.X));
        R.Y1 = static_cast<TCoord>(std::lround(From.Y));
        R.X2 = static_cast<TCoord>(std::lround(E.X));
        R.Y2 = static_cast<TCoord>(std::lround(E.Y));
        if (TTrack* Made = NewTrack(R)) {
            // A new record starts without its connections.
            Made->Net = T->Net;
            Made->RouteConnection = T->RouteConnection;
            Made->Polygon = T->Polygon;
            Made->Layer = T->Layer;
            Fan.push_back(Made);
        }
    }

    void FreeFan()
    {
        for (TTrack* F : Fan)
            delete F;
        Fan.clear();
    }

    void BuildFan(TPoint A, TPoint B, TPoint I, double Theta, int K, TCoord PadRadius)
    {
        const double W = T->Width, HalfW = std::floor(W / 2);
        const double L = Distance(A, I) + K * W;
        TPoint N { std::round(A.X + L * std::cos(Theta)), std::round(A.Y + L * std::sin(Theta)) };
        auto Outside = [](double V, double P, double Q) { return (V < P && V < Q) || (V > P && V > Q); };
        // A tip beyond the track's far end on either axis is pulled back to B, so the flare
        // doesn't outrun the track.
        const TPoint E = Outside(N.X, A.X, B.X) || Outside(N.Y, A.Y, B.Y) ? B : N;
        const TPoint P { double(Pad->X), double(Pad->Y) };
        const TPoint S { double(GetPadAxisStartX(Pad, Layer)), double(GetPadAxisStartY(Pad, Layer)) };
        const TPoint Q { double(GetPadAxisEndX(Pad, Layer)), double(GetPadAxisEndY(Pad, Layer)) };
        TPoint F;
        // F becomes whichever of the pad's centre and its two axis ends lies nearest to I, so on
        // an elongated pad the fan springs from the end the track leaves by. A tie goes to Q
        // first, then to S.
        if (Distance(I, S) > Distance(I, P))
            F = Distance(I, Q) <= Distance(I, P) ? Q : P;
        else
            F = Distance(I, Q) <= Distance(I, S) ? Q : S;
        // Starting half a width inside the radius keeps the outer track's edge within the pad.
        // With radius 500 and width 100, R takes 450, 350, 250 and 150, one track width apart so
        // that neighbouring starts leave no gap.
        for (double R = PadRadius - HalfW; R > HalfW; R -= 2 * HalfW) {
            TRealPoint P1, P2;
            std::int16_t Count = 0;
            // The second circle passes through F around the tip, so both crossings lie as far from
            // E as F does and give a matching pair of tracks on either side.
            CirclesCross({ F.X, F.Y, R }, { E.X, E.Y, Distance(E, F) }, P1, P2, Count);
            if (Count >= 1)
                AddTrack({ P1.X, P1.Y }, E);
            if (Count >= 2)
                AddTrack({ P2.X, P2.Y }, E);
            // A width of 0 or 1 makes HalfW 0 and the step nothing; without this the loop would
            // not end.
            if (HalfW <= 0)
                break;
        }
        AddTrack(F, E);
    }

    bool FanIsClear()
    {
        // An empty fan counts as a failure, so Commit isn't reached with nothing to insert.
        if (Fan.empty())
            return false;
        // CheckShapeClearance is given just the shape, so the net the probe belongs to has to be
        // set beforehand.
        SetCurrentNet(T->Net);
        for (TTrack* F : Fan) {
            TClearanceShape Probe;
            BuildTrackShape(F, Probe);
            // One track in violation rejects the whole fan, and Build goes on to a shorter one.
            if (CheckShapeClearance(Probe, false))
                return false;
        }
        return true;
    }

    void Build(TPoint A, TPoint B)
    {
        TCoord XS = 0, YS = 0;
        PadSizesOnLayer(Pad, Layer, XS, YS);
        // The smaller side sets the radius, so the fan's circles don't spread past the narrow side
        // of an oblong pad.
        const TCoord PadRadius = std::min(XS, YS) / 2;
        const TPoint P { double(Pad->X), double(Pad->Y) };
        const TPoint C[4] = {
            { double(GetPadCorner1X(Pad, Layer, 0)), double(GetPadCorner1Y(Pad, Layer, 0)) },
            { double(GetPadCorner2X(Pad, Layer, 0)), double(GetPadCorner2Y(Pad, Layer, 0)) },
            { double(GetPadCorner3X(Pad, Layer, 0)), double(GetPadCorner3Y(Pad, Layer, 0)) },
            { double(GetPadCorner4X(Pad, Layer, 0)), double(GetPadCorner4Y(Pad, Layer, 0)) },
        };
        TRealPoint Cross;
        bool Found = false;
        for (int E = 0; E < 4 && !Found; ++E) {
            // The modulus closes the outline: the last edge runs from the fourth corner back to
            // the first.
            const TPoint U = C[E], V = C[(E + 1) % 4];
            Found = IntersectSegments(P.X, P.Y, B.X, B.Y, U.X, U.Y, V.X, V.Y, true, Cross);
        }
        // With no crossing, as when B lies inside the outline, there is no edge to measure the
        // flare from and the track goes without a teardrop.
        if (!Found)
            return;
        const TPoint I { Cross.X, Cross.Y };
        const double Theta = std::atan2(B.Y - A.Y, B.X - A.X);
        // The flare is tried at three, two, then one track width beyond the pad's edge.
        for (int K = 3; K >= 1; --K) {
            FreeFan();
            BuildFan(A, B, I, Theta, K, PadRadius);
            if (FanIsClear()) {
                Commit(A, P);
                return;
            }
        }
        FreeFan();
    }

    void Commit(TPoint A, TPoint P)
    {
        MarkBoardModified();
        // A track that starts at the pad's centre already covers the middle of the fan, so the fan
        // track from that point would be a duplicate and is dropped.
        const bool AtCentre = A.X == P.X && A.Y == P.Y;
        for (TTrack* F : Fan) {
            if (AtCentre && F->X1 == std::lround(A.X) && F->Y1 == std::lround(A.Y)) {
                delete F;
                continue;
            }
            // A track that couldn't be inserted is still owned here and must be deleted; an
            // inserted one belongs to the board.
            if (!InsertTrack(F)) {
                delete F;
                continue;
            }
            // The mark keeps later runs from building fans on fan tracks and is what removal looks
            // for.
            F->Teardrop = 1;
            RecordInsertion(uo_Track, F);
            CallRedrawHook(&TRedrawHooks::ShowTrack, F);
        }
        // Cleared without deleting, or a later FreeFan would free tracks that are now on the
        // board.
        Fan.clear();
    }

    void ForTrack(TTrack* Track)
    {
        T = Track;
        const TPoint E1 { double(T->X1), double(T->Y1) }, E2 { double(T->X2), double(T->Y2) };
        const bool In1 = IsPointOnShape(Shape, E1.X, E1.Y), In2 = IsPointOnShape(Shape, E2.X, E2.Y);
        // A track lying wholly on the pad has no part leaving it to flare.
        if (In1 && In2)
            return;
        // With one end on the pad, that end becomes A and the free end B.
        if (In1 != In2) {
            Build(In1 ? E1 : E2, In1 ? E2 : E1);
            return;
        }
        const TPoint P { double(Pad->X), double(Pad->Y) };
        // Neither end is on the pad, so the track crosses it. If the centre lies within half a
        // width of the track's line, both directions get a fan from the centre; at width 100 a
        // centre 60 away gets none.
        if (PointSegmentDistance(P.X, P.Y, E1.X, E1.Y, E2.X, E2.Y) > T->Width / 2)
            return;
        Build(P, E1);
        Build(P, E2);
    }
};

void TeardropsAtPad(TPad* P)
{
    P->LayerMask = 0;
    DeselectPrimitive(P);
    for (int Layer : PadLayers(P)) {
        TTeardropBuilder B { P, Layer, {}, nullptr, {} };
        BuildPadShape(P, B.Shape, Layer);
        // The list is complete before the first fan goes in, so tracks added in this loop aren't
        // visited by it.
        for (TTrack* T : TracksAtPad(P, Layer, B.Shape))
            if (!T->Teardrop)
                B.ForTrack(T);
    }
}

void MarkTeardropsAtPad(const TPad* P)
{
    for (int Layer : PadLayers(P)) {
        TClearanceShape Shape;
        BuildPadShape(P, Shape, Layer);
        const std::vector<TTrack*> Near = TracksAtPad(P, Layer, Shape);
        for (TTrack* A : Near) {
            if (!A->Teardrop || IsPrimitiveVisited(A))
                continue;
            // Tracks of one fan meet at its tip, so a teardrop track is marked when another at the
            // same pad, with the same layer, net and connection, shares an end with it. One
            // without such a partner stays.
            for (TTrack* B : Near) {
                if (B == A || !B->Teardrop || B->Layer != A->Layer || B->Net != A->Net
                    || B->RouteConnection != A->RouteConnection)
                    continue;
                auto Same = [](TCoord X1, TCoord Y1, TCoord X2, TCoord Y2) { return X1 == X2 && Y1 == Y2; };
                if (Same(A->X1, A->Y1, B->X1, B->Y1) || Same(A->X1, A->Y1, B->X2, B->Y2)
                    || Same(A->X2, A->Y2, B->X1, B->Y1) || Same(A->X2, A->Y2, B->X2, B->Y2)) {
                    MarkPrimitiveVisited(A);
                    MarkPrimitiveVisited(B);
                }
            }
        }
    }
}

std::vector<TTrack*> AllTracks()
{
    std::vector<TTrack*> Tracks;
    const bool Aborted = AbortRequested;
    AbortRequested = false;
    ForEachTrack([&](TTrack* T) { Tracks.push_back(T); });
    ForEachComponent([&](TComponent* C) {
        for (TTrack* T = C->TrackList; T; T = static_cast<TTrack*>(T->Next))
            Tracks.push_back(T);
    });
    AbortRequested = Aborted;
    return Tracks;
}

// The selected pads and vias, free and owned. With Deselect they lose the selection as they are taken,
// since the clearance check passes over selected copper: a pad still selected would let another's fan
// run through it.
void CollectSelected(std::vector<TPad*>& Pads, std::vector<TVia*>& Vias, bool Deselect)
{
    const bool Aborted = AbortRequested;
    AbortRequested = false;
    auto Pad = [&](TPad* P) {
        if (!IsPrimitiveSelected(P))
            return;
        Pads.push_back(P);
        if (Deselect)
            DeselectPrimitive(P);
    };
    auto Via = [&](TVia* V) {
        if (!IsPrimitiveSelected(V))
            return;
        Vias.push_back(V);
        if (Deselect)
            DeselectPrimitive(V);
    };
    ForEachPad(Pad);
    ForEachVia(Via);
    ForEachComponent([&](TComponent* C) {
        for (TPad* P = C->PadList; P; P = static_cast<TPad*>(P->Next))
            Pad(P);
        for (TVia* V = C->ViaList; V; V = static_cast<TVia*>(V->Next))
            Via(V);
    });
    AbortRequested = Aborted;
}

} // namespace

void AddTeardrops()
{
    if (!CurrentBoard)
        return;
    BeginUndoGroup("Add Teardrops");
    LoadClearanceRules();
    BuildSpatialIndex(true, 0, 0, BoardLimit, BoardLimit);
    // Selected copper is passed over by the clearance check, so a track left selected would not
    // count as an obstacle.
    for (TTrack* T : AllTracks())
        DeselectPrimitive(T);
    std::vector<TPad*> Pads;
    std::vector<TVia*> Vias;
    CollectSelected(Pads, Vias, true);
    SetProgressTotal(static_cast<std::int32_t>(Pads.size() + Vias.size()));
    BeginProgress("Adding Teardrops", false);
    for (TPad* P : Pads) {
        // Stopping keeps the teardrops made so far, and the progress display and the index are
        // still closed down below.
        if (AbortRequested)
            break;
        StepProgress();
        TeardropsAtPad(P);
    }
    for (TVia* V : Vias) {
        if (AbortRequested)
            break;
        StepProgress();
        TPad Scratch = ScratchPadFor(V);
        int First = 0, Last = 0;
        ViaLayers(V, First, Last);
        for (int Layer = First; Layer <= Last; ++Layer) {
            Scratch.Layer = static_cast<TLayer>(Layer);
            TeardropsAtPad(&Scratch);
        }
        DeselectPrimitive(V);
    }
    EndProgress();
    FreeSpatialIndex();
    CallRedrawHook(&TRedrawHooks::RefreshBoardWindow);
}

void RemoveTeardrops()
{
    if (!CurrentBoard)
        return;
    BeginUndoGroup("Remove Teardrops");
    BuildSpatialIndex(false, 0, 0, BoardLimit, BoardLimit);
    // Deletion goes by the visited flag alone, so marks left from earlier work must go first or
    // unrelated tracks would be deleted.
    for (TTrack* T : AllTracks()) {
        DeselectPrimitive(T);
        ClearStatusBits(T, ps_Visited);
    }
    std::vector<TPad*> Pads;
    std::vector<TVia*> Vias;
    CollectSelected(Pads, Vias, false);
    SetProgressTotal(static_cast<std::int32_t>(Pads.size() + Vias.size()));
    BeginProgress("Removing Teardrops", false);
    for (TPad* P : Pads) {
        StepProgress();
        MarkTeardropsAtPad(P);
    }
    for (TVia* V : Vias) {
        StepProgress();
        TPad Scratch = ScratchPadFor(V);
        int First = 0, Last = 0;
        ViaLayers(V, First, Last);
        for (int Layer = First; Layer <= Last; ++Layer) {
            Scratch.Layer = static_cast<TLayer>(Layer);
            MarkTeardropsAtPad(&Scratch);
        }
    }
    // Gathered into a list first, because unlinking a track during the walk would break the chain
    // being followed. The walk covers the free tracks, so a component's own are not deleted.
    std::vector<TTrack*> Marked;
    const bool Aborted = AbortRequested;
    AbortRequested = false;
    ForEachTrack([&](TTrack* T) {
        if (IsPrimitiveVisited(T))
            Marked.push_back(T);
    });
    AbortRequested = Aborted;
    for (TTrack* T : Marked) {
        MarkBoardModified();
        // Hidden while still linked and intact, before the track may be freed below.
        CallRedrawHook(&TRedrawHooks::HideTrack, T);
        UnlinkTrack(T);
        // A recorded deletion leaves the track with the undo journal, which needs it to bring it
        // back; it is freed here just when nothing was recorded.
        if (!RecordDeletion(uo_Track, T))
            FreeTrack(T);
    }
    EndProgress();
    FreeSpatialIndex();
    CallRedrawHook(&TRedrawHooks::RefreshBoardWindow);
}
