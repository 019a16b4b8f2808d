// Connection display and optimising.
#include "edit/connection_display.h"

#include "edit/point_input.h"
#include "model/board.h"
#include "model/connection_ends.h"
#include "model/containers.h"
#include "model/designator_lookup.h"
#include "model/primitive_access.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "netlist/clearance_kernel.h"
#include "netlist/net_topology.h"
#include "services/services.h"
#include "uikit/command_dispatch.h"
#include "uikit/feedback.h"
#include "view/redraw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Shows, hides and repaints the lines of unrouted connections, rebuilds the connections of a
// component's nets and totals the unrouted length. The cf_Shown flag of a connection is the state
// the commands share: the show and hide routines change it, while the draw and erase routines only
// paint what it marks. Commands gather connections by selected component, picked component or net
// and pass them one by one to ShowRatsnestLine or HideRatsnestLine. A routed connection can carry
// the flag, but these routines do not paint it.
template <class Proc>
void ForEachConnectionOn(TComponent* Comp, Proc&& Visit)
{
    if (!Comp)
        return;
    ForEachConnection([&](TConnection* C) {
        if (IsConnectionOnComponent(C, Comp))
            Visit(C);
    });
}

template <class Proc>
void ForEachSelectedComponent(Proc&& Visit)
{
    ForEachComponent([&](TComponent* C) {
        if (IsPrimitiveSelected(C))
            Visit(C);
    });
}

// Repeats the component pick until it is cancelled; a pick on no component asks again.
template <class Proc>
void RepeatComponentPick(Proc&& Visit)
{
    while (PickComponent())
        if (PickCursor.Component)
            Visit(PickCursor.Component);
}

// The distinct nets of the component's pads.
std::vector<TNet*> NetsOf(TComponent* Comp)
{
    std::vector<TNet*> Nets;
    for (TPad* P = Comp->PadList; P; P = static_cast<TPad*>(P->Next))
        if (P->Net && std::find(Nets.begin(), Nets.end(), P->Net) == Nets.end())
            Nets.push_back(P->Net);
    return Nets;
}

} // namespace

void ShowRatsnestLine(TConnection* Conn)
{
    // A connection already marked as shown is left alone, so it is not drawn a second time.
    if (!Conn || TestConnectionFlag(Conn, cf_Shown))
        return;
    // The flag is set for a routed connection too. Nothing is painted now, but the connection
    // counts as shown if it is unrouted when DrawComponentConnections next looks at it.
    SetConnectionFlag(Conn, cf_Shown, true);
    if (!IsConnectionRouted(Conn))
        DrawConnection(Conn);
}

void HideRatsnestLine(TConnection* Conn)
{
    if (!Conn || !TestConnectionFlag(Conn, cf_Shown))
        return;
    // Only an unrouted connection has a line to remove; the flag is cleared either way.
    if (!IsConnectionRouted(Conn))
        EraseConnection(Conn);
    SetConnectionFlag(Conn, cf_Shown, false);
}

void ShowComponentConnections(TComponent* Comp)
{
    ForEachConnectionOn(Comp, ShowRatsnestLine);
}
void HideComponentConnections(TComponent* Comp)
{
    ForEachConnectionOn(Comp, HideRatsnestLine);
}
// Leaves the flags untouched, so after EraseComponentConnections it brings back the same set of
// lines, less any connection routed in between.
void DrawComponentConnections(TComponent* Comp)
{
    ForEachConnectionOn(Comp, [](TConnection* C) {
        if (TestConnectionFlag(C, cf_Shown) && !IsConnectionRouted(C))
            DrawConnection(C);
    });
}
void EraseComponentConnections(TComponent* Comp)
{
    ForEachConnectionOn(Comp, [](TConnection* C) {
        if (TestConnectionFlag(C, cf_Shown) && !IsConnectionRouted(C))
            EraseConnection(C);
    });
}

void ShowNetConnections(TNet* Net)
{
    if (Net)
        ForEachConnectionInList(ShowRatsnestLine, Net->ConnectionList);
}
void HideNetConnections(TNet* Net)
{
    if (Net)
        ForEachConnectionInList(HideRatsnestLine, Net->ConnectionList);
}

void ShowConnectionsOfSelectedComponents()
{
    ForEachSelectedComponent(ShowComponentConnections);
}
void HideConnectionsOfSelectedComponents()
{
    ForEachSelectedComponent(HideComponentConnections);
}
void ShowConnectionsOnComponent()
{
    RepeatComponentPick(ShowComponentConnections);
}
void HideConnectionsOnComponent()
{
    RepeatComponentPick(HideComponentConnections);
}
void ShowNetsOfComponent()
{
    RepeatComponentPick([](TComponent* C) {
        for (TNet* N : NetsOf(C))
            ShowNetConnections(N);
    });
}
void HideNetsOfComponent()
{
    RepeatComponentPick([](TComponent* C) {
        for (TNet* N : NetsOf(C))
            HideNetConnections(N);
    });
}
void ShowPickedNets()
{
    // Each round starts again from the current net, and the loop ends when AskNetByName returns
    // false.
    for (TNet* Net = GetCurrentNet(); AskNetByName(Net); Net = GetCurrentNet())
        ShowNetConnections(Net);
}
void HidePickedNets()
{
    for (TNet* Net = GetCurrentNet(); AskNetByName(Net); Net = GetCurrentNet())
        HideNetConnections(Net);
}
void ShowAllNetConnections()
{
    ForEachNet(ShowNetConnections);
}
void HideAllNetConnections()
{
    ForEachNet(HideNetConnections);
}

