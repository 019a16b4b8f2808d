// Cell map changes during routing.
#include "autoroute/cell_map_updates.h"

#include "autoroute/copper_index.h"
#include "autoroute/route_run.h"
#include "autoroute/router_debug_view.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/primitive_access.h"
#include "model/settings_records.h"
#include "services/rounding.h"

#include <algorithm>

// Keeps the cell map in step with the maze as it routes: copper, pads, blockers and vias are
// painted or erased one at a time instead of rebuilding the map. Most functions work through a
// shared paint code in MazeSearch; some set it, while MarkConnectionCopper, OpenPadChannel and the
// rows and columns of OpenViaCross use whatever the caller left there. Search marks go through
// MarkVisitedCell, which also grows the SearchTouched box. Repeated blockers are painted wider by
// PaintBlockers and brought back to normal width by RestoreRepeatedBlockers, which relies on the
// blocker list being unchanged in between.
TConnection* MarkedConnection = nullptr;
TNet* MazeRouteNet = nullptr;
TTouchedCells SearchTouched;

void TTouchedCells::Add(std::int32_t X, std::int32_t Y)
{
    // The first cell becomes both corners, so the box never stretches to include corner values
    // left from before.
    if (Empty()) {
        X1 = X2 = X;
        Y1 = Y2 = Y;
        return;
    }
    X1 = std::min(X1, X);
    Y1 = std::min(Y1, Y);
    X2 = std::max(X2, X);
    Y2 = std::max(Y2, Y);
}

void MarkVisitedCell(std::int32_t X, std::int32_t Y, int Layer, TCellCode Code)
{
    if (!IsCellInMap(X, Y))
        return;
    // A search mark on rippable copper or its corner keeps what the cell was, for the clean-up.
    if (BackPointerCodes.test(Code) && Layer != MultiLayer) {
        // The old code must be read before SetCell overwrites it. The two substitute codes differ
        // so that a corner and plain rippable copper can still be told apart.
        const TCellCode Old = GetCell(X, Y, Layer);
        if (Old == cc_RippableCorner)
            Code = 18;
        else if (Old == cc_Rippable)
            Code = 19;
    }
    SetCell(X, Y, Layer, Code);
    SearchTouched.Add(X, Y);
}

namespace {

// Returns a pointer into the live design rules, not a copy, so that PaintWidened can change the
// value the painting works from. Null means no rules or a kind without its own clearance.
TCoord* ClearanceOfKind(std::uint8_t Kind)
{
    TDesignRules* R = GetDesignRules();
    if (!R)
        return nullptr;
    switch (Kind) {
    case bk_Fill:
        return &R->FillClearance;
    case bk_Pad:
        return &R->PadClearance;
    case bk_Via:
        return &R->ViaClearance;
    case bk_Track:
        return &R->TrackClearance;
    case bk_String:
        return &R->TextClearance;
    case bk_Arc:
        return &R->ArcClearance;
    default:
        return nullptr;
    }
}

void PaintBlocker(const TMazeBlocker& B)
{
    switch (B.Kind) {
    case bk_Pad:
        RasterisePad(static_cast<const TPad*>(B.Primitive));
        break;
    case bk_Track:
        PaintTrackCells(static_cast<const TTrack*>(B.Primitive));
        break;
    case bk_Via:
        PaintViaCells(static_cast<const TVia*>(B.Primitive));
        break;
    case bk_Arc:
        PaintArcCells(static_cast<const TArc*>(B.Primitive));
        break;
    case bk_Fill:
        PaintFillCells(static_cast<const TFill*>(B.Primitive));
        break;
    case bk_String:
        PaintStringCells(static_cast<const TStringPrim*>(B.Primitive));
        break;
    default:
        break;
    }
}

// Painted one grid step wider; a pad of the net being routed stays open.
void PaintWidened(const TMazeBlocker& B)
{
    if (B.Kind == bk_Pad && B.Primitive && MazeRouteNet && B.Primitive->Net == MazeRouteNet)
        return;
    TCoord* Clearance = ClearanceOfKind(B.Kind);
    // The rule is changed only for the duration of one paint: a clearance of 10 with a grid step
    // of 5 paints at 15 and returns to 10. An early return between the two steps would leave the
    // rule widened for the whole board.
    if (Clearance)
        *Clearance += RouteGridStep;
    PaintBlocker(B);
    if (Clearance)
        *Clearance -= RouteGridStep;
}

int BlockerCount()
{
    return std::clamp<int>(MazePass.BlockerCount, 0, MaxBlockers);
}

// Looks only at later entries, so the last occurrence is never reported. With the same track at 1
// and 3, entry 1 counts as repeated and entry 3 does not.
bool IsRepeated(int I)
{
    const TMazeBlocker& B = MazePass.Blockers[I];
    for (int J = I + 1; J <= BlockerCount(); ++J)
        if (MazePass.Blockers[J].Primitive == B.Primitive && MazePass.Blockers[J].Kind == B.Kind)
            return true;
    return false;
}

int CountPads(const TComponent* Comp)
{
    int N = 0;
    for (const TRecordLinks* P = Comp->PadList; P; P = P->Next)
        ++N;
    return N;
}

} // namespace

