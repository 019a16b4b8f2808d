// Tests of the memory monitor on the real dialogs: the per-command check, Retry, Continue and Abort,
// the set-up dialog's copy, System Status, and the byte sizes.
#include "tests/shell/frame_fixture.h"
#include "tests/shell/input_script.h"

#include "platform/system_info.h"
#include "shell/memory_monitor.h"

#include <climits>

namespace {

class MemoryMonitorTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        InitMemoryMonitor();
        Script = TInputScript::Start();
    }
    void TearDown() override
    {
        EXPECT_TRUE(Script->Done()) << "script steps left over";
        TInputScript::Stop(Script);
        InitMemoryMonitor();
        FrameTest::TearDown();
    }
    // A threshold no machine reaches, so the check always warns.
    static void ForceLow() { MemoryMonitor.MemoryThresholdKB = INT32_MAX; }
    TInputScript* Script = nullptr;
    std::string Shown;
};

TEST(FormatByteSizeTest, EachStepTestsTheDividedValue)
{
    const std::pair<std::int64_t, const char*> Cases[] = { { 512, "512.000B" }, { 1500, "1.465KB" },
        { 1'023'999, "999.999KB" }, { 1'024'000, "0.977MB" }, { 3LL << 30, "3.000GB" } };
    for (auto [N, Text] : Cases)
        EXPECT_EQ(FormatByteSize(N), Text) << N;
    EXPECT_EQ(MemoryWarningText(false, false), "False warning.");
    EXPECT_EQ(MemoryWarningText(true, false).rfind("Below memory threshold.\r", 0), 0u);
}

TEST_F(MemoryMonitorTest, NoWarningWithTheMonitorOffOrMemoryToSpare)
{
    MemoryMonitor.MemoryWarningOn = 0;
    MemoryMonitor.ResourceWarningOn = 0;
    ForceLow();
    CheckMemoryMonitor();
    EXPECT_EQ(MemoryMonitor.FreeSpace, 0); // nothing was even measured
    InitMemoryMonitor();
    CheckMemoryMonitor();
    EXPECT_GT(MemoryMonitor.FreeSpace, 0);
    // System resources do not exist here: however high its threshold, that warning stays quiet.
    MemoryMonitor.ResourceThresholdPercent = 1000.0;
    EXPECT_FALSE(IsResourcesLow(MemoryMonitor));
}

TEST_F(MemoryMonitorTest, ContinueTurnsOffOnlyTheMemoryWarningAndFreesTheReserve)
{
    AllocateMemoryReserve();
    ASSERT_TRUE(IsMemoryReserveHeld());
    ForceLow();
    Script->WaitFor("MEMORY_MONITOR_WARNING");
    Script->Do([this](HWindow D) { Shown = GetDlgItemText(D, 106); });
    Script->Click(4); // Retry: still low, the dialog stays
    Script->WaitFor("MEMORY_MONITOR_WARNING");
    Script->Click(5);
    CheckMemoryMonitor();
    EXPECT_EQ(Shown.rfind("Below memory threshold.", 0), 0u) << Shown;
    EXPECT_EQ(MemoryMonitor.MemoryWarningOn, 0);
    EXPECT_EQ(MemoryMonitor.MemoryWarningSetting, 1);
    EXPECT_EQ(MemoryMonitor.ResourceWarningOn, 1);
    EXPECT_FALSE(IsMemoryReserveHeld());
    EXPECT_FALSE(AbortRequested);
    // No further warning in this run.
    CheckMemoryMonitor();
}

TEST_F(MemoryMonitorTest, AbortStopsTheRunningWorkAndNoCheckRunsWhileItIsSet)
{
    ForceLow();
    Script->WaitFor("MEMORY_MONITOR_WARNING");
    Script->Click(3);
    CheckMemoryMonitor();
    EXPECT_TRUE(AbortRequested);
    MemoryMonitor.MemoryWarningOn = 1;
    CheckMemoryMonitor(); // the flag is set: nothing is shown
    AbortRequested = false;
}

TEST_F(MemoryMonitorTest, SetupDialogChangesTheLiveSettingsOnlyOnOk)
{
    Script->WaitFor("MEMORY_MONITOR_SETUP");
    Script->Type(101, "1500");
    Script->Click(100);
    Script->Click(IDCANCEL);
    EXPECT_FALSE(RunMemoryMonitorSetup(MemoryMonitor));
    EXPECT_EQ(MemoryMonitor.MemoryThresholdKB, 2000);
    Script->WaitFor("MEMORY_MONITOR_SETUP");
    Script->Type(101, "1500");
    Script->Type(111, "x"); // not a number: keeps its value
    Script->Click(100);
    Script->Click(IDOK);
    EXPECT_TRUE(RunMemoryMonitorSetup(MemoryMonitor));
    EXPECT_EQ(MemoryMonitor.MemoryThresholdKB, 1500);
    EXPECT_EQ(MemoryMonitor.CheckIntervalKB, 16);
    EXPECT_EQ(MemoryMonitor.MemoryWarningOn, 0);
    EXPECT_EQ(MemoryMonitor.MemoryWarningSetting, 0);
}

TEST_F(MemoryMonitorTest, SetupEditsReadAllTenDigits)
{
    Script->WaitFor("MEMORY_MONITOR_SETUP");
    Script->Type(101, "2000000000");
    Script->Type(111, "99999999999"); // beyond 32 bits: keeps its value
    Script->Click(IDOK);
    EXPECT_TRUE(RunMemoryMonitorSetup(MemoryMonitor));
    EXPECT_EQ(MemoryMonitor.MemoryThresholdKB, 2'000'000'000);
    EXPECT_EQ(MemoryMonitor.CheckIntervalKB, 16);
}

// Total free memory is the system's available memory and the free blocks of this process's heap, not
// the memory the process already holds.
TEST_F(MemoryMonitorTest, TotalFreeMemoryDoesNotCountWhatTheProcessUses)
{
    MeasureMemory(MemoryMonitor);
    const TSystemMemoryInfo Info = GetSystemMemoryInfo();
    ASSERT_TRUE(Info.Known);
    EXPECT_LT(MemoryMonitor.HeldByApplication, static_cast<std::int64_t>(Info.HeldByProcessBytes));
    EXPECT_EQ(TotalFreeMemory(MemoryMonitor), MemoryMonitor.FreeSpace + MemoryMonitor.HeldByApplication);
}

TEST_F(MemoryMonitorTest, SystemStatusShowsTheOperatingSystemsFigures)
{
    std::string Free, Date, Resources;
    Script->WaitFor("SYSTEM_INFO");
    Script->Do([&](HWindow D) {
        Free = GetDlgItemText(D, 103);
        Date = GetDlgItemText(D, 104);
        Resources = GetDlgItemText(D, 106);
    });
    Script->Click(IDOK);
    EXPECT_TRUE(RunSystemInfo());
    EXPECT_NE(Free.find("B on /"), std::string::npos) << Free;
    EXPECT_FALSE(Date.empty());
    EXPECT_EQ(Resources, "not applicable");
}

TEST_F(MemoryMonitorTest, HeapHookChecksOncePastTheIntervalAndFailsTheRequest)
{
    MemoryMonitor.MemoryWarningOn = 0;
    MemoryMonitor.ResourceWarningOn = 0;
    EXPECT_EQ(HeapHook(10 * 1024), 1);
    EXPECT_EQ(AllocatedSinceCheck, 10 * 1024);
    EXPECT_EQ(HeapHook(7 * 1024), 1);
    EXPECT_EQ(AllocatedSinceCheck, 0);
}

} // namespace
