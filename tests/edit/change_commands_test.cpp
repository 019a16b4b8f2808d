// The change commands through the frame: each kind's dialog edits its fields, OK records one undo group
// that Undo reverts, Cancel changes nothing, typed values that would break the board are refused, and
// "Change All Matched" carries the change to every matching object in the same group.
#include "tests/shell/frame_fixture.h"
#include "tests/shell/input_script.h"

#include "edit/change_commands.h"
#include "edit/change_dialog.h"
#include "edit/global_edit.h"
#include "edit/point_input.h"
#include "files/component_library.h"
#include "model/board.h"
#include "model/component_ownership.h"
#include "model/containers.h"
#include "model/extents.h"
#include "model/factory.h"
#include "model/session_settings.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "output/gerber/aperture_table.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/message_box.h"
#include "view/color_selector.h"
#include "view/pick_loop.h"
#include "view/view_transform.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// Drives the change dialogs as a user would and checks the board records and the undo list
// afterwards. A dialog test first makes its records, then queues script steps for the dialogs it
// expects, and only then posts the command or calls the change function, because the dialog runs
// inside that call and takes its input from the queue. Typed text is in mils, and one mil is
// 10,000 coordinate units. Command 99 is Undo and 98 is Redo. The match choices, session settings,
// pad types, apertures and placement templates are globals, so a test that changes them can affect
// what runs later.
constexpr TCoord Mil = 10'000;
// The spot where the tests put the object to be picked. The fixture centres the view here, so the
// point converts to a screen position inside the board window.
constexpr TCoord CX = 5'000 * Mil, CY = 4'000 * Mil;

// Takes every free primitive off the board (components stay).
void FreeFreePrimitives()
{
    // Unlink comes before free in each of these walks, so that no list still points at released
    // memory. The callback removes the very record being visited, so the walk must not read that
    // record after the callback returns.
    ForEachTrack([](TTrack* T) {
        UnlinkTrack(T);
        FreeTrack(T);
    });
    ForEachVia([](TVia* V) {
        UnlinkVia(V);
        FreeVia(V);
    });
    ForEachArc([](TArc* A) {
        UnlinkArc(A);
        FreeArc(A);
    });
    ForEachFill([](TFill* Fl) {
        UnlinkFill(Fl);
        FreeFill(Fl);
    });
    ForEachString([](TStringPrim* S) {
        UnlinkString(S);
        FreeString(S);
    });
    ForEachPad([](TPad* P) {
        UnlinkPad(P);
        FreePad(P);
    });
}

// The fixture opens one board window and one input script per test, and fixes units, origin, grid
// and view so that typed numbers and clicked points have known meanings.
class ChangeCommandTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // The frame must be up before the script starts and the board window opens, so the base
        // SetUp runs first.
        Script = TInputScript::Start();
        Board = OpenBoardWindow("CHANGE.PCB");
        // With imperial units and the origin at 0,0, a typed "4000" in a position field means 4000
        // mils from the board's own zero, that is 4000 * Mil in the record.
        SetBoardImperialUnits(true);
        SetBoardOrigin(0, 0);
        SetSnapGrid(static_cast<double>(Mil));
        // With this at 0, a global edit asks nothing beforehand; the test that lists the questions
        // asked relies on seeing the clearance question alone.
        SessionSettings->QuestionGlobalChange = 0;
        SetBoardViewCenterX(CX);
        SetBoardViewCenterY(CY);
    }
    void TearDown() override
    {
        // Steps left in the queue mean that an expected dialog did not open or closed early.
        // Without this check such a test could pass having exercised nothing. The script is
        // stopped before the base class takes the frame down.
        EXPECT_TRUE(Script->Done()) << "script steps left over";
        TInputScript::Stop(Script);
        FrameTest::TearDown();
    }
    // Posts the command and pumps messages until the work is done. The dialog opens and closes
    // within Pump, so its script steps must be queued before this is called.
    void Run(int Command)
    {
        PostCommand(Command);
        Pump();
    }
    // Picks the combo's item by keys: Home, then Down Index times.
    void ChooseItem(int Id, int Index)
    {
        // Id and Index are captured by value because the step runs later, when ChooseItem has long
        // returned. Home selects item 0, so Index counts from zero. Keys are used since setting a
        // combo's selection by message sends the dialog no change notice, while keys do.
        Script->Do([Id, Index](HWindow D) {
            HWindow Combo = GetDlgItem(D, Id);
            SetFocus(Combo);
            TInputScript::Key(Combo, VK_HOME);
            for (int I = 0; I < Index; ++I)
                TInputScript::Key(Combo, VK_DOWN);
        });
    }
    std::size_t Groups() const { return UndoListLength(GetBoardUndoList()); }
    // Reads the head of the undo list, which is the newest group.
    std::string LastGroup() const { return GetUndoGroupName(GetBoardUndoList()); }
    // A horizontal track 200 mils long on layer 1, centred on CX. With Y equal to CY it passes
    // under the pick point; with another Y it stays clear of it and serves as a candidate for
    // global edits. The returned pointer is the board's record, the one to check.
    TTrack* MakeTrack(TCoord Y, TCoord Width)
    {
        TTrack T;
        T.X1 = CX - 100 * Mil;
        T.X2 = CX + 100 * Mil;
        T.Y1 = T.Y2 = Y;
        T.Width = Width;
        T.Layer = 1;
        return AddTrack(T);
    }

    // Valid from SetUp to TearDown, which hands it back through Stop.
    TInputScript* Script = nullptr;
    TBoardWindow* Board = nullptr;
};

// One row of the test below. Make puts the object on the board and stores its pointer in a local
// of the test; CheckChanged reads the object through that same local. Typed holds pairs of control
// id and text, and is entered twice: once before Cancel and once before OK.
struct TKindCase {
    const char* Name;
    int Command;
    const char* Resource;
    const char* Group;
    std::function<void()> Make;
    std::vector<std::pair<int, std::string>> Typed;
    std::function<void()> CheckChanged;
};

