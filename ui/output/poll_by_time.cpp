// Polls for Esc by elapsed time during a long run.
#include "ui/output/poll_by_time.h"

#include "platform/messages.h"
#include "services/services.h"

#include <chrono>

namespace {

constexpr auto PollInterval = std::chrono::milliseconds(40);
void (*PollEveryTime)() = nullptr;
std::chrono::steady_clock::time_point LastPoll {};
int QueuedAtLastPoll = 0;

// What is already in the queue (a click on Cancel, an Esc) is looked at at once; the window system's
// own input is taken in a few times a second.
void PollNowAndThen()
{
    if (!PollEveryTime)
        return;
    const auto Now = std::chrono::steady_clock::now();
    if (Now - LastPoll < PollInterval && PendingMessageCount() == QueuedAtLastPoll)
        return;
    LastPoll = Now;
    PollEveryTime();
    QueuedAtLastPoll = PendingMessageCount();
}

void SetPoll(void (*Poll)())
{
    TServiceHooks Hooks = GetServiceHooks();
    Hooks.PollAbort = Poll;
    InstallServiceHooks(Hooks);
}

} // namespace

TPollByTime::TPollByTime()
    : Poll(GetServiceHooks().PollAbort)
{
    // Nested runs keep the outer one's stand-in.
    if (!Poll || Poll == PollNowAndThen) {
        Poll = nullptr;
        return;
    }
    PollEveryTime = Poll;
    LastPoll = {};
    QueuedAtLastPoll = 0;
    SetPoll(PollNowAndThen);
}

TPollByTime::~TPollByTime()
{
    if (!Poll)
        return;
    SetPoll(Poll);
    PollEveryTime = nullptr;
}
