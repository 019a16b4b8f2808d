// The net-editing commands: each a pick loop over the board window, every change recorded.
#include "ui/netlist/net_editing_commands.h"

#include "edit/change_commands.h"
#include "edit/point_input.h"
#include "model/board.h"
#include "model/designator_lookup.h"
#include "model/factory.h"
#include "model/geometry.h"
#include "model/model_types.h"
#include "model/primitive_access.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "netlist/eco_run.h"
#include "netlist/net_editing.h"
#include "netlist/netlist_load.h"
#include "netlist/status_walks.h"
#include "services/services.h"
#include "services/text_helpers.h"
#include "services/texts.h"
#include "uikit/command_dispatch.h"
#include "view/grid_overlay.h"
#include "view/layer_colors.h"
#include "view/pick_loop.h"
#include "view/redraw.h"
#include "view/shape_painters.h"

#include <string>

namespace {

// Lets the user edit the netlist by picking pads, connections and nets on the board. Most commands
// repeat a pick until it is cancelled: a click that finds nothing beeps and asks again. PickedPad
// reads the result of a pad pick from the shared PickCursor, so it has to be read before the next
// pick. Undo groups are named after the net or pins concerned, and adding connections opens a new
// one for each line drawn.
constexpr int PlaceConnectionCommand = 1;
constexpr int PlaceNetCommand = 2;
constexpr int PlaceNodeCommand = 3;
constexpr int DeleteConnectionCommand = 72;
constexpr int DeleteNodesCommand = 81;
constexpr int RunEcoFileCommand = 177;
constexpr int ChangeNetCommand = 204;
constexpr int SwapPinsCommand = 516;
constexpr int RouteToPrompt = 334;
constexpr int RouteFromPrompt = 335;
constexpr const char* FreePadRefusal = "Free Pads can't be added to a netlist";

// Group names are built from net and pin names of no fixed length, so they are cut to
// UndoGroupNameMax here rather than by each caller.
void BeginGroup(const std::string& Name)
{
    BeginUndoGroup(Name.substr(0, UndoGroupNameMax));
}

// The cast is unchecked: it is right only for a list whose records are all of type T.
template <class T>
T* NextOf(T* Record)
{
    return static_cast<T*>(Record->Next);
}

// Changes the flag net by net and repaints once at the end, instead of drawing or erasing each
// net's lines.
void SetAllConnectionsShown(bool Shown)
{
    for (TNet* N = GetBoardNetList(); N; N = NextOf(N))
        if (Shown)
            SetNetConnectionsShown(N);
        else
            ClearNetConnectionsShown(N);
    RefreshBoardWindow();
}

// The flag is set before drawing and cleared after erasing, so the net counts as shown during
// both. A null net is accepted because AddConnections has no previous net on its first round.
void ShowNetConnections(TNet* Net, bool Shown)
{
    if (!Net)
        return;
    if (Shown) {
        SetNetConnectionsShown(Net);
        DrawNetConnections(Net);
    } else {
        EraseNetConnections(Net);
        ClearNetConnectionsShown(Net);
    }
}

// The pad the last pick found, with the component that owns it.
TPad* PickedPad(TComponent*& Comp)
{
    // Three outcomes matter to callers: no pad (both null), a free pad (Comp null), and a
    // component's pin.
    TPad* Pad = PickCursor.Pad;
    Comp = Pad ? Pad->Component : nullptr;
    return Pad;
}

// The line from the start pad to the cursor while the end is picked.
TCoord BandX1 = 0, BandY1 = 0, BandX2 = 0, BandY2 = 0;
// In Xor mode a second drawing at the same coordinates removes the first, so calls have to come in
// pairs with the ends unchanged in between.
void DrawConnectionBand()
{
    SetDrawMode(dm_Xor);
    SelectLayerColor(RatsnestSlot);
    DrawWideLine(BandX1, BandY1, BandX2, BandY2, 0);
}

// Returns false only on cancel. True means that a point was accepted, not that a pad lies there:
// the caller still has to look at PickCursor, which is cleared here first so that no earlier pick
// shows through.
bool PickPadWithRubberBand(TCoord X, TCoord Y, const std::string& Prompt)
{
    PickCursor.Component = nullptr;
    PickCursor.Pad = nullptr;
    BandX1 = BandX2 = X;
    BandY1 = BandY2 = Y;
    SetStatusMessage(Prompt.substr(0, 80));
    AddOverlayPainter(DrawConnectionBand);
    DrawConnectionBand();
    std::int16_t Key = pk_None;
    do {
        RunPickLoop(Key, 0, 0, BoardLimit, BoardLimit);
        // Erases the band at its old end before BandX2 and BandY2 move. If they moved first, this
        // call would draw a second line and leave the old one on the screen.
        DrawConnectionBand();
        BandX2 = GetBoardViewCenterX();
        BandY2 = GetBoardViewCenterY();
        DrawConnectionBand();
    } while (Key != pk_Accept && Key != pk_Cancel);
    // The loop leaves with the band drawn, so one more call takes it off.
    DrawConnectionBand();
    RemoveOverlayPainter(DrawConnectionBand);
    ClearStatusMessage();
    // The accepted point becomes the last pick before the pad search that follows.
    LastPickX = GetBoardViewCenterX();
    LastPickY = GetBoardViewCenterY();
    if (Key != pk_Accept)
        return false;
    FindAnyPadAtPick();
    return true;
}

// A pad a connection of Net may end on: of the net or of none, and owned by a component.
bool RefusedAsConnectionEnd(TNet* Net, const TPad* Pad, const TComponent* Comp)
{
    if (Pad->Net && Pad->Net != Net) {
        ShowStopMessage("That pad is not on net \"\"" + Net->Name + "\"\"");
        return true;
    }
    if (!Comp) {
        ShowStopMessage(FreePadRefusal);
        return true;
    }
    return false;
}

// Draws connections within one net, from a start pad to an end pad, until the start pick is
// cancelled. Aside holds an existing line taken out of the net while it is redrawn. From
// UnlinkConnection on, this loop alone is responsible for it, so every way out of a round must
// insert it again, record its deletion or free it.
void AddConnectionsToNet(TNet* Net)
{
    BeginGroup("Add Connections");
    MarkUnreachedPads(Net);
    ClearSelectionFlags();
    for (TNode* N = Net->NodeList; N; N = NextOf(N))
        if (TPad* P = GetNodeRealPad(N)) {
            SelectPad(P);
            ShowPad(P);
        }
    for (;;) {
        if (!PickPad(GetStringText(RouteFromPrompt)))
            break;
        TComponent* StartComp = nullptr;
        TPad* Start = PickedPad(StartComp);
        // A click near an unrouted line of this net takes its far end: the line is drawn anew from it.
        TConnection* Aside = nullptr;
        if (!Start) {
            TNet* ConnNet = nullptr;
            TConnection* Conn = nullptr;
            FindNearestConnection(ConnNet, Conn);
            if (Conn && ConnNet == Net) {
                TPad* P1 = GetNodeRealPad(Conn->Node1);
                TPad* P2 = GetNodeRealPad(Conn->Node2);
                if (P1 && P2) {
                    const double D1 = PointDistance(LastPickX, LastPickY, P1->X, P1->Y);
                    const double D2 = PointDistance(LastPickX, LastPickY, P2->X, P2->Y);
                    // The start is the end farther from the click. With the click 300 from P1 and
                    // 100 from P2, the new line starts at P1 and the end near the click is the one
                    // redrawn. Equal distances choose P1.
                    const bool FirstFarther = D1 >= D2;
                    Start = FirstFarther ? P1 : P2;
                    // The component comes from the connection's node, because the pick found no
                    // pad to take it from.
                    StartComp = (FirstFarther ? Conn->Node1 : Conn->Node2)->Component;
                    EraseConnection(Conn);
                    UnlinkConnection(Conn);
                    Aside = Conn;
                }
            }
        }
        // A start taken from an existing line passes the same test as a clicked pad. If refused,
        // the line is put back below.
        if (Start && RefusedAsConnectionEnd(Net, Start, StartComp))
            Start = nullptr;
        if (!Start) {
            if (Aside) {
                InsertConnection(Aside);
                DrawConnection(Aside);
            }
            Beep();
            continue;
        }
        TPad* End = nullptr;
        TComponent* EndComp = nullptr;
        // A miss, the start pad itself and a refused pad all ask again. Cancelling is the one way
        // to leave with End still null, and the line set aside is then restored.
        for (;;) {
            if (!PickPadWithRubberBand(Start->X, Start->Y, GetStringText(RouteToPrompt)))
                break;
            TPad* P = PickedPad(EndComp);
            if (!P || P == Start) {
                Beep();
                continue;
            }
            if (RefusedAsConnectionEnd(Net, P, EndComp))
                continue;
            End = P;
            break;
        }
        if (!End) {
            if (Aside) {
                InsertConnection(Aside);
                DrawConnection(Aside);
            }
            MarkUnreachedPads(Net);
            continue;
        }
        // Opened only once both pads are known, so that each new connection is its own undo step
        // and a cancelled round opens none.
        BeginGroup("Add Connection " + PinName(StartComp, Start) + " to " + PinName(EndComp, End));
        const TConnectionAdd Result = AddConnectionBetween(Net, StartComp, Start, EndComp, End);
        if (Aside) {
            // Only a connection really added replaces the old line; with another result the old
            // line returns to the net. When RecordDeletion answers false the line was not
            // recorded, so it is freed here.
            if (Result == TConnectionAdd::Added) {
                // The line taken up is replaced: recorded, so that Undo gives it back.
                if (!RecordDeletion(uo_Connection, Aside))
                    FreeConnection(Aside);
            } else {
                InsertConnection(Aside);
                DrawConnection(Aside);
            }
        }
        MarkUnreachedPads(Net);
    }
    // Runs once, after the last round, since lines may have been taken up and replaced in between.
    RejoinBrokenNet(Net);
    DeselectAll();
}

// The failure flag is lowered first, so that one left raised by an earlier replacement is not
// taken for a failure of this one.
void ChangePatternForEco(TComponent*& Comp, const std::string& Pattern)
{
    PatternReplaceFailed = false;
    ReplaceComponentPattern(Comp, Pattern, true);
}

} // namespace

