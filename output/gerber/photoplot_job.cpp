// The photoplot driver.
#include "output/gerber/photoplot_job.h"

#include "model/board.h"
#include "model/extents.h"
#include "model/settings_records.h"
#include "model/units.h"
#include "netlist/unroute.h"
#include "output/gerber/aperture_match.h"
#include "output/gerber/aperture_table.h"
#include "output/gerber/photoplot_primitives.h"
#include "output/gerber/rs274_writer.h"
#include "output/gerber/status_window.h"
#include "output/statistics/board_statistics.h"
#include "output/statistics/special_strings.h"
#include "output/walk/drill_legend.h"
#include "output/walk/plot_walk.h"
#include "services/services.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr int NothingToPlotText = 292;
constexpr int FilmTooSmallText = 142;
constexpr int BuildingShapeListText = 30;
constexpr int MatchingShapeListText = 214;

struct TRun {
    std::string BaseName;
    TPhotoplotResult* Result = nullptr;
    std::string OpenName;
    bool FileOpen = false;
};
TRun Run;

void OpenFile(const std::string& Name)
{
    SetPlotFileName(Name);
    Run.OpenName = Name;
    Run.FileOpen = OpenGerberOutput(Name);
    if (!Run.FileOpen) {
        Run.Result->Failed.push_back(Name);
        AbortRequested = true;
    }
    ShowGerberFileName(Name);
    ZeroGerberCounters();
    WriteGerberHeader();
}

void EndFile()
{
    if (!Run.FileOpen)
        return;
    Run.FileOpen = false;
    // The file is written whole at its end; a write error is reported once there.
    const bool WasAborted = AbortRequested;
    AbortRequested = false;
    if (EndGerberFile())
        Run.Result->Written.push_back(Run.OpenName);
    else
        Run.Result->Failed.push_back(Run.OpenName);
    AbortRequested = AbortRequested || WasAborted;
}

void SaveApertures(const std::string& Name)
{
    const bool WasAborted = AbortRequested;
    AbortRequested = false;
    if (SaveApertureFile(Name))
        Run.Result->Written.push_back(Name);
    else
        Run.Result->Failed.push_back(Name);
    AbortRequested = AbortRequested || WasAborted;
}

void ResetOutputIndexes()
{
    auto Zero = [](auto* List) {
        for (auto* R = List; R; R = static_cast<decltype(R)>(R->Next))
            R->Index = 0;
    };
    Zero(OutputVias);
    for (int L = 1; L <= LastLayer; ++L) {
        Zero(OutputArcs[L]);
        Zero(OutputFills[L]);
        Zero(OutputPads[L]);
        Zero(OutputStrings[L]);
        Zero(OutputTracks[L]);
    }
    for (TComponent* C = OutputComponents; C; C = static_cast<TComponent*>(C->Next)) {
        C->Index = 0;
        if (C->DesignatorString)
            C->DesignatorString->Index = 0;
        if (C->CommentString)
            C->CommentString->Index = 0;
        Zero(C->ArcList);
        Zero(C->FillList);
        Zero(C->PadList);
        Zero(C->StringList);
        Zero(C->TrackList);
        Zero(C->ViaList);
    }
}

// A plot's primitives are walked once: the walk's calls of the procedures are kept in order, and the
// later D-code passes of the plot replay them instead of walking the board again. The records handed to
// the procedures since the last clearing are kept too, so that only their cached shapes are cleared for
// the next plot.
enum class TCallKind : std::uint8_t { Arc, Fill, Pad, String, Track, Via };
struct TPlotCall {
    TCallKind Kind;
    TPrimitive* Record;
    // The shape the record had found after the first pass; 0 while it has none, when the record is
    // asked again.
    std::int16_t Entry = 0;
};
std::vector<TPlotCall> PlotCalls;
std::vector<TPrimitive*> Touched;
bool KeepCalls = false;

void Keep(TCallKind Kind, TPrimitive* P)
{
    Touched.push_back(P);
    if (KeepCalls)
        PlotCalls.push_back({ Kind, P });
}

void Call(const TPlotCall& C)
{
    switch (C.Kind) {
    case TCallKind::Arc:
        PlotArcPrimitive(static_cast<TArc*>(C.Record));
        break;
    case TCallKind::Fill:
        PlotFill(static_cast<TFill*>(C.Record));
        break;
    case TCallKind::Pad:
        PlotPad(static_cast<TPad*>(C.Record));
        break;
    case TCallKind::String:
        PlotString(static_cast<TStringPrim*>(C.Record));
        break;
    case TCallKind::Track:
        PlotTrack(static_cast<TTrack*>(C.Record));
        break;
    case TCallKind::Via:
        PlotVia(static_cast<TVia*>(C.Record));
        break;
    }
}

