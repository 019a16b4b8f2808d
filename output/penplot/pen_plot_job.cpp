// The pen-plot job.
#include "output/penplot/pen_plot_job.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/extents.h"
#include "model/primitive_access.h"
#include "model/primitives.h"
#include "model/settings_records.h"
#include "model/units.h"
#include "netlist/unroute.h"
#include "output/penplot/pen_plot_renderer.h"
#include "output/penplot/plot_output.h"
#include "output/penplot/plotter_commands.h"
#include "output/print/print_job.h"
#include "output/print/print_progress.h"
#include "output/statistics/special_strings.h"
#include "output/walk/drill_legend.h"
#include "output/walk/plot_walk.h"
#include "services/file_helpers.h"
#include "services/rounding.h"
#include "services/services.h"
#include "services/texts.h"

#include <algorithm>
#include <cmath>

// Plots the current board on a pen plotter, either one sheet per enabled plot or a single
// composite sheet. RunPenPlot moves the board to the sheet's border and opens the output; the
// sheet routine then marks primitives with pen numbers in their Index field and goes over the
// artwork once per pen. Board position, view and duplicates are put back at the end. The marks
// must be set before the first pen pass, and a pen counts as present only when its width is above
// zero.
TPenPlotJobHooks PenPlotJobHooks;

