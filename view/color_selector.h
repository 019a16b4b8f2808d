// The Color Selector: the numbered colour list, 36 custom swatches and red, green and blue fields.
#pragma once

#include "model/model_types.h"
#include "resources/dialog_ids.h"
#include "uikit/dialog_base.h"

#include <cstdint>

constexpr int ColorListBox = Dlg::ColorSelect::Listbox101;
constexpr int SetColorButton = Dlg::ColorSelect::SetColor;
constexpr int GetColorButton = Dlg::ColorSelect::GetColor;
constexpr int RedEdit = Dlg::ColorSelect::Red;
constexpr int GreenEdit = Dlg::ColorSelect::Green;
constexpr int BlueEdit = Dlg::ColorSelect::Blue;
constexpr int ColorPreview = Dlg::ColorSelect::Ownerbutton304;
constexpr int FirstSwatchButton = Dlg::ColorSelect::Ownerbutton401; // swatch N is FirstSwatchButton - 1 + N
constexpr int CustomSwatchCount = 36;

// The dialog's current colour, kept past the dialog; only the low 8 bits of each count.
extern std::int16_t SelectorRed, SelectorGreen, SelectorBlue;

class TColorSelectDialog : public TBaseDialog {
public:
    TColorSelectDialog(Window* Parent, const std::string& ResourceName, TColorRef& Colour);
    ~TColorSelectDialog() override;

    void SetupWindow() override;
    void Ok(Message& Msg) override;
    virtual void DrawColorItem(const DrawItemInfo& Item);

    // -1 none, else 1..36.
    int SelectedSwatch() const { return Swatch; }

private:
    void WMDrawItem(Message& Msg);
    void ListNotified(Message& Msg);
    void EditNotified(Message& Msg);
    void SwatchNotified(Message& Msg);
    void SetCustomColor(Message& Msg);
    void GetCustomColor(Message& Msg);
    void SelectSwatch(int N);
    void ShowColorFields();
    void SelectListEntryOfColor();
    void RepaintControl(int Id);
    void PaintCustomSwatch(int N, HDc Dc, const Rect& Area);
    void PaintColorPreview(HDc Dc, const Rect& Area);

    TColorRef& Colour;
    int Swatch = -1;
    HGdiObj NumberFont = 0;
};

TColorRef CurrentSelectorColor();
// Runs the dialog on Colour: the new colour after OK, the old one otherwise.
void RunColorSelectDialog(TColorRef& Colour);
