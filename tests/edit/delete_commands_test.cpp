// Picking by a click and the Delete commands through the frame: each kind is picked and deleted, and
// one Undo gives back the very board; the component choice list, locked primitives, the confirmation,
// component texts and the nets of a deleted component (shared with another one, deleted or cleared,
// undone, redone, saved and read back, also on the routed reference board); unrouting with its undo,
// the duplicates taken off the board around output; the ratsnest shown and hidden, and nets connected
// to the internal planes and released, each with its undo and redo.
#include "tests/edit/board_dump.h"
#include "tests/shell/frame_fixture.h"
#include "tests/shell/input_script.h"

#include "edit/point_input.h"
#include "edit/selection_commands.h"
#include "files/file_services.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/designator_lookup.h"
#include "model/extents.h"
#include "model/factory.h"
#include "model/primitive_access.h"
#include "model/session_settings.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "netlist/plane_connections.h"
#include "netlist/unroute.h"
#include "platform/controls.h"
#include "platform/input.h"
#include "platform/message_box.h"
#include "tests/support/board_invariants.h"
#include "uikit/file_name_dialog.h"
#include "view/pick_loop.h"
#include "view/view_transform.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

namespace {

// These numbers go to PostCommand, just as a menu choice would send them. Other commands appear as
// bare numbers in the tests: 99 is Undo, 98 is Redo, and 90 deletes whatever kind of item lies
// under the click.
constexpr int SelectInsideAreaCommand = 32, ClearCommand = 36, DeleteComponentCommand = 74, FileNewCommand = 110,
              FileSaveCommand = 114, FileSaveAsCommand = 116, ChangeNetCommand = 204;
// The file name field of the Save As dialog and the Source Node field of the net dialog.
constexpr int FileNameField = 100, SourceNodeField = 555;
// FileSaveCopyAsCommand is posted as a command, while TextFormatButton is a control inside the
// save dialog that command opens.
constexpr int FileSaveCopyAsCommand = 117, TextFormatButton = 112;

// The length of the board's net list; -1 when it does not end (a net linked in twice).
int NetListLength()
{
    // An empty list gives 0. The count stops once it passes 100'000, so a list that runs in a
    // circle makes a test fail instead of hang.
    int N = 0;
    for (TNet* Net = GetBoardNetList(); Net; Net = static_cast<TNet*>(Net->Next))
        if (++N > 100'000)
            return -1;
    return N;
}

// What a save must keep, by name rather than by address: each net with its pins, connection count and
// end nodes, and the net of every pad, track and via.
std::string NetSummary()
{
    // Each record becomes one line of text and the lines are sorted at the end, so a board read
    // back from a file compares equal even if its lists run in another order.
    std::vector<std::string> Lines;
    // A missing net, like a missing pin below, is written as "-", so copper that lost its net
    // shows up as a difference rather than dropping out of the text.
    const auto NetName = [](const TNet* N) { return N ? N->Name : std::string("-"); };
    const auto Pin = [](const TNode* D) { return D ? GetNodeDesignatorPin(D) : std::string("-"); };
    ForEachNet([&](TNet* N) {
        std::vector<std::string> Pins;
        for (TNode* D = N->NodeList; D; D = static_cast<TNode*>(D->Next))
            Pins.push_back(Pin(D));
        // The order of a net's nodes is not something a save has to keep, so the pins are sorted
        // before they are joined. For N1 with both pads of U1 this gives "U1-1 U1-2".
        std::sort(Pins.begin(), Pins.end());
        // Connections are compared by their number alone. Which pins a connection joins is not
        // part of this summary; RouteSummary covers that for routed copper.
        int Connections = 0;
        for (TConnection* C = N->ConnectionList; C; C = static_cast<TConnection*>(C->Next))
            ++Connections;
        std::ostringstream O;
        O << "net " << N->Name << " [";
        for (const std::string& P : Pins)
            O << P << ' ';
        O << "] " << Connections << " source " << Pin(N->SourceNode) << " terminal " << Pin(N->TerminalNode);
        Lines.push_back(O.str());
    });
    ForEachTrack([&](TTrack* T) {
        std::ostringstream O;
        O << "track " << T->X1 << ',' << T->Y1 << ',' << T->X2 << ',' << T->Y2 << ' ' << NetName(T->Net);
        Lines.push_back(O.str());
    });
    ForEachViaAnyLayer([&](TVia* V) {
        std::ostringstream O;
        O << "via " << V->X << ',' << V->Y << ' ' << NetName(V->Net);
        Lines.push_back(O.str());
    });
    // A pad is named by its component's designator and its own, as in "pad U1-2 N1", so the pads
    // found here are those in a component's pad list.
    ForEachComponent([&](TComponent* C) {
        for (TPad* P = C->PadList; P; P = static_cast<TPad*>(P->Next))
            Lines.push_back("pad " + GetComponentDesignator(C) + "-" + P->Designator + ' ' + NetName(P->Net));
    });
    std::sort(Lines.begin(), Lines.end());
    std::string All;
    for (const std::string& L : Lines)
        All += L + '\n';
    return All;
}

// The connection each track and via is routed for, by its end pins.
std::string RouteSummary()
{
    std::vector<std::string> Lines;
    // The two pins are written in the order Node1, Node2, as in "U1-1/U2-1". A connection that
    // came back with its ends swapped would therefore count as changed.
    const auto Route = [](const TConnection* C) {
        const auto Pin = [](const TNode* D) { return D ? GetNodeDesignatorPin(D) : std::string("-"); };
        return C ? Pin(C->Node1) + "/" + Pin(C->Node2) : std::string("-");
    };
    ForEachTrack([&](TTrack* T) {
        std::ostringstream O;
        O << "track " << T->X1 << ',' << T->Y1 << ',' << T->X2 << ',' << T->Y2 << ' ' << Route(T->RouteConnection);
        Lines.push_back(O.str());
    });
    ForEachViaAnyLayer([&](TVia* V) {
        std::ostringstream O;
        O << "via " << V->X << ',' << V->Y << ' ' << Route(V->RouteConnection);
        Lines.push_back(O.str());
    });
    std::sort(Lines.begin(), Lines.end());
    std::string All;
    for (const std::string& L : Lines)
        All += L + '\n';
    return All;
}

// The references from the board's records to nets, nodes and connections that are not on the board.
int DanglingReferences()
{
    // The sets are filled from the net list before anything is checked, because a reference may
    // point at any net, node or connection on the board, including one that comes later in the
    // list.
    std::unordered_set<const void*> Nets, Nodes, Connections;
    ForEachNet([&](TNet* N) {
        Nets.insert(N);
        for (TNode* D = N->NodeList; D; D = static_cast<TNode*>(D->Next))
            Nodes.insert(D);
        for (TConnection* C = N->ConnectionList; C; C = static_cast<TConnection*>(C->Next))
            Connections.insert(C);
    });
    // A sum over several walks. The tests compare it with 0, so it need not say which record holds
    // the bad reference.
    int Dangling = 0;
    // R is looked up by its address and not followed, so a pointer to a record that has already
    // been freed can be counted without reading freed memory. Null means no reference and is not
    // counted.
    const auto Check
        = [&](const std::unordered_set<const void*>& Live, const void* R) { Dangling += R && !Live.count(R) ? 1 : 0; };
    const auto Track = [&](TTrack* T) {
        Check(Nets, T->Net);
        Check(Connections, T->RouteConnection);
    };
    const auto Via = [&](TVia* V) {
        Check(Nets, V->Net);
        Check(Connections, V->RouteConnection);
    };
    const auto Pad = [&](TPad* P) { Check(Nets, P->Net); };
    const auto Arc = [&](TArc* A) { Check(Nets, A->Net); };
    const auto Fill = [&](TFill* F) { Check(Nets, F->Net); };
    const auto String = [&](TStringPrim* S) { Check(Nets, S->Net); };
    ForEachTrack(Track);
    ForEachViaAnyLayer(Via);
    ForEachPad(Pad);
    ForEachArc(Arc);
    ForEachFill(Fill);
    ForEachString(String);
    ForEachComponent([&](TComponent* C) { ForEachPrimitiveOfComponent(C, Arc, Fill, Pad, String, Track, Via); });
    // The nets are checked as well as the copper: a source node, a terminal node or a connection
    // end may still name a pin that left together with its component.
    ForEachNet([&](TNet* N) {
        Check(Nodes, N->SourceNode);
        Check(Nodes, N->TerminalNode);
        for (TConnection* C = N->ConnectionList; C; C = static_cast<TConnection*>(C->Next)) {
            Check(Nodes, C->Node1);
            Check(Nodes, C->Node2);
        }
    });
    return Dangling;
}

// The board coordinate at the left and lower edge of the view. With 100'000 units to a pixel, X
// 7'000'000 lies (7'000'000 - 1'000'000) / 100'000 = 60 pixels from the left.
constexpr TCoord ViewLow = 1'000'000;
// Click points in these tests are multiples of this value, so that a click falls on the intended
// coordinate without rounding.
constexpr TCoord Pixel = 100'000;

// Runs the real frame and board window on a small hand-made board. The tests post commands,
// simulate clicks and script the dialogs, then compare text dumps of the board from before and
// after. The record pointers stay useful after a delete because Undo is expected to put back the
// same record at the same address, which DumpHolds checks.
class DeleteCommandsTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // The board window has to be open first: the layer setting and the Add functions used by
        // MakeBoard are given no board and work on the current one.
        View = OpenPixelBoard("DELETE.PCB", ViewLow, Pixel); // one pixel is 10 mil
        Board = View.Board;
        Window = View.Window;
        Height = View.Height;
        // With the question off a delete runs straight through. The confirmation test turns it on
        // for itself.
        SessionSettings->QuestionDelete = 0;
        SessionSettings->NearestComponent = 0;
        SetCurrentLayer(TopLayer);
        Boxes.clear();
        // Message boxes are answered here and their texts collected in Boxes, so a test can check
        // both that a message came and that none did. An Answer of 0 leaves the choice to the
        // default for that kind of box.
        SetMessageBoxResponder([this](MessageBoxKind Kind, const std::string& Text, const std::string&) {
            Boxes.push_back(Text);
            return Answer ? Answer : DefaultMessageBoxAnswer(Kind);
        });
        MakeBoard();
    }

