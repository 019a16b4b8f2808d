// The Pad Types dialog through the frame: New asks a name and edits the entry at once, Delete keeps the
// current entry on the list, Close makes the selection current and stores the placement names, and the
// pad dialog's PadStack button leads to the pad stack.
#include "tests/shell/frame_fixture.h"
#include "tests/shell/input_script.h"

#include "files/pad_types.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/session_settings.h"
#include "platform/controls.h"
#include "platform/message_box.h"

#include <string>

namespace {

// Runs the pad type and pad dialogs from a script queued in advance. A test queues the dialogs to
// wait for and the input for each, then Run posts the menu command and pumps until the script has
// played; the results are read from the pad type table, the session settings or the pad. The table
// is global, so it is emptied before and after each test. Sizes are typed in mils and compared in
// board units, 10'000 to the mil.
constexpr TCoord Mil = 10'000;

class PadTypesDialogTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        Script = TInputScript::Start();
        Board = OpenBoardWindow("PADS.PCB");
        // The scripts type bare numbers and expect texts such as 50mil, so the board has to be in
        // imperial units.
        SetBoardImperialUnits(true);
        ClearPadTypes();
        // Lets Delete work without a question, which the script has no step for.
        SessionSettings->QuestionDelete = 0;
    }
    void TearDown() override
    {
        // A dialog that never opened leaves its steps unplayed, and that fails the test even if
        // the other checks pass.
        EXPECT_TRUE(Script->Done()) << "script steps left over";
        TInputScript::Stop(Script);
        ClearPadTypes();
        FrameTest::TearDown();
    }
    void Run(int Command)
    {
        // The script must be complete before this call, as the dialogs open and close inside it.
        PostCommand(Command);
        Pump();
    }
    void Select(int Position)
    {
        // Position counts from 0 and is captured by value, because the step runs after Select has
        // returned.
        Script->Do([Position](HWindow D) { SetDlgItemCurSel(D, 101, Position); });
    }
    TInputScript* Script = nullptr;
    TBoardWindow* Board = nullptr;
};

TEST_F(PadTypesDialogTest, NewAsksAgainForAUsedNameAndEditsTheEntryAtOnce)
{
    // Takes the name ROUND, so that the first name typed below is refused and the name dialog
    // comes up again.
    AddPadType("ROUND", 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);
    std::vector<std::string> Boxes;
    SetMessageBoxResponder([&Boxes](MessageBoxKind, const std::string& Text, const std::string&) {
        Boxes.push_back(Text);
        return IDOK;
    });
    Script->WaitFor("PAD_LIBRARY");
    Script->Click(102);
    Script->WaitFor("ENTER_UCASE_STR");
    Script->Type(101, "ROUND");
    Script->Click(IDOK);
    Script->WaitFor("ENTER_UCASE_STR");
    Script->Type(101, "SQ80");
    Script->Click(IDOK);
    Script->WaitFor("CHANGE_PADTYPE");
    // A new entry starts at 50mil. Only the X size and the hole are changed below, so YSize[0] has
    // to stay at 50.
    Script->Do([](HWindow D) { EXPECT_EQ(GetDlgItemText(D, 163), "50mil"); });
    Script->Type(163, "80");
    Script->Type(116, "40");
    Script->Click(IDOK);
    Script->WaitFor("PAD_LIBRARY");
    // Five characters are typed, and the last one has to be dropped: P100X is stored as P100.
    Script->Type(202, "P100X");
    Script->Type(201, "1");
    Script->Click(IDOK);
    Run(228);
    EXPECT_EQ(Boxes, std::vector<std::string> { "Pad Type Name Already Used" });
    ASSERT_EQ(PadTypeCount, 2);
    EXPECT_EQ(PadTypes[1].Name, "SQ80");
    EXPECT_EQ(PadTypes[1].XSize[0], 80 * Mil);
    EXPECT_EQ(PadTypes[1].YSize[0], 50 * Mil);
    EXPECT_EQ(PadTypes[1].HoleSize, 40 * Mil);
    // Close makes the new (selected) entry current; the placement names keep four characters.
    EXPECT_EQ(CurrentPadTypeIndex, 2);
    // The current index counts from 1 while the table counts from 0, so index 2 is PadTypes[1].
    EXPECT_EQ(SessionSettings->PadTypeName, "SQ80");
    EXPECT_EQ(PadPlacementStart, "P100");
    EXPECT_EQ(PadPlacementIncrement, "1");
}

