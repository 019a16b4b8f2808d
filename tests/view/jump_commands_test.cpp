// Tests of the jumps: scrolling only when needed, pads by designator, the three string matches,
// each selected object visited once, and the cross-probe receivers reading the scratch file.
#include "graphics_fixture.h"

#include "model/containers.h"
#include "model/factory.h"
#include "model/primitives.h"
#include "model/status_word.h"
#include "platform/cross_app_messages.h"
#include "tests/support/fake_services.h"
#include "tests/support/scoped_temp_dir.h"
#include "uikit/service_routines.h"
#include "view/jump_commands.h"

#include <filesystem>
#include <memory>

namespace {

// Runs the jump commands on a small board and checks where the cursor and the view end up. Prompt
// answers are queued in FakeServices before a command starts, and its recorded prompts, messages
// and beeps are checked afterwards. The cross-probe tests write names to the scratch file first,
// then call the receiver that reads them. SetUp points the runtime directory variables at a
// temporary directory and puts the cursor at a known point inside the view.
class JumpTest : public GraphicsFixture {
protected:
    void SetUp() override
    {
        GraphicsFixture::SetUp();
        RuntimeDir = std::make_unique<ScopedTempDir>("jump");
        Runtime = RuntimeDir->Path();
        // getenv gives null for an unset variable, which a std::string cannot be built from. The
        // text is copied because setenv may invalidate the pointer.
        if (const char* Old = std::getenv("XDG_RUNTIME_DIR"))
            SavedRuntime = Old;
        ::setenv("XDG_RUNTIME_DIR", Runtime.c_str(), 1);
        ::setenv("KDX_HOME", Runtime.c_str(), 1);
        SetBoardViewCenterX(5 * Mil);
        SetBoardViewCenterY(5 * Mil);
    }
    void TearDown() override
    {
        GraphicsFixture::TearDown();
        RuntimeDir.reset();
        ::setenv("XDG_RUNTIME_DIR", SavedRuntime.c_str(), 1);
    }

    std::unique_ptr<ScopedTempDir> RuntimeDir;

    TStringPrim* AddText(const std::string& Text, TCoord X, TCoord Y, TLayer Layer = 1)
    {
        TStringPrim R;
        R.Text = Text;
        R.X = X;
        R.Y = Y;
        R.Layer = Layer;
        return AddString(R);
    }
    // Pins start at the reference point and go right one mil apart: with X at 10 mils, pins 1, 2,
    // 3 lie at 10, 11 and 12 mils. An empty list gives a part with a designator and no pads.
    TComponent* AddPart(const std::string& Designator, TCoord X, TCoord Y, std::initializer_list<const char*> Pins)
    {
        TComponent R;
        R.RefX = X;
        R.RefY = Y;
        R.X1 = X - Mil;
        R.Y1 = Y - Mil;
        R.X2 = X + 4 * Mil;
        R.Y2 = Y + Mil;
        TComponent* C = AddComponent(R);
        TStringPrim D;
        D.Text = Designator;
        D.Layer = TopOverlayLayer;
        C->DesignatorString = NewString(D);
        TCoord PadX = X;
        for (const char* Pin : Pins) {
            TPad P;
            P.X = PadX;
            P.Y = Y;
            P.Designator = Pin;
            P.Layer = MultiLayer;
            P.Component = C;
            AddPadToList(P, C->PadList);
            PadX += Mil;
        }
        return C;
    }
    // The view centre pair serves as the cursor. It can move to the view's edge while the view
    // area stays put, so it need not be the middle of X1 and X2.
    TCoord CursorX() const { return GetBoardViewCenterX(); }
    TCoord CursorY() const { return GetBoardViewCenterY(); }

