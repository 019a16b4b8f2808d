// The Color Selector dialog over the colour list and the custom swatches.
#include "view/color_selector.h"

#include "platform/gdi.h"
#include "uikit/dialog_controls.h"
#include "uikit/frame_access.h"
#include "view/color_tables.h"

#include <string>

// Lets the user choose a colour from a list, three number fields or a row of custom swatches. All
// of them work on the shared SelectorRed, SelectorGreen and SelectorBlue: a handler writes the
// components, then refreshes the preview and the fields or the list. The caller's colour takes the
// result only in Ok. The list, preview and swatches are drawn by WMDrawItem, so a handler shows a
// change by invalidating the control.
std::int16_t SelectorRed = 0, SelectorGreen = 0, SelectorBlue = 0;

namespace {

// The list entry's number sits left of its colour bar.
constexpr int NumberColumn = 30;
constexpr TColorRef HighlightColor = MakeRgb(0, 0, 128);
constexpr TColorRef HighlightTextColor = MakeRgb(255, 255, 255);
constexpr TColorRef MenuTextColor = MakeRgb(0, 0, 0);
constexpr TColorRef LightGrey = MakeRgb(192, 192, 192);

void FillWith(HDc Dc, const Rect& Area, TColorRef Color)
{
    HGdiObj Brush = CreateSolidBrush(Color);
    FillRect(Dc, Area, Brush);
    DeleteObject(Brush);
}

// A rectangle filled with Color and outlined with the black pen.
void BlackFramedBox(HDc Dc, const Rect& Area, TColorRef Color)
{
    HGdiObj Brush = CreateSolidBrush(Color);
    HGdiObj OldBrush = SelectObject(Dc, Brush);
    HGdiObj OldPen = SelectObject(Dc, GetStockObject(BLACK_PEN));
    Rectangle(Dc, Area.left, Area.top, Area.right, Area.bottom);
    // Both old objects go back before the brush is deleted, since a brush must not be deleted
    // while selected. The pen is a stock object and is not deleted.
    SelectObject(Dc, OldPen);
    SelectObject(Dc, OldBrush);
    DeleteObject(Brush);
}

} // namespace

TColorRef CurrentSelectorColor()
{
    // The mask keeps each component within 0 to 255, so a stored -1 counts as 255.
    return MakeRgb(SelectorRed & 0xFF, SelectorGreen & 0xFF, SelectorBlue & 0xFF);
}

// Colour is kept as a reference and written in Ok, so the caller's variable must outlive the
// dialog.
TColorSelectDialog::TColorSelectDialog(Window* Parent, const std::string& ResourceName, TColorRef& Colour)
    : TBaseDialog(Parent, ResourceName)
    , Colour(Colour)
{
    Bind(WM_DRAWITEM, &TColorSelectDialog::WMDrawItem);
    BindCommand(ColorListBox, &TColorSelectDialog::ListNotified);
    for (int Id : { RedEdit, GreenEdit, BlueEdit })
        BindCommand(Id, &TColorSelectDialog::EditNotified);
    // Swatches count from 1 on consecutive control ids, so swatch 1 is FirstSwatchButton itself.
    // CustomColors is indexed by the same number.
    for (int N = 1; N <= CustomSwatchCount; ++N)
        BindCommand(FirstSwatchButton - 1 + N, &TColorSelectDialog::SwatchNotified);
    BindCommand(SetColorButton, &TColorSelectDialog::SetCustomColor);
    BindCommand(GetColorButton, &TColorSelectDialog::GetCustomColor);
    // Made once and kept for the dialog's life, because every numbered list row is drawn with it;
    // the destructor frees it.
    NumberFont = CreateFont(12, FW_NORMAL, false, "MS Sans Serif");
}

TColorSelectDialog::~TColorSelectDialog()
{
    if (NumberFont)
        DeleteObject(NumberFont);
}

void TColorSelectDialog::SetupWindow()
{
    TBaseDialog::SetupWindow();
    SelectorRed = static_cast<std::int16_t>(GetRValue(Colour));
    SelectorGreen = static_cast<std::int16_t>(GetGValue(Colour));
    SelectorBlue = static_cast<std::int16_t>(GetBValue(Colour));
    ShowColorFields();
    // One entry past the colours, numbered but without a colour of its own.
    for (int N = 0; N <= ColorListCount; ++N)
        AddDlgItemString(Handle(), ColorListBox, std::to_string(N + 1));
    // The mask drops the top byte, leaving only the three components to compare. The first match
    // is selected; without one, no entry is.
    for (int N = 0; N < ColorListCount; ++N)
        if (ColorListTable[static_cast<std::size_t>(N)] == (Colour & 0xFFFFFF)) {
            SetDlgItemCurSel(Handle(), ColorListBox, N);
            break;
        }
}

