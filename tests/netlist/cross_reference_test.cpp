// The cross-reference file: its fields, skipped lines, the alias answered, no cap on the keys, and where
// the file is looked for.
#include "netlist/cross_reference.h"

#include "model/session_settings.h"
#include "tests/support/fake_services.h"
#include "tests/support/scoped_temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Tests the cross-reference loader by writing small files into a scratch directory, loading them
// and comparing the names that come back. The loaded table and the session settings are shared by
// the whole process, so setup redirects KDX_HOME into the scratch directory, and teardown frees
// the table and restores the environment. Write turns text into a path the loader can take, and
// Lookup turns the in-place lookup into a value that can be compared.
class CrossReference : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(InitSessionSettings());
        ResetSessionSettingsToDefaults();
        Scratch = std::make_unique<ScopedTempDir>("xrf");
        Dir = Scratch->Path();
        fs::create_directories(Dir / "netlists");
        fs::create_directories(Dir / "libraries");
        fs::create_directories(Dir / "home");
        fs::create_directories(Dir / "bin");
        if (const char* Home = std::getenv("KDX_HOME"))
            SavedHome = Home;
        // An environment change lasts for the whole process, so the old value is saved first. With
        // the home directory redirected, a cross-reference file in the user's real one can't
        // answer a lookup.
        setenv("KDX_HOME", (Dir / "home").c_str(), 1);
        if (const char* Path = std::getenv("PATH"))
            SavedPath = Path;
    }
    void TearDown() override
    {
        FreeCrossReference();
        if (SavedHome.empty())
            unsetenv("KDX_HOME");
        else
            setenv("KDX_HOME", SavedHome.c_str(), 1);
        setenv("PATH", SavedPath.c_str(), 1);
        SessionSettings->NetlistDirectory.clear();
        SessionSettings->LibraryDirectory.clear();
        Scratch.reset();
    }

    std::string Write(const fs::path& Where, const std::string& Text)
    {
        // The temporary stream is destroyed at the end of this statement, so the text is flushed
        // and the file closed before its path reaches the loader.
        std::ofstream(Where, std::ios::binary) << Text;
        return Where.string();
    }

    std::string Lookup(const std::string& Key)
    {
        // The lookup overwrites its argument with the alias, so it gets a copy.
        std::string Name = Key;
        return LookupCrossReference(Name) ? Name : "<none>";
    }

    std::unique_ptr<ScopedTempDir> Scratch;
    fs::path Dir;
    std::string SavedHome, SavedPath;
};

TEST_F(CrossReference, LinesAndLookups)
{
    // Must exist before the load, or the progress calls checked near the end would not be
    // recorded.
    FakeServices Fake;
    LoadCrossReferenceFile(Write(Dir / "KDX.XRF",
        "RES,AXIAL0.3,AXIAL0.4, AXIAL0.5\r\n"
        "CAP\r\n"
        "*,IGNORED\n"
        "DI*ODE,IGNORED\n"
        ",EMPTYKEY\n"
        "  LED , LED5 ,\t LED3  ,  \n"
        "SOT,,,SOT23\n"
        "DUP,FIRST\n"
        "DUP,SECOND\n"
        "lower,case\n"
        "LAST,ONE"));
    ASSERT_TRUE(IsCrossReferenceLoaded());
    // RES, CAP, LED with its blanks, SOT, DUP twice, lower and LAST make eight. A key without
    // aliases counts, and so does a repeated one; an empty key or one holding an asterisk does
    // not.
    EXPECT_EQ(CrossReferenceKeyCount(), 8);
    struct Case {
        std::string Key, Answer;
    };
    const Case Cases[] = {
        { "RES", "AXIAL0.5" }, // the alias written last
        { "CAP", "<none>" }, // a key without aliases
        { "*", "<none>" },
        { "DI*ODE", "<none>" },
        { "  LED ", "LED3  " }, // the key keeps its leading blanks; blanks before a comma stay
        { "LED", "<none>" },
        { "SOT", "SOT23" }, // empty aliases are ignored
        { "LOWER", "<none>" }, // case counts
        { "lower", "case" },
        { "LAST", "ONE" }, // the last line without its end
        { "MISSING", "<none>" },
    };
    for (const Case& C : Cases)
        EXPECT_EQ(Lookup(C.Key), C.Answer) << C.Key;
    // Equal keys have no promised order, so either alias passes.
    const std::string Dup = Lookup("DUP");
    EXPECT_TRUE(Dup == "FIRST" || Dup == "SECOND") << Dup;
    EXPECT_EQ(Fake.ProgressTitles.at(0), "Loading Component Type / Pattern (Foot Print) Cross Reference");
    EXPECT_EQ(Fake.ProgressEnds, 1);

    FreeCrossReference();
    EXPECT_FALSE(IsCrossReferenceLoaded());
    EXPECT_EQ(Lookup("RES"), "<none>");
}

