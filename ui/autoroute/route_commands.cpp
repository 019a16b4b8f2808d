// The route commands.
#include "ui/autoroute/route_commands.h"

#include "autoroute/net_pickers.h"
#include "autoroute/pass_driver.h"
#include "autoroute/route_all.h"
#include "autoroute/route_run.h"
#include "edit/point_input.h"
#include "model/board.h"
#include "model/connection_ends.h"
#include "model/containers.h"
#include "model/designator_lookup.h"
#include "model/primitive_access.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "netlist/clearance_kernel.h"
#include "netlist/connected_copper.h"
#include "netlist/net_topology.h"
#include "netlist/status_walks.h"
#include "netlist/unroute.h"
#include "services/services.h"
#include "ui/autoroute/manual_route.h"
#include "ui/autoroute/route_status_dialog.h"
#include "ui/autoroute/router_debug_painter.h"
#include "ui/autoroute/router_setup_dialog.h"
#include "uikit/command_dispatch.h"
#include "uikit/feedback.h"
#include "view/component_painter.h"
#include "view/redraw.h"

#include <string>
#include <vector>

namespace {

// Carries out the route, un-route and optimize menu commands and registers their handlers. The
// interactive commands loop over picks until one is cancelled, opening an undo group for the
// command and, in most cases, another for each item picked. Routing by net, component or selection
// works by setting the scope fields of the shared RouteRunState and then running the autorouter
// passes, so the scope has to be complete before the run starts. Undo recording is switched on
// just around such runs. Optimizing rebuilds connection lists and touches the screen only for nets
// whose connections are shown.
bool (*ShapeRouterSetupDialog)(Window*) = nullptr;

std::string DesignatorOf(const TComponent* Comp)
{
    return Comp && Comp->DesignatorString ? Comp->DesignatorString->Text : std::string();
}

std::string ConnectionName(const TConnection* Conn)
{
    return GetNodeDesignatorPin(Conn->Node1) + " to " + GetNodeDesignatorPin(Conn->Node2);
}

// Callers set all three scope fields of RouteRunState first; this adds only the undo recording
// around the run.
void RunScoped()
{
    UndoRecording = true;
    RunAutorouterPasses();
    UndoRecording = false;
}

// The end of the route ends record at the pad, unsnapped, with the pad's size on every signal layer.
void LoadPadEnd(const TPad* Pad, bool First)
{
    TConnectionEnds& E = ConnectionEnds;
    (First ? E.X1 : E.X2) = Pad->X;
    (First ? E.Y1 : E.Y2) = Pad->Y;
    (First ? E.Layer1 : E.Layer2) = Pad->Layer;
    // References into the shared record, so the loop below writes the chosen end's sizes in place.
    auto& XSize = First ? E.End1XSize : E.End2XSize;
    auto& YSize = First ? E.End1YSize : E.End2YSize;
    for (int L = FirstLayer; L <= LastSignalLayer; ++L) {
        const auto I = static_cast<std::size_t>(L);
        // The first layer takes the pad's top size, the last signal layer its bottom size, and the
        // layers between them the mid size.
        XSize[I] = L == FirstLayer ? Pad->TopXSize : L == LastSignalLayer ? Pad->BottomXSize : Pad->MidXSize;
        YSize[I] = L == FirstLayer ? Pad->TopYSize : L == LastSignalLayer ? Pad->BottomYSize : Pad->MidYSize;
    }
}

// A pad picked with the prompt; a point without a pad beeps and asks again. Nil when cancelled.
TPad* PickPadToRoute(int PromptId)
{
    for (;;) {
        if (!PickPad(GetStringText(PromptId)))
            return nullptr;
        if (PickCursor.Pad)
            return PickCursor.Pad;
        Beep();
    }
}

std::string PadName(const TPad* Pad)
{
    // Pad 3 of component U1 gives "U1-3"; a pad without a component gives "-3", since DesignatorOf
    // returns an empty string for null.
    return DesignatorOf(Pad->Component) + "-" + Pad->Designator;
}

void SelectComponentAgain(TComponent* C)
{
    // The component is erased before its selection state changes and drawn once everything is
    // selected, so the screen shows the final state.
    EraseComponent(C);
    SelectPrimitive(C);
    ForEachPrimitiveOfComponent(
        C, [](TArc* P) { SelectPrimitive(P); }, [](TFill* P) { SelectPrimitive(P); },
        [](TPad* P) { SelectPrimitive(P); }, [](TStringPrim* P) { SelectPrimitive(P); },
        [](TTrack* P) { SelectPrimitive(P); }, [](TVia* P) { SelectPrimitive(P); });
    // The designator and comment are selected through the component's own pointers, either of
    // which may be null.
    for (TStringPrim* S : { C->DesignatorString, C->CommentString })
        if (S)
            SelectPrimitive(S);
    DrawComponent(C);
    // The mark has served its purpose once the selection is back; leaving it would reselect this
    // component after a later run.
    ClearComponentRouteMark(C);
}

} // namespace

