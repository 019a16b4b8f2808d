// The interruption of a running repaint: the poll every painter calls, and the keys kept meanwhile.
#pragma once

#include "platform/handles.h"

#include <array>
#include <cstdint>

// Set by RepaintBoard for its duration; the poll does nothing while it is clear.
extern bool RepaintActive;
// True at start-up; while false a repaint cannot be interrupted (the exposed strip of a scroll).
extern bool RepaintInterruptEnabled;
// Calls since the queue was last looked at; RepaintBoard zeroes it when it starts.
extern std::int16_t RepaintPollCounter;

void EnableRepaintInterrupt();
void DisableRepaintInterrupt();

// A key message taken off the queue during a repaint, re-posted when it ends.
struct TDeferredKey {
    HWindow Window = 0;
    std::uint32_t Message = 0;
    WParam WParamValue = 0;
    LParam LParamValue = 0;
};
constexpr int MaxDeferredKeys = 20;
struct TDeferredKeys {
    std::array<TDeferredKey, MaxDeferredKeys> Entries {};
    int Count = 0;
};
extern TDeferredKeys DeferredKeys;

// Looks at the queue on every 51st call while a repaint runs: Esc, Space, a left click or a zoom key
// whose step is still possible set AbortRequested; other keys are kept; mouse moves over the board
// window are handed on at once.
void PollRepaintInterrupt();
// Zeroes RepaintPollCounter; the next poll takes in the window system's input whatever the clock.
void StartRepaintPolls();
// Appends while fewer than 20 are kept; a 21st is dropped.
void DeferKeyMessage(HWindow Window, std::uint32_t Message, WParam WParamValue, LParam LParamValue);
// Posts the kept keys in arrival order and empties the queue.
void RepostDeferredKeys();
// Start-up state: not painting, interruptible, no keys kept.
void ResetRepaintInterrupt();
