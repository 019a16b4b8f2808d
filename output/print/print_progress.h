// The print and pen-plot progress window ("Printing"): the page and the plot or layer being output and
// how many primitives of each kind have gone out. The window lives in ui/output and reaches these
// through PrintProgressHooks; every entry point is safe to call with no window open (the counting
// calls still poll for Esc then).
//
// How a job uses it:
//
//     OpenPrintProgress();                 // after the output lists are prepared
//     ShowPrintPage("1 of 4"); ShowPrintItem("Top Layer");
//     ResetPrintCounters();                // per final plot
//     CountPrintedTrack(); ...             // once per primitive output, from the job's procedures
//     RefreshPrintCounters();              // when the document ends
//     ClosePrintProgress();
//
// Cancel in the window asks "Confirm Abort Process" and sets AbortRequested; the job notices it and
// closes the window itself.
#pragma once

#include <array>
#include <cstdint>
#include <string>

enum TPrintCounter { pk_Arcs, pk_Fills, pk_Pads, pk_Strings, pk_Tracks, pk_Vias };

struct TPrintProgressHooks {
    bool (*Open)() = nullptr; // false when no window could be made
    void (*Close)() = nullptr;
    void (*ShowText)(int ControlId, const std::string& Text) = nullptr; // 101 page, 102 plot or layer
    void (*ShowCount)(int Counter, std::int32_t Count) = nullptr;
};
extern TPrintProgressHooks PrintProgressHooks;

// The counters, indexed by TPrintCounter; always exact, only the display lags.
extern std::array<std::int32_t, 6> PrintProgressCounts;

void OpenPrintProgress();
void ClosePrintProgress();
bool IsPrintProgressOpen();
void ShowPrintPage(const std::string& Text);
void ShowPrintItem(const std::string& Text);
void ResetPrintCounters();
void RefreshPrintCounters();
// A counter's text is rewritten for each of the first 99 and then for every tenth.
bool ShouldShowCount(std::int32_t N);
void CountPrintedArc();
void CountPrintedFill();
void CountPrintedPad();
void CountPrintedString();
void CountPrintedTrack();
void CountPrintedVia();
