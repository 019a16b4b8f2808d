// Connectivity selection: the trace from a picked point, net toggles, locked and off-grid selection.
#include "ui/netlist/connectivity_selection_commands.h"

#include "edit/point_input.h"
#include "edit/selection_commands.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/primitive_access.h"
#include "model/session_settings.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "netlist/clearance_shapes.h"
#include "netlist/connected_copper.h"
#include "netlist/copper_hooks.h"
#include "netlist/status_walks.h"
#include "services/services.h"
#include "uikit/command_dispatch.h"
#include "uikit/feedback.h"
#include "view/redraw.h"

#include <cmath>
#include <string>

namespace {

// The trace records what it selects while one of these commands runs it, so Undo gives the old
// selection back.
bool TraceRecording = false;

// Each hook is filled only when empty, so a handler set earlier stays in place and a second call
// changes nothing. The first lambda reads TraceRecording when the trace asks, not when it is
// installed.
void InstallTraceRecording()
{
    if (!CopperHooks.IsRecording)
        CopperHooks.IsRecording = [] { return TraceRecording; };
    if (!CopperHooks.RecordSelection)
        CopperHooks.RecordSelection
            = [](int Kind, TRecordLinks* Object) { RecordSelection(static_cast<TUndoObjectKind>(Kind), Object); };
}

// Runs one trace per accepted point, each in its own undo group, until InputPoint returns false.
// WholeNet reaches the walk only through PassThroughPads.
void PhysicalSelection(bool WholeNet, const char* Group)
{
    while (InputPoint(nullptr, GetStringText(320))) {
        BeginUndoGroup(Group);
        // The group is already open, so whatever clearing the old selection records belongs to the
        // same undo step as the new trace.
        ClearSelectionFirst();
        // The walk's own switches as a fresh start sets them; the whole net goes on through pads and
        // planes, one connection stops at the pads it reaches.
        AssignNetMode = false;
        AnyNetMode = true;
        DrawReached = true;
        FloodUsesLists = false;
        FloodDepthLimitOn = false;
        AcceptHook = nullptr;
        PassThroughPads = WholeNet;
        ReindexTracksAndVias();
        ClearStatusPanes();
        BeginBusyCursor();
        ZeroClearanceRules();
        // Raised just around the walk, so the recording hook answers false to a trace run by other
        // code.
        TraceRecording = true;
        // InputPoint hands no coordinates back here; the walk starts at the centre of the board
        // view on the current layer.
        SelectConnectedCopperAtPoint(GetBoardViewCenterX(), GetBoardViewCenterY(), GetCurrentLayer());
        TraceRecording = false;
        PassThroughPads = false;
        // An abort ends one trace only: with the flag cleared, the loop can ask for the next
        // point.
        AbortRequested = false;
        EndBusyCursor();
    }
    ClearStatusMessage();
}

// Makes the selection match the lock: a locked, unselected primitive is selected, an unlocked,
// selected one is deselected, and the other two combinations are left without a record or a
// redraw.
template <class T>
void LockedState(T* P, TUndoObjectKind Kind, void (*Hide)(T*), void (*Show)(T*))
{
    const bool Locked = !IsPrimitiveUnlocked(P);
    if (Locked && !IsPrimitiveSelected(P)) {
        RecordSelection(Kind, P);
        SelectPrimitive(P);
        Show(P);
    } else if (!Locked && IsPrimitiveSelected(P)) {
        // Hidden while still selected, that is, in the state it was drawn in; the record also
        // comes before the flag changes.
        Hide(P);
        RecordDeselection(Kind, P);
        DeselectPrimitive(P);
        Show(P);
    }
}

// Sets the flag on the component, its two texts and its six child lists. It neither records nor
// draws, so the caller must do both around it.
void MarkComponent(TComponent* C, bool Select)
{
    const auto Mark = [Select](TPrimitive* P) {
        if (Select)
            SelectPrimitive(P);
        else
            DeselectPrimitive(P);
    };
    Mark(C);
    if (C->DesignatorString)
        Mark(C->DesignatorString);
    if (C->CommentString)
        Mark(C->CommentString);
    for (TTrack* P = C->TrackList; P; P = static_cast<TTrack*>(P->Next))
        Mark(P);
    for (TPad* P = C->PadList; P; P = static_cast<TPad*>(P->Next))
        Mark(P);
    for (TVia* P = C->ViaList; P; P = static_cast<TVia*>(P->Next))
        Mark(P);
    for (TArc* P = C->ArcList; P; P = static_cast<TArc*>(P->Next))
        Mark(P);
    for (TFill* P = C->FillList; P; P = static_cast<TFill*>(P->Next))
        Mark(P);
    for (TStringPrim* P = C->StringList; P; P = static_cast<TStringPrim*>(P->Next))
        Mark(P);
}

// The same rule as LockedState, decided by the component's own lock alone. One uo_Component record
// stands for the change, although MarkComponent also alters the children.
void LockedComponentState(TComponent* C)
{
    const bool Locked = !IsPrimitiveUnlocked(C);
    if (Locked && !IsPrimitiveSelected(C)) {
        RecordSelection(uo_Component, C);
        MarkComponent(C, true);
        ShowComponent(C);
    } else if (!Locked && IsPrimitiveSelected(C)) {
        HideComponent(C);
        RecordDeselection(uo_Component, C);
        MarkComponent(C, false);
        ShowComponent(C);
    }
}

void SelectPadIfOffGrid(TPad* P)
{
    const bool Off = IsPadOffGrid(P);
    if (Off && !IsPrimitiveSelected(P)) {
        RecordSelection(uo_Pad, P);
        SelectPrimitive(P);
    } else if (!Off && IsPrimitiveSelected(P)) {
        RecordDeselection(uo_Pad, P);
        DeselectPrimitive(P);
    }
    // Drawn even when its selection did not change, because SelectOffGridPads has switched the pad
    // display mode.
    ShowPad(P);
}

bool OffGrid(TCoord Value, TCoord Origin, double Grid)
{
    // Half a unit of slack: a grid in millimetres is not a whole number of units, and points snapped
    // to it are rounded.
    const double R = std::fmod(std::fabs(double(Value) - double(Origin)), Grid);
    // The nearer grid line may lie on either side. With a grid of 39.37 and origin 0, 118 leaves R
    // = 39.26, but Grid - R is 0.11, so it is on grid; 100 leaves 21.26 and 18.11, so it is off.
    return std::min(R, Grid - R) > 0.5;
}

} // namespace

