// The print job and its page layout.
#include "output/print/print_job.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/extents.h"
#include "model/settings_records.h"
#include "model/units.h"
#include "netlist/unroute.h"
#include "output/print/print_drawing.h"
#include "output/print/print_primitives.h"
#include "output/print/print_progress.h"
#include "output/statistics/special_strings.h"
#include "output/walk/drill_legend.h"
#include "output/walk/plot_walk.h"
#include "services/confirmations.h"
#include "services/services.h"
#include "services/texts.h"

#include <algorithm>
#include <cmath>

// Runs a print from opening the printer until the board and its view are put back. RunPrintJob
// measures the board, has SetUpPrintPage work out how many board mils a page holds, then hands
// over to one of three layouts: composite tiles, panels, or tiles per plot. The layouts share
// PrintLayout and set the page origin and clip rectangle ahead of a walk, which draws through the
// installed print callbacks. A page goes through BeginPrintPage, the walk and NextPrintPage in
// that order. Failure to begin or end a page sets AbortRequested, which stops the loops and makes
// EndPrintDoc abandon the document.
TPrintJobHooks PrintJobHooks;
TPrintLayout PrintLayout;
std::string PrintDocName;

namespace {

// Limits for the user's scale and for both correction factors; the scale worked out by
// scale-to-fit is not held to them.
constexpr double MinScale = 0.1, MaxScale = 10.0;
constexpr int LastCompositeLayer = 34;

std::int32_t Round32(double V)
{
    return static_cast<std::int32_t>(std::lround(V));
}

TCoord Mil(std::int32_t M)
{
    return MilToUnits(M);
}

std::string PageText()
{
    return std::to_string(PrintLayout.PageNumber);
}

void ShowPage(std::int32_t Total)
{
    ShowPrintPage(PageText() + " of " + std::to_string(Total));
}

bool IsDrillDrawing(int Code)
{
    return Code >= pc_DrillDrawing && Code <= pc_LastDrillDrawing;
}

void ZoomTo(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
{
    if (PrintJobHooks.ZoomTo)
        PrintJobHooks.ZoomTo(X1, Y1, X2, Y2);
}

void ClearWindow()
{
    if (PrintJobHooks.ClearBoardWindow)
        PrintJobHooks.ClearBoardWindow();
}

void EnableMain(bool On)
{
    if (PrintJobHooks.EnableMainWindow)
        PrintJobHooks.EnableMainWindow(On);
}

// True means carry on. With no hook installed, the abort flag is polled here instead, so the job
// can still be stopped between pages.
bool AbortProc()
{
    if (PrintJobHooks.AbortProc)
        return PrintJobHooks.AbortProc();
    PollAbort();
    return !AbortRequested;
}

bool StartPrintDoc()
{
    PrintLayout.PageNumber = 0;
    PrintLayout.DocumentStarted = PrinterDC && PrinterDC->StartDoc(PrintDocName);
    return PrintLayout.DocumentStarted;
}

// The page set-up runs again for each page, before StartPage. On false no page is open, and the
// callers turn that into an abort.
bool BeginPrintPage()
{
    SetUpPrintPage();
    ResetDrawingObjects();
    if (!PrinterDC || !PrinterDC->StartPage())
        return false;
    // Wide lines get round caps and joins on a PostScript printer too.
    if (IsPostScriptDevice())
        PrinterDC->PassThrough(" 1 setlinecap 1 setlinejoin ");
    return true;
}

bool NextPrintPage()
{
    const bool Ended = PrinterDC && PrinterDC->EndPage();
    // AbortProc stands first so that it still runs when EndPage has failed; either one answering
    // false stops the job.
    return AbortProc() && Ended;
}

// Also runs when the document could not be started: DocumentStarted then skips the EndDoc or
// AbortDoc call, but the main window, progress window and device context are still dealt with.
void EndPrintDoc()
{
    RefreshPrintCounters();
    if (PrinterDC && PrintLayout.DocumentStarted) {
        if (AbortRequested)
            PrinterDC->AbortDoc();
        else
            PrinterDC->EndDoc();
    }
    PrintLayout.DocumentStarted = false;
    EnableMain(true);
    ClosePrintProgress();
    DeletePrinterDC();
}

// For drill drawings the hole table is emptied before each walk, so an earlier plot or tile adds
// nothing to it, and the legends come after the walk.
void WalkDrillAware(int Code)
{
    PlotMirrorActive = IsPlotMirrored(Code);
    if (IsDrillDrawing(Code)) {
        ClearHoleSizeTable();
        WalkFinalPlot(static_cast<TPlotCode>(Code));
        DrawDrillLegends(true);
    } else {
        WalkFinalPlot(static_cast<TPlotCode>(Code));
    }
}

// Places several whole plots on one sheet, left to right and then row by row. The board stays
// where it is; only the page origin changes from plot to plot.
void PrintPanelPages()
{
    TPrintLayout& L = PrintLayout;
    const TBoard& B = *CurrentBoard;
    PanelMode = true;
    // A panel shows the whole board, so the clip rectangle is the board's own extents and serves
    // for all plots.
    PageClipRect = { B.ExtentX1, B.ExtentY1, B.ExtentX2, B.ExtentY2 };
    const std::int32_t Border = UnitsToWholeMil(GetPrintPlotOptions()->PrintBorder);
    const std::int32_t PanelW = std::max(L.BoardWidthMil + 2 * Border, 1);
    const std::int32_t PanelH = std::max(L.BoardHeightMil + 2 * Border, 1);
    L.Columns = std::max(L.PageWidthMil / PanelW, 1);
    L.Rows = std::max(L.PageHeightMil / PanelH, 1);
    // Half the space between neighbours, shared out evenly. With a page of 10000, a board of 3000
    // and a border of 100, three columns fit and the gap is (10000 - 9000) / 6 = 166.
    L.GapX = (L.PageWidthMil - L.Columns * L.BoardWidthMil) / (2 * L.Columns);
    L.GapY = (L.PageHeightMil - L.Rows * L.BoardHeightMil) / (2 * L.Rows);
    const std::int32_t Pages = CeilDiv(EnabledPlotCount(), L.Columns * L.Rows);
    ZoomTo(0, 0, Mil(L.PageWidthMil + 100), Mil(L.PageHeightMil + 100));
    ClearWindow();
    PrepareOutputLists(true, IsPlotterDevice());
    EnableMain(false);
    OpenPrintProgress();
    // Starting at the far corner makes the first enabled plot overflow both the row and the page,
    // so the first page is begun by the same code as later ones.
    std::int32_t X = L.PageWidthMil, Y = L.PageHeightMil;
    bool Started = false;
    for (int Code = FirstPlotCode; Code <= LastPlotCode && !AbortRequested; ++Code) {
        if (!IsPlotEnabled(Code))
            continue;
        ResetPrintCounters();
        X += L.BoardWidthMil + 2 * L.GapX;
        // With the figures above X runs 166, 3498, 6830; the last panel ends at 6830 + 3000 + 166
        // = 9996 and fits, while a fourth would start at 10162 and wraps to a new row.
        if (X + L.BoardWidthMil + L.GapX > L.PageWidthMil) {
            X = L.GapX;
            Y += L.BoardHeightMil + 2 * L.GapY;
            if (Y + L.BoardHeightMil + L.GapY > L.PageHeightMil) {
                ClearWindow();
                ++L.PageNumber;
                ShowPage(Pages);
                // Started is still false for the first page, as there is no earlier page to end.
                if (Started && !NextPrintPage())
                    AbortRequested = true;
                Y = L.GapY;
                if (!AbortRequested && !BeginPrintPage())
                    AbortRequested = true;
                Started = true;
            }
        }
        ShowPrintItem(GetPlotLayerName(Code));
        if (AbortRequested)
            break;
        // The origin is the board position that falls on the page corner, so the board's lower
        // extent lands X, Y mils into the page.
        PageOriginX = B.ExtentX1 - Mil(X);
        PageOriginY = B.ExtentY1 - Mil(Y);
        SetPlotOffset(-PageOriginX, -PageOriginY);
        WalkDrillAware(Code);
    }
    // The loop ends a page only when the next one begins, so the last page is ended here.
    if (Started && !AbortRequested && !NextPrintPage())
        AbortRequested = true;
    RestoreOutputLists();
}

// The tile grid of separate and composite pages; moves the board so that it sits centred on it.
void LayOutTiles(TCoord& MovedX, TCoord& MovedY)
{
    TPrintLayout& L = PrintLayout;
    PanelMode = false;
    SetPlotOffset(0, 0);
    // Page sizes are held in board mils, so dividing by the scale makes the overlap 500 mils
    // across and 1000 mils down on paper at any scale.
    L.OverlapX = Round32(500 / L.ScaleX);
    L.OverlapY = Round32(1000 / L.ScaleY);
    auto Tiles = [](std::int32_t Board, std::int32_t Page, std::int32_t& Overlap) {
        // The first count ignores the overlap; if one page is enough, the overlap becomes 0.
        // Otherwise each page advances by its size less the overlap: a board of 15600 on pages of
        // 8000 with overlap 500 first gives 2, then CeilDiv(15600, 7500) = 3, as two pages would
        // cover only 15500.
        std::int32_t N = CeilDiv(Board, Page);
        if (N > 1)
            N = CeilDiv(Board, std::max(Page - Overlap, 1));
        else
            Overlap = 0;
        return std::max(N, 1);
    };
    L.PagesAcross = Tiles(L.BoardWidthMil, L.PageWidthMil, L.OverlapX);
    L.PagesDown = Tiles(L.BoardHeightMil, L.PageHeightMil, L.OverlapY);
    const std::int32_t W = L.PagesAcross * L.PageWidthMil - (L.PagesAcross - 1) * L.OverlapX;
    const std::int32_t H = L.PagesDown * L.PageHeightMil - (L.PagesDown - 1) * L.OverlapY;
    L.MarginX = (W - L.BoardWidthMil) / 2;
    L.MarginY = (H - L.BoardHeightMil) / 2;
    // Returned to the caller, which must shift the board back by the same amounts after printing.
    MovedX = Mil(L.MarginX) - CurrentBoard->ExtentX1;
    MovedY = Mil(L.MarginY) - CurrentBoard->ExtentY1;
    ShiftBoardForOutput(MovedX, MovedY);
    ZoomTo(0, 0, Mil(W), Mil(H));
    ClearWindow();
}

// Neighbouring tiles start one page less the overlap apart. It uses the grid and page size in
// PrintLayout, so LayOutTiles must have run.
void SetTilePage(std::int32_t TX, std::int32_t TY)
{
    const TPrintLayout& L = PrintLayout;
    PageOriginX = Mil(TX * (L.PageWidthMil - L.OverlapX));
    PageOriginY = Mil(TY * (L.PageHeightMil - L.OverlapY));
    const TCoord PW = Mil(L.PageWidthMil), PH = Mil(L.PageHeightMil);
    // The clip area reaches a quarter page beyond each edge: a page 8000 wide at origin 0 accepts
    // -2000 to 10000.
    PageClipRect = { PageOriginX - PW / 4, PageOriginY - PH / 4, PageOriginX + PW + PW / 4, PageOriginY + PH + PH / 4 };
}

// Prints all tiles of one plot before going on to the next, with the board shifted meanwhile.
void PrintSeparatePages()
{
    TPrintLayout& L = PrintLayout;
    TCoord MovedX = 0, MovedY = 0;
    LayOutTiles(MovedX, MovedY);
    const std::int32_t N = EnabledPlotCount();
    PrepareOutputLists(true, IsPlotterDevice());
    EnableMain(false);
    OpenPrintProgress();
    const std::int32_t Total = L.PagesAcross * L.PagesDown * N;
    for (int Code = FirstPlotCode; Code <= LastPlotCode && !AbortRequested; ++Code) {
        if (!IsPlotEnabled(Code))
            continue;
        ResetPrintCounters();
        for (std::int32_t TX = 0; TX < L.PagesAcross && !AbortRequested; ++TX)
            for (std::int32_t TY = 0; TY < L.PagesDown && !AbortRequested; ++TY) {
                SetTilePage(TX, TY);
                ++L.PageNumber;
                ShowPage(Total);
                ShowPrintItem(GetPlotLayerName(Code));
                if (!BeginPrintPage()) {
                    AbortRequested = true;
                    break;
                }
                WalkDrillAware(Code);
                if (!NextPrintPage())
                    AbortRequested = true;
            }
    }
    // RestoreOutputLists stands first so that it runs even after an abort. The result is kept
    // across the shift and stored again, because EndPrintDoc reads the flag to choose between
    // ending and aborting.
    const bool Aborted = RestoreOutputLists() || AbortRequested;
    ShiftBoardForOutput(-MovedX, -MovedY);
    AbortRequested = Aborted;
}

// Draws one full composite page: the enabled layers in number order, then components and vias, and
// the ratsnest last if it is enabled.
void WalkCompositePrint()
{
    const TPrintPlotOptions& O = *GetPrintPlotOptions();
    for (int N = 1; N <= LastCompositeLayer && !AbortRequested; ++N) {
        if (!O.CompositePrintLayers[static_cast<std::size_t>(N)])
            continue;
        ShowPrintItem(GetLayerName(N));
        PlotMirrorActive = false;
        if (N == DrillDrawingLayer)
            ClearHoleSizeTable();
        WalkCompositeLayer(static_cast<TLayer>(N));
    }
    PlotMirrorActive = false;
    ShowPrintItem("Components");
    WalkCompositeComponents();
    ShowPrintItem("Vias");
    WalkCompositeVias();
    if (O.CompositePrintLayers[RatsnestSlot] && !AbortRequested) {
        ShowPrintItem(GetLayerName(RatsnestSlot));
        ForEachConnection(PrintConnection);
    }
}

// Like the separate pages, but a tile carries all enabled layers at once, so the page total is
// just the size of the grid.
void PrintCompositePages()
{
    TPrintLayout& L = PrintLayout;
    TCoord MovedX = 0, MovedY = 0;
    LayOutTiles(MovedX, MovedY);
    std::array<bool, LastLayer + 1> Enables {};
    const TPrintPlotOptions& O = *GetPrintPlotOptions();
    for (int N = FirstLayer; N <= LastLayer; ++N)
        Enables[static_cast<std::size_t>(N)] = O.CompositePrintLayers[static_cast<std::size_t>(N)] != 0;
    // The enables are handed over before the output lists are prepared and the walk begins.
    SetCompositeLayerEnables(Enables);
    PrepareOutputLists(false, IsPlotterDevice());
    EnableMain(false);
    OpenPrintProgress();
    ShowPrintItem("Composite");
    const std::int32_t Total = L.PagesAcross * L.PagesDown;
    for (std::int32_t TX = 0; TX < L.PagesAcross && !AbortRequested; ++TX)
        for (std::int32_t TY = 0; TY < L.PagesDown && !AbortRequested; ++TY) {
            SetTilePage(TX, TY);
            ++L.PageNumber;
            ShowPage(Total);
            if (!BeginPrintPage()) {
                AbortRequested = true;
                break;
            }
            WalkCompositePrint();
            if (!NextPrintPage())
                AbortRequested = true;
        }
    const bool Aborted = RestoreOutputLists() || AbortRequested;
    ShiftBoardForOutput(-MovedX, -MovedY);
    AbortRequested = Aborted;
}

} // namespace

// Rounds up for non-negative A: CeilDiv(7, 3) is 3 and CeilDiv(6, 3) is 2. A divisor of zero or
// less returns A instead of dividing.
std::int32_t CeilDiv(std::int32_t A, std::int32_t B)
{
    return B <= 0 ? A : (A + B - 1) / B;
}

// Works from the device's physical size each time, so repeated calls do not apply the scale twice.
// It also writes to the board's options: an unusable correction becomes 1, and scale-to-fit sets
// the border to 0.
void SetUpPrintPage()
{
    TPrintLayout& L = PrintLayout;
    TPrintPlotOptions& O = *GetPrintPlotOptions();
    ResetDrawingObjects();
    if (!PrinterDC)
        return;
    const int HRes = PrinterDC->HorzRes(), VRes = PrinterDC->VertRes();
    L.PageWidthMil = Round32(PrinterDC->HorzSizeMm() * 39.37);
    L.PageHeightMil = Round32(PrinterDC->VertSizeMm() * 39.37);
    // The finite test is needed because std::clamp would let a NaN through.
    double S = std::clamp(std::isfinite(O.PrintScale) ? O.PrintScale : 1.0, MinScale, MaxScale);
    if (O.PrintXCorrect == 0 || !std::isfinite(O.PrintXCorrect))
        O.PrintXCorrect = 1.0;
    if (O.PrintYCorrect == 0 || !std::isfinite(O.PrintYCorrect))
        O.PrintYCorrect = 1.0;
    // The corrections are calibration factors near 1; held in the scale's range so no page degenerates.
    const double CX = std::clamp(O.PrintXCorrect, MinScale, MaxScale);
    const double CY = std::clamp(O.PrintYCorrect, MinScale, MaxScale);
    if (O.PrintScaleToFit) {
        O.PrintBorder = 0;
        double RX = L.PageWidthMil > 0 ? double(L.BoardWidthMil) / L.PageWidthMil : 0.1;
        double RY = L.PageHeightMil > 0 ? double(L.BoardHeightMil) / L.PageHeightMil : 0.1;
        // A board with no width or height would otherwise lead to a division by zero below.
        if (RX == 0)
            RX = 0.1;
        if (RY == 0)
            RY = 0.1;
        // The tighter direction decides. A board of 4000 by 2000 on a page of 8000 by 10000 gives
        // ratios 0.5 and 0.2, so S is 2; dividing by the larger correction keeps both directions
        // within the page, and 0.95 leaves some room, giving 1.9.
        S = RY >= RX ? 1.0 / RY : 1.0 / RX;
        S = CY >= CX ? S / CY : S / CX;
        S *= 0.95;
    }
    L.ScaleX = S * CX;
    L.ScaleY = S * CY;
    // From here on the page size means the board mils a page covers: 8000 mils of paper at scale
    // 1.9 hold 4211.
    L.PageWidthMil = std::max(Round32(L.PageWidthMil / L.ScaleX), 1);
    L.PageHeightMil = std::max(Round32(L.PageHeightMil / L.ScaleY), 1);
    // Only the longer side matters for the unit limit. A page of 40000 by 30000 gets 40000 / 32000
    // = 1.25 mils per unit and so measures 32000 by 24000 units.
    PrintUnitFactor = 1.0;
    if (L.PageWidthMil > L.PageHeightMil && L.PageWidthMil > DeviceUnitLimit)
        PrintUnitFactor = L.PageWidthMil / double(DeviceUnitLimit);
    if (L.PageWidthMil <= L.PageHeightMil && L.PageHeightMil > DeviceUnitLimit)
        PrintUnitFactor = L.PageHeightMil / double(DeviceUnitLimit);
    // Logical and device sizes are both halved, which leaves their ratio as it was apart from
    // rounding. The vertical device size is negated and paired with VRes, so that y runs up from
    // the bottom edge.
    PrinterDC->SetMapping(Round32(L.PageWidthMil / PrintUnitFactor) / 2, Round32(L.PageHeightMil / PrintUnitFactor) / 2,
        HRes / 2, -(VRes / 2), 0, VRes);
}

// Does nothing without a board or print options. Once the printer is open, all paths lead through
// the restoring steps at the end.
void RunPrintJob(bool Composite)
{
    if (!CurrentBoard || !GetPrintPlotOptions())
        return;
    TPrintLayout& L = PrintLayout;
    L = TPrintLayout {};
    const TArtworkOptions* Art = GetArtworkOptions();
    HoleSizeCapacity = static_cast<std::int16_t>(HoleSizeCapacityForKind(Art ? Art->DrillSymbolKind : 0));
    // The view is noted before anything changes, as the layouts zoom the board window to the
    // printed area.
    const TCoord ViewX1 = GetBoardViewX1(), ViewY1 = GetBoardViewY1(), ViewX2 = GetBoardViewX2(),
                 ViewY2 = GetBoardViewY2();
    TCoord CenterX = 0, CenterY = 0;
    GetBoardViewCenter(CenterX, CenterY);
    const double Zoom = GetBoardZoom();
    PrintDocName = "KDX " + GetBoardTitle();
    if (!CreatePrinterDC()) {
        ShowNoPrinterError();
        return;
    }
    UpdateBoardExtents();
    const TBoard& B = *CurrentBoard;
    L.BoardWidthMil = Round32(UnitsToMil(B.ExtentX2 - B.ExtentX1));
    L.BoardHeightMil = Round32(UnitsToMil(B.ExtentY2 - B.ExtentY1));
    RefreshSpecialStringCounts();
    InstallPlotCallbacks(PrintArc, PrintFill, PrintPad, PrintString, PrintTrack, PrintVia);
    // Needed before the first page too, since the choice of panels and the tile grid depend on the
    // page size.
    SetUpPrintPage();
    const TPrintPlotOptions& O = *GetPrintPlotOptions();
    // Only composite type 0 uses the layer colours, and a device with two colours or fewer takes
    // the monochrome set. Other composites and final artwork print in black.
    if (Composite && O.PrintCompositeType == 0) {
        const bool Colour = PrinterDC->NumColors() > 2;
        for (int N = 1; N <= 42; ++N)
            WorkColors[static_cast<std::size_t>(N)] = Colour ? O.ColorLayerColors[static_cast<std::size_t>(N)]
                                                             : O.MonochromeLayerColors[static_cast<std::size_t>(N)];
    } else {
        WorkColors.fill(MakeRgb(0, 0, 0));
    }
    RemoveDuplicatePrimitives();
    if (StartPrintDoc() && !AbortRequested) {
        if (Composite) {
            PrintCompositePages();
        } else {
            // Read after the page set-up, which may have set the border to 0.
            const std::int32_t Border = UnitsToWholeMil(O.PrintBorder);
            const std::int32_t PanelW = L.BoardWidthMil + 2 * Border, PanelH = L.BoardHeightMil + 2 * Border;
            // Panels need one bordered board to fit the page in both directions; otherwise the
            // batch falls back to separate pages.
            L.Panels = O.PrintBatchType == 1 && PanelW <= L.PageWidthMil && PanelH <= L.PageHeightMil;
            if (L.Panels)
                PrintPanelPages();
            else
                PrintSeparatePages();
        }
    }
    EndPrintDoc();
    // Cleared only after EndPrintDoc has read it, so an abort does not carry over into the next
    // job.
    AbortRequested = false;
    ReindexTracksAndVias();
    RestoreDuplicatePrimitives();
    // Measured again now that the duplicates taken out for printing are back and the board has
    // returned to its place.
    UpdateBoardExtents();
    SetBoardViewArea(ViewX1, ViewY1, ViewX2, ViewY2);
    SetBoardViewCenterX(CenterX);
    SetBoardViewCenterY(CenterY);
    SetBoardZoom(Zoom);
    PlotMirrorActive = false;
    CompositeMode = false;
    if (PrintJobHooks.RefreshBoardWindow)
        PrintJobHooks.RefreshBoardWindow();
}

void PrintComposite()
{
    RunPrintJob(true);
}

void PrintFinalArtwork()
{
    RunPrintJob(false);
}
