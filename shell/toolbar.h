// The toolbox strip across the top of the frame's client area: 28 picture buttons that post commands.
#pragma once

#include "platform/handles.h"
#include "platform/window.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr int ToolButtonCount = 28;
constexpr int ToolbarMargin = 3;
constexpr int ToolbarCell = 24;
constexpr int ToolPictureSize = 18;

struct TToolButtonEntry {
    const char* BitmapName;
    int Command;
};
// The buttons in order, index 0 first.
extern const TToolButtonEntry ToolButtonTable[ToolButtonCount];

class TToolButton {
public:
    TToolButton(const std::string& BitmapName, int Command);
    ~TToolButton();
    TToolButton(const TToolButton&) = delete;
    TToolButton& operator=(const TToolButton&) = delete;

    HGdiObj Bitmap = 0;
    std::string BitmapName;
    Size BitmapInfo;
    ::Rect Rect;
    std::uint8_t Pressed = 0;
    std::int16_t Command = 0;
};

class TToolBar : public Window {
public:
    TToolBar(Window* Parent, const std::string& Title);
    std::string GetClassName() override { return "Kestra Tool Box"; }
    void GetWindowClass(WindowClass& Class) override;
    void SetupWindow() override;
    void Paint(HDc Dc, const PaintInfo& Info) override;

    // The button under a client point, with its index; null when there is none.
    TToolButton* ButtonAt(int X, int Y, int* Index = nullptr) const;
    void Reset();

    std::int16_t PressedIndex = -1;
    std::vector<std::unique_ptr<TToolButton>> Buttons;
    HDc ButtonDC = 0;

private:
    void PlaceButtons(int Width);
    void PaintButton(HDc Dc, const TToolButton& Button, HGdiObj GreyPen);
    void WMLButtonDown(Message& Msg);
    void WMMouseMove(Message& Msg);
    void WMSysCommand(Message& Msg);
    void WMSize(Message& Msg);
    void RedrawNow();
};

// The strip's height while it is shown, else 0.
int ToolbarHeight();
void EnableToolbar();
void DisableToolbar();
// Shows every button released; the frame calls it when a command ends.
void ResetToolbar();
// The command's help line in the message pane; null empties the pane.
void ShowButtonHelp(const TToolButton* Button);
