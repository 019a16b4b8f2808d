// The service hooks: headless answers, the message helpers' texts and the file-error reporter.
#include <gtest/gtest.h>

#include "services/services.h"
#include "services/string_table.h"
#include "tests/support/fake_services.h"

// Runs the service layer without a user, either with the hooks reset, where questions give a
// built-in default, or with a FakeServices object that records messages, beeps and status lines
// and hands out queued answers. The file-error tests store a pending code, let a check function
// consume it, and then look at what was shown and whether AbortRequested was raised. That flag and
// the pending code are shared state that outlives a single call, so the order of calls matters.
TEST(Services, HeadlessQuestionsAnswerTheirDefault)
{
    ResetServiceHooks();
    EXPECT_FALSE(AbortRequested);
    EXPECT_EQ(MessageYesNo(40), id_No);
    EXPECT_EQ(MessageYesNoCancel(40), id_Cancel);
    EXPECT_EQ(MessageOkCancel(63), id_Cancel);
    EXPECT_EQ(ShowMessageBox("Q", "C", mb_YesNoQuestion), id_No);
    std::string Text = "keep";
    EXPECT_FALSE(EnterValue(Text, "Q", 10, 1));
    EXPECT_EQ(Text, "keep");
    HandleOutOfMemory();
    EXPECT_TRUE(AbortRequested);
    // The flag is global, so it is put back by hand before the next test runs.
    AbortRequested = false;
}

TEST(Services, StringTableTextsAreReadAndCut)
{
    EXPECT_EQ(LoadStringText(0), "");
    EXPECT_EQ(LoadStringText(40), "Confirm Abort Process");
    EXPECT_EQ(LoadStringText(64), " File Exists, Confirm Overwrite ");
    // An id with no text gives an empty string, just as id 0 does.
    EXPECT_EQ(LoadStringText(9999), "");
    // 342 has leading blanks that are part of the text.
    EXPECT_EQ(LoadStringText(342).substr(0, 20), "                   C");
}

TEST(Services, MessageHelpersBuildTheirTexts)
{
    FakeServices Fake;
    Fake.AnswerMessage(id_Yes);
    EXPECT_EQ(MessageYesNoWithText(76, "board.pcb"), id_Yes);
    // The single queued Yes was used up by the question above, so this one falls back to Cancel.
    EXPECT_EQ(MessageYesNoCancelWithText(348, "board.pcb"), id_Cancel);
    ShowErrorById(272);
    ASSERT_EQ(Fake.Messages.size(), 3u);
    EXPECT_EQ(Fake.Messages[0].Text, "Confirm Restore Backup board.pcb");
    EXPECT_EQ(Fake.Messages[1].Kind, mk_YesNoCancel);
    EXPECT_EQ(Fake.Messages[1].Text, "board.pcb has been changed. Save before closing?");
    EXPECT_EQ(Fake.Messages[2].Kind, mk_OkStop);
    EXPECT_EQ(Fake.Messages[2].Text, "No Nets Loaded");
    // Three messages but one beep: the error beeps, the two questions do not.
    EXPECT_EQ(Fake.Beeps, 1);
}

TEST(Services, ErrorByIdWithoutTextStillBeepsAndShows)
{
    FakeServices Fake;
    ShowErrorById(9999);
    ASSERT_EQ(Fake.Messages.size(), 1u);
    EXPECT_EQ(Fake.Messages[0].Text, "");
    EXPECT_EQ(Fake.Beeps, 1);
}

TEST(Services, StatusMessageIsCutTo80AndRebuildsTheLine)
{
    FakeServices Fake;
    SetStatusMessage(std::string(100, 'x'));
    EXPECT_EQ(StatusMessage.size(), 80u);
    ClearStatusMessage();
    // Setting and clearing each rebuild the line once, hence two entries, the second one empty.
    ASSERT_EQ(Fake.StatusLines.size(), 2u);
    EXPECT_EQ(Fake.StatusLines[0].size(), 80u);
    EXPECT_EQ(Fake.StatusLines[1], "");
}

TEST(Services, PopupChoiceKeepsValueWhenDismissed)
{
    ResetServiceHooks();
    int Choice = 7;
    ChooseFromPopupMenu(Choice, "POPUP_NONE");
    // The choice is passed by reference and doubles as the starting value, so a menu that returns
    // nothing must leave the 7 alone.
    EXPECT_EQ(Choice, 7);
}

struct IOErrorCase {
    int Code;
    const char* Text;
    bool Beeps;
};

class IOErrorReport : public testing::TestWithParam<IOErrorCase> { };

TEST_P(IOErrorReport, ShowsTheCodesMessageOnceAndAborts)
{
    FakeServices Fake;
    // The code is left pending here; CheckIOResult then takes it, reports it and clears it.
    SetIOResult(GetParam().Code);
    CheckIOResult();
    ASSERT_EQ(Fake.Messages.size(), 1u);
    EXPECT_EQ(Fake.Messages[0].Kind, mk_OkStop);
    EXPECT_EQ(Fake.Messages[0].Text, GetParam().Text);
    EXPECT_EQ(Fake.Beeps, GetParam().Beeps ? 1 : 0);
    EXPECT_TRUE(AbortRequested);
    // Zero shows that the check above consumed the code instead of merely peeking at it.
    EXPECT_EQ(IOResult(), 0);
    // While the flag is set further codes are consumed silently.
    SetIOResult(io_WriteError);
    CheckIOResult();
    EXPECT_EQ(Fake.Messages.size(), 1u);
    // The write error is gone although no second message appeared, so it cannot surface later as a
    // stale code.
    EXPECT_EQ(PeekIOResult(), 0);
}

// Code 5 is the one case here that shows its message without a beep. Code 162 gets the general
// wording with its number appended.
INSTANTIATE_TEST_SUITE_P(Codes, IOErrorReport,
    testing::Values(IOErrorCase { 2, "File Not Found", true }, IOErrorCase { 3, "Path Not Found", true },
        IOErrorCase { 5, "Attempted to Write or Delete a protected file or directory", false },
        IOErrorCase { 101, "Drive Write Error", true }, IOErrorCase { 150, "Disk Is Write Protected", true },
        IOErrorCase { 158, "Sector Not Found", true }, IOErrorCase { 162, "I/O Error Number :  #162", true }));

TEST(Services, AccessDeniedIgnoredWhereExpected)
{
    FakeServices Fake;
    SetIOResult(io_AccessDenied);
    CheckIOResultIgnoreDenied();
    EXPECT_TRUE(Fake.Messages.empty());
    EXPECT_FALSE(AbortRequested);
    CheckIOResult(); // already read and cleared
    EXPECT_TRUE(Fake.Messages.empty());
}

TEST(Services, FirstPendingIOCodeWins)
{
    ClearIOResult();
    // ENOENT becomes the pending code, and the write error set after it does not replace it. The
    // first read returns and clears that code, so the second read gives 0.
    SetIOResultFromErrno(ENOENT);
    SetIOResult(io_WriteError);
    EXPECT_EQ(IOResult(), io_FileNotFound);
    EXPECT_EQ(IOResult(), 0);
    EXPECT_EQ(IOResultFromErrno(EROFS), io_ReadOnlyMedium);
}
