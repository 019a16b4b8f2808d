// Netlist > Load through the frame: the question, the file, the options, the status dialog and the report
// with its viewer; a pattern replaced from an open library; Cancel and a damaged file leave the board as it
// was. Netlist > Export and Generate write their files, Generate opens its file in the viewer.
#include "tests/shell/frame_fixture.h"
#include "tests/shell/input_script.h"

#include "files/component_library.h"
#include "model/containers.h"
#include "model/extents.h"
#include "model/factory.h"
#include "model/primitive_access.h"
#include "model/session_settings.h"
#include "model/undo_journal.h"
#include "output/reports/report_format.h"
#include "platform/controls.h"
#include "platform/menu.h"
#include "resources/resource_script.h"
#include "tests/support/board_invariants.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Each test scripts its dialogs first, then posts a menu command and pumps messages, so the script
// answers the dialogs as they open. The fixture supplies a board with one component, one net, an
// undo entry and an open library, and records message boxes and viewer starts instead of showing
// or running anything. The tests then compare the board, the written files and those records with
// exact expectations. Global hooks changed in the setup are put back at teardown.
constexpr int NetlistLoadCommand = 207;
constexpr int NetlistExportCommand = 106;
constexpr int NetlistGenerateCommand = 178;

// Each entry is a program name followed by its arguments. The list outlives a test, so SetUp
// empties it.
std::vector<std::vector<std::string>> ViewerStarts;

bool RecordViewer(const std::string& Program, const std::vector<std::string>& Arguments, std::string&)
{
    std::vector<std::string> Start { Program };
    Start.insert(Start.end(), Arguments.begin(), Arguments.end());
    ViewerStarts.push_back(Start);
    // Returns true without starting a process, so the command carries on as after a real start.
    return true;
}

bool MenuHolds(HMenu Menu, int Command)
{
    for (int Position = 0; Position < GetMenuItemCount(Menu); ++Position) {
        if (HMenu Sub = GetSubMenu(Menu, Position)) {
            if (MenuHolds(Sub, Command))
                return true;
        } else if (GetMenuItemID(Menu, Position) == Command) {
            return true;
        }
    }
    return false;
}

