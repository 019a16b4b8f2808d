// The component painters and the component passes of the repaint.
#include "view/component_painter.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/record_fields.h"
#include "model/session_settings.h"
#include "services/services.h"
#include "view/drawing_layer.h"
#include "view/interruptible_paint.h"
#include "view/layer_colors.h"
#include "view/pad_via_painters.h"
#include "view/paint_rules.h"
#include "view/primitive_painters.h"
#include "view/redraw.h"

#include <cstddef>
#include <vector>

namespace {

// Draws, erases and XORs single components, and paints the components of a whole repaint in
// passes. Both ways work from back to front: what lies on other layers comes first, the current
// layer's pads later, then holes and labels, since later painting covers earlier. A multi-layer
// pad may have different top, middle and bottom shapes, so the size comparisons here decide which
// of them need painting of their own. The repaint passes gather the components and pads that meet
// the paint rectangle once, then run over those shared lists until done or until AbortRequested is
// set.
bool SidesEqual(std::int16_t S1, TCoord X1, TCoord Y1, std::int16_t S2, TCoord X2, TCoord Y2)
{
    return S1 == S2 && X1 == X2 && Y1 == Y2;
}

bool TopEqualsMid(const TPad* P)
{
    return SidesEqual(P->TopShape, P->TopXSize, P->TopYSize, P->MidShape, P->MidXSize, P->MidYSize);
}

bool BottomEqualsMid(const TPad* P)
{
    return SidesEqual(P->BottomShape, P->BottomXSize, P->BottomYSize, P->MidShape, P->MidXSize, P->MidYSize);
}

bool TopEqualsBottom(const TPad* P)
{
    return SidesEqual(P->TopShape, P->TopXSize, P->TopYSize, P->BottomShape, P->BottomXSize, P->BottomYSize);
}

// A multi-layer pad drawn with one side's shape: its layer is that side for the one painter call and is
// put back before anything else can see the pad.
template <class F>
void AsPadOfLayer(TPad* Pad, TLayer Side, F&& Paint)
{
    // The painters take the side from the pad's layer, so the pad itself is changed for the call.
    // Paint must not keep the pad for later drawing, as the layer is already back by then.
    const TLayer Own = Pad->Layer;
    Pad->Layer = Side;
    Paint(Pad);
    Pad->Layer = Own;
}

void DrawPadAsSide(TPad* Pad, TLayer Side)
{
    AsPadOfLayer(Pad, Side, [](TPad* P) { DrawPad(P); });
}

void PaintOwnAsSide(TPad* Pad, TLayer Side)
{
    AsPadOfLayer(Pad, Side, [](TPad* P) { PaintPadOnOwnLayer(P, dm_Normal); });
}

// The null painters leave out the component's arcs, fills, strings, tracks and vias.
void WalkPads(TComponent* Component, void (*Painter)(TPad*))
{
    ForEachPrimitiveOfComponent(Component, nullptr, nullptr, Painter, nullptr, nullptr, nullptr);
}

void DrawShownStrings(TComponent* Component, void (*Painter)(TStringPrim*))
{
    if (Component->CommentShown)
        Painter(Component->CommentString);
    if (Component->DesignatorShown)
        Painter(Component->DesignatorString);
}

// This and the next two fix the mode to dm_Normal, giving the one-argument form that WalkPads and
// PadPass take.
void PaintMultiLayerCurrentPlane(TPad* Pad)
{
    PaintPadOnCurrentPlane(Pad, dm_Normal);
}

void PaintHoleNormal(TPad* Pad)
{
    PaintPadHole(Pad, dm_Normal);
}

void PaintLabelsNormal(TPad* Pad)
{
    PaintPadLabels(Pad, dm_Normal);
}

} // namespace

bool ComponentMeetsPaint(const TComponent* Component)
{
    // Edges count as meeting: a box whose X2 equals the paint rectangle's X1 is still painted. A
    // null component gives false, so callers that test this first need no null check of their own.
    return Component && Component->X1 <= GetBoardPaintX2() && Component->Y1 <= GetBoardPaintY2()
        && Component->X2 >= GetBoardPaintX1() && Component->Y2 >= GetBoardPaintY1();
}

