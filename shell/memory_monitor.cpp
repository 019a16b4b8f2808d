// The memory monitor's measurement, check and dialogs, and the System Status dialog.
#include "shell/memory_monitor.h"

#include "platform/controls.h"
#include "platform/system_info.h"
#include "resources/dialog_ids.h"
#include "services/date_time.h"
#include "services/services.h"
#include "services/text_helpers.h"
#include "services/value_prompts.h"
#include "shell/main_frame.h"
#include "uikit/command_dispatch.h"
#include "uikit/dialog_base.h"
#include "uikit/dialog_controls.h"

#include <climits>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>

// Measures free memory, warns when it falls below a set threshold and shows the figures in
// dialogs. Checks start from two sides: WMCommand asks before a command, and HeapHook asks once
// enough bytes have been allocated. CheckMemoryMonitor measures into the settings record, tests it
// and runs the warning, whose answer changes that record, sets AbortRequested or frees the memory
// reserve. Settings.Checking and HookInstalled keep a check, its dialog and its own allocations
// from starting another.
TMemoryMonitorSettings MemoryMonitor;
// Bytes counted by HeapHook since it last started a check. It stops at INT32_MAX and does not wrap
// to a negative sum.
std::int32_t AllocatedSinceCheck = 0;

namespace {

constexpr std::size_t MemoryReserveSize = 204'800;
// A block of 200 KB held from start-up on, so that the program has something to give back when
// memory runs low.
std::unique_ptr<std::uint8_t[]> MemoryReserve;
// False while a check or the hook itself runs; allocations made in that time are not counted.
bool HookInstalled = true;

// The width of five pads short numbers in front: 7.5 gives " 7.50%".
std::string Percent(double P)
{
    char Buffer[32];
    std::snprintf(Buffer, sizeof Buffer, "%5.2f%%", P);
    return Buffer;
}

// Rounds down, so 2047 bytes show as 1KB.
std::string Kilobytes(std::int64_t Bytes)
{
    return std::to_string(Bytes / 1024) + "KB";
}

// The system's resources have no meaning here; the figures say so rather than show a made-up value.
const char* NoResourcesText = "not applicable";

// Holds the caller's settings by reference, so its answers take effect at once. It ends with 4
// when a retry finds enough memory, 3 for abort and 5 for continuing.
class TMemoryWarningDialog : public TBaseDialog {
public:
    TMemoryWarningDialog(Window* Parent, TMemoryMonitorSettings& Settings)
        : TBaseDialog(Parent, "MEMORY_MONITOR_WARNING")
        , Settings(Settings)
    {
        BindCommand(Dlg::MemoryMonitorWarning::Retry, [this](Message&) { Retry(); });
        BindCommand(Dlg::MemoryMonitorWarning::Continue, [this](Message&) { Continue(false); });
        BindCommand(Dlg::MemoryMonitorWarning::Abort, [this](Message&) { Continue(true); });
    }
    void SetupWindow() override
    {
        TBaseDialog::SetupWindow();
        ShowTexts();
    }

private:
    // Also called after a retry that failed, so all figures are built again from the record that
    // was just measured.
    void ShowTexts()
    {
        SetDlgItemText(
            Handle(), Dlg::MemoryMonitorWarning::MemoryThreshold, std::to_string(Settings.MemoryThresholdKB) + "KB");
        SetDlgItemText(Handle(), Dlg::MemoryMonitorWarning::TotalFreeMemory, Kilobytes(TotalFreeMemory(Settings)));
        SetDlgItemText(
            Handle(), Dlg::MemoryMonitorWarning::ResourceThreshold, Percent(Settings.ResourceThresholdPercent));
        SetDlgItemText(Handle(), Dlg::MemoryMonitorWarning::FreeSystemResources, NoResourcesText);
        SetDlgItemText(Handle(), Dlg::MemoryMonitorWarning::Static106,
            MemoryWarningText(IsMemoryLow(Settings), IsResourcesLow(Settings)));
    }
    void Retry()
    {
        // Measures afresh, so memory freed by closing other programs counts. The dialog closes
        // only when nothing is low any more.
        MeasureMemory(Settings);
        if (IsMemoryLow(Settings) || IsResourcesLow(Settings))
            ShowTexts();
        else
            EndDialog(4);
    }
    // Abort and continue share these steps: both silence the warning that was raised and give up
    // the reserve, and only abort also stops the command.
    void Continue(bool Abort)
    {
        if (Abort)
            AbortRequested = true;
        // Taken before the switch is cleared. IsMemoryLow is false once MemoryWarningOn is 0, so
        // asking again below would keep the reserve.
        bool MemoryLow = IsMemoryLow(Settings);
        // Only the working switch goes off; MemoryWarningSetting keeps what the user chose in the
        // set-up dialog.
        if (MemoryLow)
            Settings.MemoryWarningOn = 0;
        if (IsResourcesLow(Settings))
            Settings.ResourceWarningOn = 0;
        if (MemoryLow)
            ReleaseMemoryReserve();
        EndDialog(Abort ? 3 : 5);
    }
    TMemoryMonitorSettings& Settings;
};

// Edits a copy and writes it back only on OK, so cancelling leaves the live settings as they were.
class TMemoryMonitorDialog : public TBaseDialog {
public:
    TMemoryMonitorDialog(Window* Parent, TMemoryMonitorSettings& Live)
        : TBaseDialog(Parent, "MEMORY_MONITOR_SETUP")
        , Live(Live)
        , Copy(Live)
    {
    }
    // The edits take ten digits, more than the seven a plain long edit reads: the whole text is read, and
    // a number that is not one or does not fit keeps the old value.
    static void ReadWholeLongint(HWindow D, int Id, std::int32_t& Value)
    {
        // The text is read into 64 bits and then checked against the 32-bit range: 3000000000 is a
        // valid number but exceeds 2147483647, so the old value stays.
        std::int64_t Number = 0;
        if (ReadIntegerText(GetDlgItemText(D, Id), Number) && Number >= INT32_MIN && Number <= INT32_MAX)
            Value = static_cast<std::int32_t>(Number);
    }
    void SetupWindow() override
    {
        TBaseDialog::SetupWindow();
        HWindow D = Handle();
        SetDlgItemText(D, Dlg::MemoryMonitorSetup::Static106,
            "Memory Monitor continually checks the available memory and system resources. A warning message is "
            "issued when either of these two fall below the warning thresholds. Monitoring can be turned off by "
            "disabling the memory and system resources check boxes.");
        SetEditLongint(D, Dlg::MemoryMonitorSetup::Edit111, Copy.CheckIntervalKB);
        CheckDlgButton(D, Dlg::MemoryMonitorSetup::Enable, Copy.MemoryWarningOn ? 1 : 0);
        SetEditLongint(D, Dlg::MemoryMonitorSetup::WarningThresholdKB, Copy.MemoryThresholdKB);
        SetDlgItemText(
            D, Dlg::MemoryMonitorSetup::Static102, " Total Free Memory :" + Kilobytes(TotalFreeMemory(Copy)));
        CheckDlgButton(D, Dlg::MemoryMonitorSetup::SystemResourcesEnable, Copy.ResourceWarningOn ? 1 : 0);
        char Buffer[32];
        std::snprintf(Buffer, sizeof Buffer, "%6.3f", Copy.ResourceThresholdPercent);
        SetDlgItemText(D, Dlg::MemoryMonitorSetup::WarningThreshold, Buffer);
        SetDlgItemText(
            D, Dlg::MemoryMonitorSetup::Static105, std::string(" Free System Resources :") + NoResourcesText);
    }
    void Ok(Message& Msg) override
    {
        HWindow D = Handle();
        ReadWholeLongint(D, Dlg::MemoryMonitorSetup::Edit111, Copy.CheckIntervalKB);
        Copy.MemoryWarningOn = IsDlgButtonChecked(D, Dlg::MemoryMonitorSetup::Enable) ? 1 : 0;
        ReadWholeLongint(D, Dlg::MemoryMonitorSetup::WarningThresholdKB, Copy.MemoryThresholdKB);
        Copy.ResourceWarningOn = IsDlgButtonChecked(D, Dlg::MemoryMonitorSetup::SystemResourcesEnable) ? 1 : 0;
        GetRealValue(D, Dlg::MemoryMonitorSetup::WarningThreshold, Copy.ResourceThresholdPercent);
        // A warning may have switched the working flags off. OK brings them and the stored choices
        // back into agreement.
        Copy.MemoryWarningSetting = Copy.MemoryWarningOn;
        Copy.ResourceWarningSetting = Copy.ResourceWarningOn;
        // The copy dates from the opening of the dialog; its Checking could be out of date, and
        // writing it back would upset the guard against nested checks.
        Copy.Checking = Live.Checking;
        Live = Copy;
        TBaseDialog::Ok(Msg);
    }

private:
    TMemoryMonitorSettings& Live;
    TMemoryMonitorSettings Copy;
};

class TSystemInfoDialog : public TBaseDialog {
public:
    explicit TSystemInfoDialog(Window* Parent)
        : TBaseDialog(Parent, "SYSTEM_INFO")
    {
    }
    void SetupWindow() override
    {
        TBaseDialog::SetupWindow();
        HWindow D = Handle();
        // Measured into a local copy, so looking at the status does not alter the monitor's own
        // record.
        TMemoryMonitorSettings S = MemoryMonitor;
        MeasureMemory(S);
        // With an error code a failure gives an empty path and no exception; the " on ..." part is
        // then left out.
        std::error_code Error;
        std::string Here = std::filesystem::current_path(Error).string();
        TDiskSpaceInfo Disk = GetDiskSpaceInfo(Here);
        std::string On = Here.empty() ? std::string() : " on " + Here;
        SetDlgItemText(D, Dlg::SystemInfo::TotalDiskSpace,
            Disk.Known ? FormatByteSize(static_cast<std::int64_t>(Disk.TotalBytes)) + On : "unknown");
        SetDlgItemText(D, Dlg::SystemInfo::FreeDiskSpace,
            Disk.Known ? FormatByteSize(static_cast<std::int64_t>(Disk.FreeBytes)) + On : "unknown");
        SetDlgItemText(D, Dlg::SystemInfo::VirtualMemorySwapFile, FormatByteSize(S.SwapFileSize));
        SetDlgItemText(D, Dlg::SystemInfo::FreeSystemResources, NoResourcesText);
        SetDlgItemText(D, Dlg::SystemInfo::HeldByWindows, Kilobytes(S.FreeSpace));
        SetDlgItemText(D, Dlg::SystemInfo::HeldByThisApplication, Kilobytes(S.HeldByApplication));
        SetDlgItemText(D, Dlg::SystemInfo::TotalMemory, Kilobytes(TotalFreeMemory(S)));
        SetDlgItemText(D, Dlg::SystemInfo::PhysicalMemory, Kilobytes(S.FreePhysical));
        SetDlgItemText(D, Dlg::SystemInfo::SystemDate, GetDateText());
        SetDlgItemText(D, Dlg::SystemInfo::SystemTime, GetTimeText());
    }
};

Window* FrameObject()
{
    return MainFrame;
}

} // namespace

