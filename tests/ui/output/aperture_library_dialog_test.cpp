// The Apertures dialog through the frame: New asks again for a used number and edits the aperture at
// once, Rename and Delete, the options stored on Close only; loading, saving and clearing from the Gerber
// output dialog's button; and the aperture file the settings name loaded as they are read.
#include "tests/shell/frame_fixture.h"
#include "tests/shell/input_script.h"

#include "model/session_settings.h"
#include "model/settings_records.h"
#include "model/units.h"
#include "output/gerber/aperture_table.h"
#include "platform/controls.h"
#include "platform/message_box.h"
#include "shell/settings_file.h"
#include "ui/output/aperture_library_dialog.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

class ApertureLibraryTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // Answers Yes to whatever is asked and keeps the texts, which the tests compare in order.
        SetMessageBoxResponder([this](MessageBoxKind, const std::string& Text, const std::string&) {
            Shown.push_back(Text);
            return IDYES;
        });
        PostCommand(110); // File > New
        Pump();
        ASSERT_NE(CurrentBoard, nullptr);
        SetBoardImperialUnits(true);
        // With this off, Delete asks nothing, and its question does not get among the texts the
        // first test compares.
        SessionSettings->QuestionDelete = 0;
        // The aperture table is global, so it is emptied before the test and again in TearDown.
        ClearApertureTable();
        Script = TInputScript::Start();
        // The change dialog's part is its own; here the edit makes the aperture 80 mil wide.
        SavedEditor = EditApertureEntry;
        // The hook is a plain function pointer, so the lambda can capture nothing. That is why
        // Edits is a static member, set back to 0 for each test.
        EditApertureEntry = [](TAperture& A) {
            A.XSize = MilToUnits(80);
            ++Edits;
        };
        Edits = 0;
    }
    void TearDown() override
    {
        // Checked before the script is stopped: a step left over means that a dialog did not open
        // as planned.
        EXPECT_TRUE(Script->Done()) << "script steps left over";
        TInputScript::Stop(Script);
        ClearApertureTable();
        EditApertureEntry = SavedEditor;
        FrameTest::TearDown();
    }
    // The dialog runs inside Pump, so a test queues its steps first and calls this last.
    void Run(int Command)
    {
        PostCommand(Command);
        Pump();
    }
    // The library dialog again, once the button that ran a nested dialog has given it back its input.
    void BackInLibrary()
    {
        Script->WaitFor("APERTURE_LIBRARY");
        // A dialog is disabled while another runs on top of it. Waiting for its name alone could
        // send the next click to a window that does not take input yet.
        Script->Then(
            [] { return TInputScript::RunningDialog() && IsWindowEnabled(TInputScript::RunningDialog()->Handle()); });
    }
    void Select(int Line)
    {
        // Queued as a step, so the line is selected when the script gets there and not at the time
        // of the call.
        Script->Do([Line](HWindow D) { SetDlgItemCurSel(D, 101, Line); });
    }
    void ExpectLines(std::vector<std::string> Lines)
    {
        // The lines are captured by value, because the step runs long after this call has
        // returned. The whole list is compared, so an extra line fails too.
        Script->Do([Lines](HWindow D) {
            std::vector<std::string> Now;
            for (int I = 0; I < GetDlgItemCount(D, 101); ++I)
                Now.push_back(GetDlgItemString(D, 101, I));
            EXPECT_EQ(Now, Lines);
        });
    }
    // Answers the number prompt that New and Rename share. A refused number brings the prompt up
    // again, so one call is needed per attempt.
    void AnswerNumber(const std::string& Number)
    {
        Script->WaitFor("ENTER_UNIT");
        Script->Type(101, Number);
        Script->Click(IDOK);
    }
    static std::string Read(const std::filesystem::path& Path)
    {
        std::ifstream In(Path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    }
    TInputScript* Script = nullptr;
    std::vector<std::string> Shown;
    void (*SavedEditor)(TAperture&) = nullptr;
    static inline int Edits = 0;
};