// The first of DrawComponent's pad walks. It leaves out pads on the current layer, which
// PaintComponentCurrentSidePad draws later, above the rest.
void PaintComponentOtherSidePad(TPad* Pad)
{
    if (!Pad)
        return;
    const TLayer Current = GetCurrentLayer();
    if (Pad->Layer == Current)
        return;
    if (Pad->Layer != MultiLayer) {
        DrawPad(Pad);
        return;
    }
    if (!IsLayerVisible(MultiLayer))
        return;
    // With an outer layer current, a multi-layer pad is drawn with that side's shape if it differs
    // from the middle one; otherwise its own layer's shape already looks the same.
    if (Current == BottomLayer && !BottomEqualsMid(Pad))
        DrawPadAsSide(Pad, BottomLayer);
    else if (Current == TopLayer && !TopEqualsMid(Pad))
        DrawPadAsSide(Pad, TopLayer);
    else
        DrawPad(Pad);
}

void PaintComponentCurrentSidePad(TPad* Pad)
{
    if (!Pad)
        return;
    const TLayer Current = GetCurrentLayer();
    if (Pad->Layer == Current) {
        DrawPad(Pad);
        return;
    }
    if (Pad->Layer != MultiLayer || !IsLayerVisible(MultiLayer))
        return;
    // Draws the current side's shape once more, because PaintComponentMultiLayerSides has since
    // painted other shapes of the pad over it. A side equal to the middle shape needs no repeat.
    if (Current == BottomLayer && !BottomEqualsMid(Pad))
        DrawPadAsSide(Pad, BottomLayer);
    else if (Current == TopLayer && !TopEqualsMid(Pad))
        DrawPadAsSide(Pad, TopLayer);
}

void PaintMultiLayerTopShape(TPad* Pad)
{
    if (!Pad || Pad->Layer != MultiLayer)
        return;
    const TLayer Current = GetCurrentLayer();
    // Skipped where another walk paints the same figure: the current side's walk when the top is
    // current, the middle shape when the two are equal, or the bottom shape when the bottom is
    // current and equal to the top.
    if (Current == TopLayer || TopEqualsMid(Pad) || (Current == BottomLayer && TopEqualsBottom(Pad)))
        return;
    PaintOwnAsSide(Pad, TopLayer);
}

void PaintMultiLayerBottomShape(TPad* Pad)
{
    if (!Pad || Pad->Layer != MultiLayer)
        return;
    // Equal top and bottom shapes are skipped here for every current layer, but in the top painter
    // only when the bottom is current. So with an inner layer current and both sides equal but
    // unlike the middle, the top painter draws the figure once and neither side is lost.
    if (GetCurrentLayer() == BottomLayer || BottomEqualsMid(Pad) || TopEqualsBottom(Pad))
        return;
    PaintOwnAsSide(Pad, BottomLayer);
}

void PaintMultiLayerMidShape(TPad* Pad)
{
    // With MultiLayer current, the pad counts as a current-layer pad and
    // PaintComponentCurrentSidePad draws it.
    if (!Pad || Pad->Layer != MultiLayer || GetCurrentLayer() == MultiLayer)
        return;
    PaintPadOnOwnLayer(Pad, dm_Normal);
}

void PaintComponentMultiLayerSides(TComponent* Component)
{
    if (!IsLayerVisible(MultiLayer) || !ComponentMeetsPaint(Component))
        return;
    // The side away from the viewer goes first and the middle shape covers it. With neither outer
    // layer current, the middle shape goes last, on top of both sides.
    switch (GetCurrentLayer()) {
    case TopLayer:
        WalkPads(Component, PaintMultiLayerBottomShape);
        WalkPads(Component, PaintMultiLayerMidShape);
        WalkPads(Component, PaintMultiLayerTopShape);
        break;
    case BottomLayer:
        WalkPads(Component, PaintMultiLayerTopShape);
        WalkPads(Component, PaintMultiLayerMidShape);
        WalkPads(Component, PaintMultiLayerBottomShape);
        break;
    default:
        WalkPads(Component, PaintMultiLayerBottomShape);
        WalkPads(Component, PaintMultiLayerTopShape);
        WalkPads(Component, PaintMultiLayerMidShape);
        break;
    }
}

void DrawComponent(TComponent* Component)
{
    if (!Component || !CurrentBoard)
        return;
    if (ComponentMeetsPaint(Component)) {
        PollRepaintInterrupt();
        // Took is true only when this call acquired the context, so a context held by the caller
        // is left for the caller to release.
        const bool Took = AcquireBoardDC();
        ForEachPrimitiveOfComponent(
            Component, DrawArc, DrawFill, PaintComponentOtherSidePad, DrawString, DrawTrack, DrawVia);
        PaintComponentMultiLayerSides(Component);
        // Must follow the multi-layer sides, and the holes and labels must follow this, or the pad
        // shapes would cover them.
        WalkPads(Component, PaintComponentCurrentSidePad);
        WalkPads(Component, PaintHoleNormal);
        WalkPads(Component, PaintLabelsNormal);
        if (Took)
            ReleaseBoardDC();
    }
    // The strings may lie outside the component's box.
    DrawShownStrings(Component, DrawString);
}