// Also restarts the allocation count, so the first interval is a full one.
void InitMemoryMonitor()
{
    MemoryMonitor = TMemoryMonitorSettings {};
    AllocatedSinceCheck = 0;
}

void MeasureMemory(TMemoryMonitorSettings& Settings)
{
    TSystemMemoryInfo Info = GetSystemMemoryInfo();
    if (!Info.Known) {
        // Without figures nothing can be low: a warning would be a guess.
        Settings.FreeSpace = INT64_MAX / 2;
        // The figure above is only half the largest value, so adding this one in TotalFreeMemory
        // cannot overflow.
        Settings.HeldByApplication = 0;
        Settings.SwapFileSize = 0;
        Settings.FreePhysical = 0;
    } else {
        Settings.FreeSpace = static_cast<std::int64_t>(Info.AvailableBytes);
        // What the heap can still give beyond the system's free memory: the free blocks it holds, not
        // the memory the process already uses.
        Settings.HeldByApplication = static_cast<std::int64_t>(Info.HeapFreeBytes);
        Settings.SwapFileSize = static_cast<std::int64_t>(Info.SwapTotalBytes);
        Settings.FreePhysical = static_cast<std::int64_t>(Info.FreePhysicalBytes);
    }
    // A fixed figure, the same with or without known memory figures; no warning depends on it.
    Settings.FreeResourcesPercent = 100.0;
}