TEST_F(ApertureLibraryTest, NewRenameDeleteEditTheTableAndCloseStoresTheOptions)
{
    ASSERT_TRUE(AddAperture(10, MilToUnits(50), MilToUnits(50), ak_Rounded, false, 0, 0, 0));
    TGerberOptions& G = *GetGerberOptions();
    G.MaxGeneratedAperture = MilToUnits(250);
    G.ReliefShapesAllowed = 1;
    G.FlashPadsOnly = 1;
    BackInLibrary();
    // Numbers are filled up to three digits, so 10 shows as D010, while 1000 stays D1000.
    ExpectLines({ "D010 Rounded Anything X:50 Y:50 H:0" });
    Script->Do([](HWindow D) { EXPECT_EQ(GetDlgItemCurSel(D, 101), 0); });
    Script->Click(102);
    // 10 is taken. 3 is refused with the same message although no aperture has it: Gerber keeps
    // the codes below 10 for commands. 1000 is accepted.
    AnswerNumber("10");
    AnswerNumber("3");
    AnswerNumber("1000");
    BackInLibrary();
    ExpectLines({ "D010 Rounded Anything X:50 Y:50 H:0", "D1000 Rounded Anything X:80 Y:50 H:0" });
    // The new line is selected; it keeps its number through a rename to itself, then takes 12.
    Script->Click(104);
    // Its own number does not count as used, so this rename adds no message. The next one tries
    // 10, which is refused, and then 12.
    AnswerNumber("1000");
    BackInLibrary();
    Script->Click(104);
    AnswerNumber("10");
    AnswerNumber("12");
    BackInLibrary();
    Select(0);
    Script->Click(103);
    ExpectLines({ "D012 Rounded Anything X:80 Y:50 H:0" });
    // One option is typed and one box turned over, while FlashPadsOnly is left alone. The checks
    // below cover a changed number, a changed flag and an untouched flag.
    Script->Type(201, "120");
    Script->Click(112);
    Script->Click(IDOK);
    // Nothing queued above has run so far; the dialog opens and works through the steps here.
    Run(6);
    // Two refusals come from New, for 10 and 3, and one from Rename, for 10.
    EXPECT_EQ(Shown,
        (std::vector<std::string> {
            "Draft Code Number Already Used", "Draft Code Number Already Used", "Draft Code Number Already Used" }));
    ASSERT_EQ(ApertureCount(), 1);
    EXPECT_EQ(ApertureTable[0].DCode, 12);
    EXPECT_EQ(ApertureTable[0].XSize, MilToUnits(80));
    EXPECT_EQ(G.MaxGeneratedAperture, MilToUnits(120));
    EXPECT_EQ(G.ReliefShapesAllowed, 0);
    EXPECT_EQ(G.FlashPadsOnly, 1);
    EXPECT_EQ(Edits, 1) << "New edits the aperture at once";

    // Cancel (Esc) keeps the table's changes but not the options.
    BackInLibrary();
    Script->Click(108);
    // Would make the option 10 mil if it were stored; it has to stay at the 120 set before.
    Script->Type(201, "10");
    Script->Press(VK_ESCAPE);
    Run(6);
    EXPECT_EQ(ApertureCount(), 0);
    EXPECT_EQ(G.MaxGeneratedAperture, MilToUnits(120));
    // Clearing the table asks even with the question for Delete turned off.
    EXPECT_EQ(Shown.back(), "Confirm Clear All Apertures");
}

TEST_F(ApertureLibraryTest, EditOpensTheChangeApertureDialog)
{
    EditApertureEntry = SavedEditor;
    ASSERT_NE(EditApertureEntry, nullptr) << "the command table installs the change dialog";
    ASSERT_TRUE(AddAperture(10, MilToUnits(50), MilToUnits(50), ak_Rounded, false, 0, 0, 0));
    Script->WaitFor("APERTURE_LIBRARY");
    Script->Click(109);
    Script->WaitFor("CHANGE_APERTURE");
    // Just the X size is typed, so Y has to keep its 50 through the dialog.
    Script->Type(112, "80");
    Script->Click(IDOK);
    BackInLibrary();
    ExpectLines({ "D010 Rounded Anything X:80 Y:50 H:0" });
    Script->Click(IDOK);
    Run(6);
    ASSERT_EQ(ApertureCount(), 1);
    EXPECT_EQ(ApertureTable[0].XSize, MilToUnits(80));
    EXPECT_EQ(ApertureTable[0].YSize, MilToUnits(50));
}

// Sizes beyond what a board file may hold are repaired as the file is loaded, and the designer is told.
TEST_F(ApertureLibraryTest, LoadingAFileOfHugeSizesRepairsThemAndSaysSo)
{
    const auto Source = Home / "HUGE.APT";
    // The first line has a relief gap of 199999.9. The second has an X size of 200000 and a hole
    // of 5000. The other figures are in range and have to come through unchanged.
    std::ofstream(Source, std::ios::binary) << "D10 RELIEF 60 60 0 FLASH 10 199999.9 4\r\n"
                                               "D11 RECTANGULAR 200000 5 5000 MULTI\r\n";
    Script->WaitFor("APERTURE_LIBRARY");
    Script->Click(105);
    Script->WaitFor("FILE_OPEN");
    Script->Type(100, Source.string());
    Script->Click(IDOK);
    BackInLibrary();
    // X comes down from 200000 to 9999 and the hole from 5000 to 1000. The relief gap is not in
    // the list's text, so it is checked in the table below.
    ExpectLines({ "D010 Relief Flashing X:60 Y:60 H:0", "D011 Rectangle Anything X:9999 Y:5 H:1000" });
    Script->Click(IDOK);
    Run(6);
    ASSERT_EQ(ApertureCount(), 2);
    EXPECT_EQ(ApertureTable[0].ReliefGap, MilToUnits(999));
    // Three values were repaired, yet the file is reported once.
    EXPECT_EQ(Shown, (std::vector<std::string> { "Out of Range Data found, See file : " + Source.string() }));
}