void KeptArc(TArc* A)
{
    Keep(TCallKind::Arc, A);
    PlotArcPrimitive(A);
}
void KeptFill(TFill* F)
{
    Keep(TCallKind::Fill, F);
    PlotFill(F);
}
void KeptPad(TPad* P)
{
    Keep(TCallKind::Pad, P);
    PlotPad(P);
}
void KeptString(TStringPrim* S)
{
    Keep(TCallKind::String, S);
    PlotString(S);
}
void KeptTrack(TTrack* T)
{
    Keep(TCallKind::Track, T);
    PlotTrack(T);
}
void KeptVia(TVia* V)
{
    Keep(TCallKind::Via, V);
    PlotVia(V);
}

// The board walk with its calls kept. The drill legends' records live only while they are drawn, so
// they go to the procedures directly.
void WalkKept(int Code, bool KeepOrder)
{
    KeepCalls = KeepOrder;
    InstallPlotCallbacks(KeptArc, KeptFill, KeptPad, KeptString, KeptTrack, KeptVia);
    WalkFinalPlot(static_cast<TPlotCode>(Code));
    InstallPlotCallbacks(PlotArcPrimitive, PlotFill, PlotPad, PlotString, PlotTrack, PlotVia);
    KeepCalls = false;
}

void ClearTouchedShapes()
{
    for (TPrimitive* P : Touched)
        P->Index = 0;
    Touched.clear();
}

void PlotOneCode(int Code, bool Panelize, bool Embedded)
{
    ShowGerberPlotName(PlotCodeName(Code));
    if (!Panelize) {
        OpenFile(Run.BaseName + ".G" + PlotCodeSuffix(Code));
        if (!Embedded)
            SaveApertures(Run.BaseName + ".A" + PlotCodeSuffix(Code));
    }
    const bool DrillDrawing = Code >= pc_DrillDrawing && Code <= pc_LastDrillDrawing;
    if (DrillDrawing && DrillDrawingDCode > 0) {
        ClearHoleSizeTable();
        CurrentDCode = DrillDrawingDCode;
        PlotMirrorActive = IsPlotMirrored(Code);
        WalkKept(Code, false);
        DrawDrillLegends(true);
    }
    ZeroGerberCounters();
    ClearTouchedShapes();
    PlotCalls.clear();
    bool Walked = false;
    for (int D = FirstApertureDCode; D <= LastApertureDCode && !AbortRequested; ++D) {
        if (!UsedDCodes[static_cast<std::size_t>(D)] || (DrillDrawing && D == DrillDrawingDCode))
            continue;
        CurrentDCode = D;
        ShowGerberDCode(D);
        PlotMirrorActive = IsPlotMirrored(Code);
        if (!Walked) {
            WalkKept(Code, true);
            Walked = true;
            for (TPlotCall& C : PlotCalls)
                C.Entry = C.Record->Index;
        } else {
            for (const TPlotCall& C : PlotCalls) {
                if (AbortRequested)
                    break;
                // The procedures pass over a record whose shape has another aperture; so does the replay,
                // without reading the record. A found shape stays found for the whole plot.
                const int I = C.Entry > 0 ? C.Entry : C.Record->Index;
                if (I > 0 && I <= ShapeCount()) {
                    const TApertureShape& E = ShapeList[static_cast<std::size_t>(I - 1)];
                    if (E.DCode != D && E.SecondDCode != D)
                        continue;
                }
                Call(C);
            }
        }
        if (DrillDrawing)
            DrawDrillLegends(false);
    }
    if (!Panelize)
        EndFile();
}

} // namespace

