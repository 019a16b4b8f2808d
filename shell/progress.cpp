// The progress meter, status line, abort poll and out-of-memory emergency.
#include "shell/progress.h"

#include "model/board.h"
#include "model/confirmations.h"
#include "model/session_settings.h"
#include "platform/dialog.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "services/rounding.h"
#include "services/services.h"
#include "shell/main_frame.h"
#include "shell/service_routines.h"
#include "view/feedback.h"
#include "view/pick_loop.h"
#include "view/view_transform.h"

#include <new>
#include <vector>

// Keeps one shared meter for a running operation, shows its title and percentage in the status
// line, and lets Esc stop the work. An operation calls RunBeginProgress, then RunStepProgress as
// it advances, then RunEndProgress; the total is set by a separate call and neither end resets it.
// A step polls the message queue unless polling was turned off. A confirmed Esc or an
// out-of-memory report sets AbortRequested, after which further polls and reports return at once.
TProgressMeter ProgressMeter;

namespace {

std::string Cut80(std::string Text)
{
    if (Text.size() > 80)
        Text.resize(80);
    return Text;
}

std::string PadRight(std::string Text, std::size_t Width)
{
    if (Text.size() < Width)
        Text.append(Width - Text.size(), ' ');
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
    // Climbs from the window through its parents to the nearest dialog. If that is the status
    // window the answer is false, so its clicks are held back like those of the frame.
    for (; W; W = GetParent(W))
        if (DialogFromHandle(W))
            return W != StatusWindowHandle;
    return false;
}

} // namespace

void InitProgressMeter()
{
    ProgressMeter = TProgressMeter {};
    StatusMessage.clear();
}

void RunBeginProgress(const std::string& Title, bool NoPoll)
{
    ProgressMeter.NoPoll = NoPoll;
    ProgressMeter.Count = 0;
    // With 0.0 as the last value shown, a first step that still rounds to 0.0 draws nothing.
    ProgressMeter.LastShown = 0.0;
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
    if (!M.NoPoll)
        PollAbort();
    if (M.Count < INT32_MAX)
        ++M.Count;
    if (M.Total == 0) {
        // No total counts as complete, which also avoids dividing by zero.
        M.Percent = 100.0;
    } else {
        // 64 bits: the count times 100 overflowed 32 bits past 21 million steps.
        double Tenths = static_cast<double>(static_cast<std::int64_t>(M.Count) * 100 * 10) / M.Total;
        // Rounded to tenths: step 1 of 3 gives 1000 / 3 = 333.3, rounded to 333, shown as 33.3.
        // Coarser values mean fewer redraws below.
        M.Percent = Round(Tenths) / 10.0;
    }
    if (M.Percent > 100.0)
        M.Percent = 100.0;
    if (M.Percent != M.LastShown) {
        ShowPercent(M.Percent);
        M.LastShown = M.Percent;
    }
    // Paints now, since a busy operation does not return to the message loop that would do it.
    if (StatusWindowHandle)
        UpdateWindow(StatusWindowHandle);
}

void RunEndProgress()
{
    ClearStatusMessage();
    ProgressMeter.Active = false;
    ClearInteractionBusy();
}

std::string DefaultStatusLine()
{
    const TSessionSettings* S = SessionSettings;
    std::string Line = Cut80("P:" + PadRight(S ? S->PadTypeName : std::string(), 11));
    Line = Cut80(Line + " T:" + PadRight(LengthText(S ? S->TrackWidth : 0), 4));
    Line = Cut80(Line + " S:" + PadRight(LengthText(S ? S->StringSize : 0), 6));
    Line = Cut80(Line + " G:" + LengthText(Round(GetSnapGrid())));
    return Line;
}

void RunUpdateStatusLine()
{
    ClearStatusPanes();
    if (!CurrentBoard)
        return;
    RefreshStatusBar();
    SetStatusRightPane(StatusMessage.empty() ? DefaultStatusLine() : StatusMessage);
    SnapCursorToGrid();
    UpdateCursorReadout();
}

void RunPollAbort()
{
    if (AbortRequested)
        return;
    // Only the abort, painting, timers and modeless dialogs get through; commands,
    // clicks and menu input wait in the queue until the operation is over.
    std::vector<Message> Held;
    Message Msg;
    // The guard ends the poll even if dispatched messages keep producing new ones.
    for (int Guard = 0; Guard < 100000 && PeekMessage(Msg, 0, 0, 0, PM_REMOVE); ++Guard) {
        if (IsKeyDown(Msg) && Msg.wparam == 27) {
            // After a confirmed Esc, further Esc presses in the queue are dropped without a second
            // question.
            if (!AbortRequested && ConfirmAbort())
                AbortRequested = true;
            continue;
        }
        if (IsKeyMessage(Msg)) {
            if (IsKeyDown(Msg))
                Beep();
            continue;
        }
        if (Msg.id == WM_PAINT || Msg.id == WM_TIMER || IsForDialog(Msg.window)) {
            DispatchMessage(Msg);
            continue;
        }
        if (Msg.id == WM_MOUSEMOVE)
            continue;
        Held.push_back(Msg);
    }
    // Reposted only after the queue is drained; posted inside the loop, they would be peeked again
    // at once.
    for (const Message& M : Held) {
        // The quit message belongs to no window, so it is raised anew with its exit code.
        if (M.id == WM_QUIT)
            PostQuitMessage(static_cast<int>(M.wparam));
        else
            PostMessage(M.window, M.id, M.wparam, M.lparam);
    }
}

void RunHandleOutOfMemory()
{
    if (AbortRequested)
        return;
    // Frees the reserve first so that the report has memory to work with.
    if (SessionSettings)
        SessionSettings->OutOfMemoryReserve.reset();
    ReportOutOfMemory();
    // Taken again for the next emergency; if that fails the pointer stays null.
    if (SessionSettings && !SessionSettings->OutOfMemoryReserve)
        SessionSettings->OutOfMemoryReserve.reset(new (std::nothrow) std::uint8_t[OutOfMemoryReserveSize]);
    AbortRequested = true;
}
