// The progress counters and their refresh rule.
#include "output/print/print_progress.h"

#include "services/services.h"

// Keeps the counts of printed primitives and passes them, with the page and item texts, to the
// progress window through these hooks. Open guards the display: while it is false nothing is shown
// and the counters stand still.
TPrintProgressHooks PrintProgressHooks;
std::array<std::int32_t, 6> PrintProgressCounts {};

namespace {

bool Open = false;

void Show(int Counter)
{
    if (Open && PrintProgressHooks.ShowCount)
        PrintProgressHooks.ShowCount(Counter, PrintProgressCounts[static_cast<std::size_t>(Counter)]);
}

void Count(int Counter)
{
    PollAbort();
    if (!Open)
        return;
    // The count rises even when the display skips it; at 123 the window still reads 120 until
    // RefreshPrintCounters runs.
    const std::int32_t N = ++PrintProgressCounts[static_cast<std::size_t>(Counter)];
    if (ShouldShowCount(N))
        Show(Counter);
}

void ShowText(int Id, const std::string& Text)
{
    if (Open && PrintProgressHooks.ShowText)
        PrintProgressHooks.ShowText(Id, Text.substr(0, 80));
}

} // namespace

void OpenPrintProgress()
{
    if (Open)
        return;
    PrintProgressCounts.fill(0);
    // With no Open hook, or one that fails, the job runs on without a window.
    Open = PrintProgressHooks.Open && PrintProgressHooks.Open();
}

void ClosePrintProgress()
{
    if (Open && PrintProgressHooks.Close)
        PrintProgressHooks.Close();
    Open = false;
}

bool IsPrintProgressOpen()
{
    return Open;
}

void ShowPrintPage(const std::string& Text)
{
    ShowText(101, Text);
}

void ShowPrintItem(const std::string& Text)
{
    ShowText(102, Text);
}

void ResetPrintCounters()
{
    PrintProgressCounts.fill(0);
    RefreshPrintCounters();
}

void RefreshPrintCounters()
{
    // The loop relies on pk_Arcs being the first and pk_Vias the last counter.
    for (int I = pk_Arcs; I <= pk_Vias; ++I)
        Show(I);
}

bool ShouldShowCount(std::int32_t N)
{
    return N < 100 || N % 10 == 0;
}

void CountPrintedArc()
{
    Count(pk_Arcs);
}
void CountPrintedFill()
{
    Count(pk_Fills);
}
void CountPrintedPad()
{
    Count(pk_Pads);
}
void CountPrintedString()
{
    Count(pk_Strings);
}
void CountPrintedTrack()
{
    Count(pk_Tracks);
}
void CountPrintedVia()
{
    Count(pk_Vias);
}
