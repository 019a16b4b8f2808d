// The Layers and Colors dialog: which layers and display slots show, and the colour of each slot.
#pragma once

#include "model/model_types.h"
#include "resources/dialog_ids.h"
#include "uikit/dialog_base.h"

#include <array>

constexpr int LayerCheckBase = Dlg::SetupLayers::Top - 1; // the visibility box of slot s is LayerCheckBase + s
constexpr int LayerSwatchBase = Dlg::SetupLayers::Ownerbutton201 - 1; // its colour swatch LayerSwatchBase + s
constexpr int AllLayersOffButton = Dlg::SetupLayers::TurnAllOff;
constexpr int AllLayersOnButton = Dlg::SetupLayers::AllLayersOn;
constexpr int UsedLayersOnButton = Dlg::SetupLayers::UsedLayersOn;
constexpr int SingleLayerModeButton = Dlg::SetupLayers::SingleLayerMode;
constexpr int TransparentCheck = Dlg::SetupLayers::Transparent;
constexpr int DitheringCheck = Dlg::SetupLayers::UseDithering;

// The colours the dialog works on until OK; slot 1..42, element 0 unused.
extern std::array<TColorRef, LastDisplaySlot + 1> LayerWorkingColors;

// Slots 35 (background) and 38 (selections) have a swatch but no box.
bool SlotHasVisibilityBox(int Slot);

class TLayersDialog : public TBaseDialog {
public:
    explicit TLayersDialog(Window* Parent);
    void SetupWindow() override;
    void Ok(Message& Msg) override;
    void Cancel(Message& Msg) override;

    bool CursorWasShown = false;

private:
    void WMDrawItem(Message& Msg);
    void EditLayerColor(Message& Msg);
    void AllLayersOff(Message& Msg);
    void AllLayersOn(Message& Msg);
    void UsedLayersOn(Message& Msg);
    void SingleLayerMode(Message& Msg);
    void SetAllBoxes(bool Checked);
    void PaintSwatch(int Slot, HDc Dc, const Rect& Area);
    int LastSwatch = 0;
};

// Command 497.
void RunLayersDialog();
