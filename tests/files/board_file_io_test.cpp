// Board open and save through the hub: detection, a damaged file leaving the open boards alone, and the
// save rotation under a file layer that fails at write, close and rename.
#include "files/board_file_format.h"
#include "files/board_file_io.h"
#include "files/file_services.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/open_boards.h"
#include "model/primitive_access.h"
#include "services/file_helpers.h"
#include "tests/files/binary_fixtures.h"
#include "tests/files/files_fixture.h"
#include "tests/support/board_generator.h"
#include "tests/support/test_support.h"
#include "tests/support/unreadable_file.h"

#include <sys/stat.h>

namespace {

// Counts the entries directly inside Dir. The save tests use it to show that no temporary file is
// left behind.
int CountFiles(const std::filesystem::path& Dir)
{
    int N = 0;
    for ([[maybe_unused]] const auto& E : std::filesystem::directory_iterator(Dir))
        ++N;
    return N;
}

// Walks the current board only, so the result changes with CurrentBoard.
int CountAllTracks()
{
    int N = 0;
    ForEachTrack([&](TTrack*) { ++N; });
    return N;
}

} // namespace

TEST_F(FilesTest, LoadBoardFileFillsTheCurrentBoardAndKeepsItsIdentity)
{
    const std::string Path = PathOf("ONE.PCB");
    WriteFile(Path, OneOfEachBoard(bv_260).Bytes());
    TBoard* Board = OpenBoard();
    // Window and title are set before the load so the checks below can tell whether it replaced
    // them along with the contents.
    Board->Window = 77;
    SetBoardTitle(Path);
    bool ViewRestored = false;
    EXPECT_EQ(LoadBoardFile(Path, ViewRestored), lr_Loaded);
    EXPECT_TRUE(ViewRestored);
    EXPECT_EQ(CurrentBoard, Board);
    EXPECT_EQ(Board->Window, 77u);
    EXPECT_EQ(Board->Title, Path);
    EXPECT_EQ(CountAllTracks(), 5);
    EXPECT_NE(Board->ComponentList, nullptr);
    EXPECT_FALSE(AbortRequested);
    // A 2.60 file has no component rotations: the load offers to take them from the libraries.
    ASSERT_EQ(Services->Boxes.size(), 1u);
    EXPECT_EQ(
        Services->Boxes[0].Text, "This File Has No Component Rotation Values. Update Now from Current Libraries?");
}

// Two boards are open: Open with generated content, and Fresh, which is current and is the target
// of the load. The failed load must leave Fresh empty and current, and Open with its tracks.
TEST_F(FilesTest, ADamagedFileLeavesTheOpenBoardsAsTheyWereAndSaysWhy)
{
    // An open board with content, then the window of the board being opened.
    TBoard* Open = OpenBoard();
    GenerateBoard(7, TBoardShape {});
    const int OpenTracks = CountAllTracks();
    TBoard* Fresh = OpenBoard();
    TFixtureEdits E;
    // Puts a stray word just before the end of an otherwise good file, so the damage is met only
    // after the records have been read.
    E.BeforeEnd = [](TWordStream& S) { S.Word(5); };
    const std::string Path = PathOf("BAD.PCB");
    WriteFile(Path, OneOfEachBoard(bv_270, E).Bytes());
    // Starts as true so that the check below proves a failed load clears it.
    bool ViewRestored = true;
    EXPECT_EQ(LoadBoardFile(Path, ViewRestored), lr_Failed);
    EXPECT_FALSE(ViewRestored);
    EXPECT_TRUE(AbortRequested);
    EXPECT_EQ(Messages(), std::vector<std::string> { "File Corruption Error" });
    EXPECT_EQ(CurrentBoard, Fresh);
    EXPECT_EQ(CountAllTracks(), 0);
    EXPECT_EQ(Fresh->ComponentList, nullptr);
    // Makes the first board current again so its tracks can be counted. The abort flag is reset by
    // hand because the failed load leaves it set.
    CurrentBoard = Open;
    AbortRequested = false;
    EXPECT_EQ(CountAllTracks(), OpenTracks);
}

