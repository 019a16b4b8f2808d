// Selection: per-kind routines and the select and de-select commands.
#include "edit/selection_commands.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/length_prompts.h"
#include "model/primitive_access.h"
#include "model/session_settings.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "netlist/status_walks.h"
#include "services/services.h"
#include "uikit/command_dispatch.h"
#include "view/pick_loop.h"
#include "view/redraw.h"
#include "view/zoom_pan.h"

#include <type_traits>
#include <utility>

// Marks board primitives as selected or not, by pick, area, layer, hole size or all at once, and
// journals most of the changes for undo. A command opens an undo group, usually clears the old
// selection, then walks the primitives and hands them to shared templates. Guarded leaves hidden
// primitives alone and redraws what it changes, while Recorded also marks hidden ones and leaves
// drawing to others. Overloads of IsHidden, UndoKind, HideOf and ShowOf supply what differs by
// kind. Area runs pass their rectangle, layer and side through SelectAreaState, which the Matches
// tests read.
TSelectArea SelectAreaState;
// Keeps the last size accepted at the prompt, so the next round or the next run of the command
// offers it again.
TCoord HoleSizeToSelect = 30;

namespace {

// Takes a pointer to member so one routine serves every display mode field. With no session
// settings a kind counts as dm_Final, that is, as shown.
TDisplayMode ModeOf(TDisplayMode TSessionSettings::*Field)
{
    return SessionSettings ? SessionSettings->*Field : dm_Final;
}
// Lets a bulk walk skip a whole kind at once. It says nothing about layers, which are still tested
// per primitive.
bool KindShown(TDisplayMode TSessionSettings::*Field)
{
    return !SkipHiddenPrimitives || ModeOf(Field) != dm_Hidden;
}
// Either a layer that is off or a hidden kind is enough. With SkipHiddenPrimitives off nothing
// counts as hidden.
bool HiddenOn(int Layer, TDisplayMode TSessionSettings::*Field)
{
    return SkipHiddenPrimitives && (!IsLayerVisible(Layer) || ModeOf(Field) == dm_Hidden);
}

bool IsHidden(const TTrack* T)
{
    return HiddenOn(T->Layer, &TSessionSettings::TrackDisplayMode);
}
bool IsHidden(const TPad* P)
{
    return HiddenOn(P->Layer, &TSessionSettings::PadDisplayMode);
}
// A via spans layers, so it is hidden only when both its start and its end layer are off; one
// visible end keeps it selectable.
bool IsHidden(const TVia* V)
{
    if (!SkipHiddenPrimitives)
        return false;
    if (ModeOf(&TSessionSettings::ViaDisplayMode) == dm_Hidden)
        return true;
    return !IsLayerVisible(GetViaStartLayer(V)) && !IsLayerVisible(GetViaEndLayer(V));
}
bool IsHidden(const TFill* F)
{
    return HiddenOn(F->Layer, &TSessionSettings::FillDisplayMode);
}
bool IsHidden(const TArc* A)
{
    return HiddenOn(A->Layer, &TSessionSettings::ArcDisplayMode);
}
bool IsHidden(const TStringPrim* S)
{
    return HiddenOn(S->Layer, &TSessionSettings::StringDisplayMode);
}
// Polygons follow the display mode of tracks.
bool IsHidden(const TPolygon* P)
{
    return HiddenOn(P->Layer, &TSessionSettings::TrackDisplayMode);
}

// The argument only picks the overload; its value is not read. A new kind passed to Guarded needs
// overloads of IsHidden, UndoKind, HideOf and ShowOf, or the template will not compile.
TUndoObjectKind UndoKind(const TTrack*)
{
    return uo_Track;
}
TUndoObjectKind UndoKind(const TPad*)
{
    return uo_Pad;
}
TUndoObjectKind UndoKind(const TVia*)
{
    return uo_Via;
}
TUndoObjectKind UndoKind(const TFill*)
{
    return uo_Fill;
}
TUndoObjectKind UndoKind(const TArc*)
{
    return uo_Arc;
}
TUndoObjectKind UndoKind(const TStringPrim*)
{
    return uo_String;
}
TUndoObjectKind UndoKind(const TPolygon*)
{
    return uo_Polygon;
}

// HideOf and ShowOf have no polygon overload, so SetMark and Guarded cannot be used on polygons;
// these go through Recorded instead.
void HideOf(TTrack* T)
{
    HideTrack(T);
}
void HideOf(TPad* P)
{
    HidePad(P);
}
void HideOf(TVia* V)
{
    HideVia(V);
}
void HideOf(TFill* F)
{
    HideFill(F);
}
void HideOf(TArc* A)
{
    HideArc(A);
}
void HideOf(TStringPrim* S)
{
    HideString(S);
}
void ShowOf(TTrack* T)
{
    ShowTrack(T);
}
void ShowOf(TPad* P)
{
    ShowPad(P);
}
void ShowOf(TVia* V)
{
    ShowVia(V);
}
void ShowOf(TFill* F)
{
    ShowFill(F);
}
void ShowOf(TArc* A)
{
    ShowArc(A);
}
void ShowOf(TStringPrim* S)
{
    ShowString(S);
}

// Sets or clears the mark with its record; Redraw hides before and shows after.
template <class T>
void SetMark(T* P, bool Select, bool Redraw)
{
    // There is no test here for a mark that is already right. Callers check first, otherwise a
    // change that changes nothing would enter the journal.
    if (Select)
        RecordSelection(UndoKind(P), P);
    else
        RecordDeselection(UndoKind(P), P);
    if (Redraw)
        HideOf(P);
    if (Select)
        SelectPrimitive(P);
    else
        DeselectPrimitive(P);
    if (Redraw)
        ShowOf(P);
}

// Null, hidden and already correct primitives fall out here, so selecting a selected pad adds no
// undo record and causes no redraw.
template <class T>
void Guarded(T* P, bool Select)
{
    if (!P || IsHidden(P) || IsPrimitiveSelected(P) == Select)
        return;
    SetMark(P, Select, true);
}
// Like Guarded but without the hidden test and without hide and show, so a caller that wants the
// screen to follow must repaint.
template <class T>
void Recorded(T* P, bool Select)
{
    if (!P || IsPrimitiveSelected(P) == Select)
        return;
    if (Select)
        RecordSelection(UndoKind(P), P);
    else
        RecordDeselection(UndoKind(P), P);
    if (Select)
        SelectPrimitive(P);
    else
        DeselectPrimitive(P);
}
// Goes through Guarded, so a hidden primitive keeps its mark.
template <class T>
void Toggle(T* P)
{
    if (P)
        Guarded(P, !IsPrimitiveSelected(P));
}

// Next is read after Visit returns, so Visit must not free or unlink the primitive. A raised
// AbortRequested ends the walk early and leaves the rest unvisited.
template <class T, class F>
void EachIn(T* Head, F&& Visit)
{
    for (T* P = Head; P && !AbortRequested; P = static_cast<T*>(P->Next))
        Visit(P);
}

// The guarded select (or deselect) over a component's texts and the primitives of its sublists.
void GuardedOverComponent(TComponent* C, bool Select)
{
    // Either text may be nil; Guarded accepts that.
    Guarded(C->DesignatorString, Select);
    Guarded(C->CommentString, Select);
    EachIn(C->TrackList, [&](TTrack* P) { Guarded(P, Select); });
    EachIn(C->PadList, [&](TPad* P) { Guarded(P, Select); });
    EachIn(C->ViaList, [&](TVia* P) { Guarded(P, Select); });
    EachIn(C->ArcList, [&](TArc* P) { Guarded(P, Select); });
    EachIn(C->FillList, [&](TFill* P) { Guarded(P, Select); });
    EachIn(C->StringList, [&](TStringPrim* P) { Guarded(P, Select); });
}

// Sets bare marks, with no journal record and no drawing, and leaves out the designator and
// comment. ComponentWithPrimitives covers those and redraws the component as a whole.
void MarkComponentPrimitives(TComponent* C, bool Select)
{
    const auto Mark = [Select](TPrimitive* P) {
        if (Select)
            SelectPrimitive(P);
        else
            DeselectPrimitive(P);
    };
    EachIn(C->TrackList, Mark);
    EachIn(C->PadList, Mark);
    EachIn(C->ViaList, Mark);
    EachIn(C->ArcList, Mark);
    EachIn(C->FillList, Mark);
    EachIn(C->StringList, Mark);
}

void ComponentWithPrimitives(TComponent* C, bool Select)
{
    if (!C)
        return;
    // The component's own mark is already right, so only primitives that disagree with it are
    // brought into line, each with its own record. Selecting a selected component that has one
    // deselected pad touches just that pad.
    if (IsPrimitiveSelected(C) == Select) {
        GuardedOverComponent(C, Select);
        return;
    }
    if (Select)
        RecordSelection(uo_Component, C);
    else
        RecordDeselection(uo_Component, C);
    HideComponent(C);
    if (Select)
        SelectPrimitive(C);
    else
        DeselectPrimitive(C);
    // The two texts get records of their own, unlike the sublist primitives marked below.
    for (TStringPrim* S : { C->DesignatorString, C->CommentString }) {
        if (!S)
            continue;
        if (Select) {
            SelectPrimitive(S);
            RecordSelection(uo_String, S);
        } else {
            DeselectPrimitive(S);
            RecordDeselection(uo_String, S);
        }
    }
    MarkComponentPrimitives(C, Select);
    ShowComponent(C);
}

// The polygon's own mark is set and recorded without asking whether it already had that state; the
// test for a real change applies only to its pours.
void PolygonWithPours(TPolygon* Poly, bool Select)
{
    if (!Poly)
        return;
    if (Select)
        SelectPrimitive(Poly);
    else
        DeselectPrimitive(Poly);
    if (Select)
        RecordSelection(uo_Polygon, Poly);
    else
        RecordDeselection(uo_Polygon, Poly);
    const auto Pour = [&](auto* P) {
        // Membership is decided by the back pointer, so the free tracks, arcs and fills of the
        // whole board are walked to find this polygon's pours.
        if (P->Polygon != Poly || IsPrimitiveSelected(P) == Select)
            return;
        if (Select) {
            SelectPrimitive(P);
            RecordSelection(UndoKind(P), P);
            // The choice has to be made at compile time: the lambda is instantiated for three
            // types, and with a plain if each instance would have to compile all three draw calls.
            if constexpr (std::is_same_v<decltype(P), TTrack*>)
                DrawTrack(P);
            else if constexpr (std::is_same_v<decltype(P), TArc*>)
                DrawArc(P);
            else
                DrawFill(P);
        } else {
            HideOf(P);
            DeselectPrimitive(P);
            RecordDeselection(UndoKind(P), P);
            ShowOf(P);
        }
    };
    ForEachTrack([&](TTrack* P) { Pour(P); });
    ForEachArc([&](TArc* P) { Pour(P); });
    ForEachFill([&](TFill* P) { Pour(P); });
}

// --- Area selection -------------------------------------------------------------------------------

bool PointInArea(TCoord X, TCoord Y)
{
    const TSelectArea& A = SelectAreaState;
    return A.X1 <= X && X <= A.X2 && A.Y1 <= Y && Y <= A.Y2;
}
// Only the two given corners are tested. For an area from (0,0) to (100,100), a track from (50,50)
// to (150,50) is neither inside nor outside. One from (-50,50) to (150,50) counts as outside
// although it crosses the area.
bool BoxMatches(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
{
    const bool In1 = PointInArea(X1, Y1), In2 = PointInArea(X2, Y2);
    return SelectAreaState.Inside ? In1 && In2 : !In1 && !In2;
}
// A single point cannot straddle the border, so each one matches either the inside or the outside
// run.
bool PointMatches(TCoord X, TCoord Y)
{
    return PointInArea(X, Y) == SelectAreaState.Inside;
}
// MultiLayer as the filter means any layer, not just primitives that lie on MultiLayer.
bool LayerMatches(int Layer)
{
    return SelectAreaState.Layer == MultiLayer || Layer == SelectAreaState.Layer;
}

bool Matches(const TTrack* T)
{
    return !IsHidden(T) && LayerMatches(T->Layer) && BoxMatches(T->X1, T->Y1, T->X2, T->Y2);
}
bool Matches(const TFill* F)
{
    return !IsHidden(F) && LayerMatches(F->Layer) && BoxMatches(F->X1, F->Y1, F->X2, F->Y2);
}
bool Matches(const TStringPrim* S)
{
    return !IsHidden(S) && LayerMatches(S->Layer) && BoxMatches(S->X1, S->Y1, S->X2, S->Y2);
}
bool Matches(const TPad* P)
{
    return !IsHidden(P) && LayerMatches(P->Layer) && PointMatches(P->X, P->Y);
}
// Only the centre counts, so an arc centred inside the area matches even when its curve reaches
// beyond the border.
bool Matches(const TArc* A)
{
    return !IsHidden(A) && LayerMatches(A->Layer) && PointMatches(A->CenterX, A->CenterY);
}
// A through via counts as hidden when the multi-layer is not shown; the filter must be every layer.
bool Matches(const TVia* V)
{
    if (SelectAreaState.Layer != MultiLayer)
        return false;
    // This test looks at layers only. AreaGuarded goes on to Guarded, whose IsHidden also checks
    // the via display mode, so a via has to pass both.
    if (SkipHiddenPrimitives) {
        const bool Shown = V->LayerPair == 0 ? IsLayerVisible(MultiLayer)
                                             : IsLayerVisible(GetViaStartLayer(V)) || IsLayerVisible(GetViaEndLayer(V));
        if (!Shown)
            return false;
    }
    return PointMatches(V->X, V->Y);
}
// No hidden test for the component itself; ComponentInArea applies it to the primitives one by
// one.
bool Matches(const TComponent* C)
{
    return LayerMatches(C->Layer) && BoxMatches(C->X1, C->Y1, C->X2, C->Y2);
}
bool Matches(const TPolygon* P)
{
    return LayerMatches(P->Layer) && BoxMatches(P->X1, P->Y1, P->X2, P->Y2);
}

// Matches decides whether the area covers the primitive, then Guarded decides whether anything has
// to change.
template <class T>
void AreaGuarded(T* P, bool Select)
{
    if (P && Matches(P))
        Guarded(P, Select);
}

// Counts every selected primitive of the component, including those marked before the current run,
// because ComponentInArea derives the component's mark from the total.
int CountSelectedInComponent(TComponent* C)
{
    int N = 0;
    const auto Count = [&N](TPrimitive* P) { N += IsPrimitiveSelected(P) ? 1 : 0; };
    if (C->DesignatorString)
        Count(C->DesignatorString);
    if (C->CommentString)
        Count(C->CommentString);
    EachIn(C->TrackList, Count);
    EachIn(C->PadList, Count);
    EachIn(C->ViaList, Count);
    EachIn(C->ArcList, Count);
    EachIn(C->FillList, Count);
    EachIn(C->StringList, Count);
    return N;
}

// Primitives go first, since the component's mark follows from what is selected afterwards.
void ComponentInArea(TComponent* C, bool Select)
{
    AreaGuarded(C->DesignatorString, Select);
    AreaGuarded(C->CommentString, Select);
    EachIn(C->TrackList, [&](TTrack* P) { AreaGuarded(P, Select); });
    EachIn(C->PadList, [&](TPad* P) { AreaGuarded(P, Select); });
    EachIn(C->ViaList, [&](TVia* P) { AreaGuarded(P, Select); });
    EachIn(C->ArcList, [&](TArc* P) { AreaGuarded(P, Select); });
    EachIn(C->FillList, [&](TFill* P) { AreaGuarded(P, Select); });
    EachIn(C->StringList, [&](TStringPrim* P) { AreaGuarded(P, Select); });
    const int Count = CountSelectedInComponent(C);
    // One selected primitive is enough to select the component, but deselecting it needs the count
    // to reach zero. If 3 of 14 selected pads are deselected, 11 remain and the component keeps
    // its mark.
    if (Select && Count >= 1) {
        // The record is made only for a real change, while the redraw runs either way because
        // primitives inside may have changed.
        if (!IsPrimitiveSelected(C))
            RecordSelection(uo_Component, C);
        HideComponent(C);
        SelectPrimitive(C);
        ShowComponent(C);
    } else if (!Select && Count == 0 && IsPrimitiveSelected(C)) {
        RecordDeselection(uo_Component, C);
        DeselectPrimitive(C);
        ShowComponent(C);
    }
}

void RunArea(bool Inside, bool Select)
{
    TCoord X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    // A cancelled rectangle leaves SelectAreaState untouched.
    if (!PickRectangle(GetStringText(129), GetStringText(369), X1, Y1, X2, Y2))
        return;
    // SelectArea has no parameter for the side and reads this field, so it must be set before the
    // call. A direct caller of SelectArea gets whichever side was set last.
    SelectAreaState.Inside = Inside;
    // Shift held once the rectangle is finished limits the run to the current layer.
    const std::int16_t Layer = IsShiftDown() ? GetCurrentLayer() : MultiLayer;
    SelectArea(Layer, X1, Y1, X2, Y2, Select);
}

void AreaCommand(const char* Name, bool Inside, bool Select)
{
    // The group is opened before the clearing and the pick, so the clearing takes place even if
    // the rectangle is then cancelled.
    BeginUndoGroup(Name);
    if (Select)
        ClearSelectionFirst();
    RunArea(Inside, Select);
}

// Every free primitive of each shown kind through the guarded routine, polygons as the tracks go.
void FreePrimitives(bool Select)
{
    // KindShown only saves walking a kind that is hidden as a whole; Guarded would turn those
    // primitives away one by one.
    if (KindShown(&TSessionSettings::TrackDisplayMode))
        ForEachTrack([&](TTrack* P) { Guarded(P, Select); });
    if (KindShown(&TSessionSettings::ViaDisplayMode))
        ForEachVia([&](TVia* P) { Guarded(P, Select); });
    if (KindShown(&TSessionSettings::ArcDisplayMode))
        ForEachArc([&](TArc* P) { Guarded(P, Select); });
    if (KindShown(&TSessionSettings::StringDisplayMode))
        ForEachString([&](TStringPrim* P) { Guarded(P, Select); });
    if (KindShown(&TSessionSettings::FillDisplayMode))
        ForEachFill([&](TFill* P) { Guarded(P, Select); });
    if (KindShown(&TSessionSettings::PadDisplayMode))
        ForEachPad([&](TPad* P) { Guarded(P, Select); });
    if (KindShown(&TSessionSettings::TrackDisplayMode))
        ForEachPolygon([&](TPolygon* P) {
            // The hidden test is made here because Recorded has none.
            if (!IsHidden(P) && IsPrimitiveSelected(P) != Select)
                Recorded(P, Select);
        });
}

void Everything(bool Select)
{
    ForEachComponent([&](TComponent* C) {
        // Written out by hand because UndoKind has no overload for components. The contents are
        // handled below whether or not the component itself changed.
        if (IsPrimitiveSelected(C) != Select) {
            if (Select)
                RecordSelection(uo_Component, C);
            else
                RecordDeselection(uo_Component, C);
            if (Select)
                SelectPrimitive(C);
            else
                DeselectPrimitive(C);
        }
        Recorded(C->DesignatorString, Select);
        Recorded(C->CommentString, Select);
        EachIn(C->TrackList, [&](TTrack* P) { Recorded(P, Select); });
        EachIn(C->PadList, [&](TPad* P) { Recorded(P, Select); });
        EachIn(C->ViaList, [&](TVia* P) { Recorded(P, Select); });
        EachIn(C->ArcList, [&](TArc* P) { Recorded(P, Select); });
        EachIn(C->FillList, [&](TFill* P) { Recorded(P, Select); });
        EachIn(C->StringList, [&](TStringPrim* P) { Recorded(P, Select); });
    });
    // Recorded rather than Guarded, so primitives on hidden layers and of hidden kinds are
    // included.
    ForEachTrack([&](TTrack* P) { Recorded(P, Select); });
    ForEachVia([&](TVia* P) { Recorded(P, Select); });
    ForEachArc([&](TArc* P) { Recorded(P, Select); });
    ForEachString([&](TStringPrim* P) { Recorded(P, Select); });
    ForEachFill([&](TFill* P) { Recorded(P, Select); });
    ForEachPad([&](TPad* P) { Recorded(P, Select); });
    ForEachPolygon([&](TPolygon* P) { Recorded(P, Select); });
    // Recorded draws nothing, so one repaint at the end shows the whole change.
    RefreshBoardWindow();
}

void OnLayer(bool Select)
{
    const TLayer L = GetCurrentLayer();
    if (KindShown(&TSessionSettings::TrackDisplayMode))
        ForEachTrackOnLayer([&](TTrack* P) { Guarded(P, Select); }, L);
    // Vias are walked only when the current layer lies between TopLayer and BottomLayer or is
    // MultiLayer; on other layers they are left alone.
    if (KindShown(&TSessionSettings::ViaDisplayMode) && ((L >= TopLayer && L <= BottomLayer) || L == MultiLayer))
        ForEachViaOnLayer([&](TVia* P) { Select ? SelectViaOnLayer(P) : DeselectViaOnLayer(P); }, L);
    if (KindShown(&TSessionSettings::ArcDisplayMode))
        ForEachArcOnLayer([&](TArc* P) { Guarded(P, Select); }, L);
    if (KindShown(&TSessionSettings::StringDisplayMode))
        ForEachStringOnLayer([&](TStringPrim* P) { Guarded(P, Select); }, L);
    if (KindShown(&TSessionSettings::FillDisplayMode))
        ForEachFillOnLayer([&](TFill* P) { Guarded(P, Select); }, L);
    if (KindShown(&TSessionSettings::PadDisplayMode))
        ForEachPadOnLayer([&](TPad* P) { Guarded(P, Select); }, L);
    // This walk covers the polygons of all layers; the routine it calls compares each polygon with
    // the current layer.
    if (KindShown(&TSessionSettings::TrackDisplayMode))
        ForEachPolygon([&](TPolygon* P) { Select ? SelectPolygonOnLayer(P) : DeselectPolygonOnLayer(P); });
}

// Picks again and again until cancelled, toggling what each pick found.
template <class Pick, class Act>
void ToggleLoop(const char* Name, Pick&& PickOne, Act&& Apply)
{
    // One group covers all the picks of the loop, unless Apply opens groups of its own.
    BeginUndoGroup(Name);
    ClearSelectionFirst();
    // A pick returns true for an accepted point even when nothing was found, so Apply must cope
    // with a nil entry in PickCursor.
    while (PickOne())
        Apply();
}

} // namespace

// The old selection survives if the session setting is 0 or Shift is down. With no session
// settings, only Shift keeps it.
void ClearSelectionFirst()
{
    const bool Extend = SessionSettings && SessionSettings->DeselectBeforeSelecting == 0;
    if (!Extend && !IsShiftDown())
        DeselectAll();
}

// The plain SelectVisible and DeselectVisible entries run Guarded, so a hidden primitive or one
// already in the wanted state is left as it is, without a record.
void SelectVisibleTrack(TTrack* T)
{
    Guarded(T, true);
}
void SelectVisiblePad(TPad* P)
{
    Guarded(P, true);
}
void SelectVisibleVia(TVia* V)
{
    Guarded(V, true);
}
void SelectVisibleFill(TFill* F)
{
    Guarded(F, true);
}
void SelectVisibleArc(TArc* A)
{
    Guarded(A, true);
}
void SelectVisibleString(TStringPrim* S)
{
    Guarded(S, true);
}
void DeselectVisibleTrack(TTrack* T)
{
    Guarded(T, false);
}
void DeselectVisiblePad(TPad* P)
{
    Guarded(P, false);
}
void DeselectVisibleVia(TVia* V)
{
    Guarded(V, false);
}
void DeselectVisibleFill(TFill* F)
{
    Guarded(F, false);
}
void DeselectVisibleArc(TArc* A)
{
    Guarded(A, false);
}
void DeselectVisibleString(TStringPrim* S)
{
    Guarded(S, false);
}
// The WithUndo entries run Recorded: hidden primitives are changed too, and the caller sees to the
// repaint.
void SelectTrackWithUndo(TTrack* T)
{
    Recorded(T, true);
}
void SelectPadWithUndo(TPad* P)
{
    Recorded(P, true);
}
void SelectViaWithUndo(TVia* V)
{
    Recorded(V, true);
}
void SelectFillWithUndo(TFill* F)
{
    Recorded(F, true);
}
void SelectArcWithUndo(TArc* A)
{
    Recorded(A, true);
}
void SelectStringWithUndo(TStringPrim* S)
{
    Recorded(S, true);
}
void SelectPolygonWithUndo(TPolygon* P)
{
    Recorded(P, true);
}
void DeselectTrackWithUndo(TTrack* T)
{
    Recorded(T, false);
}
void DeselectPadWithUndo(TPad* P)
{
    Recorded(P, false);
}
void DeselectViaWithUndo(TVia* V)
{
    Recorded(V, false);
}
void DeselectFillWithUndo(TFill* F)
{
    Recorded(F, false);
}
void DeselectArcWithUndo(TArc* A)
{
    Recorded(A, false);
}
void DeselectStringWithUndo(TStringPrim* S)
{
    Recorded(S, false);
}
void DeselectPolygonWithUndo(TPolygon* P)
{
    Recorded(P, false);
}
// Tests for hidden itself and then uses Recorded, since Guarded cannot take a polygon.
void SelectVisiblePolygon(TPolygon* P)
{
    if (P && !IsHidden(P))
        Recorded(P, true);
}
void DeselectVisiblePolygon(TPolygon* P)
{
    if (P && !IsHidden(P))
        Recorded(P, false);
}
// Visibility plays no part here, only whether the polygon lies on the current layer.
void SelectPolygonOnLayer(TPolygon* P)
{
    if (P && P->Layer == GetCurrentLayer())
        Recorded(P, true);
}
void DeselectPolygonOnLayer(TPolygon* P)
{
    if (P && P->Layer == GetCurrentLayer())
        Recorded(P, false);
}
// Calls SetMark directly, so a via counts if its layer pair covers the current layer, without the
// hidden test. The state check is needed because SetMark makes none.
void SelectViaOnLayer(TVia* V)
{
    if (V && !IsPrimitiveSelected(V) && IsLayerInViaPair(V, GetCurrentLayer()))
        SetMark(V, true, true);
}
void DeselectViaOnLayer(TVia* V)
{
    if (V && IsPrimitiveSelected(V) && IsLayerInViaPair(V, GetCurrentLayer()))
        SetMark(V, false, true);
}
void ToggleTrack(TTrack* T)
{
    Toggle(T);
}
void TogglePad(TPad* P)
{
    Toggle(P);
}
void ToggleVia(TVia* V)
{
    Toggle(V);
}
void ToggleFill(TFill* F)
{
    Toggle(F);
}
void ToggleArc(TArc* A)
{
    Toggle(A);
}
void ToggleString(TStringPrim* S)
{
    Toggle(S);
}

void SelectComponentWithPrimitives(TComponent* Comp)
{
    ComponentWithPrimitives(Comp, true);
}
void DeselectComponentWithPrimitives(TComponent* Comp)
{
    ComponentWithPrimitives(Comp, false);
}
// The component's own mark decides the direction, not those of its contents. An unselected
// component with a few selected pads becomes selected as a whole.
void ToggleComponent(TComponent* Comp)
{
    if (Comp)
        ComponentWithPrimitives(Comp, !IsPrimitiveSelected(Comp));
}
void SelectPolygonWithPours(TPolygon* Poly)
{
    PolygonWithPours(Poly, true);
}
void DeselectPolygonWithPours(TPolygon* Poly)
{
    PolygonWithPours(Poly, false);
}

// Must follow the search that produced Kind, because the primitive is taken from PickCursor and a
// later search would replace it.
void ToggleItemOfKind(TPickKind Kind)
{
    switch (Kind) {
    case pk_Track:
    // Both track kinds leave their find in the same cursor field.
    case pk_TrackMiddle:
        ToggleTrack(PickCursor.Track);
        break;
    case pk_Fill:
        ToggleFill(PickCursor.Fill);
        break;
    case pk_Pad:
        TogglePad(PickCursor.Pad);
        break;
    case pk_Via:
        ToggleVia(PickCursor.Via);
        break;
    case pk_String:
        ToggleString(PickCursor.Str);
        break;
    case pk_Arc:
        ToggleArc(PickCursor.Arc);
        break;
    case pk_Component:
        ToggleComponent(PickCursor.Component);
        break;
    default:
        Beep();
    }
}

void SelectArea(std::int16_t Layer, TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, bool Select)
{
    // Corners may come in any order: X1 = 500 and X2 = 200 become 200 and 500, as PointInArea
    // requires.
    if (X1 > X2)
        std::swap(X1, X2);
    if (Y1 > Y2)
        std::swap(Y1, Y2);
    SelectAreaState.X1 = X1, SelectAreaState.Y1 = Y1, SelectAreaState.X2 = X2, SelectAreaState.Y2 = Y2;
    SelectAreaState.Layer = Layer;
    BeginUndoGroup("Select Area");
    BeginBusyCursor();
    if (Select)
        ClearSelectionFirst();
    ForEachTrack([&](TTrack* P) { AreaGuarded(P, Select); });
    ForEachVia([&](TVia* P) { AreaGuarded(P, Select); });
    ForEachArc([&](TArc* P) { AreaGuarded(P, Select); });
    ForEachString([&](TStringPrim* P) { AreaGuarded(P, Select); });
    ForEachFill([&](TFill* P) { AreaGuarded(P, Select); });
    ForEachPad([&](TPad* P) { AreaGuarded(P, Select); });
    ForEachComponent([&](TComponent* C) {
        // The component's box has to match before its primitives are looked at, so when selecting
        // inside, a component crossing the border is passed over even if some of its pads lie
        // within.
        if (Matches(C))
            ComponentInArea(C, Select);
    });
    // Polygons take the mark only, unrecorded.
    ForEachPolygon([&](TPolygon* P) {
        if (!Matches(P))
            return;
        if (Select)
            SelectPrimitive(P);
        else
            DeselectPrimitive(P);
    });
    EndBusyCursor();
}

// Neither opens an undo group nor clears the old selection; the commands below do both.
void SelectFreePrimitives()
{
    FreePrimitives(true);
}
void DeselectFreePrimitives()
{
    FreePrimitives(false);
}

void SelectFreePrimsCommand()
{
    BeginUndoGroup("Select Free Prims");
    ClearSelectionFirst();
    SelectFreePrimitives();
}
void DeselectFreePrimsCommand()
{
    BeginUndoGroup("Deselect Free Prims");
    DeselectFreePrimitives();
}
void SelectInsideAreaCommand()
{
    AreaCommand("Select Inside", true, true);
}
void SelectOutsideAreaCommand()
{
    AreaCommand("Select Outside", false, true);
}
void DeselectInsideAreaCommand()
{
    AreaCommand("Deselect Inside", true, false);
}
void DeselectOutsideAreaCommand()
{
    AreaCommand("Deselect Outside", false, false);
}
// No clearing beforehand, since everything ends up selected anyway.
void SelectAllCommand()
{
    BeginUndoGroup("Select All");
    Everything(true);
}
void DeselectAllCommand()
{
    BeginUndoGroup("Deselect All");
    Everything(false);
}
void SelectLayerCommand()
{
    BeginUndoGroup("Select Layer");
    ClearSelectionFirst();
    OnLayer(true);
}
void DeselectLayerCommand()
{
    BeginUndoGroup("Deselect Layer");
    OnLayer(false);
}

void SelectHoleSizeCommand()
{
    BeginUndoGroup("Select Hole Size");
    ClearSelectionFirst();
    TDisplayMode OldPads = dm_Final, OldVias = dm_Final;
    if (SessionSettings) {
        OldPads = SessionSettings->PadDisplayMode, OldVias = SessionSettings->ViaDisplayMode;
        // Forces pads and vias to a shown mode, so that Guarded does not pass over them when their
        // kind is hidden. Layers that are off still exclude them.
        SessionSettings->PadDisplayMode = SessionSettings->ViaDisplayMode = dm_Draft;
    }
    // The prompt returns after each size until it is cancelled, so entering 30 and then 40 selects
    // the holes of both sizes.
    for (;;) {
        TCoord Size = HoleSizeToSelect;
        bool IsMil = IsBoardImperialUnits();
        if (!PromptLengthInRange(Size, IsMil, 0, 50'000'000, 121))
            break;
        HoleSizeToSelect = Size;
        const auto Same = [Size](auto* P) {
            // An exact comparison without tolerance: a size of 30 does not match a hole of 31.
            if (P->HoleSize == Size)
                Guarded(P, true);
        };
        ForEachVia([&](TVia* P) { Same(P); });
        ForEachPad([&](TPad* P) { Same(P); });
        ForEachComponentVia([&](TVia* P) { Same(P); });
        ForEachComponentPad([&](TPad* P) { Same(P); });
    }
    RefreshBoardWindow();
    // The cancelled prompt is the loop's only way out, so the saved modes are put back. A return
    // added inside the loop would leave pads and vias in draft mode.
    if (SessionSettings)
        SessionSettings->PadDisplayMode = OldPads, SessionSettings->ViaDisplayMode = OldVias;
}

void SelectItemCommand()
{
    TPickKind Kind = pk_Nothing;
    // The search runs first because it fills PickCursor, which the toggle below reads.
    FindPrimitiveAtPick(Kind, 1);
    BeginUndoGroup("Select Item");
    ClearSelectionFirst();
    // A toggle, so its effect depends on the clearing. If the old selection was cleared, the item
    // becomes selected; if it was kept, an item already selected is deselected.
    ToggleItemOfKind(Kind);
}

void ToggleArcsCommand()
{
    ToggleLoop("Toggle Arcs", PickArc, [] { ToggleArc(PickCursor.Arc); });
}
void ToggleComponentsCommand()
{
    ToggleLoop("Toggle Components", PickComponent, [] { ToggleComponent(PickCursor.Component); });
}
void ToggleFillsCommand()
{
    ToggleLoop("Toggle Fills", PickFill, [] { ToggleFill(PickCursor.Fill); });
}
// Uses PickPadWithBeep because the loop calls its pick without arguments, while PickPad needs a
// prompt.
void TogglePadsCommand()
{
    ToggleLoop("Toggle Pads", PickPadWithBeep, [] { TogglePad(PickCursor.Pad); });
}
void ToggleStringsCommand()
{
    ToggleLoop("Toggle Strings", PickString, [] { ToggleString(PickCursor.Str); });
}
void ToggleTracksCommand()
{
    ToggleLoop("Toggle Tracks", PickTrack, [] { ToggleTrack(PickCursor.Track); });
}
void ToggleViasCommand()
{
    ToggleLoop("Toggle Vias", PickVia, [] { ToggleVia(PickCursor.Via); });
}
// Each polygon toggled is an undo step of its own.
void TogglePolygonsCommand()
{
    // Polygons need PolygonWithPours so that their tracks, arcs and fills go along. The polygon's
    // own mark sets the direction for all of them.
    ToggleLoop("Toggle Polygons", PickPolygon, [] {
        TPolygon* Poly = PickCursor.Polygon;
        if (!Poly)
            return;
        BeginUndoGroup("Toggle Polygon");
        if (IsPrimitiveSelected(Poly))
            DeselectPolygonWithPours(Poly);
        else
            SelectPolygonWithPours(Poly);
    });
}

// The handlers drop the frame argument, as the commands work on the shared board and session
// state. For the paired commands the deselect number is the select number plus 11, as in 31 and
// 42.
void RegisterSelectionCommands()
{
    SetCommandHandler(31, [](TMainFrame*) { SelectFreePrimsCommand(); });
    SetCommandHandler(42, [](TMainFrame*) { DeselectFreePrimsCommand(); });
    SetCommandHandler(32, [](TMainFrame*) { SelectInsideAreaCommand(); });
    SetCommandHandler(33, [](TMainFrame*) { SelectOutsideAreaCommand(); });
    SetCommandHandler(43, [](TMainFrame*) { DeselectInsideAreaCommand(); });
    SetCommandHandler(44, [](TMainFrame*) { DeselectOutsideAreaCommand(); });
    SetCommandHandler(34, [](TMainFrame*) { SelectAllCommand(); });
    SetCommandHandler(45, [](TMainFrame*) { DeselectAllCommand(); });
    SetCommandHandler(35, [](TMainFrame*) { SelectLayerCommand(); });
    SetCommandHandler(46, [](TMainFrame*) { DeselectLayerCommand(); });
    SetCommandHandler(311, [](TMainFrame*) { SelectHoleSizeCommand(); });
    SetCommandHandler(313, [](TMainFrame*) { SelectItemCommand(); });
    SetCommandHandler(521, [](TMainFrame*) { ToggleArcsCommand(); });
    SetCommandHandler(522, [](TMainFrame*) { ToggleComponentsCommand(); });
    SetCommandHandler(523, [](TMainFrame*) { ToggleFillsCommand(); });
    SetCommandHandler(524, [](TMainFrame*) { TogglePadsCommand(); });
    SetCommandHandler(525, [](TMainFrame*) { TogglePolygonsCommand(); });
    SetCommandHandler(526, [](TMainFrame*) { ToggleStringsCommand(); });
    SetCommandHandler(527, [](TMainFrame*) { ToggleTracksCommand(); });
    SetCommandHandler(528, [](TMainFrame*) { ToggleViasCommand(); });
}
