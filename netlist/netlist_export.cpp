// Netlist export.
#include "netlist/netlist_export.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/primitive_access.h"
#include "model/spatial_index.h"
#include "model/status_word.h"
#include "netlist/connected_copper.h"
#include "netlist/status_walks.h"
#include "services/file_helpers.h"
#include "services/name_lists.h"
#include "services/safe_file.h"
#include "services/services.h"

#include <algorithm>
#include <vector>

namespace {

// Set on a component pad once a net block has listed it.
constexpr TPrimitiveStatus WrittenMark = 0x4000;

// Ends a line with CR LF whatever the platform, and an empty Text gives a blank line.
void Line(std::string& Out, const std::string& Text)
{
    Out += Text;
    Out += "\r\n";
}

// A null component or one without a designator string gives empty text, which FormatNodeText then
// reports as an invalid node.
std::string DesignatorOf(const TComponent* C)
{
    return C && C->DesignatorString ? C->DesignatorString->Text : std::string();
}

std::string CommentOf(const TComponent* C)
{
    return C && C->CommentString ? C->CommentString->Text : std::string();
}

// Components in list order, and within each its pads in list order. This order decides which pad
// counts as the first of a plane or of a traced net, and with it the net's name and the order of
// its nodes.
template <class F>
void ForEachComponentPadInOrder(F Visit)
{
    for (TComponent* C = GetBoardComponentList(); C; C = static_cast<TComponent*>(C->Next))
        for (TPad* P = C->PadList; P; P = static_cast<TPad*>(P->Next))
            Visit(C, P);
}

// Three values, three blank lines and the closing bracket. ParseComponent takes only the three
// values from this form, and the main loop of ParseNetlistText passes over the rest.
void WriteComponents(std::string& Out)
{
    for (TComponent* C = GetBoardComponentList(); C; C = static_cast<TComponent*>(C->Next)) {
        Line(Out, "[");
        Line(Out, DesignatorOf(C));
        Line(Out, C->Pattern);
        Line(Out, CommentOf(C));
        Line(Out, "");
        Line(Out, "");
        Line(Out, "");
        Line(Out, "]");
    }
}

// A net without nodes still gets its empty block. This has to run before WritePlaneNets, which
// reads the marks set here.
void WriteNets(std::string& Out)
{
    for (TNet* N = GetBoardNetList(); N; N = static_cast<TNet*>(N->Next)) {
        Line(Out, "(");
        Line(Out, N->Name);
        for (TNode* Node = N->NodeList; Node; Node = static_cast<TNode*>(Node->Next)) {
            TPad* Pad = GetNodeRealPad(Node);
            // A node without a real pad gets no line and no mark.
            if (!Pad)
                continue;
            SetStatusBits(Pad, WrittenMark);
            bool Valid = false;
            Line(Out, FormatNodeText(Node->Component, Pad, Valid));
        }
        Line(Out, ")");
    }
}

void WritePlaneNets(std::string& Out)
{
    // Each plane owns three successive PlaneConnection values: plane 1 takes 1 to 3, plane 2 takes
    // 4 to 6, plane 4 takes 10 to 12. A pad with 0 belongs to none, and a plane with fewer than
    // two pads gets no block.
    for (int Plane = 1; Plane <= 4; ++Plane) {
        std::vector<std::pair<TComponent*, TPad*>> Pads;
        ForEachComponentPadInOrder([&](TComponent* C, TPad* P) {
            if (P->PlaneConnection >= 3 * Plane - 2 && P->PlaneConnection <= 3 * Plane)
                Pads.emplace_back(C, P);
        });
        // A plane whose first pad a net block listed is that net's already.
        if (Pads.size() < 2 || TestStatusBits(Pads.front().second, WrittenMark))
            continue;
        Line(Out, "(");
        Line(Out, "POWER_PLANE_" + std::to_string(Plane));
        for (auto [C, P] : Pads) {
            bool Valid = false;
            Line(Out, FormatNodeText(C, P, Valid));
        }
        Line(Out, ")");
    }
}

constexpr std::size_t TracedNameMax = 20;
constexpr std::size_t TracedNamesMax = 1000;
constexpr int DuplicateNodesText = 111;

// The block of the pads the last trace selected that no block has taken yet; false after a duplicate.
bool WriteTracedNet(std::string& Out, int& NetCount)
{
    std::vector<std::string> Names;
    std::string First, Name;
    int Valid = 0;
    ForEachComponentPadInOrder([&](TComponent* C, TPad* P) {
        // Selected means the trace reached the pad. Visited means an earlier block took it, so it
        // stays out even while still selected.
        if (!IsPrimitiveSelected(P) || IsPrimitiveVisited(P))
            return;
        // Marked before the text is checked, so a pad with an invalid node text is also taken and
        // GenerateNetlistFile does not trace from it again.
        MarkPrimitiveVisited(P);
        bool IsValid = false;
        const std::string Text = FormatNodeText(C, P, IsValid);
        if (!IsValid)
            return;
        // The duplicate test sees at most 1000 texts, each cut to 20 characters, while the block
        // itself gets every valid node in full.
        if (Names.size() < TracedNamesMax)
            Names.push_back(Text.substr(0, TracedNameMax));
        ++Valid;
        // The first node is held back until a second one turns up, so a lone pad writes nothing
        // and uses up no number. With U1-1 and then R1-2, the second visit writes the bracket, the
        // name, U1-1 and R1-2 together.
        if (Valid == 1) {
            First = Text;
            if (P->Net)
                Name = P->Net->Name;
        } else if (Valid == 2) {
            // Empty when the first pad has no net or its net has no name. NetCount belongs to the
            // caller, so the numbers run on from block to block.
            if (Name.empty())
                Name = "NET" + std::to_string(++NetCount);
            Line(Out, "(");
            Line(Out, Name);
            Line(Out, First);
            Line(Out, Text);
            SetStatusMessage(Name);
        } else {
            Line(Out, Text);
        }
    });
    if (Valid < 2)
        return true;
    Line(Out, ")");
    // Sorted only for adjacent_find, which compares neighbours.
    std::sort(
        Names.begin(), Names.end(), [](const std::string& A, const std::string& B) { return CompareNames(A, B, 3); });
    auto Duplicate = std::adjacent_find(Names.begin(), Names.end());
    if (Duplicate == Names.end())
        return true;
    // The block is already complete in Out here; the false result makes the caller stop tracing.
    ShowStopMessage(LoadStringText(DuplicateNodesText) + "\n" + *Duplicate + " (" + Name + ")");
    return false;
}

// The trace switches of the generation, put back as they were afterwards.
struct TTraceSwitches {
    // The member initialisers take the values at construction, so the object must exist before a
    // switch is changed.
    bool PassThrough = PassThroughPads, AnyNet = AnyNetMode, Assign = AssignNetMode, Draw = DrawReached,
         Lists = FloodUsesLists;
    TFloodAcceptHook Hook = AcceptHook;
    // There is no destructor doing this: a new early return between the construction and this call
    // would leave the switches changed.
    void Restore() const
    {
        PassThroughPads = PassThrough, AnyNetMode = AnyNet, AssignNetMode = Assign, DrawReached = Draw;
        FloodUsesLists = Lists, AcceptHook = Hook;
    }
};

} // namespace

