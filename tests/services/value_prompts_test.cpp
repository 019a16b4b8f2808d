// The value prompts: Cancel and bad text keep the value, clamps, the text prompts and number readers.
#include <gtest/gtest.h>

#include "services/number_text.h"
#include "services/texts.h"
#include "services/value_prompts.h"
#include "tests/support/fake_services.h"

// Checks what prompts do with a user's reply, using FakeServices to queue cancels and answers and
// to record the caption, shown text and length limit of each dialog. Number prompts start from the
// current value and keep it when the reply is cancelled or unreadable, and the range prompts also
// clamp. Text prompts differ in that Cancel empties the text. The stricter number readers are
// tested directly, without a dialog.
TEST(ValuePrompts, IntegerPromptKeepsTheValueOnCancelAndBadText)
{
    FakeServices Fake;
    std::int16_t Value = 42;
    Fake.CancelPrompt();
    EXPECT_FALSE(PromptInteger(Value, "Count"));
    EXPECT_EQ(Value, 42);
    Fake.AnswerPrompt("4x");
    // The result tells whether the dialog was accepted, not whether the text was a number, so bad
    // text still returns true.
    EXPECT_TRUE(PromptInteger(Value, "Count"));
    EXPECT_EQ(Value, 42);
    Fake.AnswerPrompt("$1F");
    EXPECT_TRUE(PromptInteger(Value, "Count"));
    EXPECT_EQ(Value, 31);
    ASSERT_EQ(Fake.Prompts.size(), 3u);
    EXPECT_EQ(Fake.Prompts[0].Shown, "42");
    EXPECT_EQ(Fake.Prompts[0].MaxLength, 5);
    EXPECT_EQ(Fake.Prompts[0].Kind, ev_Units);
}

TEST(ValuePrompts, RangePromptsClampAfterTheDialog)
{
    FakeServices Fake;
    std::int16_t Value = 1;
    Fake.CancelPrompt();
    EXPECT_FALSE(PromptIntegerInRange(Value, 1, 1000, 118));
    EXPECT_EQ(Value, 1);
    EXPECT_EQ(Fake.Prompts[0].Prompt, "Shove Depth (1..1000)");
    Fake.AnswerPrompt("99999");
    PromptIntegerInRange(Value, 1, 1000, 118);
    // The clamp must come before the narrowing to 16 bits: 99999 would wrap to -31073 and end up
    // as 1 instead of 1000.
    EXPECT_EQ(Value, 1000);
    Fake.AnswerPrompt("-3");
    PromptIntegerInRange(Value, 1, 1000, 118);
    EXPECT_EQ(Value, 1);
    double Real = 2.5;
    Fake.AnswerPrompt("400 x");
    EXPECT_TRUE(PromptRealInRange(Real, 0.004, 320, 123));
    // The leading 400 is read despite the trailing text and then clamped to 320; rejecting the
    // text would have kept 2.5.
    EXPECT_EQ(Real, 320.0);
    Fake.AnswerPrompt("abc");
    PromptRealInRange(Real, 0.004, 320, 123);
    EXPECT_EQ(Real, 320.0);
    EXPECT_EQ(Fake.Prompts.back().Shown, "320.00000");
}

TEST(ValuePrompts, TextPromptsEmptyOnCancelAndCutToTheirLength)
{
    FakeServices Fake;
    std::string Net = "VCC";
    Fake.CancelPrompt();
    EXPECT_FALSE(PromptNetName(Net));
    // Unlike the number prompts, a cancelled text prompt does not preserve the old VCC.
    EXPECT_EQ(Net, "");
    Fake.AnswerPrompt(std::string(30, 'N'));
    EXPECT_TRUE(PromptNetName(Net));
    EXPECT_EQ(Net.size(), 20u);
    EXPECT_EQ(Fake.Prompts[1].Prompt, "Net Name ");
    EXPECT_EQ(Fake.Prompts[1].Kind, ev_UpperCase);
    std::string Text = "x";
    Fake.AnswerPrompt("y");
    PromptTextById(Text, 0, 10, ev_Units);
    EXPECT_EQ(Fake.Prompts.back().Prompt, ""); // question id 0: empty caption
}

TEST(ValuePrompts, NumberReaders)
{
    struct Row {
        const char* Text;
        bool Ok;
        std::int64_t Value;
    };
    // Leading blanks and a $ prefix are accepted, but a trailing blank, a lone sign, a fraction or
    // an empty text is not.
    for (Row R : { Row { "12", true, 12 }, Row { "  -5", true, -5 }, Row { "$ff", true, 255 }, Row { "", false, 0 },
             Row { "1 ", false, 0 }, Row { "+", false, 0 }, Row { "1.5", false, 0 } }) {
        std::int64_t V = 0;
        EXPECT_EQ(ReadIntegerText(R.Text, V), R.Ok) << R.Text;
        if (R.Ok) {
            EXPECT_EQ(V, R.Value) << R.Text;
        }
    }
    double D = 0;
    EXPECT_TRUE(ReadRealText(" -1.5E2", D));
    EXPECT_EQ(D, -150.0);
    EXPECT_TRUE(ReadRealText(".5", D));
    EXPECT_FALSE(ReadRealText("1e", D));
    EXPECT_FALSE(ReadRealText("nan", D));
    // The syntax is valid, but the value is too large for a double.
    EXPECT_FALSE(ReadRealText("1e999", D));
    // Width 6 with 3 decimals: 1.500 takes five characters, so one blank goes in front.
    EXPECT_EQ(FormatFixed(1.5, 6, 3), " 1.500");
}

TEST(Texts, UnitWordsAndRoutePasses)
{
    ResetServiceHooks();
    EXPECT_EQ(GetInchWord(), " Inch");
    EXPECT_EQ(GetMmWord(), " mm");
    EXPECT_EQ(GetRoutePassName(9), "SMD Fanout");
}