void EraseComponent(TComponent* Component)
{
    if (!Component || !CurrentBoard)
        return;
    if (ComponentMeetsPaint(Component)) {
        const bool Took = AcquireBoardDC();
        ForEachPrimitiveOfComponent(Component, EraseArc, EraseFill, ErasePad, EraseString, EraseTrack, EraseVia);
        if (Took)
            ReleaseBoardDC();
    }
    DrawShownStrings(Component, EraseString);
}

// Each primitive is drawn in a single walk: a shape XORed twice cancels itself, so the repeated
// pad walks of DrawComponent cannot be used here.
void DrawComponentXor(TComponent* Component)
{
    if (!Component || !CurrentBoard)
        return;
    if (ComponentMeetsPaint(Component)) {
        const bool Took = AcquireBoardDC();
        ForEachPrimitiveOfComponent(
            Component, DrawArcXor, DrawFillXor, DrawPadXor, DrawStringXor, DrawTrackXor, DrawViaXor);
        if (Took)
            ReleaseBoardDC();
    }
    DrawShownStrings(Component, DrawStringXor);
}

// Unlike DrawComponent, this draws the shown strings only when the component's box meets the paint
// rectangle.
void PaintComponentBody(TComponent* Component)
{
    if (!ComponentMeetsPaint(Component))
        return;
    ForEachPrimitiveOfComponent(Component, DrawArc, DrawFill, nullptr, DrawString, DrawTrack, DrawVia);
    DrawShownStrings(Component, DrawString);
}

namespace {

// The components that meet the paint rectangle and their pads, gathered once for the passes of one
// repaint in the order the walks visit them (components in list order, each one's pads in list order).
// A pass then visits only the pads its painter acts on; a pad any painter would leave alone is skipped,
// which is invisible: such a pad is neither drawn nor polled for.
struct TComponentPaintSet {
    std::vector<TComponent*> Components;
    std::vector<TPad*> Pads;
    // Pads[PadStart[I] .. PadStart[I + 1]) are the pads of Components[I].
    std::vector<std::size_t> PadStart;
    // A multi-layer pad stands in TopSide, BottomSide and Other alike, so each of those passes can
    // paint its part of it.
    std::vector<TPad*> TopSide, BottomSide, Other, PlaneMarks;
};

TComponentPaintSet& PaintSet()
{
    // Kept between repaints so the vectors reuse their memory. The pointers from the last repaint
    // stay in it until the next gathering clears them, so read it only after gathering, and do not
    // start the passes again while they are running.
    static TComponentPaintSet Set;
    return Set;
}

void GatherComponentsInPaint(TComponentPaintSet& Set)
{
    Set.Components.clear();
    ForEachComponent([&](TComponent* C) {
        if (ComponentMeetsPaint(C))
            Set.Components.push_back(C);
    });
}

// Needs Components filled by GatherComponentsInPaint first, since only their pads are collected.
void GatherComponentPads(TComponentPaintSet& Set)
{
    Set.Pads.clear();
    Set.PadStart.clear();
    Set.TopSide.clear();
    Set.BottomSide.clear();
    Set.Other.clear();
    Set.PlaneMarks.clear();
    for (TComponent* C : Set.Components) {
        Set.PadStart.push_back(Set.Pads.size());
        for (TRecordLinks* R = C->PadList; R; R = R->Next)
            Set.Pads.push_back(static_cast<TPad*>(R));
    }
    // The closing entry gives the last component an end. Components with 3, 0 and 2 pads give
    // starts 0, 3, 3 and 5, the second having an empty range.
    Set.PadStart.push_back(Set.Pads.size());
    for (TPad* P : Set.Pads) {
        const TLayer L = P->Layer;
        if (L == TopLayer || L == MultiLayer)
            Set.TopSide.push_back(P);
        if (L == BottomLayer || L == MultiLayer)
            Set.BottomSide.push_back(P);
        if (L != TopLayer && L != BottomLayer)
            Set.Other.push_back(P);
        // Only pads whose PlaneConnection is neither zero nor above 12 get a plane mark.
        if (P->PlaneConnection != 0 && P->PlaneConnection <= 12)
            Set.PlaneMarks.push_back(P);
    }
}

// Every walk stops once AbortRequested is set.
void PadPass(const std::vector<TPad*>& Pads, void (*Painter)(TPad*))
{
    for (TPad* P : Pads) {
        // Tested before each pad, so one already begun is finished and the rest are left out.
        if (AbortRequested)
            return;
        Painter(P);
    }
}

template <class F>
void ComponentPass(const std::vector<TComponent*>& Components, F&& Visit)
{
    for (TComponent* C : Components) {
        if (AbortRequested)
            return;
        Visit(C);
    }
}

} // namespace

