// The ECO log: the header of a new log, the records, and silence while logging is off.
#include "netlist/eco_log.h"

#include "model/board.h"
#include "model/factory.h"
#include "model/model_hooks.h"
#include "model/session_settings.h"
#include "model/settings_records.h"
#include "services/services.h"
#include "tests/support/model_session.h"
#include "tests/support/scoped_temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

namespace {

// Drives the ECO log through its record functions and compares the file it leaves with the
// expected lines. SetUp opens a board, names a log in the scratch directory and switches logging
// on, so a test can log at once and read the result through Lines. File name and logging switch
// are shared session state, which some tests change before they log. The file appears with the
// first record, which is why a missing file serves as proof that nothing was logged.
class EcoLogTest : public ModelSession {
protected:
    void SetUp() override
    {
        ModelSession::SetUp();
        Board = OpenBoard();
        ASSERT_NE(Board, nullptr);
        Path = Scratch.PathOf("board.ECO");
        SetEcoFileName(Path);
        SetEcoLogging(true);
    }

    std::vector<std::string> Lines() const
    {
        std::ifstream In(Path, std::ios::binary);
        std::vector<std::string> Result;
        for (std::string Line; std::getline(In, Line);) {
            // The log must end its lines in CR LF: getline removes the LF, and a line without the
            // CR fails here. A blank log line arrives as a lone CR and becomes an empty string.
            EXPECT_TRUE(!Line.empty() && Line.back() == '\r') << Line;
            if (!Line.empty() && Line.back() == '\r')
                Line.pop_back();
            Result.push_back(Line);
        }
        return Result;
    }

    ScopedTempDir Scratch { "eco-" + ScopedTempDir::CurrentTestTag() };
    TBoard* Board = nullptr;
    std::string Path;
};

// Matches a whole stamp line such as "*REMARK* 26-Dec-2026 13:05:09"; a remark with other text,
// such as "file opened", does not match and stays in the compared body.
const std::regex Stamp(R"(\*REMARK\* \d{1,2}-[A-Z][a-z]{2}-\d{4} \d{2}:\d{2}:\d{2})");

} // namespace

TEST_F(EcoLogTest, TheFirstRecordCreatesTheHeaderAndStamps)
{
    TComponent C;
    TStringPrim Designator;
    Designator.Text = "U7";
    C.DesignatorString = &Designator;
    TPad Pad;
    Pad.Designator = "3";
    TNet Net;
    Net.Name = "VCC";
    // A net width of 0 falls back to the router's width: 120,000 units at 10,000 per mil give the
    // 12 in the *SIGNAL* line.
    Net.TrackWidth = 0;
    Board->RouterSetup->TrackWidth = 120'000;
    InstallEcoLog();
    ASSERT_NE(ModelHooks.LogEcoNetPin, nullptr);
    ModelHooks.LogEcoNetPin(&Pad, &C, &Net);
    const auto L = Lines();
    ASSERT_EQ(L.size(), 8u);
    EXPECT_EQ(L[0], "*KESTRA-ECO*");
    EXPECT_EQ(L[1], "");
    EXPECT_TRUE(std::regex_match(L[2], Stamp)) << L[2];
    EXPECT_EQ(L[3], "");
    EXPECT_TRUE(std::regex_match(L[4], Stamp)) << L[4];
    EXPECT_EQ(L[5], "*NET*");
    EXPECT_EQ(L[6], "*SIGNAL* VCC 12");
    EXPECT_EQ(L[7], "U7.3");
}

TEST_F(EcoLogTest, RecordsFollowOneAnother)
{
    LogEcoFileOpened("/b/ONE.PCB");
    LogEcoDeletePart("R1", "AXIAL0.4");
    LogEcoRenameNet("A", "B");
    LogEcoFileClosed("");
    LogEcoFileClosed("/b/TWO.PCB");
    std::vector<std::string> Body;
    // Stamps vary with the clock and blank lines only space the records, so both are dropped
    // before the order is compared.
    for (const std::string& Line : Lines())
        if (!Line.empty() && !std::regex_match(Line, Stamp))
            Body.push_back(Line);
    const std::string Dots = "*REMARK* " + std::string(79, '.');
    const std::vector<std::string> Expected
        = { "*KESTRA-ECO*", Dots, "*REMARK* file opened: /b/ONE.PCB", "*DELPART*", "R1 AXIAL0.4", "*RENNET*", "A B",
              "*REMARK* file closed but NOT saved!!!", Dots, "*REMARK* file closed and saved as /b/TWO.PCB", Dots };
    EXPECT_EQ(Body, Expected);
}