// Loops until a net is found or created, or a question is cancelled. Answer lives across rounds,
// so a name not found is offered again for correction. Net is null whenever the result is false.
// Creating a net opens the group "Add Nets", which is why callers open their own group after this
// returns.
bool AskForNet(TNet*& Net)
{
    std::string Answer = "?";
    Net = nullptr;
    for (;;) {
        if (!PromptNetName(Answer))
            return false;
        Answer = TrimBlanks(Answer);
        if (Answer.empty())
            continue;
        // Only the first character counts, so "?ABC" opens the list too. The name chosen there
        // goes through the same lookup as a typed one.
        if (Answer[0] == '?') {
            if (!PickNetFromList(Answer))
                return false;
        }
        if (TNet* Found = FindNetByName(Answer)) {
            Net = Found;
            return true;
        }
        if (MessageYesNoWithText(0, "Net not found. Would you like to create a new net?") == id_Yes) {
            BeginGroup("Add Nets");
            Net = AddNamedNet(Answer);
            if (Net)
                return true;
        }
    }
}

// One group covers all the nets added until the prompt is cancelled; each round starts with an
// empty name.
void AddNets()
{
    BeginGroup("Add Nets");
    for (;;) {
        std::string Name;
        if (!PromptNetName(Name))
            return;
        AddNamedNet(TrimBlanks(Name));
    }
}

