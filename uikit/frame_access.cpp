// The frame's handle, object and parent window as the layers below the shell reach them.
#include "uikit/frame_access.h"

#include "platform/input.h"

#include <string>

HWindow FrameWindowHandle = 0;
HWindow StatusWindowHandle = 0;
HWindow MdiClientHandle = 0;
HCursor ArrowCursor = 0;
HCursor WaitCursor = 0;
HCursor Cross90Cursor = 0;
HCursor Cross45Cursor = 0;
TMainFrame* MainFrame = nullptr;

namespace {

Window* FrameWindowObject = nullptr;

// The cross-probe receivers by the code the schematic editor sends.
struct TPeerReceiver {
    WParam Code;
    void (*Receiver)();
};
TPeerReceiver PeerReceivers[] = { { 0xFF06, nullptr }, { 0xFF07, nullptr }, { 0xFF0B, nullptr } };

} // namespace

void LoadFrameCursors()
{
    Cross45Cursor = LoadCursor(std::string("Cross45"));
    Cross90Cursor = LoadCursor(std::string("Cross90"));
    ArrowCursor = LoadCursor(IDC_ARROW);
    WaitCursor = LoadCursor(IDC_WAIT);
}

Window* MainFrameWindow()
{
    return FrameWindowObject;
}

void SetMainFrameWindow(Window* Frame)
{
    FrameWindowObject = Frame;
}

void SetPeerProbeReceiver(WParam Code, void (*Receiver)())
{
    for (auto& Entry : PeerReceivers)
        if (Entry.Code == Code)
            Entry.Receiver = Receiver;
}

void (*PeerProbeReceiver(WParam Code))()
{
    for (const auto& Entry : PeerReceivers)
        if (Entry.Code == Code)
            return Entry.Receiver;
    return nullptr;
}
