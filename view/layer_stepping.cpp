// Layer stepping, single-layer mode and Redraw Current.
#include "view/layer_stepping.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/extents.h"
#include "model/geometry.h"
#include "model/primitive_access.h"
#include "model/session_settings.h"
#include "model/settings_records.h"
#include "services/services.h"
#include "uikit/command_dispatch.h"
#include "view/redraw.h"

#include <array>

namespace {

// Layer 1..34 by the command that makes it current.
constexpr std::array<int, 35> LayerCommandTable = { 0, 360, 341, 342, 343, 344, 345, 346, 347, 348, 349, 350, 351, 352,
    353, 354, 330, 361, 331, 362, 332, 363, 333, 356, 357, 358, 359, 335, 336, 337, 338, 339, 340, 334, 355 };

// In single-layer mode the multi-layer is never the one layer shown: it comes with every signal layer.
constexpr TLayer LastSteppedLayer = DrillDrawingLayer;

// The multi-layer counts as part of the current layer only while the session option is on and a
// signal layer is current. With a mask or mechanical layer current the answer is false whatever
// the option says, and so it is without session settings.
bool MultiInCurrentColor()
{
    return SessionSettings && SessionSettings->MultiLayerInCurrentColor && IsSignalLayer(GetCurrentLayer());
}

bool OnCurrentLayer(TLayer Layer)
{
    return Layer == GetCurrentLayer() || (Layer == MultiLayer && MultiInCurrentColor());
}

bool IsBetween(TLayer L, TLayer First, TLayer Last)
{
    return L >= First && L <= Last;
}

// Paste masks, solder masks and planes show every pad.
bool PadOnCurrent(const TPad* P)
{
    return P && (OnCurrentLayer(P->Layer) || IsBetween(GetCurrentLayer(), TopPasteLayer, LastPlaneLayer));
}

// A via counts on the layers at its two ends, not on those it merely passes through, unless the
// multi-layer is current or drawn in the current colour. The mask range starts at TopSolderLayer,
// where the pad test starts at TopPasteLayer.
bool ViaOnCurrent(const TVia* V)
{
    const TLayer C = GetCurrentLayer();
    return V
        && (C == GetViaStartLayer(V) || C == GetViaEndLayer(V) || C == MultiLayer || MultiInCurrentColor()
            || IsBetween(C, TopSolderLayer, LastPlaneLayer));
}

void RedrawArcIfCurrent(TArc* A)
{
    if (A && OnCurrentLayer(A->Layer))
        DrawArc(A);
}
void RedrawFillIfCurrent(TFill* F)
{
    if (F && OnCurrentLayer(F->Layer))
        DrawFill(F);
}
void RedrawStringIfCurrent(TStringPrim* S)
{
    if (S && OnCurrentLayer(S->Layer))
        DrawString(S);
}
void RedrawTrackIfCurrent(TTrack* T)
{
    if (T && OnCurrentLayer(T->Layer))
        DrawTrack(T);
}
void RedrawPadIfCurrent(TPad* P)
{
    if (PadOnCurrent(P))
        DrawPad(P);
}
void RedrawViaIfCurrent(TVia* V)
{
    if (ViaOnCurrent(V))
        DrawVia(V);
}

// The component's box is tested first, so one outside the paint rectangle costs no walk over its
// primitives. The designator and the comment are handled after that walk, each under its own shown
// flag, and still have to lie on the current layer.
void RedrawComponentIfCurrent(TComponent* C)
{
    if (!C
        || !BoxesOverlap(
            C->X1, C->Y1, C->X2, C->Y2, GetBoardPaintX1(), GetBoardPaintY1(), GetBoardPaintX2(), GetBoardPaintY2()))
        return;
    ForEachPrimitiveOfComponent(C, RedrawArcIfCurrent, RedrawFillIfCurrent, RedrawPadIfCurrent, RedrawStringIfCurrent,
        RedrawTrackIfCurrent, RedrawViaIfCurrent);
    if (C->DesignatorShown)
        RedrawStringIfCurrent(C->DesignatorString);
    if (C->CommentShown)
        RedrawStringIfCurrent(C->CommentString);
}

// Call this after SetCurrentLayer: the redraw reads the current layer again to choose what it
// paints.
void AfterLayerChange()
{
    RedrawIfAutoRedraw();
    CallHook(ApplicationHooks.StatusHook);
}

// One step from From within 1..Last, wrapping at both ends.
TLayer StepFrom(TLayer From, int Direction, TLayer Last)
{
    // With Last = 34, a step up from 34 gives 1 and a step down from 1 gives 34. Going up, a From
    // beyond Last also lands on 1.
    if (Direction > 0)
        return From + 1 > Last ? 1 : static_cast<TLayer>(From + 1);
    return From > 1 ? static_cast<TLayer>(From - 1) : Last;
}

// Steps until Accept holds or the walk is back at the start (bounded: a start outside the range never
// comes round again).
template <class F>
TLayer StepUntil(TLayer Start, int Direction, TLayer Last, F&& Accept)
{
    // Start itself is tested only when the walk comes round to it, so a result equal to Start can
    // mean that no other layer was accepted.
    TLayer I = Start;
    for (int Guard = 0; Guard <= LastLayer; ++Guard) {
        I = StepFrom(I, Direction, Last);
        if (Accept(I) || I == Start)
            return I;
    }
    return Start;
}

void StepVisible(int Direction)
{
    if (!CurrentBoard)
        return;
    const TLayer C = GetCurrentLayer();
    SetCurrentLayer(StepUntil(C, Direction, LastLayer, [](TLayer L) { return IsLayerVisible(L); }));
    AfterLayerChange();
}

// Outside single-layer mode this is an ordinary step through the visible layers. Inside it the old
// layer is hidden and the new one shown, so the whole window is refreshed instead of one layer
// being painted over the rest.
void StepSingleLayer(int Direction)
{
    if (!CurrentBoard)
        return;
    if (!IsSingleLayerMode()) {
        StepVisible(Direction);
        return;
    }
    const TLayer C = GetCurrentLayer();
    SetLayerVisible(C, false);
    SetCurrentLayer(StepUntil(C, Direction, LastSteppedLayer, MayStepToLayer));
    // Has to follow SetCurrentLayer, since it works from the new current layer. It also shows the
    // old layer again when the walk found no other.
    ShowCompanionLayers();
    RefreshBoardWindow();
}

} // namespace

