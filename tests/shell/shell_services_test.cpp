// The shell's services for real: message dialogs answered through the responder, the file name
// and Save As dialogs walked through a temporary tree, name lists, the status line and the abort poll.
#include "tests/shell/frame_fixture.h"
#include "tests/shell/input_script.h"

#include "model/session_settings.h"
#include "platform/cross_app_messages.h"
#include "platform/input.h"
#include "resources/resource_script.h"
#include "services/confirmations.h"
#include "services/file_helpers.h"
#include "services/name_lists.h"
#include "services/texts.h"
#include "shell/status_window.h"
#include "uikit/dialog_base.h"
#include "uikit/feedback.h"
#include "uikit/file_name_dialog.h"
#include "uikit/progress.h"
#include "uikit/service_routines.h"
#include "view/status_line.h"

#include <fstream>

namespace fs = std::filesystem;

namespace {

// The shell services run here with their real dialogs. Message boxes are answered by a responder
// and recorded, other dialogs by the input script, and the progress clock is replaced so that
// polling does not depend on real time.
class ServicesTest : public FrameTest {
protected:
    void SetUp() override
    {
        // A start-up without a board would open the File Open dialog; a missing
        // command-line board opens nothing.
        ProgramArguments = { "/nonexistent/kdx-no-board.pcb" };
        // This runs the start-up, so the program arguments must already be in place.
        FrameTest::SetUp();
        Script = TInputScript::Start();
        // Boxes recorded up to this point would shift the indexes and counts that the tests check.
        ClearRecordedMessageBoxes();
        // Every step of a meter here comes a poll interval after the last, so each one polls.
        SetProgressClock([] {
            // The static keeps its value between calls and between tests, so the time only moves
            // forward. Being unsigned, it would wrap round without undefined behaviour.
            static std::uint32_t Now = 0;
            return Now += ProgressPollInterval;
        });
    }
    void TearDown() override
    {
        // The replaced clock must not stay behind for tests that run without this fixture.
        SetProgressClock(nullptr);
        EXPECT_TRUE(Script->Done()) << "script steps left over";
        TInputScript::Stop(Script);
        // A global flag. Left set by a test that aborts, it would end the next progress loop
        // before its first step.
        AbortRequested = false;
        FrameTest::TearDown();
        ProgramArguments.clear();
        // Later tests of the binary expect the headless services.
        ResetServiceHooks();
    }
    // Answers every box with Answer (Yes/OK style by kind when 0).
    void AnswerBoxes(int Answer)
    {
        // Answer is captured by value because the responder is called long after this function has
        // returned.
        SetMessageBoxResponder([Answer](MessageBoxKind Kind, const std::string&, const std::string&) -> int {
            if (Answer)
                return Answer;
            // With 0 a question gets Yes and every other kind gets OK, so one setting serves a
            // test that brings up boxes of both sorts.
            return Kind == mbk_YesNo || Kind == mbk_YesNoCancel ? IDYES : IDOK;
        });
    }
    std::vector<std::string> ListItems(HWindow D, int Id)
    {
        // Call this from a script step, while the dialog still exists. The items come back in the
        // order the list shows them.
        std::vector<std::string> Items;
        for (int I = 0; I < GetDlgItemCount(D, Id); ++I)
            Items.push_back(GetDlgItemString(D, Id, I));
        return Items;
    }
    TInputScript* Script = nullptr;
};

std::vector<std::string> RecordedTexts()
{
    // The texts come in the order in which the boxes appeared, so comparing the whole vector also
    // rules out any extra box.
    std::vector<std::string> Texts;
    for (const auto& Box : RecordedMessageBoxes())
        Texts.push_back(Box.Text);
    return Texts;
}

} // namespace