void RouteNet()
{
    BeginUndoGroup("Route Nets");
    for (;;) {
        TNet* Net = nullptr;
        if (!PickNet(Net))
            break;
        if (!Net)
            continue;
        BeginUndoGroup("Route " + Net->Name);
        // All three scope fields are written for each net, so nothing left by an earlier command
        // can widen or narrow this run.
        RouteRunState.RouteScopeNet = Net;
        RouteRunState.RouteScopeComponent = nullptr;
        RouteRunState.RouteScopeSelected = false;
        RunScoped();
    }
}

void RouteOnComponent()
{
    BeginUndoGroup("Route Components");
    while (PickComponent()) {
        TComponent* Comp = PickCursor.Component;
        if (!Comp)
            continue;
        BeginUndoGroup("Route Connections on " + DesignatorOf(Comp));
        RouteRunState.RouteScopeComponent = Comp;
        RouteRunState.RouteScopeNet = nullptr;
        RouteRunState.RouteScopeSelected = false;
        RunScoped();
    }
}

void RouteSelectedComponents()
{
    BeginUndoGroup("Route Selected");
    RouteRunState.RouteScopeComponent = nullptr;
    RouteRunState.RouteScopeNet = nullptr;
    RouteRunState.RouteScopeSelected = true;
    UndoRecording = true;
    // A pending abort is set aside while the components are marked and put back before the run,
    // which therefore sees the flag as it stood.
    const bool Aborted = AbortRequested;
    AbortRequested = false;
    ForEachComponent([](TComponent* C) {
        if (IsPrimitiveSelected(C))
            SetComponentRouteMark(C);
    });
    AbortRequested = Aborted;
    // The run's start clears the selection; the marks bring it back afterwards.
    RunAutorouterPasses();
    // The run's own abort state is set aside in the same way, so the selection is restored even
    // after an aborted run, and the flag is then returned for others to read.
    const bool RunAborted = AbortRequested;
    AbortRequested = false;
    ForEachComponent([](TComponent* C) {
        if (IsComponentRouteMarked(C))
            SelectComponentAgain(C);
    });
    AbortRequested = RunAborted;
    UndoRecording = false;
    // RouteConnection resets the net and component scopes but not this flag, so it must not stay
    // set after this command.
    RouteRunState.RouteScopeSelected = false;
}

void RouteConnection()
{
    BeginUndoGroup("Route Connections");
    RouteRunState.RouteScopeNet = nullptr;
    RouteRunState.RouteScopeComponent = nullptr;
    for (;;) {
        TNet* Net = nullptr;
        TConnection* Conn = nullptr;
        if (!PickConnection(Net, Conn))
            break;
        // The pick can succeed without a connection. That has to be caught before ConnectionName,
        // which dereferences its argument.
        if (!Conn) {
            Beep();
            continue;
        }
        BeginUndoGroup("Route " + ConnectionName(Conn));
        BeginBusyCursor();
        RouteConnectionByLineProbe(Conn);
        EndBusyCursor();
    }
}

void RoutePadToPad()
{
    BeginUndoGroup("Route Pad to Pad");
    // Only the selected copper of the two ends is exempt: the new copper belongs to no net.
    NoNetConflictsAll = true;
    for (;;) {
        TPad* From = PickPadToRoute(335);
        if (!From)
            break;
        // Selecting and redrawing the first pad shows the user which end is fixed while the second
        // is being picked.
        SelectPrimitive(From);
        ShowPad(From);
        TPad* To = PickPadToRoute(334);
        if (!To)
            break;
        // The group is opened only when both pads are known, so cancelling the second pick leaves
        // no group for a half-chosen pair.
        BeginUndoGroup("Route " + PadName(From) + " to " + PadName(To));
        BeginRouteRun(false);
        SetCurrentNet(nullptr);
        LoadPadEnd(From, true);
        LoadPadEnd(To, false);
        int Count = 0;
        TGatheredPads Gathered;
        // The copper of both ends is selected after BeginRouteRun, because the start of a run
        // clears the selection, and before the probe, whose conflict exemption depends on it.
        SelectConnectedCopperFromPad(From);
        GatherSelectedPadsAndVias(Count, Gathered);
        SelectConnectedCopperFromPad(To);
        GatherSelectedPadsAndVias(Count, Gathered);
        UndoRecording = true;
        BeginBusyCursor();
        ProbeConnectionOnAllLayerPairs();
        EndBusyCursor();
        UndoRecording = false;
        EndRouteRun(false);
    }
    // Both cancel exits break out of the loop to reach this point. A return from inside the loop
    // would leave the exemption in force for later commands and the first pad selected.
    NoNetConflictsAll = false;
    DeselectAll();
}

void UnrouteAllCommand()
{
    BeginBusyCursor();
    BeginUndoGroup("Unroute All");
    UnrouteAll();
    MarkBoardModified();
    EndBusyCursor();
}

void UnrouteNetCommand()
{
    BeginUndoGroup("Unroute Nets");
    for (;;) {
        TNet* Net = nullptr;
        if (!PickNet(Net))
            break;
        if (!Net)
            continue;
        BeginUndoGroup("Unroute " + Net->Name);
        BeginBusyCursor();
        UnrouteNet(Net);
        EndBusyCursor();
        MarkBoardModified();
    }
}