// A repaired file is validated, and a free track lying wholly past the board's right edge is moved onto it
// whole rather than lost.
TEST_F(FilesTest, ATrackPastTheEdgeOfARepairedFileStaysOnTheBoard)
{
    constexpr TCoord Max = 999'990'000;
    TFixtureEdits E;
    // Its width below the least is repaired as it is read, so the board is not trusted.
    E.BeforeFreeTracks = [](TWordStream& S) {
        S.Str("TH").AttrWord(ba_Layer, 1).AttrLong(ba_TrackWidth, 5);
        // The horizontal track's two X values, then the Y they share. Both ends lie past the edge,
        // by 1,000,000 and 3,000,000.
        S.Coord(Max + 1'000'000).Coord(Max + 3'000'000).Coord(5'000'000);
        PutTrackTail(S, 0);
    };
    const std::string Path = PathOf("EDGE.PCB");
    WriteFile(Path, OneOfEachBoard(bv_270, E).Bytes());
    OpenBoard();
    SetBoardTitle(Path);
    bool ViewRestored = false;
    EXPECT_EQ(LoadBoardFile(Path, ViewRestored), lr_Repaired);
    // The fixture's own five tracks plus the added one.
    EXPECT_EQ(CountAllTracks(), 6);
    bool Moved = false;
    ForEachTrack([&](TTrack* T) {
        // The whole track shifts left by 3,000,000, so X2 lands on Max, X1 on Max - 2,000,000, and
        // the length of 2,000,000 is kept. Clamping each end separately would shrink it to a
        // point. The result is OR-ed because the other tracks are visited too.
        Moved = Moved || (T->X1 == Max - 2'000'000 && T->X2 == Max && T->Y1 == 5'000'000 && T->Y2 == 5'000'000);
    });
    EXPECT_TRUE(Moved);
}

TEST_F(FilesTest, UnrecognisedAndMissingFilesAreReported)
{
    OpenBoard();
    const std::string Path = PathOf("NOTES.TXT");
    WriteFile(Path, "just some notes\n");
    bool ViewRestored = false;
    EXPECT_EQ(LoadBoardFile(Path, ViewRestored), lr_Failed);
    EXPECT_EQ(Messages(), std::vector<std::string> { "Unrecognised PCB File Format" });
    // Messages and the abort flag carry over from one load to the next, so both are reset before
    // each case.
    Services->Messages.clear();
    AbortRequested = false;
    EXPECT_EQ(LoadBoardFile(PathOf("MISSING.PCB"), ViewRestored), lr_Failed);
    // A missing file gives two messages in this order: the general one, then the reason from the
    // file layer.
    ASSERT_EQ(Messages().size(), 2u);
    EXPECT_EQ(Messages()[0], "Unrecognised PCB File Format");
    EXPECT_EQ(Messages()[1], IOErrorText(io_FileNotFound));

    // A board file that is there but may not be read is not called unrecognised.
    Services->Messages.clear();
    AbortRequested = false;
    const std::string Locked = PathOf("LOCKED.PCB");
    WriteFile(Locked, OneOfEachBoard(bv_270).Bytes());
    TUnreadableFile Unreadable(Locked);
    // Some processes, such as those run as root, can read a file whatever its mode. The skip ends
    // the test here, after the earlier cases have already been checked.
    if (!Unreadable.Ready())
        GTEST_SKIP() << "this process reads every file";
    EXPECT_EQ(LoadBoardFile(Locked, ViewRestored), lr_Failed);
    EXPECT_EQ(Messages(), std::vector<std::string> { "Invalid File Access" });
}

TEST_F(FilesTest, FormatsWithoutTheirReaderYetAreAnsweredWithTheMessage)
{
    OpenBoard();
    const std::string Path = PathOf("OLD.PCB");
    // The header says FILE 6, where the binary writer puts FILE 9. It gets the same message as a
    // file that is no board at all.
    WriteFile(Path, "PCB FILE 6 VERSION 2.70\r\n");
    bool ViewRestored = false;
    EXPECT_EQ(LoadBoardFile(Path, ViewRestored), lr_Failed);
    EXPECT_EQ(Messages(), std::vector<std::string> { "Unrecognised PCB File Format" });
}

TEST_F(FilesTest, SavingKeepsOneGenerationOfBackup)
{
    OpenBoard();
    GenerateBoard(3, TBoardShape {});
    // The extension given is replaced: the board goes to board.PCB and its backup to board.BAK.
    const std::string Name = PathOf("board.xyz");
    ASSERT_TRUE(SaveBoardFile(Name, bsf_Binary));
    const std::string First = ReadFile(PathOf("board.PCB"));
    EXPECT_FALSE(First.empty());
    // The first save had no earlier file to keep, so there is no backup yet.
    EXPECT_FALSE(FileExists(PathOf("board.BAK")));
    TTrack T;
    CopyTrackDefaults(&T);
    // One more track makes the second save differ from the first, so the two generations can be
    // told apart.
    T.X2 = 99;
    AddTrack(T);
    ASSERT_TRUE(SaveBoardFile(Name, bsf_Binary));
    EXPECT_EQ(ReadFile(PathOf("board.BAK")), First);
    EXPECT_NE(ReadFile(PathOf("board.PCB")), First);
    // Just the board and its backup.
    EXPECT_EQ(CountFiles(Dir), 2);
    EXPECT_TRUE(Messages().empty());
}

