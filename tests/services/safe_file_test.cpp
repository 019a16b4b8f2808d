// File replacement: the old file survives every failure, and a save leaves no temporary behind.
#include <gtest/gtest.h>

#include "services/safe_file.h"
#include "services/services.h"
#include "tests/support/pipe_watch.h"
#include "tests/support/scoped_temp_dir.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/resource.h>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Checks that replacing a file is all or nothing, for a single TSafeFile and for a TSafeFileBatch.
// New content is written apart from the target and takes its name at Commit; without a successful
// commit the old content must stay. The tests inject a fault or a kill at a chosen step, then
// compare the contents and count the directory's entries to find leftovers. The fixture starts
// each test with one file, board.pcb, holding "old", and switches the injections off afterwards.
class SafeFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        Dir = Scratch.Path();
        Target = (Dir / "board.pcb").string();
        Write(Target, "old");
        // Clears any code an earlier test left, so that IOResult reflects only this test.
        ClearIOResult();
    }
    void TearDown() override
    {
        // The injections are not tied to one file object, so one that did not fire would strike in
        // the next test.
        InjectSafeFileFault(TSafeFileFault::None);
        InjectSafeFileKill(TSafeFileStep::None);
    }
    static void Write(const std::string& Path, const std::string& Text)
    {
        std::ofstream(Path, std::ios::binary) << Text;
    }
    // A missing file reads as an empty string, so tests that care about absence check fs::exists
    // as well.
    static std::string Read(const std::string& Path)
    {
        std::ifstream In(Path, std::ios::binary);
        std::stringstream S;
        S << In.rdbuf();
        return S.str();
    }
    // Counts the entries of the scratch directory itself, subdirectories included but not their
    // contents. Temporaries show up here as extra entries.
    int FileCount() const
    {
        return static_cast<int>(std::distance(fs::directory_iterator(Dir), fs::directory_iterator()));
    }

    ScopedTempDir Scratch { "safe-" + ScopedTempDir::CurrentTestTag() };
    fs::path Dir;
    std::string Target;
};

} // namespace

TEST_F(SafeFileTest, ReplacesTheFileWhole)
{
    TSafeFile File(Target);
    EXPECT_TRUE(File.Write("new"));
    EXPECT_TRUE(File.WriteLine(" line"));
    EXPECT_EQ(Read(Target), "old"); // nothing changes before the commit
    EXPECT_TRUE(File.Commit());
    // WriteLine ends its line with a carriage return and a line feed.
    EXPECT_EQ(Read(Target), "new line\r\n");
    EXPECT_EQ(FileCount(), 1);
}

TEST_F(SafeFileTest, OldFileSurvivesEveryFault)
{
    for (TSafeFileFault Fault :
        { TSafeFileFault::Open, TSafeFileFault::Write, TSafeFileFault::Flush, TSafeFileFault::Rename }) {
        // Set again for each round, so that each step of the replacement fails once while
        // board.pcb still holds its old content.
        InjectSafeFileFault(Fault);
        EXPECT_FALSE(ReplaceFileContent(Target, "new"));
        EXPECT_EQ(Read(Target), "old");
        EXPECT_NE(IOResult(), 0);
        EXPECT_EQ(FileCount(), 1) << "temporary file left behind";
    }
}

TEST_F(SafeFileTest, WritesAfterAFailureAreRefused)
{
    InjectSafeFileFault(TSafeFileFault::Write);
    TSafeFile File(Target);
    EXPECT_FALSE(File.Write("a"));
    // The file stays failed after its first error. Later writes and the commit are refused, so
    // content with a gap in it cannot replace the old file.
    EXPECT_FALSE(File.Write("b"));
    EXPECT_EQ(File.IOCode(), io_WriteError);
    EXPECT_FALSE(File.Commit());
    EXPECT_EQ(Read(Target), "old");
}