// Two nested loops: cancelling the pad pick returns to the net question, and cancelling that ends
// the command.
void AddNodes()
{
    TNet* Net = nullptr;
    while (AskForNet(Net)) {
        BeginGroup("Add Nodes to " + Net->Name);
        while (PickPad("Select Pad to be added to net \"" + Net->Name + "\"")) {
            TComponent* Comp = nullptr;
            if (TPad* Pad = PickedPad(Comp))
                AddPadToNet(Net, Pad, Comp);
            else
                Beep();
        }
    }
}

void DeleteNodes()
{
    BeginGroup("Delete Nodes");
    while (PickPad("Select Pad to be removed from netlist")) {
        TComponent* Comp = nullptr;
        if (TPad* Pad = PickedPad(Comp))
            RemoveNodeFromNet(FindRealNodeOfPad(Pad));
        else
            Beep();
    }
}

// Connections of all nets are shown first, so that hidden ones are on the screen to be picked, and
// they stay shown afterwards. PickConnection can succeed with Conn null, which counts as a miss.
void DeleteConnections()
{
    BeginGroup("Delete Connections");
    SetAllConnectionsShown(true);
    TNet* Net = nullptr;
    TConnection* Conn = nullptr;
    while (PickConnection(Net, Conn)) {
        if (Conn)
            DeleteConnection(Net, Conn);
        else
            Beep();
    }
}

