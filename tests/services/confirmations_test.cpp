// The fixed questions: which box, which text, and the questions that answer without a box.
#include <gtest/gtest.h>

#include "services/confirmations.h"
#include "tests/support/fake_services.h"

// Runs the fixed questions and error messages against FakeServices, which hands out scripted
// answers and records what would have been shown. Each test builds its own fake, queues any
// answers before the call that uses them, then reads Messages, Boxes and Beeps.
TEST(Confirmations, QuestionsUseTheirBoxAndText)
{
    FakeServices Fake;
    Fake.AnswerMessage(id_Yes);
    EXPECT_TRUE(ConfirmClearApertures());
    EXPECT_FALSE(ConfirmRename()); // no answer scripted: No
    Fake.AnswerMessage(id_Yes);
    EXPECT_TRUE(ConfirmCreateNet());
    EXPECT_EQ(ConfirmConvertComponent(), id_Cancel);
    // Four questions give three messages, because the net question goes through Boxes.
    ASSERT_EQ(Fake.Messages.size(), 3u);
    EXPECT_EQ(Fake.Messages[0].Text, "Confirm Clear All Apertures");
    EXPECT_EQ(Fake.Messages[2].Kind, mk_YesNoCancel);
    ASSERT_EQ(Fake.Boxes.size(), 1u);
    EXPECT_EQ(Fake.Boxes[0].Caption, "Kestra Design System");
    EXPECT_EQ(Fake.Boxes[0].Text, "Net not found. Would you like to create a new net?");
    ConfirmClearConnections();
    EXPECT_EQ(Fake.Boxes[1].Text,
        "PERMANENTLY clear connection information. Autoroute Manual will not be able to re-route existing routes.");
}

TEST(Confirmations, GlobalChangeAsksOnlyWhenSwitchedOn)
{
    FakeServices Fake;
    // Switched off, the question answers true without a message; switched on and unanswered, it
    // answers false.
    EXPECT_TRUE(ConfirmGlobalChange(false));
    EXPECT_TRUE(Fake.Messages.empty());
    EXPECT_FALSE(ConfirmGlobalChange(true));
    EXPECT_EQ(Fake.MessageTexts(), std::vector<std::string> { "Confirm Global Change" });
}

TEST(Confirmations, ErrorsBeepOnlyForStringTableTexts)
{
    FakeServices Fake;
    ShowNoHolesInPcb();
    ShowComponentIsLocked();
    ShowIOErrorNumber(162);
    EXPECT_EQ(Fake.MessageTexts(),
        (std::vector<std::string> { "No Holes In Pcb", "Component is \"Locked\"", "I/O Error Number :  #162" }));
    // Three messages but two beeps: one of them is shown silently.
    EXPECT_EQ(Fake.Beeps, 2);
}