void TColorSelectDialog::Ok(Message& Msg)
{
    Colour = CurrentSelectorColor();
    TBaseDialog::Ok(Msg);
}

void TColorSelectDialog::ShowColorFields()
{
    SetDlgItemInt(Handle(), RedEdit, SelectorRed & 0xFF);
    SetDlgItemInt(Handle(), GreenEdit, SelectorGreen & 0xFF);
    SetDlgItemInt(Handle(), BlueEdit, SelectorBlue & 0xFF);
}

// A colour that is not in the list leaves the old selection standing.
void TColorSelectDialog::SelectListEntryOfColor()
{
    TColorRef Wanted = CurrentSelectorColor();
    for (int N = 0; N < ColorListCount; ++N)
        if (ColorListTable[static_cast<std::size_t>(N)] == Wanted) {
            if (GetDlgItemCurSel(Handle(), ColorListBox) != N)
                SetDlgItemCurSel(Handle(), ColorListBox, N);
            return;
        }
}

void TColorSelectDialog::RepaintControl(int Id)
{
    // No background erase is asked for, because the painters fill the whole area themselves; this
    // avoids flicker.
    if (HWindow Item = GetDlgItem(Handle(), Id))
        InvalidateRect(Item, nullptr, false);
}

void TColorSelectDialog::ListNotified(Message& Msg)
{
    int Code = HiWord(Msg.wparam);
    if (Code != LBN_SELCHANGE && Code != LBN_DBLCLK)
        return;
    int N = GetDlgItemCurSel(Handle(), ColorListBox);
    // The last entry is past the colours and sets nothing.
    if (N < 0 || N >= ColorListCount)
        return;
    TColorRef C = ColorListTable[static_cast<std::size_t>(N)];
    // All three components are set before the fields are rewritten, so an edit notification raised
    // by that already finds the whole new colour.
    SelectorRed = static_cast<std::int16_t>(GetRValue(C));
    SelectorGreen = static_cast<std::int16_t>(GetGValue(C));
    SelectorBlue = static_cast<std::int16_t>(GetBValue(C));
    RepaintControl(ColorPreview);
    ShowColorFields();
}

void TColorSelectDialog::EditNotified(Message& Msg)
{
    int Id = LoWord(Msg.wparam);
    // Only the three edit fields are bound to this handler, so an id that is neither red nor green
    // is blue.
    std::int16_t* Component = Id == RedEdit ? &SelectorRed : Id == GreenEdit ? &SelectorGreen : &SelectorBlue;
    // Typing 300 keeps its low 8 bits, 44.
    GetEditInteger(Handle(), Id, *Component);
    RepaintControl(ColorPreview);
    SelectListEntryOfColor();
}

// Both swatches are repainted, because the selection frame leaves the old one and appears on the
// new one. Swatch has to change first, since the painter compares against it. An old number below
// 1 means none was selected.
void TColorSelectDialog::SelectSwatch(int N)
{
    int Old = Swatch;
    Swatch = N;
    if (Old >= 1)
        RepaintControl(FirstSwatchButton - 1 + Old);
    RepaintControl(FirstSwatchButton - 1 + N);
}

void TColorSelectDialog::SwatchNotified(Message& Msg)
{
    int N = LoWord(Msg.wparam) - FirstSwatchButton + 1;
    int Code = HiWord(Msg.wparam);
    if (N < 1 || N > CustomSwatchCount)
        return;
    if (Code == BN_CLICKED)
        SelectSwatch(N);
    else if (Code == BN_DOUBLECLICKED) {
        // Skipped when the first click of the pair has already selected this swatch, which saves
        // two repaints.
        if (Swatch != N)
            SelectSwatch(N);
        GetCustomColor(Msg);
    }
}

void TColorSelectDialog::SetCustomColor(Message&)
{
    if (Swatch < 1)
        return;
    // Stores the current colour in the selected swatch; GetCustomColor goes the other way.
    CustomColors[static_cast<std::size_t>(Swatch)] = CurrentSelectorColor();
    RepaintControl(FirstSwatchButton - 1 + Swatch);
}

void TColorSelectDialog::GetCustomColor(Message&)
{
    if (Swatch < 1)
        return;
    TColorRef C = CustomColors[static_cast<std::size_t>(Swatch)];
    SelectorRed = static_cast<std::int16_t>(GetRValue(C));
    SelectorGreen = static_cast<std::int16_t>(GetGValue(C));
    SelectorBlue = static_cast<std::int16_t>(GetBValue(C));
    RepaintControl(ColorPreview);
    ShowColorFields();
}