TEST_F(ServicesTest, TheFiveMessageDialogsAnswerTheirButtons)
{
    struct Row {
        int Answer;
        int Expected;
    };
    // Three rounds record boxes 0 to 2. The same question must hand each of the three buttons back
    // unchanged.
    for (Row R : { Row { IDYES, IDYES }, Row { IDNO, IDNO }, Row { IDCANCEL, IDCANCEL } }) {
        AnswerBoxes(R.Answer);
        // The number is a string resource; the text check below shows that 56 is the question
        // about converting a component to primitives.
        EXPECT_EQ(MessageYesNoCancel(56), R.Expected);
    }
    AnswerBoxes(IDYES);
    EXPECT_TRUE(ConfirmAbort());
    // This box has OK and Cancel, so Cancel is its negative answer and the function must return
    // false.
    AnswerBoxes(IDCANCEL);
    EXPECT_FALSE(ConfirmNewSheet());
    // From here on stop, info and question boxes are mixed, so each is answered by its kind; the
    // clearance question gets its positive answer.
    AnswerBoxes(0);
    int Beeps = GetBeepCount();
    ShowNoNetsLoaded();
    // The first of two comparisons with the same starting count: a stop text taken from the string
    // table beeps once.
    EXPECT_EQ(GetBeepCount(), Beeps + 1);
    ShowPrimitiveLocked();
    EXPECT_EQ(GetBeepCount(), Beeps + 1); // literal texts come without the beep
    ShowInfoText("Done");
    EXPECT_TRUE(AskClearanceCheck());
    const auto& Boxes = RecordedMessageBoxes();
    // Three boxes from the loop and six single calls. This must be an ASSERT, because the lines
    // below index up to 8 and would read past the end of a shorter list.
    ASSERT_EQ(Boxes.size(), 9u);
    EXPECT_EQ(Boxes[0].Kind, mbk_YesNoCancel);
    EXPECT_EQ(Boxes[0].Text, "Confirm Convert Component To Primitives");
    EXPECT_EQ(Boxes[0].Caption, "Confirm");
    EXPECT_EQ(Boxes[3].Kind, mbk_YesNo);
    EXPECT_EQ(Boxes[3].Text, "Confirm Abort Process");
    EXPECT_EQ(Boxes[4].Kind, mbk_OkCancel);
    EXPECT_EQ(Boxes[5].Kind, mbk_OkStop);
    EXPECT_EQ(Boxes[5].Text, "No Nets Loaded");
    EXPECT_EQ(Boxes[6].Text, "Primitive is \"Locked\"");
    EXPECT_EQ(Boxes[7].Kind, mbk_OkInfo);
    EXPECT_EQ(Boxes[8].Caption, "Kestra Design System");
    EXPECT_EQ(Boxes[8].Text, "Do You Want a Clearance Check?");
}

TEST_F(ServicesTest, SaveQuestionNamesTheBoardAndCancelAnswersTwo)
{
    OpenBoardWindow("board.pcb");
    AnswerBoxes(IDCANCEL);
    // Cancel must come back as itself and not as No, or a caller could not tell "do not save" from
    // "do not close". The question is the board's title followed by string 348.
    EXPECT_EQ(AskSaveChanges(GetBoardTitle()), IDCANCEL);
    EXPECT_EQ(RecordedTexts().back(), "board.pcb has been changed. Save before closing?");
}

TEST_F(ServicesTest, FileDialogWalksATemporaryTree)
{
    fs::path Root = Home / "tree";
    fs::create_directories(Root / "boards" / "old");
    // Two files match the *.PCB filter in different letter case and one does not match at all. The
    // list must hold the first two and leave out notes.txt.
    for (const char* Name : { "alpha.PCB", "beta.pcb", "notes.txt" })
        std::ofstream(Root / "boards" / Name) << "x";
    SetFileDialogDirectory(Root.string());
    // The "File Not Found" box on the way needs an answer before the dialog can come back.
    AnswerBoxes(0);

    std::vector<std::string> Files, Dirs, Paths;
    Script->WaitFor("FILE_OPEN");
    Script->Do([&](HWindow D) {
        EXPECT_EQ(GetWindowText(D), "Load PCB File Name");
        EXPECT_EQ(GetDlgItemText(D, 100), "*.PCB");
        // Read before anything is typed, so this is the listing of the root: the parent entry and
        // the one subfolder.
        Dirs = ListItems(D, 103);
    });
    Script->Type(100, "boards");
    Script->Click(IDOK); // a directory opens instead of being returned
    // No WaitFor is needed here, since typing a directory keeps the same dialog open and only
    // refreshes its lists. After the box for the missing file the script does have to wait,
    // because the dialog is opened anew.
    Script->Do([&](HWindow D) {
        Files = ListItems(D, 102);
        // The larger limit leaves room for the full path of the temporary tree, which may be long.
        Paths.push_back(GetDlgItemText(D, 101, 4096));
    });
    Script->Type(100, "gamma");
    Script->Click(IDOK); // no such file: "File Not Found", then the dialog again
    Script->WaitFor("FILE_OPEN");
    // Typed without an extension, the name is completed from the filter and found as alpha.PCB.
    Script->Type(100, "alpha");
    Script->Click(IDOK);
    std::string Name;
    // Everything queued so far is used up inside this one call: the change of folder, the failed
    // name, the second dialog and the final choice.
    EXPECT_TRUE(PromptPcbFile(Name));
    EXPECT_EQ(Name, (Root / "boards" / "alpha.PCB").string());
    EXPECT_EQ(Dirs, (std::vector<std::string> { "../", "boards/" }));
    EXPECT_EQ(Files, (std::vector<std::string> { "alpha.PCB", "beta.pcb" }));
    EXPECT_EQ(Paths[0], (Root / "boards").string() + "/");
    EXPECT_EQ(RecordedTexts(), std::vector<std::string> { "File Not Found" });

    // The next dialog starts where the last one was; Cancel leaves the name alone.
    Script->WaitFor("FILE_OPEN");
    Script->Do([&](HWindow D) { Paths.push_back(GetDlgItemText(D, 101, 4096)); });
    // Esc must act like the Cancel button: the prompt answers false and the caller's string keeps
    // "kept".
    Script->Press(VK_ESCAPE);
    std::string Kept = "kept";
    EXPECT_FALSE(PromptLoadFileName(Kept));
    EXPECT_EQ(Kept, "kept");
    EXPECT_EQ(Paths[1], Paths[0]);
}