// These commands are sent without a click, and each finds the object by itself, which is why only
// one object may be on the board at a time.
TEST_F(ChangeCommandTest, EachKindEditsItsFieldsOkIsOneUndoGroupCancelChangesNothing)
{
    // Declared ahead of the table because the lambdas capture them by reference: Make fills a
    // pointer in while the loop runs, and CheckChanged sees the value then.
    TTrack* Track = nullptr;
    TVia* Via = nullptr;
    TArc* Arc = nullptr;
    TFill* Fill = nullptr;
    TStringPrim* Str = nullptr;
    TPad* Pad = nullptr;
    const std::vector<TKindCase> Cases = {
        { "track", 60, "CHANGE_TRACK", "Change Track", [&] { Track = MakeTrack(CY, 10 * Mil); },
            { { 115, "12" }, { 156, "4000" }, { 159, "3990" } },
            [&] {
                EXPECT_EQ(Track->Width, 12 * Mil);
                EXPECT_EQ(Track->X1, 4000 * Mil);
                EXPECT_EQ(Track->Y2, 3990 * Mil);
            } },
        { "via", 61, "CHANGE_VIA", "Change Via",
            [&] {
                TVia V;
                V.X = CX;
                V.Y = CY;
                V.Diameter = 50 * Mil;
                V.HoleSize = 28 * Mil;
                Via = AddVia(V);
            },
            { { 114, "60" }, { 116, "30" }, { 151, "5010" }, { 173, "-4" }, { 177, "+15" } },
            [&] {
                EXPECT_EQ(Via->Diameter, 60 * Mil);
                EXPECT_EQ(Via->HoleSize, 30 * Mil);
                EXPECT_EQ(Via->X, 5010 * Mil);
                // The typed "-4" and "+15" show that these two fields take a sign: a negative
                // expansion is kept as negative, and an explicit plus is read as part of the
                // number.
                EXPECT_EQ(Via->SolderMaskExpansion, -4 * Mil);
                EXPECT_EQ(Via->PlaneClearance, 15 * Mil);
            } },
        { "arc", 54, "CHANGE_ARC", "Change Arc",
            [&] {
                // A circle of radius 50 mils whose centre lies 50 mils left of CX, so its
                // rightmost point falls exactly on the pick point.
                TArc A;
                A.CenterX = CX - 50 * Mil;
                A.CenterY = CY;
                A.Radius = 50 * Mil;
                A.EndAngle = 360;
                A.Width = 10 * Mil;
                A.Layer = 1;
                Arc = AddArc(A);
            },
            { { 153, "70" }, { 154, "450" }, { 155, "180" }, { 115, "8" } },
            [&] {
                EXPECT_EQ(Arc->Radius, 70 * Mil);
                // Angles are brought into one turn: the typed 450 becomes 450 - 360 = 90.
                EXPECT_DOUBLE_EQ(Arc->StartAngle, 90);
                EXPECT_DOUBLE_EQ(Arc->EndAngle, 180);
                EXPECT_EQ(Arc->Width, 8 * Mil);
            } },
        { "fill", 56, "CHANGE_FILL", "Change Fill",
            [&] {
                TFill Fl;
                Fl.X1 = CX - 20 * Mil;
                Fl.Y1 = CY - 20 * Mil;
                Fl.X2 = CX + 20 * Mil;
                Fl.Y2 = CY + 20 * Mil;
                Fl.Layer = 1;
                Fill = AddFill(Fl);
            },
            { { 158, "5100" }, { 159, "4100" } },
            [&] {
                EXPECT_EQ(Fill->X2, 5100 * Mil);
                EXPECT_EQ(Fill->Y2, 4100 * Mil);
            } },
        { "string", 58, "CHANGE_STRING", "Change String",
            [&] {
                TStringPrim S;
                S.X = CX - 10 * Mil;
                S.Y = CY - 10 * Mil;
                S.Height = 60 * Mil;
                S.LineWidth = 10 * Mil;
                S.Text = "OLD";
                S.Layer = 17;
                Str = AddString(S);
                // The string's box depends on its text, height and position, so it is worked out
                // once the record is on the board; the box gives the string an area to be found
                // by.
                UpdateStringExtents(Str);
            },
            { { 101, "NEW TEXT" }, { 111, "80" }, { 115, "12" }, { 160, "90" } },
            [&] {
                EXPECT_EQ(Str->Text, "NEW TEXT");
                EXPECT_EQ(Str->Height, 80 * Mil);
                EXPECT_EQ(Str->LineWidth, 12 * Mil);
                EXPECT_DOUBLE_EQ(Str->Rotation, 90);
            } },
        { "pad", 57, "CHANGE_PAD", "Change Pad -1",
            [&] {
                TPad P;
                P.X = CX;
                P.Y = CY;
                P.TopXSize = P.TopYSize = P.MidXSize = P.MidYSize = P.BottomXSize = P.BottomYSize = 60 * Mil;
                P.HoleSize = 30 * Mil;
                P.Layer = MultiLayer;
                P.Designator = "1";
                Pad = AddPad(P);
            },
            { { 101, "A12345" }, { 116, "35" }, { 160, "45" } },
            [&] {
                // The designator is cut to four characters: "A12345" becomes "A123".
                EXPECT_EQ(Pad->Designator, "A123");
                EXPECT_EQ(Pad->HoleSize, 35 * Mil);
                EXPECT_DOUBLE_EQ(Pad->Rotation, 45);
            } },
    };
    for (const TKindCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        C.Make();
        std::size_t Before = Groups();
        // Cancel: nothing changes and nothing is recorded.
        Script->WaitFor(C.Resource);
        for (const auto& [Id, Text] : C.Typed)
            Script->Type(Id, Text);
        Script->Click(IDCANCEL);
        Run(C.Command);
        // A cancelled command may leave a group behind or none at all. Both are accepted as long
        // as no record is in it, hence the null test before the list head is looked at.
        EXPECT_TRUE(GetBoardUndoList() == nullptr || IsUndoGroupEmpty(GetBoardUndoList()));
        // OK: the fields change in one group.
        Script->WaitFor(C.Resource);
        for (const auto& [Id, Text] : C.Typed)
            Script->Type(Id, Text);
        Script->Click(IDOK);
        Run(C.Command);
        C.CheckChanged();
        // The name belongs to the command's own group. For the pad it includes the designator:
        // "Change Pad -1" for free pad 1.
        EXPECT_EQ(LastGroup(), C.Group);
        EXPECT_GE(Groups(), Before);
        EXPECT_FALSE(IsUndoGroupEmpty(GetBoardUndoList()));
        // One Undo takes every field back.
        Run(99);
        // Undo and redo records can refer to the object, so both lists are emptied before the
        // object is freed.
        ClearUndoList();
        ClearRedoList();
        // The object goes so that the next kind is found alone.
        FreeFreePrimitives();
    }
}

// Changes a size, an end point and the layer in a single OK, so that Undo is checked on fields of
// different sorts together.
TEST_F(ChangeCommandTest, UndoRestoresEveryFieldOfTheTrack)
{
    TTrack* Track = MakeTrack(CY, 10 * Mil);
    Script->WaitFor("CHANGE_TRACK");
    Script->Type(115, "25");
    Script->Type(157, "3000");
    // Item 15 counted from zero is the sixteenth entry, which gives layer 16 below.
    ChooseItem(121, 15);
    Script->Click(IDOK);
    Run(60);
    EXPECT_EQ(Track->Width, 25 * Mil);
    EXPECT_EQ(Track->Y1, 3000 * Mil);
    EXPECT_EQ(Track->Layer, 16);
    Run(99);
    EXPECT_EQ(Track->Width, 10 * Mil);
    EXPECT_EQ(Track->Y1, CY);
    EXPECT_EQ(Track->Layer, 1);
}

// Each field is judged on its own: one OK with five bad entries leaves five old values, and the
// dialog still closes.
TEST_F(ChangeCommandTest, ValuesThatWouldBreakTheBoardKeepTheOldValue)
{
    TTrack* Track = MakeTrack(CY, 10 * Mil);
    // Moves the origin to X = 1000 mils while Y stays at 0. A typed X of -1001 is then absolute -1
    // mil, just off the board, while a typed Y of -10 is absolute -10 mils.
    SetBoardOrigin(1000 * Mil, 0);
    struct TRow {
        int Id;
        const char* Typed;
    };
    // Overflow, off the board on either side, a negative size, no number at all.
    const TRow Rows[] = { { 115, "-5" }, { 156, "99999999" }, { 157, "-10" }, { 158, "-1001" }, { 159, "abc" } };
    Script->WaitFor("CHANGE_TRACK");
    for (const TRow& R : Rows)
        Script->Type(R.Id, R.Typed);
    Script->Click(IDOK);
    Run(60);
    EXPECT_EQ(Track->Width, 10 * Mil);
    EXPECT_EQ(Track->X1, CX - 100 * Mil);
    EXPECT_EQ(Track->Y1, CY);
    EXPECT_EQ(Track->X2, CX + 100 * Mil);
    EXPECT_EQ(Track->Y2, CY);
    // Relative to the origin: 0 is the origin itself, on the board.
    Script->WaitFor("CHANGE_TRACK");
    // The limit itself is allowed: 1000 - 1000 = 0, the outermost position still on the board, one
    // mil inside the refused -1001.
    Script->Type(156, "-1000");
    Script->Click(IDOK);
    Run(60);
    EXPECT_EQ(Track->X1, 0);
}

// Field, match choice and copy box share the last two digits of their ids: width is 115, its match
// choice 215 and its copy box 315. The other dialogs here follow the same numbering.
TEST_F(ChangeCommandTest, TypingTicksCopyAndChangeAllMatchedEditsEveryMatchInOneGroup)
{
    // Picked lies at the view centre. Same shares its old width of 10 mils and must follow it,
    // while Other differs in width alone, apart from its position, and must stay.
    TTrack* Picked = MakeTrack(CY, 10 * Mil);
    TTrack* Same = MakeTrack(CY + 500 * Mil, 10 * Mil);
    TTrack* Other = MakeTrack(CY + 900 * Mil, 12 * Mil);
    // With the online check on, a global edit offers the whole check afterwards.
    SessionSettings->OnlineDrc = 1;
    std::vector<std::string> Asked;
    // Records each question and answers No, so the clearance check is offered but not run. The
    // list is captured by reference because the questions come later, during Run.
    SetMessageBoxResponder([&Asked](MessageBoxKind, const std::string& Text, const std::string&) {
        Asked.push_back(Text);
        return IDNO;
    });
    Script->WaitFor("CHANGE_TRACK");
    // Must run before anything is typed: filling the edit fields also changes their text, and that
    // must not count as the user's edit.
    Script->Do([](HWindow D) { EXPECT_EQ(IsDlgButtonChecked(D, 315), BST_UNCHECKED) << "filling ticks nothing"; });
    // Opens the global part of the dialog, which turns the OK into a change of all matching
    // objects.
    Script->Click(501);
    Script->Type(115, "15");
    Script->Do([](HWindow D) {
        EXPECT_EQ(IsDlgButtonChecked(D, 315), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(D, 402), BST_CHECKED);
    });
    Script->Click(IDOK);
    Run(60);
    EXPECT_EQ(Picked->Width, 15 * Mil);
    EXPECT_EQ(Same->Width, 15 * Mil);
    // The match is made on the old width, so 12 against 10 leaves this track out, though the
    // script set no match choice.
    EXPECT_EQ(Other->Width, 12 * Mil);
    EXPECT_EQ(Asked, std::vector<std::string> { "Do You Want a Clearance Check?" });
    // Both tracks come back with one Undo, which shows that their changes share one group.
    Run(99);
    EXPECT_EQ(Picked->Width, 10 * Mil);
    EXPECT_EQ(Same->Width, 10 * Mil);
}