TEST_F(SafeFileTest, BackupTakesThePreviousFileOnlyOnSuccess)
{
    std::string Backup = (Dir / "board.bak").string();
    Write(Backup, "older");
    InjectSafeFileFault(TSafeFileFault::Rename);
    TSafeFile Failing(Target);
    Failing.Write("new");
    // The rename of the new file fails, so the earlier backup must survive too and still read
    // "older".
    EXPECT_FALSE(Failing.Commit(Backup));
    EXPECT_EQ(Read(Target), "old");
    EXPECT_EQ(Read(Backup), "older");

    // The injected fault struck once and is not cleared here, yet this second file commits.
    TSafeFile File(Target);
    File.Write("new");
    EXPECT_TRUE(File.Commit(Backup));
    EXPECT_EQ(Read(Target), "new");
    // The backup now holds the content just replaced, and "older" is gone.
    EXPECT_EQ(Read(Backup), "old");
    EXPECT_EQ(FileCount(), 2);
}

TEST_F(SafeFileTest, MissingDirectoryIsReported)
{
    // The directory no is not created on the way; the write fails with the code for a missing
    // file.
    EXPECT_FALSE(ReplaceFileContent((Dir / "no" / "x.pcb").string(), "new"));
    EXPECT_EQ(IOResult(), io_FileNotFound);
}

TEST_F(SafeFileTest, AbandonedFileLeavesTargetAlone)
{
    {
        // Leaving the block destroys File without a commit, which has to remove its temporary and
        // leave the target as it was.
        TSafeFile File(Target);
        File.Write("partial");
    }
    EXPECT_EQ(Read(Target), "old");
    EXPECT_EQ(FileCount(), 1);
}

TEST_F(SafeFileTest, AFileReachedThroughALinkIsReplacedWhereTheLinkPoints)
{
    fs::create_directory(Dir / "real");
    Write((Dir / "real" / "KDX.INI").string(), "old settings");
    // This link's text is relative to the link's own directory, not to the working directory, so
    // resolving it must start there.
    fs::create_symlink("real/KDX.INI", Dir / "KDX.INI");
    // Makes a chain of two links: second-link leads to KDX.INI, which leads to real/KDX.INI. Both
    // must still be links afterwards.
    fs::create_symlink(Dir / "KDX.INI", Dir / "second-link");
    EXPECT_TRUE(ReplaceFileContent((Dir / "second-link").string(), "new settings"));
    EXPECT_TRUE(fs::is_symlink(Dir / "KDX.INI"));
    EXPECT_TRUE(fs::is_symlink(Dir / "second-link"));
    EXPECT_EQ(Read((Dir / "real" / "KDX.INI").string()), "new settings");
    // One entry in real means that no temporary was left beside the file the links lead to.
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir / "real"), fs::directory_iterator()), 1);
    // A link to a file not made yet makes it.
    fs::create_symlink("real/NEW.INI", Dir / "new-link");
    EXPECT_TRUE(ReplaceFileContent((Dir / "new-link").string(), "first"));
    EXPECT_EQ(Read((Dir / "real" / "NEW.INI").string()), "first");
}

TEST_F(SafeFileTest, ABackupNameThatIsADirectoryIsRefusedAndNothingIsLeft)
{
    fs::create_directory(Dir / "board.bak");
    Write((Dir / "board.bak" / "inside").string(), "kept");
    TSafeFile File(Target);
    File.Write("new");
    // A directory cannot be overwritten by the backup, so the commit fails before the target
    // changes.
    EXPECT_FALSE(File.Commit((Dir / "board.bak").string()));
    EXPECT_EQ(File.IOCode(), io_AccessDenied);
    EXPECT_EQ(Read(Target), "old");
    EXPECT_EQ(Read((Dir / "board.bak" / "inside").string()), "kept");
    // The two entries are board.pcb and the directory board.bak.
    EXPECT_EQ(FileCount(), 2) << "a temporary file was left behind";
}