// A null Pad counts as an empty pin: designator U1 without a pin gives "***ERROR*** INVALID-NODE
// (U1-)".
std::string FormatNodeText(const TComponent* Comp, const TPad* Pad, bool& Valid)
{
    const std::string Designator = DesignatorOf(Comp);
    const std::string Pin = Pad ? Pad->Designator : std::string();
    Valid = !Designator.empty() && !Pin.empty();
    const std::string Text = Designator + "-" + Pin;
    return Valid ? Text : "***ERROR*** INVALID-NODE (" + Text + ")";
}

std::string NetlistExportText()
{
    std::string Out;
    if (!CurrentBoard)
        return Out;
    WriteComponents(Out);
    // Marks left by an earlier export would make WritePlaneNets take a plane as already listed, so
    // they go before WriteNets sets new ones.
    ForEachComponentPadInOrder([](TComponent*, TPad* P) { ClearStatusBits(P, WrittenMark); });
    WriteNets(Out);
    WritePlaneNets(Out);
    return Out;
}

bool WriteNetlistExportFile(const std::string& FileName)
{
    TSafeFile File;
    if (!File.Open(FileName))
        return false;
    return File.Write(NetlistExportText()) && File.Commit();
}

// Without a board the result is just the first line.
std::string DamagedNetlistDumpText()
{
    std::string Out;
    Line(Out, LoadStringText(108));
    return Out + NetlistExportText();
}

void WriteDamagedNetlistDump()
{
    if (!CurrentBoard)
        return;
    const std::string Name = SetFileExtension(CurrentBoard->Title, "DMG");
    TSafeFile File;
    if (!File.Open(Name))
        return;
    BeginBusyCursor();
    const bool Written = File.Write(DamagedNetlistDumpText()) && File.Commit();
    EndBusyCursor();
    UpdateStatusLine();
    // A file that cannot be opened or written ends the dump silently; the beep and the message
    // come only once the file is in place.
    if (!Written)
        return;
    Beep();
    ShowStopMessage(LoadStringText(107) + Name);
}

bool GenerateNetlistFile(const std::string& FileName)
{
    if (!CurrentBoard)
        return false;
    const TTraceSwitches Saved;
    PassThroughPads = true, AnyNetMode = true, AssignNetMode = false, DrawReached = false;
    FloodUsesLists = false, AcceptHook = nullptr;
    // WriteTracedNet takes visited pads as already written, so old marks would drop pads from the
    // netlist.
    ClearPadViaVisitedFlags();
    ClearSelectionFlags();
    ReindexTracksAndVias();
    std::string Out;
    WriteComponents(Out);

    const bool Indexed = BuildSpatialIndex(false, 0, 0, 0, 0);
    int Components = 0;
    for (TComponent* C = GetBoardComponentList(); C; C = static_cast<TComponent*>(C->Next))
        ++Components;
    BeginBusyCursor();
    BeginProgress("Generating Netlist", false);
    SetProgressTotal(Components);
    int NetCount = 0;
    for (TComponent* C = GetBoardComponentList(); C && !AbortRequested; C = static_cast<TComponent*>(C->Next)) {
        StepProgress();
        for (TPad* P = C->PadList; P && !AbortRequested; P = static_cast<TPad*>(P->Next)) {
            if (IsPrimitiveVisited(P))
                continue;
            PollAbort();
            SelectConnectedCopperFromPad(P);
            // A trace cut short by Esc is not written, as its pads would be incomplete. A
            // duplicate borrows the abort flag to leave both loops.
            if (!AbortRequested && !WriteTracedNet(Out, NetCount))
                AbortRequested = true;
        }
    }
    EndProgress();
    EndBusyCursor();
    if (Indexed)
        FreeSpatialIndex();
    Saved.Restore();
    // Read before the flag is reset, because the flag is the only record of a stop.
    const bool Finished = !AbortRequested;
    AbortRequested = false;
    if (Indexed)
        ClearSelectionFlags();
    else
        DeselectAll();

    TSafeFile File;
    // What was traced is written even after a stop, but the result is then false.
    const bool Written = File.Open(FileName) && File.Write(Out) && File.Commit();
    return Finished && Written;
}