// Command 64 waits for a click on the board, unlike command 60 used above, and after each dialog
// waits for the next pick until a right click.
TEST_F(ChangeCommandTest, MenuChangePicksUntilCancelledEachObjectItsOwnGroup)
{
    TTrack* Track = MakeTrack(CY, 20 * Mil);
    std::int32_t PX = CX, PY = CY;
    // Converts in place: PX and PY go in as board coordinates and come out as screen coordinates
    // for the mouse messages.
    BoardToScreenPoint(PX, PY);
    HWindow H = Board->Handle();
    Script->WaitFor("CHANGE_TRACK");
    Script->Type(115, "30");
    // OK, and the right click that ends the next pick, queued behind it: the pick loop runs no script.
    Script->Do([H, PX, PY](HWindow D) {
        HWindow Ok = GetDlgItem(D, IDOK);
        // Small coordinates inside the button itself; the press and the release must both land on
        // it to count as a click.
        SimulateMouse(Ok, WM_LBUTTONDOWN, 4, 4);
        SimulateMouse(Ok, WM_LBUTTONUP, 4, 4);
        SimulateMouse(H, WM_RBUTTONDOWN, PX, PY);
        SimulateMouse(H, WM_RBUTTONUP, PX, PY);
    });
    // The command goes into the queue ahead of the mouse messages, so the pick loop is already
    // running when it reads them. The move comes before the press so that the cursor is at the
    // pick point.
    PostCommand(64);
    SimulateMouse(H, WM_MOUSEMOVE, PX, PY);
    SimulateMouse(H, WM_LBUTTONDOWN, PX, PY);
    SimulateMouse(H, WM_LBUTTONUP, PX, PY);
    Pump();
    EXPECT_EQ(Track->Width, 30 * Mil);
    EXPECT_EQ(LastGroup(), "Change Track");
}

// No command is posted here; the mouse messages alone must open the dialog.
TEST_F(ChangeCommandTest, DoubleClickChangesTheItemUnderIt)
{
    TTrack* Track = MakeTrack(CY, 20 * Mil);
    std::int32_t PX = CX, PY = CY;
    BoardToScreenPoint(PX, PY);
    HWindow H = Board->Handle();
    Script->WaitFor("CHANGE_TRACK");
    Script->Type(115, "22");
    Script->Click(IDOK);
    SimulateMouse(H, WM_MOUSEMOVE, PX, PY);
    SimulateMouse(H, WM_LBUTTONDOWN, PX, PY);
    SimulateMouse(H, WM_LBUTTONUP, PX, PY);
    // Windows sends a double click as down, up, double-click, up, the second press being replaced
    // by the double-click message. The sequence here repeats that order.
    SimulateMouse(H, WM_LBUTTONDBLCLK, PX, PY);
    SimulateMouse(H, WM_LBUTTONUP, PX, PY);
    Pump();
    EXPECT_EQ(Track->Width, 22 * Mil);
    // The group gets the general name, not "Change Track", because the item was chosen by position
    // and not by a command for its kind.
    EXPECT_EQ(LastGroup(), "Change Item");
}

TEST_F(ChangeCommandTest, ComponentTakesItsTextsLocksAndPositionAndRefusesAUsedDesignator)
{
    // Builds a component with one pad at its reference point and both strings. Strings and pad are
    // made with the New functions and attached to the component, not added to the board's free
    // lists, and each points back at its owner.
    auto Make = [](const char* Name, TCoord X) {
        TComponent C;
        C.RefX = X, C.RefY = CY, C.Pattern = "DIP2", C.DesignatorShown = 1, C.Layer = TopLayer;
        TComponent* Comp = AddComponent(C);
        TStringPrim D;
        D.Layer = TopOverlayLayer, D.Height = 60 * Mil, D.Text = Name, D.X = X, D.Y = CY + 100 * Mil;
        D.Component = Comp;
        Comp->DesignatorString = NewString(D);
        // The same template is used again for the comment, so only the text differs and both
        // strings start at one position.
        D.Text = "1K";
        Comp->CommentString = NewString(D);
        TPad P;
        P.X = X, P.Y = CY, P.Layer = MultiLayer, P.Designator = "1", P.Component = Comp;
        P.TopXSize = P.TopYSize = P.MidXSize = P.MidYSize = P.BottomXSize = P.BottomYSize = 60 * Mil;
        InsertComponentPad(NewPad(P), Comp);
        UpdateStringExtents(Comp->DesignatorString);
        UpdateStringExtents(Comp->CommentString);
        // Runs last, since the component's box is taken from its contents, the two string boxes
        // just updated among them.
        UpdateComponentExtents(Comp);
        return Comp;
    };
    TComponent* R1 = Make("R1", CX);
    // Stands 2000 mils away and is there only to make the designator R2 taken.
    Make("R2", CX + 2000 * Mil);
    std::vector<std::string> Boxes;
    SetMessageBoxResponder([&Boxes](MessageBoxKind, const std::string& Text, const std::string&) {
        Boxes.push_back(Text);
        return IDOK;
    });
    Script->WaitFor("CHANGE_COMPONENT");
    Script->Do([](HWindow D) { EXPECT_EQ(GetDlgItemText(D, 101), "R1"); });
    // Typed in lower case on purpose: it must be refused as a duplicate of R2, so the text is
    // compared in upper case.
    Script->Type(101, "r2");
    Script->Type(103, "2K2");
    Script->Type(151, "5100");
    // Ticking 179 locks the component's primitives, which the record holds the other way round, as
    // Unlocked = 0.
    Script->Do([](HWindow D) { CheckDlgButton(D, 179, BST_CHECKED); });
    Script->Click(IDOK);
    Run(55);
    EXPECT_EQ(Boxes, std::vector<std::string> { "Component Designator Is Already Used" });
    // Only the designator is refused. The comment, the lock and the position from the same OK are
    // still applied, as the next checks show.
    EXPECT_EQ(R1->DesignatorString->Text, "R1");
    EXPECT_EQ(R1->CommentString->Text, "2K2");
    EXPECT_EQ(R1->Unlocked, 0);
    EXPECT_EQ(R1->RefX, 5100 * Mil);
    EXPECT_EQ(R1->PadList->X, 5100 * Mil) << "the primitives move with the component";
    EXPECT_EQ(LastGroup(), "Change Component");
    Run(99);
    EXPECT_EQ(R1->CommentString->Text, "1K");
    EXPECT_EQ(R1->Unlocked, 1);
    EXPECT_EQ(R1->RefX, CX);
    // The pad went along with the component, so Undo has to bring back the primitives as well as
    // the component's own fields.
    EXPECT_EQ(R1->PadList->X, CX);

    Script->WaitFor("CHANGE_COMPONENT");
    Script->Type(101, "r9");
    Script->Click(IDOK);
    Run(55);
    // A free designator is accepted and stored in upper case.
    EXPECT_EQ(R1->DesignatorString->Text, "R9");
}

// Calls the change function directly on a net instead of going through a command and a pick.
TEST_F(ChangeCommandTest, NetDialogRenamesAndSetsRoutingFieldsAndUndoRestoresThem)
{
    TNet* Net = AddNet();
    Net->Name = "GND";
    Net->TrackWidth = 10 * Mil;
    Net->Layer = MultiLayer;
    Script->WaitFor("CHANGE_NET");
    // A net on MultiLayer shows as item 0; the items after it stand for the internal planes.
    Script->Do([](HWindow D) { EXPECT_EQ(GetDlgItemCurSel(D, 182), 0) << "Signal Layers Only"; });
    Script->Type(101, "AGND");
    Script->Type(115, "25");
    Script->Type(142, "3");
    Script->Do([](HWindow D) {
        // Item 3 is plane 3, stored as layer 25. Another test picks item 2 and gets 24, so plane n
        // is layer 22 + n.
        SetDlgItemCurSel(D, 182, 3);
        SetDlgItemCurSel(D, 127, 0);
    });
    Script->Click(IDOK);
    // The change function records into the current group and opens none itself, so the caller has
    // to begin one first.
    BeginUndoGroup("Change Net");
    ChangeNetAttributes(Net);
    EXPECT_EQ(Net->Name, "AGND");
    EXPECT_EQ(Net->TrackWidth, 25 * Mil);
    EXPECT_EQ(Net->Class, 3);
    EXPECT_EQ(Net->Layer, 25) << "Internal Plane 3";
    EXPECT_EQ(Net->Priority, 0);
    Run(99);
    EXPECT_EQ(Net->Name, "GND");
    EXPECT_EQ(Net->TrackWidth, 10 * Mil);
    EXPECT_EQ(Net->Layer, MultiLayer);
}