void MarkConnectionCopper(TConnection* Conn)
{
    if (!Conn || !CurrentBoard)
        return;
    // Set only once the null checks pass, and left set afterwards.
    MarkedConnection = Conn;
    if (IsCopperIndexOn()) {
        const TCopperLists& L = ConnectionCopper(Conn);
        for (TTrack* T : L.Tracks)
            RasteriseTrack(T->X1, T->Y1, T->X2, T->Y2, T->Width, T->Layer);
        for (TArc* A : L.Arcs)
            RasteriseArc(A, A->Layer);
        for (TVia* V : L.Vias)
            RasteriseVia(V->X, V->Y, V->Diameter, GetViaStartLayer(V), GetViaEndLayer(V));
        return;
    }
    for (int Layer = 1; Layer <= LastSignalLayer; ++Layer) {
        ForEachTrackOnLayer(
            [Conn](TTrack* T) {
                if (T->RouteConnection == Conn)
                    RasteriseTrack(T->X1, T->Y1, T->X2, T->Y2, T->Width, T->Layer);
            },
            Layer);
        ForEachArcOnLayer(
            [Conn](TArc* A) {
                if (A->RouteConnection == Conn)
                    RasteriseArc(A, A->Layer);
            },
            Layer);
    }
    // Vias are scanned once, outside the layer loop, because each covers a range of layers.
    ForEachVia([Conn](TVia* V) {
        if (V->RouteConnection == Conn)
            RasteriseVia(V->X, V->Y, V->Diameter, GetViaStartLayer(V), GetViaEndLayer(V));
    });
}

// Leaves the paint code at free, so the next painter must set its own.
void UnmarkCurrentConnection()
{
    MazeSearch.PaintCode = cc_Free;
    MarkConnectionCopper(MazePass.BlockerConnection);
}

void ClearPadCells(const TPad* Pad)
{
    MazeSearch.PaintCode = cc_Free;
    RasterisePad(Pad);
}

void PaintPadCells(const TPad* Pad)
{
    MazeSearch.PaintCode = cc_Obstacle;
    RasterisePad(Pad);
}

void PaintBlockers()
{
    MazeSearch.PaintCode = cc_Obstacle;
    ++MazePass.BlockerPaintCount;
    for (int I = 1; I <= BlockerCount(); ++I) {
        const TMazeBlocker& B = MazePass.Blockers[I];
        if (RouterDebugView.DebugDrawing)
            DebugDrawPrimitiveXor(B.Kind, B.Primitive);
        if (IsRepeated(I))
            PaintWidened(B);
        else
            PaintBlocker(B);
    }
    // Stores the raw count, not the clamped one used by the loop.
    MazePass.LastBlockerCount = MazePass.BlockerCount;
}

void RestoreRepeatedBlockers()
{
    for (int I = 1; I <= BlockerCount(); ++I) {
        if (!IsRepeated(I))
            continue;
        const TMazeBlocker& B = MazePass.Blockers[I];
        // The wide shape has to be erased before the normal one is painted; the other way round
        // would wipe the blocker itself.
        MazeSearch.PaintCode = cc_Free;
        PaintWidened(B);
        MazeSearch.PaintCode = cc_Obstacle;
        PaintBlocker(B);
    }
}

bool IsWideComponent(const TComponent* Comp)
{
    if (!Comp || CountPads(Comp) < 3)
        return true;
    // Widened to 64 bits so that neither the difference nor the doubling overflows. A 300 by 100
    // component is wide, since 300 > 200; one of 200 by 100 is neither wide nor tall.
    return std::int64_t(Comp->X2) - Comp->X1 > 2 * (std::int64_t(Comp->Y2) - Comp->Y1);
}

bool IsTallComponent(const TComponent* Comp)
{
    if (!Comp || CountPads(Comp) < 3)
        return true;
    return std::int64_t(Comp->Y2) - Comp->Y1 > 2 * (std::int64_t(Comp->X2) - Comp->X1);
}