    // Puts down one free item of each kind, far enough apart that a click reaches just one of
    // them, and then U1 with its net N1. The test coordinates rely on this layout: the track runs
    // from X 5'000'000 to 10'000'000, the via is at 15'000'000, the pad at 20'000'000, and U1 is
    // centred on (20'000'000, 20'000'000).
    void MakeBoard()
    {
        TTrack T;
        T.Layer = TopLayer, T.X1 = 5'000'000, T.Y1 = 5'000'000, T.X2 = 10'000'000, T.Y2 = 5'000'000;
        T.Width = 200'000;
        Track = AddTrack(T);
        TVia V;
        V.X = 15'000'000, V.Y = 5'000'000, V.Diameter = 600'000, V.HoleSize = 300'000;
        Via = AddVia(V);
        TPad P;
        P.Layer = MultiLayer, P.X = 20'000'000, P.Y = 5'000'000, P.TopXSize = P.TopYSize = 600'000;
        P.MidXSize = P.MidYSize = P.BottomXSize = P.BottomYSize = 600'000, P.HoleSize = 300'000, P.Designator = "1";
        Pad = AddPad(P);
        TArc A;
        // A quarter circle from 0 to 90 degrees. Its start lies at the centre plus the radius,
        // (27'000'000, 8'000'000), which is where the arc is clicked later.
        A.Layer = TopLayer, A.CenterX = 25'000'000, A.CenterY = 8'000'000, A.Radius = 2'000'000, A.StartAngle = 0;
        A.EndAngle = 90, A.Width = 100'000;
        Arc = AddArc(A);
        // The end points are derived from centre, radius and angles, so they have to be worked out
        // once the arc has its values. The string extents below are derived in the same way.
        UpdateArcEndPoints(Arc);
        TFill F;
        F.Layer = TopLayer, F.X1 = 30'000'000, F.Y1 = 5'000'000, F.X2 = 33'000'000, F.Y2 = 7'000'000;
        Fill = AddFill(F);
        TStringPrim S;
        S.Layer = TopOverlayLayer, S.X = 5'000'000, S.Y = 20'000'000, S.Height = 600'000, S.Text = "LABEL";
        String = AddString(S);
        UpdateStringExtents(String);

        Comp = MakeComponent("U1", 20'000'000, 20'000'000);
        Net = AddNet();
        Net->Name = "N1";
        // New nodes go to the head of the list, so N2 comes before N1. Tests that add more nodes
        // count on this order.
        TNode* N1 = AddNodeToList(Net->NodeList);
        TNode* N2 = AddNodeToList(Net->NodeList);
        N1->Component = N2->Component = Comp;
        // The nodes take the pads in the order of PadList, whichever designator comes first there.
        // Code that needs a certain pad looks it up by designator or position.
        N1->Pad = Comp->PadList;
        N2->Pad = static_cast<TPad*>(Comp->PadList->Next);
        // The link between pad and net is kept on both sides, in the node's Pad and in the pad's
        // Net. Setting one without the other would leave the net inconsistent.
        N1->Pad->Net = N2->Pad->Net = Net;
        // The single connection of N1 joins the two pads of U1. It starts unrouted and shown in
        // the ratsnest, and many tests reach it as Net->ConnectionList.
        TConnection* C = AddConnectionToList(Net->ConnectionList);
        C->Node1 = N1, C->Node2 = N2, C->Flags = cf_Shown;
    }

    // Two pads 4,000 mil apart around (X, Y), the designator above the left one.
    TComponent* MakeComponent(const std::string& Designator, TCoord X, TCoord Y)
    {
        TComponent C;
        C.RefX = X, C.RefY = Y, C.Pattern = "AXIAL", C.DesignatorShown = 1, C.CommentShown = 0;
        // The component is added before its strings and pads are made, because they have to hold
        // the address of the record on the board, not that of the local C.
        TComponent* Made = AddComponent(C);
        TStringPrim D;
        D.Layer = TopOverlayLayer, D.Text = Designator, D.X = X - 2'000'000, D.Y = Y + 1'000'000, D.Height = 600'000;
        D.Component = Made;
        Made->DesignatorString = NewString(D);
        D.Text = "", D.Y = Y + 2'000'000;
        Made->CommentString = NewString(D);
        // I = 0 gives pad "1" at X - 2'000'000 and I = 1 gives pad "2" at X + 2'000'000, so the
        // centre of the component lies free between them and can be clicked without hitting a pad.
        for (int I = 0; I < 2; ++I) {
            TPad P;
            P.Layer = MultiLayer, P.X = X + (I ? 2'000'000 : -2'000'000), P.Y = Y;
            P.TopXSize = P.TopYSize = P.MidXSize = P.MidYSize = P.BottomXSize = P.BottomYSize = 600'000;
            P.Designator = std::to_string(I + 1), P.Component = Made;
            InsertComponentPad(NewPad(P), Made);
        }
        // The extents follow from text, position and pads, so they are computed last. A pad or
        // track added to the component later needs UpdateComponentExtents again.
        UpdateStringExtents(Made->DesignatorString);
        UpdateStringExtents(Made->CommentString);
        UpdateComponentExtents(Made);
        return Made;
    }

    void Click(TCoord X, TCoord Y) { View.Click(X, Y); }
    void Cancel() { View.RightClick(); }
    // Runs the command, clicks each point in turn and cancels.
    void RunPicking(int Command, std::vector<std::pair<TCoord, TCoord>> Points)
    {
        // The pick loop asks for another point after each one it has handled. The right click from
        // Cancel is what ends the command, so it has to follow the clicks.
        PostCommand(Command);
        for (auto [X, Y] : Points)
            Click(X, Y);
        Cancel();
        Pump();
    }
    void Undo()
    {
        PostCommand(99);
        Pump();
    }
    void Redo()
    {
        PostCommand(98);
        Pump();
    }
    // Runs a command that asks for net names: each answer is typed and accepted, then the next
    // question is cancelled (a command that asks once has ended by then). The presets are collected.
    std::vector<std::string> RunWithNetNames(int Command, const std::vector<std::string>& Names, bool CancelLast = true)
    {
        // The whole script is laid down before the command is posted, because the dialogs run
        // inside Pump and the test cannot step in between. The steps hold references to Presets
        // and Answered, which is sound because the script is stopped before this function returns.
        std::vector<std::string> Presets;
        TInputScript* Script = TInputScript::Start();
        // The window of the question answered last. The next question has the same dialog name, so
        // without waiting for this window to go the script could take the old question for the new
        // one.
        HWindow Answered = 0;
        // Each question is looked for once the one before it is gone.
        const auto AfterAnswer = [&] { Script->Then([&Answered] { return !IsWindow(Answered); }); };
        for (const std::string& Name : Names) {
            // The first question has no earlier one to wait for. Addresses are compared rather
            // than texts, because the same name may be given twice.
            if (&Name != &Names.front())
                AfterAnswer();
            Script->WaitFor("ENTER_UCASE_STR");
            Script->Do([&Presets, &Answered](HWindow D) {
                // The preset is read before the answer replaces it. For the answers "NOSUCH" and
                // "?" the result is "?" and "NOSUCH": the second question offers the name that was
                // refused.
                Presets.push_back(GetDlgItemText(D, 101));
                Answered = D;
            });
            // Set rather than typed: the script types no "?".
            Script->Do([Name](HWindow D) { SetDlgItemText(D, 101, Name); });
            Script->Click(IDOK);
            // A "?" makes the command open a list of nets. The script takes its first row, so a
            // test that expects a certain net needs that net to be at the top.
            if (Name == "?") {
                Script->WaitFor("INFO");
                Script->Do([](HWindow D) { SetDlgItemCurSel(D, 101, 0); });
                Script->Click(IDOK);
            }
        }
        // Commands that go on asking have to be cancelled to end. Those that ask once pass false,
        // as the script would otherwise wait for a question that does not come. The preset of the
        // cancelled question is not collected.
        if (CancelLast) {
            if (!Names.empty())
                AfterAnswer();
            Script->WaitFor("ENTER_UCASE_STR");
            Script->Click(IDCANCEL);
        }
        PostCommand(Command);
        Pump();
        // Done holds when the script has run to its end, so this also proves that each expected
        // dialog did appear.
        EXPECT_TRUE(Script->Done());
        TInputScript::Stop(Script);
        return Presets;
    }

