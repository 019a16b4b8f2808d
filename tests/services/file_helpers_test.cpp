// File names, the settings directory, the case-insensitive lookup and the open/save prompt loops.
#include <gtest/gtest.h>

#include "services/file_helpers.h"
#include "tests/support/fake_services.h"
#include "tests/support/scoped_temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

// Covers the file name functions, which work on text alone, and the functions that touch the disk
// or ask the user. The disk tests use a fixture with a scratch directory and put KDX_HOME back
// afterwards, since the settings directory is taken from it. The prompt tests queue file and
// message answers in FakeServices, and one prompt call may use up several of them before it
// returns. NameCase pairs an input name with the result expected once its extension is set to PCB.
struct NameCase {
    const char* Input;
    const char* Expected;
};

TEST(FileNames, ExtensionsChangeOnlyTheNamePart)
{
    // A dot in a directory name is no extension, and neither is the leading dot of .hidden, so
    // those names gain .PCB. In proj.v2 the last dot does start an extension, so .v2 is replaced.
    const NameCase Cases[] = {
        { "/home/a.b/board", "/home/a.b/board.PCB" },
        { "/home/a.b/board.txt", "/home/a.b/board.PCB" },
        { "board.v2.pcb", "board.v2.PCB" }, // only the extension goes, never the rest of the name
        { "/a/proj.v2", "/a/proj.PCB" },
        { "Board", "Board.PCB" },
        { "/x/.hidden", "/x/.hidden.PCB" },
    };
    for (const NameCase& C : Cases)
        EXPECT_EQ(SetFileExtension(C.Input, "PCB"), C.Expected) << C.Input;
}

TEST(FileNames, TemporaryNamesMapToBoards)
{
    // The $$$ extension is swapped for PCB, a board name stays as it is, and a name without
    // extension gains PCB.
    EXPECT_EQ(MapTempToBoardName("/work/dir.x/BOARD.$$$"), "/work/dir.x/BOARD.PCB");
    EXPECT_EQ(MapTempToBoardName("/work/board.PCB"), "/work/board.PCB");
    EXPECT_EQ(MapTempToBoardName("a"), "a.PCB");
}

TEST(FileNames, PrefixKeepsTheWholeName)
{
    // The prefix goes after the directory, and the eight-letter name grows to nine letters without
    // being cut.
    EXPECT_EQ(PrefixFileName("/a/LONGNAME.PCB", "X"), "/a/XLONGNAME.PCB");
    EXPECT_EQ(PrefixFileName("b", "~"), "~b");
}

TEST(FileNames, SplitGivesDirectoryNameAndExtension)
{
    std::string Dir, Name, Ext;
    SplitFileName("/tmp/my.dir/board.old.pcb", Dir, Name, Ext);
    // The directory keeps its closing slash and the extension its dot, so the three parts joined
    // give the input again.
    EXPECT_EQ(Dir, "/tmp/my.dir/");
    EXPECT_EQ(Name, "board.old");
    EXPECT_EQ(Ext, ".pcb");
    std::string Long = "/" + std::string(200, 'd') + "/" + std::string(120, 'n') + ".pcb";
    EXPECT_EQ(GetPathNameAndExt(Long), std::string(120, 'n') + ".pcb"); // never cut at 80
    // 200 letters plus the slashes on both sides.
    EXPECT_EQ(GetPathDirectory(Long).size(), 202u);
    EXPECT_EQ(GetPathName("/x/y"), "y");
}

// Gives each test a scratch directory and restores KDX_HOME, which belongs to the whole process
// and would otherwise leak into later tests.
class FileHelpersDir : public testing::Test {
protected:
    void SetUp() override
    {
        Dir = Scratch.Path();
        const char* Old = std::getenv("KDX_HOME");
        // The value is copied because a later setenv may invalidate the pointer from getenv.
        // HadHome tells an unset variable from an empty one.
        OldHome = Old ? Old : "";
        HadHome = Old != nullptr;
    }
    void TearDown() override
    {
        if (HadHome)
            setenv("KDX_HOME", OldHome.c_str(), 1);
        else
            unsetenv("KDX_HOME");
    }
    // Creates a file of exactly one byte and returns its full path; the size check relies on that
    // length.
    std::string Touch(const std::string& Name)
    {
        std::string Path = (Dir / Name).string();
        std::ofstream(Path) << "x";
        return Path;
    }
    ScopedTempDir Scratch { "helpers-" + ScopedTempDir::CurrentTestTag() };
    fs::path Dir;
    std::string OldHome;
    bool HadHome = false;
};

TEST_F(FileHelpersDir, SettingsDirectoryIsCreatedAndSystemNamesMatchAnyCase)
{
    std::string Home = (Dir / "home" / "kdx").string();
    setenv("KDX_HOME", Home.c_str(), 1);
    // Asking for the path creates the directory, including the missing parent home.
    EXPECT_EQ(GetWindowsDirectoryPath(), Home + "/");
    EXPECT_TRUE(fs::is_directory(Home));
    EXPECT_EQ(GetSettingsFileName(), Home + "/KDX.INI");
    // With no such file the standard spelling KDX.INI is returned; once kdx.ini exists, its actual
    // spelling is.
    std::ofstream(Home + "/kdx.ini") << "DEFAULT FILE";
    EXPECT_EQ(GetSettingsFileName(), Home + "/kdx.ini");
}