TEST_F(SafeFileTest, TheBackupIsTheOldFileAndTheTargetIsNeverMissing)
{
    const std::string Backup = (Dir / "board.bak").string();
    // Killed before the rename, the board still has its name; after it, the new content.
    InjectSafeFileKill(TSafeFileStep::BackupMade);
    // The fast style forks the running test, so the child starts with the fixture's files and the
    // kill already set.
    GTEST_FLAG_SET(death_test_style, "fast");
    // The child should end inside Commit with the kill's own exit code. Reaching _Exit(1) means
    // the step was passed without a kill, and the code then fails the check. _Exit also skips
    // destructors, so the child does not remove the scratch directory.
    EXPECT_EXIT(
        {
            TSafeFile File(Target);
            File.Write("new");
            File.Commit(Backup);
            std::_Exit(1);
        },
        ::testing::ExitedWithCode(SafeFileKilledExitCode), "");
    // The kill is still set in this process, and the commit below would otherwise end the test
    // program.
    InjectSafeFileKill(TSafeFileStep::None);
    EXPECT_EQ(Read(Target), "old");
    // At the killed step the backup does not yet have its final name.
    EXPECT_FALSE(fs::exists(Backup));
    TSafeFile File(Target);
    File.Write("new");
    EXPECT_TRUE(File.Commit(Backup));
    EXPECT_EQ(Read(Target), "new");
    EXPECT_EQ(Read(Backup), "old");
}

TEST_F(SafeFileTest, ABatchReplacesItsFilesOnlyWhenEveryOneIsComplete)
{
    const std::string Second = (Dir / "second.txt").string(), Fresh = (Dir / "fresh.txt").string();
    Write(Second, "old second");
    TSafeFileBatch Batch;
    // Fresh has no old file and Target has one, so the batch handles both a creation and a
    // replacement.
    for (const std::string& Path : { Fresh, Target }) {
        auto File = std::make_unique<TSafeFile>(Path);
        File->Write("new " + fs::path(Path).filename().string());
        // The batch takes ownership; the test must not use File after this.
        Batch.Add(std::move(File));
    }
    auto Last = std::make_unique<TSafeFile>(Second);
    Last->Write("new ");
    Batch.Add(std::move(Last), "second.txt"); // written after what the file holds
    // Given a path instead of an open file, the batch makes the file itself.
    Batch.Add((Dir / "made.txt").string(), "made by the batch");
    EXPECT_EQ(Read(Target), "old"); // nothing changes before the commit
    EXPECT_FALSE(fs::exists(Fresh));
    EXPECT_TRUE(Batch.Commit());
    EXPECT_TRUE(Batch.Failures().empty());
    EXPECT_EQ(Read(Fresh), "new fresh.txt");
    EXPECT_EQ(Read(Target), "new board.pcb");
    EXPECT_EQ(Read(Second), "new second.txt");
    EXPECT_EQ(Read((Dir / "made.txt").string()), "made by the batch");
    // The four are board.pcb, second.txt, fresh.txt and made.txt.
    EXPECT_EQ(FileCount(), 4) << "a temporary or kept file was left behind";
    // 0 means the path can be written, which holds for a file that already exists; a missing
    // directory gives an error code.
    EXPECT_EQ(TSafeFileBatch::CheckCreatable((Dir / "made.txt").string()), 0);
    EXPECT_NE(TSafeFileBatch::CheckCreatable((Dir / "no" / "such.txt").string()), 0);
}

// A holding batch makes no file before its commit, however long it waits; abandoned, it leaves nothing.
TEST_F(SafeFileTest, AHoldingBatchMakesItsFilesOnlyAtTheCommit)
{
    const std::string Made = (Dir / "made.txt").string();
    // The abandoned round comes first because it must leave nothing, so the second round also
    // starts with a single file.
    for (const bool Commit : { false, true }) {
        SCOPED_TRACE(Commit);
        TSafeFileBatch Batch;
        // Called before the first Add, so that no file is handed over unheld.
        Batch.HoldUntilCommit();
        Batch.Add(Made, "made at the commit");
        Batch.Add(Target, "new");
        // Allows time for a file made too early to appear; without the pause the count could pass
        // by luck.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(FileCount(), 1) << "a file was made before the commit";
        if (Commit) {
            EXPECT_TRUE(Batch.Commit());
            EXPECT_EQ(Read(Made), "made at the commit");
            EXPECT_EQ(Read(Target), "new");
        } else {
            Batch.Abandon();
            EXPECT_EQ(Read(Target), "old");
        }
        EXPECT_EQ(FileCount(), Commit ? 2 : 1);
    }
}

