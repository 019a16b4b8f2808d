// The composite print layers dialog and the gray scale selector.
#include "ui/output/print_layers_dialog.h"

#include "model/extents.h"
#include "model/settings_records.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/input.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "resources/dialog_ids.h"
#include "uikit/dialog_controls.h"
#include "uikit/frame_access.h"
#include "view/color_selector.h"

#include <cmath>

// Lets the user choose which layers a composite print includes and the colour or gray of each. The
// dialog copies the stored colours of the current mode into a shared working array, the swatches
// change that copy, and OK writes it back, so Cancel leaves the options alone. The mode flag must
// be set before the dialog runs, because set-up, drawing and OK all read it. In gray mode a swatch
// click opens the gray selector, whose choice comes back through the shared gray level and goes to
// the swatch clicked last.
std::array<TColorRef, 43> WorkingLayerColors {};
int CurrentSwatch = 0;
bool LayersDialogGrayMode = false;
// -1 means nothing was picked. 0 is a real choice, black, so tests must use >= 0.
int SelectedGray = -1;

namespace {

// Control ids are base plus slot: slot 7 has check box 107 and swatch 207.
constexpr int CheckBase = 100, SwatchBase = 200;
constexpr int AllOffButton = Dlg::SetupGray::AllLayersOff, AllOnButton = Dlg::SetupGray::AllLayersOn,
              UsedOnButton = Dlg::SetupGray::UsedLayersOn;
constexpr int GrayGrid = Dlg::GrayMap::Ownerbutton101;
// Slots run from 1 to 42, which is why the arrays have 43 elements; the loops here leave index 0
// alone.
constexpr int LastSlot = 42;
// Posted by the gray selector to itself: the modal loop places a dialog when it shows it, so the
// selector moves to the mouse once it is up.
constexpr std::uint32_t PlaceAtMouseMessage = WM_USER + 35;

// Not every slot needs a check box in the dialog, so callers ask here before they set or read one.
bool HasBox(HWindow D, int N)
{
    return GetDlgItem(D, CheckBase + N) != 0;
}

void PaintFilled(HDc Dc, const Rect& R, TColorRef C)
{
    HGdiObj Brush = CreateSolidBrush(C);
    HGdiObj OldBrush = SelectObject(Dc, Brush);
    HGdiObj OldPen = SelectObject(Dc, GetStockObject(BLACK_PEN));
    Rectangle(Dc, R.left, R.top, R.right, R.bottom);
    // The old pen and brush go back before the delete, since a GDI brush must not be deleted while
    // it is selected. The pen is a stock object and needs no delete.
    SelectObject(Dc, OldPen);
    SelectObject(Dc, OldBrush);
    DeleteObject(Brush);
}

} // namespace

int GrayMapCellLevel(int Column, int Row)
{
    // Levels rise by 4 down a column, then go on at the top of the next: column 2, row 3 gives 4 *
    // 19 = 76. The last cell gives 4 * 63 = 252, so full white, 255, cannot be picked.
    return 4 * (8 * Column + Row);
}

// The device is borrowed, not owned: the caller must keep it alive until the dialog has ended. It
// may be null, and then swatches are painted in their exact colour.
TPrintLayersDialog::TPrintLayersDialog(Window* Parent, TPrintDevice* PrinterDevice)
    : TBaseDialog(Parent, "SETUP_GRAY")
    , Device(PrinterDevice)
{
    Bind(WM_DRAWITEM, &TPrintLayersDialog::DrawItem);
    for (int N = 1; N <= LastSlot; ++N)
        BindCommand(SwatchBase + N, &TPrintLayersDialog::Swatch);
    BindCommand(AllOffButton, &TPrintLayersDialog::AllOff);
    BindCommand(AllOnButton, &TPrintLayersDialog::AllOn);
    BindCommand(UsedOnButton, &TPrintLayersDialog::UsedOn);
}

void TPrintLayersDialog::SetupWindow()
{
    TBaseDialog::SetupWindow();
    const TPrintPlotOptions& O = *GetPrintPlotOptions();
    for (int N = 1; N <= LastSlot; ++N) {
        const auto I = static_cast<std::size_t>(N);
        WorkingLayerColors[I] = LayersDialogGrayMode ? O.MonochromeLayerColors[I] : O.ColorLayerColors[I];
        if (HasBox(Handle(), N))
            SetParamCheck(Handle(), CheckBase + N, O.CompositePrintLayers[I] != 0);
    }
}