    // U2 below U1, its pad 1 in N1 (joined to U1-2) and its pad 2 alone in N2; N1 runs from U1-1 to
    // U2-1, and the free track is on N1. Answers U2.
    TComponent* ShareNetWithSecondComponent()
    {
        TComponent* U2 = MakeComponent("U2", 20'000'000, 27'000'000);
        // Walks the nodes by pad designator and has no check for the end of the list, so it must
        // be asked for a pad that is in N1.
        const auto NodeOf = [this](const char* Pad) {
            TNode* D = Net->NodeList;
            while (D->Pad->Designator != Pad)
                D = static_cast<TNode*>(D->Next);
            return D;
        };
        // Both nodes of U1 are found before U2-1 joins the net. New nodes go to the front, so a
        // later search for "1" would stop at the pad of U2.
        TNode* U11 = NodeOf("1");
        TNode* U12 = NodeOf("2");
        TNode* U21 = AddNodeToList(Net->NodeList);
        U21->Component = U2, U21->Pad = FindPadByName(U2, "1");
        U21->Pad->Net = Net;
        TConnection* C = AddConnectionToList(Net->ConnectionList);
        C->Node1 = U12, C->Node2 = U21, C->Flags = cf_Shown;
        // The ends of the net are set on purpose to one pin of each component. Deleting U1 then
        // has to clear the source and keep the terminal.
        Net->SourceNode = U11;
        Net->TerminalNode = U21;
        // The track is put on the net but gets no RouteConnection, so it does not leave with a
        // deleted component the way routed copper does.
        Track->Net = Net;
        TNet* N2 = AddNet();
        N2->Name = "N2";
        TNode* U22 = AddNodeToList(N2->NodeList);
        U22->Component = U2, U22->Pad = FindPadByName(U2, "2");
        U22->Pad->Net = N2;
        N2->SourceNode = U22;
        return U2;
    }
    // Save As under Name (in the test's directory) through its dialog.
    void SaveAs(const std::string& Name)
    {
        // The name is typed without a directory or extension, so the directory is set beforehand.
        // The tests then find the result as Name.PCB under Home.
        SetFileDialogDirectory(Home.string());
        TInputScript* Script = TInputScript::Start();
        Script->WaitFor("SAVE_PCB_FILE_AS");
        Script->Type(FileNameField, Name);
        Script->Click(IDOK);
        PostCommand(FileSaveAsCommand);
        Pump();
        EXPECT_TRUE(Script->Done());
        TInputScript::Stop(Script);
    }
    // Save Copy As Name in the text format; the board keeps its name.
    void SaveTextCopy(const std::string& Name)
    {
        SetFileDialogDirectory(Home.string());
        TInputScript* Script = TInputScript::Start();
        Script->WaitFor("SAVE_PCB_FILE_AS");
        Script->Click(TextFormatButton);
        Script->Type(FileNameField, Name);
        Script->Click(IDOK);
        PostCommand(FileSaveCopyAsCommand);
        Pump();
        EXPECT_TRUE(Script->Done());
        TInputScript::Stop(Script);
    }
    void Save()
    {
        PostCommand(FileSaveCommand);
        Pump();
    }
    // The summary of File, opened in a new board window; the window it was called from stays current.
    std::string SummaryOfFile(const std::filesystem::path& File, std::string (*Summary)() = NetSummary)
    {
        // Loading replaces what the current board holds, so a new window is opened for it and
        // checked to be current. Otherwise the board under test would be overwritten.
        TBoard* Was = CurrentBoard;
        PostCommand(FileNewCommand);
        Pump();
        EXPECT_NE(CurrentBoard, Was);
        bool ViewRestored = false;
        EXPECT_EQ(LoadBoardFile(File.string(), ViewRestored), lr_Loaded) << File;
        // Summary takes no board and reads the current one, so it has to run before CurrentBoard
        // is set back.
        const std::string Read = Summary();
        CurrentBoard = Was;
        return Read;
    }
    static std::string ReadAll(const std::filesystem::path& File)
    {
        // Opened in binary so that two files are compared byte by byte, without any conversion of
        // line ends.
        std::ifstream In(File, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
    }

    TBoardWindow* Board = nullptr;
    TPixelBoard View;
    HWindow Window = 0;
    int Height = 0;
    std::vector<std::string> Boxes;
    // The answer for the next message boxes, such as IDNO; 0 stands for the default of the box.
    int Answer = 0;
    TTrack* Track = nullptr;
    TVia* Via = nullptr;
    TPad* Pad = nullptr;
    TArc* Arc = nullptr;
    TFill* Fill = nullptr;
    TStringPrim* String = nullptr;
    TComponent* Comp = nullptr;
    TNet* Net = nullptr;
};

TEST_F(DeleteCommandsTest, EachKindIsPickedByAClickDeletedAndUndoneToTheSameBoard)
{
    struct TCase {
        const char* Name;
        int Command;
        TCoord X, Y;
        std::function<const void*()> Record;
    };
    // The points lie beside the centre where that matters. The track is 200'000 wide, so a click
    // 100'000 above its line is just at its edge. The string lies on the overlay while the top
    // layer is current, and the component is clicked where none of its primitives lie.
    const std::vector<TCase> Cases {
        { "track near its end", 79, 5'000'000, 5'100'000, [&] { return Track; } },
        { "via", 80, 15'100'000, 5'000'000, [&] { return Via; } },
        { "pad", 76, 20'000'000, 5'200'000, [&] { return Pad; } },
        { "fill", 75, 31'000'000, 6'000'000, [&] { return Fill; } },
        { "string on another layer", 78, 5'100'000, 20'100'000, [&] { return String; } },
        { "arc", 73, 27'000'000, 8'000'000, [&] { return Arc; } },
        { "component between its pads", 74, 20'000'000, 20'000'000, [&] { return Comp; } },
    };
    // Each item is deleted twice, first by the command for its kind and then by 90, which has to
    // find the kind itself. The Undo at the end of a pass gives the next pass the same board.
    for (const TCase& C : Cases)
        for (int Command : { C.Command, 90 }) {
            SCOPED_TRACE(std::string(C.Name) + " by command " + std::to_string(Command));
            const std::string Before = DumpBoard();
            ASSERT_TRUE(DumpHolds(Before, C.Record()));
            RunPicking(Command, { { C.X, C.Y } });
            EXPECT_FALSE(DumpHolds(DumpBoard(), C.Record()));
            EXPECT_TRUE(IsBoardModified());
            Undo();
            EXPECT_EQ(DumpBoard(), Before);
        }
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(DeleteCommandsTest, AClickWithDeleteHeldDeletesTheItemUnderTheCursor)
{
    const std::string Before = DumpBoard();
    // The key has to be seen as held when the click arrives, hence the Pump in between. It is
    // released after the click so that later input is not taken as a delete.
    SimulateKey(Window, VK_DELETE, true);
    Pump();
    Click(15'000'000, 5'000'000);
    Pump();
    SimulateKey(Window, VK_DELETE, false);
    Pump();
    EXPECT_FALSE(DumpHolds(DumpBoard(), Via));
    Undo();
    EXPECT_EQ(DumpBoard(), Before);
}

TEST_F(DeleteCommandsTest, AClickOnEmptyBoardBeepsAndTheLoopGoesOn)
{
    const std::string Before = DumpBoard();
    const int Beeps = GetBeepCount();
    // The first point is empty board and the second lies on the track. Exactly one beep and a
    // deleted track show that the miss did not end the command.
    RunPicking(79, { { 40'000'000, 30'000'000 }, { 7'000'000, 5'000'000 } });
    EXPECT_EQ(GetBeepCount(), Beeps + 1);
    EXPECT_FALSE(DumpHolds(DumpBoard(), Track));
    Undo();
    EXPECT_EQ(DumpBoard(), Before);
}

TEST_F(DeleteCommandsTest, ThreeTracksOfOneCommandAreUndoneOneByOne)
{
    std::vector<TTrack*> Tracks { Track };
    for (TCoord Y : { 10'000'000, 12'000'000 }) {
        TTrack T = *Track;
        // The copied record still carries the list links of Track. They are cleared before the
        // copy is added as a record of its own.
        T.Next = T.Prev = nullptr;
        T.Y1 = T.Y2 = Y;
        Tracks.push_back(AddTrack(T));
    }
    std::vector<std::string> States { DumpBoard() };
    PostCommand(79);
    for (TTrack* T : Tracks)
        Click(8'000'000, T->Y1);
    Cancel();
    Pump();
    for (TTrack* T : Tracks)
        EXPECT_FALSE(DumpHolds(DumpBoard(), T));
    // Undo works from the last delete back. After the first pass (I = 2) just Tracks[2] is on the
    // board again, after the second Tracks[1] and Tracks[2], after the third all three.
    for (int I = 2; I >= 0; --I) {
        Undo();
        const std::string Now = DumpBoard();
        for (int K = 0; K < 3; ++K)
            EXPECT_EQ(DumpHolds(Now, Tracks[K]), K >= I) << "after undoing down to track " << I;
    }
    EXPECT_EQ(DumpBoard(), States[0]);
}

TEST_F(DeleteCommandsTest, DeletingAComponentTakesItsNetAndRoutedCopperAlongAndOneUndoBringsAllBack)
{
    Track->Net = Net;
    // The track is routed for the connection of U1's net. This is what makes it leave with the
    // component; a track that merely lies on the net would stay.
    Track->RouteConnection = Net->ConnectionList;
    MarkConnectionRouted(Net->ConnectionList, 1);
    const std::string Before = DumpBoard();
    RunPicking(DeleteComponentCommand, { { 20'000'000, 20'000'000 } });
    // Both pins of N1 belong to U1. With no node left the net goes too, and as it was the one net
    // on the board the list is empty.
    EXPECT_EQ(GetBoardNetList(), nullptr);
    EXPECT_EQ(GetBoardComponentList(), nullptr);
    EXPECT_FALSE(DumpHolds(DumpBoard(), Track));
    Undo();
    EXPECT_EQ(DumpBoard(), Before);
    // The same record has to come back, not a copy, since other records hold its address.
    ASSERT_EQ(GetBoardNetList(), Net);
    EXPECT_NE(Net->ConnectionList, nullptr);
}

TEST_F(DeleteCommandsTest, ComponentsSharingANetAreDeletedAndUndoneWithTheNetListedOnce)
{
    ShareNetWithSecondComponent();
    // Both nodes are remembered now, because the delete clears SourceNode and the test has to
    // recognise the same records after Undo.
    TNode* U21 = Net->TerminalNode;
    TNode* U11 = Net->SourceNode;
    const std::string Before = DumpBoard();
    const std::string Nets = NetSummary();

    RunPicking(DeleteComponentCommand, { { 20'000'000, 20'000'000 } });
    // N1 keeps its pin U2-1 and N2 is not touched, so both nets stay. A net linked in twice would
    // give -1 here.
    ASSERT_EQ(NetListLength(), 2);
    EXPECT_EQ(Net->NodeList, U21) << "U2-1 keeps N1 on the board";
    EXPECT_EQ(Net->NodeList->Next, nullptr);
    EXPECT_EQ(Net->SourceNode, nullptr) << "U1-1 left the board";
    EXPECT_EQ(Net->TerminalNode, U21);
    EXPECT_EQ(Track->Net, Net);
    EXPECT_EQ(DanglingReferences(), 0);

    RunPicking(DeleteComponentCommand, { { 20'000'000, 27'000'000 } });
    // U2 held the last pin of both nets, so both leave the board with it.
    ASSERT_EQ(NetListLength(), 0);
    // The track itself stays, as it was routed for no connection. Only its net reference is
    // cleared.
    EXPECT_EQ(Track->Net, nullptr) << "its net left the board";
    EXPECT_EQ(DanglingReferences(), 0);

    // The first round undoes the deletes and the second undoes the redone deletes. Both rounds end
    // with the two components deleted again.
    for (int Round = 0; Round < 2; ++Round) {
        SCOPED_TRACE(Round ? "after redoing both" : "after deleting both");
        Undo();
        ASSERT_EQ(NetListLength(), 2);
        EXPECT_EQ(DanglingReferences(), 0);
        Undo();
        ASSERT_EQ(NetListLength(), 2);
        EXPECT_EQ(DumpBoard(), Before);
        EXPECT_EQ(NetSummary(), Nets);
        EXPECT_EQ(Net->SourceNode, U11);
        Redo();
        Redo();
        ASSERT_EQ(NetListLength(), 0);
        EXPECT_EQ(DanglingReferences(), 0);
    }
    // Undone once and deleted again: the redo journal folds back and one more Undo still gives U2 back.
    Undo();
    RunPicking(DeleteComponentCommand, { { 20'000'000, 27'000'000 } });
    ASSERT_EQ(NetListLength(), 0);
    Undo();
    ASSERT_EQ(NetListLength(), 2);
    EXPECT_EQ(Net->NodeList, U21);
    EXPECT_EQ(DanglingReferences(), 0);
}

TEST_F(DeleteCommandsTest, AfterSaveAsNothingNamesADeletedComponentAndTheSavedNetsAreTheBoards)
{
    ShareNetWithSecondComponent();
    RunPicking(DeleteComponentCommand, { { 20'000'000, 20'000'000 } });
    // Save As empties the journal, which frees U1 and its nodes.
    SaveAs("AFTER");
    // While the journal held U1, a leftover pointer would still have found a live record. With the
    // journal empty a stale reference would point at freed memory, which makes the next check
    // count.
    ASSERT_TRUE(IsUndoListEmpty());
    EXPECT_EQ(DanglingReferences(), 0);
    // The net dialog of the track's net offers the node that is left, not the deleted U1-1.
    TInputScript* Script = TInputScript::Start();
    std::string Source;
    Script->WaitFor("CHANGE_NET");
    // Cancel button and pick cancel are handled in one step. The right click is queued while the
    // dialog is closing, so it is there when the command asks for the next point.
    Script->Do([this, &Source](HWindow D) {
        Source = GetDlgItemText(D, SourceNodeField);
        HWindow Button = GetDlgItem(D, IDCANCEL);
        SimulateMouse(Button, WM_LBUTTONDOWN, 4, 4);
        SimulateMouse(Button, WM_LBUTTONUP, 4, 4);
        // The next pick ends the command.
        Cancel();
    });
    PostCommand(ChangeNetCommand);
    Click(7'000'000, 5'000'000);
    Pump();
    EXPECT_TRUE(Script->Done());
    TInputScript::Stop(Script);
    // The delete cleared the net's SourceNode, as U1-1 was the source. The dialog falls back on
    // the remaining node.
    EXPECT_EQ(Source, "U2-1");

    const std::string Nets = NetSummary();
    Save();
    const std::filesystem::path File = Home / "AFTER.PCB";
    ASSERT_TRUE(std::filesystem::exists(File));
    EXPECT_EQ(SummaryOfFile(File), Nets);
}

TEST_F(DeleteCommandsTest, ClearingASelectedComponentUndoneAndRedoneSavesTheNetsInMemoryAndTheSameFileTwice)
{
    ShareNetWithSecondComponent();
    // Select Inside Area around U1 alone, then Edit > Clear.
    PostCommand(SelectInsideAreaCommand);
    // The area from (16'000'000, 19'000'000) to (24'000'000, 23'000'000) holds the pads of U1 at X
    // 18'000'000 and 22'000'000 and its designator. U2 lies at Y 27'000'000, outside.
    Click(16'000'000, 19'000'000);
    Click(24'000'000, 23'000'000);
    Pump();
    ASSERT_TRUE(IsPrimitiveSelected(Comp));
    PostCommand(ClearCommand);
    Pump();
    ASSERT_EQ(GetBoardComponentList()->Next, nullptr) << "U2 is left";
    // Undo and Redo before the save make sure that it is the redone state, not just the first
    // clear, that is written correctly.
    Undo();
    ASSERT_EQ(NetListLength(), 2);
    Redo();
    ASSERT_EQ(NetListLength(), 2);
    EXPECT_EQ(DanglingReferences(), 0);
    const std::string Nets = NetSummary();

    SaveAs("CLEARED");
    const std::filesystem::path File = Home / "CLEARED.PCB";
    const std::string First = ReadAll(File);
    MarkBoardModified();
    Save();
    EXPECT_EQ(ReadAll(File), First) << "no edit between the two saves";
    EXPECT_EQ(SummaryOfFile(File), Nets);
}

TEST_F(DeleteCommandsTest, ClearOfManyComponentsOnTheRoutedReferenceBoardIsUndoneRedoneAndSaved)
{
    // The reference board lies outside the source tree, so the test is skipped where it has not
    // been provided.
    const std::filesystem::path Reference = std::filesystem::path(KDX_SOURCE_DIR) / "../shared/boards/n1000-routed.pcb";
    if (!std::filesystem::exists(Reference))
        GTEST_SKIP() << Reference << " is not here";
    PostCommand(FileNewCommand);
    Pump();
    bool ViewRestored = false;
    ASSERT_EQ(LoadBoardFile(Reference.string(), ViewRestored), lr_Loaded);
    const std::string Loaded = NetSummary();
    int Selected = 0;
    ForEachComponent([&](TComponent* C) {
        // The first 24 components in list order are taken. That is enough for nets shared among
        // several deleted components, which a single delete would not exercise.
        if (Selected < 24) {
            SelectComponentWithPrimitives(C);
            ++Selected;
        }
    });
    PostCommand(ClearCommand);
    Pump();
    const std::string Cleared = NetSummary();
    EXPECT_EQ(DanglingReferences(), 0);
    Undo();
    // Checked with ASSERT before the summary is built, since walking a net list that runs in a
    // circle would not come to an end.
    ASSERT_NE(NetListLength(), -1);
    EXPECT_EQ(NetSummary(), Loaded);
    Redo();
    ASSERT_NE(NetListLength(), -1);
    EXPECT_EQ(NetSummary(), Cleared);
    EXPECT_EQ(DanglingReferences(), 0);

    SaveAs("N1000");
    EXPECT_EQ(SummaryOfFile(Home / "N1000.PCB"), Cleared);
}

TEST_F(DeleteCommandsTest, CopperKeptForAPlanePadRoutesNoDeletedConnectionInMemoryOrInTheSavedFiles)
{
    // N1 gets U2's pads and their connection; the track and the via route U1-1 to U2-1, and U1-1 is
    // assigned to plane 1, so deleting U1 keeps them. Newest first, that connection is N1's number 1,
    // which after the delete is U2's connection.
    TComponent* U2 = MakeComponent("U2", 20'000'000, 27'000'000);
    TNode* U21 = AddNodeToList(Net->NodeList);
    TNode* U22 = AddNodeToList(Net->NodeList);
    U21->Component = U22->Component = U2;
    U21->Pad = FindPadByName(U2, "1"), U22->Pad = FindPadByName(U2, "2");
    U21->Pad->Net = U22->Pad->Net = Net;
    TConnection* Kept = AddConnectionToList(Net->ConnectionList);
    Kept->Node1 = U21, Kept->Node2 = U22, Kept->Flags = cf_Shown;
    // New nodes stand in front, so the list runs U2-2, U2-1 and then the nodes of U1. Two steps
    // from the head lead to the first node of U1, which the next line confirms.
    auto* U1Plane = static_cast<TNode*>(Net->NodeList->Next->Next);
    ASSERT_EQ(U1Plane->Component, Comp);
    // Codes count three to a plane, and the third means that the pad belongs to the plane without
    // a connection of its own. Code 3 is therefore plane 1 in that form.
    U1Plane->Pad->PlaneConnection = 3;
    TConnection* Routed = AddConnectionToList(Net->ConnectionList);
    Routed->Node1 = U1Plane, Routed->Node2 = U21, Routed->Flags = cf_Shown;
    MarkConnectionRouted(Routed, 1);
    Track->Net = Via->Net = Net;
    Track->RouteConnection = Via->RouteConnection = Routed;
    // Saving now gives the board a file name, so the later Save needs no dialog. It also empties
    // the journal, so the delete is the first step that can be undone.
    SaveAs("PLANE");
    const std::string Before = DumpBoard();

    RunPicking(DeleteComponentCommand, { { 20'000'000, 20'000'000 } });
    ASSERT_EQ(GetBoardComponentList(), U2);
    ASSERT_TRUE(DumpHolds(DumpBoard(), Track));
    // The copper stays because of the plane pad, but its connection has left the board with U1.
    // The reference has to be null and must not slip to U2's connection, which takes over the same
    // number in the list.
    EXPECT_EQ(Track->RouteConnection, nullptr);
    EXPECT_EQ(Via->RouteConnection, nullptr);
    EXPECT_EQ(Track->Net, Net);
    EXPECT_EQ(DanglingReferences(), 0);
    const std::string Routes = RouteSummary();
    Save();
    EXPECT_EQ(SummaryOfFile(Home / "PLANE.PCB", RouteSummary), Routes);

    Undo();
    EXPECT_EQ(DumpBoard(), Before);
    Redo();
    EXPECT_EQ(RouteSummary(), Routes);
    SaveTextCopy("PLANETXT");
    // The text copy is checked for routes as well as nets, as the connection number has to come
    // out right in this format too.
    EXPECT_EQ(SummaryOfFile(Home / "PLANETXT.PCB", RouteSummary), Routes);
    EXPECT_EQ(SummaryOfFile(Home / "PLANETXT.PCB"), NetSummary());
}

// A connection from a plane pad keeps its copper when its other pin's component goes, but the virtual end a
// route left at that pin leaves with the pin: kept, it would stand for a node that is off the board.
TEST_F(DeleteCommandsTest, APlanePadsPartlyRoutedConnectionTakesItsVirtualEndAlongWithTheComponent)
{
    TComponent* U2 = MakeComponent("U2", 20'000'000, 27'000'000);
    TNode* U21 = AddNodeToList(Net->NodeList);
    U21->Component = U2, U21->Pad = FindPadByName(U2, "1");
    U21->Pad->Net = Net;
    U21->Pad->PlaneConnection = 3;
    TNode* U1Pin = nullptr;
    // The loop does not stop at the first match, so it ends on the last node of U1 in the list.
    // Either pin would serve.
    for (TNode* N = Net->NodeList; N; N = static_cast<TNode*>(N->Next))
        if (N->Component == Comp)
            U1Pin = N;
    ASSERT_NE(U1Pin, nullptr);
    TConnection* Line = AddConnectionToList(Net->ConnectionList);
    Line->Node1 = U21, Line->Node2 = U1Pin, Line->Flags = cf_Shown;
    // Moves the U1 end of the line to a point between the two components, as a partly finished
    // route does. From then on Node2 of the line has a virtual pad in place of U1's pin, which the
    // ASSERT below confirms.
    MoveConnectionEnd(20'000'000, 24'000'000, TopLayer, Net, Line, false);
    TPad* Virtual = Line->Node2->Pad;
    ASSERT_TRUE(IsPadVirtual(Virtual));
    // Looks for the pad by its address and does not read it, so it may be asked after the pad has
    // left the board.
    const auto OnBoard = [Virtual] {
        bool Found = false;
        ForEachPad([&](TPad* P) { Found = Found || P == Virtual; });
        return Found;
    };
    const std::string Before = DumpBoard();

    RunPicking(DeleteComponentCommand, { { 20'000'000, 20'000'000 } });
    ASSERT_EQ(GetBoardComponentList(), U2);
    EXPECT_FALSE(OnBoard());
    // Just the findings that mention a virtual pad matter here. Others may come from the way the
    // board was put together by hand.
    for (const std::string& F : CheckBoardInvariants(CurrentBoard))
        EXPECT_EQ(F.find("virtual"), std::string::npos) << F;
    Undo();
    EXPECT_EQ(DumpBoard(), Before);
    EXPECT_TRUE(OnBoard());
    Redo();
    EXPECT_FALSE(OnBoard());
    // A second Undo after the Redo shows that the virtual pad survives the whole round and not
    // merely the first step back.
    Undo();
    EXPECT_EQ(DumpBoard(), Before);
}

TEST_F(DeleteCommandsTest, PrimitivesOfALockedComponentAreRefused)
{
    TTrack T;
    T.Layer = TopLayer, T.X1 = 18'000'000, T.Y1 = 18'000'000, T.X2 = 22'000'000, T.Y2 = 18'000'000;
    T.Width = 100'000, T.Component = Comp;
    // The track becomes part of U1 and is not a free one, so the lock applies to it. It runs below
    // the pads, where a click meets nothing else.
    InsertComponentTrack(NewTrack(T), Comp);
    UpdateComponentExtents(Comp);
    Comp->PrimitivesLocked = 1;
    const std::string Before = DumpBoard();
    RunPicking(79, { { 20'000'000, 18'000'000 } });
    EXPECT_EQ(DumpBoard(), Before);
    EXPECT_EQ(Boxes, (std::vector<std::string> { "Component's Primitives are Locked" }));
    // The same click is repeated without the lock. This proves that the refusal came from the lock
    // and not from a missed pick.
    Comp->PrimitivesLocked = 0;
    RunPicking(79, { { 20'000'000, 18'000'000 } });
    EXPECT_NE(DumpBoard(), Before);
    Undo();
    EXPECT_EQ(DumpBoard(), Before);
}

TEST_F(DeleteCommandsTest, TheConfirmationKeepsTheViaOnNoAndDeletesOnYes)
{
    SessionSettings->QuestionDelete = 1;
    Answer = IDNO;
    RunPicking(80, { { 15'000'000, 5'000'000 } });
    EXPECT_TRUE(DumpHolds(DumpBoard(), Via));
    // One box after the first run. The list is compared before the second run, which asks again.
    EXPECT_EQ(Boxes, (std::vector<std::string> { "Confirm Delete Item" }));
    Answer = IDYES;
    RunPicking(80, { { 15'000'000, 5'000'000 } });
    EXPECT_FALSE(DumpHolds(DumpBoard(), Via));
}

TEST_F(DeleteCommandsTest, DeletingADesignatorHidesItAndUndoShowsItAgain)
{
    TStringPrim* D = Comp->DesignatorString;
    // The click lies just inside the text, up and right of its reference point. The designator is
    // part of its component, so a delete switches off its display and leaves the record in place.
    RunPicking(90, { { D->X + 100'000, D->Y + 100'000 } });
    EXPECT_EQ(Comp->DesignatorShown, 0);
    EXPECT_EQ(GetBoardComponentList(), Comp);
    Undo();
    EXPECT_EQ(Comp->DesignatorShown, 1);
}

TEST_F(DeleteCommandsTest, TheChoiceListMapsItsRowToTheComponentWhateverTheDesignators)
{
    // Three components on one spot whose designators agree in their first 8 characters.
    std::vector<TComponent*> Stack;
    // Made in the order 3, 1, 2, so that neither the order of creation nor its reverse matches the
    // sorted list.
    for (const char* Name : { "RESISTOR_NETWORK_3", "RESISTOR_NETWORK_1", "RESISTOR_NETWORK_2" })
        Stack.push_back(MakeComponent(Name, 30'000'000, 25'000'000));
    std::vector<std::string> Shown;
    TInputScript* Script = TInputScript::Start();
    Script->WaitFor("INFO");
    Script->Do([&](HWindow D) {
        for (int I = 0; I < GetDlgItemCount(D, 101); ++I)
            Shown.push_back(GetDlgItemString(D, 101, I));
        // Rows count from 0, so this is the second row, RESISTOR_NETWORK_2. It was made last and
        // is therefore Stack[2].
        SetDlgItemCurSel(D, 101, 1);
    });
    // OK, then the right click that ends the command once the list is gone (the pick loop asks again).
    Script->Do([&](HWindow D) {
        HWindow Button = GetDlgItem(D, IDOK);
        SimulateMouse(Button, WM_LBUTTONDOWN, 4, 4);
        SimulateMouse(Button, WM_LBUTTONUP, 4, 4);
        PostMessage(Window, WM_RBUTTONUP, 0, 0);
    });
    PostCommand(74);
    Click(30'000'000, 25'000'000);
    Pump();
    EXPECT_TRUE(Script->Done());
    TInputScript::Stop(Script);
    EXPECT_EQ(Shown, (std::vector<std::string> { "RESISTOR_NETWORK_1", "RESISTOR_NETWORK_2", "RESISTOR_NETWORK_3" }));
    // Had the row been matched by the first 8 characters, "RESISTOR", any of the three could have
    // gone. Hence both of the others are checked as well.
    const std::string After = DumpBoard();
    EXPECT_TRUE(DumpHolds(After, Stack[0]));
    EXPECT_FALSE(DumpHolds(After, Stack[2])) << "the second row is RESISTOR_NETWORK_2";
    EXPECT_TRUE(DumpHolds(After, Stack[1]));
}

TEST_F(DeleteCommandsTest, ClickToIdentifyNamesTheNetUnderTheCursor)
{
    Track->Net = Net;
    PostCommand(205);
    Click(7'000'000, 5'000'000);
    // Cancelled where it was clicked: a cancel too leaves the pick point at the cursor.
    const int PX = static_cast<int>((7'000'000 - ViewLow) / Pixel), PY = Height - (5'000'000 - ViewLow) / Pixel;
    // The pixel is worked out by hand: 60 from the left and 40 up from Height. The window counts
    // rows downward while board Y runs upward.
    SimulateMouse(Window, WM_RBUTTONDOWN, PX, PY);
    SimulateMouse(Window, WM_RBUTTONUP, PX, PY);
    Pump();
    EXPECT_EQ(LastPickX, 7'000'000);
    EXPECT_EQ(LastPickY, 5'000'000);
    // The net is looked up at the last pick point, which is why the cancel had to happen on the
    // track.
    EXPECT_EQ(GetNetAtPick(false), Net);
    EXPECT_EQ(GetStatusMessage(), "");
}

TEST_F(DeleteCommandsTest, UnrouteNetTakesItsCopperAndFreePadsAndUndoPutsThemBack)
{
    TConnection* Conn = Net->ConnectionList;
    Track->Net = Via->Net = Arc->Net = Pad->Net = Net;
    Track->RouteConnection = Conn;
    MarkConnectionRouted(Conn, 1);
    // A routed connection is off the ratsnest. The flag is cleared here so that its return after
    // the unroute proves something.
    Conn->Flags &= static_cast<std::uint8_t>(~cf_Shown);
    TTrack Other = *Track;
    Other.Next = Other.Prev = nullptr;
    // The copy still carries Track's RouteConnection but has no net. That it stays shows that
    // UnrouteNet picks copper by its net.
    Other.Net = nullptr, Other.Y1 = Other.Y2 = 30'000'000;
    TTrack* Foreign = AddTrack(Other);
    const std::string Before = DumpBoard();
    UnrouteNet(Net);
    const std::string After = DumpBoard();
    for (const void* Gone : std::initializer_list<const void*> { Track, Via, Arc, Pad })
        EXPECT_FALSE(DumpHolds(After, Gone));
    EXPECT_TRUE(DumpHolds(After, Foreign));
    EXPECT_TRUE(DumpHolds(After, Fill));
    EXPECT_FALSE(IsConnectionRouted(Conn));
    EXPECT_TRUE(Conn->Flags & cf_Shown);
    // UnrouteNet opens its own undo group and names it after the net, so the test needs no
    // BeginUndoGroup.
    EXPECT_EQ(GetUndoGroupName(GetBoardUndoList()), "Unroute N1");
    Undo();
    const std::string Undone = DumpBoard();
    EXPECT_TRUE(IsConnectionRouted(Conn));
    for (const void* Back : std::initializer_list<const void*> { Track, Via, Arc, Pad })
        EXPECT_TRUE(DumpHolds(Undone, Back));
}

TEST_F(DeleteCommandsTest, AfterUnrouteAllAConnectionBetweenTwoPlanePadsCountsAsRouted)
{
    TConnection* Conn = Net->ConnectionList;
    for (TPad* P = Comp->PadList; P; P = static_cast<TPad*>(P->Next))
        P->PlaneConnection = 4; // plane 2, relief
    Track->Net = Net;
    BeginUndoGroup("Unroute All");
    UnrouteAll();
    EXPECT_FALSE(DumpHolds(DumpBoard(), Track));
    // Both pads connect to plane 2, so the plane joins them without any track and the connection
    // has nothing left to route.
    EXPECT_TRUE(IsConnectionRouted(Conn));
    EXPECT_FALSE(Conn->Flags & cf_Shown);
    // A pad whose end no longer reaches the plane brings the ratsnest back.
    Comp->PadList->PlaneConnection = 6;
    UnrouteAll();
    EXPECT_FALSE(IsConnectionRouted(Conn));
    EXPECT_TRUE(Conn->Flags & cf_Shown);
}

TEST_F(DeleteCommandsTest, DuplicatesLeaveTheBoardAroundOutputAndComeBack)
{
    auto Copy = [](auto* R, auto Add) {
        auto C = *R;
        C.Next = C.Prev = nullptr;
        return Add(C);
    };
    Copy(Track, AddTrack);
    TTrack Wider = *Track;
    Wider.Next = Wider.Prev = nullptr;
    // One unit wider is enough to make it a different track, even though both lie on the same
    // line.
    Wider.Width += 1;
    TTrack* Back = AddTrack(Wider);
    Copy(Via, AddVia);
    Copy(Arc, AddArc);
    const std::string Before = DumpBoard();
    struct TCase {
        bool On;
        int Removed;
    };
    // The three expected are the copies of the track, the via and the arc. With the preference off
    // nothing is taken away, and restoring then has to be harmless.
    for (const TCase C : { TCase { false, 0 }, TCase { true, 3 } }) {
        SCOPED_TRACE(C.On ? "preference on" : "preference off");
        SessionSettings->RemoveDuplicatesOnOutput = C.On;
        RemoveDuplicatePrimitives();
        EXPECT_EQ(RemovedDuplicateCount(), C.Removed);
        EXPECT_EQ(IsBoardBusy(), C.On) << "no auto-backup while the board is short of its duplicates";
        EXPECT_TRUE(DumpHolds(DumpBoard(), Back)) << "a wider track on the same centre line is no duplicate";
        // An abort during output must not stop the restoring, or the board would stay short of its
        // duplicates. The flag is cleared in the process.
        AbortRequested = true;
        RestoreDuplicatePrimitives();
        EXPECT_FALSE(AbortRequested);
        EXPECT_FALSE(IsBoardBusy());
        EXPECT_EQ(RemovedDuplicateCount(), 0);
        EXPECT_EQ(DumpBoard(), Before);
    }
}

// Many copies of a few lines in one bucket, interleaved: the first of each line in list order stays.
TEST_F(DeleteCommandsTest, InterleavedDuplicatesLeaveTheFirstOfEachLineAndAllComeBack)
{
    constexpr int Lines = 25, Made = 400;
    // A fixed seed gives the same sequence in each run, so a failure can be repeated.
    std::mt19937 Rng(7);
    for (int I = 0; I < Made; ++I) {
        const int K = static_cast<int>(Rng() % Lines);
        TTrack T;
        // K alone decides position and width, so two tracks with the same K are duplicates. K runs
        // from 0 to 24, which spreads the lines over 240'000 units in Y.
        T.X1 = 5'000'000, T.X2 = 5'500'000, T.Y1 = T.Y2 = 5'000'000 + K * 10'000, T.Layer = TopLayer;
        T.Width = 100'000 + K % 3;
        AddTrack(T);
    }
    // Equal angles whose bits differ are still duplicates.
    TArc Minus = *Arc;
    Minus.Next = Minus.Prev = nullptr;
    // 0 and -0.0 compare equal but differ in their bits, so a comparison of raw memory would miss
    // this pair. With another start angle it would be a plain copy.
    Minus.StartAngle = Arc->StartAngle == 0 ? -0.0 : Arc->StartAngle;
    AddArc(Minus);
    const auto Key = [](const TTrack* T) { return std::make_tuple(T->X1, T->Y1, T->X2, T->Y2, T->Width); };
    // Goes through the buckets in list order and keeps the tracks that end at X 5'500'000. The
    // fixture's own track starts at the same X but ends at 10'000'000 and is left out.
    const auto MineInListOrder = [] {
        std::vector<TTrack*> Mine;
        for (int B = 0; B < TrackBucketCount; ++B)
            for (TTrack* T = GetHorizontalTrackList(B, TopLayer); T; T = static_cast<TTrack*>(T->Next))
                if (T->X1 == 5'000'000 && T->X2 == 5'500'000)
                    Mine.push_back(T);
        return Mine;
    };
    std::vector<TTrack*> Firsts;
    for (TTrack* T : MineInListOrder())
        if (std::none_of(Firsts.begin(), Firsts.end(), [&](TTrack* F) { return Key(F) == Key(T); }))
            Firsts.push_back(T);
    // The counts below hold only if each of the 25 lines was drawn at least once. With 400 draws
    // this is confirmed here instead of assumed.
    ASSERT_EQ(Firsts.size(), std::size_t(Lines));
    const std::string Before = DumpBoard();
    SessionSettings->RemoveDuplicatesOnOutput = true;
    RemoveDuplicatePrimitives();
    // 400 - 25 + 1 = 376: 375 tracks, since one of each line stays, and the one arc.
    EXPECT_EQ(RemovedDuplicateCount(), Made - Lines + 1);
    // Compares addresses and order, so keeping a later copy of a line would fail even though it
    // looks the same.
    EXPECT_EQ(MineInListOrder(), Firsts);
    RestoreDuplicatePrimitives();
    EXPECT_EQ(DumpBoard(), Before);
}

// The hit tests against a search point.
TEST(PickHitTests, TracksArcsAndFills)
{
    TTrack Diagonal;
    Diagonal.X1 = 0, Diagonal.Y1 = 0, Diagonal.X2 = 1000, Diagonal.Y2 = 1000, Diagonal.Width = 10;
    TTrack Falling = Diagonal;
    Falling.Y1 = 1000, Falling.Y2 = 0;
    TTrack Skew = Diagonal;
    Skew.X2 = 2000;
    TTrack Dot = Diagonal;
    Dot.X2 = Dot.X1, Dot.Y2 = Dot.Y1;
    struct TCase {
        const TTrack* Track;
        TCoord X, Y;
        bool Exact;
    };
    // The width of 10 plays no part: (500, 501) misses the diagonal. The point (1001, 1001) is on
    // its line but past its end. The skew track is found at its end but not at its midpoint, and a
    // track of no length is not found at all.
    const TCase Cases[] = {
        { &Diagonal, 500, 500, true },
        { &Diagonal, 500, 501, false },
        { &Diagonal, 1001, 1001, false },
        { &Falling, 300, 700, true },
        { &Falling, 300, 300, false },
        { &Skew, 1000, 500, false },
        { &Skew, 2000, 1000, true },
        { &Dot, 0, 0, false },
    };
    for (const TCase& C : Cases) {
        SetPickPoint(C.X, C.Y);
        EXPECT_EQ(IsPointOnTrackExactly(C.Track), C.Exact) << C.X << "," << C.Y;
    }
    PickLayer = MultiLayer;
    TFill F;
    F.X1 = 0, F.Y1 = 0, F.X2 = 100, F.Y2 = 50;
    // The far corner itself still counts as inside; one unit further, 101, does not.
    SetPickPoint(100, 50);
    EXPECT_TRUE(IsPointInFill(&F));
    SetPickPoint(101, 50);
    EXPECT_FALSE(IsPointInFill(&F));
    // With MultiLayer set above, the layer did not matter. With a single layer set, a fill on
    // another layer is not hit even at its centre.
    PickLayer = 2;
    SetPickPoint(50, 25);
    EXPECT_FALSE(IsPointInFill(&F)) << "the fill lies on layer 1";
    // PickLayer is global, so it is set back for whatever runs afterwards.
    PickLayer = TopLayer;
}

} // namespace

TEST_F(DeleteCommandsTest, ConnectionsAreHiddenAndShownByBoardComponentNetNameAndSelection)
{
    TConnection* Conn = Net->ConnectionList;
    struct TStep {
        int Command;
        std::vector<std::pair<TCoord, TCoord>> Clicks;
        bool Shown;
    };
    // Each hide is followed by the matching show, so every step starts from the opposite state and
    // a command that does nothing is noticed.
    const TStep Steps[] = {
        { 130, {}, false }, // Hide All
        { 508, {}, true }, // Show All
        { 134, { { 20'000'000, 20'000'000 } }, false }, // Hide On Component
        { 512, { { 20'000'000, 20'000'000 } }, true },
        { 136, { { 20'000'000, 20'000'000 } }, false }, // the nets of a component
        { 514, { { 20'000'000, 20'000'000 } }, true },
    };
    for (const TStep& S : Steps) {
        SCOPED_TRACE(S.Command);
        // The board-wide commands take effect at once and ask for no point, so there is no pick
        // loop to cancel.
        if (S.Clicks.empty()) {
            PostCommand(S.Command);
            Pump();
        } else {
            RunPicking(S.Command, S.Clicks);
        }
        EXPECT_EQ(IsConnectionShown(Conn), S.Shown);
    }
    // These two commands work on the selection, so U1 is selected first and no click is needed.
    SelectPrimitive(Comp);
    PostCommand(133);
    Pump();
    EXPECT_FALSE(IsConnectionShown(Conn));
    PostCommand(511);
    Pump();
    EXPECT_TRUE(IsConnectionShown(Conn));
    // By name, and by the list that "?" opens; a name that is no net asks again.
    RunWithNetNames(137, { "N1" });
    EXPECT_FALSE(IsConnectionShown(Conn));
    // The first question offers "?", the second the refused name. The "?" answer then takes N1
    // from the list, as it is the only net.
    EXPECT_EQ(RunWithNetNames(515, { "NOSUCH", "?" }), (std::vector<std::string> { "?", "NOSUCH" }));
    EXPECT_TRUE(IsConnectionShown(Conn));
    EXPECT_EQ(Boxes, (std::vector<std::string> { "Net Name Not Found" }));
    EXPECT_TRUE(IsUndoGroupEmpty(GetBoardUndoList())) << "display state is not recorded";
}

TEST_F(DeleteCommandsTest, NetlistLengthAddsTheUnroutedConnectionsInTheBoardsUnit)
{
    // The two pads lie 400 mil apart: 0.400 inches, or 10 whole millimetres.
    SetBoardImperialUnits(true);
    PostCommand(206);
    Pump();
    SetBoardImperialUnits(false);
    PostCommand(206);
    Pump();
    // A routed connection no longer counts, and as it was the only one the total drops to zero.
    // The 400 mil before that are 10.16 mm, shown as 0.010 m.
    MarkConnectionRouted(Net->ConnectionList, 1);
    PostCommand(206);
    Pump();
    EXPECT_EQ(Boxes,
        (std::vector<std::string> { "Total Connection Length:   0.400 inches", "Total Connection Length:   0.010 m",
            "Total Connection Length:   0.000 m" }));
}

TEST_F(DeleteCommandsTest, OptimizeNetsOnComponentRebuildsItsNetsInTheComponentsGroup)
{
    // A second, redundant connection between the same two pads is optimised away.
    TConnection* First = Net->ConnectionList;
    TConnection* Extra = AddConnectionToList(Net->ConnectionList);
    // The ends are swapped against the first connection, so the redundancy has to be seen from the
    // pins and not from equal records.
    Extra->Node1 = First->Node2;
    Extra->Node2 = First->Node1;
    Extra->Flags = cf_Shown;
    const std::string Before = DumpBoard();
    RunPicking(212, { { 20'000'000, 20'000'000 } });
    EXPECT_EQ(GetUndoGroupName(GetBoardUndoList()), "Optimize Nets on U1");
    ASSERT_NE(Net->ConnectionList, nullptr);
    EXPECT_EQ(Net->ConnectionList->Next, nullptr);
    EXPECT_EQ(GetStatusMessage(), "");
    Undo();
    EXPECT_EQ(DumpBoard(), Before);
}

TEST_F(DeleteCommandsTest, UnroutingKeepsTheRoutedByCodeForUndoAndRedo)
{
    TConnection* Conn = Net->ConnectionList;
    // All three ways of unrouting reach the same connection, and each has to journal the RoutedBy
    // code along with the routed state.
    const std::vector<std::pair<const char*, std::function<void()>>> Cases {
        { "connection", [&] { UnrouteAndRedrawConnection(Conn); } },
        { "net", [&] { UnrouteNet(Net); } },
        { "component", [&] { UnrouteComponent(Comp); } },
    };
    for (const auto& [Name, Unroute] : Cases) {
        SCOPED_TRACE(Name);
        Track->Net = Net;
        Track->RouteConnection = Conn;
        // The code has to be something other than the usual 1, or an Undo that merely marks the
        // connection as routed would go unnoticed.
        MarkConnectionRouted(Conn, 2); // by the autorouter
        Conn->Flags &= static_cast<std::uint8_t>(~cf_Shown);
        const std::string Routed = DumpBoard();
        BeginUndoGroup("Unroute");
        Unroute();
        const std::string Unrouted = DumpBoard();
        EXPECT_FALSE(IsConnectionRouted(Conn));
        EXPECT_FALSE(DumpHolds(Unrouted, Track));
        Undo();
        EXPECT_EQ(DumpBoard(), Routed);
        EXPECT_EQ(Conn->RoutedBy, 2);
        Redo();
        EXPECT_EQ(DumpBoard(), Unrouted);
        // Leaves the copper on the board again for the next case, which sets up the same routed
        // state.
        Undo();
    }
}

TEST_F(DeleteCommandsTest, PlaneConnectAndReleaseAreUndoneAndRedoneFieldByField)
{
    // U1's second pad is a surface pad; U2's first pad joins the net, its connection routed by the
    // autorouter before the net goes onto the plane.
    TPad* Through = Comp->PadList;
    TPad* Surface = static_cast<TPad*>(Through->Next);
    Surface->Layer = TopLayer;
    TComponent* U2 = MakeComponent("U2", 30'000'000, 25'000'000);
    TNode* Node = AddNodeToList(Net->NodeList);
    Node->Component = U2, Node->Pad = U2->PadList, U2->PadList->Net = Net;
    TConnection* ToSurface = Net->ConnectionList;
    TConnection* ToU2 = AddConnectionToList(Net->ConnectionList);
    // Picks whichever end of the first connection holds the through pad, so the new connection
    // does not depend on the order of the nodes.
    ToU2->Node1 = ToSurface->Node1->Pad == Through ? ToSurface->Node1 : ToSurface->Node2, ToU2->Node2 = Node;
    MarkConnectionRouted(ToU2, 2);
    ClearConnectionShown(ToU2); // routed: off the ratsnest
    const std::string Before = DumpBoard();

    EXPECT_EQ(RunWithNetNames(258, { "N1" }, false), (std::vector<std::string> { "?" }));
    EXPECT_EQ(GetUndoGroupName(GetBoardUndoList()), "Connect Nets To Planes");
    struct TPadCode {
        TPad* Pad;
        int Connected, Released;
    };
    // Plane 2 with relief is code 4. The surface pad gets 6, belonging to the plane without a
    // connection, so its own connection stays unrouted. Releasing brings all three back to 0.
    const TPadCode Codes[] = { { Through, 4, 0 }, { Surface, 6, 0 }, { U2->PadList, 4, 0 } };
    for (const TPadCode& C : Codes)
        EXPECT_EQ(C.Pad->PlaneConnection, C.Connected) << C.Pad->Designator;
    EXPECT_EQ(Net->Layer, 24);
    EXPECT_EQ(Net->PlaneConnection, 1);
    EXPECT_FALSE(IsConnectionRouted(ToSurface)) << "a surface pad only belongs to the plane";
    EXPECT_TRUE(IsConnectionRouted(ToU2));
    // The plane now makes this connection and not the autorouter, so the old code 2 is dropped.
    // Undo has to bring it back, which the end of the test checks.
    EXPECT_EQ(ToU2->RoutedBy, 0);
    const std::string Connected = DumpBoard();

    RunWithNetNames(95, { "N1" }, false);
    EXPECT_EQ(GetUndoGroupName(GetBoardUndoList()), "Disconnect Nets to Planes");
    for (const TPadCode& C : Codes)
        EXPECT_EQ(C.Pad->PlaneConnection, C.Released) << C.Pad->Designator;
    EXPECT_EQ(Net->Layer, MultiLayer);
    EXPECT_EQ(Net->PlaneConnection, 1) << "kept for the next connection";
    EXPECT_FALSE(IsConnectionRouted(ToU2));
    EXPECT_TRUE(IsConnectionShown(ToU2));
    const std::string Released = DumpBoard();

    // Undo newest first, Redo oldest first: each lands on the very board it left.
    const std::string* Expected[] = { &Connected, &Before, &Connected, &Released, &Connected, &Before };
    const bool IsUndo[] = { true, true, false, false, true, true };
    // Starting from Released, two undos lead over Connected to Before, two redos lead back over
    // Connected to Released, and two more undos end at Before.
    for (int I = 0; I < 6; ++I) {
        SCOPED_TRACE(I);
        IsUndo[I] ? Undo() : Redo();
        EXPECT_EQ(DumpBoard(), *Expected[I]);
    }
    EXPECT_EQ(ToU2->RoutedBy, 2);
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(DeleteCommandsTest, APlaneSplitByAnotherNetLeavesItsPadsOutAndASecondNetIsReported)
{
    // N2 on U2, already on plane 1.
    TComponent* U2 = MakeComponent("U2", 30'000'000, 25'000'000);
    TNet* Other = AddNet();
    Other->Name = "N2";
    for (TPad* P = U2->PadList; P; P = static_cast<TPad*>(P->Next)) {
        TNode* N = AddNodeToList(Other->NodeList);
        N->Component = U2, N->Pad = P, P->Net = Other;
    }
    // ConnectNetToPlane is called without its command here, so the test opens the undo group and
    // sets RecordingSwitch around the call itself.
    BeginUndoGroup("Connect");
    RecordingSwitch = true;
    ConnectNetToPlane(Other, 2);
    RecordingSwitch = false;
    EXPECT_EQ(U2->PadList->PlaneConnection, 2);
    EXPECT_EQ(Other->PlaneConnection, 2);
    const std::string OtherOnPlane = DumpBoard();

    // Unsplit: N1 connects all the same, and the designer hears of N2.
    RunWithNetNames(257, { "N1" }, false);
    EXPECT_EQ(Comp->PadList->PlaneConnection, 1);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0], "The net: N2 was already connected to that plane. See: Plane Layers, Splitting");
    // Takes back N1's connection alone. N2 was connected in an earlier group and has to stay on
    // the plane.
    Undo();
    EXPECT_EQ(DumpBoard(), OtherOnPlane);

