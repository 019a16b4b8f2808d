// Running an engineering-change file: one keyword line starts each record, the lines after it carry
// the pins and names of the block in force.
#include "netlist/eco_run.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/designator_lookup.h"
#include "model/factory.h"
#include "model/primitive_access.h"
#include "model/redraw_hooks.h"
#include "model/session_settings.h"
#include "model/undo_journal.h"
#include "netlist/net_editing.h"
#include "netlist/net_topology.h"
#include "netlist/netlist_load.h"
#include "netlist/unroute.h"
#include "services/regular_file.h"
#include "services/services.h"

#include <sstream>
#include <vector>

namespace {

// ReadLine cuts every line to this many characters, so the text of a record past the eightieth is
// not seen.
constexpr std::size_t EcoLineMax = 80;

// Until InstallEcoRunHooks fills it, ChangePattern is null and "*CHGPA" records change nothing.
TEcoRunHooks RunHooks;

template <class T>
T* NextOf(T* Record)
{
    return static_cast<T*>(Record->Next);
}

// The text before the first blank; "" for a line without one.
std::string BeforeBlank(const std::string& Line)
{
    // With no blank this gives "" while AfterBlank gives the whole line. A two-name record reduced
    // to "VCC" therefore has an empty first name, which the handlers turn into no action.
    const std::size_t Blank = Line.find(' ');
    return Blank == std::string::npos ? std::string() : Line.substr(0, Blank);
}
// The text after the first blank; the whole line when it has none.
std::string AfterBlank(const std::string& Line)
{
    const std::size_t Blank = Line.find(' ');
    return Blank == std::string::npos ? Line : Line.substr(Blank + 1);
}

// "U1.14": the component of that exact designator and its pad of that name.
bool SplitEcoPin(const std::string& Pin, TComponent*& Comp, TPad*& Pad)
{
    Comp = nullptr;
    Pad = nullptr;
    // The first dot divides: "U1.14" has it at index 2, giving designator "U1" and pad "14". When
    // only the pad is unknown, Comp is already set although the result is false, so callers go by
    // the result.
    const std::size_t Dot = Pin.find('.');
    if (Dot == std::string::npos || Dot == 0)
        return false;
    Comp = FindComponentByDesignator(Pin.substr(0, Dot));
    if (!Comp)
        return false;
    Pad = FindPadByName(Comp, Pin.substr(Dot + 1));
    return Pad != nullptr;
}

void SetNetRecorded(TUndoObjectKind Kind, TPrimitive* P, TNet* Net)
{
    // The journal entry takes the old net from P->Net, so it must be made before the assignment.
    RecordNetChange(Kind, P, Net, P->Net);
    P->Net = Net;
}

// Every primitive of the board, free and component-owned, on net From moves to net To.
void RenetPrimitives(TNet* From, TNet* To)
{
    const auto Track = [&](TTrack* T) {
        if (T->Net == From)
            SetNetRecorded(uo_Track, T, To);
    };
    const auto Fill = [&](TFill* F) {
        if (F->Net == From)
            SetNetRecorded(uo_Fill, F, To);
    };
    const auto Pad = [&](TPad* P) {
        if (P->Net == From)
            SetNetRecorded(uo_Pad, P, To);
    };
    const auto Arc = [&](TArc* A) {
        if (A->Net == From)
            SetNetRecorded(uo_Arc, A, To);
    };
    const auto Via = [&](TVia* V) {
        if (V->Net == From)
            SetNetRecorded(uo_Via, V, To);
    };
    const auto String = [&](TStringPrim* S) {
        if (S->Net == From)
            SetNetRecorded(uo_String, S, To);
    };
    // A primitive that has moved no longer matches From, so one met again in the component walk is
    // not recorded twice.
    ForEachTrack(Track);
    ForEachFill(Fill);
    ForEachPad(Pad);
    ForEachArc(Arc);
    ForEachViaAnyLayer(Via);
    ForEachString(String);
    ForEachComponent([&](TComponent* C) { ForEachPrimitiveOfComponent(C, Arc, Fill, Pad, String, Track, Via); });
}

// A small state machine over the stream: a keyword line either reads the one line it needs at once
// or opens a block, and later lines without a star go to the handler of the open block. The stream
// is held by reference and must outlive the object.
class TEcoRun {
public:
    TEcoRun(std::istream& In)
        : In(In)
    {
    }