void RedrawCurrentLayer()
{
    if (!CurrentBoard)
        return;
    BeginBusyCursor();
    const TCoord X1 = GetBoardPaintX1(), Y1 = GetBoardPaintY1(), X2 = GetBoardPaintX2(), Y2 = GetBoardPaintY2();
    // Vias are fetched through the multi-layer and tracks through the current layer, both within
    // the paint rectangle. The other kinds are walked without a window, and the callbacks pick by
    // layer.
    ForEachViaInWindow(RedrawViaIfCurrent, X1, Y1, X2, Y2, MultiLayer);
    ForEachPad(RedrawPadIfCurrent);
    ForEachArc(RedrawArcIfCurrent);
    ForEachFill(RedrawFillIfCurrent);
    ForEachString(RedrawStringIfCurrent);
    ForEachTrackInWindow(RedrawTrackIfCurrent, X1, Y1, X2, Y2, GetCurrentLayer());
    ForEachComponent(RedrawComponentIfCurrent);
    EndBusyCursor();
}

void RedrawIfAutoRedraw()
{
    if (SessionSettings && SessionSettings->RedrawCurrentLayerOnToggle)
        RedrawCurrentLayer();
}

void NextVisibleSignalLayer()
{
    if (!CurrentBoard)
        return;
    // With no signal layer visible the search below could accept nothing, so the step goes through
    // StepLayerUp instead.
    if (!IsAnyLayerVisible(TopLayer, BottomLayer)) {
        StepLayerUp();
        return;
    }
    const TLayer C = GetCurrentLayer();
    // From a layer above the signal range the first step goes to 1, so the search then covers the
    // signal layers from the start.
    SetCurrentLayer(StepUntil(C, 1, LastSignalLayer, [](TLayer L) { return IsLayerVisible(L); }));
    AfterLayerChange();
}

void NextVisibleLayer()
{
    StepVisible(1);
}

void PreviousVisibleLayer()
{
    StepVisible(-1);
}

void StepLayerUp()
{
    StepSingleLayer(1);
}

void StepLayerDown()
{
    StepSingleLayer(-1);
}

// Visibility plays no part here, because single-layer stepping turns the chosen layer on itself.
// Layers other than signal layers are accepted even when empty.
bool MayStepToLayer(TLayer Layer)
{
    return !IsSignalLayer(Layer) || LayerHasPrimitives(Layer);
}

void ShowCompanionLayers()
{
    if (!CurrentBoard)
        return;
    const TLayer C = GetCurrentLayer();
    SetLayerVisible(MultiLayer, IsSignalLayer(C));
    const TArtworkOptions* A = GetArtworkOptions();
    const bool Mech[] = { A && A->IncludeMech1, A && A->IncludeMech2, A && A->IncludeMech3, A && A->IncludeMech4 };
    for (int I = 0; I < 4; ++I)
        SetLayerVisible(FirstMechLayer + I, Mech[I]);
    // Done last because the current layer may be one of the mechanical layers switched off just
    // above.
    SetLayerVisible(C, true);
}

void RegisterLayerSteppingCommands()
{
    SetCommandHandler(208, [](TMainFrame*) { StepLayerUp(); });
    SetCommandHandler(250, [](TMainFrame*) { StepLayerDown(); });
    SetCommandHandler(209, [](TMainFrame*) { NextVisibleSignalLayer(); });
    SetCommandHandler(256, [](TMainFrame*) { RedrawCurrentLayer(); });
}

// The range test keeps the index inside the table, whose element 0 is only a filler. Layer 2 gives
// 341 and layer 34 gives 355.
int LayerCommand(int Layer)
{
    return Layer >= 1 && Layer <= LastLayer ? LayerCommandTable[static_cast<std::size_t>(Layer)] : 0;
}

// The mode is not stored but worked out from what is visible. Layers 1 and 34 together count as
// one and give true, layers 1 and 2 give false, and nothing visible gives true. The skipped
// numbers have to match the layers ShowCompanionLayers adds, or showing a companion would end the
// mode.
bool IsSingleLayerMode()
{
    int Visible = 0;
    for (int Layer = 1; Layer <= LastLayer; ++Layer) {
        if (Layer == 34 || (Layer >= 29 && Layer <= 32))
            continue;
        if (IsLayerVisible(Layer))
            ++Visible;
    }
    return Visible < 2;
}
