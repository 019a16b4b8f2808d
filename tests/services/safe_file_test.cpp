// File replacement: the old file survives every failure, and a save leaves no temporary behind.
#include <gtest/gtest.h>

#include "services/safe_file.h"
#include "services/services.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

class SafeFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        Dir = fs::temp_directory_path()
            / ("kdx-safe-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(Dir);
        fs::create_directories(Dir);
        Target = (Dir / "board.pcb").string();
        Write(Target, "old");
        ClearIOResult();
    }
    void TearDown() override
    {
        InjectSafeFileFault(TSafeFileFault::None);
        fs::remove_all(Dir);
    }
    static void Write(const std::string& Path, const std::string& Text)
    {
        std::ofstream(Path, std::ios::binary) << Text;
    }
    static std::string Read(const std::string& Path)
    {
        std::ifstream In(Path, std::ios::binary);
        std::stringstream S;
        S << In.rdbuf();
        return S.str();
    }
    int FileCount() const
    {
        return static_cast<int>(std::distance(fs::directory_iterator(Dir), fs::directory_iterator()));
    }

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
    EXPECT_EQ(Read(Target), "new line\r\n");
    EXPECT_EQ(FileCount(), 1);
}

TEST_F(SafeFileTest, OldFileSurvivesEveryFault)
{
    for (TSafeFileFault Fault :
        { TSafeFileFault::Open, TSafeFileFault::Write, TSafeFileFault::Flush, TSafeFileFault::Rename }) {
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
    EXPECT_FALSE(Failing.Commit(Backup));
    EXPECT_EQ(Read(Target), "old");
    EXPECT_EQ(Read(Backup), "older");

    TSafeFile File(Target);
    File.Write("new");
    EXPECT_TRUE(File.Commit(Backup));
    EXPECT_EQ(Read(Target), "new");
    EXPECT_EQ(Read(Backup), "old");
    EXPECT_EQ(FileCount(), 2);
}

TEST_F(SafeFileTest, MissingDirectoryIsReported)
{
    EXPECT_FALSE(ReplaceFileContent((Dir / "no" / "x.pcb").string(), "new"));
    EXPECT_EQ(IOResult(), io_FileNotFound);
}

TEST_F(SafeFileTest, AbandonedFileLeavesTargetAlone)
{
    {
        TSafeFile File(Target);
        File.Write("partial");
    }
    EXPECT_EQ(Read(Target), "old");
    EXPECT_EQ(FileCount(), 1);
}