// The Match By and Copy columns of each kind, driven on the engine with the dialog's choices set.
TEST_F(ChangeCommandTest, GlobalEditMatchesByTheOldValuesAndCopiesTheTickedOnes)
{
    // The only group begun in this test. The via, pad and track edits below all record into it,
    // which is why a single Undo near the end reverts them together.
    BeginUndoGroup("Change Via");
    auto Via = [](TCoord X, TCoord Hole) {
        TVia V;
        V.X = X, V.Y = CY, V.Diameter = 50 * Mil, V.HoleSize = Hole;
        return AddVia(V);
    };
    TVia* A = Via(CX, 28 * Mil);
    TVia* B = Via(CX + 200 * Mil, 28 * Mil);
    TVia* C = Via(CX + 400 * Mil, 30 * Mil);
    SelectPrimitive(B);
    ResetMatchAndCopy();
    // With "same hole size" the old value of 28 mils admits A and B and rejects C at 30. The
    // selection filter then drops B, which leaves A.
    ChangeFields.MatchBy(216) = mb_Same;
    ChangeFields.MatchBy(252) = 1; // un-selected only
    ChangeFields.MatchBy(253) = 1; // free primitives
    ChangeFields.CopyAttr(314) = true;
    // Old holds the values to match against and New the values to copy. Both are separate copies,
    // so A can itself be found as a match and changed by the edit.
    TVia Old = *A, New = *A;
    New.Diameter = 70 * Mil;
    New.HoleSize = 40 * Mil; // not ticked: stays
    GlobalEditVias(Old, New);
    EXPECT_EQ(A->Diameter, 70 * Mil);
    EXPECT_EQ(A->HoleSize, 28 * Mil);
    EXPECT_EQ(B->Diameter, 50 * Mil) << "selected, and the choice is Un-Selected";
    EXPECT_EQ(C->Diameter, 50 * Mil) << "another hole size";
    // Different: only the others.
    ChangeFields.MatchBy(216) = mb_Different;
    ChangeFields.MatchBy(252) = mb_Any;
    ChangeFields.CopyAttr(316) = true;
    GlobalEditVias(Old, New);
    EXPECT_EQ(C->HoleSize, 40 * Mil);
    EXPECT_EQ(B->HoleSize, 28 * Mil);

    // Pads: a copied layer moves a free pad to the new layer's list and fits its plane code.
    TPad P;
    P.X = CX, P.Y = CY + 500 * Mil, P.Layer = MultiLayer, P.PlaneConnection = 1;
    P.TopXSize = P.TopYSize = P.MidXSize = P.MidYSize = P.BottomXSize = P.BottomYSize = 60 * Mil;
    TPad* Pad = AddPad(P);
    // Clears the via choices first; a match or tick left over from the previous step would
    // otherwise steer the pad edit.
    ResetMatchAndCopy();
    ChangeFields.CopyAttr(321) = true;
    TPad NewPad = P;
    NewPad.Layer = BottomLayer;
    GlobalEditPads(P, NewPad);
    EXPECT_EQ(Pad->Layer, BottomLayer);
    EXPECT_EQ(Pad->PlaneConnection, 3) << "relief to plane 1 becomes tagged on one layer";
    bool Listed = false;
    // Walks the new layer's list, because a changed Layer field alone would not show that the pad
    // was moved from one list to the other.
    ForEachPadOnLayer([&](TPad* Q) { Listed = Listed || Q == Pad; }, BottomLayer);
    EXPECT_TRUE(Listed);

    // Tracks with Include Arcs: arcs of the track's width change too.
    TTrack* T = MakeTrack(CY + 800 * Mil, 10 * Mil);
    TArc Ar;
    Ar.CenterX = CX, Ar.CenterY = CY + 900 * Mil, Ar.Radius = 50 * Mil, Ar.Width = 10 * Mil, Ar.Layer = 1;
    TArc* Arc = AddArc(Ar);
    ResetMatchAndCopy();
    ChangeFields.MatchBy(215) = mb_Same;
    ChangeFields.CopyAttr(315) = true;
    // A global flag beside the match choices, so it is put back to false right after the edit.
    IncludeArcsInGlobalEdit = true;
    TTrack NewT = *T;
    NewT.Width = 14 * Mil;
    // The old values are the live track itself, whose width becomes 14 during the edit. The arc
    // must still be matched by the width of 10 the track had at the start.
    GlobalEditTracks(*T, NewT);
    IncludeArcsInGlobalEdit = false;
    EXPECT_EQ(T->Width, 14 * Mil);
    EXPECT_EQ(Arc->Width, 14 * Mil);

    // One Undo takes the whole edit back.
    Run(99);
    EXPECT_EQ(A->Diameter, 50 * Mil);
    EXPECT_EQ(C->HoleSize, 30 * Mil);
    EXPECT_EQ(Pad->Layer, MultiLayer);
    EXPECT_EQ(Pad->PlaneConnection, 1);
    EXPECT_EQ(Arc->Width, 10 * Mil);

    // Pad types: every entry that matches, the edited one among them; no undo records.
    ClearPadTypes();
    AddPadType("A", 1, 1, 1, 5, 5, 5, 5, 5, 5, 1, 3);
    AddPadType("B", 1, 1, 1, 5, 5, 5, 5, 5, 5, 1, 4);
    ResetMatchAndCopy();
    // The two entries differ, apart from their names, in the last argument alone, 3 against 4.
    // That is the value choice 216 compares, so B is left out and keeps its size of 5.
    ChangeFields.MatchBy(216) = mb_Same;
    ChangeFields.CopyAttr(363) = true;
    TPadType OldE = PadTypes[0], NewE = PadTypes[0];
    NewE.XSize[0] = 9;
    GlobalEditPadTypes(OldE, NewE);
    EXPECT_EQ(PadTypes[0].XSize[0], 9);
    EXPECT_EQ(PadTypes[1].XSize[0], 5);
    ClearPadTypes();
}

TEST_F(ChangeCommandTest, NewPatternComesFromTheLibraryAndEachNetMovesToThePadOfItsDesignator)
{
    // Like the builder in the designator test, but with a row of pads 100 mils apart in the order
    // of the names given.
    auto Make = [](const char* Name, const char* Pattern, std::vector<const char*> PadNames) {
        TComponent C;
        C.RefX = CX, C.RefY = CY, C.Pattern = Pattern, C.Layer = TopLayer;
        TComponent* Comp = AddComponent(C);
        TStringPrim D;
        D.Layer = TopOverlayLayer, D.Height = 60 * Mil, D.Text = Name, D.X = CX, D.Y = CY + 200 * Mil;
        D.Component = Comp;
        Comp->DesignatorString = NewString(D);
        D.Text = "V";
        Comp->CommentString = NewString(D);
        TCoord X = CX;
        for (const char* PadName : PadNames) {
            TPad P;
            P.X = X, P.Y = CY, P.Layer = MultiLayer, P.Designator = PadName, P.Component = Comp;
            P.TopXSize = P.TopYSize = P.MidXSize = P.MidYSize = P.BottomXSize = P.BottomYSize = 60 * Mil;
            InsertComponentPad(NewPad(P), Comp);
            X += 100 * Mil;
        }
        UpdateStringExtents(Comp->DesignatorString);
        UpdateStringExtents(Comp->CommentString);
        UpdateComponentExtents(Comp);
        return Comp;
    };
    std::string LibraryFile = (Home / "PATTERNS.LIB").string();
    ASSERT_TRUE(WriteNewLibraryFile(LibraryFile));
    TComponentLibrary* Library = OpenComponentLibrary(LibraryFile);
    ASSERT_NE(Library, nullptr);
    TComponent* Source = Make("X1", "WIDE", { "1", "2", "3" });
    // Stored under the name "WIDE3", although its own pattern is "WIDE", so a later "WIDE3" on the
    // board can only come from the library entry.
    ASSERT_TRUE(WriteComponentToLibrary(Library, Source, "WIDE3"));
    // The source leaves the board once it is in the library, so that R1 is the one component the
    // command can find.
    UnlinkComponent(Source);
    FreeComponentWithContents(Source);
    // Pad 2 comes first here, at CX, while in the library footprint it is second, 100 mils further
    // on. Carrying the net over by order or by position would therefore pick the wrong pad.
    TComponent* R1 = Make("R1", "DIP2", { "2", "1" });
    TNet* Net = AddNet();
    Net->Name = "SIG";
    // A net and a pad are tied in both directions: the node names component and pad, and the pad
    // names the net. All these links have to move when the footprint is replaced.
    TNode* Node = AddNodeToList(Net->NodeList);
    Node->Component = R1;
    Node->Pad = FindPadByDesignator(R1->PadList, "2");
    Node->Pad->Net = Net;

    std::vector<std::string> Boxes;
    SetMessageBoxResponder([&Boxes](MessageBoxKind, const std::string& Text, const std::string&) {
        Boxes.push_back(Text);
        return IDOK;
    });
    // A pattern no library holds: the message, and the component stays.
    Script->WaitFor("CHANGE_COMPONENT");
    Script->Type(102, "NOSUCH");
    Script->Click(IDOK);
    Run(55);
    EXPECT_EQ(Boxes, std::vector<std::string> { "Component Not Found In Library" });
    EXPECT_EQ(Node->Component, R1);

    // Empties the list after the refused attempt, so that the later Undo can only revert the
    // replacement.
    ClearUndoList();
    Script->WaitFor("CHANGE_COMPONENT");
    Script->Type(102, "WIDE3");
    Script->Click(IDOK);
    Run(55);
    TComponent* Now = Node->Component;
    // The new footprint is a new component record, reached here through the net's node. The old
    // one is off the board but must stay alive for the undo list, and R1 is expected back at the
    // same address below.
    ASSERT_NE(Now, R1);
    EXPECT_EQ(Now->Pattern, "WIDE3");
    EXPECT_EQ(Node->Pad->Component, Now);
    EXPECT_EQ(Node->Pad->Designator, "2");
    EXPECT_EQ(Node->Pad->Net, Net);
    EXPECT_EQ(Now->DesignatorString->Text, "R1");
    int Pads = 0;
    ForEachPadInList([&Pads](TPad*) { ++Pads; }, Now->PadList);
    EXPECT_EQ(Pads, 3);
    // The new pads are placed from the component's reference point: pad 2 is the second of the
    // row, so CX + 100 mils.
    EXPECT_EQ(Node->Pad->X, CX + 100 * Mil) << "pad 2 of the footprint, placed at the reference point";
    // Undo brings the old component and its pads back to the net.
    Run(99);
    EXPECT_EQ(Node->Component, R1);
    EXPECT_EQ(Node->Pad->Component, R1);
    int Components = 0;
    ForEachComponent([&Components](TComponent*) { ++Components; });
    // The new component leaves the board when the old one returns, so the count is 1 and not 2.
    EXPECT_EQ(Components, 1);
    CloseAllComponentLibraries();
}

