// The photoplot's status counters: which file, plot and aperture are being written and how many of each
// kind of primitive the current plot holds. The window itself lives in the shell; it reaches these
// through GerberStatusHooks, and every entry point does nothing more than count while none is open.
#pragma once

#include <array>
#include <cstdint>
#include <string>

enum TGerberCounter { gc_Arcs, gc_Fills, gc_Pads, gc_Strings, gc_Tracks, gc_Vias };

struct TGerberStatusHooks {
    bool (*Open)() = nullptr; // false when no window could be made
    void (*Close)() = nullptr;
    void (*ShowText)(int ControlId, const std::string& Text) = nullptr; // 101 file, 102 D-code, 103 plot
    void (*ShowCount)(int Counter, std::int32_t Count) = nullptr;
};
extern TGerberStatusHooks GerberStatusHooks;

extern std::array<std::int32_t, 6> GerberCounts;

void OpenGerberStatus();
void CloseGerberStatus();
bool IsGerberStatusOpen();
void ShowGerberFileName(const std::string& Text);
void ShowGerberPlotName(const std::string& Text);
void ShowGerberDCode(std::int32_t D);
std::string GerberDCodeText(std::int32_t D);
void ZeroGerberCounters();
void RefreshGerberCounters();
bool IsCounterShown(std::int32_t Count);
void CountPlottedArc();
void CountPlottedFill();
void CountPlottedPad();
void CountPlottedString();
void CountPlottedTrack();
void CountPlottedVia();