TEST_F(ServicesTest, SaveDialogForcesTheExtensionAndAsksBeforeOverwriting)
{
    fs::path Root = Home / "save";
    fs::create_directories(Root);
    // The file exists under the forced extension, not under the typed one, so the question can
    // only appear if the extension is replaced before the check.
    std::ofstream(Root / "out.DRL") << "old";
    SetFileDialogDirectory(Root.string());
    AnswerBoxes(IDYES);
    Script->WaitFor("GET_SAVE_AS_FILENAME");
    Script->Type(100, "out.txt");
    // "out.txt" turns into "out.DRL", the file that already exists, which leads to the overwrite
    // question; Yes lets the prompt succeed.
    Script->Click(IDOK);
    std::string Name;
    EXPECT_TRUE(PromptDrillFile(Name));
    EXPECT_EQ(Name, (Root / "out.DRL").string());
    // The text is the full path followed by string 64, which brings its own blanks at both ends.
    EXPECT_EQ(RecordedTexts(), std::vector<std::string> { Name + " File Exists, Confirm Overwrite " });
}

TEST_F(ServicesTest, SaveBoardAsKeepsTheTypedCaseAndTheChosenFormat)
{
    fs::path Root = Home / "saveas";
    fs::create_directories(Root);
    SetFileDialogDirectory(Root.string());
    Script->WaitFor("SAVE_PCB_FILE_AS");
    // Button 111 is the choice the dialog opens with. The script then clicks 113, which the caller
    // receives as format 2.
    Script->Do([](HWindow D) { EXPECT_EQ(IsDlgButtonChecked(D, 111), BST_CHECKED); });
    Script->Click(113);
    Script->Type(100, "Board.txt");
    Script->Click(IDOK);
    std::string Name;
    std::uint8_t Format = 0;
    EXPECT_TRUE(PromptSavePcbFile(Name, Format));
    // Only the extension is replaced; the "B" of the typed name stays a capital. The folder is
    // empty, so no overwrite question comes and no responder is set.
    EXPECT_EQ(Name, (Root / "Board.PCB").string());
    EXPECT_EQ(Format, 2);
    Script->WaitFor("SAVE_PCB_FILE_AS");
    Script->Click(IDCANCEL);
    std::string Other = "x";
    // 9 is no result the dialog gives, so it shows whether Cancel writes the format. It does: the
    // name stays "x", but Format comes back as 3.
    Format = 9;
    EXPECT_FALSE(PromptSavePcbFile(Other, Format));
    EXPECT_EQ(Other, "x");
    EXPECT_EQ(Format, 2);
}

TEST_F(ServicesTest, NameListPicksAnEntryAndCancelPicksNothing)
{
    // The lists are shared by all callers, so entries of an earlier use have to be cleared first.
    ClearNameLists();
    for (const char* N : { "R10", "R2", "C1" })
        AddNameListItem(N);
    // The sort compares the digits as numbers: R2 comes before R10, where a plain text comparison
    // would put R10 first.
    SortNameList();
    SetNameListTitle("Components");
    std::vector<std::string> Items;
    Script->WaitFor("INFO");
    Script->Do([&](HWindow D) {
        EXPECT_EQ(GetWindowText(D), "Components");
        Items = ListItems(D, 101);
        // Index 2 is the third entry, R10, and the function answers 3. Answers count from 1 so
        // that 0 is free to mean that nothing was picked.
        SetDlgItemCurSel(D, 101, 2);
    });
    Script->Click(IDOK);
    EXPECT_EQ(RunNameList(), 3);
    EXPECT_EQ(Items, (std::vector<std::string> { "C1", "R2", "R10" }));
    Script->WaitFor("INFO");
    Script->Press(VK_ESCAPE);
    EXPECT_EQ(RunNameList(), 0);
}