void TPrintLayersDialog::DrawItem(Message& Msg)
{
    const auto* Item = reinterpret_cast<const DrawItemInfo*>(Msg.lparam);
    if (!Item || !Item->Dc)
        return;
    const int N = Item->CtlID - SwatchBase;
    if (N < 1 || N > LastSlot)
        return;
    TColorRef C = WorkingLayerColors[static_cast<std::size_t>(N)];
    // Only the painted colour goes through the device; the working array keeps the colour as
    // picked.
    if (!LayersDialogGrayMode && Device)
        C = Device->NearestColor(C);
    PaintFilled(Item->Dc, Item->ItemRect, C);
}

void TPrintLayersDialog::Swatch(Message& Msg)
{
    const int N = LoWord(Msg.wparam) - SwatchBase;
    const int Code = HiWord(Msg.wparam);
    if (N < 1 || N > LastSlot)
        return;
    if (Code == BN_CLICKED || Code == BN_DOUBLECLICKED) {
        CurrentSwatch = N;
        // The gray selector has the main frame as its parent, not this dialog, so this dialog is
        // disabled by hand while a selector is up and takes the focus back afterwards.
        EnableWindow(Handle(), false);
        if (LayersDialogGrayMode)
            RunGrayMap();
        else
            RunColorSelectDialog(WorkingLayerColors[static_cast<std::size_t>(N)]);
        EnableWindow(Handle(), true);
        SetFocus(Handle());
    }
    // The swatch is owner-drawn and shows a new colour only when repainted. The background needs
    // no erasing because the fill covers the whole item.
    if (HWindow S = GetDlgItem(Handle(), SwatchBase + N))
        InvalidateRect(S, nullptr, false);
}

void TPrintLayersDialog::SetAll(bool On)
{
    for (int N = 1; N <= LastSlot; ++N)
        if (HasBox(Handle(), N))
            SetParamCheck(Handle(), CheckBase + N, On);
}

void TPrintLayersDialog::AllOff(Message&)
{
    SetAll(false);
}

void TPrintLayersDialog::AllOn(Message&)
{
    SetAll(true);
}

void TPrintLayersDialog::UsedOn(Message&)
{
    // Everything is unchecked first, so layers not in use end up off whatever their state was
    // before.
    SetAll(false);
    RecalcBoardExtents();
    for (int N = 1; N <= LastSlot; ++N)
        if (HasBox(Handle(), N) && IsLayerInUse(N))
            SetParamCheck(Handle(), CheckBase + N, true);
}

void TPrintLayersDialog::Ok(Message& Msg)
{
    // The boxes are read before the base class handles OK, as they may be gone once the dialog
    // closes. -1 marks a slot without a box, whose stored print flag is then kept.
    std::array<int, LastSlot + 1> Boxes {};
    for (int N = 1; N <= LastSlot; ++N)
        Boxes[static_cast<std::size_t>(N)]
            = HasBox(Handle(), N) ? (IsDlgButtonChecked(Handle(), CheckBase + N) == BST_CHECKED) : -1;
    TBaseDialog::Ok(Msg);
    TPrintPlotOptions& O = *GetPrintPlotOptions();
    for (int N = 1; N <= LastSlot; ++N) {
        const auto I = static_cast<std::size_t>(N);
        (LayersDialogGrayMode ? O.MonochromeLayerColors : O.ColorLayerColors)[I] = WorkingLayerColors[I];
        if (Boxes[I] >= 0)
            O.CompositePrintLayers[I] = static_cast<std::uint8_t>(Boxes[I]);
    }
}

TGrayMapDialog::TGrayMapDialog(Window* Parent)
    : TBaseDialog(Parent, "GRAY_MAP")
{
    Bind(WM_DRAWITEM, &TGrayMapDialog::DrawItem);
    BindCommand(GrayGrid, &TGrayMapDialog::Grid);
    Bind(PlaceAtMouseMessage, &TGrayMapDialog::PlaceAtMouse);
}