void TColorSelectDialog::WMDrawItem(Message& Msg)
{
    const auto* Item = reinterpret_cast<const DrawItemInfo*>(Msg.lparam);
    if (!Item || !Item->Dc)
        return;
    // Must come before the painters below, which draw with PaletteColor values.
    SelectBoardPalette(Item->Dc);
    if (Item->CtlID == ColorListBox)
        DrawColorItem(*Item);
    else if (Item->CtlID == ColorPreview)
        PaintColorPreview(Item->Dc, Item->ItemRect);
    else if (Item->CtlID >= FirstSwatchButton && Item->CtlID < FirstSwatchButton + CustomSwatchCount)
        PaintCustomSwatch(Item->CtlID - FirstSwatchButton + 1, Item->Dc, Item->ItemRect);
}

void TColorSelectDialog::DrawColorItem(const DrawItemInfo& Item)
{
    // The item number is negative when the list asks for drawing without an entry, as an empty
    // list does for its focus.
    int N = Item.ItemID;
    if (N < 0)
        return;
    HDc Dc = Item.Dc;
    const Rect& R = Item.ItemRect;
    bool Selected = (Item.ItemState & ODS_SELECTED) != 0;
    FillWith(Dc, R, LightGrey);
    // An entry past the table has no colour to look up and gets a white bar.
    TColorRef C = N < ColorTableSize ? ColorListTable[static_cast<std::size_t>(N)] : MakeRgb(255, 255, 255);
    FillWith(Dc, { R.left + NumberColumn, R.top, R.right, R.bottom }, IsPaletteColor(C) ? PaletteColor(C) : C);
    // Only the number column is highlighted, so the colour of a selected entry stays visible. In a
    // row from 0 to 200 that is 0 to 30, with the bar from 30 to 200.
    if (Selected)
        FillWith(Dc, { R.left, R.top, R.left + NumberColumn, R.bottom }, HighlightColor);
    if (N <= ColorListCount) {
        HGdiObj OldFont = NumberFont ? SelectObject(Dc, NumberFont) : 0;
        SetBkMode(Dc, TRANSPARENT);
        SetTextColor(Dc, Selected ? HighlightTextColor : MenuTextColor);
        TextOut(Dc, R.left + 2, R.top, std::to_string(N + 1));
        if (OldFont)
            SelectObject(Dc, OldFont);
    }
    if (Item.ItemState & ODS_FOCUS)
        DrawFocusRect(Dc, { R.left + NumberColumn, R.top, R.right, R.bottom });
}

void TColorSelectDialog::PaintCustomSwatch(int N, HDc Dc, const Rect& Area)
{
    TColorRef C = PaletteColor(CustomColors[static_cast<std::size_t>(N)]);
    if (N == Swatch) {
        // The selected swatch gets a white box with its colour in a second box 2 pixels further
        // in: an area of 20 by 20 leaves 16 by 16 for the colour.
        BlackFramedBox(Dc, Area, PaletteColor(MakeRgb(255, 255, 255)));
        Rect Inner = Area;
        InflateRect(Inner, -2, -2);
        BlackFramedBox(Dc, Inner, C);
    } else {
        BlackFramedBox(Dc, Area, C);
    }
}

void TColorSelectDialog::PaintColorPreview(HDc Dc, const Rect& Area)
{
    TColorRef Plain = CurrentSelectorColor();
    // The left half shows the colour through PaletteColor and the right half shows it plain, for
    // comparison. The boxes overlap by one pixel to share a dividing line: in an area from 0 to
    // 100 they span 0 to 51 and 50 to 100, and as Rectangle leaves out the right edge, both draw
    // column 50.
    int Middle = Area.left + Area.Width() / 2;
    BlackFramedBox(Dc, { Area.left, Area.top, Middle + 1, Area.bottom }, PaletteColor(Plain));
    BlackFramedBox(Dc, { Middle, Area.top, Area.right, Area.bottom }, Plain);
}

void RunColorSelectDialog(TColorRef& Colour)
{
    TColorRef Old = Colour;
    // The active window is preferred as parent, so a dialog that opens this one becomes its owner;
    // the frame stands in when there is none.
    Window* Parent = WindowFromHandle(GetActiveWindow());
    auto* D = new TColorSelectDialog(Parent ? Parent : MainFrameWindow(), "COLOR_SELECT", Colour);
    if (RunModalDialog(D) != IDOK)
        Colour = Old;
}
