// The Layers and Colors dialog over the layer colour table and the board's visibility.
#include "view/layers_dialog.h"

#include "model/board.h"
#include "model/extents.h"
#include "model/session_settings.h"
#include "platform/gdi.h"
#include "uikit/dialog_controls.h"
#include "uikit/frame_access.h"
#include "uikit/service_routines.h"
#include "view/color_selector.h"
#include "view/color_tables.h"
#include "view/layer_colors.h"
#include "view/pick_loop.h"

// SetupWindow fills this from the colour table, the swatches paint from it and Ok writes it back.
// A cancelled dialog leaves the table as it was, and the next opening overwrites what remains
// here.
std::array<TColorRef, LastDisplaySlot + 1> LayerWorkingColors {};

namespace {

constexpr int RedrawCommand = 547;

bool IsChecked(HWindow Dialog, int Slot)
{
    return IsDlgButtonChecked(Dialog, LayerCheckBase + Slot) == BST_CHECKED;
}

} // namespace

bool SlotHasVisibilityBox(int Slot)
{
    return IsDisplaySlot(Slot) && Slot != BackgroundSlot && Slot != SelectionSlot;
}

TLayersDialog::TLayersDialog(Window* Parent)
    : TBaseDialog(Parent, "SETUP_LAYERS")
{
    Bind(WM_DRAWITEM, &TLayersDialog::WMDrawItem);
    // One handler serves the whole row of swatches and gets the slot back by subtracting
    // LayerSwatchBase from the control id.
    for (int Slot = 1; Slot <= LastDisplaySlot; ++Slot)
        BindCommand(LayerSwatchBase + Slot, &TLayersDialog::EditLayerColor);
    BindCommand(AllLayersOffButton, &TLayersDialog::AllLayersOff);
    BindCommand(AllLayersOnButton, &TLayersDialog::AllLayersOn);
    BindCommand(UsedLayersOnButton, &TLayersDialog::UsedLayersOn);
    BindCommand(SingleLayerModeButton, &TLayersDialog::SingleLayerMode);
}

void TLayersDialog::SetupWindow()
{
    TBaseDialog::SetupWindow();
    // Read before the cursor is hidden, so that Ok and Cancel bring it back only if it was showing
    // when the dialog opened.
    CursorWasShown = IsBoardCursorShown();
    HideBoardCursor();
    for (int Slot = 1; Slot <= LastDisplaySlot; ++Slot) {
        LayerWorkingColors[static_cast<std::size_t>(Slot)] = GetLayerColor(Slot);
        if (SlotHasVisibilityBox(Slot))
            SetParamCheck(Handle(), LayerCheckBase + Slot, IsLayerVisible(Slot));
    }
    SetParamCheck(Handle(), TransparentCheck, SessionSettings->TransparentLayers != 0);
    SetParamCheck(Handle(), DitheringCheck, SessionSettings->DitheredColors != 0);
}

void TLayersDialog::WMDrawItem(Message& Msg)
{
    const auto* Item = reinterpret_cast<const DrawItemInfo*>(Msg.lparam);
    if (!Item || !Item->Dc)
        return;
    int Slot = Item->CtlID - LayerSwatchBase;
    if (IsDisplaySlot(Slot))
        PaintSwatch(Slot, Item->Dc, Item->ItemRect);
}

void TLayersDialog::PaintSwatch(int Slot, HDc Dc, const Rect& Area)
{
    SelectBoardPalette(Dc);
    HGdiObj Brush = CreateSolidBrush(PaletteColor(LayerWorkingColors[static_cast<std::size_t>(Slot)]));
    HGdiObj OldBrush = SelectObject(Dc, Brush);
    HGdiObj OldPen = SelectObject(Dc, GetStockObject(BLACK_PEN));
    Rectangle(Dc, Area.left, Area.top, Area.right, Area.bottom);
    // The old pen and brush go back into the device context before DeleteObject, because GDI does
    // not delete a brush that is still selected. The black pen is a stock object and needs no
    // deletion.
    SelectObject(Dc, OldPen);
    SelectObject(Dc, OldBrush);
    DeleteObject(Brush);
}

void TLayersDialog::EditLayerColor(Message& Msg)
{
    int Slot = LoWord(Msg.wparam) - LayerSwatchBase;
    int Code = HiWord(Msg.wparam);
    if (!IsDisplaySlot(Slot))
        return;
    // The second click of a quick pair arrives as a double click, so both codes open the selector.
    // The dialog is disabled meanwhile, which keeps a second selector from being opened over the
    // first.
    if (Code == BN_CLICKED || Code == BN_DOUBLECLICKED) {
        LastSwatch = Slot;
        EnableWindow(Handle(), false);
        RunColorSelectDialog(LayerWorkingColors[static_cast<std::size_t>(Slot)]);
        EnableWindow(Handle(), true);
        SetFocus(Handle());
    }
    // Reached for other notifications as well. The background is not erased, since PaintSwatch
    // fills the whole item rectangle.
    if (HWindow Swatch = GetDlgItem(Handle(), LayerSwatchBase + Slot))
        InvalidateRect(Swatch, nullptr, false);
}

