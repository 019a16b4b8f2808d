// Place from file: the reading of the report's lines (and the lines it refuses), and the placing of
// the listed components with their side and rotation, in one undo group.
#include "tests/placement/placement_board.h"
#include "tests/support/fake_services.h"
#include "tests/support/scoped_temp_dir.h"

#include "placement/pick_place_file.h"

#include "model/board.h"
#include "model/primitive_access.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

const std::string Header = "Designator Pattern                Mid X         Mid Y         Ref X         Ref Y         "
                           "Pad X         Pad Y TB      Rotation\n\n";

// A line as the pick-and-place report writes it.
std::string Line(const std::string& Designator, const std::string& MidX, const std::string& MidY,
    const std::string& Side, const std::string& Rotation)
{
    return Designator + "         R0805         " + MidX + "  " + MidY + "  0mil  0mil  0mil  0mil  " + Side + "  "
        + Rotation + "\n";
}

class PickPlaceFileTest : public PlacementBoard {
protected:
    void SetUp() override
    {
        PlacementBoard::SetUp();
        SetBoardOrigin(1'000 * Mil, 2'000 * Mil);
        SetBoardImperialUnits(true);
        // Pads 200 mil apart in X and 100 mil in Y; the pad middle is 100 mil right of the reference.
        R1 = AddPart("R1", 3'000 * Mil, 3'000 * Mil, { { 0, 0 }, { 200 * Mil, 100 * Mil } });
        R2 = AddPart("R2", 5'000 * Mil, 3'000 * Mil, { { 0, 0 }, { 200 * Mil, 0 } });
    }
    static void ExpectPadMiddle(const TComponent* C, TCoord X, TCoord Y)
    {
        TCoord PX = 0, PY = 0;
        PadCentre(C, PX, PY);
        EXPECT_EQ(PX, X) << GetComponentDesignator(C);
        EXPECT_EQ(PY, Y) << GetComponentDesignator(C);
    }
    TComponent* R1 = nullptr;
    TComponent* R2 = nullptr;
};

