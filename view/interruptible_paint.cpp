// The repaint interruption poll and the deferred keys.
#include "view/interruptible_paint.h"

#include "model/board.h"
#include "platform/messages.h"
#include "services/services.h"
#include "view/drawing_layer.h"

bool RepaintActive = false;
bool RepaintInterruptEnabled = true;
std::int16_t RepaintPollCounter = 0;
TDeferredKeys DeferredKeys;

namespace {

// Looking at the queue costs far more than one small primitive.
constexpr std::int16_t PollInterval = 50;

// Taking in the window system's input costs more still, and nobody presses keys a millisecond apart:
// the first poll of a repaint takes it in, later ones only once the clock has moved on.
bool PumpedThisRepaint = false;
std::uint32_t LastPumpTick = 0;

bool PumpDue()
{
    const std::uint32_t Now = GetTickCount();
    if (PumpedThisRepaint && Now == LastPumpTick)
        return false;
    PumpedThisRepaint = true;
    LastPumpTick = Now;
    return true;
}

bool IsKeyPress(std::uint32_t Id)
{
    return Id == WM_KEYDOWN || Id == WM_SYSKEYDOWN;
}

// A zoom key at a zoom limit only beeps, so it must not abandon the repaint.
bool ZoomStepPossible(int Key)
{
    const double Zoom = GetBoardZoom();
    if (Key == VK_PRIOR)
        return Zoom < MaxZoom;
    if (Key == VK_NEXT)
        return Zoom > MinZoom;
    return false;
}

void TakeKey(bool Pump)
{
    Message Msg;
    const bool Taken = Pump ? PeekMessage(Msg, 0, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)
                            : PeekQueuedMessage(Msg, 0, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE);
    if (!Taken || !IsKeyPress(Msg.id))
        return;
    const int Key = static_cast<int>(Msg.wparam & 0xFF);
    if (Key == VK_ESCAPE || Key == VK_SPACE) {
        AbortRequested = true;
        return;
    }
    if (ZoomStepPossible(Key))
        AbortRequested = true;
    DeferKeyMessage(Msg.window, Msg.id, Msg.wparam, Msg.lparam);
}

// The window system's input is taken into the queue at most once per poll, by the first look; the
// others read the queue as it then stands.
void ForwardMouseMove(bool Pump)
{
    const HWindow Board = static_cast<HWindow>(GetBoardWindow());
    Message Msg;
    if (!Board)
        return;
    if (Pump ? PeekMessage(Msg, Board, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE)
             : PeekQueuedMessage(Msg, Board, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE))
        SendMessage(Msg.window, Msg.id, Msg.wparam, Msg.lparam);
}

// The click stays in the queue and is handled as usual after the repaint.
void LookForClick()
{
    Message Msg;
    if (PeekQueuedMessage(Msg, 0, WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN, PM_NOREMOVE)
        || PeekQueuedMessage(Msg, 0, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE))
        AbortRequested = true;
}

} // namespace

void EnableRepaintInterrupt()
{
    RepaintInterruptEnabled = true;
}

void DisableRepaintInterrupt()
{
    RepaintInterruptEnabled = false;
}

void PollRepaintInterrupt()
{
    if (AbortRequested || !RepaintActive)
        return;
    if (++RepaintPollCounter <= PollInterval)
        return;
    RepaintPollCounter = 0;
    // What a handler of the queue draws lands on the lines drawn so far.
    FlushLineBatch();
    const bool Pump = PumpDue();
    if (RepaintInterruptEnabled)
        TakeKey(Pump);
    ForwardMouseMove(Pump && !RepaintInterruptEnabled);
    if (RepaintInterruptEnabled)
        LookForClick();
}

void StartRepaintPolls()
{
    RepaintPollCounter = 0;
    PumpedThisRepaint = false;
}

void DeferKeyMessage(HWindow Window, std::uint32_t Message, WParam WParamValue, LParam LParamValue)
{
    if (DeferredKeys.Count >= MaxDeferredKeys)
        return;
    DeferredKeys.Entries[DeferredKeys.Count++] = { Window, Message, WParamValue, LParamValue };
}

void RepostDeferredKeys()
{
    // Emptied first: a window that is gone must not leave its keys behind for the next repaint.
    const TDeferredKeys Kept = DeferredKeys;
    DeferredKeys.Count = 0;
    for (int I = 0; I < Kept.Count; ++I) {
        const TDeferredKey& K = Kept.Entries[I];
        PostMessage(K.Window, K.Message, K.WParamValue, K.LParamValue);
    }
}

void ResetRepaintInterrupt()
{
    RepaintActive = false;
    RepaintInterruptEnabled = true;
    StartRepaintPolls();
    DeferredKeys.Count = 0;
}