TEST_F(EcoLogTest, NothingIsWrittenWhileLoggingIsOff)
{
    // Even the header must stay unwritten, so the test asks for a missing file, not an empty one.
    SetEcoLogging(false);
    LogEcoFileOpened("X.PCB");
    LogEcoAddPart("U1", "DIP8");
    EXPECT_FALSE(std::filesystem::exists(Path));
}

TEST_F(EcoLogTest, AnUnwritableLogLosesItsRecordsWithoutStoppingTheEdit)
{
    SetEcoFileName("/nonexistent-dir/x/LOG.ECO");
    LogEcoAddPart("U1", "DIP8");
    EXPECT_FALSE(AbortRequested);
    // The failed write shows only here, as a nonzero I/O result, while the abort flag stays clear.
    EXPECT_NE(IOResult(), 0);
}

TEST_F(EcoLogTest, ARelativeLogNameIsKeptBesideTheBoard)
{
    SetBoardTitle(Scratch.PathOf("proj.v2.pcb"));
    SetEcoFileName("proj.v2.ECO");
    const std::string Stray = "proj.v2.ECO";
    // A file left by an earlier run would make the last check fail for the wrong reason.
    std::filesystem::remove(Stray);
    LogEcoAddPart("U1", "DIP8");
    EXPECT_TRUE(std::filesystem::exists(Scratch.PathOf("proj.v2.ECO")));
    EXPECT_FALSE(std::filesystem::exists(Stray)) << "the log went to the working directory";
}

// Every record's lines, and every text cut to 80 characters, the designator of a deleted part included.
TEST_F(EcoLogTest, EachRecordWritesItsLinesWithTextsCutAtEighty)
{
    // 100 characters against a limit of 80. The limit holds for each text alone, so a line with
    // two cut texts is 161 characters long with its blank.
    const std::string Long(100, 'D'), Cut(80, 'D');
    TComponent C;
    TStringPrim Designator;
    Designator.Text = "J2";
    C.DesignatorString = &Designator;
    TPad Pad;
    Pad.Designator = "14";
    TNet Net;
    Net.Name = "CLK";
    const struct {
        std::function<void()> Log;
        std::vector<std::string> Lines;
    } Cases[] = {
        { [&] { LogEcoAddPart("U3", "DIP14"); }, { "*PART*", "U3 DIP14" } },
        { [&] { LogEcoRenamePart("U3", "U4"); }, { "*RENPART*", "U3 U4" } },
        { [&] { LogEcoChangePart("U4", "DIP14", "SO14"); }, { "*CHGPART*", "U4 DIP14 SO14" } },
        { [&] { LogEcoDeletePin(&Pad, &C, &Net); }, { "*DELPIN*", "J2.14 CLK" } },
        { [&] { LogEcoDeletePart(Long, Long); }, { "*DELPART*", Cut + " " + Cut } },
        { [&] { LogEcoAddPart(Long, "DIP8"); }, { "*PART*", Cut + " DIP8" } },
        { [&] { LogEcoChangePart("U1", Long, Long); }, { "*CHGPART*", "U1 " + Cut + " " + Cut } },
    };
    for (const auto& Case : Cases) {
        // Each case starts a new log, so its record is the last two lines, with its stamp just
        // before them.
        std::filesystem::remove(Path);
        Case.Log();
        const auto L = Lines();
        ASSERT_GE(L.size(), 2u);
        EXPECT_EQ(std::vector<std::string>(L.end() - 2, L.end()), Case.Lines);
        EXPECT_TRUE(std::regex_match(L[L.size() - 3], Stamp)) << L[L.size() - 3];
    }
}

TEST_F(EcoLogTest, AnUntitledBoardKeepsNoLogUntilItHasAName)
{
    ASSERT_NE(OpenBoard(), nullptr);
    SetEcoLogging(true);
    EXPECT_EQ(GetEcoFileName(), "");
    // With no board name, the extension alone would be the file name, so that file is cleared
    // first and must not come back.
    std::filesystem::remove(".ECO");
    LogEcoAddPart("U1", "DIP8");
    EXPECT_FALSE(std::filesystem::exists(".ECO"));
    EXPECT_EQ(IOResult(), 0);
}