TEST_F(PickPlaceFileTest, ReadsTheReportsColumnsAndRefusesLinesItCannotRead)
{
    SetBoardImperialUnits(false);
    const std::string Text = "R9 anything in the header line 1 2 3 4 5\n"
                             "\n"
                             "R1\tP\t100mil\t2.54mm\tx\tx\tx\tx\tTop\t90.5 and the rest\n"
                             "R2 P 1 -1 x x x x B 270\n"
                             "C1 P 10mil 20mil x x x x T\n" // no rotation
                             "C2 P ten 20mil x x x x T 0\n"
                             "C3 P 10mil 20mil x x x x T ninety\n"
                             "\"R1\",\"P\",\"1mil\",\"2mil\",\"x\",\"x\",\"x\",\"x\",\"T\",\"0\"\n"
                             "R3 P 1mil 2mil x x x x t 0";
    const TPickPlaceList List = ParsePickPlaceText(Text);
    ASSERT_EQ(List.Entries.size(), 3u);
    const TPickPlaceEntry& A = List.Entries[0];
    EXPECT_EQ(A.Designator, "R1");
    EXPECT_EQ(A.LineNumber, 3);
    EXPECT_EQ(A.MidX, 1'000 * Mil + 100 * Mil);
    EXPECT_EQ(A.MidY, 2'000 * Mil + 100 * Mil);
    EXPECT_TRUE(A.TopSide);
    EXPECT_DOUBLE_EQ(A.Rotation, 90.5);
    // Without a unit, the board's: millimetres here.
    const TPickPlaceEntry& B = List.Entries[1];
    EXPECT_EQ(B.MidX, 1'000 * Mil + 393'701);
    EXPECT_EQ(B.MidY, 2'000 * Mil - 393'701);
    EXPECT_FALSE(B.TopSide);
    EXPECT_DOUBLE_EQ(B.Rotation, 270);
    // Only "T" itself means the top side.
    EXPECT_FALSE(List.Entries[2].TopSide);
    EXPECT_EQ(List.SkippedLines, (std::vector<int> { 5, 6, 7, 8 }));
}

TEST_F(PickPlaceFileTest, PutsThePadMiddleOnTheMidPointAtTheListedSideAndRotation)
{
    const TPickPlaceList List = ParsePickPlaceText(
        Header + Line("R1", "500mil", "-200mil", "T", "90.000") + Line("R2", "0mil", "0mil", "B", "0.000"));
    ClearBoardModified();
    EXPECT_EQ(PlaceFromList(List), 2);
    ExpectPadMiddle(R1, 1'500 * Mil, 1'800 * Mil);
    EXPECT_EQ(R1->Layer, TopLayer);
    EXPECT_DOUBLE_EQ(R1->Rotation, 90);
    // Turned a quarter: the pads now stand 100 mil apart in X and 200 mil in Y.
    EXPECT_EQ(std::abs(R1->PadList->X - static_cast<TPad*>(R1->PadList->Next)->X), 100 * Mil);
    ExpectPadMiddle(R2, 1'000 * Mil, 2'000 * Mil);
    EXPECT_EQ(R2->Layer, BottomLayer);
    EXPECT_EQ(LastGroupName(), "Place From File");
    EXPECT_GT(LastGroupChanges(), 0u);
    EXPECT_TRUE(IsBoardModified());
}

TEST_F(PickPlaceFileTest, ASecondRunAndAPartAlreadyInPlaceRecordNothingOnEitherSide)
{
    // On the bottom side the listed rotation is the one the component then carries, as the report
    // writes it, so that a second run finds it in place.
    const TPickPlaceList List = ParsePickPlaceText(Header + Line("R1", "2100mil", "1050mil", "B", "90.000"));
    PlaceFromList(List);
    EXPECT_EQ(R1->Layer, BottomLayer);
    EXPECT_DOUBLE_EQ(R1->Rotation, 90);
    const TCoord X = R1->RefX, Y = R1->RefY;
    ClearBoardModified();
    PlaceFromList(List);
    EXPECT_EQ(R1->Layer, BottomLayer);
    EXPECT_EQ(R1->RefX, X);
    EXPECT_EQ(R1->RefY, Y);
    EXPECT_EQ(LastGroupChanges(), 0u);
    EXPECT_FALSE(IsBoardModified());
    // A header alone changes nothing either.
    EXPECT_EQ(PlaceFromList(ParsePickPlaceText(Header)), 0);
    EXPECT_FALSE(IsBoardModified());
}

TEST_F(PickPlaceFileTest, TheLastLineOfAPartWinsAndLockedOrUnknownPartsArePassedOver)
{
    LockComponent(R2);
    const TCoord R2X = R2->RefX;
    const TPickPlaceList List = ParsePickPlaceText(Header + Line("R1", "100mil", "100mil", "T", "0")
        + Line("R2", "100mil", "100mil", "T", "0") + Line("U7", "100mil", "100mil", "T", "0")
        + Line("r1", "900mil", "900mil", "T", "0") + Line("R1", "300mil", "400mil", "T", "270"));
    EXPECT_EQ(PlaceFromList(List), 2);
    ExpectPadMiddle(R1, 1'300 * Mil, 2'400 * Mil);
    EXPECT_DOUBLE_EQ(R1->Rotation, 270);
    EXPECT_EQ(R2->RefX, R2X);
    // From 270 to 90 is a half turn about the mid point.
    PlaceFromList(ParsePickPlaceText(Header + Line("R1", "300mil", "400mil", "T", "90")));
    ExpectPadMiddle(R1, 1'300 * Mil, 2'400 * Mil);
    EXPECT_DOUBLE_EQ(R1->Rotation, 90);
}

TEST_F(PickPlaceFileTest, TheCommandReportsAFileItCannotReadAndTheLinesItSkipped)
{
    FakeServices Fake;
    ScopedTempDir Dir;
    PlaceFromFile(Dir.PathOf("MISSING.PIK"));
    ASSERT_EQ(Fake.Messages.size(), 1u);
    EXPECT_FALSE(IsBoardModified());
    AbortRequested = false;

    const std::string Name = Dir.PathOf("BOARD.PIK");
    std::ofstream(Name) << Header << Line("R1", "500mil", "500mil", "T", "0") << "R2 P 5mil\n"
                        << Line("R2", "zero", "0mil", "T", "0");
    PlaceFromFile(Name);
    ExpectPadMiddle(R1, 1'500 * Mil, 2'500 * Mil);
    EXPECT_EQ(R2->RefX, 5'000 * Mil);
    EXPECT_EQ(Fake.MessageTexts().back(), "Lines not read from BOARD.PIK: 4, 5");
}

} // namespace