    // A region of N2 over U1's left pad splits the plane: that pad stays off, the other connects.
    TPad* Left = Comp->PadList->X < 20'000'000 ? Comp->PadList : static_cast<TPad*>(Comp->PadList->Next);
    TPad* Right = Left == Comp->PadList ? static_cast<TPad*>(Comp->PadList->Next) : Comp->PadList;
    TPolygon* Poly = nullptr;
    ASSERT_TRUE(AllocPolygonRecord(Poly));
    Poly->Layer = FirstPlaneLayer, Poly->Net = Other;
    // The region spans X 17'000'000 to 19'000'000 and Y 19'000'000 to 21'000'000. The left pad at
    // (18'000'000, 20'000'000) lies in its middle, the right one at X 22'000'000 well outside.
    Poly->X1 = 17'000'000, Poly->Y1 = 19'000'000, Poly->X2 = 19'000'000, Poly->Y2 = 21'000'000;
    Poly->VertexCount = 4;
    // The first corner is repeated behind the last to close the outline. VertexCount counts the
    // four corners without this repeat.
    Poly->Vertices[0] = Poly->Vertices[4] = { Poly->X1, Poly->Y1 };
    Poly->Vertices[1] = { Poly->X1, Poly->Y2 };
    Poly->Vertices[2] = { Poly->X2, Poly->Y2 };
    Poly->Vertices[3] = { Poly->X2, Poly->Y1 };
    ASSERT_TRUE(InsertPolygon(Poly));
    const std::string Split = DumpBoard();
    // The message about N2 from the first part would otherwise still be in the list.
    Boxes.clear();
    RunWithNetNames(91, { "N1" }, false);
    EXPECT_EQ(Left->PlaneConnection, 0);
    EXPECT_EQ(Right->PlaneConnection, 2);
    EXPECT_EQ(Boxes, (std::vector<std::string> { "Some pads weren't connected because of other split-planes" }));
    Undo();
    EXPECT_EQ(DumpBoard(), Split);
}