TEST_F(CrossReference, LongFieldsAreCutAndTheTableGrows)
{
    // Both fields are cut to 80 characters, so the 90-character key is found under 80 K's and its
    // alias comes back as 80 A's.
    std::string Text = std::string(90, 'K') + "," + std::string(85, 'A') + "\n";
    for (int I = 1; I <= 16005; ++I)
        Text += "T" + std::to_string(I) + ",P" + std::to_string(I) + "\n";
    LoadCrossReferenceFile(Write(Dir / "KDX.XRF", Text));
    EXPECT_EQ(CrossReferenceKeyCount(), 16006);
    EXPECT_EQ(Lookup(std::string(80, 'K')), std::string(80, 'A'));
    EXPECT_EQ(Lookup("T16001"), "P16001");
    EXPECT_EQ(Lookup("T16005"), "P16005");
}

TEST_F(CrossReference, MissingFileLoadsNothing)
{
    Write(Dir / "KDX.XRF", "RES,AXIAL\n");
    // An explicit path is taken as it stands: the valid file just written in the same scratch
    // directory must not stand in for the missing one.
    LoadCrossReferenceFile((Dir / "none.XRF").string());
    EXPECT_FALSE(IsCrossReferenceLoaded());
    EXPECT_EQ(Lookup("RES"), "<none>");
}

// Files are added from the weakest place to the strongest and none is removed, so each new answer
// also proves precedence: beside the netlist beats the library directory, which beats home. No
// free comes between the loads, so each must replace the table before it.
TEST_F(CrossReference, FoundBesideTheNetlistAndInConfiguredDirectoriesNeverAlongPath)
{
    // The netlist itself is never created; its path only supplies the directory to search.
    const std::string Netlist = (Dir / "netlists" / "board.net").string();
    setenv("PATH", (Dir / "bin").c_str(), 1);
    Write(Dir / "bin" / "KDX.XRF", "RES,FROMPATH\n");
    LoadCrossReference(Netlist);
    EXPECT_FALSE(IsCrossReferenceLoaded()) << "a file along PATH must not be read";

    Write(Dir / "home" / "KDX.XRF", "RES,FROMHOME\n");
    LoadCrossReference(Netlist);
    EXPECT_EQ(Lookup("RES"), "FROMHOME");

    SessionSettings->LibraryDirectory = (Dir / "libraries").string();
    Write(Dir / "libraries" / "kdx.xrf", "RES,FROMLIBRARIES\n"); // any case of the name
    LoadCrossReference(Netlist);
    EXPECT_EQ(Lookup("RES"), "FROMLIBRARIES");

    Write(Dir / "netlists" / "KDX.XRF", "RES,BESIDE\n");
    LoadCrossReference(Netlist);
    EXPECT_EQ(Lookup("RES"), "BESIDE");

    const auto Dirs = CrossReferenceDirectories(Netlist);
    for (const std::string& D : Dirs)
        EXPECT_NE(D, (Dir / "bin").string() + "/");
}

} // namespace
