// Designator lookups, automatic numbering and the designator questions.
#include "model/designator_lookup.h"

#include "model/containers.h"
#include "model/primitive_access.h"
#include "services/name_lists.h"
#include "tests/model/model_fixture.h"
#include "tests/support/fake_services.h"

#include <gmock/gmock.h>

namespace {

// Builds a small board for each test and checks how components, pads, nodes, nets and strings are
// found by name, how free designators are numbered, and how the questions for such names handle
// their answers. SetUp opens the board, and Part and Parts fill it. Tests of the questions queue
// typed answers, list picks and cancels in a FakeServices object before the call, then read back
// the prompts and messages it recorded. Several results depend on list order, so the order in
// which parts, pins and nets are added matters.
class DesignatorLookup : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        OpenBoard();
    }

    // Components are inserted at the head, so the list reads in the reverse of the calls.
    TComponent* Part(
        const std::string& Designator, std::initializer_list<const char*> Pins = {}, const std::string& Comment = "")
    {
        TComponent* C = AddComponent(TComponent {});
        TStringPrim S;
        S.Text = Designator;
        C->DesignatorString = NewString(S);
        S.Text = Comment;
        C->CommentString = NewString(S);
        for (const char* Pin : Pins) {
            TPad P;
            P.Designator = Pin;
            // The pin given last ends up at the head of PadList: { "7", "14" } leaves PadList at
            // pad 14, which other tests rely on.
            InsertComponentPad(NewPad(P), C);
        }
        return C;
    }

    void Parts(std::initializer_list<const char*> Designators)
    {
        for (const char* D : Designators)
            Part(D);
    }
};

TEST_F(DesignatorLookup, NextFreeDesignatorTable)
{
    struct Case {
        std::vector<const char*> Board;
        std::string Prefix;
        std::string Expected;
    };
    // The lowest unused number wins, so R1, R2, R4 give R3 and not R5. With an empty prefix the
    // whole designator is the rest; "C1" is no number, so 1 is still free.
    const Case Cases[] = {
        { { "R1", "R2", "R4" }, "R", "R3" },
        { {}, "R", "R1" },
        { { "R1A", "RN5", "r1" }, "R", "R1" }, // rests that are no numbers, and case, are passed over
        { { "R2001", "R0", "R1" }, "R", "R2" }, // outside 1..2000
        { { "U1", "U2" }, "U", "U3" },
        { { "C1" }, "", "1" },
    };
    for (const Case& C : Cases) {
        // Each row needs an empty board. Parts left from the first row would turn the second row's
        // R1 into R3.
        OpenBoard();
        for (const char* D : C.Board)
            Part(D);
        EXPECT_EQ(NextFreeDesignator(C.Prefix), C.Expected) << C.Prefix << " after " << C.Board.size();
    }
}

TEST_F(DesignatorLookup, AllNumbersTakenGivesEmpty)
{
    for (int N = 1; N <= DesignatorNumberMax; ++N)
        Part("R" + std::to_string(N));
    EXPECT_EQ(NextFreeDesignator("R"), "");
    // Numbers are counted per prefix, so a full R range leaves C untouched.
    EXPECT_EQ(NextFreeDesignator("C"), "C1");
}

TEST_F(DesignatorLookup, PrefixIsSpelledAsTheFirstCarrier)
{
    Part("R3");
    Part("RN4"); // listed before R3
    // Only the leading letters of the question count: R12 asks for R, the first part in the list
    // starting with R is RN4, and RN4 without its number gives RN.
    EXPECT_EQ(DesignatorPrefixOf("R12"), "RN");
    EXPECT_EQ(NextDesignatorLike("R12"), "RN1");
    EXPECT_EQ(DesignatorPrefixOf(""), "");
    EXPECT_EQ(DesignatorPrefixOf("Q7"), ""); // nothing carries Q
    EXPECT_EQ(DesignatorPrefixOf("7"), ""); // a lone digit is kept as prefix, and "7" has no letters
    // Only the digits at the end are cut from the carrier, so U1.2 yields "U1." with its inner 1
    // kept, even when the question was U3.1.
    Part("U1.2");
    EXPECT_EQ(DesignatorPrefixOf("U3.1"), "U1.");
}

TEST_F(DesignatorLookup, ExactAndCaseFreeLookups)
{
    TComponent* R5 = Part("R5", { "1", "2" });
    Part("U1", { "14" });
    EXPECT_EQ(FindComponentByDesignator("r5"), nullptr);
    EXPECT_EQ(FindComponentByDesignator("R5"), R5);
    EXPECT_EQ(FindComponentByDesignatorText("r5"), R5);
    EXPECT_TRUE(IsDesignatorUsed("r5"));
    EXPECT_FALSE(IsDesignatorUsed("R6"));
    // Starting from a real component shows that an empty name clears the result instead of leaving
    // it alone.
    TComponent* Found = R5;
    LookupComponentByDesignator("", Found);
    EXPECT_EQ(Found, nullptr);
    LookupComponentByDesignator("r5", Found);
    EXPECT_EQ(Found, R5);
    EXPECT_EQ(FindPadByName(R5, "2"), R5->PadList);
    // The search stays within the given component; pad 14 exists, but on U1.
    EXPECT_EQ(FindPadByName(R5, "14"), nullptr);
}