TEST_F(ServicesTest, LongOperationStopsWhenEscIsConfirmed)
{
    TBoardWindow* Board = OpenBoardWindow("long.pcb");
    HWindow BoardHandle = Board->Handle();
    std::vector<std::string> Questions;
    SetMessageBoxResponder([&](MessageBoxKind, const std::string& Text, const std::string&) {
        Questions.push_back(Text);
        return IDYES;
    });
    // Command 112 is File Exit. If the poll handed commands on, the frame would be gone in the
    // middle of the operation.
    PostMessage(FrameWindowHandle, WM_COMMAND, 112); // a command posted meanwhile waits
    BeginProgress("Design Rule Check", false);
    SetProgressTotal(1000);
    EXPECT_EQ(GetDlgItemText(StatusWindowHandle, StatusMessagePane), "Design Rule Check");
    // Taken after the start of the operation, so the one beep counted below belongs to the letter
    // key.
    int Beeps = GetBeepCount();
    int Steps = 0;
    std::string PaneAtFive;
    // Keys are sent before the step whose poll is to find them. Esc is sent when Steps is 10, the
    // eleventh StepProgress asks and sets AbortRequested, and the increment makes Steps 11 before
    // the loop ends.
    for (; Steps < 1000 && !AbortRequested; ++Steps) {
        if (Steps == 3)
            TInputScript::Key(BoardHandle, 'Q');
        if (Steps == 10)
            TInputScript::Key(BoardHandle, VK_ESCAPE);
        StepProgress();
        // Steps counts from 0, so five steps are done here: 5 of 1000 is 0.5%.
        if (Steps == 4)
            PaneAtFive = GetDlgItemText(StatusWindowHandle, StatusProgressPane);
    }
    EndProgress();
    EXPECT_TRUE(AbortRequested);
    EXPECT_EQ(Steps, 11);
    EXPECT_EQ(Questions, std::vector<std::string> { "Confirm Abort Process" });
    EXPECT_EQ(GetBeepCount(), Beeps + 1); // the letter key only beeps
    EXPECT_EQ(PaneAtFive, "0.5%");
    EXPECT_TRUE(IsWindow(FrameWindowHandle)); // File Exit did not run inside the poll
    Message Waiting;
    // PM_NOREMOVE only looks, to show that the poll left the command waiting in the queue.
    EXPECT_TRUE(PeekMessage(Waiting, FrameWindowHandle, WM_COMMAND, WM_COMMAND, PM_NOREMOVE));
    EXPECT_EQ(Waiting.wparam, 112u);
    // Now the command is taken out for good; otherwise the next pump would carry out File Exit.
    PeekMessage(Waiting, FrameWindowHandle, WM_COMMAND, WM_COMMAND, PM_REMOVE);
    // Once confirmed, the poll lets nothing through until the command ends.
    TInputScript::Key(BoardHandle, VK_ESCAPE);
    PollAbort();
    EXPECT_EQ(Questions.size(), 1u);
}

TEST_F(ServicesTest, EscAnsweredNoGoesOn)
{
    TBoardWindow* Board = OpenBoardWindow("on.pcb");
    // No declines the abort, so the operation must carry on to its end with the flag still clear.
    AnswerBoxes(IDNO);
    BeginProgress("Clearance Check", false);
    SetProgressTotal(3);
    StepProgress();
    TInputScript::Key(Board->Handle(), VK_ESCAPE);
    // This second step of three finds the Esc key and asks. The third then brings the pane to
    // 100.0%.
    StepProgress();
    StepProgress();
    EXPECT_FALSE(AbortRequested);
    EXPECT_EQ(GetDlgItemText(StatusWindowHandle, StatusProgressPane), "100.0%");
    // One step more than the total announced: the percentage stays at 100 and does not run on to
    // 133.
    StepProgress();
    EXPECT_EQ(ProgressMeter.Percent, 100.0);
    EndProgress();
    // One key press leads to one question, although two more steps poll after it.
    EXPECT_EQ(RecordedTexts().size(), 1u);
}