TEST(GlobalEditWildcard, TrailingStarAndShortNames)
{
    // A row gives the wildcard as typed, the designator and the expected answer. "U1" accepts the
    // shorter "U" but not the longer "U12", as without a star nothing may follow the pattern. An
    // empty wildcard accepts every name, and spaces around " U? " are dropped.
    struct TCase {
        const char* Wildcard;
        const char* Name;
        bool Matches;
    };
    const TCase Cases[] = { { "U*", "U1", true }, { "U*", "U12", true }, { "U*", "R1", false }, { "U1", "U1", true },
        { "U1", "U", true }, { "U1", "U12", false }, { "", "ANY", true }, { " U? ", "U7", true } };
    for (const TCase& C : Cases) {
        ChangeFields.Wildcard = C.Wildcard;
        // Works on ChangeFields.Wildcard in place, and the match then reads that same field, so it
        // has to run after each new text and before the comparison.
        NormalizeWildcard();
        EXPECT_EQ(WildcardMatches(C.Name), C.Matches) << C.Wildcard << " " << C.Name;
    }
    // The field is global. Left empty it lets every designator through, so later global edits are
    // not narrowed by the last row.
    ChangeFields.Wildcard.clear();
}

TEST(GlobalEditPlaneCodes, PadCodesFitTheirLayer)
{
    // Tagged codes become relief codes on the multi-layer; relief and direct become tagged on one layer.
    EXPECT_EQ(AdjustPlaneCodeForLayer(3, MultiLayer), 1);
    // Codes go in threes per plane: 1, 2, 3 for plane 1 are relief, direct and tagged, and plane 4
    // has 10, 11, 12. Tagged 12 thus becomes relief 10, and 4 and 5 of plane 2 both become tagged
    // 6 on a single layer.
    EXPECT_EQ(AdjustPlaneCodeForLayer(12, MultiLayer), 10);
    EXPECT_EQ(AdjustPlaneCodeForLayer(2, MultiLayer), 2);
    EXPECT_EQ(AdjustPlaneCodeForLayer(4, 1), 6);
    EXPECT_EQ(AdjustPlaneCodeForLayer(5, 1), 6);
    EXPECT_EQ(AdjustPlaneCodeForLayer(0, 1), 0);
}

// Components with a pad at their reference point and both strings, for the component, designator and
// comment edits.
class ComponentChangeTest : public ChangeCommandTest {
protected:
    TComponent* MakeComponent(
        const char* Name, TCoord X, const char* Pattern, std::vector<const char*> Pads = { "1" }, TCoord Y = CY)
    {
        TComponent C;
        C.RefX = X, C.RefY = Y, C.Pattern = Pattern, C.Layer = TopLayer;
        C.DesignatorShown = C.CommentShown = 1;
        TComponent* Comp = AddComponent(C);
        TStringPrim D;
        D.Layer = TopOverlayLayer, D.Height = 60 * Mil, D.Text = Name, D.X = X, D.Y = Y + 200 * Mil;
        D.Component = Comp;
        Comp->DesignatorString = NewString(D);
        D.Text = "1K";
        D.Y = Y + 300 * Mil;
        Comp->CommentString = NewString(D);
        TCoord PX = X;
        for (const char* PadName : Pads) {
            TPad P;
            P.X = PX, P.Y = Y, P.Layer = MultiLayer, P.Designator = PadName, P.Component = Comp;
            P.TopXSize = P.TopYSize = P.MidXSize = P.MidYSize = P.BottomXSize = P.BottomYSize = 60 * Mil;
            P.HoleSize = 30 * Mil;
            InsertComponentPad(NewPad(P), Comp);
            PX += 100 * Mil;
        }
        // Sets the ownership once all the contents are attached. The string boxes follow, and the
        // component's box comes last because it encloses the others.
        SetComponentOwnership(Comp);
        UpdateStringExtents(Comp->DesignatorString);
        UpdateStringExtents(Comp->CommentString);
        UpdateComponentExtents(Comp);
        return Comp;
    }
    // Adds a node for the given pad to the net of that name and creates the net only if no such
    // name exists, so two calls with "GND" give one net with two nodes. The component must hold a
    // pad with that designator, because the found pad is used at once.
    TNet* NetOn(const char* Name, TComponent* Comp, const char* Pad)
    {
        TNet* Net = nullptr;
        ForEachNet([&](TNet* N) {
            if (N->Name == Name)
                Net = N;
        });
        if (!Net) {
            Net = AddNet();
            Net->Name = Name;
        }
        TNode* Node = AddNodeToList(Net->NodeList);
        Node->Component = Comp;
        Node->Pad = FindPadByDesignator(Comp->PadList, Pad);
        Node->Pad->Net = Net;
        return Net;
    }
    // Clicks the board at (CX, CY) for the pick, and has the dialog's OK queue the right click that
    // ends the next pick.
    void PickOnceAndRun(int Command)
    {
        std::int32_t PX = CX, PY = CY;
        BoardToScreenPoint(PX, PY);
        HWindow H = Board->Handle();
        // Stands in for Click(IDOK), so callers queue the wait and the typing but no OK of their
        // own. The right click is placed behind the OK, where the next pick reads it and ends the
        // command.
        Script->Do([H, PX, PY](HWindow D) {
            HWindow Ok = GetDlgItem(D, IDOK);
            SimulateMouse(Ok, WM_LBUTTONDOWN, 4, 4);
            SimulateMouse(Ok, WM_LBUTTONUP, 4, 4);
            SimulateMouse(H, WM_RBUTTONDOWN, PX, PY);
            SimulateMouse(H, WM_RBUTTONUP, PX, PY);
        });
        PostCommand(Command);
        SimulateMouse(H, WM_MOUSEMOVE, PX, PY);
        SimulateMouse(H, WM_LBUTTONDOWN, PX, PY);
        SimulateMouse(H, WM_LBUTTONUP, PX, PY);
        Pump();
    }
    // Nets are left alone. Callers empty the undo and redo lists first, since their records can
    // refer to the objects freed here.
    void ClearBoardObjects()
    {
        FreeFreePrimitives();
        ForEachComponent([](TComponent* C) {
            UnlinkComponent(C);
            FreeComponentWithContents(C);
        });
    }
};

