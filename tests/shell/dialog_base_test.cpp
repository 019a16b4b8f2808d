// The dialog base's collapsed layout and the typed dialog fields.
#include "tests/shell/frame_fixture.h"
#include "tests/shell/input_script.h"

#include "resources/resource_script.h"
#include "uikit/dialog_base.h"
#include "uikit/dialog_controls.h"

namespace {

// Builds a dialog from resource text and tests it as a live window: its folded part, then the
// helpers that read and write typed fields. The text is parsed into a template, the fixture
// creates the form from it, and the tests set field texts and read values back through the
// helpers. Those helpers leave the caller's variable alone when the text is no number, so the
// tests give it a known value first. A script without a dialog yields an empty template.
TDialogTemplate TemplateFrom(const std::string& Text)
{
    TResourceScript Script;
    EXPECT_TRUE(ParseResourceScript(Text, "test.txt", Script).empty());
    return Script.Dialogs.empty() ? TDialogTemplate {} : Script.Dialogs[0];
}

// Edit 106 sits inside the "more" block, the part that stays folded until button 501 is pressed.
const char* Fields = R"(
dialog FIELDS "Fields" modeless
  edit 101 "" limit 98 label "Length"
  edit 102 "" label "Integer"
  edit 103 "" label "Param"
  edit 104 "" label "Real"
  check 105 "&Flag"
  more
    edit 106 "" label "Hidden"
  end
  button 501 "Options >>"
  button 1 "OK" default
  button 2 "Cancel"
end
)";

class DialogFieldsTest : public FrameTest {
protected:
    void SetUp() override
    {
        // A start-up without a board would open the File Open dialog; a missing
        // command-line board opens nothing.
        ProgramArguments = { "/nonexistent/kdx-no-board.pcb" };
        FrameTest::SetUp();
        Form = new TBaseDialog(MainFrame, TemplateFrom(Fields));
        ASSERT_TRUE(Form->Create());
        H = Form->Handle();
        ShowWindow(H, SW_SHOW);
        Pump();
    }
    void TearDown() override
    {
        // The window may already be gone if a test closed the form.
        if (IsWindow(H))
            DestroyWindow(H);
        FrameTest::TearDown();
        ProgramArguments.clear();
        // Later tests of the binary expect the headless services.
        ResetServiceHooks();
    }
    TBaseDialog* Form = nullptr;
    HWindow H = 0;
};

} // namespace

TEST_F(DialogFieldsTest, CollapsedPartStaysDisabledUntilOptions)
{
    EXPECT_TRUE(Form->HasPlaceholder);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(H, 106)));
    for (HWindow C : Form->TabOrder())
        EXPECT_NE(C, GetDlgItem(H, 106)) << "Tab reaches the hidden part";
    SimulateMouse(GetDlgItem(H, 501), WM_LBUTTONDOWN, 3, 3);
    SimulateMouse(GetDlgItem(H, 501), WM_LBUTTONUP, 3, 3);
    Pump();
    EXPECT_TRUE(Form->Expanded);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(H, 106)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(H, 501)));
}

TEST_F(DialogFieldsTest, LengthsReadWithUnitsAndClamp)
{
    OpenBoardWindow("fields.pcb");
    SetBoardImperialUnits(true);
    struct Row {
        const char* Text;
        TCoord Expected;
    };
    // One mil is 10,000 units. 200000mil would be 2,000,000,000 and is clamped to 999,990,000, or
    // 99,999 mil. In "12 mm" the space cuts off the unit, so 12 is read in the board's mil and
    // gives 120,000.
    for (Row R : { Row { "200000mil", 999'990'000 }, Row { "-200000mil", -999'990'000 }, Row { "abc", 42 },
             Row { "12 mm", 120000 }, Row { "0.635mm", 250000 }, Row { "25", 250000 } }) {
        TCoord Value = 42;
        SetDlgItemText(H, 101, R.Text);
        GetEditLength(H, 101, Value);
        EXPECT_EQ(Value, R.Expected) << R.Text;
    }
    SetEditLength(H, 101, 250000, false);
    EXPECT_EQ(GetDlgItemText(H, 101), "0.635mm");
    SetDlgItemText(H, 101, std::string(120, '1'));
    EXPECT_EQ(GetDlgItemText(H, 101, 200).size(), 98u);
}

TEST_F(DialogFieldsTest, IntegersClampToTheirFieldRange)
{
    struct Row {
        const char* Text;
        std::int16_t Edit;
        std::int16_t Param;
    };
    // The two readers differ in their limits: 40000 becomes 32767 in one and 32000 in the other. A
    // leading $ marks hexadecimal, and "x1" keeps the 9 set beforehand.
    for (Row R : { Row { "32767", 32767, 32000 }, Row { "40000", 32767, 32000 }, Row { "-40000", -32768, -32000 },
             Row { "-5", -5, -5 }, Row { "$10", 16, 16 }, Row { "x1", 9, 9 } }) {
        std::int16_t Edit = 9, Param = 9;
        SetDlgItemText(H, 102, R.Text);
        GetEditInteger(H, 102, Edit);
        SetDlgItemText(H, 103, R.Text);
        GetParamInteger(H, 103, Param);
        EXPECT_EQ(Edit, R.Edit) << R.Text;
        EXPECT_EQ(Param, R.Param) << R.Text;
    }
    double Real = 1.0;
    SetDlgItemText(H, 104, "2.5e1");
    GetRealValue(H, 104, Real);
    EXPECT_EQ(Real, 25.0);
    // A decimal comma is not accepted, so the 25.0 from the step before must remain.
    SetDlgItemText(H, 104, "2,5");
    GetParamReal(H, 104, Real);
    EXPECT_EQ(Real, 25.0);
    SetRealValue(H, 104, 1.5);
    EXPECT_EQ(GetDlgItemText(H, 104), " 1.500");
    bool Flag = false;
    SetParamCheck(H, 105, true);
    GetParamCheck(H, 105, Flag);
    EXPECT_TRUE(Flag);
}
