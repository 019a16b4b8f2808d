// The status window across the bottom of the frame: the current layer's combo box and colour swatch,
// and the coordinate, message and progress panes.
#pragma once

#include "shell/dialog_base.h"

#include <cstdint>

// Puts the shared status text into pane WParam (1 coordinate, 2 message, 3 progress).
constexpr std::uint32_t WM_STATUS_TEXT = WM_USER + 2;
// WParam 1: shows the current layer in the combo box and the swatch.
constexpr std::uint32_t WM_STATUS_LAYER = WM_USER + 3;

constexpr int StatusLayerCombo = 201;
constexpr int StatusCoordinatePane = 101;
constexpr int StatusMessagePane = 102;
constexpr int StatusProgressPane = 103;
constexpr int StatusLayerSwatch = 104;
constexpr int StatusPaneLimit = 80;

class TStatusBar : public TBaseDialog {
public:
    explicit TStatusBar(Window* Parent);
    void SetupWindow() override;

private:
    void WMSize(Message& Msg);
    void WMEnable(Message& Msg);
    void WMStatusText(Message& Msg);
    void WMStatusLayer(Message& Msg);
    void WMDrawItem(Message& Msg);
    void LayerChosen(Message& Msg);
    void SwatchNotified(Message& Msg);
    int LaidOutHeight = -1;
};

// Fills the swatch with the current layer's colour (only with a board open).
void PaintLayerSwatch(TStatusBar* Window);
