// The multiple-document frame: its client (toolbar, MDI client, status window), menu switching and
// greying, the command entry point, cascade, the frame timer and the cross-application messages.
#pragma once

#include "platform/handles.h"
#include "platform/mdi.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "uikit/frame_access.h"

#include <cstdint>
#include <string>
#include <vector>

class TBoardWindow;
class TStatusBar;
class TToolBar;
class TMainFrame;

// Menu resources 1, 2 and 3; CurrentMenu is the one the frame shows.
extern HMenu FullMenu;
extern HMenu NoBoardMenu;
extern HMenu PlacementWindowMenu;
extern HMenu CurrentMenu;

extern HWindow ToolbarWindowHandle;
extern TStatusBar* StatusBar;
extern TToolBar* ToolBar;
extern bool FrameChildrenCreated;

// The board window that has the focus, and how many board windows exist.
extern TBoardWindow* ActiveBoardWindow;
extern std::int16_t BoardWindowCount;

constexpr unsigned FrameTimerId = 0;
constexpr unsigned FrameTimerPeriod = 10000;
constexpr int WindowMenuPosition = 9;

class TMainClient : public MdiClient {
public:
    explicit TMainClient(Window* Frame);
    void SetupWindow() override;
};

class TMainFrameBase : public FrameWindow {
public:
    TMainFrameBase(const std::string& Title, HMenu Menu);
    MdiClient* InitClientWindow() override;
    void CascadeChildren() override;

private:
    void WMSize(Message& Msg);
    void WMMove(Message& Msg);
};

class TMainFrame : public TMainFrameBase {
public:
    TMainFrame(const std::string& Title, HMenu Menu);
    ~TMainFrame() override;

    void GetWindowClass(WindowClass& Class) override;
    void SetupWindow() override;
    // The board windows are asked first; one refusal keeps the program running.
    void CloseWindow() override;
    // The shutdown steps that must run while the board windows still exist (settings writer).
    void Done();

    void WMCommand(Message& Msg);
    void WMTimer(Message& Msg);
    void WMPeerFocus(Message& Msg);
    void WMPeerProbe(Message& Msg);

private:
    bool DoneRun = false;
};

// Answers the cross-probe request that waited for a modal loop or a command to end (the main loop
// calls it with every message); nothing when none waits or one is still being answered.
void AnswerWaitingProbe();

// Switches the frame's menu bar; WindowMenuPosition names the popup that lists the board windows.
void SetFrameMenu(HMenu Menu, int WindowMenuPosition);
// Position + 1 when a maximised board window's system popup leads the bar, else Position.
int WindowMenuIndex(int Position);
void GreyMenuBar();
void EnableMenuBar();
void ActivateBoardWindow(TBoardWindow* Window);

void CreateFrameChildren(TMainFrame* Frame);
// Whether the toolbar and the status window are switched on (commands 519 and 529); they are shown
// whenever the frame is.
bool IsToolbarShown();
bool IsStatusWindowShown();
void LayoutFrame();
void ToggleToolBar();
void ToggleStatusWindow();
void ToggleScrollBars();

// Reads the settings file (which reopens its boards), then posts the command that opens the board
// named on the command line, or File Open when no board is open.
void ReadSettingsAndOpenStartBoard(TMainFrame* Frame);

// While a command or a mouse shortcut runs (with its nested loops), the timer does no auto-backup.
bool IsCommandRunning();
struct TCommandScope {
    TCommandScope();
    ~TCommandScope();
    TCommandScope(const TCommandScope&) = delete;
    TCommandScope& operator=(const TCommandScope&) = delete;
};

// The cascade arrangement: where each cascadable window goes, first (bottom of the Z order) first.
struct TCascadePlacement {
    int X = 0, Y = 0;
    bool Restore = false; // the last window of a full column leaves any maximised or minimised state
};
struct TCascadeLayout {
    int Width = 0, Height = 0;
    std::vector<TCascadePlacement> Windows;
};
// Area: the MDI client's rectangle with its bottom at the icons' top; F the frame border width,
// S the caption height plus F.
TCascadeLayout ComputeCascadeLayout(const Rect& Area, int Count, int F, int S);
