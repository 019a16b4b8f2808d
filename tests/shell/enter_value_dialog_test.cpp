// The value prompts on the real entry dialogs: typed lengths in mil and mm, Cancel, bad text, clamps, upper case.
#include "tests/shell/frame_fixture.h"
#include "tests/shell/input_script.h"

#include "model/length_prompts.h"
#include "model/units.h"
#include "services/texts.h"
#include "services/value_prompts.h"

namespace {

// Runs the value prompts against their real dialogs, with a script playing the user. A prompt
// returns only after its dialog closes, so Answer must queue the replies before the prompt is
// called. Each answer also records the caption, the text first shown and the text after typing, in
// the order of the prompts. TearDown fails the test if queued steps remain, which catches a prompt
// that never opened its dialog.
class PromptTest : public FrameTest {
protected:
    void SetUp() override
    {
        // A start-up without a board would open the File Open dialog; a missing
        // command-line board opens nothing.
        ProgramArguments = { "/nonexistent/kdx-no-board.pcb" };
        FrameTest::SetUp();
        Script = TInputScript::Start();
    }
    void TearDown() override
    {
        EXPECT_TRUE(Script->Done()) << "script steps left over";
        TInputScript::Stop(Script);
        FrameTest::TearDown();
        ProgramArguments.clear();
        // Later tests of the binary expect the headless services.
        ResetServiceHooks();
    }
    // Types Text into ENTER_UNIT and ends with Button, noting what the dialog first showed.
    void Answer(const std::string& Template, const std::string& Text, int Button)
    {
        Script->WaitFor(Template);
        Script->Do([this](HWindow D) {
            Shown.push_back(GetDlgItemText(D, 101));
            Captions.push_back(GetWindowText(D));
        });
        Script->Type(101, Text);
        // Read back from the field, since a length limit or upper-case style can change what was
        // typed.
        Script->Do([this](HWindow D) { Typed.push_back(GetDlgItemText(D, 101)); });
        // Keys and buttons take different routes into the dialog, so Escape and Return are pressed
        // while other values are clicked.
        if (Button == VK_ESCAPE || Button == VK_RETURN)
            Script->Press(Button);
        else
            Script->Click(Button);
    }
    TInputScript* Script = nullptr;
    std::vector<std::string> Shown, Captions, Typed;
};

} // namespace

TEST_F(PromptTest, LengthsTypedInMilAndMmOnAMilBoard)
{
    OpenBoardWindow("mil.pcb");
    SetBoardImperialUnits(true);
    TCoord Value = 250000;
    bool IsMil = false;
    Answer("ENTER_UNIT", "10mil", IDOK);
    EXPECT_TRUE(PromptLength(Value, IsMil, "Track Width"));
    EXPECT_EQ(Value, 100000);
    EXPECT_TRUE(IsMil);
    Answer("ENTER_UNIT", "0.635mm", IDOK);
    EXPECT_TRUE(PromptLength(Value, IsMil, "Track Width"));
    EXPECT_EQ(Value, 250000);
    EXPECT_FALSE(IsMil);
    Answer("ENTER_UNIT", "12", VK_RETURN);
    EXPECT_TRUE(PromptLength(Value, IsMil, "Track Width"));
    EXPECT_EQ(Value, 120000); // a bare number takes the board's unit
    // Each prompt opens with the value the last one left. The third shows 25mil although 0.635mm
    // was typed, because the display follows the board's unit.
    EXPECT_EQ(Shown, (std::vector<std::string> { "25mil", "10mil", "25mil" }));
    EXPECT_EQ(Captions[0], "Track Width");
}

TEST_F(PromptTest, MillimetreBoardShowsMillimetres)
{
    OpenBoardWindow("mm.pcb");
    SetBoardImperialUnits(false);
    TCoord Value = 250000;
    bool IsMil = true;
    Answer("ENTER_UNIT", "1", IDOK);
    EXPECT_TRUE(PromptLength(Value, IsMil, "Via Diameter"));
    EXPECT_EQ(Value, MmToUnits(1));
    EXPECT_FALSE(IsMil);
    EXPECT_EQ(Shown[0], "0.635mm");
}

TEST_F(PromptTest, CancelAndBadTextKeepTheValue)
{
    OpenBoardWindow("keep.pcb");
    TCoord Value = 123450;
    bool IsMil = true;
    Answer("ENTER_UNIT", "99mil", IDCANCEL);
    EXPECT_FALSE(PromptLength(Value, IsMil, "Width"));
    EXPECT_EQ(Value, 123450);
    // OK on unreadable text still counts as accepted: the prompt returns true, but the value stays
    // as it was.
    Answer("ENTER_UNIT", "wide", IDOK);
    EXPECT_TRUE(PromptLength(Value, IsMil, "Width"));
    EXPECT_EQ(Value, 123450);

    std::int16_t Count = 7;
    Answer("ENTER_UNIT", "12", VK_ESCAPE);
    EXPECT_FALSE(PromptIntegerInRange(Count, 1, 1000, 118));
    EXPECT_EQ(Count, 7); // Cancel is not read as 0
    Answer("ENTER_UNIT", "4x", IDOK);
    PromptIntegerInRange(Count, 1, 1000, 118);
    EXPECT_EQ(Count, 7);
    EXPECT_EQ(Captions.back(), "Shove Depth (1..1000)");
}

TEST_F(PromptTest, IntegerFieldTakesFiveCharactersAndClamps)
{
    std::int16_t Count = 1;
    // The field keeps five characters, 12345, and the range then brings that down to 1000.
    Answer("ENTER_UNIT", "1234567", IDOK);
    EXPECT_TRUE(PromptIntegerInRange(Count, 1, 1000, 118));
    EXPECT_EQ(Typed[0], "12345");
    EXPECT_EQ(Count, 1000);
    double Zoom = 1.0;
    // Reals are clamped at the low end too: -3 becomes 0.004.
    Answer("ENTER_UNIT", "-3", IDOK);
    PromptRealInRange(Zoom, 0.004, 320, 123);
    EXPECT_EQ(Zoom, 0.004);
    EXPECT_EQ(Shown[1], "1.00000");
}

TEST_F(PromptTest, NameQuestionsAreTypedInUpperCase)
{
    std::string Net = "vcc";
    Answer("ENTER_UCASE_STR", "gnd", IDOK);
    EXPECT_TRUE(PromptNetName(Net));
    EXPECT_EQ(Net, "GND");
    EXPECT_EQ(Captions[0], "Net Name ");
    // Unlike the number prompts, which keep the old value on Cancel, this one leaves the name
    // empty.
    Answer("ENTER_UCASE_STR", "x", IDCANCEL);
    EXPECT_FALSE(PromptNetName(Net));
    EXPECT_EQ(Net, "");
}