// Opens at the mouse, turned back over it where it would leave the screen.
void TGrayMapDialog::SetupWindow()
{
    TBaseDialog::SetupWindow();
    // Forgets the pick of an earlier run, so closing without a choice changes no swatch.
    SelectedGray = -1;
    PostMessage(Handle(), PlaceAtMouseMessage, 0, 0);
}

void TGrayMapDialog::PlaceAtMouse(Message&)
{
    Point P;
    GetCursorPos(P);
    Rect R;
    GetWindowRect(Handle(), R);
    // On a screen 1920 wide, a dialog 300 wide opened at x = 1800 would end at 2100, so it moves
    // left by its width to 1500.
    int X = P.x, Y = P.y;
    if (X + R.Width() > GetSystemMetrics(SM_CXSCREEN))
        X -= R.Width();
    if (Y + R.Height() > GetSystemMetrics(SM_CYSCREEN))
        Y -= R.Height();
    MoveWindow(Handle(), X, Y, R.Width(), R.Height(), false);
}

void TGrayMapDialog::DrawItem(Message& Msg)
{
    const auto* Item = reinterpret_cast<const DrawItemInfo*>(Msg.lparam);
    if (!Item || !Item->Dc || Item->CtlID != GrayGrid)
        return;
    const Rect& A = Item->ItemRect;
    // Fractional cell sizes spread the leftover pixels over the grid. With a width of 100 a cell
    // is 12.5 wide: column 0 runs from 0 to 12 and column 1 from 13 to 24.
    const double CW = A.Width() / 8.0, CH = A.Height() / 8.0;
    for (int C = 0; C < 8; ++C)
        for (int R = 0; R < 8; ++R) {
            const int G = GrayMapCellLevel(C, R);
            const Rect Cell { A.left + int(std::lround(C * CW)), A.top + int(std::lround(R * CH)),
                A.left + int(std::lround(C * CW + CW - 1)), A.top + int(std::lround(R * CH + CH - 1)) };
            PaintFilled(Item->Dc, Cell, MakeRgb(G, G, G));
        }
}

void TGrayMapDialog::Grid(Message& Msg)
{
    const int Code = HiWord(Msg.wparam);
    if (Code != BN_CLICKED && Code != BN_DOUBLECLICKED)
        return;
    Point P;
    // The mouse position and the grid's window rectangle are both in screen coordinates, so they
    // can be subtracted directly.
    GetCursorPos(P);
    Rect R;
    GetWindowRect(GetDlgItem(Handle(), GrayGrid), R);
    // An empty grid would make the divisions below divide by zero.
    if (R.Width() <= 0 || R.Height() <= 0)
        return;
    // In a grid 160 wide, a click 50 from the left gives 400 / 160 = 2, the third column. The
    // clamp keeps a mouse position outside the grid within the cells.
    const int C = std::clamp(8 * (P.x - R.left) / R.Width(), 0, 7);
    const int Row = std::clamp(8 * (P.y - R.top) / R.Height(), 0, 7);
    SelectedGray = GrayMapCellLevel(C, Row);
    TBaseDialog::Ok(Msg);
}

void TGrayMapDialog::Cancel(Message& Msg)
{
    SelectedGray = -1;
    TBaseDialog::Cancel(Msg);
}

bool RunCompositeColorLayers(TPrintDevice* PrinterDevice)
{
    LayersDialogGrayMode = false;
    return RunModalDialog(new TPrintLayersDialog(MainFrameWindow(), PrinterDevice)) == IDOK;
}

bool RunCompositeGrayLayers()
{
    LayersDialogGrayMode = true;
    return RunModalDialog(new TPrintLayersDialog(MainFrameWindow(), nullptr)) == IDOK;
}

void RunGrayMap()
{
    RunModalDialog(new TGrayMapDialog(MainFrameWindow()));
    // The dialog's result is not needed: the level is -1 unless a cell was picked. The range test
    // guards the array index.
    if (SelectedGray >= 0 && CurrentSwatch >= 1 && CurrentSwatch <= LastSlot)
        WorkingLayerColors[static_cast<std::size_t>(CurrentSwatch)] = MakeRgb(SelectedGray, SelectedGray, SelectedGray);
}