std::string ReadFile(const std::filesystem::path& Path)
{
    // Binary mode keeps every carriage return, which the exact comparisons need. A file that
    // cannot be opened reads as an empty string, so a missing report shows up as a mismatch.
    std::ifstream In(Path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
}

class NetlistLoadCommandTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        OpenBoardWindow("LOAD.PCB", 0, 0, 400, 300);
        CurrentBoard->Title = (Home / "LOAD.PCB").string();
        // ReportHooks is global, so TearDown needs this copy to restore it for later tests.
        SavedHooks = ReportHooks;
        ReportHooks.StartViewer = RecordViewer;
        ViewerStarts.clear();
        SessionSettings->TextReportEditorName = "viewer";
        // Every box is answered Yes and its text kept in order, so a test can check both which
        // boxes came up and how many.
        SetMessageBoxResponder([this](MessageBoxKind, const std::string& Text, const std::string&) {
            Boxes.push_back(Text);
            return IDYES;
        });

        // U1 with two pads, pin 1 on the net OLD; its shape is also the library's pattern SO8.
        TComponent Record;
        CopyComponentDefaults(&Record);
        Record.Pattern = "DIP8";
        U1 = AddComponent(Record);
        TStringPrim S;
        CopyStringDefaults(&S);
        S.Text = "U1";
        U1->DesignatorString = NewString(S);
        S.Text = "OLD PART";
        U1->CommentString = NewString(S);
        // Pin 1 lies at X 1,000,000 and pin 2 at X 2,000,000; the tests that route between them
        // use these positions.
        for (const char* Name : { "1", "2" }) {
            TPad P;
            CopyPadDefaults(&P);
            P.Designator = Name;
            P.X = Name[0] == '1' ? 1'000'000 : 2'000'000;
            InsertComponentPad(NewPad(P), U1);
        }
        Old = AddNet();
        Old->Name = "OLD";
        Pin1()->Net = Old;
        TNode* N = AddNodeToList(Old->NodeList);
        N->Component = U1;
        N->Pad = Pin1();
        const std::string Library = (Home / "parts.LIB").string();
        ASSERT_TRUE(WriteNewLibraryFile(Library));
        TComponentLibrary* L = OpenComponentLibrary(Library);
        ASSERT_TRUE(L);
        // The same component is DIP8 on the board but SO8 in the library, so its pattern tells
        // whether a component came from the board or from a load. The library stays open until
        // TearDown.
        ASSERT_TRUE(WriteComponentToLibrary(L, U1, "SO8"));
        // Records a move without making one, just to have something in the undo list: a completed
        // load must empty the list and an abandoned one must keep it.
        BeginUndoGroup("Move Component");
        RecordMove(uo_Component, U1, 10, 0, 10, 0);
        // Comes last, since the steps above may mark the board modified.
        ClearBoardModified();
    }

    void TearDown() override
    {
        ReportHooks = SavedHooks;
        CloseAllComponentLibraries();
        FrameTest::TearDown();
    }

    // Works whichever end of the list a new pad is put at, but only while U1 has exactly these two
    // pads.
    TPad* Pin1() { return U1->PadList->Designator == "1" ? U1->PadList : static_cast<TPad*>(U1->PadList->Next); }

    void WriteNetlist(const std::string& Name, const std::string& Text)
    {
        std::ofstream(Home / Name, std::ios::binary) << Text;
    }

    // The board as the test made it, untouched.
    void ExpectBoardAsMade()
    {
        // Comparing pointers rather than names also catches a net or component replaced by an
        // equal one. The null Next checks show that nothing was added behind them.
        EXPECT_EQ(GetBoardNetList(), Old);
        EXPECT_EQ(Old->Next, nullptr);
        EXPECT_EQ(Pin1()->Net, Old);
        EXPECT_EQ(GetBoardComponentList(), U1);
        EXPECT_EQ(U1->Next, nullptr);
        EXPECT_EQ(U1->CommentString->Text, "OLD PART");
        EXPECT_FALSE(IsUndoListEmpty());
        EXPECT_FALSE(IsBoardModified());
    }

    TReportHooks SavedHooks;
    TComponent* U1 = nullptr;
    TNet* Old = nullptr;
    std::vector<std::string> Boxes;
};

TEST_F(NetlistLoadCommandTest, LoadsFromTheMenuWithStatusDialogReportAndViewer)
{
    HMenu Full = LoadMenuResource(1);
    ASSERT_TRUE(Full);
    for (int Command : { NetlistLoadCommand, NetlistExportCommand, NetlistGenerateCommand })
        EXPECT_TRUE(MenuHolds(Full, Command)) << Command;
    DestroyMenu(Full);

    // U1 and R1 use the library's SO8, while C9 asks for GONE, which the library lacks. The net
    // has a pin on each of the three, so the missing part is also met while nets are read.
    WriteNetlist("new.net",
        "[\nU1\nSO8\n74HC00\n\n\n\n]\n[\nR1\nSO8\n10K\n\n\n\n]\n[\nC9\nGONE\n1N\n\n\n\n]\n"
        "(\nVCC\nU1-1\nR1-2\nC9-1\n)\n");
    std::string Counts;
    TInputScript* Script = TInputScript::Start();
    Script->WaitFor("FILE_OPEN");
    Script->Type(100, (Home / "new.net").string());
    Script->Click(IDOK);
    Script->WaitFor("SETUP_NETLIST_LOAD");
    Script->Click(IDOK);
    Script->WaitFor("INFO_NETS_LOADED");
    // Runs while the status dialog is open, because its controls can't be read after the next
    // click closes it. The seven texts are joined with a blank after each.
    Script->Do([&](HWindow Dialog) {
        for (int Id = 101; Id <= 107; ++Id)
            Counts += GetDlgItemText(Dialog, Id) + " ";
    });
    Script->Click(IDOK);
    Script->WaitFor("GET_SAVE_AS_FILENAME");
    // The name is typed without an extension; the report is expected as load.REP.
    Script->Type(100, (Home / "load").string());
    Script->Click(IDOK);
    PostCommand(NetlistLoadCommand);
    Pump();
    EXPECT_TRUE(Script->Done());
    TInputScript::Stop(Script);

    EXPECT_EQ(Boxes, (std::vector<std::string> { "Netlist Already Loaded, Confirm Load" }));
    // Loaded, missing patterns, existing, nets, missing components, missing pins, alternatives.
    EXPECT_EQ(Counts, "2 1 0 1 1 0 0 ");
    ASSERT_TRUE(GetBoardNetList());
    EXPECT_EQ(GetBoardNetList()->Name, "VCC");
    int Components = 0;
    for (TComponent* C = GetBoardComponentList(); C; C = static_cast<TComponent*>(C->Next)) {
        ++Components;
        EXPECT_EQ(C->Pattern, "SO8");
        // U1 keeps its designator in the netlist but must be a new object, so the old pointer is
        // used for comparison only and not followed.
        EXPECT_NE(C, U1);
    }
    EXPECT_EQ(Components, 2);
    EXPECT_TRUE(IsUndoListEmpty());
    EXPECT_TRUE(IsBoardModified());
    const std::string Title = "Missing Designators From Netlist Load      : ";
    // Each rule is as long as its heading up to and including the blank after the colon, without
    // the count: 45 dashes for the first and 64 for the second. Names are padded with blanks.
    EXPECT_EQ(ReadFile(Home / "load.REP"),
        Title + "1\r\n" + std::string(Title.size(), '-') + "\r\nC9                  \r\n\r\n\r\n\r\n"
            + "Missing Library Patterns or Component Types From Netlist Load : 1\r\n" + std::string(64, '-')
            + "\r\nGONE                \r\n\r\n\r\n\r\n");
    EXPECT_EQ(ViewerStarts, (std::vector<std::vector<std::string>> { { "viewer", (Home / "load.REP").string() } }));
}