namespace {

constexpr int NoPensText = 290;
constexpr int NewSheetText = 63;
constexpr double MinPlotScale = 0.1, MaxPlotScale = 10.0;

const TPrintPlotOptions& Options()
{
    return *GetPrintPlotOptions();
}

TCoord Thickness(int Pen)
{
    return Options().Pens[static_cast<std::size_t>(Pen)].PenWidth;
}

bool AnyPen()
{
    for (int Pen = 1; Pen <= 8; ++Pen)
        if (Thickness(Pen) > 0)
            return true;
    return false;
}

std::uint8_t MarkOf(int Pen)
{
    return Pen < 0 ? NoPenMark : static_cast<std::uint8_t>(Pen);
}

void Mark(TRecordLinks* R, int Pen)
{
    R->Index = static_cast<std::int16_t>(MarkOf(Pen));
}

// A pad carries two pens in its Index: its own in the low byte, that of its relief in the high
// byte. Pens 2 and 5 give 2 + 5 * 256 = 1282. The step through uint16_t keeps all 16 bits when the
// high byte makes the signed value negative.
void MarkPad(TPad* P, int Pen, int ReliefPen)
{
    P->Index = static_cast<std::int16_t>(static_cast<std::uint16_t>(MarkOf(Pen) | (MarkOf(ReliefPen) << 8)));
}

// The shorter side limits the pen, and the corners may come in either order. A fill of 100 by 30
// is treated as 30 wide.
TCoord FillWidth(const TFill* F)
{
    return std::min(std::abs(F->X2 - F->X1), std::abs(F->Y2 - F->Y1));
}

bool OpenPlotOutput()
{
    const TPrintPlotOptions& O = Options();
    // Port settings up to 3 mean a serial port numbered one higher, so 0 opens port 1; larger
    // values plot to a file. Without a prompt hook, or when the prompt is refused, the job ends
    // here, before the board is shifted.
    if (O.PlotOutputPort <= 3) {
        if (!OpenComPort(O.PlotOutputPort + 1))
            return false;
    } else {
        std::string Name = SetFileExtension(GetBoardTitle(), "PLT");
        if (!PenPlotJobHooks.PromptPlotFileName || !PenPlotJobHooks.PromptPlotFileName(Name))
            return false;
        PlotFileName = Name;
        OpenPlotFile();
    }
    SetPlotterLanguage(O.PlotLanguage);
    // Kept within the range the print scale has; a damaged value plots at 1.
    const auto Clamped = [](double V) { return std::isfinite(V) ? std::clamp(V, MinPlotScale, MaxPlotScale) : 1.0; };
    const double Scale = Clamped(O.PlotScale);
    // The scale and each axis correction are clamped separately, so their product can lie outside
    // the range of either: 10 times 10 gives 100.
    SetPlotScales(Scale * Clamped(O.PlotXCorrect), Scale * Clamped(O.PlotYCorrect));
    SetPlotShift(O.PlotXOffset, O.PlotYOffset);
    return true;
}

void ZoomAndClear()
{
    if (PrintJobHooks.ZoomTo)
        PrintJobHooks.ZoomTo(GetBoardExtentX1(), GetBoardExtentY1(), GetBoardExtentX2(), GetBoardExtentY2());
    if (PrintJobHooks.ClearBoardWindow)
        PrintJobHooks.ClearBoardWindow();
}

// The sheet routines disable the main window once their lists are ready; RunPenPlot enables it
// again after the output is closed, also after a stop.
void EnableMain(bool Enable)
{
    if (PrintJobHooks.EnableMainWindow)
        PrintJobHooks.EnableMainWindow(Enable);
}

// Writes one sheet per enabled plot code, with pens chosen by line width. Each sheet is walked in
// full once per pen, so a pen is picked up only once for the artwork instead of at every change of
// width.
void FinalSheets()
{
    AssignPensByWidth();
    ZoomAndClear();
    const int Total = EnabledPlotCount();
    PrepareOutputLists(true, true);
    EnableMain(false);
    int Sheet = 0;
    for (int Code = FirstPlotCode; Code <= LastPlotCode && !AbortRequested; ++Code) {
        if (!IsPlotEnabled(Code))
            continue;
        // Cancelling skips this sheet only, and the loop goes on to the next code. The sheet
        // number is not advanced, so with three plots and the first one refused, the others show
        // as 1 of 3 and 2 of 3.
        if (Options().PlotWaitBetweenSheets && MessageOkCancel(NewSheetText) != id_Ok)
            continue;
        ResetPrintCounters();
        if (PrintJobHooks.ClearBoardWindow)
            PrintJobHooks.ClearBoardWindow();
        ++Sheet;
        ShowPrintPage(std::to_string(Sheet) + " of " + std::to_string(Total));
        ShowPrintItem(GetPlotLayerName(Code));
        SetPlotOffset(0, 0);
        PlotMirrorActive = IsPlotMirrored(Code);
        const bool Drill = Code >= pc_DrillDrawing && Code <= pc_LastDrillDrawing;
        // Cleared once per drill drawing and not per pen, so all pen passes and the legend after
        // them work on the same table.
        if (Drill)
            ClearHoleSizeTable();
        for (int Pen = 1; Pen <= 8 && !AbortRequested; ++Pen)
            if (Thickness(Pen) > 0) {
                SelectPlotPen(Pen);
                WalkFinalPlot(static_cast<TPlotCode>(Code));
            }
        if (Drill && !AbortRequested) {
            // The legend is drawn once, after all pen passes, with the lowest-numbered pen that
            // has a width.
            for (int Pen = 1; Pen <= 8; ++Pen)
                if (Thickness(Pen) > 0) {
                    SelectPlotPen(Pen);
                    LegendPenIndex = static_cast<std::int16_t>(Pen);
                    DrawDrillLegends(true);
                    break;
                }
        }
        PlotterEnd();
    }
    RestoreOutputLists();
}

// Draws all chosen layers on one sheet, with pens chosen by layer. For each pen it goes through
// the layers, then the components, the vias and, for one pen, the connections.
void CompositeSheet()
{
    AssignPensByLayer();
    ZoomAndClear();
    CompositeMode = true;
    PrepareOutputLists(false, true);
    EnableMain(false);
    if (!AbortRequested) {
        SetPlotOffset(0, 0);
        ShowPrintPage("1 of 1");
        ShowPrintItem("Composite");
        for (int Pen = 1; Pen <= 8 && !AbortRequested; ++Pen) {
            if (Thickness(Pen) <= 0)
                continue;
            SelectPlotPen(Pen);
            for (int L = 1; L <= LastLayer && !AbortRequested; ++L) {
                // This skips only layers that have no pen at all. A layer assigned to another pen
                // is still walked in this pass, because the pen being plotted is not compared
                // here.
                const int Low = LayerPenOf(L);
                if (Low < 1)
                    continue;
                CompositeLayer = static_cast<TLayer>(L);
                ShowPrintItem(GetLayerName(L));
                PlotMirrorActive = false;
                if (L == DrillDrawingLayer)
                    ClearHoleSizeTable();
                const std::size_t I = static_cast<std::size_t>(L);
                ForEachPadInList(PenPlotPad, OutputPads[I]);
                ForEachTrackInList(PenPlotTrack, OutputTracks[I]);
                ForEachFillInList(PenPlotFill, OutputFills[I]);
                ForEachStringInList(PenPlotString, OutputStrings[I]);
                ForEachArcInList(PenPlotArc, OutputArcs[I]);
            }
            // Components and vias are not tied to one layer of the loop above, so they follow it,
            // once per pen.
            CompositeLayer = MultiLayer;
            ShowPrintItem("Components");
            ForEachComponentInList(
                [](TComponent* C) {
                    ForEachPrimitiveOfComponent(
                        C, PenPlotArc, PenPlotFill, PenPlotPad, PenPlotString, PenPlotTrack, PenPlotVia);
                    if (C->CommentShown && C->CommentString)
                        PenPlotString(C->CommentString);
                    if (C->DesignatorShown && C->DesignatorString)
                        PenPlotString(C->DesignatorString);
                },
                OutputComponents);
            ShowPrintItem("Vias");
            ForEachViaInList(PenPlotVia, OutputVias);
            // Connections get no pen mark, so the pen set for the ratsnest slot decides in which
            // pass they are drawn.
            if (Options().CompositePlotLayers[RatsnestSlot] == Pen) {
                ShowPrintItem(GetLayerName(RatsnestSlot));
                ForEachConnection(PenPlotConnection);
            }
        }
    }
    CompositeMode = false;
    RestoreOutputLists();
}

// Every primitive the pens are chosen for: the free ones, then each component's with its comment
// and designator strings.
template <class TrackF, class ArcF, class FillF, class ViaF, class StringF, class PadF>
void ForEachPlotPrimitive(
    const TrackF& Track, const ArcF& Arc, const FillF& Fill, const ViaF& Via, const StringF& String, const PadF& Pad)
{
    ForEachTrack(Track);
    ForEachArc(Arc);
    ForEachFill(Fill);
    ForEachViaAnyLayer(Via);
    ForEachString(String);
    ForEachPad(Pad);
    ForEachComponent([&](TComponent* C) {
        ForEachPrimitiveOfComponent(C, Arc, Fill, Pad, String, Track, Via);
        // The two strings are marked even when hidden; whether they are shown is tested only when
        // they are plotted.
        if (C->CommentString)
            String(C->CommentString);
        if (C->DesignatorString)
            String(C->DesignatorString);
    });
}

} // namespace

