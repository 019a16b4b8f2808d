// Board files under a comma-decimal locale: the reals of a binary board are written and read the same
// way as anywhere else, so a board saved on one desktop opens on every other.
#include "files/board_file_io.h"
#include "files/text_board_reader.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/factory.h"
#include "tests/files/files_fixture.h"
#include "tests/support/board_generator.h"
#include "tests/support/comma_locale.h"

namespace {

// A board whose reals have many digits: arcs, the zoom and the grids.
void MakeBoardWithReals()
{
    GenerateBoard(17, TBoardShape {});
    TArc A;
    CopyArcDefaults(&A);
    A.CenterX = A.CenterY = 5'000'000;
    A.Radius = 250'000;
    A.StartAngle = 12.345678901234;
    A.EndAngle = 271.5;
    A.Width = 10'000;
    AddArc(A);
    CurrentBoard->View.Zoom = 0.000123456789;
    CurrentBoard->View.SnapGrid = 12'345.678;
    CurrentBoard->View.VisibleGrid1 = 254'000.25;
}

} // namespace

TEST_F(FilesTest, BinaryBoardsAreTheSameUnderACommaLocale)
{
    OpenBoard();
    MakeBoardWithReals();
    ASSERT_TRUE(SaveBoardFile(PathOf("plain.pcb"), bsf_Binary));
    const std::string Plain = ReadFile(PathOf("plain.pcb"));
    {
        CommaDecimalLocale Comma;
        KDX_REQUIRE_COMMA_LOCALE(Comma);
        ASSERT_TRUE(SaveBoardFile(PathOf("comma.pcb"), bsf_Binary));
        EXPECT_TRUE(ReadFile(PathOf("comma.pcb")) == Plain) << "the reals follow the locale";
        OpenBoard();
        bool ViewRestored = false;
        ASSERT_EQ(LoadBoardFile(PathOf("plain.pcb"), ViewRestored), lr_Loaded) << ::testing::PrintToString(Messages());
        EXPECT_NEAR(CurrentBoard->View.Zoom, 0.000123456789, 1e-12);
        ASSERT_TRUE(SaveBoardFile(PathOf("again.pcb"), bsf_Binary));
        EXPECT_TRUE(ReadFile(PathOf("again.pcb")) == Plain);
    }
    OpenBoard();
    bool ViewRestored = false;
    ASSERT_EQ(LoadBoardFile(PathOf("comma.pcb"), ViewRestored), lr_Loaded) << ::testing::PrintToString(Messages());
    EXPECT_NEAR(CurrentBoard->View.SnapGrid, 12'345.678, 1e-6);
}

TEST_F(FilesTest, TheRepairReportWritesItsAnglesWithAPoint)
{
    CommaDecimalLocale Comma;
    KDX_REQUIRE_COMMA_LOCALE(Comma);
    OpenBoard();
    TArc A;
    CopyArcDefaults(&A);
    A.CenterX = A.CenterY = 5'000'000;
    A.Radius = 250'000;
    A.StartAngle = 12.345678901234;
    A.EndAngle = 271.5;
    A.Width = 0; // repaired on reading, so the report names the arc
    AddArc(A);
    ASSERT_TRUE(SaveBoardFile(PathOf("repair.pcb"), bsf_Binary));
    OpenBoard();
    SetBoardTitle(PathOf("repair.pcb"));
    bool ViewRestored = false;
    LoadBoardFile(PathOf("repair.pcb"), ViewRestored);
    const std::string Report = ReadFile(PathOf("repair.VLD"));
    ASSERT_FALSE(Report.empty()) << ::testing::PrintToString(Messages());
    EXPECT_NE(Report.find("12.346"), std::string::npos) << Report;
    EXPECT_EQ(Report.find("12,346"), std::string::npos) << Report;
}

TEST_F(FilesTest, TextBoardsAreTheSameUnderACommaLocale)
{
    // The text format's hooks are this test's alone, whatever way it ends.
    struct TRestoreHooks {
        TBoardFormatHooks Saved = BoardFormatHooks;
        ~TRestoreHooks() { BoardFormatHooks = Saved; }
    } Restore;
    InstallTextBoardFormat();
    OpenBoard();
    MakeBoardWithReals();
    ASSERT_TRUE(SaveBoardFile(PathOf("plain.pcb"), bsf_Text));
    const std::string Plain = ReadFile(PathOf("plain.pcb"));
    {
        CommaDecimalLocale Comma;
        if (Comma.Available()) {
            ASSERT_TRUE(SaveBoardFile(PathOf("comma.pcb"), bsf_Text));
            EXPECT_TRUE(ReadFile(PathOf("comma.pcb")) == Plain) << "the reals follow the locale";
            OpenBoard();
            SetBoardTitle(PathOf("plain.pcb")); // as File Open names it, so any report lands beside the file
            bool ViewRestored = false;
            EXPECT_NE(LoadBoardFile(PathOf("plain.pcb"), ViewRestored), lr_Failed)
                << ::testing::PrintToString(Messages());
            EXPECT_NEAR(CurrentBoard->View.SnapGrid, 12'345.678, 1e-6);
        }
    }
}