std::int64_t TotalFreeMemory(const TMemoryMonitorSettings& Settings)
{
    return Settings.FreeSpace + Settings.HeldByApplication;
}

// False whenever the warning is switched off, however little is free. Memory equal to the
// threshold is not low: for 512 KB the warning needs less than 524288 bytes. The threshold is
// widened before the multiplication, as 3000000 KB would overflow 32 bits.
bool IsMemoryLow(const TMemoryMonitorSettings& Settings)
{
    return Settings.MemoryWarningOn
        && TotalFreeMemory(Settings) < static_cast<std::int64_t>(Settings.MemoryThresholdKB) * 1024;
}

// There are no system-resource heaps to run out of, so whatever threshold is set, this warning stays
// quiet; its switch and threshold are still kept for the settings file.
bool IsResourcesLow(const TMemoryMonitorSettings&)
{
    return false;
}

bool IsMonitorOn(const TMemoryMonitorSettings& Settings)
{
    return Settings.MemoryWarningOn || Settings.ResourceWarningOn;
}

void CheckMemoryMonitor(TMemoryMonitorSettings& Settings)
{
    // The warning is modal and handles messages, so a command can arrive and ask for a check while
    // one runs; Checking turns that one away. A pending abort is not disturbed by another warning
    // either.
    if (AbortRequested || Settings.Checking)
        return;
    Settings.Checking = 1;
    // Measuring and the dialog allocate memory themselves, and those bytes must not lead to a
    // further check.
    HookInstalled = false;
    if (IsMonitorOn(Settings)) {
        MeasureMemory(Settings);
        // The result is not needed here: what the user chose is already in Settings and
        // AbortRequested.
        if (IsMemoryLow(Settings) || IsResourcesLow(Settings))
            RunMemoryWarning(Settings);
    }
    Settings.Checking = 0;
    HookInstalled = true;
}