TEST_F(ApertureLibraryTest, TheGerberDialogsButtonLoadsSavesAndClearsApertureFiles)
{
    const auto Source = Home / "SET.APT";
    // Three ways of writing a line are read: columns, commas with a lower-case shape name, and
    // single blanks. The saved file further down has them all in one form, with "square" written
    // as RECTANGULAR.
    std::ofstream(Source, std::ios::binary) << "D10   ROUNDED            50.000      50.000       0.000 MULTI\r\n"
                                               "D11,square,20,30,0,FLASH\r\n"
                                               "D12 RELIEF 60 60 0 FLASH 10 20 2\r\n";
    Script->WaitFor("SETUP_PHOTOPLOTTER");
    Script->Do([](HWindow D) { EXPECT_EQ(GetDlgItemText(D, 104), "No Apertures Loaded"); });
    // Opens the library from the Gerber dialog, which stays open beneath it and is waited for
    // again later.
    Script->Click(103);
    BackInLibrary();
    Script->Click(105);
    Script->WaitFor("FILE_OPEN");
    Script->Type(100, Source.string());
    Script->Click(IDOK);
    BackInLibrary();
    ExpectLines({ "D010 Rounded Anything X:50 Y:50 H:0", "D011 Rectangle Flashing X:20 Y:30 H:0",
        "D012 Relief Flashing X:60 Y:60 H:0" });
    Script->Click(106);
    Script->WaitFor("GET_SAVE_AS_FILENAME");
    // Typed without an extension; the file is saved as COPY.APT.
    Script->Type(100, (Home / "COPY").string());
    Script->Click(IDOK);
    BackInLibrary();
    Script->Click(IDOK);
    Script->WaitFor("SETUP_PHOTOPLOTTER");
    // The Gerber dialog shows the file last saved, not SET.APT, which was loaded before it.
    Script->Do([this](HWindow D) { EXPECT_EQ(GetDlgItemText(D, 104), (Home / "COPY.APT").string()); });
    // Cancel here does not take back the loaded table or the file name, as both are still there
    // after the run.
    Script->Click(IDCANCEL);
    Run(500);
    ASSERT_EQ(ApertureCount(), 3);
    EXPECT_EQ(ApertureTable[2].ReliefEntries, 2);
    EXPECT_EQ(GetGerberOptions()->ApertureFileName, (Home / "COPY.APT").string());
    EXPECT_EQ(Read(Home / "COPY.APT"),
        "D10   ROUNDED            50.000      50.000       0.000 MULTI\r\n"
        "D11   RECTANGULAR        20.000      30.000       0.000 FLASH\r\n"
        "D12   RELIEF             60.000      60.000       0.000 FLASH      10.000      20.000 2\r\n");
    EXPECT_TRUE(Shown.empty()) << ::testing::PrintToString(Shown);
}

TEST_F(ApertureLibraryTest, TheApertureFileTheSettingsNameIsLoadedAsTheyAreRead)
{
    const auto File = Home / "START.APT";
    std::ofstream(File, std::ios::binary) << "D20 ROUNDED 12 12 0 LINE\r\n";
    // The file is named on the line below its section heading. No dialog takes part, so the script
    // has no steps and still counts as done.
    ReadSettingsText("DEFAULT FILE Version 2.70\r\n[Gerber Aperture File]\r\n" + File.string() + "\r\n", MainFrame);
    ASSERT_EQ(ApertureCount(), 1);
    EXPECT_EQ(ApertureTable[0].DCode, 20);
    EXPECT_EQ(ApertureTable[0].Use, au_Drawing);
    EXPECT_EQ(GetGerberOptions()->ApertureFileName, File.string());

    // A damaged file is reported once and start-up goes on with what it held before the bad line.
    std::ofstream(File, std::ios::binary) << "D21 ROUNDED 12 12 0 LINE\r\nD22 TRIANGLE 1 1 0\r\n";
    // Reading the settings again replaces the table: D20 is gone, D21 from the good line is kept,
    // and the unknown shape in the second line ends the reading.
    ReadSettingsText("DEFAULT FILE Version 2.70\r\n[Gerber Aperture File]\r\n" + File.string() + "\r\n", MainFrame);
    EXPECT_EQ(ApertureCount(), 1);
    EXPECT_EQ(ApertureTable[0].DCode, 21);
    ASSERT_EQ(Shown.size(), 1u);
    // The text has to begin with this message; what follows it is left open.
    EXPECT_EQ(Shown[0].rfind("Bad Format In Aperture File", 0), 0u);
}

} // namespace