TEST_F(DeleteCommandsTest, EachPlaneCommandGivesItsPlaneAndConnectionKind)
{
    struct TCase {
        int Command;
        int PadCode;
        TLayer Layer;
        int NetConnection;
    };
    // A pad code is 3 * (plane - 1) plus the kind, 1 or 2, and the net's layer is 22 plus the
    // plane. Command 92 is plane 2 with kind 2: 3 + 2 = 5, on layer 24.
    const TCase Cases[] = { { 257, 1, 23, 1 }, { 91, 2, 23, 2 }, { 258, 4, 24, 1 }, { 92, 5, 24, 2 }, { 259, 7, 25, 1 },
        { 93, 8, 25, 2 }, { 260, 10, 26, 1 }, { 94, 11, 26, 2 } };
    const std::string Before = DumpBoard();
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Command);
        RunWithNetNames(C.Command, { "N1" }, false);
        for (TPad* P = Comp->PadList; P; P = static_cast<TPad*>(P->Next))
            EXPECT_EQ(P->PlaneConnection, C.PadCode);
        EXPECT_EQ(Net->Layer, C.Layer);
        EXPECT_EQ(Net->PlaneConnection, C.NetConnection);
        // Both pads of the net are on the same plane, so its connection counts as routed without
        // copper.
        EXPECT_TRUE(IsConnectionRouted(Net->ConnectionList));
        Undo();
        EXPECT_EQ(DumpBoard(), Before);
    }
}