// Rebuilds the connections of the nets on the component's pads, taking at most the first 500
// distinct nets.
void OptimizeComponentNets(TComponent* Comp)
{
    if (!Comp)
        return;
    std::vector<TNet*> Nets = NetsOf(Comp);
    if (Nets.size() > 500)
        Nets.resize(500);
    // The old lines of all the nets are erased in a pass of their own, while the connection lists
    // still hold what was drawn. Once a list is rebuilt, its former lines could no longer be found
    // from it.
    for (TNet* N : Nets)
        ForEachConnectionInList(
            [](TConnection* C) {
                if (TestConnectionFlag(C, cf_Shown) && !IsConnectionRouted(C))
                    EraseConnection(C);
            },
            N->ConnectionList);
    for (TNet* N : Nets) {
        SetStatusMiddlePane(GetStringText(328) + N->Name);
        RebuildAndRedrawNetConnections(N);
    }
}

void OptimizeNetsOnComponent()
{
    BeginUndoGroup("Optimize Nets on Component");
    RepeatComponentPick([](TComponent* Comp) {
        std::string Designator;
        GetComponentDesignator(Comp, Designator);
        // Each picked component opens a group under its own designator, with the name cut to
        // UndoGroupNameMax characters.
        BeginUndoGroup(("Optimize Nets on " + Designator).substr(0, UndoGroupNameMax));
        ClearStatusPanes();
        OptimizeComponentNets(Comp);
        MarkBoardModified();
        ClearStatusPanes();
        UpdateStatusLine();
    });
}

// Adds up the horizontal and vertical distance between the ends of each unrouted connection, not
// the straight line. On an imperial board, ends 30,000 units apart in X and 40,000 in Y add 7
// mils. The result is in whole mils or whole millimetres, depending on the board's units.
std::int64_t SumUnroutedConnectionLength()
{
    double Units = 0;
    ForEachConnection([&](TConnection* C) {
        // LoadConnectionEndsUnordered fills the shared ConnectionEnds, so the ends must be read
        // before another connection is loaded. A connection whose ends cannot be loaded adds
        // nothing.
        if (IsConnectionRouted(C) || !LoadConnectionEndsUnordered(C))
            return;
        // The conversion to double comes before the subtraction, so the difference between far
        // apart ends is not limited by the coordinate type. Rounding happens once, on the total.
        Units += std::fabs(double(ConnectionEnds.X2) - ConnectionEnds.X1)
            + std::fabs(double(ConnectionEnds.Y2) - ConnectionEnds.Y1);
    });
    // One mil is 10,000 units, one millimetre 393,700.787.
    return static_cast<std::int64_t>(std::llround(IsBoardImperialUnits() ? Units / 10'000.0 : Units / 393'700.787));
}

// Dividing by 1000 turns mils into inches and millimetres into metres, so 12345 reads as 12.345 in
// either system. The unit is looked up again here, so Sum must have been taken under the same
// board units.
std::string FormatConnectionLength(std::int64_t Sum)
{
    char Text[48];
    std::snprintf(Text, sizeof Text, "%7.3f", double(Sum) / 1000.0);
    return std::string(Text) + (IsBoardImperialUnits() ? " inches" : " m");
}

void ShowConnectionLength()
{
    ShowStopMessage(GetStringText(238) + ": " + FormatConnectionLength(SumUnroutedConnectionLength()));
}

void RegisterConnectionDisplayCommands()
{
    SetCommandHandler(511, [](TMainFrame*) { ShowConnectionsOfSelectedComponents(); });
    SetCommandHandler(133, [](TMainFrame*) { HideConnectionsOfSelectedComponents(); });
    SetCommandHandler(512, [](TMainFrame*) { ShowConnectionsOnComponent(); });
    SetCommandHandler(134, [](TMainFrame*) { HideConnectionsOnComponent(); });
    SetCommandHandler(514, [](TMainFrame*) { ShowNetsOfComponent(); });
    SetCommandHandler(136, [](TMainFrame*) { HideNetsOfComponent(); });
    SetCommandHandler(515, [](TMainFrame*) { ShowPickedNets(); });
    SetCommandHandler(137, [](TMainFrame*) { HidePickedNets(); });
    SetCommandHandler(508, [](TMainFrame*) { ShowAllNetConnections(); });
    SetCommandHandler(130, [](TMainFrame*) { HideAllNetConnections(); });
    SetCommandHandler(212, [](TMainFrame*) { OptimizeNetsOnComponent(); });
    SetCommandHandler(206, [](TMainFrame*) { ShowConnectionLength(); });
}