TComponent* FindPadComponent(const TPad* Pad, const TNet* Net)
{
    if (!Pad || !Net)
        return nullptr;
    for (TNode* N = Net->NodeList; N; N = static_cast<TNode*>(N->Next))
        if (N->Pad == Pad)
            return N->Component;
    return nullptr;
}

// Opens a line along the pad's longer side. For equal radii the component decides: a wide one gets
// only the column, a tall one only the row, and one that is neither gets both. With no component
// found, or fewer than three pads, both tests are true and nothing is opened.
void OpenPadChannel(TCoord X, TCoord Y, TCoord SizeA, TCoord SizeB, int Layer, const TPad* Pad, const TNet* Net)
{
    const std::int32_t Ra = PadBlockRadius(SizeA), Rb = PadBlockRadius(SizeB);
    const TCellRect R = RectToCells(X, Y, Ra, Rb);
    const TComponent* Comp = Ra == Rb ? FindPadComponent(Pad, Net) : nullptr;
    if (Ra > Rb || (Ra == Rb && !IsWideComponent(Comp)))
        PutCellRow(R.X1, R.X2, Round(ToCellUnits(Y)), Layer);
    if (Ra < Rb || (Ra == Rb && !IsTallComponent(Comp)))
        PutCellColumn(Round(ToCellUnits(X)), R.Y1, R.Y2, Layer);
}

void OpenViaCross(TCoord X, TCoord Y, TCoord Diameter, int FromLayer, int ToLayer)
{
    const std::int32_t Rb = ViaBlockRadius(Diameter);
    // The low edges are cut down and the high edges raised, so the cross covers partly reached
    // cells. With a grid of 10, X = 104 and Rb = 25, the row runs from 7 to 13 around centre 10.
    const std::int32_t X1 = Trunc(ToCellUnits(double(X) - Rb)), Y1 = Trunc(ToCellUnits(double(Y) - Rb));
    const std::int32_t X2 = SaturateToInt32(CeilReal(ToCellUnits(double(X) + Rb)));
    const std::int32_t Y2 = SaturateToInt32(CeilReal(ToCellUnits(double(Y) + Rb)));
    const std::int32_t CX = Round(ToCellUnits(X)), CY = Round(ToCellUnits(Y));
    if (FromLayer > ToLayer)
        std::swap(FromLayer, ToLayer);
    for (int L = std::max(FromLayer, 1); L <= std::min(ToLayer, int(LastSignalLayer)); ++L) {
        PutCellRow(X1, X2, CY, L);
        PutCellColumn(CX, Y1, Y2, L);
        // The diagonal leaves out both end columns and passes through the centre cell. It carries
        // its own code rather than the paint code, and its cells count as touched by the search.
        for (std::int32_t CellX = X1 + 1; CellX < X2; ++CellX)
            MarkVisitedCell(CellX, CY + (CellX - CX), L, cc_OwnCopper);
    }
}

void MarkViaCentre(TCoord X, TCoord Y, int FromLayer, int ToLayer, TCellCode Code)
{
    if (FromLayer > ToLayer)
        std::swap(FromLayer, ToLayer);
    // Starting at 1 keeps the via-site marks on layer 0 untouched.
    for (int L = std::max(FromLayer, 1); L <= std::min(ToLayer, int(LastSignalLayer)); ++L)
        PutCell(Round(ToCellUnits(X)), Round(ToCellUnits(Y)), L, Code);
}

void SetViaTargetLayers()
{
    const auto& BlindViaPartner = RouteRunState.BlindViaPartner;
    const TRouterSetup* Setup = GetRouterSetup();
    for (int L = 1; L <= LastSignalLayer; ++L) {
        std::int16_t Target = BlindViaPartner[L];
        // A blind via partner takes priority; otherwise the search goes cyclically upward to the
        // next layer in use.
        if (Target == 0 && Setup) {
            for (int K = 1; K <= LastSignalLayer; ++K) {
                // With four layers and L = 3 the order is 4, 1, 2, 3, so the layer itself comes
                // last. If no layer is in use, or there is no setup, the target stays 0.
                const int Next = (L - 1 + K) % LastSignalLayer + 1;
                if (Setup->LayerDirection[Next] != ld_NotUsed) {
                    Target = static_cast<std::int16_t>(Next);
                    break;
                }
            }
        }
        MazeSearch.ViaTargetLayer[L] = Target;
    }
}