TEST_F(DeleteCommandsTest, WithOnlineChecksTheTwoNetsOfAnUnsplitPlaneAreMarkedAndUndoClearsTheMarks)
{
    TComponent* U2 = MakeComponent("U2", 30'000'000, 25'000'000);
    TNet* Other = AddNet();
    Other->Name = "N2";
    TNode* N = AddNodeToList(Other->NodeList);
    N->Component = U2, N->Pad = U2->PadList, U2->PadList->Net = Other;
    RunWithNetNames(257, { "N2" }, false);
    // Switched on after N2 is connected, so that any marks found below come from the second
    // command.
    SessionSettings->OnlineDrc = 1;
    Boxes.clear();
    RunWithNetNames(91, { "N1" }, false);
    SessionSettings->OnlineDrc = 0;
    EXPECT_EQ(Boxes.size(), 1u);
    // The marks go to the pads of both nets on the plane, including the pad of N2 that was there
    // first.
    for (TPad* P : { Comp->PadList, static_cast<TPad*>(Comp->PadList->Next), U2->PadList })
        EXPECT_TRUE(HasPrimitiveDrcError(P));
    EXPECT_FALSE(HasPrimitiveDrcError(static_cast<TPad*>(U2->PadList->Next))) << "not on the plane";
    Undo();
    for (TPad* P : { Comp->PadList, U2->PadList })
        EXPECT_FALSE(HasPrimitiveDrcError(P));
    // Undo clears the marks on both nets but takes only N1 off the plane; N2 keeps its code 1 from
    // the earlier command.
    EXPECT_EQ(Comp->PadList->PlaneConnection, 0);
    EXPECT_EQ(U2->PadList->PlaneConnection, 1);
}