class SaveFaults : public FilesTest, public ::testing::WithParamInterface<TSafeFileFault> { };

// Runs once for each step of the file layer that can fail. Whichever it is, the old board and old
// backup keep their contents, no extra file remains and the user sees one message.
TEST_P(SaveFaults, AFailedSaveLeavesTheFileAndItsBackupAlone)
{
    OpenBoard();
    GenerateBoard(5, TBoardShape {});
    const std::string Name = PathOf("KEEP.PCB");
    WriteFile(Name, "old board");
    WriteFile(PathOf("KEEP.BAK"), "old backup");
    // Set only once both old files are in place, so that the save is what meets the fault.
    InjectSafeFileFault(GetParam());
    EXPECT_FALSE(SaveBoardFile(Name, bsf_Binary));
    EXPECT_TRUE(AbortRequested);
    EXPECT_EQ(ReadFile(Name), "old board");
    EXPECT_EQ(ReadFile(PathOf("KEEP.BAK")), "old backup");
    EXPECT_EQ(CountFiles(Dir), 2);
    EXPECT_EQ(Messages().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(FileLayer, SaveFaults,
    ::testing::Values(TSafeFileFault::Open, TSafeFileFault::Write, TSafeFileFault::Flush, TSafeFileFault::Rename));

TEST_F(FilesTest, AReadOnlyBoardFileIsNotOverwritten)
{
    OpenBoard();
    const std::string Name = PathOf("RO.PCB");
    WriteFile(Name, "old board");
    ::chmod(Name.c_str(), 0444);
    // On POSIX systems a rename depends on the directory's permissions, not on those of the file
    // it replaces. Replacing the file by rename alone would therefore get past mode 0444, so the
    // save has to respect the mode itself.
    EXPECT_FALSE(SaveBoardFile(Name, bsf_Binary));
    EXPECT_TRUE(AbortRequested);
    EXPECT_EQ(ReadFile(Name), "old board");
    ASSERT_FALSE(Messages().empty());
}

TEST_F(FilesTest, ASavedBoardOpensAgainWithItsRecords)
{
    OpenBoard();
    GenerateBoard(11, TBoardShape {});
    const int Tracks = CountAllTracks();
    const int Components = CountList(GetBoardComponentList());
    ASSERT_TRUE(SaveBoardFile(PathOf("AGAIN.PCB"), bsf_Binary));
    OpenBoard();
    bool ViewRestored = false;
    // Expects lr_Loaded rather than lr_Repaired: a board the program has just saved must need no
    // repair.
    EXPECT_EQ(LoadBoardFile(PathOf("AGAIN.PCB"), ViewRestored), lr_Loaded);
    EXPECT_EQ(CountAllTracks(), Tracks);
    EXPECT_EQ(CountList(GetBoardComponentList()), Components);
}

TEST_F(FilesTest, OtherSaveFormatsWithoutTheirWriterFailSafely)
{
    OpenBoard();
    const std::string Name = PathOf("T.PCB");
    WriteFile(Name, "old board");
    EXPECT_FALSE(SaveBoardFile(Name, bsf_Text));
    EXPECT_EQ(ReadFile(Name), "old board");
    // A refused format must leave neither a backup nor a temporary file.
    EXPECT_EQ(CountFiles(Dir), 1);
}

TEST_F(FilesTest, TheDemoBoardOpensWithItsParts)
{
    OpenBoard();
    bool ViewRestored = false;
    // A copy: opening a board writes its ECO log beside it, and the source tree stays clean.
    std::filesystem::copy_file(SourcePath("examples/demo.pcb"), PathOf("demo.pcb"));
    ASSERT_EQ(LoadBoardFile(PathOf("demo.pcb"), ViewRestored), lr_Loaded) << ::testing::PrintToString(Messages());
    EXPECT_TRUE(ViewRestored);
    EXPECT_EQ(CountList(GetBoardComponentList()), 3);
    EXPECT_EQ(CountList(GetBoardNetList()), 3);
    int Vias = 0, Arcs = 0, Fills = 0, Strings = 0;
    ForEachVia([&](TVia*) { ++Vias; });
    ForEachArc([&](TArc*) { ++Arcs; });
    ForEachFill([&](TFill*) { ++Fills; });
    ForEachString([&](TStringPrim*) { ++Strings; });
    EXPECT_EQ(Vias, 2);
    EXPECT_EQ(Arcs, 2);
    EXPECT_EQ(Fills, 2);
    EXPECT_EQ(Strings, 2);
    // Only a lower bound, unlike the exact counts above, so tracks can be added to the demo
    // without changing this test.
    EXPECT_GT(CountAllTracks(), 10);
}