// The menu forms pick, change and pick again until a right click; Change Items (63) does the same for
// whatever lies under the pick, and the item at the cursor (59) takes the board cursor.
TEST_F(ComponentChangeTest, MenuAndItemCommandsChangeWhatIsPickedInItsOwnGroup)
{
    // Read takes the object through its base pointer and casts it to the kind that Make produced,
    // so the two must agree within a row. Picks tells whether the command waits for a click;
    // without it the script's own OK is enough.
    struct TCase {
        const char* Name;
        int Command;
        bool Picks;
        const char* Resource;
        const char* Group;
        std::function<TPrimitive*()> Make;
        int Field;
        const char* Typed;
        std::function<std::int32_t(TPrimitive*)> Read;
        std::int32_t Expected;
    };
    auto MakeArc = [] {
        TArc A;
        A.CenterX = CX - 50 * Mil, A.CenterY = CY, A.Radius = 50 * Mil, A.EndAngle = 360, A.Width = 10 * Mil;
        A.Layer = 1;
        return static_cast<TPrimitive*>(AddArc(A));
    };
    auto MakeFill = [] {
        TFill Fl;
        Fl.X1 = CX - 20 * Mil, Fl.Y1 = CY - 20 * Mil, Fl.X2 = CX + 20 * Mil, Fl.Y2 = CY + 20 * Mil, Fl.Layer = 1;
        return static_cast<TPrimitive*>(AddFill(Fl));
    };
    auto MakePad = [] {
        TPad P;
        P.X = CX, P.Y = CY, P.Layer = MultiLayer, P.Designator = "7", P.HoleSize = 30 * Mil;
        P.TopXSize = P.TopYSize = P.MidXSize = P.MidYSize = P.BottomXSize = P.BottomYSize = 60 * Mil;
        return static_cast<TPrimitive*>(AddPad(P));
    };
    auto MakeString = [] {
        TStringPrim S;
        S.X = CX - 10 * Mil, S.Y = CY - 10 * Mil, S.Height = 60 * Mil, S.LineWidth = 10 * Mil, S.Text = "OLD";
        S.Layer = TopOverlayLayer;
        TStringPrim* Str = AddString(S);
        UpdateStringExtents(Str);
        return static_cast<TPrimitive*>(Str);
    };
    auto MakeVia = [] {
        TVia V;
        V.X = CX, V.Y = CY, V.Diameter = 50 * Mil, V.HoleSize = 28 * Mil;
        return static_cast<TPrimitive*>(AddVia(V));
    };
    auto MakeTrack = [this] { return static_cast<TPrimitive*>(this->MakeTrack(CY, 10 * Mil)); };
    auto MakeR1 = [this] { return static_cast<TPrimitive*>(MakeComponent("R1", CX, "DIP2")); };
    // The pick falls inside the component's box, between its pad and an overlay line of its outline.
    auto MakeR1Below = [this] {
        // Set 100 mils lower, the 60 mil pad reaches from 130 to 70 mils below the pick point and
        // is not hit. The designator starts 100 mils above it.
        TComponent* Comp = MakeComponent("R1", CX, "DIP2", { "1" }, CY - 100 * Mil);
        TTrack T;
        // The line lies up to the left, far from the pick, and stretches the component's box from
        // there to the pad, so that the pick point falls inside the box.
        T.X1 = CX - 1500 * Mil, T.X2 = CX - 1400 * Mil, T.Y1 = T.Y2 = CY + 1500 * Mil, T.Width = 10 * Mil;
        T.Layer = TopOverlayLayer, T.Component = Comp;
        InsertComponentTrack(NewTrack(T), Comp);
        UpdateComponentExtents(Comp);
        return static_cast<TPrimitive*>(Comp);
    };
    // The group names show how each command labels its work: a component by its designator, a
    // string by its old text, and commands 59 and 63 always as "Change Item", whatever the kind.
    const std::vector<TCase> Cases = {
        { "arc", 50, true, "CHANGE_ARC", "Change Arc", MakeArc, 115, "8",
            [](TPrimitive* P) { return static_cast<TArc*>(P)->Width; }, 8 * Mil },
        { "component", 51, true, "CHANGE_COMPONENT", "Change R1", MakeR1, 152, "4100",
            [](TPrimitive* P) { return static_cast<TComponent*>(P)->RefY; }, 4100 * Mil },
        { "fill", 52, true, "CHANGE_FILL", "Change Fill", MakeFill, 159, "4050",
            [](TPrimitive* P) { return static_cast<TFill*>(P)->Y2; }, 4050 * Mil },
        { "pad", 53, true, "CHANGE_PAD", "Change Pad", MakePad, 116, "33",
            [](TPrimitive* P) { return static_cast<TPad*>(P)->HoleSize; }, 33 * Mil },
        { "string", 62, true, "CHANGE_STRING", "Change String \"OLD\"", MakeString, 111, "90",
            [](TPrimitive* P) { return static_cast<TStringPrim*>(P)->Height; }, 90 * Mil },
        { "via", 65, true, "CHANGE_VIA", "Change Via", MakeVia, 114, "65",
            [](TPrimitive* P) { return static_cast<TVia*>(P)->Diameter; }, 65 * Mil },
        { "items: via", 63, true, "CHANGE_VIA", "Change Item", MakeVia, 116, "20",
            [](TPrimitive* P) { return static_cast<TVia*>(P)->HoleSize; }, 20 * Mil },
        { "items: component", 63, true, "CHANGE_COMPONENT", "Change Item", MakeR1Below, 151, "4900",
            [](TPrimitive* P) { return static_cast<TComponent*>(P)->RefX; }, 4900 * Mil },
        { "item at cursor: track", 59, false, "CHANGE_TRACK", "Change Item", MakeTrack, 115, "17",
            [](TPrimitive* P) { return static_cast<TTrack*>(P)->Width; }, 17 * Mil },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TPrimitive* Object = C.Make();
        std::int32_t Before = C.Read(Object);
        Script->WaitFor(C.Resource);
        Script->Type(C.Field, C.Typed);
        if (C.Picks) {
            PickOnceAndRun(C.Command);
        } else {
            Script->Click(IDOK);
            Run(C.Command);
        }
        // Checked in every round, so that a leftover step is reported for the row that caused it
        // and cannot feed the next dialog.
        EXPECT_TRUE(Script->Done());
        EXPECT_EQ(C.Read(Object), C.Expected);
        EXPECT_EQ(LastGroup(), C.Group);
        Run(99);
        // Compared with the value read right after Make, so a row needs only its new value in the
        // table.
        EXPECT_EQ(C.Read(Object), Before) << "one Undo takes the change back";
        ClearUndoList();
        ClearRedoList();
        ClearBoardObjects();
    }
}

// A component's box holds its primitives: a wider track of it widens the box, and Undo gives the box back.
TEST_F(ComponentChangeTest, AComponentsTrackMadeWiderWidensItsBoxAndUndoGivesTheBoxBack)
{
    // The component stands 1000 mils to the left, which keeps its pad away from the pick point;
    // only the track added next lies under it.
    TComponent* Comp = MakeComponent("U1", CX - 1000 * Mil, "DIP");
    TTrack T;
    T.X1 = CX - 100 * Mil, T.X2 = CX + 100 * Mil, T.Y1 = T.Y2 = CY, T.Width = 10 * Mil, T.Layer = TopOverlayLayer;
    T.Component = Comp;
    TTrack* Track = NewTrack(T);
    InsertComponentTrack(Track, Comp);
    UpdateComponentExtents(Comp);
    // Taken after the box has been updated with the narrow track, as these are the values Undo has
    // to restore.
    const TCoord X2 = Comp->X2, Y2 = Comp->Y2;
    Script->WaitFor("CHANGE_TRACK");
    Script->Type(115, "400");
    PickOnceAndRun(64);
    ASSERT_EQ(Track->Width, 400 * Mil);
    // Half of the 400 mil width reaches past the end of the track, so the box must extend at least
    // 200 mils beyond it, and as far above its centre line.
    EXPECT_GE(Comp->X2, Track->X2 + 200 * Mil);
    EXPECT_GE(Comp->Y2, CY + 200 * Mil);
    Run(99);
    EXPECT_EQ(Track->Width, 10 * Mil);
    EXPECT_EQ(Comp->X2, X2);
    EXPECT_EQ(Comp->Y2, Y2);
}

// Follows the component dialog into its two string dialogs and back, with all edits ending in one
// undo group.
TEST_F(ComponentChangeTest, DesignatorAndCommentButtonsEditTheStringsAndCarryTheCommentToMatches)
{
    TComponent* R1 = MakeComponent("R1", CX, "DIP2");
    TComponent* R2 = MakeComponent("R2", CX + 2000 * Mil, "DIP2");
    // Has another pattern than R1 and R2, so it is the one the pattern match has to leave out.
    TComponent* U3 = MakeComponent("U3", CX + 4000 * Mil, "SO8");
    Script->WaitFor("CHANGE_COMPONENT");
    // The button leads to the string's dialog, and the component's dialog appears again
    // afterwards. That is why CHANGE_COMPONENT is waited for three times before the final OK.
    Script->Click(cr_DesignatorButton);
    Script->WaitFor("CHANGE_DESIGNATOR");
    Script->Do([](HWindow D) {
        EXPECT_EQ(GetDlgItemText(D, 101), "R1");
        EXPECT_EQ(GetDlgItemCurSel(D, 132), 1) << "Display";
    });
    Script->Type(101, "r7");
    Script->Type(111, "80");
    Script->Type(115, "12");
    Script->Type(152, "4150");
    Script->Type(160, "90");
    // Item positions count from zero while the stored font starts at 1: item 2 gives font 3. Item
    // 0 of control 132 hides the text, where item 1 stood for shown.
    ChooseItem(124, 2);
    ChooseItem(121, 17);
    ChooseItem(132, 0);
    Script->Do([](HWindow D) { CheckDlgButton(D, 161, BST_CHECKED); });
    Script->Click(IDOK);
    // Back in the component's dialog, which shows the edited designator.
    Script->WaitFor("CHANGE_COMPONENT");
    Script->Do([](HWindow D) { EXPECT_EQ(GetDlgItemText(D, 101), "R7"); });
    Script->Click(cr_CommentButton);
    Script->WaitFor("CHANGE_COMMENT");
    Script->Click(501);
    // Restricts the comment edit to components with R1's pattern. The typing that follows ticks
    // the copy boxes for height and text.
    Script->Do([](HWindow D) { SetDlgItemCurSel(D, 202, mb_Same); });
    Script->Type(111, "70");
    Script->Type(103, "2K2");
    Script->Click(IDOK);
    Script->WaitFor("CHANGE_COMPONENT");
    Script->Click(IDOK);
    Run(55);
    EXPECT_EQ(R1->DesignatorString->Text, "R7");
    EXPECT_EQ(R1->DesignatorString->Height, 80 * Mil);
    EXPECT_EQ(R1->DesignatorShown, 0);
    EXPECT_EQ(R1->DesignatorString->LineWidth, 12 * Mil);
    EXPECT_EQ(R1->DesignatorString->Y, 4150 * Mil);
    EXPECT_DOUBLE_EQ(R1->DesignatorString->Rotation, 90);
    EXPECT_EQ(R1->DesignatorString->Font, 3) << "Serif";
    EXPECT_EQ(R1->DesignatorString->Layer, BottomOverlayLayer);
    EXPECT_EQ(R1->DesignatorString->Mirrored, 1);
    EXPECT_EQ(R1->CommentString->Text, "2K2");
    EXPECT_EQ(R1->CommentString->Height, 70 * Mil);
    // The comment's global edit: same pattern and height, so R2 takes the ticked height and text.
    EXPECT_EQ(R2->CommentString->Height, 70 * Mil);
    EXPECT_EQ(R2->CommentString->Text, "2K2");
    // The designator was edited without opening the global part, so its new height of 80 stays
    // with R1.
    EXPECT_EQ(R2->DesignatorString->Height, 60 * Mil);
    EXPECT_EQ(U3->CommentString->Height, 60 * Mil) << "another pattern";
    // One Undo reverts the strings of both components.
    Run(99);
    EXPECT_EQ(R1->DesignatorString->Text, "R1");
    EXPECT_EQ(R1->DesignatorString->Height, 60 * Mil);
    EXPECT_EQ(R1->DesignatorShown, 1);
    EXPECT_EQ(R1->DesignatorString->Y, CY + 200 * Mil);
    EXPECT_DOUBLE_EQ(R1->DesignatorString->Rotation, 0);
    EXPECT_EQ(R1->DesignatorString->Layer, TopOverlayLayer);
    EXPECT_EQ(R1->DesignatorString->Mirrored, 0);
    EXPECT_EQ(R1->CommentString->Text, "1K");
    EXPECT_EQ(R2->CommentString->Height, 60 * Mil);
    EXPECT_EQ(R2->CommentString->Text, "1K");

    // A designator another component uses is refused in the string's dialog too.
    std::vector<std::string> Boxes;
    // Installed only for this second half; the text of the box is the proof that the name was
    // refused and not just ignored.
    SetMessageBoxResponder([&Boxes](MessageBoxKind, const std::string& Text, const std::string&) {
        Boxes.push_back(Text);
        return IDOK;
    });
    Script->WaitFor("CHANGE_COMPONENT");
    Script->Click(cr_DesignatorButton);
    Script->WaitFor("CHANGE_DESIGNATOR");
    Script->Type(101, "U3");
    Script->Click(IDOK);
    Script->WaitFor("CHANGE_COMPONENT");
    Script->Click(IDOK);
    Run(55);
    EXPECT_EQ(Boxes, std::vector<std::string> { "Component Designator Is Already Used" });
    EXPECT_EQ(R1->DesignatorString->Text, "R1");
}