bool IsPadOffGrid(const TPad* Pad)
{
    const double Grid = GetSnapGrid();
    // A null pad counts as on grid, and so does any pad when the grid is below one unit, where the
    // half-unit slack would accept every point. This also keeps a zero grid out of fmod.
    if (!Pad || Grid < 1.0)
        return false;
    // Being off on one axis is enough.
    return OffGrid(Pad->X, GetBoardOriginX(), Grid) || OffGrid(Pad->Y, GetBoardOriginY(), Grid);
}

void SelectPhysicalConnection()
{
    PhysicalSelection(false, "Highlight Connection");
}

void SelectPhysicalNet()
{
    PhysicalSelection(true, "Select Physical Net");
}

void ToggleNetSelection()
{
    BeginUndoGroup("Toggle Nets");
    TNet* Net = nullptr;
    while (PickNet(Net)) {
        // PickNet can succeed without a net; that pick is skipped and the loop goes on until
        // PickNet returns false.
        if (!Net)
            continue;
        BeginUndoGroup("Toggle " + Net->Name);
        ClearSelectionFirst();
        ToggleNetPrimitives(Net);
    }
}

// Needs no clearing of the selection first, since the helpers deselect unlocked objects as they
// pass. Components go through their own helper because their children must follow them.
void SelectAllLocked()
{
    BeginUndoGroup("Select Locked");
    BeginBusyCursor();
    ForEachTrack([](TTrack* P) { LockedState(P, uo_Track, HideTrack, ShowTrack); });
    ForEachFill([](TFill* P) { LockedState(P, uo_Fill, HideFill, ShowFill); });
    ForEachPad([](TPad* P) { LockedState(P, uo_Pad, HidePad, ShowPad); });
    ForEachArc([](TArc* P) { LockedState(P, uo_Arc, HideArc, ShowArc); });
    ForEachViaAnyLayer([](TVia* P) { LockedState(P, uo_Via, HideVia, ShowVia); });
    ForEachString([](TStringPrim* P) { LockedState(P, uo_String, HideString, ShowString); });
    ForEachComponent(LockedComponentState);
    EndBusyCursor();
}

void SelectOffGridPads()
{
    BeginUndoGroup("Select Off Grid Pads");
    ClearSelectionFirst();
    TDisplayMode Old = dm_Final;
    if (SessionSettings) {
        Old = SessionSettings->PadDisplayMode;
        SessionSettings->PadDisplayMode = dm_Draft;
    }
    ForEachPad(SelectPadIfOffGrid);
    // A component's pad is selected on its own; its component and sibling primitives keep their
    // state.
    ForEachComponentPad(SelectPadIfOffGrid);
    RefreshBoardWindow();
    // Restored after the refresh call, so drawing done within it still uses draft mode.
    if (SessionSettings)
        SessionSettings->PadDisplayMode = Old;
}

void RegisterConnectivitySelectionCommands()
{
    // Must run before the trace commands are used, otherwise their selections would not reach the
    // undo journal through these hooks.
    InstallTraceRecording();
    SetCommandHandler(138, [](TMainFrame*) { SelectPhysicalConnection(); });
    SetCommandHandler(139, [](TMainFrame*) { SelectPhysicalNet(); });
    SetCommandHandler(518, [](TMainFrame*) { ToggleNetSelection(); });
    SetCommandHandler(310, [](TMainFrame*) { SelectAllLocked(); });
    SetCommandHandler(312, [](TMainFrame*) { SelectOffGridPads(); });
}