TPhotoplotResult RunPhotoplotFiles(const std::string& BaseNameIn)
{
    TPhotoplotResult Result;
    if (!CurrentBoard || ApertureTableEmpty())
        return Result;
    WarnNonSymmetricalOctagons();
    const TArtworkOptions& Art = *GetArtworkOptions();
    const TGerberOptions& G = *GetGerberOptions();
    HoleSizeCapacity = static_cast<std::int16_t>(HoleSizeCapacityForKind(Art.DrillSymbolKind));
    Run = TRun {};
    Run.Result = &Result;
    Run.BaseName = BaseNameIn.substr(0, std::min<std::size_t>(BaseNameIn.find('.'), 80));
    UpdateBoardExtents();
    const TCoord X1 = CurrentBoard->ExtentX1, Y1 = CurrentBoard->ExtentY1;
    const TCoord W = CurrentBoard->ExtentX2 - X1, H = CurrentBoard->ExtentY2 - Y1;
    ChordStep = 10 * UnitsPerMil;
    MinStrokeWidth = SmallestSquareApertureSize(ak_Rounded, au_Drawing);
    const TCoord PW = W + 2 * G.BorderSize, PH = H + 2 * G.BorderSize;
    if (W <= 0 || H <= 0 || PW == 0 || PH == 0) {
        ShowErrorById(NothingToPlotText);
        return Result;
    }
    if (PW > G.FilmSizeX || PH > G.FilmSizeY) {
        ShowErrorById(FilmTooSmallText);
        return Result;
    }
    // Exact duplicates are written once; they come back however the run ends.
    struct TDuplicatesOff {
        TDuplicatesOff() { RemoveDuplicatePrimitives(); }
        ~TDuplicatesOff() { RestoreDuplicatePrimitives(); }
    } DuplicatesOff;
    RefreshSpecialStringCounts();
    CountPrimitives();
    BeginProgress(GetStringText(BuildingShapeListText), false);
    SetProgressTotal(BoardStatistics.ArcCount + BoardStatistics.FillCount + BoardStatistics.PadCount
        + BoardStatistics.StringCount + BoardStatistics.TrackCount + BoardStatistics.ViaCount);
    CollectApertureShapes(false);
    EndProgress();
    BeginProgress(GetStringText(MatchingShapeListText), true);
    SetProgressTotal(ShapeCount());
    MatchShapesToApertures();
    EndProgress();
    if (WriteMatchReport()) {
        Result.MatchFailed = true;
        Result.MatchReport = MatchReportFileName();
        return Result;
    }
    Result.Started = true;
    MarkUsedApertures();
    AbortRequested = false;
    PrepareOutputLists(true, G.VectorPlot != 0);
    ResetOutputIndexes();
    Touched.clear();
    PlotCalls.clear();
    OpenGerberStatus();
    InstallPlotCallbacks(PlotArcPrimitive, PlotFill, PlotPad, PlotString, PlotTrack, PlotVia);
    const bool Panelize = G.Panelize != 0, Embedded = G.EmbeddedApertures != 0;
    const TCoord NX = G.FilmSizeX / PW, NY = G.FilmSizeY / PH;
    const TCoord GapX = (G.FilmSizeX - NX * W) / (2 * NX), GapY = (G.FilmSizeY - NY * H) / (2 * NY);
    TCoord CurX = G.FilmSizeX, CurY = G.FilmSizeY;
    int Panel = 0;
    for (int Code = FirstPlotCode; Code <= LastPlotCode && !AbortRequested; ++Code) {
        if (!Art.PlotLayers[static_cast<std::size_t>(Code)])
            continue;
        if (Panelize) {
            CurX += W + 2 * GapX;
            if (CurX + W + GapX > G.FilmSizeX) {
                CurX = GapX;
                CurY += H + 2 * GapY;
                if (CurY + H + GapY > G.FilmSizeY) {
                    EndFile();
                    CurY = GapY;
                    ++Panel;
                    const std::string NN = (Panel < 10 ? "0" : "") + std::to_string(Panel);
                    OpenFile(Run.BaseName + ".P" + NN);
                    if (!Embedded)
                        SaveApertures(Run.BaseName + ".A" + NN);
                }
            }
            SetPlotOffset(CurX - X1, CurY - Y1);
        } else if (G.CenterOnFilm) {
            SetPlotOffset((G.FilmSizeX - W) / 2 - X1, (G.FilmSizeY - H) / 2 - Y1);
        } else {
            SetPlotOffset(0, 0);
        }
        if (!AbortRequested)
            PlotOneCode(Code, Panelize, Embedded);
    }
    Result.Aborted = AbortRequested;
    Touched.clear();
    PlotCalls.clear();
    if (RestoreOutputLists())
        Result.Aborted = true;
    RefreshGerberCounters();
    EndFile();
    CloseGerberStatus();
    return Result;
}

std::string PhotoplotResultText(const TPhotoplotResult& R)
{
    if (!R.Started)
        return {};
    std::string Text;
    if (!R.Failed.empty() || R.Aborted) {
        Text = "Photo-Plot is incomplete.";
        if (!R.Failed.empty()) {
            Text += " These files could not be written:";
            for (const std::string& F : R.Failed)
                Text += "\n" + F;
        }
        if (R.Aborted) {
            Text += "\nWritten before the run stopped:";
            for (const std::string& F : R.Written)
                Text += "\n" + F;
        }
        return Text;
    }
    return "Photo-Plot is Finished";
}
