// The progress meter of long operations, abort polling and the out-of-memory
// emergency, installed behind the services of services/services.h.
#pragma once

#include <cstdint>
#include <string>

struct TProgressMeter {
    std::int32_t Count = 0;
    std::int32_t Total = 0; // 0 makes every step show 100%
    double Percent = 0.0;
    double LastShown = 0.0;
    bool Active = false;
    bool NoPoll = false;
    // When the meter last polled for abort, in the queue's milliseconds.
    std::uint32_t LastPoll = 0;
};

// A step polls for abort (and lets the windows repaint) only once this long has passed since the last
// poll, so the meter costs the same whether an operation has a thousand records or a million.
constexpr std::uint32_t ProgressPollInterval = 100;
// The clock the meter steps by (the queue's clock when nil); tests step it themselves.
void SetProgressClock(std::uint32_t (*Clock)());

extern TProgressMeter ProgressMeter;

void InitProgressMeter();
void RunBeginProgress(const std::string& Title, bool NoPoll);
void RunChangeProgressTitle(const std::string& Title);
void RunSetProgressTotal(std::int32_t Total);
std::int32_t RunGetProgressTotal();
void RunStepProgress();
void RunEndProgress();
void RunPollAbort();
void RunHandleOutOfMemory();