TEST_F(ServicesTest, ProgressShowsTenthsAndSkipsUnchangedValues)
{
    OpenBoardWindow("meter.pcb");
    BeginProgress(std::string(100, 't'), true);
    // Of the 100 characters 80 are kept as the status message.
    EXPECT_EQ(StatusMessage.size(), 80u);
    SetProgressTotal(3);
    std::vector<std::string> Shown;
    for (int I = 0; I < 3; ++I) {
        StepProgress();
        // Read after each step. 2 of 3 is 66.67%, which appears rounded as 66.7%.
        Shown.push_back(GetDlgItemText(StatusWindowHandle, StatusProgressPane));
    }
    EXPECT_EQ(Shown, (std::vector<std::string> { "33.3%", "66.7%", "100.0%" }));
    // A second Begin without an End in between. The single EndProgress at the bottom must still
    // clear both the busy state and the message.
    BeginProgress("Big", true);
    SetProgressTotal(100000);
    // Emptying the pane first makes any write visible. One step of 100,000 is 0.001%, which rounds
    // to the 0.0% already reached, so nothing is written.
    SetStatusMiddlePane("");
    StepProgress();
    EXPECT_EQ(GetDlgItemText(StatusWindowHandle, StatusProgressPane), ""); // 0.0% is not shown
    // Counts past 21 million steps no longer overflow the percentage.
    SetProgressTotal(40'000'000);
    // Setting the counter directly spares thirty million steps. 30,000,000 times 100 is
    // 3,000,000,000, more than a signed 32-bit number holds (2,147,483,647), yet the next step
    // must show 75.0%.
    ProgressMeter.Count = 30'000'000;
    StepProgress();
    EXPECT_EQ(GetDlgItemText(StatusWindowHandle, StatusProgressPane), "75.0%");
    EndProgress();
    EXPECT_FALSE(IsInteractionBusy());
    EXPECT_EQ(StatusMessage, "");
}

TEST_F(ServicesTest, DefaultStatusLineAndEmptyPanesWithoutBoard)
{
    OpenBoardWindow("status.pcb");
    SetBoardImperialUnits(true);
    SessionSettings->PadTypeName = "";
    // Lengths are in units of a ten-thousandth of a mil: 120,000 shows as 12mil, 600,000 as 60mil
    // and the grid's 250,000 as 25mil.
    SessionSettings->TrackWidth = 120000;
    SessionSettings->StringSize = 600000;
    SetSnapGrid(250000);
    UpdateStatusLine();
    // The pad name takes a column of eleven characters, blank here. ROUND62 below has seven
    // letters and is padded with four blanks, followed by the one that separates the fields.
    EXPECT_EQ(GetDlgItemText(StatusWindowHandle, StatusMessagePane),
        "P:" + std::string(11, ' ') + " T:12mil S:60mil  G:25mil");
    SessionSettings->PadTypeName = "ROUND62";
    // A width of zero is still shown, as 0mil, and not left out.
    SessionSettings->TrackWidth = 0;
    UpdateStatusLine();
    EXPECT_EQ(GetDlgItemText(StatusWindowHandle, StatusMessagePane), "P:ROUND62     T:0mil S:60mil  G:25mil");
    // Without a current board there is nothing to describe, and all three panes must be emptied
    // rather than keep the last texts.
    CurrentBoard = nullptr;
    UpdateStatusLine();
    for (int Pane : { StatusCoordinatePane, StatusMessagePane, StatusProgressPane })
        EXPECT_EQ(GetDlgItemText(StatusWindowHandle, Pane), "");
}

TEST_F(ServicesTest, BusyCursorNestsAndRestores)
{
    SessionSettings->CursorKind = ck_Cross45;
    // Begin remembers whether the program was already busy, so the test starts from a known state.
    ClearInteractionBusy();
    BeginBusyCursor();
    BeginBusyCursor();
    // The inner End only undoes the inner Begin. Wait cursor and busy state last until the outer
    // End, which brings back the 45 degree cross.
    EndBusyCursor();
    EXPECT_EQ(GetCursorKind(), ck_Wait);
    EXPECT_TRUE(IsInteractionBusy());
    EndBusyCursor();
    EXPECT_EQ(GetCursorKind(), ck_Cross45);
    EXPECT_FALSE(IsInteractionBusy());
    SetInteractionBusy(); // busy before the outermost Begin stays busy
    BeginBusyCursor();
    EndBusyCursor();
    EXPECT_TRUE(IsInteractionBusy());
    // Putting back the remembered cursor would leave the wait cursor up for good in this case, so
    // the arrow takes its place.
    SessionSettings->CursorKind = ck_Wait; // already waiting: the End puts the arrow up
    BeginBusyCursor();
    EndBusyCursor();
    EXPECT_EQ(GetCursorKind(), ck_Arrow);
    // Clears the busy state set by hand above, which the Begin and End pairs rightly left alone.
    ClearInteractionBusy();
}