    void Run()
    {
        std::string Line;
        while (ReadLine(Line))
            Dispatch(Line);
    }

private:
    bool ReadLine(std::string& Line)
    {
        if (!std::getline(In, Line))
            return false;
        if (!Line.empty() && Line.back() == '\r')
            Line.pop_back();
        if (Line.size() > EcoLineMax)
            Line.resize(EcoLineMax);
        // Each line read counts one step, also those taken by NextLine, which is why the progress
        // total is the number of lines in the file.
        StepProgress();
        return true;
    }
    // Gives "" at the end of the stream. The line is taken as data whatever it holds, so a keyword
    // line here does not reach Dispatch.
    std::string NextLine()
    {
        std::string Line;
        ReadLine(Line);
        return Line;
    }

    void EndBlocks() { InNet = InDeletePins = InRenameNets = InRenameParts = false; }

    void Dispatch(const std::string& Line)
    {
        // A star anywhere makes a keyword line, so leading text before the keyword does no harm.
        // Lines without a star outside a block are skipped.
        const std::size_t Star = Line.find('*');
        if (Star == std::string::npos) {
            if (InNet)
                NodeLine(Line);
            else if (InDeletePins)
                DeletePinLine(Line);
            else if (InRenameNets)
                RenameNetLine(Line);
            else if (InRenameParts)
                RenamePartLine(Line);
            return;
        }
        // The old block ends before the keyword is looked at, so pins after an unknown record
        // cannot land in the previous net.
        EndBlocks();
        // Exactly six characters: "*NET* " with a blank after it is no net record.
        const std::string Key = Line.substr(Star, 6);
        // Keywords longer than six characters match by their start: "*SIGNAL* VCC" gives "*SIGNA".
        // Fewer than six characters after the star match nothing.
        if (Key == "*SIGNA")
            SignalLine(Line.substr(Star));
        else if (Key == "*JOINN")
            JoinNets(NextLine());
        else if (Key == "*DELPI")
            InDeletePins = true;
        else if (Key == "*SPLIT")
            SplitNet();
        else if (Key == "*RENNE")
            InRenameNets = true;
        else if (Key == "*PART*")
            AddPart(NextLine());
        else if (Key == "*DELPA")
            DeletePart(NextLine());
        else if (Key == "*RENPA")
            InRenameParts = true;
        else if (Key == "*CHGPA")
            ChangePart(NextLine());
        // "*REMAR", "*NET*", "*SWPGA", "*SWPPA" and unknown keywords only end the block.
    }

    // Line starts with "*SIGNAL* ".
    void SignalLine(const std::string& Line)
    {
        // Nine is the length of "*SIGNAL* ", so "*SIGNAL* VCC 12" leaves "VCC 12" and the net is
        // "VCC". Without a name CurrentNet becomes null and AddNode ignores the pins that follow.
        const std::string Rest = Line.size() > 9 ? Line.substr(9) : std::string();
        // The width after the name is not used; a record without one still names its net.
        const std::size_t Blank = Rest.find(' ');
        CurrentNet = FindOrCreateNetNamed(Blank == std::string::npos ? Rest : Rest.substr(0, Blank));
        InNet = true;
    }

    void NodeLine(const std::string& Line)
    {
        std::size_t Start = 0;
        // For "U1.1 R10.2" the pins are cut at 0 to 4 and 5 to 10, then Start becomes 11 and the
        // loop ends. Repeated blanks give empty pieces, which are skipped.
        while (Start <= Line.size()) {
            std::size_t Blank = Line.find(' ', Start);
            if (Blank == std::string::npos)
                Blank = Line.size();
            if (Blank > Start)
                AddNode(Line.substr(Start, Blank - Start));
            Start = Blank + 1;
        }
    }

    void AddNode(const std::string& Pin)
    {
        TComponent* Comp = nullptr;
        TPad* Pad = nullptr;
        TNet* Net = CurrentNet;
        // A pin already in the net is left alone, so a repeated pin does not get a second node.
        if (!Net || !SplitEcoPin(Pin, Comp, Pad) || Pad->Net == Net)
            return;
        // A pad belongs to one net: a pin still in another net leaves it first, or both node lists
        // would hold it while its net names only one.
        if (Pad->Net)
            RemoveNodeFromNet(FindRealNodeOfPad(Pad));
        TNode* Node = NewNode();
        if (!Node) {
            HandleOutOfMemory();
            return;
        }
        Node->Component = Comp;
        Node->Pad = Pad;
        RecordNetChange(uo_Pad, Pad, Net, Pad->Net);
        // InsertNode is handed no net, only the node, so the pad must name its new net before the
        // call.
        Pad->Net = Net;
        if (SessionSettings && SessionSettings->ShowPadNets)
            CallRedrawHook(&TRedrawHooks::ShowPad, Pad);
        InsertNode(Node);
        RecordInsertion(uo_Node, Node);
        RebuildAndRedrawNetConnections(Net);
        MarkBoardModified();
    }