TEST_F(DesignatorLookup, FreePadsByName)
{
    TPad P;
    P.Designator = "TP";
    TPad* Free = AddPad(P);
    // A null component means the free pads of the board.
    EXPECT_EQ(FindPadByName(nullptr, "TP"), Free);
    EXPECT_EQ(FindPadByName(nullptr, "X"), nullptr);
}

TEST_F(DesignatorLookup, NodesByPinName)
{
    TComponent* U1 = Part("U1", { "7", "14" });
    TPad* Pin14 = U1->PadList;
    TNet* A = AddNet();
    TNet* B = AddNet();
    // Both nets get a node on the same pin, so only the net argument can decide which node is
    // returned.
    TNode* InA = AddNodeToList(A->NodeList);
    InA->Component = U1;
    InA->Pad = Pin14;
    TNode* Other = AddNodeToList(B->NodeList);
    Other->Component = U1;
    Other->Pad = Pin14;
    EXPECT_EQ(FindNodeByPinName("U1-14", A), InA);
    EXPECT_EQ(FindNodeByPinName("U1-14", B), Other);
    // U1 does have a pin 7, but no node of net A sits on it.
    EXPECT_EQ(FindNodeByPinName("U1-7", A), nullptr);
    EXPECT_EQ(FindNodeByPinName("U1", A), nullptr);
    EXPECT_EQ(FindNodeByPinName("U2-14", A), nullptr);
    EXPECT_EQ(GetNodeDesignatorPin(InA), "U1-14");

    // A node on a virtual pad names the pad the virtual pad stands for.
    TPad V;
    V.TopShape = ShapeVirtual;
    TPad* Virtual = NewPad(V);
    // The virtual pad has no designator of its own; its name comes through InA, whose pad is 14.
    SetVirtualPadNode(Virtual, InA);
    TNode* OnVirtual = AddNodeToList(A->NodeList);
    OnVirtual->Component = U1;
    OnVirtual->Pad = Virtual;
    EXPECT_EQ(GetNodeDesignatorPin(OnVirtual), "U1-14");
    OnVirtual->Component = nullptr;
    EXPECT_EQ(GetNodeDesignatorPin(OnVirtual), "");
    // The test made this pad without adding it to a pad list, so it frees the pad itself, after
    // the last lookup that goes through it.
    FreePad(Virtual);
}

// The net question asks again after an unknown name, takes a name from the "?" list, and leaves no net
// when cancelled.
TEST_F(DesignatorLookup, AskNetByNameAsksUntilTheNetExists)
{
    TNet* Vcc = AddNet();
    Vcc->Name = "VCC";
    TNet* Gnd = AddNet();
    Gnd->Name = "GND";
    {
        FakeServices Fake;
        // Net names are matched with case, so "gnd" misses GND, and the second prompt shows the
        // rejected text.
        Fake.AnswerPrompt("gnd");
        Fake.AnswerPrompt("GND");
        TNet* Net = Vcc;
        ASSERT_TRUE(AskNetByName(Net));
        EXPECT_EQ(Net, Gnd);
        ASSERT_EQ(Fake.Prompts.size(), 2u);
        EXPECT_EQ(Fake.Prompts[0].Shown, "VCC");
        EXPECT_EQ(Fake.Prompts[1].Shown, "gnd");
        EXPECT_THAT(Fake.MessageTexts(), ::testing::ElementsAre("Net Name Not Found"));
    }
    {
        FakeServices Fake;
        Fake.AnswerPrompt("?");
        Fake.AnswerNameList(2);
        TNet* Net = nullptr;
        ASSERT_TRUE(AskNetByName(Net));
        EXPECT_EQ(Net, Vcc);
        EXPECT_EQ(Fake.Prompts[0].Shown, "?");
    }
    FakeServices Fake;
    Fake.AnswerPrompt("CLK");
    Fake.CancelPrompt();
    // The net passed in is given up on cancel, so a caller cannot count on keeping its old choice.
    TNet* Net = Vcc;
    EXPECT_FALSE(AskNetByName(Net));
    EXPECT_EQ(Net, nullptr);
}

TEST_F(DesignatorLookup, NetNumbers)
{
    TNet* Second = AddNet();
    TNet* First = AddNet();
    // The zero is overwritten by NumberNets, which gives 1 to the net added last.
    First->Index = 0;
    NumberNets();
    EXPECT_EQ(FindNetByNumber(1), First);
    EXPECT_EQ(FindNetByNumber(2), Second);
    EXPECT_EQ(FindNetByNumber(3), nullptr);
    // Zero is never a valid number, even when a net carries it as its Index.
    First->Index = 0;
    EXPECT_EQ(FindNetByNumber(0), nullptr);
}

