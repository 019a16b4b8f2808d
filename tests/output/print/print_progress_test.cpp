// The progress counters of print and pen-plot jobs: exact counts, a display that lags past 99, texts cut
// to 80 characters, and polling for Esc with or without a window.
#include "tests/support/fake_services.h"

#include "output/print/print_progress.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Counts printed items and checks what the progress window is told. The fixture installs hooks
// that record into Shown, Texts, Opened and Closed. OpenPrintProgress comes first in a test, since
// without an open window a count call only polls and leaves PrintProgressCounts alone.
std::vector<std::pair<int, std::int32_t>> Shown;
std::vector<std::pair<int, std::string>> Texts;
int Opened = 0, Closed = 0;

class PrintProgressTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Shown.clear();
        Texts.clear();
        Opened = Closed = 0;
        PrintProgressHooks.Open = [] {
            ++Opened;
            return true;
        };
        PrintProgressHooks.Close = [] { ++Closed; };
        PrintProgressHooks.ShowText = [](int Id, const std::string& T) { Texts.emplace_back(Id, T); };
        PrintProgressHooks.ShowCount = [](int C, std::int32_t N) { Shown.emplace_back(C, N); };
    }
    void TearDown() override
    {
        // Closes a window the test left open while the recording hooks are still in place, so the
        // open state does not pass to the next test.
        ClosePrintProgress();
        PrintProgressHooks = TPrintProgressHooks {};
    }
    FakeServices Services;
};

TEST_F(PrintProgressTest, EveryCountIsKeptButOnlyTheFirst99AndEveryTenthAreShown)
{
    OpenPrintProgress();
    ASSERT_TRUE(IsPrintProgressOpen());
    for (int I = 0; I < 110; ++I)
        CountPrintedTrack();
    EXPECT_EQ(PrintProgressCounts[pk_Tracks], 110);
    EXPECT_EQ(Services.Polls, 110);
    std::vector<std::int32_t> TrackValues;
    for (auto [C, N] : Shown)
        if (C == pk_Tracks)
            TrackValues.push_back(N);
    ASSERT_EQ(TrackValues.size(), 101u); // 1..99, 100, 110
    EXPECT_EQ(TrackValues[98], 99);
    EXPECT_EQ(TrackValues[99], 100);
    EXPECT_EQ(TrackValues[100], 110);
    // 1005 is past 99 and no multiple of ten, so it is not shown; the counter itself still keeps
    // the exact number.
    for (auto [N, Expected] : std::vector<std::pair<int, bool>> {
             { 1, true }, { 99, true }, { 100, true }, { 101, false }, { 109, false }, { 110, true }, { 1005, false } })
        EXPECT_EQ(ShouldShowCount(N), Expected) << N;
}

TEST_F(PrintProgressTest, EachKindCountsInItsOwnCounterAndAResetShowsZeros)
{
    OpenPrintProgress();
    CountPrintedArc();
    CountPrintedFill();
    CountPrintedFill();
    CountPrintedPad();
    CountPrintedString();
    CountPrintedVia();
    // Slot 1 holds the two fills, and slot 4 stays 0 because no track was counted.
    EXPECT_EQ(PrintProgressCounts, (std::array<std::int32_t, 6> { 1, 2, 1, 1, 0, 1 }));
    // The counts above have already filled Shown; clearing it leaves just the six zeros of the
    // reset to check.
    Shown.clear();
    ResetPrintCounters();
    EXPECT_EQ(PrintProgressCounts, (std::array<std::int32_t, 6> {}));
    ASSERT_EQ(Shown.size(), 6u);
    for (int I = 0; I < 6; ++I)
        EXPECT_EQ(Shown[I], std::make_pair(I, std::int32_t(0)));
}

TEST_F(PrintProgressTest, PageAndItemTextsAreCutTo80Characters)
{
    OpenPrintProgress();
    ShowPrintPage("3 of 20");
    ShowPrintItem(std::string(100, 'x'));
    ASSERT_EQ(Texts.size(), 2u);
    EXPECT_EQ(Texts[0], std::make_pair(101, std::string("3 of 20")));
    EXPECT_EQ(Texts[1], std::make_pair(102, std::string(80, 'x')));
}

TEST_F(PrintProgressTest, WithoutAWindowCountingOnlyPollsAndNothingIsShown)
{
    // Replaces the fixture's hook before OpenPrintProgress, which is when its answer is asked for.
    PrintProgressHooks.Open = [] {
        ++Opened;
        return false; // the window could not be made
    };
    OpenPrintProgress();
    EXPECT_FALSE(IsPrintProgressOpen());
    CountPrintedPad();
    CountPrintedTrack();
    ShowPrintItem("Top Layer");
    RefreshPrintCounters();
    EXPECT_EQ(Services.Polls, 2);
    EXPECT_EQ(PrintProgressCounts, (std::array<std::int32_t, 6> {}));
    EXPECT_TRUE(Shown.empty());
    EXPECT_TRUE(Texts.empty());
    // No window was opened, so closing must not reach the Close hook.
    ClosePrintProgress();
    EXPECT_EQ(Closed, 0);
}

TEST_F(PrintProgressTest, OpeningTwiceKeepsOneWindowAndClosingEndsIt)
{
    OpenPrintProgress();
    CountPrintedArc();
    OpenPrintProgress();
    EXPECT_EQ(Opened, 1);
    // The second open must leave the count of 1 alone; a reset there would lose the progress of a
    // running job.
    EXPECT_EQ(PrintProgressCounts[pk_Arcs], 1);
    ClosePrintProgress();
    EXPECT_FALSE(IsPrintProgressOpen());
    EXPECT_EQ(Closed, 1);
    ClosePrintProgress();
    EXPECT_EQ(Closed, 1);
}

} // namespace