    // One pin per line, followed by a blank; the rest of the line is not read. The pin leaves
    // whichever net it is in, and a pad without a net gives a null node, which RemoveNodeFromNet
    // ignores.
    void DeletePinLine(const std::string& Line)
    {
        TComponent* Comp = nullptr;
        TPad* Pad = nullptr;
        if (SplitEcoPin(BeforeBlank(Line), Comp, Pad))
            RemoveNodeFromNet(FindRealNodeOfPad(Pad));
    }

    // For the line "A B" the contents of A move into B, and either net is made if it does not
    // exist. The emptied record of A is not removed here.
    void JoinNets(const std::string& Line)
    {
        TNet* Joined = FindOrCreateNetNamed(BeforeBlank(Line));
        TNet* Kept = FindOrCreateNetNamed(AfterBlank(Line));
        if (!Joined || !Kept || Joined == Kept)
            return;
        // The lines of both nets are erased before the lists change; the rebuild at the end draws
        // the kept net again.
        for (TConnection* C = Kept->ConnectionList; C; C = NextOf(C))
            CallRedrawHook(&TRedrawHooks::HideConnection, C);
        for (TConnection* C = Joined->ConnectionList; C; C = NextOf(C))
            CallRedrawHook(&TRedrawHooks::HideConnection, C);
        // Only when both nets have nodes is there anything to connect.
        TNode* KeptFirst = Kept->NodeList;
        TNode* JoinedFirst = Joined->NodeList;
        std::vector<TConnection*> Connections;
        // Connections come off while their nodes still belong to the joined net and go back only
        // after the nodes have moved, since InsertConnection has just the nodes to tell it the
        // net. Each move is journalled as a deletion followed by an insertion.
        while (TConnection* C = Joined->ConnectionList) {
            UnlinkConnection(C);
            RecordDeletion(uo_Connection, C);
            Connections.push_back(C);
        }
        // Every node moves, also those no connection touches.
        while (TNode* N = Joined->NodeList) {
            UnlinkNode(N);
            RecordDeletion(uo_Node, N);
            // A virtual end has a pad of its own besides the real one it stands for, and both must
            // name the kept net.
            if (TPad* Real = GetNodeRealPad(N); Real && Real != N->Pad)
                SetNetRecorded(uo_Pad, Real, Kept);
            SetNetRecorded(uo_Pad, N->Pad, Kept);
            InsertNode(N);
            RecordInsertion(uo_Node, N);
        }
        for (TConnection* C : Connections) {
            InsertConnection(C);
            RecordInsertion(uo_Connection, C);
        }
        if (KeptFirst && JoinedFirst)
            if (TConnection* C = NewConnection()) {
                // Without this link the two former nets would stay separate groups of connections
                // under one name.
                C->Node1 = KeptFirst;
                C->Node2 = JoinedFirst;
                if (InsertConnection(C))
                    RecordInsertion(uo_Connection, C);
                else
                    FreeConnection(C);
            }
        // The kept net takes over the joined net's width, with its own old width recorded before
        // it is overwritten.
        RecordWidthChange(uo_Net, Kept, Joined->TrackWidth, Kept->TrackWidth);
        Kept->TrackWidth = Joined->TrackWidth;
        // The node pads have moved already; this catches the tracks, vias and other primitives
        // still on the old net.
        RenetPrimitives(Joined, Kept);
        RebuildAndRedrawNetConnections(Kept);
        MarkBoardModified();
    }

    // The line after the keyword is dropped, then everything up to the next "*SIGNAL*" line. The
    // pins that follow go through AddNode, which takes each out of its old net, so that net need
    // not be read here.
    void SplitNet()
    {
        NextLine();
        std::string Line;
        while (ReadLine(Line))
            if (Line.find("*SIGNAL*") != std::string::npos) {
                // AfterBlank returns the line unchanged only when it has no blank, so a signal
                // line without a name gives "" and no net.
                CurrentNet = FindOrCreateNetNamed(AfterBlank(Line) == Line ? std::string() : AfterBlank(Line));
                InNet = true;
                return;
            }
    }

    void RenameNetLine(const std::string& Line)
    {
        const std::string Old = BeforeBlank(Line);
        TNet* Net = FindOrCreateNetNamed(Old);
        if (!Net)
            return;
        // The name is cut before the comparison, so a rename that changes nothing after cutting
        // leaves no undo entry.
        const std::string New = AfterBlank(Line).substr(0, NetNameMax);
        if (New == Net->Name)
            return;
        RecordTextChange(uo_Net, Net, Net->Name);
        Net->Name = New;
        MarkBoardModified();
    }