TEST_F(SafeFileTest, AFailureInTheMiddleOfABatchLeavesEveryOldFileInPlaceAndNamesTheFile)
{
    const std::string Second = (Dir / "second.txt").string(), Fresh = (Dir / "fresh.txt").string();
    // The files go in as Fresh (no old file), Target, Second, the last made by the batch itself; Skip lets
    // that many files pass the step.
    struct TCase {
        TSafeFileFault Fault;
        int Skip;
        std::string Failing;
    };
    const TCase Cases[] = {
        { TSafeFileFault::Write, 1, Target },
        { TSafeFileFault::Flush, 1, Target },
        { TSafeFileFault::Rename, 1, Target }, // Fresh was already in place
        { TSafeFileFault::Rename, 2, Second }, // Fresh and Target were already replaced
        { TSafeFileFault::Open, 2, Second },
        { TSafeFileFault::Write, 2, Second },
    };
    for (const TCase& C : Cases) {
        // Restores the old contents, so that each case starts alike even if the one before it
        // failed.
        Write(Target, "old");
        Write(Second, "old second");
        // With Rename and a Skip of 2, Fresh and Target are already in place when Second fails, so
        // the batch has to bring back Target's old content and remove Fresh.
        InjectSafeFileFault(C.Fault, C.Skip);
        TSafeFileBatch Batch;
        for (const std::string& Path : { Fresh, Target }) {
            auto File = std::make_unique<TSafeFile>(Path);
            // The result is not checked: a failed write stays with its file, and the batch has to
            // report it at Commit.
            File->Write("new");
            Batch.Add(std::move(File));
        }
        Batch.Add(Second, "new");
        EXPECT_FALSE(Batch.Commit());
        // One failure is listed, the file that broke, and not the others that were undone because
        // of it. The assertion also guards the index below.
        ASSERT_EQ(Batch.Failures().size(), 1u) << C.Failing;
        EXPECT_EQ(Batch.Failures()[0].Path, C.Failing);
        EXPECT_NE(Batch.Failures()[0].IOCode, 0);
        EXPECT_EQ(Read(Target), "old") << C.Failing;
        EXPECT_EQ(Read(Second), "old second") << C.Failing;
        // Fresh had no old file, so undoing it means that it is absent again.
        EXPECT_FALSE(fs::exists(Fresh)) << C.Failing;
        EXPECT_EQ(FileCount(), 2) << "a temporary or kept file was left behind";
    }
}

