// The progress meter, status line, abort poll and out-of-memory emergency.
#include "uikit/progress.h"

#include "model/board.h"
#include "model/session_settings.h"
#include "platform/dialog.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "services/confirmations.h"
#include "services/rounding.h"
#include "services/services.h"
#include "uikit/feedback.h"
#include "uikit/frame_access.h"
#include "uikit/service_routines.h"

#include <new>

TProgressMeter ProgressMeter;

namespace {

std::uint32_t (*ProgressClock)() = GetTickCount;

std::string Cut80(std::string Text)
{
    if (Text.size() > 80)
        Text.resize(80);
    return Text;
}

bool IsKeyDown(const Message& Msg)
{
    return Msg.id == WM_KEYDOWN || Msg.id == WM_SYSKEYDOWN;
}
bool IsKeyMessage(const Message& Msg)
{
    return Msg.id >= WM_KEYFIRST && Msg.id <= WM_KEYLAST;
}

// Modeless dialogs (a progress box with its Cancel) stay usable during the poll.
bool IsForDialog(HWindow W)
{
    for (; W; W = GetParent(W))
        if (DialogFromHandle(W))
            return W != StatusWindowHandle;
    return false;
}

// What the poll takes off the queue; everything else (commands, clicks, menu input, the new board
// window's own messages) stays where it is until the operation is over.
bool TakenByPoll(const Message& Msg)
{
    return IsKeyMessage(Msg) || Msg.id == WM_MOUSEMOVE || IsForDialog(Msg.window);
}

} // namespace

void SetProgressClock(std::uint32_t (*Clock)())
{
    ProgressClock = Clock ? Clock : GetTickCount;
}

void InitProgressMeter()
{
    ProgressMeter = TProgressMeter {};
    StatusMessage.clear();
}

void RunBeginProgress(const std::string& Title, bool NoPoll)
{
    ProgressMeter.NoPoll = NoPoll;
    ProgressMeter.Count = 0;
    ProgressMeter.LastShown = 0.0;
    ProgressMeter.LastPoll = ProgressClock();
    SetStatusMessage(Cut80(Title));
    ProgressMeter.Active = true;
    SetInteractionBusy();
}

void RunChangeProgressTitle(const std::string& Title)
{
    SetStatusMessage(Cut80(Title));
}
void RunSetProgressTotal(std::int32_t Total)
{
    ProgressMeter.Total = Total;
}
std::int32_t RunGetProgressTotal()
{
    return ProgressMeter.Total;
}

void RunStepProgress()
{
    TProgressMeter& M = ProgressMeter;
    if (!M.Active)
        return;
    if (M.Count < INT32_MAX)
        ++M.Count;
    if (M.Total == 0) {
        M.Percent = 100.0;
    } else {
        // 64 bits: the count times 100 overflowed 32 bits past 21 million steps.
        double Tenths = static_cast<double>(static_cast<std::int64_t>(M.Count) * 100 * 10) / M.Total;
        M.Percent = Round(Tenths) / 10.0;
    }
    if (M.Percent > 100.0)
        M.Percent = 100.0;
    if (M.Percent != M.LastShown) {
        ShowPercent(M.Percent);
        M.LastShown = M.Percent;
    }
    // The poll pumps the whole window system: it runs a few times a second, however short the steps.
    const std::uint32_t Now = ProgressClock();
    if (Now - M.LastPoll < ProgressPollInterval)
        return;
    M.LastPoll = Now;
    if (!M.NoPoll)
        PollAbort();
    if (StatusWindowHandle)
        UpdateWindow(StatusWindowHandle);
}

void RunEndProgress()
{
    ClearStatusMessage();
    ProgressMeter.Active = false;
    ClearInteractionBusy();
}

void RunPollAbort()
{
    if (AbortRequested)
        return;
    // Only the abort, painting, timers and modeless dialogs get through.
    Message Msg;
    for (int Guard = 0; Guard < 100000; ++Guard) {
        if (PeekMessageIf(Msg, TakenByPoll)) {
            if (IsKeyDown(Msg) && Msg.wparam == 27) {
                if (!AbortRequested && ConfirmAbort())
                    AbortRequested = true;
            } else if (IsKeyMessage(Msg)) {
                if (IsKeyDown(Msg))
                    Beep();
            } else if (IsForDialog(Msg.window)) {
                DispatchMessage(Msg);
            }
            continue;
        }
        if (PeekMessage(Msg, 0, WM_PAINT, WM_PAINT, PM_REMOVE) || PeekMessage(Msg, 0, WM_TIMER, WM_TIMER, PM_REMOVE)) {
            DispatchMessage(Msg);
            continue;
        }
        break;
    }
}

void RunHandleOutOfMemory()
{
    if (AbortRequested)
        return;
    if (SessionSettings)
        SessionSettings->OutOfMemoryReserve.reset();
    ReportOutOfMemory();
    if (SessionSettings && !SessionSettings->OutOfMemoryReserve)
        SessionSettings->OutOfMemoryReserve.reset(new (std::nothrow) std::uint8_t[OutOfMemoryReserveSize]);
    AbortRequested = true;
}