TEST_F(ServicesTest, PanesCutTextsAndPercentAboveHundredIsIgnored)
{
    SetStatusLeftPane(std::string(90, 'x'));
    EXPECT_EQ(GetDlgItemText(StatusWindowHandle, StatusCoordinatePane).size(), 80u);
    ShowPercent(100.0);
    // A value above 100 is dropped, not clamped, and the pane goes on showing the text of the call
    // before.
    ShowPercent(100.5);
    EXPECT_EQ(GetDlgItemText(StatusWindowHandle, StatusProgressPane), "100.0%");
    // Asked for directly, zero is displayed. This differs from the meter, which skips a first step
    // that still rounds to 0.0%.
    ShowPercent(0);
    EXPECT_EQ(GetDlgItemText(StatusWindowHandle, StatusProgressPane), "0.0%");
    OpenBoardWindow("mm.pcb");
    SetBoardImperialUnits(false);
    std::string S;
    // The bare form gives the number without its unit. 250,000 units are 25 mil, and 25 times
    // 0.0254 is 0.635 mm.
    FormatLengthBare(250000, S);
    EXPECT_EQ(S, "0.635");
    SetBoardImperialUnits(true);
    FormatLengthBare(250000, S);
    EXPECT_EQ(S, "25");
}

TEST_F(ServicesTest, OutOfMemoryTellsOnceAndTakesTheReserveAgain)
{
    AnswerBoxes(0);
    HandleOutOfMemory();
    // The second call must not bring up a second box; the list of recorded texts holds just one.
    HandleOutOfMemory();
    EXPECT_TRUE(AbortRequested);
    EXPECT_EQ(RecordedTexts(), std::vector<std::string> { "Out Of Memory" });
    // The handler must leave a reserve in place again, so that a later shortage can be met as
    // well.
    EXPECT_TRUE(SessionSettings->OutOfMemoryReserve != nullptr);
}

// No window is needed for this, so it is a plain TEST that only reads the embedded templates. A
// missing template or control id is caught here instead of when a user opens the dialog.
TEST(SharedResources, EveryDialogAndControlTheCodeUsesExists)
{
    // Ids 1 and 2 are the standard OK and Cancel, which every dialog in the table needs. Add an id
    // here when the code starts to use another control.
    const std::pair<const char*, std::vector<int>> Used[] = {
        { "ENTER_UNIT", { 101, 102, 1, 2 } },
        { "ENTER_UCASE_STR", { 101, 102, 1, 2 } },
        { "INFO", { 101, 1, 2 } },
        { "INFO_DOUBLE", { 101, 102, 1, 2 } },
        { "FILE_OPEN", { 100, 101, 102, 103, 1, 2 } },
        { "GET_SAVE_AS_FILENAME", { 100, 101, 103, 1, 2, 998 } },
        { "SAVE_PCB_FILE_AS", { 100, 101, 103, 111, 112, 113, 114, 1, 2 } },
    };
    for (const auto& [Name, Ids] : Used) {
        const TDialogTemplate* T = FindDialogTemplate(Name);
        // T is dereferenced in the inner loop, so the test must stop at a missing template.
        ASSERT_NE(T, nullptr) << Name;
        for (int Id : Ids)
            EXPECT_NE(FindControlTemplate(*T, Id), nullptr) << Name << " " << Id;
    }
    EXPECT_EQ(FindDialogTemplate("INFO_DOUBLE")->Caption, "Internal Plane Information");
    EXPECT_EQ(FindDialogTemplate("ENTER_UCASE_STR")->Caption, "Enter String");
    EXPECT_TRUE(FindControlTemplate(*FindDialogTemplate("ENTER_UCASE_STR"), 101)->Style & cs_UpperCase);
    // The check covers all embedded resources, but only errors that name shared_dialogs count as
    // failures here.
    for (const std::string& Error : CheckEmbeddedResources())
        EXPECT_EQ(Error.find("shared_dialogs"), std::string::npos) << Error;
}

TEST(SharedResources, QuotedStringTableTextsArePresentExactly)
{
    // Blanks at the ends are part of these texts. Strings 64 and 348 follow a file name or title
    // directly, so without their leading blank the words would run together.
    const std::pair<int, const char*> Texts[] = {
        { 40, "Confirm Abort Process" },
        { 64, " File Exists, Confirm Overwrite " },
        { 126, "File Not Found" },
        { 236, "Tool         Hole Size          Hole Count        Tool Travel" },
        { 271, "Out Of Memory" },
        { 336, "Cannot Write to Read-Only File" },
        { 348, " has been changed. Save before closing?" },
        { 412, "I/O Error Number : " },
        { 413, "Data Integrity Report for PCB file :  " },
        { 108, "Invalid Pad or Component references. (Errors are marked by <***ERROR***>)" },
    };
    for (const auto& [Id, Text] : Texts)
        EXPECT_EQ(LoadResourceString(Id), Text) << Id;
}