TEST_F(FileHelpersDir, SearchFindsSystemFilesInTheSettingsDirectory)
{
    setenv("KDX_HOME", Dir.c_str(), 1);
    Touch("Kdx.Pad");
    // The name is both input and output: a hit replaces it with the path found, a miss leaves it
    // alone.
    std::string Name = "KDX.PAD";
    EXPECT_TRUE(SearchPathForFile(Name));
    EXPECT_EQ(Name, (Dir / "Kdx.Pad").string());
    std::string Missing = "NOPE.LIB";
    EXPECT_FALSE(LocateFile(Missing));
    EXPECT_EQ(Missing, "NOPE.LIB");
}

TEST_F(FileHelpersDir, ExistenceSizeAndDelete)
{
    std::string File = Touch("a.pcb");
    EXPECT_TRUE(FileExists(File));
    EXPECT_FALSE(FileExists(""));
    EXPECT_FALSE(FileExists(Dir.string())); // a directory is not a file
    fs::permissions(File, fs::perms::none);
    EXPECT_TRUE(FileExists(File)); // unreadable, but there
    fs::permissions(File, fs::perms::owner_all);
    EXPECT_EQ(GetFileSize(File), 1);
    // A missing file has size 0, the same answer as an empty one.
    EXPECT_EQ(GetFileSize(File + "x"), 0);
    DeleteFileIfExists(File);
    EXPECT_FALSE(FileExists(File));
    // Deleting a file that is already gone must leave no error code.
    DeleteFileIfExists(File);
    EXPECT_EQ(IOResult(), 0);
}

TEST_F(FileHelpersDir, ExistingFilePromptRepeatsUntilTheFileExists)
{
    FakeServices Fake;
    std::string Present = Touch("board.PCB");
    // The first answer does not exist, so a message appears and the dialog returns. The second
    // gains the extension PCB, cut from PCBX, and is found.
    Fake.AnswerFile((Dir / "missing").string());
    Fake.AnswerFile((Dir / "board").string());
    std::string Name;
    EXPECT_TRUE(PromptExistingFile(Name, "PCBX", 200));
    EXPECT_EQ(Name, (Dir / "board.PCB").string()); // extension cut to 3
    ASSERT_EQ(Fake.MessageTexts(), std::vector<std::string> { "File Not Found" });
    EXPECT_EQ(Fake.FileTitles.front(), "Load PCB File Name");
    Fake.CancelFile();
    std::string Kept = "keep";
    // Cancelling answers false and leaves the caller's name unchanged.
    EXPECT_FALSE(PromptExistingFile(Kept, "PCB", 200));
    EXPECT_EQ(Kept, "keep");
}

TEST_F(FileHelpersDir, SavePromptForcesTheExtensionAndAsksBeforeOverwriting)
{
    FakeServices Fake;
    Touch("out.DRL");
    // The typed .txt becomes .DRL before the overwrite check, so the prompt meets the existing
    // out.DRL.
    std::string Typed = (Dir / "out.txt").string();
    // No to the overwrite question brings the dialog back; then Yes.
    Fake.AnswerFile(Typed);
    Fake.AnswerMessage(id_No);
    Fake.AnswerFile(Typed);
    Fake.AnswerMessage(id_Yes);
    std::string Name;
    EXPECT_TRUE(PromptSaveFile(Name, "DRL", 235));
    EXPECT_EQ(Name, (Dir / "out.DRL").string());
    ASSERT_EQ(Fake.Messages.size(), 2u);
    EXPECT_EQ(Fake.Messages[0].Kind, mk_YesNoCancel);
    EXPECT_EQ(Fake.Messages[0].Text, Name + " File Exists, Confirm Overwrite ");

    Fake.AnswerFile(Typed);
    // Cancel ends the prompt, where No repeats it, and the caller's name is kept.
    Fake.AnswerMessage(id_Cancel);
    std::string Other = "x";
    EXPECT_FALSE(PromptSaveFile(Other, "DRL", 235));
    EXPECT_EQ(Other, "x");

    // A wildcard or a bare directory brings the dialog back.
    Fake.AnswerFile((Dir / "*.DRL").string());
    Fake.AnswerFile(Dir.string() + "/");
    Fake.AnswerFile((Dir / "new.x").string());
    EXPECT_TRUE(PromptSaveFile(Other, "", 353));
    EXPECT_EQ(Other, (Dir / "new").string()); // no default: the name loses its extension
}

TEST(FileNames, RelativeNamesResolveBesideTheirFile)
{
    // A bare name takes the directory of the second argument, and an absolute one stands. An empty
    // name stays empty and does not turn into the directory.
    EXPECT_EQ(ResolveBesideFile("b.ECO", "/work/boards/b.pcb"), "/work/boards/b.ECO");
    EXPECT_EQ(ResolveBesideFile("/logs/b.ECO", "/work/boards/b.pcb"), "/logs/b.ECO");
    EXPECT_EQ(ResolveBesideFile("b.ECO", "b.pcb"), "b.ECO");
    EXPECT_EQ(ResolveBesideFile("", "/work/b.pcb"), "");
}
