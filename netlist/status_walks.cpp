// The status walks over free and component-owned primitives.
#include "netlist/status_walks.h"

#include "model/area_cursor.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/session_settings.h"
#include "model/spatial_index.h"
#include "model/status_word.h"
#include "netlist/clearance_kernel.h"
#include "netlist/connected_copper.h"
#include "netlist/copper_hooks.h"

namespace {

// Walks the board's primitives to clear or flip their status bits. EachPrimitive is the shared
// path: it takes the free primitives, then those inside components, and hands the visitor a kind
// code along with the plain pointer. DeselectAll and ToggleNetPrimitives also redraw what they
// change, while the Clear routines touch just the data. List walks read the next pointer after the
// visit, so a visitor must not unlink or free what it is given.
template <class T, class F>
void EachInList(T* Head, F&& Visit)
{
    for (T* P = Head; P; P = static_cast<T*>(P->Next))
        Visit(P);
}

// Free primitives of every kind (strings too when Strings), then every component's own ones (and its
// two texts when Strings), each with its kind code.
template <class F>
void EachPrimitive(F&& Visit, bool Strings)
{
    ForEachTrack([&](TTrack* P) { Visit(co_Track, P); });
    ForEachPad([&](TPad* P) { Visit(co_Pad, P); });
    ForEachVia([&](TVia* P) { Visit(co_Via, P); });
    ForEachArc([&](TArc* P) { Visit(co_Arc, P); });
    ForEachFill([&](TFill* P) { Visit(co_Fill, P); });
    if (Strings)
        ForEachString([&](TStringPrim* P) { Visit(co_String, P); });
    ForEachComponent([&](TComponent* C) {
        if (Strings) {
            // These two texts hang on pointers of their own, either of which may be null.
            if (C->DesignatorString)
                Visit(co_String, C->DesignatorString);
            if (C->CommentString)
                Visit(co_String, C->CommentString);
        }
        EachInList(C->TrackList, [&](TTrack* P) { Visit(co_Track, P); });
        EachInList(C->PadList, [&](TPad* P) { Visit(co_Pad, P); });
        EachInList(C->ViaList, [&](TVia* P) { Visit(co_Via, P); });
        EachInList(C->ArcList, [&](TArc* P) { Visit(co_Arc, P); });
        EachInList(C->FillList, [&](TFill* P) { Visit(co_Fill, P); });
        if (Strings)
            EachInList(C->StringList, [&](TStringPrim* P) { Visit(co_String, P); });
    });
}

void Redeselect(int Kind, TPrimitive* P)
{
    if (!IsPrimitiveSelected(P))
        return;
    // Hidden while still selected, so that it is erased in the look it was drawn with.
    HideCopper(Kind, P);
    DeselectPrimitive(P);
    ShowCopper(Kind, P);
}

void RedeselectOwn(TComponent* C)
{
    EachInList(C->TrackList, [](TTrack* P) { Redeselect(co_Track, P); });
    EachInList(C->PadList, [](TPad* P) { Redeselect(co_Pad, P); });
    EachInList(C->ViaList, [](TVia* P) { Redeselect(co_Via, P); });
    EachInList(C->ArcList, [](TArc* P) { Redeselect(co_Arc, P); });
    EachInList(C->FillList, [](TFill* P) { Redeselect(co_Fill, P); });
    EachInList(C->StringList, [](TStringPrim* P) { Redeselect(co_String, P); });
}

void RedeselectText(TStringPrim* S, bool Shown)
{
    if (!S)
        return;
    // A text that isn't shown loses its selection without drawing; going through Redeselect would
    // put it on the screen.
    if (Shown)
        Redeselect(co_String, S);
    else
        DeselectPrimitive(S);
}

TDisplayMode DisplayModeOf(int Kind)
{
    // Without settings nothing counts as hidden by its display mode.
    if (!SessionSettings)
        return dm_Final;
    switch (Kind) {
    case co_Track:
        return SessionSettings->TrackDisplayMode;
    case co_Pad:
        return SessionSettings->PadDisplayMode;
    case co_Via:
        return SessionSettings->ViaDisplayMode;
    case co_Fill:
        return SessionSettings->FillDisplayMode;
    case co_Arc:
        return SessionSettings->ArcDisplayMode;
    default:
        return SessionSettings->StringDisplayMode;
    }
}

} // namespace