// Picks the widest pen that does not exceed the scaled width, or the thinnest pen when none fits.
// With pens of 10, 20 and 30 mil at scale 1, a width of 25 takes the 20 and a width of 5 takes the
// 10. Of equally wide pens the lowest number wins. The result is 0 only when no pen has a width,
// which RunPenPlot rules out beforehand.
int PenForWidth(TCoord Width)
{
    const TPrintPlotOptions& O = Options();
    const double Scale = std::isfinite(O.PlotScale) ? std::clamp(O.PlotScale, MinPlotScale, MaxPlotScale) : 1.0;
    // The width is rounded to whole mils before scaling and the product again after it: 12.4 mil
    // at scale 1.5 becomes 12, then 18.
    const std::int64_t W = std::llround(Scale * std::round(UnitsToMil(Width)));
    int Best = 0, Thinnest = 0;
    for (int Pen = 1; Pen <= 8; ++Pen) {
        const TCoord T = Thickness(Pen);
        if (T <= 0)
            continue;
        const double Mil = UnitsToMil(T);
        if (Mil <= W && (Best == 0 || Mil > UnitsToMil(Thickness(Best))))
            Best = Pen;
        if (Thinnest == 0 || Mil < UnitsToMil(Thickness(Thinnest)))
            Thinnest = Pen;
    }
    return Best != 0 ? Best : Thinnest;
}

// Only the low byte of the layer's setting holds the pen. Anything outside 1 to 8, or a layer
// outside the slots, gives -1, which MarkOf turns into NoPenMark.
int LayerPenOf(int Layer)
{
    if (Layer < 1 || Layer > LastDisplaySlot)
        return -1;
    const int Low = Options().CompositePlotLayers[static_cast<std::size_t>(Layer)] & 0xFF;
    return Low >= 1 && Low <= 8 ? Low : -1;
}

void AssignPensByWidth()
{
    const auto Pad = [](TPad* P) {
        // The smaller side decides, so a pad of 60 by 20 mil gets the pen for 20. The relief pen
        // follows the gap, independently of the pad's size.
        MarkPad(P, PenForWidth(std::min(GetPadXSizeOnOwnSide(P), GetPadYSizeOnOwnSide(P))), PenForWidth(P->ReliefGap));
    };
    const auto Track = [](TTrack* T) { Mark(T, PenForWidth(T->Width)); };
    const auto Arc = [](TArc* A) { Mark(A, PenForWidth(A->Width)); };
    const auto Fill = [](TFill* F) { Mark(F, PenForWidth(FillWidth(F))); };
    const auto Via = [](TVia* V) { Mark(V, PenForWidth(V->Diameter)); };
    const auto String = [](TStringPrim* S) { Mark(S, PenForWidth(S->LineWidth)); };
    ForEachPlotPrimitive(Track, Arc, Fill, Via, String, Pad);
}

