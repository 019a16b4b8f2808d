// Bounding rectangles, stored boxes and the board's extents and layers in use.
#include "model/extents.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/geometry.h"
#include "model/primitive_access.h"
#include "model/record_gather.h"
#include "model/status_word.h"
#include "services/rounding.h"
#include "services/services.h"
#include "services/text_helpers.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

// Computes bounding rectangles for board primitives and folds them into one shared accumulator of
// extents, layers in use and drill pairs. A walk calls ResetExtents, lets the per-kind functions
// widen the rectangle and set the marks, then reads the result through GetExtents. The accumulator
// is global, so a new walk, even for one component, discards what the last one left. The rectangle
// getters stay outside it and answer for a single primitive, while the string, polygon and
// component updates store the computed box in the record itself.
TExtentsHooks ExtentsHooks;

bool ExtentsFound = false;
// An empty rectangle is kept inverted, minimum at +BoardLimit and maximum at -BoardLimit, so the
// first point inside the limits becomes both ends at once.
TCoord ExtentsMinX = BoardLimit, ExtentsMinY = BoardLimit, ExtentsMaxX = -BoardLimit, ExtentsMaxY = -BoardLimit;
std::array<bool, LastDisplaySlot + 1> LayerInUse {};
std::array<bool, 9> DrillPairUsed {};
bool PadSeen = false;

namespace {

constexpr int ConnectionsSlot = 36;
constexpr int PadHolesSlot = 41;
constexpr int ViaHolesSlot = 42;

void MarkDrillPair(int Pair)
{
    // The pair number comes straight from a via record; the range test keeps it inside the nine
    // elements.
    if (Pair >= 0 && Pair <= 8)
        DrillPairUsed[Pair] = true;
}

void MarkDrcError(const TPrimitive* P)
{
    if (HasPrimitiveDrcError(P))
        MarkLayerInUse(DrcErrorSlot);
}

bool OnTopSide(const TStringPrim* S)
{
    // Null answers false, so callers can pass a component's designator or comment without testing
    // it first.
    return S && (S->Layer == TopLayer || S->Layer == TopOverlayLayer);
}

// C + D without overflow: coordinates from a damaged file may lie near the 32-bit ends.
TCoord Offset(TCoord C, std::int64_t D)
{
    // The sum is formed in 64 bits and clamped afterwards: C = 2147483640 with D = 100 gives
    // 2147483647 instead of wrapping to a negative coordinate.
    return static_cast<TCoord>(
        std::clamp<std::int64_t>(C + D, std::numeric_limits<TCoord>::min(), std::numeric_limits<TCoord>::max()));
}

} // namespace

void OrderCoordPair(TCoord& A, TCoord& B)
{
    if (B < A)
        std::swap(A, B);
}

void GetTrackRectangle(const TTrack* T, TCoord& X1, TCoord& Y1, TCoord& X2, TCoord& Y2)
{
    X1 = T->X1, Y1 = T->Y1, X2 = T->X2, Y2 = T->Y2;
    // The ends must be ordered before the half width is applied, or it would shrink the box. A
    // track from (100, 0) to (0, 0) with width 10 gives -5..105 by -5..5.
    OrderCoordPair(X1, X2);
    OrderCoordPair(Y1, Y2);
    const TCoord H = T->Width / 2;
    X1 = Offset(X1, -H), Y1 = Offset(Y1, -H), X2 = Offset(X2, H), Y2 = Offset(Y2, H);
}

void GetViaRectangle(const TVia* V, TCoord& X1, TCoord& Y1, TCoord& X2, TCoord& Y2)
{
    const TCoord H = V->Diameter / 2;
    X1 = Offset(V->X, -H), Y1 = Offset(V->Y, -H), X2 = Offset(V->X, H), Y2 = Offset(V->Y, H);
}

void GetFillRectangle(const TFill* F, TCoord& X1, TCoord& Y1, TCoord& X2, TCoord& Y2)
{
    X1 = F->X1, Y1 = F->Y1, X2 = F->X2, Y2 = F->Y2;
    OrderCoordPair(X1, X2);
    OrderCoordPair(Y1, Y2);
}

