// The composite print layers ("Setup Composite Print Layers"): which layers and the ratsnest take part,
// and each one's colour (on a colour printer) or gray level (picked in the "Gray Scale Selector").
#pragma once

#include "model/model_types.h"
#include "output/print/print_device.h"
#include "uikit/dialog_base.h"

#include <array>

extern std::array<TColorRef, 43> WorkingLayerColors;
extern int CurrentSwatch;
extern bool LayersDialogGrayMode;
extern int SelectedGray;

class TPrintLayersDialog : public TBaseDialog {
public:
    TPrintLayersDialog(Window* Parent, TPrintDevice* PrinterDevice);
    void SetupWindow() override;
    void Ok(Message& Msg) override;

private:
    void Swatch(Message& Msg);
    void DrawItem(Message& Msg);
    void SetAll(bool On);
    void AllOff(Message& Msg);
    void AllOn(Message& Msg);
    void UsedOn(Message& Msg);
    TPrintDevice* Device;
};

class TGrayMapDialog : public TBaseDialog {
public:
    explicit TGrayMapDialog(Window* Parent);
    void SetupWindow() override;
    void Cancel(Message& Msg) override;

private:
    void Grid(Message& Msg);
    void DrawItem(Message& Msg);
    void PlaceAtMouse(Message& Msg);
};

// The gray of the cell in column C and row R of the 8 x 8 grid.
int GrayMapCellLevel(int Column, int Row);

bool RunCompositeColorLayers(TPrintDevice* PrinterDevice);
bool RunCompositeGrayLayers();
void RunGrayMap();