    std::filesystem::path Runtime;
    std::string SavedRuntime;
};

TEST_F(JumpTest, InsideTheViewOnlyTheCursorMoves)
{
    TCoord X1 = GetBoardViewX1(), X2 = GetBoardViewX2();
    // A corner of the view is the limiting case: a point exactly on the edge still counts as
    // inside.
    JumpTo(X2, GetBoardViewY1());
    EXPECT_EQ(CursorX(), X2);
    EXPECT_EQ(GetBoardViewX1(), X1);
    // Outside, the view is centred on the point; beyond the board the point is clamped.
    JumpTo(500 * Mil, 400 * Mil);
    EXPECT_EQ(CursorX(), 500 * Mil);
    EXPECT_LE(GetBoardViewX1(), 500 * Mil);
    EXPECT_GE(GetBoardViewX2(), 500 * Mil);
    EXPECT_GE(GetBoardViewY2(), 400 * Mil);
    JumpTo(BoardLimit + 10, -50);
    EXPECT_EQ(CursorX(), BoardLimit);
    EXPECT_EQ(CursorY(), 0);
}

TEST_F(JumpTest, JumpPadFindsComponentPinsAndFreePads)
{
    AddPart("U1", 10 * Mil, 10 * Mil, { "1", "2", "3" });
    TPad Free;
    Free.X = 30 * Mil;
    Free.Y = 20 * Mil;
    Free.Designator = "3";
    Free.Layer = TopLayer;
    AddPad(Free);
    FakeServices Fake;
    Fake.AnswerPrompt("U1-3");
    Fake.AnswerPrompt("3");
    Fake.AnswerPrompt("U9-3");
    Fake.CancelPrompt();
    // The command keeps asking until a prompt is cancelled, so three answers and one cancel make
    // four prompts.
    JumpPad();
    ASSERT_EQ(Fake.Prompts.size(), 4u);
    // Each prompt opens with the last answer.
    EXPECT_EQ(Fake.Prompts[1].Shown, "U1-3");
    EXPECT_EQ(Fake.Prompts[3].Shown, "U9-3");
    // The bare "3" led to the free pad at 30 mils, not to U1's pin 3 at 12 mils, and the failed
    // U9-3 left the cursor there.
    EXPECT_EQ(CursorX(), 30 * Mil);
    ASSERT_EQ(Fake.Messages.size() + Fake.Boxes.size(), 1u); // "Pad Not Found" for U9-3 only
}

TEST_F(JumpTest, JumpPadWithComponentGoesToItsPin)
{
    AddPart("U1", 10 * Mil, 10 * Mil, { "1", "2", "3" });
    FakeServices Fake;
    Fake.AnswerPrompt("U1-3");
    Fake.CancelPrompt();
    JumpPad();
    // Pin 3 is the third pad, at 10 + 2 = 12 mils. With a single answer, no later jump hides where
    // it went.
    EXPECT_EQ(CursorX(), 12 * Mil);
    EXPECT_EQ(CursorY(), 10 * Mil);
}

TEST_F(JumpTest, StringSearchPrefersExactThenPrefixThenCaseBlind)
{
    // Lists hold their newest first: ABC comes first in walk order.
    AddText("AB", 1 * Mil, 1 * Mil, 2);
    AddText("ABC", 2 * Mil, 2 * Mil, 2);
    // ABC is walked first and begins with AB, yet the exact match wins.
    EXPECT_TRUE(FindAndJumpToString("AB"));
    EXPECT_EQ(CursorX(), 1 * Mil);
    // No text matches in this case, so the case-blind search decides. It accepts a prefix and
    // takes ABC, the first in walk order.
    EXPECT_TRUE(FindAndJumpToString("ab"));
    EXPECT_EQ(CursorX(), 2 * Mil);
    // The jump also switches to the string's layer; SetUp had left layer 1 current.
    EXPECT_EQ(GetCurrentLayer(), 2);
    EXPECT_FALSE(FindAndJumpToString("XYZ"));
    // Component designators are searched too.
    AddPart("R17", 20 * Mil, 21 * Mil, {});
    EXPECT_TRUE(FindAndJumpToString("R17"));
}

TEST_F(JumpTest, JumpSelectionVisitsEachSelectedObjectOnceThenStartsAgain)
{
    FakeServices Fake;
    TTrack T;
    T.X1 = 0;
    T.Y1 = 0;
    // The odd length tests the midpoint: half of 40,001 is 20,000.5, which truncates to 20,000, or
    // 2 mils.
    T.X2 = 4 * Mil + 1;
    T.Y2 = 2 * Mil;
    T.Layer = TopLayer;
    TTrack* Track = NewTrack(T);
    ASSERT_TRUE(InsertTrack(Track));
    SelectTrack(Track);
    // This copy has the same midpoint as the first track, so the cursor alone could not show a
    // visit to it. The third call returning false does.
    TTrack Overlay = T;
    Overlay.Layer = TopOverlayLayer;
    TTrack* OnOverlay = NewTrack(Overlay);
    ASSERT_TRUE(InsertTrack(OnOverlay));
    SelectTrack(OnOverlay);
    TPad P;
    P.X = 7 * Mil;
    P.Y = 8 * Mil;
    P.Layer = FirstMechLayer;
    TPad* Pad = AddPad(P);
    SelectPad(Pad);

    EXPECT_TRUE(JumpToNextMarked(false));
    EXPECT_EQ(CursorX(), 2 * Mil); // the midpoint, each half truncated
    EXPECT_TRUE(JumpToNextMarked(false));
    EXPECT_EQ(CursorX(), 7 * Mil);
    EXPECT_EQ(Fake.Beeps, 0);
    EXPECT_FALSE(JumpToNextMarked(false)); // the overlay track is never visited
    EXPECT_EQ(Fake.Beeps, 1);
    EXPECT_TRUE(JumpToNextMarked(false));
    EXPECT_EQ(CursorX(), 2 * Mil);
}

TEST_F(JumpTest, JumpViolationShowsTheErrorSlotEvenWhenNothingIsMarked)
{
    FakeServices Fake;
    // The fixture makes the display slots visible, so without hiding this one the check below
    // would prove nothing.
    SetLayerVisible(DrcErrorSlot, false);
    JumpViolation();
    EXPECT_TRUE(IsLayerVisible(DrcErrorSlot));
    EXPECT_EQ(Fake.Beeps, 1);
}

TEST_F(JumpTest, ProbedComponentAndPinAreShownFromTheScratchFile)
{
    FakeServices Fake;
    AddPart("U1", 100 * Mil, 100 * Mil, { "1", "2" });
    AddPart("U2", 300 * Mil, 300 * Mil, { "7" });
    ASSERT_TRUE(WritePrivateTextLines(GetCrossProbeFileName(), { "u2" }));
    ShowProbedComponent();
    // The part's box runs from 299 to 304 mils, and the view must reach at least 150 mils past it
    // on both sides. The lower-case name in the file still finds U2.
    EXPECT_LE(GetBoardViewX1(), 299 * Mil - 150 * Mil);
    EXPECT_GE(GetBoardViewX2(), 304 * Mil + 150 * Mil);
    EXPECT_TRUE(Fake.Messages.empty() && Fake.Boxes.empty());

    ASSERT_TRUE(WritePrivateTextLines(GetCrossProbeFileName(), { "U1", "2" }));
    ShowProbedPin();
    // Pin 2 is at 101 mils, and 101 - 150 is negative, so the bound used here is 0.
    EXPECT_LE(GetBoardViewX1(), 101 * Mil - 150 * Mil > 0 ? 101 * Mil - 150 * Mil : 0);
    EXPECT_GE(GetBoardViewX2(), 251 * Mil);
    EXPECT_GE(GetBoardViewY2(), 250 * Mil);
    // A component with that name but not that pin: "Pad Not Found".
    ASSERT_TRUE(WritePrivateTextLines(GetCrossProbeFileName(), { "U2", "9" }));
    ShowProbedPin();
    EXPECT_EQ(Fake.Messages.size() + Fake.Boxes.size(), 1u);
    // A missing scratch file counts as empty names.
    std::filesystem::remove(GetCrossProbeFileName());
    ShowProbedComponent();
    // Reports add up within the test, so 2 means one new report after the missing pin.
    EXPECT_EQ(Fake.Messages.size() + Fake.Boxes.size(), 2u);
}

TEST_F(JumpTest, ProbedNetIsSelectedAndTheCursorGoesToItsNearestPad)
{
    FakeServices Fake;
    TComponent* A = AddPart("U1", 10 * Mil, 10 * Mil, { "1" });
    TComponent* B = AddPart("U2", 30 * Mil, 10 * Mil, { "1" });
    TNet* Net = AddNet();
    Net->Name = "GND";
    for (TComponent* C : { A, B }) {
        TNode* N = AddNodeToList(Net->NodeList);
        // Each part has a single pin, so the head of its pad list is the pad this node needs.
        N->Component = C;
        N->Pad = C->PadList;
    }
    TTrack T;
    T.X2 = Mil;
    TTrack* Track = NewTrack(T);
    ASSERT_TRUE(InsertTrack(Track));
    Track->Net = Net;
    // From 28 mils, U2's pad at 30 is 2 mils away and U1's pad at 10 is 18 away, so the cursor
    // must go to U2.
    SetBoardViewCenterX(28 * Mil);
    SetBoardViewCenterY(10 * Mil);
    ASSERT_TRUE(WritePrivateTextLines(GetCrossProbeFileName(), { "gnd" }));
    ShowProbedNet();
    EXPECT_TRUE(IsPrimitiveSelected(A->PadList));
    EXPECT_TRUE(IsPrimitiveSelected(B->PadList));
    EXPECT_TRUE(IsPrimitiveSelected(Track));
    EXPECT_EQ(CursorX(), 30 * Mil);
    ASSERT_TRUE(WritePrivateTextLines(GetCrossProbeFileName(), { "VCC" }));
    ShowProbedNet();
    // A total of 1 also shows that the successful GND probe reported nothing.
    EXPECT_EQ(Fake.Messages.size() + Fake.Boxes.size(), 1u);
}

} // namespace
