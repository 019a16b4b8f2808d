// Positional re-annotation: the four orders and the name from position, shared prefixes, equal cells,
// the back-annotation file, and one undo group for the whole run.
#include "tests/support/fake_services.h"
#include "tests/support/model_session.h"
#include "tests/support/scoped_temp_dir.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/extents.h"
#include "model/factory.h"
#include "model/undo_journal.h"
#include "model/units.h"
#include "netlist/reannotate.h"

#include <fstream>
#include <iterator>
#include <memory>

namespace {

class ReannotateTest : public ModelSession {
protected:
    void SetUp() override
    {
        ModelSession::SetUp();
        Services = std::make_unique<FakeServices>();
        Scratch = std::make_unique<ScopedTempDir>("annotate-" + ScopedTempDir::CurrentTestTag());
        OpenBoard();
        SetBoardImperialUnits(true);
        ReannotateMethod = 0;
    }
    void TearDown() override
    {
        ReannotateMethod = 0;
        Services.reset();
        ModelSession::TearDown();
        Scratch.reset();
    }
    // A component whose extent is a 10 mil square centred at (X, Y) mil.
    static TComponent* Part(const std::string& Designator, int XMil, int YMil)
    {
        TComponent C;
        CopyComponentDefaults(&C);
        TComponent* Made = AddComponent(C);
        Made->RefX = MilToUnits(XMil);
        Made->RefY = MilToUnits(YMil);
        Made->X1 = MilToUnits(XMil - 5);
        Made->X2 = MilToUnits(XMil + 5);
        Made->Y1 = MilToUnits(YMil - 5);
        Made->Y2 = MilToUnits(YMil + 5);
        TStringPrim S;
        CopyStringDefaults(&S);
        S.Text = Designator;
        Made->DesignatorString = NewString(S);
        return Made;
    }
    std::string Run(const std::string& Name = "board.WAS")
    {
        const std::string Path = (Scratch->Path() / Name).string();
        EXPECT_TRUE(PositionalReannotate(Path, true));
        std::ifstream In(Path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    }
    std::unique_ptr<FakeServices> Services;
    std::unique_ptr<ScopedTempDir> Scratch;
};

TEST_F(ReannotateTest, EachOrderNumbersWithinItsPrefix)
{
    struct Row {
        int Method;
        const char* Expected; // the new names of A, B, C
    };
    // A at (100, 100), B at (100, 300), C at (300, 200) mil.
    for (Row R : { Row { 0, "R1 R2 R3" }, Row { 1, "R2 R1 R3" }, Row { 2, "R1 R3 R2" }, Row { 3, "R3 R1 R2" } }) {
        ReannotateMethod = R.Method;
        TComponent* A = Part("R7", 100, 100);
        TComponent* B = Part("R8", 100, 300);
        TComponent* C = Part("R9", 300, 200);
        Run();
        EXPECT_EQ(
            A->DesignatorString->Text + " " + B->DesignatorString->Text + " " + C->DesignatorString->Text, R.Expected)
            << "method " << R.Method;
        for (TComponent* X : { A, B, C }) {
            UnlinkComponent(X);
            FreeComponentWithContents(X);
        }
        ClearUndoList();
    }
}

TEST_F(ReannotateTest, PrefixesMatchIgnoringCaseAndKeepTheirSpelling)
{
    TComponent* A = Part("r5", 100, 100);
    TComponent* B = Part("R2", 200, 100);
    TComponent* J = Part("JP", 300, 100);
    const std::string Was = Run();
    EXPECT_EQ(A->DesignatorString->Text, "r1");
    EXPECT_EQ(B->DesignatorString->Text, "R2"); // already its name: no line, nothing recorded
    EXPECT_EQ(J->DesignatorString->Text, "JP1");
    EXPECT_EQ(Was, "r5 r1\r\nJP JP1\r\n");
    EXPECT_EQ(GetUndoGroupName(CurrentBoard->UndoList), "Reannotate");
    EXPECT_EQ(UndoGroupChangeCount(CurrentBoard->UndoList), 2u);
}

// The new name's box is its own, as an undone and redone rename computes it.
TEST_F(ReannotateTest, ARenamedDesignatorTakesTheBoxOfItsNewText)
{
    // Each character a unit wide.
    struct TMeasure {
        TExtentsHooks Saved = ExtentsHooks;
        ~TMeasure() { ExtentsHooks = Saved; }
    } Measure;
    ExtentsHooks.MeasureStrokeString
        = [](std::string_view Text, TCoord X, TCoord Y, TCoord, TCoord, double, bool, int, TCoord& X1, TCoord& Y1,
              TCoord& X2, TCoord& Y2) { X1 = X, Y1 = Y, X2 = X + TCoord(Text.size()), Y2 = Y + 1; };
    TComponent* J = Part("JP", 300, 100);
    UpdateStringExtents(J->DesignatorString);
    Run();
    ASSERT_EQ(J->DesignatorString->Text, "JP1");
    EXPECT_EQ(J->DesignatorString->X2 - J->DesignatorString->X1, 3);
}

TEST_F(ReannotateTest, EqualCellsAreNumberedInTheReverseOfTheListOrder)
{
    TComponent* First = Part("C8", 100, 100);
    TComponent* Second = Part("C9", 120, 130); // the same 100-mil cell
    Run();
    // Added last, Second heads the component list; equal ones come in reverse list order.
    EXPECT_EQ(First->DesignatorString->Text, "C1");
    EXPECT_EQ(Second->DesignatorString->Text, "C2");
}

TEST_F(ReannotateTest, NameFromPositionInWholeHundredsOfMil)
{
    ReannotateMethod = 4;
    TComponent* U = Part("U9", 1234, 80);
    U->RefX = 12'345'000; // 1,234.5 mil
    Run();
    EXPECT_EQ(U->DesignatorString->Text, "U012_000");
}

} // namespace