void DeselectAll()
{
    FloodDepth = 0;
    ForEachTrack([](TTrack* P) { Redeselect(co_Track, P); });
    ForEachPad([](TPad* P) { Redeselect(co_Pad, P); });
    ForEachVia([](TVia* P) { Redeselect(co_Via, P); });
    ForEachArc([](TArc* P) { Redeselect(co_Arc, P); });
    ForEachFill([](TFill* P) { Redeselect(co_Fill, P); });
    ForEachString([](TStringPrim* P) { Redeselect(co_String, P); });
    ForEachComponent([](TComponent* C) {
        // The component's own flag needs no drawing here, as its texts and primitives are redrawn
        // one by one below.
        DeselectPrimitive(C);
        RedeselectText(C->DesignatorString, C->DesignatorShown);
        RedeselectText(C->CommentString, C->CommentShown);
        RedeselectOwn(C);
    });
}

void ClearSelectionFlags()
{
    FloodDepth = 0;
    // Polygons and components are not among what EachPrimitive visits, so they get walks of their
    // own. The screen keeps the old look until something redraws it.
    ForEachPolygon([](TPolygon* P) { DeselectPrimitive(P); });
    EachPrimitive([](int, TPrimitive* P) { DeselectPrimitive(P); }, true);
    ForEachComponent([](TComponent* C) { DeselectPrimitive(C); });
}

void ClearPrimitiveIndexes()
{
    EachPrimitive([](int, TPrimitive* P) { P->Index = 0; }, true);
}

void ClearAllVisitedFlags()
{
    EachPrimitive([](int, TPrimitive* P) { ClearPrimitiveVisited(P); }, true);
}

void ClearPadViaVisitedFlags()
{
    EachPrimitive(
        [](int Kind, TPrimitive* P) {
            // The walk still passes tracks, arcs and fills; their visited flags must survive,
            // hence the test on the kind.
            if (Kind == co_Pad || Kind == co_Via)
                ClearPrimitiveVisited(P);
        },
        false);
}

void ClearExpandedMarks()
{
    const auto Clear = [](int Kind, TPrimitive* P) {
        if (Kind != co_String)
            ClearStatusBits(P, ps_ClearanceChecked);
    };
    // With the index built, its leaves are walked instead of the lists, so just the indexed
    // primitives are reached.
    if (IsSpatialIndexBuilt()) {
        ForEachSpatialLeaf([&](TSpatialNode* Leaf) {
            if (GetSpatialLeafKind(Leaf) != sx_String)
                Clear(co_Track, Leaf->Prim);
        });
        return;
    }
    EachPrimitive(Clear, false);
}

void ToggleNetPrimitives(TNet* Net)
{
    SetCurrentNet(Net);
    EachPrimitive(
        [&](int Kind, TPrimitive* P) {
            // A null Net matches the primitives that belong to no net.
            if (P->Net != Net)
                return;
            // With SkipHiddenPrimitives on, copper on an invisible layer or of a kind whose
            // display mode is hidden keeps its state, so the user doesn't select what can't be
            // seen.
            if (SkipHiddenPrimitives && (!IsLayerVisible(P->Layer) || DisplayModeOf(Kind) == dm_Hidden))
                return;
            // Flips by the primitive's own state: a net with two of five tracks selected ends with
            // the other three selected.
            if (IsPrimitiveSelected(P))
                DeselectPrimitive(P);
            else
                SelectPrimitive(P);
            ShowCopper(Kind, P);
        },
        false);
    // The current net is shared state; left set, it would carry over into later work.
    SetCurrentNet(nullptr);
}
