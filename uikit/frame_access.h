// The frame as the windows and commands below the shell see it: its handle, the parent of their
// dialogs, the frame object their command handlers pass on, and the cross-probe receivers it runs.
// The shell fills these when it creates the frame.
#pragma once

#include "platform/handles.h"
#include "platform/messages.h"

#include <cstdint>

class TMainFrame;
class Window;

extern HWindow FrameWindowHandle;
// The MDI client that holds the board windows.
extern HWindow MdiClientHandle;
// The status window, which the status line routines send their texts to (nil without one).
extern HWindow StatusWindowHandle;
extern TMainFrame* MainFrame;

// The private messages of the companion programs, and the LParam they must carry.
constexpr std::uint32_t WM_KESTRA_FOCUS = 0x30D6;
constexpr std::uint32_t WM_KESTRA_PROBE = 0x30D7;
constexpr LParam KestraPeerTag = 1200;

// The four cursors the frame loads at set-up: the system arrow and hourglass, "Cross90", "Cross45".
extern HCursor ArrowCursor;
extern HCursor WaitCursor;
extern HCursor Cross90Cursor;
extern HCursor Cross45Cursor;
void LoadFrameCursors();

// The frame window, the parent of every dialog (nil before the frame exists).
Window* MainFrameWindow();
void SetMainFrameWindow(Window* Frame);

// The cross-probe receivers (0xFF06, 0xFF07, 0xFF0B) that the frame's message 0x30D7 runs.
void SetPeerProbeReceiver(WParam Code, void (*Receiver)());
// The receiver of Code, nil when none is set or the code is not one of the three.
void (*PeerProbeReceiver(WParam Code))();