// Reads the box stored in the string and does not measure the text, so the answer is only as
// current as the last stored box.
void GetStringRectangle(const TStringPrim* S, TCoord& X1, TCoord& Y1, TCoord& X2, TCoord& Y2)
{
    X1 = S->X1, Y1 = S->Y1, X2 = S->X2, Y2 = S->Y2;
    OrderCoordPair(X1, X2);
    OrderCoordPair(Y1, Y2);
}

void GetPadRectangle(const TPad* P, TCoord& X1, TCoord& Y1, TCoord& X2, TCoord& Y2)
{
    const TCoord XE = GetPadXExtent(P);
    const TCoord YE = GetPadYExtent(P);
    TCoord HX, HY;
    // The angles are compared exactly. Extents of 60 by 100 give half sizes 30 by 50 at 0 degrees
    // and 50 by 30 at 90. Any other angle takes the larger full extent as the half size, here 100
    // each way, which covers the half diagonal of about 58 at every rotation.
    if (P->Rotation == 0 || P->Rotation == 180)
        HX = XE / 2, HY = YE / 2;
    else if (P->Rotation == 90 || P->Rotation == 270)
        HX = YE / 2, HY = XE / 2;
    else
        HX = HY = std::max(XE, YE);
    X1 = Offset(P->X, -HX), Y1 = Offset(P->Y, -HY), X2 = Offset(P->X, HX), Y2 = Offset(P->Y, HY);
}

void GetArcRectangle(const TArc* A, TCoord& X1, TCoord& Y1, TCoord& X2, TCoord& Y2)
{
    double XMin, YMin, XMax, YMax;
    ArcBounds(A->CenterX, A->CenterY, A->Radius, A->StartAngle, A->EndAngle, XMin, YMin, XMax, YMax);
    // The half width stays fractional until the single rounding: width 5 adds 2.5 here, while
    // ArcExtents rounds the bounds first and adds the integer half, 2.
    const double H = A->Width * 0.5;
    X1 = Round(XMin - H), Y1 = Round(YMin - H), X2 = Round(XMax + H), Y2 = Round(YMax + H);
}

// Clears the layer, drill and pad marks along with the rectangle, so a caller that only wants a
// box also loses the result of an earlier layer scan.
void ResetExtents()
{
    ExtentsFound = false;
    ExtentsMinX = ExtentsMinY = BoardLimit;
    ExtentsMaxX = ExtentsMaxY = -BoardLimit;
    LayerInUse.fill(false);
    DrillPairUsed.fill(false);
    PadSeen = false;
}