TEST_F(PadTypesDialogTest, DeleteAndClearStayAfterCancelAndKeepTheCurrentEntryValid)
{
    for (const char* N : { "A", "B", "C" })
        AddPadType(N, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);
    // C is third, index 3. Deleting A moves it to second place, so the index must drop to 2 for
    // the same entry to stay current.
    SelectPadType("C");
    Script->WaitFor("PAD_LIBRARY");
    Select(0);
    Script->Click(103);
    Script->Do([](HWindow D) {
        EXPECT_EQ(GetDlgItemCount(D, 101), 2);
        EXPECT_EQ(GetDlgItemCurSel(D, 101), 0);
    });
    // Its Cancel is hidden: Esc.
    Script->Press(VK_ESCAPE);
    Run(228);
    ASSERT_EQ(PadTypeCount, 2);
    EXPECT_EQ(PadTypes[0].Name, "B");
    EXPECT_EQ(CurrentPadTypeIndex, 2) << "C is still current";
    EXPECT_EQ(SessionSettings->PadTypeName, "C");

    SetMessageBoxResponder([](MessageBoxKind, const std::string&, const std::string&) { return IDYES; });
    Script->WaitFor("PAD_LIBRARY");
    Script->Click(108);
    Script->Do([](HWindow D) { EXPECT_EQ(GetDlgItemCount(D, 101), 0); });
    Script->Click(IDOK);
    Run(228);
    // An index of 0 means that no entry is current.
    EXPECT_EQ(PadTypeCount, 0);
    EXPECT_EQ(CurrentPadTypeIndex, 0);
    EXPECT_EQ(SessionSettings->PadTypeName, "");
}

TEST_F(PadTypesDialogTest, PadStackButtonTakesThePadFieldsThenEditsTheStack)
{
    TPad P;
    P.X = 5'000 * Mil;
    P.Y = 4'000 * Mil;
    P.TopXSize = P.TopYSize = P.MidXSize = P.MidYSize = P.BottomXSize = P.BottomYSize = 60 * Mil;
    P.HoleSize = 30 * Mil;
    P.Layer = MultiLayer;
    P.Designator = "1";
    TPad* Pad = AddPad(P);
    // Centres the view on the pad, so that command 57 finds it there.
    SetBoardViewCenterX(P.X);
    SetBoardViewCenterY(P.Y);
    Script->WaitFor("CHANGE_PAD");
    // Typed before the PadStack button is pressed: the hole size must outlast the change to the
    // other dialog.
    Script->Type(116, "33");
    Script->Click(606);
    Script->WaitFor("CHANGE_PADSTACK");
    Script->Type(163, "80");
    Script->Type(170, "90");
    Script->Do([](HWindow D) {
        SetDlgItemCurSel(D, 165, 1);
        // Of the buttons 351 to 352 the second is checked, which gives 2 relief entries.
        CheckRadioButton(D, 351, 352, 352);
    });
    Script->Click(IDOK);
    Run(57);
    EXPECT_EQ(Pad->HoleSize, 33 * Mil);
    EXPECT_EQ(Pad->TopXSize, 80 * Mil);
    EXPECT_EQ(Pad->BottomYSize, 90 * Mil);
    EXPECT_EQ(Pad->TopShape, ShapeRectangle);
    EXPECT_EQ(Pad->ReliefEntries, 2);
    // One undo takes back the hole size from the first dialog and the sizes and shape from the
    // second, so both belong to one step.
    Run(99);
    EXPECT_EQ(Pad->HoleSize, 30 * Mil);
    EXPECT_EQ(Pad->TopXSize, 60 * Mil);
    EXPECT_EQ(Pad->TopShape, ShapeRound);
}

} // namespace
