// The status counters and their refresh rule.
#include "output/gerber/status_window.h"

#include "services/services.h"

// Keeps one count per kind of plotted primitive and passes counts and texts to a window known only
// through hooks. Each CountPlotted call goes through Count, which polls for an abort, counts and
// shows the number when it is due. Counting goes on without a window; showing needs both a
// successful OpenGerberStatus and the hook in question, so the hooks must be set before opening.
TGerberStatusHooks GerberStatusHooks;
std::array<std::int32_t, 6> GerberCounts {};

namespace {

bool Open = false;

void Show(int Counter)
{
    if (Open && GerberStatusHooks.ShowCount)
        GerberStatusHooks.ShowCount(Counter, GerberCounts[static_cast<std::size_t>(Counter)]);
}

void Count(int Counter)
{
    PollAbort();
    const std::int32_t N = ++GerberCounts[static_cast<std::size_t>(Counter)];
    if (IsCounterShown(N))
        Show(Counter);
}

void ShowText(int Id, const std::string& Text)
{
    if (Open && GerberStatusHooks.ShowText)
        GerberStatusHooks.ShowText(Id, Text.substr(0, 80));
}

} // namespace

void OpenGerberStatus()
{
    Open = GerberStatusHooks.Open && GerberStatusHooks.Open();
    GerberCounts.fill(0);
}

void CloseGerberStatus()
{
    if (Open && GerberStatusHooks.Close)
        GerberStatusHooks.Close();
    Open = false;
}

bool IsGerberStatusOpen()
{
    return Open;
}

void ShowGerberFileName(const std::string& Text)
{
    ShowText(101, Text);
}

void ShowGerberPlotName(const std::string& Text)
{
    ShowText(103, Text);
}

std::string GerberDCodeText(std::int32_t D)
{
    return (D < 10 ? "D0" : "D") + std::to_string(D);
}

void ShowGerberDCode(std::int32_t D)
{
    ShowText(102, GerberDCodeText(D));
}

void ZeroGerberCounters()
{
    GerberCounts.fill(0);
    RefreshGerberCounters();
}

void RefreshGerberCounters()
{
    for (int I = gc_Arcs; I <= gc_Vias; ++I)
        Show(I);
}

// Up to 99 each count is shown, from 100 on only multiples of ten: 110 appears, 111 to 119 do not.
// RefreshGerberCounters skips this test and shows the exact values.
bool IsCounterShown(std::int32_t Count)
{
    return Count < 100 || Count % 10 == 0;
}

void CountPlottedArc()
{
    Count(gc_Arcs);
}
void CountPlottedFill()
{
    Count(gc_Fills);
}
void CountPlottedPad()
{
    Count(gc_Pads);
}
void CountPlottedString()
{
    Count(gc_Strings);
}
void CountPlottedTrack()
{
    Count(gc_Tracks);
}
void CountPlottedVia()
{
    Count(gc_Vias);
}