TEST_F(ServicesTest, ServiceRoutinesGreyBoardWindowsAndTolerateMissingMenus)
{
    TBoardWindow* Board = OpenBoardWindow("grey.pcb");
    // Greying is checked together with its undoing, and both work on the window's own enabled
    // state.
    DisableBoardWindows();
    EXPECT_FALSE(IsWindowEnabled(Board->Handle()));
    EnableBoardWindows();
    EXPECT_TRUE(IsWindowEnabled(Board->Handle()));
    EXPECT_EQ(PickFromPopupMenuAtMouse("POPUP_NO_SUCH_MENU"), 0);
    int Choice = 4;
    // An unknown menu must leave the caller's value at 4, as if the user had closed the menu
    // without choosing.
    ChooseFromPopupMenu(Choice, "POPUP_NO_SUCH_MENU");
    EXPECT_EQ(Choice, 4);
    EXPECT_EQ(LoadMenuItemText("POPUP_NO_SUCH_MENU", 1), "");
    // Kinds 1 and 2 share one cursor, while an unknown kind such as 9 gives the null handle 0.
    EXPECT_EQ(GetCursorByKind(2), GetCursorByKind(1));
    EXPECT_EQ(GetCursorByKind(9), 0u);
    // 13 is the Enter key and 32 the space bar.
    EXPECT_TRUE(IsEnterOrEscapeKey(13));
    EXPECT_FALSE(IsEnterOrEscapeKey(32));
    EXPECT_EQ(GetCrossProbeFileName(), GetPeerDirectoryPath() + "KestCom.$$$");
}

TEST_F(ServicesTest, DoubleNameListShowsNetsBesidePins)
{
    ClearNameLists();
    // Two lists are filled here: this call adds to the pins in control 101, and AddToNameList adds
    // to the nets in control 102. They may differ in length, one against two entries.
    AddNameListItem("U1-4");
    AddToNameList("GND");
    AddToNameList("VCC");
    std::vector<std::string> Nets, Pins;
    Script->WaitFor("INFO_DOUBLE");
    Script->Do([&](HWindow D) {
        EXPECT_EQ(GetWindowText(D), "Internal Plane Information");
        Nets = ListItems(D, 102);
        Pins = ListItems(D, 101);
    });
    Script->Click(IDOK);
    // OK without choosing anything answers 1, by the same counting from 1 as the single list.
    EXPECT_EQ(RunNameListDouble(), 1);
    EXPECT_EQ(Nets, (std::vector<std::string> { "GND", "VCC" }));
    EXPECT_EQ(Pins, std::vector<std::string> { "U1-4" });
}

TEST_F(ServicesTest, ProgressBoxCancelGetsThroughThePoll)
{
    TResourceScript Parsed;
    // The dialog is built from text, so no resource has to exist for this test. An empty result
    // means the text was parsed without errors, and Dialogs[0] may be used only after that.
    ASSERT_TRUE(ParseResourceScript(
        "dialog PROGRESS_BOX \"Working\" modeless\n  button 2 \"Cancel\"\nend\n", "test.txt", Parsed)
                    .empty());
    auto* Box = new TBaseDialog(MainFrame, Parsed.Dialogs[0]);
    // Button 2 in the text above is IDCANCEL. The handler sets the flag itself, so no confirming
    // question comes between the click and the abort.
    Box->BindCommand(IDCANCEL, [](Message&) { AbortRequested = true; });
    ASSERT_TRUE(Box->Create());
    HWindow H = Box->Handle();
    ShowWindow(H, SW_SHOW);
    // Handles what creating and showing the window left in the queue, so that the loop below
    // starts with only its own click to come.
    Pump();
    BeginProgress("Generating Netlist", false);
    SetProgressTotal(100);
    int Steps = 0;
    for (; Steps < 100 && !AbortRequested; ++Steps) {
        if (Steps == 5) {
            // A click needs both the press and the release. They are sent before the sixth step,
            // whose poll must pass them on to the button although it holds other commands back.
            SimulateMouse(GetDlgItem(H, IDCANCEL), WM_LBUTTONDOWN, 4, 4);
            SimulateMouse(GetDlgItem(H, IDCANCEL), WM_LBUTTONUP, 4, 4);
        }
        StepProgress();
    }
    EndProgress();
    EXPECT_TRUE(AbortRequested);
    // Steps is 5 when the click is sent and goes up once more after the poll, so 6 means that the
    // very next step noticed it.
    EXPECT_EQ(Steps, 6);
    DestroyWindow(H);
}

