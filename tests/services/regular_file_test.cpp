// Reading only regular files, at once: pipes, devices and directories are refused without waiting on
// them, and a file past the reader's limit is refused before it is read, or cut.
#include <gtest/gtest.h>

#include "services/regular_file.h"
#include "services/services.h"
#include "tests/support/pipe_watch.h"
#include "tests/support/scoped_temp_dir.h"
#include "tests/support/unreadable_file.h"

#include <filesystem>
#include <fstream>

namespace {

// Checks the two ways of opening a file that accept only regular files: ReadRegularFile, which
// fills a string up to a limit, and OpenRegularFileStream, which returns a stdio stream and a
// code. Each test makes its files in its own scratch directory. The refusals matter as much as the
// reads: a pipe must not be waited on, an oversized file must not be loaded, and a failed read
// must leave the string empty.
class RegularFileTest : public ::testing::Test {
protected:
    ScopedTempDir Dir { "regular-" + ScopedTempDir::CurrentTestTag() };
};

TEST_F(RegularFileTest, WhatIsNoRegularFileIsRefusedWithoutWaiting)
{
    const std::string Pipe = Dir.PathOf("pipe");
    ASSERT_TRUE(MakeNamedPipe(Pipe));
    struct TCase {
        std::string Path;
        int Code;
    };
    // What exists but is no regular file gives one code; a missing path and an empty one give
    // another.
    const TCase Cases[] = {
        { Pipe, io_InvalidAccess },
        { Dir.Path().string(), io_InvalidAccess },
        { "/dev/null", io_InvalidAccess },
        { Dir.PathOf("missing"), io_FileNotFound },
        { "", io_FileNotFound },
    };
    // Started before the first open, because opening a pipe normally waits for its other end and
    // could hang the test.
    TPipeWatch Watch(Pipe);
    for (const TCase& C : Cases) {
        // Filled beforehand so that the empty check proves a failed read clears the string.
        std::string Bytes = "old";
        EXPECT_EQ(ReadRegularFile(C.Path, Bytes, 1000), C.Code) << C.Path;
        EXPECT_TRUE(Bytes.empty()) << C.Path;
        for (const char* Mode : { "rb", "r+b" }) {
            int Code = 0;
            std::FILE* File = OpenRegularFileStream(C.Path, Mode, Code);
            EXPECT_EQ(File, nullptr) << C.Path << " " << Mode;
            EXPECT_EQ(Code, C.Code) << C.Path << " " << Mode;
            if (File)
                std::fclose(File);
        }
    }
    EXPECT_FALSE(Watch.Stop()) << "an open waited on the pipe";
}

TEST_F(RegularFileTest, AFileIsReadWholeUpToTheLimitAndPastItRefusedOrCut)
{
    const std::string Path = Dir.PathOf("file");
    std::ofstream(Path, std::ios::binary) << std::string(70000, 'x') << "end";
    std::string Bytes;
    EXPECT_EQ(ReadRegularFile(Path, Bytes, 70003), 0);
    EXPECT_EQ(Bytes.size(), 70003u);
    // Position 69999 is the last x, so this shows that the tail beyond the first 70000 bytes
    // arrived.
    EXPECT_EQ(Bytes.substr(69999), "xend");
    // One byte under the size is enough to refuse the file, and nothing of it is returned.
    EXPECT_EQ(ReadRegularFile(Path, Bytes, 70002), io_ReadError);
    EXPECT_TRUE(Bytes.empty());
    EXPECT_EQ(ReadRegularFile(Path, Bytes, 5, TOversizeFile::Cut), 0);
    EXPECT_EQ(Bytes, "xxxxx");

    // The stream of a regular file reads and writes as any other.
    int Code = -1;
    std::FILE* File = OpenRegularFileStream(Path, "r+b", Code);
    ASSERT_NE(File, nullptr);
    EXPECT_EQ(Code, 0);
    EXPECT_EQ(std::fputc('y', File), 'y');
    // Closing writes out the buffered y, so the read below can see it.
    std::fclose(File);
    EXPECT_EQ(ReadRegularFile(Path, Bytes, 1, TOversizeFile::Cut), 0);
    EXPECT_EQ(Bytes, "y");
}

// A sparse file: its size says 3 GB, and nothing of it is read.
TEST_F(RegularFileTest, AHugeFileIsRefusedBeforeItIsRead)
{
    const std::string Path = Dir.PathOf("huge");
    std::ofstream(Path, std::ios::binary) << "PCB";
    // The cast comes before the shift because 3 << 30 does not fit a 32-bit int.
    std::filesystem::resize_file(Path, std::uintmax_t(3) << 30);
    std::string Bytes;
    // The limit is 1 GB against a size of 3 GB, so the size alone decides.
    EXPECT_EQ(ReadRegularFile(Path, Bytes, std::uintmax_t(1) << 30), io_ReadError);
    EXPECT_TRUE(Bytes.empty());
    // A buffer reserved from the file's size would show up in the capacity, even with the string
    // empty.
    EXPECT_EQ(Bytes.capacity() < 1000000, true) << "nothing was held for it";
}

TEST_F(RegularFileTest, AnUnreadableFileGivesTheOpensCode)
{
    const std::string Path = Dir.PathOf("locked");
    std::ofstream(Path) << "secret";
    TUnreadableFile Locked(Path);
    // Some processes can read a file whatever its permissions, and then there is no refusal to
    // test.
    if (!Locked.Ready())
        GTEST_SKIP() << "this process reads every file";
    std::string Bytes;
    EXPECT_EQ(ReadRegularFile(Path, Bytes, 100), io_AccessDenied);
}

} // namespace