    void AddPart(const std::string& Line)
    {
        if (TComponent* C = LoadNetlistComponent("", AfterBlank(Line), BeforeBlank(Line)))
            RecordInsertion(uo_Component, C);
    }

    void DeletePart(const std::string& Line)
    {
        const std::string Designator = BeforeBlank(Line);
        TComponent* Comp = Designator.empty() ? nullptr : FindComponentByDesignator(Designator);
        if (!Comp)
            return;
        // The nets let go of the component and it is erased from the screen while it is still
        // linked to the board.
        RemoveComponentFromNets(Comp);
        CallRedrawHook(&TRedrawHooks::EraseComponent, Comp);
        UnlinkComponent(Comp);
        // A true result means the journal keeps the component for Undo; otherwise nothing else
        // owns it and it is freed here.
        if (!RecordDeletion(uo_Component, Comp))
            FreeComponentWithContents(Comp);
        MarkBoardModified();
    }

    void RenamePartLine(const std::string& Line)
    {
        const std::string Old = BeforeBlank(Line);
        // The lookup is made line by line, so a later line can refer to a name given by an earlier
        // one.
        TComponent* Comp = Old.empty() ? nullptr : FindComponentByDesignator(Old);
        if (!Comp || !Comp->DesignatorString)
            return;
        TStringPrim* S = Comp->DesignatorString;
        // The string is hidden while it still has its old text, so that what was drawn is what
        // gets erased.
        CallRedrawHook(&TRedrawHooks::HideString, S);
        RecordTextChange(uo_String, S, S->Text);
        S->Text = AfterBlank(Line);
        CallRedrawHook(&TRedrawHooks::ShowString, S);
        MarkBoardModified();
    }

    void ChangePart(const std::string& Line)
    {
        const std::string Designator = BeforeBlank(Line);
        // From "U1 DIP8 DIP14" this keeps "DIP8 DIP14", and the second cut passes on "DIP14". With
        // a single pattern the second cut returns it whole.
        const std::string Patterns = AfterBlank(Line);
        TComponent* Comp = Designator.empty() ? nullptr : FindComponentByDesignator(Designator);
        if (!Comp || !RunHooks.ChangePattern)
            return;
        // The old pattern of the record is not used: the component's own is replaced.
        RunHooks.ChangePattern(Comp, AfterBlank(Patterns));
    }

    std::istream& In;
    TNet* CurrentNet = nullptr;
    // At most one is true: Dispatch clears all four before a keyword sets its own.
    bool InNet = false, InDeletePins = false, InRenameNets = false, InRenameParts = false;
};

} // namespace

void InstallEcoRunHooks(const TEcoRunHooks& Hooks)
{
    RunHooks = Hooks;
}

TNet* FindOrCreateNetNamed(const std::string& Name)
{
    // Callers rely on null for an empty name, which is how malformed records come to nothing.
    if (Name.empty() || !CurrentBoard)
        return nullptr;
    for (TNet* N = GetBoardNetList(); N; N = NextOf(N))
        if (N->Name == Name)
            return N;
    TNet* Net = AddNet();
    if (!Net) {
        HandleOutOfMemory();
        return nullptr;
    }
    Net->Name = Name.substr(0, NetNameMax);
    // Recorded, so that undoing the run takes away the nets it made.
    RecordInsertion(uo_Net, Net);
    MarkBoardModified();
    return Net;
}

void RunEcoRecords(std::istream& In, std::int32_t LineCount)
{
    if (!CurrentBoard)
        return;
    // Inserting nodes writes to the ECO log, so a run with logging on would append its own changes
    // there. The earlier state is put back at the end.
    const bool Logging = IsEcoLogging();
    SetEcoLogging(false);
    BeginProgress("Executing ECO file", true);
    SetProgressTotal(LineCount);
    TEcoRun(In).Run();
    EndProgress();
    SetEcoLogging(Logging);
}

bool RunEcoFileNamed(const std::string& FileName)
{
    std::string Text;
    // The file is read before the undo group opens, so a failed read leaves no empty group.
    if (ReadRegularFile(FileName, Text, MaxTextFileBytes) != 0)
        return false;
    std::int32_t Lines = 0;
    std::istringstream In(std::move(Text));
    for (std::string Line; std::getline(In, Line);)
        ++Lines;
    // Counting ends with the stream's fail bit set, and seekg does not rewind until that is
    // cleared.
    In.clear();
    In.seekg(0);
    BeginUndoGroup("Run ECO");
    RunEcoRecords(In, Lines);
    return true;
}