void UnrouteConnectionCommand()
{
    BeginUndoGroup("Unroute Connections");
    // The pick beeps when no track is under the point.
    while (PickTrack()) {
        const TTrack* Track = PickCursor.Track;
        // A free track belongs to no connection, so there is nothing to unroute and the pick is
        // repeated.
        if (!Track || !Track->RouteConnection)
            continue;
        TConnection* Conn = Track->RouteConnection;
        BeginUndoGroup("Unroute " + ConnectionName(Conn));
        BeginBusyCursor();
        UnrouteAndRedrawConnection(Conn);
        EndBusyCursor();
        MarkBoardModified();
    }
}

void UnrouteComponentCommand()
{
    BeginUndoGroup("Unroute Components");
    while (PickComponent()) {
        TComponent* Comp = PickCursor.Component;
        if (!Comp)
            continue;
        // The engine opens the component's own group.
        BeginBusyCursor();
        UnrouteComponent(Comp);
        EndBusyCursor();
        MarkBoardModified();
    }
}

void UnrouteSelectedCommand()
{
    BeginBusyCursor();
    BeginUndoGroup("Unroute Selected Components");
    // Every component is passed on; no selection test is made here.
    ForEachComponent(UnrouteSelectedComponent);
    MarkBoardModified();
    EndBusyCursor();
}

void OptimizeNet()
{
    TNet* Net = nullptr;
    // Returning before the undo group opens means a cancelled or unmatched name changes nothing.
    if (!AskNetByName(Net) || !Net)
        return;
    BeginUndoGroup("Optimize " + Net->Name);
    ClearStatusPanes();
    SetStatusMiddlePane(GetStringText(328) + Net->Name);
    // The old lines are erased while the old list still describes them, and the new ones drawn
    // after the rebuild. A net with no shown connection is rebuilt without drawing, so it does not
    // appear unasked.
    if (HasNetShownConnection(Net)) {
        EraseNetConnections(Net);
        RebuildNetConnections(Net);
        DrawNetConnections(Net);
    } else {
        RebuildNetConnections(Net);
    }
    MarkBoardModified();
    UpdateStatusLine();
}

void OptimizeAllNets()
{
    BeginUndoGroup("Optimize All Nets");
    // The nets to rebuild are those shown before any is rebuilt.
    std::vector<TNet*> Nets;
    ForEachNet([&](TNet* N) {
        if (HasNetShownConnection(N))
            Nets.push_back(N);
    });
    // Three separate passes keep every erase ahead of every draw, so removing one net's old lines
    // cannot damage another's new ones. Unlike OptimizeNet, nets with no shown connection are not
    // rebuilt at all.
    for (TNet* N : Nets)
        EraseNetConnections(N);
    for (TNet* N : Nets)
        RebuildNetConnections(N);
    for (TNet* N : Nets)
        DrawNetConnections(N);
}

void RegisterAutorouteCommands(bool (*ShapeRouterSetup)(Window* Parent))
{
    // Kept at file scope because the set-up handler below captures nothing and reads the pointer
    // when the command runs.
    ShapeRouterSetupDialog = ShapeRouterSetup;
    InstallRouteStatusWindow();
    InstallRouterDebugView();
    SetCommandHandler(RouteAllCommand, [](TMainFrame*) { RouteAll(); });
    SetCommandHandler(RouteNetCommand, [](TMainFrame*) { RouteNet(); });
    SetCommandHandler(RouteOnComponentCommand, [](TMainFrame*) { RouteOnComponent(); });
    SetCommandHandler(RouteSelectedComponentsCommand, [](TMainFrame*) { RouteSelectedComponents(); });
    SetCommandHandler(RouteConnectionCommand, [](TMainFrame*) { RouteConnection(); });
    SetCommandHandler(RoutePadToPadCommand, [](TMainFrame*) { RoutePadToPad(); });
    SetCommandHandler(RouteMazeOnlyCommand, [](TMainFrame*) { RouteMazeOnly(); });
    SetCommandHandler(SetupAutoRouteCommand, [](TMainFrame*) { RunRouterSetupDialog(ShapeRouterSetupDialog); });
    SetCommandHandler(UnrouteAllCommandNumber, [](TMainFrame*) { UnrouteAllCommand(); });
    SetCommandHandler(UnrouteSelectedCommandNumber, [](TMainFrame*) { UnrouteSelectedCommand(); });
    SetCommandHandler(UnrouteComponentCommandNumber, [](TMainFrame*) { UnrouteComponentCommand(); });
    SetCommandHandler(UnrouteConnectionCommandNumber, [](TMainFrame*) { UnrouteConnectionCommand(); });
    SetCommandHandler(UnrouteNetCommandNumber, [](TMainFrame*) { UnrouteNetCommand(); });
    SetCommandHandler(OptimizeNetCommand, [](TMainFrame*) { OptimizeNet(); });
    SetCommandHandler(OptimizeAllNetsCommand, [](TMainFrame*) { OptimizeAllNets(); });
    // Manual routing registers its own command and also installs the track placement's completion
    // hook.
    RegisterManualRouteCommand();
}