void AssignPensByLayer()
{
    const auto Of = [](TPrimitive* P) { Mark(P, LayerPenOf(P->Layer)); };
    const auto Pad = [](TPad* P) {
        const int Pen = LayerPenOf(P->Layer);
        MarkPad(P, Pen, Pen);
    };
    // A via takes the pen of the first layer it touches that has a setting. Pair 0 tries the
    // multilayer, then top, then bottom; any other pair N tries layers 2N-1 and 2N, so pair 2
    // tries 3 and 4.
    const auto Via = [](TVia* V) {
        const auto Has = [](int L) { return (Options().CompositePlotLayers[static_cast<std::size_t>(L)] & 0xFF) != 0; };
        int Layer = -1;
        if (V->LayerPair == 0) {
            for (int L : { int(MultiLayer), int(TopLayer), int(BottomLayer) })
                if (Has(L)) {
                    Layer = L;
                    break;
                }
        } else {
            for (int L : { 2 * V->LayerPair - 1, 2 * V->LayerPair })
                if (Has(L)) {
                    Layer = L;
                    break;
                }
        }
        Mark(V, Layer < 0 ? -1 : LayerPenOf(Layer));
    };
    const auto Track = [&](TTrack* T) { Of(T); };
    const auto Arc = [&](TArc* A) { Of(A); };
    const auto Fill = [&](TFill* F) { Of(F); };
    const auto String = [&](TStringPrim* S) { Of(S); };
    ForEachPlotPrimitive(Track, Arc, Fill, Via, String, Pad);
}

// The steps nest: what is changed before the output opens is undone on both paths at the end, and
// what is changed after it is undone inside the same block. A new early return after the
// duplicates are removed would leave the board altered.
void RunPenPlot(bool Composite)
{
    if (!CurrentBoard)
        return;
    if (!AnyPen()) {
        ShowErrorById(NoPensText);
        return;
    }
    HoleSizeCapacity = static_cast<std::int16_t>(HoleSizeCapacityForKind(GetArtworkOptions()->DrillSymbolKind));
    // Taken before anything moves, since the board shift and the zoom to the extents disturb the
    // view.
    const TCoord VX1 = GetBoardViewX1(), VY1 = GetBoardViewY1(), VX2 = GetBoardViewX2(), VY2 = GetBoardViewY2();
    const double Zoom = GetBoardZoom();
    TCoord CX = 0, CY = 0;
    GetBoardViewCenter(CX, CY);
    RemoveDuplicatePrimitives();
    UpdateBoardExtents();
    const TCoord Border = Options().PrintBorder;
    // Brings the lower corner of the extents to the border: with X1 at 5000 and a border of 1000
    // the shift is -4000. The extents are updated just before, so that removed duplicates do not
    // count.
    const TCoord ShiftX = Border - GetBoardExtentX1(), ShiftY = Border - GetBoardExtentY1();
    RefreshSpecialStringCounts();
    InstallPlotCallbacks(PenPlotArc, PenPlotFill, PenPlotPad, PenPlotString, PenPlotTrack, PenPlotVia);
    if (OpenPlotOutput()) {
        ShiftBoardForOutput(ShiftX, ShiftY);
        if (PrintJobHooks.RefreshBoardWindow)
            PrintJobHooks.RefreshBoardWindow();
        BuildHoleTable();
        PlotterInit();
        OpenPrintProgress();
        if (Composite)
            CompositeSheet();
        else
            FinalSheets();
        // After a stop the plotter still gets pen-up and park, or it would be left with its pen down.
        const bool Aborted = AbortRequested;
        // The flag has to be down while the closing commands are sent; the earlier stop is
        // remembered in Aborted.
        AbortRequested = false;
        if (Aborted)
            LiftPen();
        PlotterEnd();
        ClosePlotOutput();
        RefreshPrintCounters();
        EnableMain(true);
        ClosePrintProgress();
        AbortRequested = false;
        // The pen marks were written over the Index of tracks and vias, so these are indexed anew.
        ReindexTracksAndVias();
        UpdateBoardExtents();
        // Uses the stored shift negated. Working it out again from the extents would fail, as they
        // now describe the moved board.
        ShiftBoardForOutput(-ShiftX, -ShiftY);
        SetBoardViewArea(VX1, VY1, VX2, VY2);
        SetBoardViewCenterX(CX);
        SetBoardViewCenterY(CY);
        SetBoardZoom(Zoom);
    }
    RestoreDuplicatePrimitives();
    if (PrintJobHooks.RefreshBoardWindow)
        PrintJobHooks.RefreshBoardWindow();
    FreeHoleTable();
}