TEST_F(SafeFileTest, ABatchKeepsEachOldFilesPermissionsAndLeavesATargetThatIsNoFileAlone)
{
    const std::string Private = (Dir / "private.txt").string(), Fresh = (Dir / "fresh.txt").string();
    Write(Private, "old private");
    // The two files get different permissions, so a batch that gave every new file the same mode
    // would fail one of the checks.
    fs::permissions(Target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::permissions(Private, fs::perms::owner_read | fs::perms::owner_write);
    {
        // The inner block destroys this batch before the directory is counted.
        TSafeFileBatch Batch;
        for (const std::string& Path : { Target, Private, Fresh })
            Batch.Add(Path, "new");
        ASSERT_TRUE(Batch.Commit());
    }
    EXPECT_EQ(Read(Target), "new");
    EXPECT_EQ(Read(Private), "new");
    EXPECT_EQ(fs::status(Target).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(fs::status(Private).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    // The three are board.pcb, private.txt and fresh.txt.
    EXPECT_EQ(FileCount(), 3) << "an old file was left behind";

    // A directory in a target's place is not traded for the new file: the batch fails and undoes the rest.
    const fs::path Folder = Dir / "folder";
    fs::create_directory(Folder);
    Write((Folder / "inside").string(), "kept");
    TSafeFileBatch Batch;
    // Goes in ahead of the folder, so the failure has a good file to undo: Target must read "new"
    // afterwards, not "newer".
    Batch.Add(Target, "newer");
    Batch.Add(Folder.string(), "not a folder");
    EXPECT_FALSE(Batch.Commit());
    ASSERT_EQ(Batch.Failures().size(), 1u);
    EXPECT_EQ(Batch.Failures()[0].Path, Folder.string());
    EXPECT_EQ(Read(Target), "new");
    EXPECT_TRUE(fs::is_directory(Folder));
    EXPECT_EQ(Read((Folder / "inside").string()), "kept");
    // The folder is the fourth entry, and its contents are not counted.
    EXPECT_EQ(FileCount(), 4) << "a temporary or kept file was left behind";
}

// A named pipe where the file was is replaced like a missing file: nothing waits on it, and it is no backup.
TEST_F(SafeFileTest, ANamedPipeInTheTargetsPlaceIsReplacedWithoutWaitingOnIt)
{
    // The single file and the batch are both tried, with the same pipe and the same expectations.
    for (bool InABatch : { false, true }) {
        SCOPED_TRACE(InABatch);
        const std::string Pipe = (Dir / "pipe.pcb").string(), Backup = (Dir / "pipe.bak").string();
        ASSERT_TRUE(MakeNamedPipe(Pipe));
        // Watches from before the commit, since opening the pipe to copy or keep it could wait for
        // a partner that does not come.
        TPipeWatch Watch(Pipe);
        if (InABatch) {
            TSafeFileBatch Batch;
            Batch.Add(Pipe, "new");
            EXPECT_TRUE(Batch.Commit());
        } else {
            TSafeFile File(Pipe);
            ASSERT_TRUE(File.Write("new"));
            // A backup is asked for, but a pipe has no old content to keep, so the name must stay
            // unused.
            EXPECT_TRUE(File.Commit(Backup));
        }
        EXPECT_FALSE(Watch.Stop()) << "the commit waited on the pipe";
        EXPECT_TRUE(fs::is_regular_file(Pipe));
        EXPECT_EQ(Read(Pipe), "new");
        EXPECT_FALSE(fs::exists(Backup));
        // Frees the name, because the next round makes a pipe there again and that fails on an
        // existing path.
        fs::remove(Pipe);
    }
}

TEST_F(SafeFileTest, BatchesAfterEachOtherAndInAForkedChildAllComplete)
{
    // The workers outlive a batch; a forked child, which has none of them, must still get its files written.
    for (int Run = 0; Run < 3; ++Run) {
        // Each run uses the same twelve names, so the second and third replace the files of the
        // run before, and "run 2" is what remains.
        TSafeFileBatch Batch;
        for (int N = 0; N < 12; ++N)
            Batch.Add((Dir / ("run" + std::to_string(N) + ".txt")).string(), "run " + std::to_string(Run));
        ASSERT_TRUE(Batch.Commit()) << Run;
    }
    EXPECT_EQ(Read((Dir / "run11.txt").string()), "run 2");
    GTEST_FLAG_SET(death_test_style, "fast");
    // The child passes the commit's result out as its exit code, the only thing the parent sees of
    // it besides the files. _Exit keeps it from running the parent's cleanup.
    EXPECT_EXIT(
        {
            TSafeFileBatch Batch;
            for (int N = 0; N < 12; ++N)
                Batch.Add((Dir / ("child" + std::to_string(N) + ".txt")).string(), "child");
            std::_Exit(Batch.Commit() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(Read((Dir / "child11.txt").string()), "child");
    // board.pcb, twelve run files and twelve child files make 25.
    EXPECT_EQ(FileCount(), 25);
}

TEST_F(SafeFileTest, ABatchOfManyFilesReplacingOldOnesStaysWithinTheProcesssDescriptors)
{
    // The old files are held open until their blocks can go; a batch larger than the descriptor limit
    // must still complete.
    for (int N = 0; N < 150; ++N)
        Write((Dir / ("many" + std::to_string(N))).string(), "old");
    GTEST_FLAG_SET(death_test_style, "fast");
    // The limit is lowered in the child alone, because a lowered hard limit cannot normally be
    // raised again and would hamper the tests that follow. With 100 descriptors for 150 files, the
    // batch cannot hold every old file open at once and has to let some go on the way.
    EXPECT_EXIT(
        {
            rlimit Few;
            Few.rlim_cur = Few.rlim_max = 100;
            ::setrlimit(RLIMIT_NOFILE, &Few);
            TSafeFileBatch Batch;
            for (int N = 0; N < 150; ++N)
                Batch.Add((Dir / ("many" + std::to_string(N))).string(), "new");
            std::_Exit(Batch.Commit() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(Read((Dir / "many149").string()), "new");
    // The 150 replaced files and board.pcb.
    EXPECT_EQ(FileCount(), 151) << "a temporary or kept file was left behind";
}