TEST_F(NetlistLoadCommandTest, CancelledOptionsAndADamagedFileLeaveTheBoardAsItWas)
{
    // The component and the net are well formed and stand before the bad track value of -10, so a
    // load that changed the board while reading would be caught.
    WriteNetlist("bad.net",
        "KESTRA NETLIST 2.0\n[\nDESIGNATOR\nU1\nFOOTPRINT\nSO8\nPARTTYPE\nNEW\n\n\n]\n"
        "(\nVCC\nU1-2\n)\n{\nVCC\nTRACK\n-10\n}\n");
    TInputScript* Script = TInputScript::Start();
    Script->WaitFor("FILE_OPEN");
    Script->Type(100, (Home / "bad.net").string());
    Script->Click(IDOK);
    Script->WaitFor("SETUP_NETLIST_LOAD");
    Script->Click(IDCANCEL);
    PostCommand(NetlistLoadCommand);
    Pump();
    EXPECT_TRUE(Script->Done());
    TInputScript::Stop(Script);
    ExpectBoardAsMade();

    // The same file again, now with the options accepted, so that the load gets as far as the bad
    // value.
    Script = TInputScript::Start();
    Script->WaitFor("FILE_OPEN");
    Script->Type(100, (Home / "bad.net").string());
    Script->Click(IDOK);
    Script->WaitFor("SETUP_NETLIST_LOAD");
    Script->Click(IDOK);
    PostCommand(NetlistLoadCommand);
    Pump();
    EXPECT_TRUE(Script->Done());
    TInputScript::Stop(Script);
    ExpectBoardAsMade();
    // Each of the two loads asks its confirmation first, since the old net is still there, which
    // puts the error third, at index 2.
    ASSERT_EQ(Boxes.size(), 3u);
    EXPECT_NE(Boxes[2].find("TRACK value out of range"), std::string::npos) << Boxes[2];
    EXPECT_TRUE(ViewerStarts.empty());
    // The entry from SetUp is still in the list because no load completed, and it refers to U1, so
    // it is dropped before the board is torn down.
    ClearUndoList();
}

