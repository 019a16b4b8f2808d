// The Layers and Colors dialog: which layers and display slots show, and the colour of each slot.
#pragma once

#include "model/model_types.h"
#include "uikit/dialog_base.h"

#include <array>

constexpr int LayerCheckBase = 100; // the visibility box of slot s is 100 + s
constexpr int LayerSwatchBase = 200; // its colour swatch 200 + s
constexpr int AllLayersOffButton = 301;
constexpr int AllLayersOnButton = 302;
constexpr int UsedLayersOnButton = 303;
constexpr int SingleLayerModeButton = 304;
constexpr int TransparentCheck = 306;
constexpr int DitheringCheck = 307;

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