void TLayersDialog::SetAllBoxes(bool Checked)
{
    // Asking the dialog for the control skips the slots that have a swatch but no box.
    for (int Slot = 1; Slot <= LastDisplaySlot; ++Slot)
        if (GetDlgItem(Handle(), LayerCheckBase + Slot))
            SetParamCheck(Handle(), LayerCheckBase + Slot, Checked);
}

void TLayersDialog::AllLayersOff(Message&)
{
    SetAllBoxes(false);
}

void TLayersDialog::AllLayersOn(Message&)
{
    SetAllBoxes(true);
}

void TLayersDialog::UsedLayersOn(Message&)
{
    SetAllBoxes(false);
    SetParamCheck(Handle(), LayerCheckBase + Grid1Slot, true);
    SetParamCheck(Handle(), LayerCheckBase + Grid2Slot, true);
    // The scan has to run before IsLayerInUse is asked below. Only the boxes change here; the
    // layers themselves follow in Ok.
    ScanLayersInUse();
    for (int Slot = 1; Slot <= LastDisplaySlot; ++Slot)
        if (GetDlgItem(Handle(), LayerCheckBase + Slot) && IsLayerInUse(Slot))
            SetParamCheck(Handle(), LayerCheckBase + Slot, true);
}

void TLayersDialog::SingleLayerMode(Message&)
{
    SetAllBoxes(false);
    // Layer 1 with the multi-layer is a combination that IsSingleLayerMode accepts, since it does
    // not count the multi-layer.
    SetParamCheck(Handle(), LayerCheckBase + 1, true);
    SetParamCheck(Handle(), LayerCheckBase + MultiLayer, true);
    // Takes effect at once, so Cancel keeps it.
    SetCurrentLayer(1);
    ScanLayersInUse();
}

void TLayersDialog::Ok(Message& Msg)
{
    // The boxes are read while the dialog still stands.
    std::array<bool, LastDisplaySlot + 1> Checked {};
    for (int Slot = 1; Slot <= LastDisplaySlot; ++Slot)
        Checked[static_cast<std::size_t>(Slot)] = SlotHasVisibilityBox(Slot) && IsChecked(Handle(), Slot);
    bool Transparent = IsDlgButtonChecked(Handle(), TransparentCheck) == BST_CHECKED;
    bool Dithered = IsDlgButtonChecked(Handle(), DitheringCheck) == BST_CHECKED;
    TBaseDialog::Ok(Msg);

    // Gathers whether anything on show differs, so that closing the dialog without a real change
    // costs no repaint.
    bool Changed = false;
    for (int Slot = 1; Slot <= LastDisplaySlot; ++Slot) {
        TColorRef Working = LayerWorkingColors[static_cast<std::size_t>(Slot)];
        if (GetLayerColor(Slot) != Working) {
            // A new colour on a hidden slot needs no repaint by itself. If that slot is also being
            // switched on, the visibility comparison further down catches it. Slots without a box
            // count as shown.
            Changed = Changed || IsLayerVisible(Slot);
            if (!SlotHasVisibilityBox(Slot))
                Changed = true;
        }
        SetLayerColor(Slot, Working);
    }
    bool AnyChecked = false;
    for (int Slot = 1; Slot <= LastDisplaySlot; ++Slot) {
        if (!SlotHasVisibilityBox(Slot))
            continue;
        bool Visible = Checked[static_cast<std::size_t>(Slot)];
        // Compared before SetLayerVisible overwrites the old state.
        if (Visible != IsLayerVisible(Slot))
            Changed = true;
        SetLayerVisible(Slot, Visible);
        AnyChecked = AnyChecked || Visible;
    }
    if ((SessionSettings->TransparentLayers != 0) != Transparent || (SessionSettings->DitheredColors != 0) != Dithered)
        Changed = true;
    SessionSettings->TransparentLayers = Transparent;
    SessionSettings->DitheredColors = Dithered;
    // With no box ticked, layer 1 and the multi-layer are switched on so that the board still
    // shows something.
    if (!AnyChecked) {
        SetLayerVisible(1, true);
        SetLayerVisible(MultiLayer, true);
    }
    TLayer Current = GetCurrentLayer();
    if (!IsLayerVisible(Current))
        for (int Step = 1; Step < LastLayer; ++Step) {
            // Walks upward from the hidden current layer and wraps after the last. With 34 layers
            // and 33 current, step 1 gives 34 and step 2 gives 1. The loop tries each of the other
            // layers once, and if none is visible the current layer stays.
            int Layer = (Current - 1 + Step) % LastLayer + 1;
            if (IsLayerVisible(Layer)) {
                SetCurrentLayer(static_cast<TLayer>(Layer));
                RefreshStatusBar();
                break;
            }
        }
    if (Changed) {
        // The cache is dropped before the redraw command, so that the repaint does not reuse
        // drawing state from the old colours.
        InvalidateDrawCache();
        SendCommand(RedrawCommand);
        ++OpenLeft;
    }
    if (CursorWasShown)
        ShowBoardCursor();
}

// Working colours and boxes are simply not copied anywhere, so only the cursor has to be restored.
void TLayersDialog::Cancel(Message& Msg)
{
    TBaseDialog::Cancel(Msg);
    if (CursorWasShown)
        ShowBoardCursor();
}

void RunLayersDialog()
{
    RunModalDialog(new TLayersDialog(MainFrameWindow()));
}
