// The status window across the bottom of the frame: the current layer's combo box and colour swatch,
// and the coordinate, message and progress panes.
#pragma once

#include "resources/dialog_ids.h"
#include "uikit/dialog_base.h"
#include "uikit/service_routines.h"

#include <cstdint>

constexpr int StatusLayerCombo = Dlg::Status::Combo201;
constexpr int StatusCoordinatePane = Dlg::Status::Static101;
constexpr int StatusMessagePane = Dlg::Status::Static102;
constexpr int StatusProgressPane = Dlg::Status::Static103;
constexpr int StatusLayerSwatch = Dlg::Status::Ownerbutton104;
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