TEST_F(DesignatorLookup, AskDesignatorAnswers)
{
    Parts({ "U1", "U2", "A1", "R5" });
    struct Case {
        std::string Typed;
        std::string Expected;
    };
    // A trailing "?" asks for the next free number of that prefix. A bare "?" or an empty answer
    // continues the A series past A1, although R5 heads the list. Typed text is put in upper case
    // and cut to 8 characters, so u1234567890 becomes U1234567.
    const Case Cases[] = { { "U?", "U3" }, { "?", "A2" }, { "", "A2" }, { "r6", "R6" }, { "u1234567890", "U1234567" } };
    for (const Case& C : Cases) {
        FakeServices Fake;
        Fake.AnswerPrompt(C.Typed);
        std::string D;
        ASSERT_TRUE(AskDesignator(D)) << C.Typed;
        EXPECT_EQ(D, C.Expected) << C.Typed;
        ASSERT_EQ(Fake.Prompts.size(), 1u);
        EXPECT_EQ(Fake.Prompts[0].Prompt, "Component Designator");
        EXPECT_EQ(Fake.Prompts[0].Shown, "?");
        EXPECT_EQ(Fake.Prompts[0].MaxLength, 8);
    }
}

TEST_F(DesignatorLookup, AskDesignatorRefusesUsedOnesUnlessAllowed)
{
    Part("R5");
    {
        FakeServices Fake;
        // The answer is in upper case before the check, so r5 collides with R5 and comes back as
        // R5 in the second prompt.
        Fake.AnswerPrompt("r5");
        Fake.AnswerPrompt("R7");
        std::string D = "R9";
        ASSERT_TRUE(AskDesignator(D));
        EXPECT_EQ(D, "R7");
        ASSERT_EQ(Fake.Prompts.size(), 2u);
        EXPECT_EQ(Fake.Prompts[0].Shown, "R9");
        EXPECT_EQ(Fake.Prompts[1].Shown, "R5");
        EXPECT_THAT(Fake.MessageTexts(), ::testing::ElementsAre("Component Designator Is Already Used"));
    }
    {
        FakeServices Fake;
        Fake.CancelPrompt();
        // Cancelling keeps the old designator here, whereas the net and component questions clear
        // theirs.
        std::string D = "R9";
        EXPECT_FALSE(AskDesignator(D));
        EXPECT_EQ(D, "R9");
    }
    SessionSettings->DuplicateDesignatorsAllowed = 1;
    FakeServices Fake;
    Fake.AnswerPrompt("R5");
    std::string D;
    ASSERT_TRUE(AskDesignator(D));
    EXPECT_EQ(D, "R5");
    EXPECT_TRUE(Fake.Messages.empty());
}

TEST_F(DesignatorLookup, AskComponentThroughTheList)
{
    TComponent* R10 = Part("R10", {}, "10k");
    Part("R2", {}, "4k7");
    FakeServices Fake;
    Fake.AnswerPrompt("Q1"); // not there: asked again
    Fake.AnswerPrompt("?");
    Fake.AnswerNameList(2); // natural order: R2 before R10
    TComponent* Found = nullptr;
    AskComponentByDesignator(Found);
    EXPECT_EQ(Found, R10);
    EXPECT_THAT(Fake.MessageTexts(), ::testing::ElementsAre("Component Not Found"));
    // The list contents can still be read after the pick; a component's comment follows its
    // designator in brackets.
    EXPECT_EQ(GetNameListItem(1), "R2 (4k7)");
    EXPECT_EQ(GetNameListTitle(), "Components Placed");

    Fake.CancelPrompt();
    Found = R10;
    AskComponentByDesignator(Found);
    EXPECT_EQ(Found, nullptr);
}

TEST_F(DesignatorLookup, EmptyBoardListsNothing)
{
    FakeServices Fake;
    // Both calls must clear their argument when there is nothing to choose, which the "x" makes
    // visible.
    std::string D = "x";
    ChooseComponentFromList(D);
    EXPECT_EQ(D, "");
    std::string T = "x";
    ChooseStringFromList(T);
    EXPECT_EQ(T, "");
    EXPECT_THAT(Fake.MessageTexts(), ::testing::ElementsAre("No Components Placed", "String Not Found"));
}

TEST_F(DesignatorLookup, StringTextsFromFreeStringsAndComponents)
{
    Part("U7", {}, "LM324");
    TStringPrim S;
    S.Text = "TITLE  ";
    AddString(S);
    FakeServices Fake;
    Fake.AnswerPrompt("?");
    // The list holds three texts: the free string plus the designator and comment of U7. The
    // second is TITLE, returned without its trailing spaces.
    Fake.AnswerNameList(2);
    std::string Text;
    ASSERT_TRUE(AskStringText(Text));
    EXPECT_EQ(GetNameListCount(), 3);
    EXPECT_EQ(GetNameListTitle(), "Strings");
    EXPECT_EQ(Text, "TITLE");
    EXPECT_EQ(Fake.Prompts[0].Prompt, "Jump To String ");
    EXPECT_EQ(Fake.Prompts[0].MaxLength, 254);
    Fake.AnswerPrompt("U7");
    ASSERT_TRUE(AskStringText(Text));
    EXPECT_EQ(Text, "U7");
    // No answer is left in the queue, so the question returns false.
    EXPECT_FALSE(AskStringText(Text));
}

} // namespace