// Every choice-name routine reads its popup menu: the first and last items, one between, and the
// empty answer one past the end.
TEST_F(ServicesTest, ChoiceNamesComeFromTheirPopupMenus)
{
    // A function pointer in each row lets one loop call all the name routines, which share the
    // same signature.
    struct TRow {
        std::string (*Name)(int);
        int N;
        const char* Text;
    };
    // Item numbers start at 1. Plane connections come in threes after the first item, one relief,
    // one direct and one tagged per plane, so 1 + 3 * 4 = 13 is the last. Route passes have a gap:
    // 8 is empty, yet 9 has a name.
    const TRow Rows[] = {
        { GetMatchName, 1, "Same" },
        { GetMatchName, 3, "Any" },
        { GetMatchName, 4, "" },
        { GetSelectionMatchName, 2, "Un-Selected" },
        { GetSelectionMatchName, 4, "" },
        { GetCompMatchName, 1, "This Component Only" },
        { GetCompMatchName, 2, "Free Primitives" },
        { GetApertureUseName, 1, "Anything" },
        { GetApertureUseName, 3, "Flashing" },
        { GetRouteLayerName, 1, "Not Used" },
        { GetRouteLayerName, 4, "No Preference" },
        { GetRouteLayerName, 5, "" },
        { GetFontName, 1, "Default" },
        { GetFontName, 2, "Sans Serif" },
        { GetFontName, 3, "Serif" },
        { GetApertureShapeName, 2, "Rectangle" },
        { GetApertureShapeName, 4, "Relief" },
        { GetPadShapeName, 1, "Rounded" },
        { GetPadShapeName, 3, "Octagonal" },
        { GetPadShapeName, 4, "" },
        { GetPlaneConnectionName, 1, "NoConnection" },
        { GetPlaneConnectionName, 2, "Relief To Plane 1" },
        { GetPlaneConnectionName, 3, "Direct To Plane 1" },
        { GetPlaneConnectionName, 4, "Tagged To Plane 1" },
        { GetPlaneConnectionName, 13, "Tagged To Plane 4" },
        { GetPlaneConnectionName, 14, "" },
        { GetPlaceStatusName, 1, "Free To Move" },
        { GetPlaceStatusName, 2, "Locked In Place" },
        { GetLayerName, 1, "Top Layer" },
        { GetLayerName, 16, "Bottom Layer" },
        { GetLayerName, 34, "Multi-Layer" },
        { GetLayerName, 35, "" },
        { GetPlotLayerName, 1, "Top Layer" },
        { GetPlotLayerName, 26, "Internal Plane 4" },
        { GetPlotLayerName, 27, "Drill Guide for Through Hole" },
        { GetPlotLayerName, 36, "Keep Out Layer" },
        { GetPlotLayerName, 50, "Top Pad Master" },
        { GetPlotLayerName, 51, "Bottom Pad Master" },
        { GetPlotLayerName, 52, "" },
        { GetSmdPadTypeLayerName, 1, "Multi-Layer" },
        { GetSmdPadTypeLayerName, 2, "Single Layer" },
        { GetSmdLayerName, 1, "Top Layer" },
        { GetSmdLayerName, 2, "Bottom Layer" },
        { GetPriorityName, 1, "Highest" },
        { GetPriorityName, 5, "Lowest" },
        { GetOptimizeName, 1, "X Bias" },
        { GetOptimizeName, 6, "Start / End Daisy Chain" },
        { GetOptimizeName, 8, "Manual" },
        { GetLayerPairName, 1, "Top - Bottom" },
        { GetLayerPairName, 3, "Mid 2 - Mid3" },
        { GetLayerPairName, 9, "Mid 14 - Bottom" },
        { GetLayerPairName, 10, "" },
        { GetRoutePassName, 1, "Pre-Router" },
        { GetRoutePassName, 7, "Miter" },
        { GetRoutePassName, 8, "" },
        { GetRoutePassName, 9, "SMD Fanout" },
        { GetTextShowName, 1, "Hide" },
        { GetTextShowName, 2, "Display" },
    };
    // The message adds text and number, because the line alone would not tell which of the rows
    // failed.
    for (const TRow& R : Rows)
        EXPECT_EQ(R.Name(R.N), R.Text) << R.Text << " (" << R.N << ")";
}
