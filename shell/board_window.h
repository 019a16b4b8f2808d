// The board windows: one per open board, each owning its board document for its whole life, with
// placement, the save question on close, painting, sizing, scrolling and the mouse shortcuts.
#pragma once

#include "model/board.h"
#include "platform/mdi.h"
#include "platform/messages.h"

#include <cstdint>
#include <string>

class TMainFrame;

// Toggles the scroll bars of a board window.
constexpr std::uint32_t WM_TOGGLE_SCROLLBARS = WM_USER + 4;

// The scroll-bar positions of the view centre; the vertical bar runs downwards, board Y upwards.
std::int32_t ViewCenterScrollX();
std::int32_t ViewCenterScrollY();

// The board point under the mouse at the last click, and the cursor location last shown.
extern std::int32_t MouseBoardX;
extern std::int32_t MouseBoardY;
extern std::int32_t LastCursorX;
extern std::int32_t LastCursorY;

class TDocWindowBase : public MdiChild {
public:
    // W and H of 0 let the window place itself inside the MDI client.
    TDocWindowBase(MdiClient* Client, const std::string& Title);
    void SetupWindow() override;

    std::uint8_t ScrollBarsShown = 0;

protected:
    virtual void WMToggleScrollBars(Message& Msg);
};

class TBoardWindow : public TDocWindowBase {
public:
    // WindowState 2 opens the window minimised.
    TBoardWindow(
        TMainFrame* Parent, const std::string& Title, int X = 0, int Y = 0, int W = 0, int H = 0, int WindowState = 0);
    ~TBoardWindow() override;

    std::string GetClassName() override { return "Kestra Document Window"; }
    void GetWindowClass(WindowClass& Class) override;
    void SetupWindow() override;
    bool CanClose() override;
    void Paint(HDc Dc, const PaintInfo& Info) override;

    // Stores this window's client rectangle as the board client rectangle.
    void StoreClientRect();

    bool Scrolling = false;
    bool Painting = false;
    bool MenusEnabled = true;
    TBoard* Document = nullptr;

protected:
    void WMToggleScrollBars(Message& Msg) override;

private:
    void WMLButtonDblClk(Message& Msg);
    void WMLButtonUp(Message& Msg);
    void WMMouseMove(Message& Msg);
    void WMActivate(Message& Msg);
    void WMSetFocus(Message& Msg);
    void WMKillFocus(Message& Msg);
    void WMSize(Message& Msg);
    void WMHScroll(Message& Msg);
    void WMVScroll(Message& Msg);
    void ScrollView(bool Horizontal, int Code, int Thumb);
    bool MouseAllowed(bool ButtonHandler) const;
    void MouseToBoardPoint(const Message& Msg);
    bool Listed = false;
};

// The placement of a new board window in the MDI client (the rules of the base window's Init).
Rect PlaceNewDocWindow(HWindow Client);