void CheckMemoryMonitor()
{
    CheckMemoryMonitor(MemoryMonitor);
}

// Adds up allocation sizes and starts a check each time more than the interval has gone by. It
// returns 1 on both paths, whatever the check finds.
int HeapHook(std::size_t Size)
{
    if (!HookInstalled)
        return 1;
    HookInstalled = false;
    // Added in 64 bits and then limited, because a single large request could overflow the 32-bit
    // count.
    std::int64_t Sum = static_cast<std::int64_t>(AllocatedSinceCheck) + static_cast<std::int64_t>(Size);
    AllocatedSinceCheck = Sum > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(Sum);
    // With an interval of 256 KB the check starts at 262145 bytes, one past the limit; reaching it
    // exactly is not enough.
    if (static_cast<std::int64_t>(MemoryMonitor.CheckIntervalKB) * 1024 < AllocatedSinceCheck) {
        // Reset before the check, so the next interval starts from zero even if the check returns
        // early.
        AllocatedSinceCheck = 0;
        HookInstalled = true;
        CheckMemoryMonitor(MemoryMonitor);
    }
    HookInstalled = true;
    return 1;
}

// Calling it again while the block is held changes nothing. The allocation does not throw, so a
// failure only leaves the program without a reserve.
void AllocateMemoryReserve()
{
    if (MemoryReserve)
        return;
    MemoryReserve.reset(new (std::nothrow) std::uint8_t[MemoryReserveSize]);
    // Writing one byte in every 4096 makes the system supply real memory for the block, which it
    // may otherwise put off until first use. That is 50 writes for 204800 bytes.
    if (MemoryReserve)
        for (std::size_t I = 0; I < MemoryReserveSize; I += 4096)
            MemoryReserve[I] = 1;
}

bool IsMemoryReserveHeld()
{
    return MemoryReserve != nullptr;
}

// Releasing twice does no harm, since an empty pointer is simply reset again.
void ReleaseMemoryReserve()
{
    MemoryReserve.reset();
}

// Takes the two results as arguments, so the wording can differ for either cause or both without
// measuring again.
std::string MemoryWarningText(bool MemoryLow, bool ResourcesLow)
{
    if (!MemoryLow && !ResourcesLow)
        return "False warning.";
    std::string Text = MemoryLow && ResourcesLow ? "Below memory and system resources thresholds.\r"
        : MemoryLow                              ? "Below memory threshold.\r"
                                                 : "Below system resources threshold.\r";
    return Text
        + "Close other applications and press \"Retry\" to try again or press \"Abort\" to abort the current "
          "command or press \"Ignore\" to continue without further warnings.";
}

// Divides by 1024 but changes unit at 1000, which keeps the number below four digits before the
// point up to the GB range. So 999 stays in bytes, 1000 becomes about 0.98KB, and 1024000 bytes,
// exactly 1000 KB, move on to about 0.98MB.
std::string FormatByteSize(std::int64_t N)
{
    double V = static_cast<double>(N);
    if (V < 1000)
        return RealToText(V) + "B";
    if (V / 1024 < 1000)
        return RealToText(V / 1024) + "KB";
    if (V / 1024 / 1024 < 1000)
        return RealToText(V / 1024 / 1024) + "MB";
    return RealToText(V / 1024 / 1024 / 1024) + "GB";
}

bool RunMemoryMonitorSetup(TMemoryMonitorSettings& Settings)
{
    // Must come before the dialog is made: its constructor copies the settings, and the free
    // memory it shows comes from that copy.
    MeasureMemory(Settings);
    return RunModalDialog(new TMemoryMonitorDialog(FrameObject(), Settings)) == id_Ok;
}

// Only -1 counts as failure; the endings for abort, retry and continue all give true.
bool RunMemoryWarning(TMemoryMonitorSettings& Settings)
{
    return RunModalDialog(new TMemoryWarningDialog(FrameObject(), Settings)) != -1;
}

bool RunSystemInfo()
{
    return RunModalDialog(new TSystemInfoDialog(FrameObject())) == id_Ok;
}

void RegisterMemoryMonitorCommands()
{
    // Both handlers drop the dialog's result, as the set-up dialog has already stored its changes
    // in MemoryMonitor on OK.
    SetCommandHandler(MemoryMonitorCommand, [](TMainFrame*) { RunMemoryMonitorSetup(MemoryMonitor); });
    SetCommandHandler(SystemStatusCommand, [](TMainFrame*) { RunSystemInfo(); });
}
