// The nets report.
#include "output/reports/netlist_status.h"

#include "autoroute/net_length.h"
#include "model/board.h"
#include "model/primitives.h"
#include "output/reports/report_format.h"
#include "output/reports/report_text.h"
#include "output/reports/sort_keys.h"
#include "services/services.h"

namespace {

// The pin an end stands for: a virtual pad left by a partial route stands for its node.
struct TEnd {
    // Null when the connection has no node at this end; EndText then prints a free pad.
    const TNode* Node = nullptr;
    bool Partial = false;
};

// Both conditions must hold for the swap. A virtual pad without a VirtualNode keeps its own node
// and does not make the connection partial.
TEnd EndOf(const TNode* Node)
{
    TEnd E { Node, false };
    if (Node && Node->Pad && Node->Pad->TopShape == ShapeVirtual && Node->Pad->VirtualNode) {
        E.Node = Node->Pad->VirtualNode;
        E.Partial = true;
    }
    return E;
}

// Joins designator and pin, so pad 3 of U1 reads "U1-3". Without a component or designator text,
// "Free Pad" takes the place of the designator and the dash.
std::string EndText(const TNode* Node)
{
    if (!Node)
        return "Free Pad";
    const std::string Designator
        = Node->Component && Node->Component->DesignatorString ? Node->Component->DesignatorString->Text : "";
    const std::string Pin = Node->Pad ? Node->Pad->Designator : "";
    return (Designator.empty() ? std::string("Free Pad") : Designator + "-") + Pin;
}

} // namespace

std::string GetNetPlaneText(const TNet* Net)
{
    // Layers 23 to 26 become planes 1 to 4, so layer 24 gives "Internal Plane 2"; a null net falls
    // through to the signal text.
    if (Net && Net->Layer >= 23 && Net->Layer <= 26)
        return "Internal Plane " + std::to_string(Net->Layer - 22);
    return "Signal Layers Only";
}

std::string GetNetLengthText(const TNet* Net)
{
    return std::to_string(GetNetRoutedLength(Net)) + (IsBoardImperialUnits() ? " mils" : " mms");
}

std::string RoutedByLabel(int Code)
{
    // An unlisted code yields an empty label, not an error, so the report line is still written.
    switch (Code) {
    case 0:
        return "Manual";
    case 1:
        return "Pre-route";
    case 2:
        return "SMD Stringer";
    case 3:
        return "Memory Route";
    case 4:
        return "Line Probe";
    case 5:
        return "Maze Route";
    case 6:
        return "Smoothing";
    case 7:
        return "Arc Replacer";
    case 8:
        return "Tremolan Shape Based";
    case 99:
        return "Alien Router";
    default:
        return "";
    }
}

bool WriteNetlistStatus(const std::string& FileName, bool Csv)
{
    if (!CurrentBoard)
        return false;
    int Nets = 0;
    for (TNet* N = CurrentBoard->NetList; N; N = static_cast<TNet*>(N->Next))
        ++Nets;
    TReportText R(FileName);
    SetProgressTotal(Nets);
    BeginProgress("Preparing Net Report", false);
    R.Header("Nets report for ", Csv);
    R.Line();
    // Sorting relinks the list and changes its head, so it has to be done before the walk below
    // starts.
    SortNetsByName();
    // Esc stops nothing here: the report is completed, and the viewer then stays shut.
    for (TNet* N = CurrentBoard->NetList; N; N = static_cast<TNet*>(N->Next)) {
        // A stop seen at an earlier net is merged back after the step, so it survives even if
        // StepProgress resets the flag.
        const bool Aborted = AbortRequested;
        StepProgress();
        AbortRequested = AbortRequested || Aborted;
        if (Csv)
            R.Line(CsvField(N->Name) + "," + CsvField(GetNetPlaneText(N)) + "," + CsvField(GetNetLengthText(N)));
        else
            R.Line(N->Name + "    " + GetNetPlaneText(N) + "  Length:" + GetNetLengthText(N));
        for (TConnection* C = N->ConnectionList; C; C = static_cast<TConnection*>(C->Next)) {
            TEnd A = EndOf(C->Node1), B = EndOf(C->Node2);
            // One virtual end is enough, and partial outranks the routed flag in the status.
            const bool Partial = A.Partial || B.Partial;
            // The 80-character limit holds for both layouts. The column layout then keeps 28
            // characters, so the status starts at the same column however long the pin names are.
            const std::string Text = (EndText(A.Node) + " to " + EndText(B.Node)).substr(0, 80);
            const std::string Status = Partial ? "Partial" : (C->Flags & cf_Routed) ? "Routed" : "Unrouted";
            // An unrouted connection gets no router label, so its comma-separated line ends after
            // the status, one field earlier.
            const bool Labelled = Partial || (C->Flags & cf_Routed);
            if (Csv)
                R.Line("," + CsvField(Text) + "," + CsvField(Status)
                    + (Labelled ? "," + CsvField(RoutedByLabel(C->RoutedBy)) : std::string()));
            else
                R.Line("   " + PadRight(Text, 30).substr(0, 28) + PadRight(Status, 15)
                    + (Labelled ? RoutedByLabel(C->RoutedBy) : std::string()));
        }
        R.Line();
    }
    EndProgress();
    return R.Commit();
}
