// The status window.
#include "shell/status_window.h"

#include "model/board.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "services/texts.h"
#include "shell/current_settings_commands.h"
#include "shell/main_frame.h"
#include "uikit/service_routines.h"
#include "view/layer_colors.h"

namespace {

// Handles the messages that keep the status dialog in step with the designer: text for one of
// three panes, a change of current layer, and the user's own choice in the layer combo. Layer
// changes go both ways, since WMStatusLayer moves the combo to the current layer and LayerChosen
// turns a combo choice into a layer command. Both end by repainting the swatch, which needs an
// open board and a finished frame.
const int Panes[] = { StatusCoordinatePane, StatusMessagePane, StatusProgressPane };

void FillSwatch(HDc Dc, const Rect& Area)
{
    HGdiObj Brush = CreateSolidBrush(static_cast<ColorRef>(GetLayerColor(GetCurrentLayer())));
    HGdiObj OldBrush = SelectObject(Dc, Brush);
    HGdiObj OldPen = SelectObject(Dc, GetStockObject(NULL_PEN));
    // With a null pen, Rectangle fills one pixel less in width and height, so the added 1 makes
    // the colour reach the right and bottom edges.
    Rectangle(Dc, Area.left, Area.top, Area.right + 1, Area.bottom + 1);
    // The brush has to leave the device context before it is deleted.
    SelectObject(Dc, OldPen);
    SelectObject(Dc, OldBrush);
    DeleteObject(Brush);
}

} // namespace

TStatusBar::TStatusBar(Window* Parent)
    : TBaseDialog(Parent, "STATUS")
{
    Bind(WM_SIZE, &TStatusBar::WMSize);
    Bind(WM_ENABLE, &TStatusBar::WMEnable);
    Bind(WM_STATUS_TEXT, &TStatusBar::WMStatusText);
    Bind(WM_STATUS_LAYER, &TStatusBar::WMStatusLayer);
    Bind(WM_DRAWITEM, &TStatusBar::WMDrawItem);
    BindCommand(StatusLayerCombo, &TStatusBar::LayerChosen);
    BindCommand(StatusLayerSwatch, &TStatusBar::SwatchNotified);
}

void TStatusBar::SetupWindow()
{
    TBaseDialog::SetupWindow();
    StatusWindowHandle = Handle();
    EnableWindow(Handle(), true);
    for (int Pane : Panes)
        LimitDlgItemText(Handle(), Pane, StatusPaneLimit);
    // Layers go in by ascending number because the handlers below take a list index as the layer
    // number minus one.
    for (int Layer = FirstLayer; Layer <= LastLayer; ++Layer)
        AddDlgItemString(Handle(), StatusLayerCombo, GetLayerName(Layer));
    PaintLayerSwatch(this);
}

// The window takes its height from its template only once it is laid out; the frame then lays out again.
void TStatusBar::WMSize(Message& Msg)
{
    DefaultProcessing(Msg);
    Rect R;
    if (!GetWindowRect(Handle(), R) || R.Height() == LaidOutHeight)
        return;
    // Stored before LayoutFrame, so that a WM_SIZE caused by the layout itself finds an unchanged
    // height and stops there.
    LaidOutHeight = R.Height();
    if (FrameChildrenCreated)
        LayoutFrame();
}

void TStatusBar::WMEnable(Message& Msg)
{
    bool Enable = Msg.wparam != 0;
    EnableWindow(GetDlgItem(Handle(), StatusLayerCombo), Enable);
    EnableWindow(GetDlgItem(Handle(), StatusLayerSwatch), Enable);
    for (int Pane : Panes)
        EnableWindow(GetDlgItem(Handle(), Pane), Enable);
}

void TStatusBar::WMStatusText(Message& Msg)
{
    // The message carries only the pane number, 1 to 3, and the text is fetched from the shared
    // status text; 2 gives Panes[1], the message pane.
    if (Msg.wparam < 1 || Msg.wparam > 3)
        return;
    std::string Text = GetSharedStatusText();
    if (Text.size() > StatusPaneLimit)
        Text.resize(StatusPaneLimit);
    SetDlgItemText(Handle(), Panes[Msg.wparam - 1], Text);
}

void TStatusBar::WMStatusLayer(Message& Msg)
{
    if (Msg.wparam != 1 || !CurrentBoard)
        return;
    TLayer Layer = GetCurrentLayer();
    SetDlgItemCurSel(Handle(), StatusLayerCombo, Layer - 1);
    SetLayerVisible(Layer, true);
    PaintLayerSwatch(this);
}

void TStatusBar::WMDrawItem(Message& Msg)
{
    const auto* Item = reinterpret_cast<const DrawItemInfo*>(Msg.lparam);
    if (!Item || Item->CtlID != StatusLayerSwatch || !CurrentBoard || !FrameChildrenCreated)
        return;
    FillSwatch(Item->Dc, Item->ItemRect);
}

void TStatusBar::LayerChosen(Message& Msg)
{
    int Choice = GetDlgItemCurSel(Handle(), StatusLayerCombo);
    // Index 0 is layer 1. A negative index means nothing is selected, and the layer then stays as
    // it is.
    if (CurrentBoard && Choice >= 0 && Choice < LastLayer)
        SetCurrentLayerCommand(static_cast<std::int16_t>(Choice + 1));
    PaintLayerSwatch(this);
}

void TStatusBar::SwatchNotified(Message& Msg)
{
    PaintLayerSwatch(this);
}

void PaintLayerSwatch(TStatusBar* Window)
{
    if (!Window || !CurrentBoard || !FrameChildrenCreated)
        return;
    HWindow Swatch = GetDlgItem(Window->Handle(), StatusLayerSwatch);
    if (!Swatch)
        return;
    Rect Area;
    GetClientRect(Swatch, Area);
    HDc Dc = GetDC(Swatch);
    if (!Dc)
        return;
    FillSwatch(Dc, Area);
    ReleaseDC(Swatch, Dc);
}