// A connection routed part-way ends on a virtual pad; a load of the netlist again leaves none behind that
// stands for a node of the replaced nets.
TEST_F(NetlistLoadCommandTest, ALoadLeavesNoVirtualEndOfTheOldNetsBehind)
{
    TNode* Pin2 = AddNodeToList(Old->NodeList);
    Pin2->Component = U1;
    Pin2->Pad = static_cast<TPad*>(Pin1() == U1->PadList ? U1->PadList->Next : U1->PadList);
    Pin2->Pad->Net = Old;
    TConnection* C = AddConnectionToList(Old->ConnectionList);
    // Relies on the new node standing ahead of the pin 1 node in the list, so that Next reaches
    // pin 1.
    C->Node1 = static_cast<TNode*>(Pin2->Next);
    C->Node2 = Pin2;
    // X 1,500,000 is halfway between the pins, so this end lies on neither pad.
    MoveConnectionEnd(1'500'000, 0, TopLayer, Old, C, false);
    // The fixture's component as the editor keeps one, so that the whole board check applies.
    U1->DesignatorString->Component = U1->CommentString->Component = U1;
    UpdateComponentExtents(U1);
    // The board must pass the check before the load too, or a fault found afterwards could not be
    // put down to the load.
    ASSERT_EQ(DescribeBoardFaults(CheckBoardInvariants(CurrentBoard)), "");
    WriteNetlist("same.net", "(\nOLD\nU1-1\nU1-2\n)\n");
    TInputScript* Script = TInputScript::Start();
    Script->WaitFor("FILE_OPEN");
    Script->Type(100, (Home / "same.net").string());
    Script->Click(IDOK);
    Script->WaitFor("SETUP_NETLIST_LOAD");
    Script->Click(IDOK);
    Script->WaitFor("INFO_NETS_LOADED");
    Script->Click(IDOK);
    Script->WaitFor("GET_SAVE_AS_FILENAME");
    Script->Type(100, (Home / "same").string());
    Script->Click(IDOK);
    PostCommand(NetlistLoadCommand);
    Pump();
    EXPECT_TRUE(Script->Done());
    TInputScript::Stop(Script);
    ASSERT_TRUE(GetBoardNetList());
    EXPECT_NE(GetBoardNetList(), Old);
    EXPECT_EQ(DescribeBoardFaults(CheckBoardInvariants(CurrentBoard)), "");
    int Virtual = 0;
    // Goes over the pads of the whole board, since a leftover would not be reachable from the new
    // net.
    ForEachPad([&](TPad* P) { Virtual += IsPadVirtual(P) ? 1 : 0; });
    EXPECT_EQ(Virtual, 0);
}

TEST_F(NetlistLoadCommandTest, ExportWritesTheNetlistAndGenerateTracesTheCopper)
{
    TTrack T;
    CopyTrackDefaults(&T);
    // Spans the X positions of pins 1 and 2 and so joins them in copper, though the net OLD holds
    // pin 1 alone.
    T.X1 = 1'000'000;
    T.X2 = 2'000'000;
    T.Width = 100'000;
    T.Layer = TopLayer;
    AddTrack(T);
    for (const char* Name : { "exported", "generated" }) {
        TInputScript* Script = TInputScript::Start();
        Script->WaitFor("GET_SAVE_AS_FILENAME");
        Script->Type(100, (Home / Name).string());
        Script->Click(IDOK);
        // The first letter of the file name picks the command: "exported" runs Export and
        // "generated" runs Generate.
        PostCommand(Name[0] == 'e' ? NetlistExportCommand : NetlistGenerateCommand);
        Pump();
        EXPECT_TRUE(Script->Done());
        TInputScript::Stop(Script);
    }
    const std::string Component = "[\r\nU1\r\nDIP8\r\nOLD PART\r\n\r\n\r\n\r\n]\r\n";
    EXPECT_EQ(ReadFile(Home / "exported.NET"), Component + "(\r\nOLD\r\nU1-1\r\n)\r\n");
    // Export repeats the stored net, OLD with U1-1 only. Generate ignores it and finds both pins
    // joined by the track, under the new name NET1.
    EXPECT_EQ(ReadFile(Home / "generated.NET"), Component + "(\r\nNET1\r\nU1-2\r\nU1-1\r\n)\r\n");
    // One box for the two commands together, so Export must finish without a message.
    EXPECT_EQ(Boxes, (std::vector<std::string> { "Make Netlist Finished" }));
    EXPECT_EQ(
        ViewerStarts, (std::vector<std::vector<std::string>> { { "viewer", (Home / "generated.NET").string() } }));
    ClearUndoList();
}

} // namespace