// Shows only the net being edited. After net A and then B, A is hidden when B is chosen, and B
// stays shown at the end. Cancelling the first question leaves all connections hidden.
void AddConnections()
{
    SetAllConnectionsShown(false);
    TNet* Edited = nullptr;
    TNet* Net = nullptr;
    while (AskForNet(Net)) {
        BeginGroup("Add Connections to " + Net->Name);
        ShowNetConnections(Edited, false);
        ShowNetConnections(Net, true);
        // Kept apart from Net, because AskForNet sets Net to null when it is cancelled and the
        // last net must still be known after the loop.
        Edited = Net;
        AddConnectionsToNet(Net);
    }
    ShowNetConnections(Edited, true);
}

void ChangeNet()
{
    TNet* Net = nullptr;
    while (PickNet(Net)) {
        if (!Net) {
            Beep();
            continue;
        }
        BeginGroup("Change " + Net->Name);
        ChangeNetAttributes(Net);
    }
}

// Swaps the nets of two pins, pair after pair. Each round begins by deselecting, which clears the
// highlight of the pair before or of a first pad whose partner was never chosen.
void SwapPins()
{
    for (;;) {
        DeselectAll();
        if (!PickPad("Select a Pad to Swap"))
            return;
        TComponent* CompA = nullptr;
        TPad* A = PickedPad(CompA);
        // Only pins swap: a free pad is no node of any net.
        if (!A || !CompA) {
            Beep();
            continue;
        }
        SelectPad(A);
        ShowPad(A);
        const std::string PinA = PinName(CompA, A);
        TPad* B = nullptr;
        TComponent* CompB = nullptr;
        while (PickPad("Select Pad To Be Swapped With " + PinA)) {
            TPad* P = PickedPad(CompB);
            if (!P || P == A || !CompB) {
                Beep();
                continue;
            }
            B = P;
            break;
        }
        // Cancelling the second pick drops the first pad and starts a new round; only cancelling
        // the first pick leaves the command.
        if (!B)
            continue;
        BeginGroup("Swap Pins " + PinA + " and " + PinName(CompB, B));
        SelectPad(B);
        ShowPad(B);
        SwapPinNets(A, CompA, B, CompB);
    }
}

void RunEcoFile()
{
    if (!CurrentBoard)
        return;
    std::string Name = "*.ECO";
    if (!PromptPcbFile(Name))
        return;
    if (!RunEcoFileNamed(Name))
        ShowErrorText("The ECO file could not be read:\n" + Name);
    // Runs after a failed read as well as after a successful one.
    RefreshBoardWindow();
}

void RegisterNetEditingCommands()
{
    // The ECO run replaces patterns through this hook, so it must be installed before an ECO file
    // is run.
    TEcoRunHooks Hooks;
    Hooks.ChangePattern = ChangePatternForEco;
    InstallEcoRunHooks(Hooks);
    SetCommandHandler(PlaceConnectionCommand, [](TMainFrame*) { AddConnections(); });
    SetCommandHandler(PlaceNetCommand, [](TMainFrame*) { AddNets(); });
    SetCommandHandler(PlaceNodeCommand, [](TMainFrame*) { AddNodes(); });
    SetCommandHandler(DeleteConnectionCommand, [](TMainFrame*) { DeleteConnections(); });
    SetCommandHandler(DeleteNodesCommand, [](TMainFrame*) { DeleteNodes(); });
    SetCommandHandler(RunEcoFileCommand, [](TMainFrame*) { RunEcoFile(); });
    SetCommandHandler(ChangeNetCommand, [](TMainFrame*) { ChangeNet(); });
    SetCommandHandler(SwapPinsCommand, [](TMainFrame*) { SwapPins(); });
}