namespace {

// The one-pixel lines of the passes (body tracks above all) go to the window system together.
struct TLineBatchScope {
    TLineBatchScope() { BeginLineBatch(); }
    // Ending the batch in the destructor draws the kept lines on every way out of
    // PaintComponentPasses, including the early return after an abort.
    ~TLineBatchScope() { EndLineBatch(); }
    // A copy would end the batch a second time and upset its depth count.
    TLineBatchScope(const TLineBatchScope&) = delete;
    TLineBatchScope& operator=(const TLineBatchScope&) = delete;
};

} // namespace

void PaintComponentPasses()
{
    if (AbortRequested)
        return;
    const TLineBatchScope Batch;
    const TLayer Current = GetCurrentLayer();
    TComponentPaintSet& Set = PaintSet();
    GatherComponentsInPaint(Set);
    // Bodies of components on other layers go first, so those on the current layer lie above them.
    ComponentPass(Set.Components, [&](TComponent* C) {
        if (GetComponentLayer(C) != Current)
            PaintComponentBody(C);
    });
    ComponentPass(Set.Components, [&](TComponent* C) {
        if (GetComponentLayer(C) == Current)
            PaintComponentBody(C);
    });
    if (AbortRequested)
        return;
    // Done after the bodies, so an aborted repaint never spends time collecting pads.
    GatherComponentPads(Set);
    BeginPadPass();
    // The current side's pads are held back until after the others. With the top current the order
    // is bottom, other, top; with the bottom current it is top, other, bottom; with any other
    // layer it is bottom, top, other.
    if (Current != BottomLayer)
        PadPass(Set.BottomSide, PaintBottomSidePadsInPass);
    if (Current != TopLayer)
        PadPass(Set.TopSide, PaintTopSidePadsInPass);
    PadPass(Set.Other, PaintOtherPadsInPass);
    if (Current == BottomLayer)
        PadPass(Set.BottomSide, PaintBottomSidePadsInPass);
    if (Current == TopLayer)
        PadPass(Set.TopSide, PaintTopSidePadsInPass);
    if (Current >= FirstPlaneLayer && Current <= LastPlaneLayer && IsAnyPlaneVisible())
        PadPass(Set.Pads, PaintMultiLayerCurrentPlane);
    // Holes come after every pad shape, which would otherwise fill them in.
    if (IsLayerVisible(PadHoleSlot))
        PadPass(Set.Pads, PaintPadHoleInPass);
    PadPass(Set.PlaneMarks, PaintPadPlaneConnection);
    // The range test relies on the paste and solder layers being numbered without a gap from
    // TopPasteLayer to BottomSolderLayer.
    if (Current >= TopPasteLayer && Current <= BottomSolderLayer)
        PadPass(Set.Pads, PaintPadOnCurrentMask);
    if (SessionSettings && (SessionSettings->ShowPadNames || SessionSettings->ShowPadNets)) {
        // Labels go component by component, not in one pass over all pads, so within each
        // component those of the current layer's pads are painted last and stay readable.
        for (std::size_t I = 0; I < Set.Components.size() && !AbortRequested; ++I) {
            const auto First = Set.Pads.begin() + static_cast<std::ptrdiff_t>(Set.PadStart[I]);
            const auto Last = Set.Pads.begin() + static_cast<std::ptrdiff_t>(Set.PadStart[I + 1]);
            for (auto It = First; It != Last && !AbortRequested; ++It)
                if ((*It)->Layer != Current)
                    PaintPadLabelsInPass(*It);
            for (auto It = First; It != Last && !AbortRequested; ++It)
                if ((*It)->Layer == Current)
                    PaintPadLabelsInPass(*It);
        }
    }
}
