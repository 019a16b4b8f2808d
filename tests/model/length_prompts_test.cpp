// The length prompts: shown in the board's unit, read in the unit typed, clamped after the dialog.
#include <gtest/gtest.h>

#include "model/length_prompts.h"
#include "tests/support/fake_services.h"

// Feeds scripted answers to the length prompts and checks the value, the unit flag and the text
// shown; Value carries over from one prompt to the next.
TEST(ValuePrompts, LengthPromptsShowTheBoardUnitAndReadTypedUnits)
{
    FakeServices Fake;
    TCoord Value = 250000;
    bool IsMil = false;
    Fake.AnswerPrompt("10mil");
    EXPECT_TRUE(PromptLength(Value, IsMil, "Width"));
    EXPECT_EQ(Value, 100000);
    EXPECT_TRUE(IsMil);
    EXPECT_EQ(Fake.Prompts[0].Shown, "25mil"); // no board open: mil
    EXPECT_EQ(Fake.Prompts[0].MaxLength, 12);
    Fake.AnswerPrompt("0.635mm");
    EXPECT_TRUE(PromptLength(Value, IsMil, "Width"));
    EXPECT_EQ(Value, 250000);
    EXPECT_FALSE(IsMil);
    Fake.AnswerPrompt("wide");
    // The answer is not a length, so the value stays 250000 and is then clamped to 200000.
    PromptLengthInRange(Value, IsMil, 10, 200000, 120);
    EXPECT_EQ(Value, 200000);
    Fake.CancelPrompt();
    Value = 5;
    // Cancelling answers false but still clamps, raising 5 to 10.
    EXPECT_FALSE(PromptLengthInRange(Value, IsMil, 10, 200000, 120));
    EXPECT_EQ(Value, 10);
    double Exact = 12345.6;
    // A bare number is read as mil here: 2 * 10000 units.
    Fake.AnswerPrompt("2");
    EXPECT_TRUE(PromptLengthFineInRange(Exact, IsMil, 0, 1000000, 115));
    EXPECT_DOUBLE_EQ(Exact, 20000.0);
    EXPECT_EQ(Fake.Prompts.back().Shown, "1.23456mil");
}