void AddToExtents(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
{
    ExtentsFound = true;
    // Each corner is tested against both minimum and maximum, so the corners may come in any
    // order; FillExtents relies on this and passes them as stored.
    for (const auto& [X, Y] : { std::pair { X1, Y1 }, std::pair { X2, Y2 } }) {
        ExtentsMinX = std::min(ExtentsMinX, X);
        ExtentsMinY = std::min(ExtentsMinY, Y);
        ExtentsMaxX = std::max(ExtentsMaxX, X);
        ExtentsMaxY = std::max(ExtentsMaxY, Y);
    }
}

void MarkLayerInUse(int Layer)
{
    if (IsDisplaySlot(Layer))
        LayerInUse[Layer] = true;
}

void GetExtents(TCoord& X1, TCoord& Y1, TCoord& X2, TCoord& Y2)
{
    // A caller that must tell an empty walk from a real rectangle has to look at ExtentsFound,
    // because the fallback looks like an ordinary answer.
    if (ExtentsFound) {
        X1 = ExtentsMinX, Y1 = ExtentsMinY, X2 = ExtentsMaxX, Y2 = ExtentsMaxY;
    } else {
        X1 = 0, Y1 = 0, X2 = BoardLimit, Y2 = BoardLimit;
    }
}

bool IsLayerInUse(int Layer)
{
    return IsDisplaySlot(Layer) && LayerInUse[Layer];
}

bool IsDrillPairUsed(int Pair)
{
    return Pair >= 0 && Pair <= 8 && DrillPairUsed[Pair];
}

bool WasPadSeen()
{
    return PadSeen;
}

void TrackExtents(const TTrack* T)
{
    if (!T)
        return;
    const TCoord H = T->Width / 2;
    AddToExtents(Offset(std::min(T->X1, T->X2), -H), Offset(std::min(T->Y1, T->Y2), -H),
        Offset(std::max(T->X1, T->X2), H), Offset(std::max(T->Y1, T->Y2), H));
    MarkLayerInUse(T->Layer);
    MarkDrcError(T);
}

void ArcExtents(const TArc* A)
{
    if (!A)
        return;
    double XMin, YMin, XMax, YMax;
    ArcBounds(A->CenterX, A->CenterY, A->Radius, A->StartAngle, A->EndAngle, XMin, YMin, XMax, YMax);
    const TCoord H = A->Width / 2;
    AddToExtents(Offset(Round(XMin), -H), Offset(Round(YMin), -H), Offset(Round(XMax), H), Offset(Round(YMax), H));
    MarkLayerInUse(A->Layer);
    MarkDrcError(A);
}

void FillExtents(const TFill* F)
{
    if (!F)
        return;
    AddToExtents(F->X1, F->Y1, F->X2, F->Y2);
    MarkLayerInUse(F->Layer);
    MarkDrcError(F);
}

void StringExtents(const TStringPrim* S)
{
    if (!S)
        return;
    AddToExtents(S->X1, S->Y1, S->X2, S->Y2);
    MarkLayerInUse(S->Layer);
    MarkDrcError(S);
}

void ViaExtents(const TVia* V)
{
    if (!V)
        return;
    const TCoord H = V->Diameter / 2;
    AddToExtents(Offset(V->X, -H), Offset(V->Y, -H), Offset(V->X, H), Offset(V->Y, H));
    // A via counts as multi-layer here whatever its pair; ScanVia marks its start and end layers
    // instead.
    MarkLayerInUse(MultiLayer);
    if (V->HoleSize > 0)
        MarkLayerInUse(ViaHolesSlot);
    MarkDrillPair(V->LayerPair);
    MarkDrcError(V);
}

void PadExtents(const TPad* P)
{
    if (!P)
        return;
    const auto AddSize = [P](TCoord XSize, TCoord YSize) {
        AddToExtents(
            Offset(P->X, -(XSize / 2)), Offset(P->Y, -(YSize / 2)), Offset(P->X, XSize / 2), Offset(P->Y, YSize / 2));
    };
    // The box is the union of the three sizes: top 60 by 60, middle 40 by 40 and bottom 80 by 30
    // together give 80 by 60.
    AddSize(P->TopXSize, P->TopYSize);
    AddSize(P->MidXSize, P->MidYSize);
    AddSize(P->BottomXSize, P->BottomYSize);
    PadSeen = true;
    MarkLayerInUse(P->Layer);
    if (P->HoleSize > 0) {
        MarkLayerInUse(PadHolesSlot);
        // Only a drilled pad on the multi-layer counts as a through hole, which is pair 0.
        if (P->Layer == MultiLayer)
            MarkDrillPair(0);
    }
    MarkDrcError(P);
}

void ComponentExtents(const TComponent* C)
{
    if (!C)
        return;
    // The stored box stands in for the component's members, which are not visited, so
    // UpdateComponentExtents must have run after the last change to them.
    AddToExtents(C->X1, C->Y1, C->X2, C->Y2);
    StringExtents(C->DesignatorString);
    StringExtents(C->CommentString);
}

void ComputeStringExtents(TStringPrim* S)
{
    if (!S)
        return;
    // Starting from the insertion point lets a blank text fall through to the small box below: at
    // X = 100 it runs from 95 to 105.
    TCoord X1 = S->X, Y1 = S->Y, X2 = S->X, Y2 = S->Y;
    if (!RemoveBlanks(S->Text).empty() && ExtentsHooks.MeasureStrokeString)
        ExtentsHooks.MeasureStrokeString(
            S->Text, S->X, S->Y, S->Height, S->LineWidth, S->Rotation, S->Mirrored != 0, S->Font, X1, Y1, X2, Y2);
    // A string with no width still gets a small box; at the ends of the coordinates it stops there.
    if (X2 == X1)
        X1 = Offset(X1, -5), X2 = Offset(X2, 5);
    if (Y2 == Y1)
        Y1 = Offset(Y1, -5), Y2 = Offset(Y2, 5);
    S->X1 = X1, S->Y1 = Y1, S->X2 = X2, S->Y2 = Y2;
}

void UpdateStringExtents(TStringPrim* S)
{
    if (!S)
        return;
    // Computed on a copy and handed to WriteString whole, whereas ComputeStringExtents sets the
    // box fields of its argument directly.
    TStringPrim Copy = *S;
    ComputeStringExtents(&Copy);
    WriteString(S, Copy);
}

void UpdatePolygonExtents(TPolygon* P)
{
    if (!P)
        return;
    TCoord X1 = BoardLimit, Y1 = BoardLimit, X2 = -BoardLimit, Y2 = -BoardLimit;
    // VertexCount is the index of the last vertex, as the readers and writers keep it.
    const int Last = std::min<int>(P->VertexCount, PolygonMaxVertices - 1);
    // The bound is inclusive: a VertexCount of 3 reads vertices 0 to 3. The cap on Last keeps an
    // oversized count inside the array.
    for (int I = 0; I <= Last; ++I) {
        X2 = std::max(X2, P->Vertices[I].X);
        X1 = std::min(X1, P->Vertices[I].X);
        Y2 = std::max(Y2, P->Vertices[I].Y);
        Y1 = std::min(Y1, P->Vertices[I].Y);
    }
    P->X1 = X1, P->Y1 = Y1, P->X2 = X2, P->Y2 = Y2;
}

namespace {

void AddComponentPrimitives(TComponent* C)
{
    ForEachPrimitiveOfComponent(
        C, [](TArc* A) { ArcExtents(A); }, [](TFill* F) { FillExtents(F); }, [](TPad* P) { PadExtents(P); },
        [](TStringPrim* S) { StringExtents(S); }, [](TTrack* T) { TrackExtents(T); }, [](TVia* V) { ViaExtents(V); });
}

} // namespace

void UpdateComponentExtents(TComponent* C)
{
    if (!C)
        return;
    // This takes over the shared accumulator, so the function must not be called in the middle of
    // another walk that still needs its extents.
    ResetExtents();
    AddComponentPrimitives(C);
    TComponent Value = *C;
    GetExtents(Value.X1, Value.Y1, Value.X2, Value.Y2);
    // With no members GetExtents would answer with the whole board area, so the box becomes two
    // units wide around the reference point: (500, 300) gives 499..501 by 299..301.
    if (!C->PadList && !C->TrackList && !C->ArcList && !C->FillList && !C->ViaList && !C->StringList) {
        Value.X1 = Offset(C->RefX, -1), Value.Y1 = Offset(C->RefY, -1), Value.X2 = Offset(C->RefX, 1),
        Value.Y2 = Offset(C->RefY, 1);
    }
    // One text on the top side is enough to put the component there. With neither text the stored
    // layer is left as it is.
    if ((C->DesignatorString && OnTopSide(C->DesignatorString)) || (C->CommentString && OnTopSide(C->CommentString)))
        Value.Layer = TopLayer;
    else if (C->DesignatorString || C->CommentString)
        Value.Layer = BottomLayer;
    WriteComponent(C, Value);
}

void SetComponentSideFromPrimitives(TComponent* C)
{
    if (!C)
        return;
    ResetExtents();
    AddComponentPrimitives(C);
    auto Used = [](int L) { return LayerInUse[L]; };
    // An overlay counts with the copper of its own side, and anything on both sides makes the
    // component multi-layer. So does a single via, because ViaExtents marks MultiLayer. A
    // component that marks none of these layers ends on TopLayer.
    if (Used(MultiLayer) || (Used(TopLayer) && Used(BottomLayer)) || (Used(TopOverlayLayer) && Used(BottomOverlayLayer))
        || (Used(TopLayer) && Used(BottomOverlayLayer)) || (Used(TopOverlayLayer) && Used(BottomLayer)))
        C->Layer = MultiLayer;
    else if (Used(BottomLayer) || Used(BottomOverlayLayer))
        C->Layer = BottomLayer;
    else
        C->Layer = TopLayer;
}

void SetComponentSideFromTexts(TComponent* C)
{
    if (!C)
        return;
    C->Layer = OnTopSide(C->DesignatorString) || OnTopSide(C->CommentString) ? TopLayer : BottomLayer;
}

namespace {

// The tracks and vias, the most of a board, gathered first: their lists are read with the misses overlapped.
template <class T>
void AddGathered(const std::vector<TRecordLinks*>& Records, void (*Add)(const T*))
{
    // An abort ends the loop early, so the extents then cover only the records read so far.
    for (std::size_t I = 0; I < Records.size() && !AbortRequested; ++I) {
        FetchRecordAhead(Records, I);
        Add(static_cast<const T*>(Records[I]));
    }
}

void AddFreePrimitives()
{
    // Static so that the capacity survives between calls, and per thread so that two threads never
    // share it. It has to be cleared on entry because it still holds the pointers of the previous
    // call.
    static thread_local std::vector<TRecordLinks*> Records;
    Records.clear();
    GatherTracks(Records);
    AddGathered<TTrack>(Records, TrackExtents);
    // AddGathered casts each record to one kind, so a track still in the list would be read as a
    // via.
    Records.clear();
    GatherVias(Records);
    AddGathered<TVia>(Records, ViaExtents);
    ForEachFill([](TFill* F) { FillExtents(F); });
    ForEachArc([](TArc* A) { ArcExtents(A); });
    ForEachPad([](TPad* P) { PadExtents(P); });
    ForEachString([](TStringPrim* S) { StringExtents(S); });
}

void StoreBoardExtents()
{
    // Connections are not walked; having nets at all is enough to mark their slot.
    if (HasBoardNets())
        MarkLayerInUse(ConnectionsSlot);
    TCoord X1, Y1, X2, Y2;
    GetExtents(X1, Y1, X2, Y2);
    SetBoardExtents(X1, Y1, X2, Y2);
}

} // namespace

// The quick form: components contribute their stored boxes and two texts, so a layer used only by
// other component members stays unmarked.
void UpdateBoardExtents()
{
    ResetExtents();
    AddFreePrimitives();
    ForEachComponent([](TComponent* C) { ComponentExtents(C); });
    StoreBoardExtents();
}

// Visits the members of each component instead of its stored box, so it does not depend on those
// boxes being current and also picks up the layers and drill pairs used inside components.
void RecalcBoardExtents()
{
    ResetExtents();
    AddFreePrimitives();
    ForEachComponent([](TComponent* C) { AddComponentPrimitives(C); });
    StoreBoardExtents();
}

bool GetSelectionExtents(TCoord& X1, TCoord& Y1, TCoord& X2, TCoord& Y2)
{
    ResetExtents();
    ForEachTrack([](TTrack* T) {
        if (IsTrackSelected(T))
            TrackExtents(T);
    });
    ForEachVia([](TVia* V) {
        if (IsViaSelected(V))
            ViaExtents(V);
    });
    ForEachFill([](TFill* F) {
        if (IsFillSelected(F))
            FillExtents(F);
    });
    ForEachArc([](TArc* A) {
        if (IsArcSelected(A))
            ArcExtents(A);
    });
    ForEachPad([](TPad* P) {
        if (IsPadSelected(P))
            PadExtents(P);
    });
    ForEachString([](TStringPrim* S) {
        if (IsStringSelected(S))
            StringExtents(S);
    });
    ForEachComponent([](TComponent* C) {
        if (IsComponentSelected(C))
            ComponentExtents(C);
    });
    GetExtents(X1, Y1, X2, Y2);
    // False means that nothing selected was found; the coordinates then hold the fallback area of
    // GetExtents, not a selection.
    return ExtentsFound;
}

// Track widths are included, so the rectangle follows the outer edge of the keep-out tracks, not
// their centre lines.
bool GetKeepOutExtents(TCoord& X1, TCoord& Y1, TCoord& X2, TCoord& Y2)
{
    ResetExtents();
    ForEachTrackOnLayer([](TTrack* T) { TrackExtents(T); }, KeepOutLayer);
    ForEachFillOnLayer([](TFill* F) { FillExtents(F); }, KeepOutLayer);
    GetExtents(X1, Y1, X2, Y2);
    return ExtentsFound;
}

namespace {

void ScanLayer(const TPrimitive* P)
{
    MarkLayerInUse(P->Layer);
}

void ScanVia(const TVia* V)
{
    MarkLayerInUse(GetViaStartLayer(V));
    MarkLayerInUse(GetViaEndLayer(V));
    MarkDrillPair(V->LayerPair);
}

void ScanPad(const TPad* P)
{
    // Virtual pads only hold the end of a connection and have no copper, so they must not make a
    // layer count as used.
    if (IsPadVirtual(P))
        return;
    MarkLayerInUse(P->Layer);
    if (P->Layer == MultiLayer)
        MarkDrillPair(0);
}

} // namespace

void ScanLayersInUse()
{
    // Only the layer and drill marks start afresh; the rectangle, ExtentsFound and PadSeen keep
    // what the last walk left.
    LayerInUse.fill(false);
    DrillPairUsed.fill(false);
    ForEachTrack([](TTrack* T) { ScanLayer(T); });
    ForEachVia([](TVia* V) { ScanVia(V); });
    ForEachFill([](TFill* F) { ScanLayer(F); });
    ForEachArc([](TArc* A) { ScanLayer(A); });
    ForEachPad([](TPad* P) { ScanPad(P); });
    ForEachString([](TStringPrim* S) { ScanLayer(S); });
    ForEachComponent([](TComponent* C) {
        ForEachPrimitiveOfComponent(
            C, [](TArc* A) { ScanLayer(A); }, [](TFill* F) { ScanLayer(F); }, [](TPad* P) { ScanPad(P); },
            [](TStringPrim* S) { ScanLayer(S); }, [](TTrack* T) { ScanLayer(T); }, [](TVia* V) { ScanVia(V); });
    });
}

bool LayerHasPrimitives(int Layer)
{
    bool Found = false;
    auto Mark = [&](TRecordLinks*) { Found = true; };
    ForEachTrackOnLayer([&](TTrack* T) { Mark(T); }, Layer);
    // Each further kind is searched only while nothing has been found, but a walk already under
    // way runs to its end.
    if (!Found)
        ForEachStringOnLayer([&](TStringPrim* S) { Mark(S); }, Layer);
    if (!Found)
        ForEachArcOnLayer([&](TArc* A) { Mark(A); }, Layer);
    if (!Found)
        ForEachPadOnLayer([&](TPad* P) { Mark(P); }, Layer);
    if (!Found)
        ForEachFillOnLayer([&](TFill* F) { Mark(F); }, Layer);
    if (Found)
        return true;
    // A component counts on its own layer and on that of its designator, so an otherwise empty
    // layer can still answer true.
    for (TComponent* C = GetBoardComponentList(); C; C = static_cast<TComponent*>(C->Next))
        if (C->Layer == Layer || (C->DesignatorString && C->DesignatorString->Layer == Layer))
            return true;
    return false;
}