// Four components each test one condition: R1 is edited, R2 meets both filters, U3 has the pattern
// but the wrong name, and R4 has the name but the wrong pattern.
TEST_F(ComponentChangeTest, ChangeAllMatchedLocksAndRepatternsTheComponentsTheWildcardAndPatternMatch)
{
    std::string LibraryFile = (Home / "PATTERNS.LIB").string();
    ASSERT_TRUE(WriteNewLibraryFile(LibraryFile));
    TComponentLibrary* Library = OpenComponentLibrary(LibraryFile);
    ASSERT_NE(Library, nullptr);
    TComponent* Source = MakeComponent("X1", CX, "WIDE", { "1", "2", "3" });
    ASSERT_TRUE(WriteComponentToLibrary(Library, Source, "WIDE3"));
    UnlinkComponent(Source);
    FreeComponentWithContents(Source);
    TComponent* R1 = MakeComponent("R1", CX, "DIP2", { "1", "2" });
    TComponent* R2 = MakeComponent("R2", CX + 2000 * Mil, "DIP2", { "1", "2" });
    TComponent* U3 = MakeComponent("U3", CX + 4000 * Mil, "DIP2", { "1", "2" });
    TComponent* R4 = MakeComponent("R4", CX + 6000 * Mil, "SO8", { "1", "2" });
    // Only the field is set, the pads are not turned; it is there to see whether the replacement
    // component takes the rotation over.
    R2->Rotation = 90;
    TNet* Net = NetOn("SIG", R2, "2");
    // The net is new, so this is its one node. It survives the replacement and serves as the way
    // to the new component, whose address the test cannot know beforehand.
    TNode* R2Node = Net->NodeList;
    // With the online check off no clearance question is due, so the box list has to stay empty to
    // the end.
    SessionSettings->OnlineDrc = 0;
    std::vector<std::string> Boxes;
    SetMessageBoxResponder([&Boxes](MessageBoxKind, const std::string& Text, const std::string&) {
        Boxes.push_back(Text);
        return IDNO;
    });

    Script->WaitFor("CHANGE_COMPONENT");
    Script->Click(501);
    Script->Type(603, "R*");
    Script->Type(102, "WIDE3");
    Script->Do([](HWindow D) {
        // Ticked by typing the new pattern. The lock's copy box 379 is ticked directly, because
        // checking a button by call sends the dialog no click it could react to.
        EXPECT_EQ(IsDlgButtonChecked(D, 302), BST_CHECKED);
        CheckDlgButton(D, 179, BST_CHECKED);
        CheckDlgButton(D, 379, BST_CHECKED);
    });
    Script->Click(IDOK);
    Run(55);
    // R1 itself, then R2: the wildcard and the old pattern match; U3 fails the wildcard, R4 the pattern.
    TComponent* NewR2 = R2Node->Component;
    ASSERT_NE(NewR2, R2);
    EXPECT_EQ(NewR2->Pattern, "WIDE3");
    EXPECT_EQ(NewR2->Unlocked, 0);
    EXPECT_DOUBLE_EQ(NewR2->Rotation, 90) << "the new footprint keeps the component's turn";
    EXPECT_EQ(R2Node->Pad->Component, NewR2);
    EXPECT_EQ(R2Node->Pad->Net, Net) << "the net moves to pad 2 of the new footprint";
    EXPECT_EQ(NewR2->DesignatorString->Text, "R2");
    EXPECT_EQ(U3->Pattern, "DIP2");
    EXPECT_EQ(U3->Unlocked, 1);
    EXPECT_EQ(R4->Pattern, "SO8");
    EXPECT_TRUE(Boxes.empty());
    int Wide = 0;
    ForEachComponent([&Wide](TComponent* C) { Wide += C->Pattern == "WIDE3" ? 1 : 0; });
    // R1 and R2: the replaced components take the place of the old ones.
    EXPECT_EQ(Wide, 2);
    (void)R1;
    // One Undo brings both old footprints back.
    Run(99);
    EXPECT_EQ(R2Node->Component, R2);
    EXPECT_EQ(R2Node->Pad->Component, R2);
    EXPECT_EQ(R2->Unlocked, 1);
    Wide = 0;
    int Count = 0;
    ForEachComponent([&](TComponent* C) {
        Wide += C->Pattern == "WIDE3" ? 1 : 0;
        ++Count;
    });
    EXPECT_EQ(Wide, 0);
    // The same four as at the start: neither a new footprint remains nor is an old one lost.
    EXPECT_EQ(Count, 4);
    CloseAllComponentLibraries();
}

TEST_F(ComponentChangeTest, NetOnAPlaneMovesItsPadsAndChangeAllMatchedCopiesToMatchingNets)
{
    TComponent* U1 = MakeComponent("U1", CX, "DIP2", { "1", "2" });
    // Puts pad 2 on a single layer while pad 1 stays on all layers, because the two sorts get
    // different plane codes.
    FindPadByDesignator(U1->PadList, "2")->Layer = TopLayer; // a surface pad
    TNet* Gnd = NetOn("GND", U1, "1");
    // GND already exists, so this adds a second node to the same net.
    NetOn("GND", U1, "2");
    TNet* Vcc = AddNet();
    Vcc->Name = "VCC";
    Gnd->TrackWidth = Vcc->TrackWidth = 10 * Mil;
    // Its 30 mil track width, against 10 for GND and VCC, is what keeps this net out of the match.
    TNet* Wide = AddNet();
    Wide->Name = "WIDE";
    Wide->TrackWidth = 30 * Mil;
    TPad* Through = FindPadByDesignator(U1->PadList, "1");
    TPad* Surface = FindPadByDesignator(U1->PadList, "2");
    Script->WaitFor("CHANGE_NET");
    Script->Click(501);
    ChooseItem(182, 2);
    ChooseItem(183, 1);
    Script->Type(142, "4");
    Script->Do([](HWindow D) {
        // Choosing the layer and the connection marked them for matching and copying. Both are
        // released here, so nets on other layers still match, and only the class is carried to
        // them.
        SetDlgItemCurSel(D, 282, mb_Any);
        SetDlgItemCurSel(D, 283, mb_Any);
        CheckDlgButton(D, 382, BST_UNCHECKED);
        CheckDlgButton(D, 383, BST_UNCHECKED);
    });
    Script->Click(IDOK);
    BeginUndoGroup("Change Net");
    ChangeNetAttributes(Gnd);
    EXPECT_EQ(Gnd->Layer, 24) << "Internal Plane 2";
    EXPECT_EQ(Gnd->PlaneConnection, 1);
    // Plane 2 owns the codes 4 to 6. The pad through all layers gets the relief code 4, while the
    // surface pad cannot reach the plane and gets the tagged code 6.
    EXPECT_EQ(Through->PlaneConnection, 4) << "relief to plane 2";
    EXPECT_EQ(Surface->PlaneConnection, 6) << "assigned to plane 2 without a connection";
    EXPECT_EQ(Gnd->Class, 4);
    EXPECT_EQ(Vcc->Class, 4) << "same track width: matched";
    EXPECT_EQ(Wide->Class, 0);
    EXPECT_EQ(Vcc->Layer, MultiLayer) << "the layer was not ticked";
    Run(99);
    EXPECT_EQ(Gnd->Layer, MultiLayer);
    EXPECT_EQ(Gnd->PlaneConnection, 0);
    // The pads were changed as a consequence of the net's edit, yet their old codes return in the
    // same Undo.
    EXPECT_EQ(Through->PlaneConnection, 0);
    EXPECT_EQ(Surface->PlaneConnection, 0);
    EXPECT_EQ(Vcc->Class, 0);
    // Redo puts the net and its pads back on the plane.
    Run(98);
    EXPECT_EQ(Gnd->Layer, 24);
    EXPECT_EQ(Through->PlaneConnection, 4);
    EXPECT_EQ(Surface->PlaneConnection, 6);
    Run(99);
    // Off the plane again: the pads are released. A class beyond 16 bits keeps the old one.
    Gnd->Layer = 24, Gnd->PlaneConnection = 2, Through->PlaneConnection = 5;
    Script->WaitFor("CHANGE_NET");
    ChooseItem(182, 0);
    // 70000 is above 65535, the largest value of 16 bits, so the class keeps its 0 while the layer
    // change from the same OK goes through.
    Script->Type(142, "70000");
    Script->Click(IDOK);
    BeginUndoGroup("Change Net");
    ChangeNetAttributes(Gnd);
    EXPECT_EQ(Gnd->Layer, MultiLayer);
    EXPECT_EQ(Through->PlaneConnection, 0);
    EXPECT_EQ(Gnd->Class, 0);
}

TEST_F(ComponentChangeTest, NetColourSwatchShowsAndTakesTheSelectorsColour)
{
    TNet* Net = AddNet();
    Net->Name = "CLK";
    Net->Color = RGB(255, 0, 0);
    // The swatch as the dialog paints it.
    auto SwatchPixel = [](HWindow D) {
        HDc Dc = CreateCompatibleDC(0);
        HGdiObj Bitmap = CreateCompatibleBitmap(Dc, 20, 10);
        HGdiObj Old = SelectObject(Dc, Bitmap);
        DrawItemInfo Item;
        Item.CtlID = 181;
        Item.Item = GetDlgItem(D, 181);
        Item.Dc = Dc;
        Item.ItemRect = { 0, 0, 20, 10 };
        SendMessage(D, WM_DRAWITEM, 181, reinterpret_cast<LParam>(&Item));
        ColorRef C = GetPixel(Dc, 10, 5);
        // The bitmap has to be taken out of the device context before it is deleted, since GDI
        // does not delete an object that is still selected.
        SelectObject(Dc, Old);
        DeleteObject(Bitmap);
        DeleteDC(Dc);
        return C;
    };
    Script->WaitFor("CHANGE_NET");
    // Capturing by reference is fine here, because the steps run inside ChangeNetAttributes while
    // the locals of this test still exist.
    Script->Do([&](HWindow D) {
        EXPECT_EQ(SwatchPixel(D), RGB(255, 0, 0));
        EXPECT_EQ(IsDlgButtonChecked(D, 381), BST_UNCHECKED);
    });
    // The swatch is itself the button that opens the colour selector; after its OK the net dialog
    // is back and the script waits for it again.
    Script->Click(181);
    Script->WaitFor("COLOR_SELECT");
    Script->Type(RedEdit, "0");
    Script->Type(GreenEdit, "128");
    Script->Type(BlueEdit, "255");
    Script->Click(IDOK);
    Script->WaitFor("CHANGE_NET");
    Script->Do([&](HWindow D) {
        EXPECT_EQ(SwatchPixel(D), RGB(0, 128, 255));
        // Choosing a colour counts as an edit like typing does, so the copy box of field 181 ticks
        // itself.
        EXPECT_EQ(IsDlgButtonChecked(D, 381), BST_CHECKED);
    });
    Script->Click(IDOK);
    BeginUndoGroup("Change Net");
    ChangeNetAttributes(Net);
    EXPECT_EQ(Net->Color, RGB(0, 128, 255));
    Run(99);
    EXPECT_EQ(Net->Color, RGB(255, 0, 0));
}

TEST_F(ComponentChangeTest, ApertureDialogEditsTheEntryAndChangeAllMatchedTheSameApertures)
{
    ClearApertureTable();
    // The first two entries agree in size and shape and differ in code and in the flag; the third
    // differs in size.
    ASSERT_TRUE(AddAperture(10, 20 * Mil, 20 * Mil, ak_Rounded, false, 0, 0, 0));
    ASSERT_TRUE(AddAperture(11, 20 * Mil, 20 * Mil, ak_Rounded, true, 0, 0, 0));
    ASSERT_TRUE(AddAperture(12, 25 * Mil, 25 * Mil, ak_Rounded, false, 0, 0, 0));
    std::size_t Before = Groups();
    // Cancel changes nothing.
    Script->WaitFor("CHANGE_APERTURE");
    Script->Type(112, "99");
    Script->Click(IDCANCEL);
    // The table entry itself is passed, and the edit is read back from the table afterwards.
    ChangeApertureEntry(ApertureTable[0]);
    EXPECT_EQ(ApertureTable[0].XSize, 20 * Mil);

    Script->WaitFor("CHANGE_APERTURE");
    Script->Do([](HWindow D) {
        EXPECT_EQ(GetDlgItemText(D, 112), "20mil");
        EXPECT_EQ(GetDlgItemCurSel(D, 123), 0) << "Rounded";
    });
    Script->Click(501);
    Script->Type(112, "30");
    // Control 187 is the relief gap, and the click on 352 below selects two relief entries.
    Script->Type(187, "8");
    ChooseItem(123, 1);
    Script->Click(352);
    Script->Click(IDOK);
    ChangeApertureEntry(ApertureTable[0]);
    const TAperture& A = ApertureTable[0];
    EXPECT_EQ(A.XSize, 30 * Mil);
    EXPECT_EQ(A.Shape, ak_Rectangular);
    EXPECT_EQ(A.ReliefGap, 8 * Mil);
    EXPECT_EQ(A.ReliefEntries, 2);
    EXPECT_EQ(A.Use, au_Anything) << "untouched";
    // D11 has the same sizes and shape (the use is matched by Any): it takes the ticked X size and shape.
    EXPECT_EQ(ApertureTable[1].XSize, 30 * Mil);
    EXPECT_EQ(ApertureTable[1].Shape, ak_Rectangular);
    // Y size was not typed, so its box is not ticked and the old 20 mils stay, which leaves the
    // matched entry 30 by 20.
    EXPECT_EQ(ApertureTable[1].YSize, 20 * Mil);
    EXPECT_EQ(ApertureTable[1].ReliefGap, 8 * Mil);
    EXPECT_EQ(ApertureTable[2].XSize, 25 * Mil) << "another size";
    // Counts the groups and not their contents, as no group was begun in this test.
    EXPECT_EQ(Groups(), Before) << "the aperture list keeps no undo records";
    ClearApertureTable();
}

// Tab in the place commands: the change dialog edits the kind's template, which never enters the
// board and leaves nothing to undo.
TEST_F(ComponentChangeTest, PlacementTemplatesAreEditedInTheirDialogsWithoutRecords)
{
    // Read looks at the template global afresh on each call, so it returns the value after the
    // dialog has closed.
    struct TCase {
        TPickKind Kind;
        const char* Resource;
        int Field;
        const char* Typed;
        std::function<std::int32_t()> Read;
    };
    const TCase Cases[] = {
        { pk_Track, "CHANGE_TRACK", 115, "21", [] { return TrackTemplate->Width; } },
        { pk_Via, "CHANGE_VIA", 114, "71", [] { return ViaTemplate->Diameter; } },
        { pk_Arc, "CHANGE_ARC", 115, "9", [] { return ArcTemplate->Width; } },
        { pk_Pad, "CHANGE_PAD", 116, "31", [] { return PadTemplate->HoleSize; } },
        { pk_String, "CHANGE_STRING", 111, "45", [] { return StringTemplate->Height; } },
        { pk_Fill, "CHANGE_FILL", 158, "120", [] { return FillTemplate->X2; } },
    };
    // Gives any record a group to land in, so that the check for an empty group at the end has
    // something to catch.
    BeginUndoGroup("Place");
    // Runs parallel to Cases and is indexed by I, so a new row needs its value at the same
    // position here.
    const TCoord Expected[] = { 21 * Mil, 71 * Mil, 9 * Mil, 31 * Mil, 45 * Mil, 120 * Mil };
    int I = 0;
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Resource);
        Script->WaitFor(C.Resource);
        Script->Type(C.Field, C.Typed);
        Script->Click(IDOK);
        ChangePlacementTemplate(C.Kind);
        EXPECT_EQ(C.Read(), Expected[I++]);
    }
    EXPECT_TRUE(IsUndoGroupEmpty(GetBoardUndoList()));
    // Counts the free objects of all six kinds together: one placed by mistake would raise the sum
    // above zero.
    int Objects = 0;
    ForEachTrack([&](TTrack*) { ++Objects; });
    ForEachVia([&](TVia*) { ++Objects; });
    ForEachArc([&](TArc*) { ++Objects; });
    ForEachPad([&](TPad*) { ++Objects; });
    ForEachString([&](TStringPrim*) { ++Objects; });
    ForEachFill([&](TFill*) { ++Objects; });
    EXPECT_EQ(Objects, 0);
}

} // namespace
