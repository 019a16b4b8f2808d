// The photoplot driver.
#include "output/gerber/photoplot_job.h"

#include "model/board.h"
#include "model/extents.h"
#include "model/fetch_ahead.h"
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
#include "services/rounding.h"
#include "services/safe_file.h"
#include "services/services.h"

#include <algorithm>
#include <array>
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
    // The finished files wait here and replace their old ones together at the end of the run.
    TSafeFileBatch* Batch = nullptr;
    std::vector<std::string> Finished;
    std::vector<std::string> EndedEarly; // of Finished, those the stop cut short
};
TRun Run;

void OpenFile(const std::string& Name)
{
    SetPlotFileName(Name);
    Run.OpenName = Name;
    Run.FileOpen = OpenGerberOutput(Name, Run.Batch);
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
    // The file is written whole at its end; a write error is reported once, by the commit.
    const bool WasAborted = AbortRequested;
    AbortRequested = false;
    if (EndGerberFile()) {
        Run.Finished.push_back(Run.OpenName);
        if (WasAborted)
            Run.EndedEarly.push_back(Run.OpenName);
    } else
        Run.Result->Failed.push_back(Run.OpenName);
    AbortRequested = AbortRequested || WasAborted;
}

void SaveApertures(const std::string& Name)
{
    const bool WasAborted = AbortRequested;
    AbortRequested = false;
    if (SaveApertureFile(Name, Run.Batch))
        Run.Finished.push_back(Name);
    else
        Run.Result->Failed.push_back(Name);
    AbortRequested = AbortRequested || WasAborted;
}

// Every finished file replaces its old one, or (when one of them cannot) none does; the first
// error is reported.
void CommitFinishedFiles()
{
    if (Run.Batch->Commit()) {
        for (const std::string& F : Run.Finished) {
            const bool EndedEarly = std::find(Run.EndedEarly.begin(), Run.EndedEarly.end(), F) != Run.EndedEarly.end();
            (EndedEarly ? Run.Result->Cut : Run.Result->Written).push_back(F);
        }
    } else {
        for (const TSafeFileBatch::TFailure& F : Run.Batch->Failures())
            Run.Result->Failed.push_back(F.Path);
        SetIOResult(Run.Batch->Failures().front().IOCode);
        CheckIOResult();
        Run.Result->Aborted = true;
    }
    Run.Finished.clear();
}

// Every enabled plot's records, gathered in one pass before the first plot. A plot's first D-code pass
// hands all of them to the procedures; that leaves each record's shape in its Index, so the later passes
// take only the records whose shape uses their D-code (and those that found none, which the procedures
// ask again).
TPlotItemLists PlotLists;

// The records lie wherever they were made: the next few are fetched while one is written.
constexpr std::size_t FetchAhead = 6;
void Prefetch(const TPrimitive* R)
{
    FetchLines(R, 3);
}

void Call(const TPlotItem& C)
{
    switch (C.Kind) {
    case TPlotItemKind::Arc:
        PlotArcPrimitive(static_cast<TArc*>(C.Record));
        break;
    case TPlotItemKind::Fill:
        PlotFill(static_cast<TFill*>(C.Record));
        break;
    case TPlotItemKind::Pad:
        PlotPad(static_cast<TPad*>(C.Record));
        break;
    case TPlotItemKind::String:
        PlotString(static_cast<TStringPrim*>(C.Record));
        break;
    case TPlotItemKind::Track:
        PlotTrack(static_cast<TTrack*>(C.Record));
        break;
    case TPlotItemKind::Via:
        PlotVia(static_cast<TVia*>(C.Record));
        break;
    }
}

// The cached shapes are the plot's own (a pad shows another shape on another layer): each record's is
// cleared as the plot first hands it on, while the record is at hand anyway.
void CallAllAfresh(const std::vector<TPlotItem>& Items)
{
    for (std::size_t I = 0; I < Items.size() && !AbortRequested; ++I) {
        if (I + FetchAhead < Items.size())
            Prefetch(Items[I + FetchAhead].Record);
        Items[I].Record->Index = 0;
        Call(Items[I]);
    }
}

// A record a later pass must see: its position, and for a pad or via that is one flash at its place
// (PlottedAsFlash) that place and its shape entry, so the pass writes it without going back to the record.
struct TPassItem {
    std::uint32_t Position;
    bool Flash;
    std::int16_t Entry;
    TCoord X, Y;
};

// For each D-code of the passes after the first, the records that pass must see.
std::array<std::vector<TPassItem>, LastApertureDCode + 1> PassItems;

// Which later passes the record just handed on in the first pass must see.
void SortForLaterPasses(const TPlotItem& C, std::uint32_t Position, const std::vector<int>& Later)
{
    const int I = C.Record->Index;
    if (I > 0 && I <= ShapeCount()) {
        const TApertureShape& E = ShapeList[static_cast<std::size_t>(I - 1)];
        TPassItem P { Position, false, 0, 0, 0 };
        bool SecondToo = true;
        if (PlottedAsFlash && PlottedFlashEntry == I && C.Kind == TPlotItemKind::Pad) {
            const TPad* Pad = static_cast<const TPad*>(C.Record);
            P = { Position, true, static_cast<std::int16_t>(I), Pad->X, Pad->Y };
        } else if (PlottedAsFlash && PlottedFlashEntry == I && C.Kind == TPlotItemKind::Via) {
            const TVia* Via = static_cast<const TVia*>(C.Record);
            P = { Position, true, static_cast<std::int16_t>(I), Via->X, Via->Y };
            SecondToo = false; // a via writes in its first D-code's pass only
        }
        if (E.DCode >= FirstApertureDCode && E.DCode <= LastApertureDCode)
            PassItems[static_cast<std::size_t>(E.DCode)].push_back(P);
        if (SecondToo && E.SecondDCode != E.DCode && E.SecondDCode >= FirstApertureDCode
            && E.SecondDCode <= LastApertureDCode)
            PassItems[static_cast<std::size_t>(E.SecondDCode)].push_back(P);
        return;
    }
    const int Only = C.Kind == TPlotItemKind::Pad ? PassOfUncachedPad(static_cast<const TPad*>(C.Record))
        : C.Kind == TPlotItemKind::Via            ? PassOfUncachedVia(static_cast<const TVia*>(C.Record))
                                                  : 0;
    const TPassItem P { Position, false, 0, 0, 0 };
    if (Only > 0 && Only <= LastApertureDCode)
        PassItems[static_cast<std::size_t>(Only)].push_back(P);
    else if (Only == 0)
        for (int D : Later)
            PassItems[static_cast<std::size_t>(D)].push_back(P);
}

void CallLater(const TPlotItem& C, const TPassItem& P)
{
    if (!P.Flash)
        Call(C);
    else if (C.Kind == TPlotItemKind::Pad)
        FlashPlottedPad(static_cast<TPad*>(C.Record), P.X, P.Y, P.Entry);
    else
        FlashPlottedVia(static_cast<TVia*>(C.Record), P.X, P.Y, P.Entry);
}

void PlotOneCode(int Code, bool Panelize, bool Embedded)
{
    ShowGerberPlotName(PlotCodeName(Code));
    if (!Panelize) {
        OpenFile(Run.BaseName + ".G" + PlotCodeSuffix(Code));
        if (!Embedded)
            SaveApertures(Run.BaseName + ".A" + PlotCodeSuffix(Code));
    }
    const std::vector<TPlotItem>& Items = PlotLists[static_cast<std::size_t>(Code)];
    const bool DrillDrawing = Code >= pc_DrillDrawing && Code <= pc_LastDrillDrawing;
    CompositeMode = false;
    CurrentPlotCode = static_cast<TPlotCode>(Code);
    if (DrillDrawing && DrillDrawingDCode > 0) {
        ClearHoleSizeTable();
        CurrentDCode = DrillDrawingDCode;
        PlotMirrorActive = IsPlotMirrored(Code);
        CallAllAfresh(Items);
        DrawDrillLegends(true);
    }
    ZeroGerberCounters();
    std::vector<int> Passes;
    for (int D = FirstApertureDCode; D <= LastApertureDCode; ++D)
        if (UsedDCodes[static_cast<std::size_t>(D)] && !(DrillDrawing && D == DrillDrawingDCode))
            Passes.push_back(D);
    for (std::vector<TPassItem>& P : PassItems)
        P.clear();
    for (std::size_t N = 0; N < Passes.size() && !AbortRequested; ++N) {
        const int D = Passes[N];
        CurrentDCode = D;
        ShowGerberDCode(D);
        PlotMirrorActive = IsPlotMirrored(Code);
        CompositeMode = false;
        CurrentPlotCode = static_cast<TPlotCode>(Code);
        if (N == 0) {
            const std::vector<int> Later(Passes.begin() + 1, Passes.end());
            for (std::size_t I = 0; I < Items.size() && !AbortRequested; ++I) {
                if (I + FetchAhead < Items.size())
                    Prefetch(Items[I + FetchAhead].Record);
                Items[I].Record->Index = 0;
                Call(Items[I]);
                SortForLaterPasses(Items[I], static_cast<std::uint32_t>(I), Later);
            }
        } else {
            const std::vector<TPassItem>& Take = PassItems[static_cast<std::size_t>(D)];
            for (std::size_t K = 0; K < Take.size() && !AbortRequested; ++K) {
                if (K + FetchAhead < Take.size() && !Take[K + FetchAhead].Flash)
                    Prefetch(Items[Take[K + FetchAhead].Position].Record);
                CallLater(Items[Take[K].Position], Take[K]);
            }
        }
        if (DrillDrawing)
            DrawDrillLegends(false);
    }
    if (!Panelize)
        EndFile();
}

} // namespace

std::string PhotoplotBaseName(const std::string& Name)
{
    const std::size_t Slash = Name.find_last_of('/');
    const std::size_t Dot = Name.find('.', Slash == std::string::npos ? 0 : Slash + 1);
    return Name.substr(0, Dot);
}

bool CentredPlotOffset(TCoord& DX, TCoord& DY)
{
    const TGerberOptions* G = GetGerberOptions();
    if (!CurrentBoard || !G || !G->CenterOnFilm || G->Panelize)
        return false;
    UpdateBoardExtents();
    const TCoord X1 = CurrentBoard->ExtentX1, Y1 = CurrentBoard->ExtentY1;
    const TCoord W = CurrentBoard->ExtentX2 - X1, H = CurrentBoard->ExtentY2 - Y1;
    const auto WholeMil = [](std::int64_t V) { return Round(static_cast<double>(V) / UnitsPerMil) * UnitsPerMil; };
    DX = WholeMil((static_cast<std::int64_t>(G->FilmSizeX) - W) / 2 - X1);
    DY = WholeMil((static_cast<std::int64_t>(G->FilmSizeY) - H) / 2 - Y1);
    return true;
}

TPhotoplotResult RunPhotoplotFiles(const std::string& BaseNameIn, bool HoldFilesUntilDone)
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
    TSafeFileBatch Batch;
    // From the frame nothing of the run lies in the output folder before it is complete, since a
    // stop waits there on a question; a headless run keeps writing while it plots.
    if (HoldFilesUntilDone)
        Batch.HoldUntilCommit();
    Run.BaseName = PhotoplotBaseName(BaseNameIn);
    UpdateBoardExtents();
    const TCoord X1 = CurrentBoard->ExtentX1, Y1 = CurrentBoard->ExtentY1;
    const TCoord W = CurrentBoard->ExtentX2 - X1, H = CurrentBoard->ExtentY2 - Y1;
    TCoord CentreX = 0, CentreY = 0;
    const bool Centred = CentredPlotOffset(CentreX, CentreY);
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
    // The special strings' counts are the board's statistics, just counted.
    RefreshSpecialStringCounts();
    BeginProgress(GetStringText(BuildingShapeListText), false);
    SetProgressTotal(BoardStatistics.ArcCount + BoardStatistics.FillCount + BoardStatistics.PadCount
        + BoardStatistics.StringCount + BoardStatistics.TrackCount + BoardStatistics.ViaCount);
    CollectApertureShapes(false, false);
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
    Run.Batch = &Batch;
    MarkUsedApertures();
    AbortRequested = false;
    PrepareOutputLists(true, G.VectorPlot != 0);
    std::array<bool, LastPlotCode + 1> Wanted {};
    for (int Code = FirstPlotCode; Code <= LastPlotCode; ++Code)
        Wanted[static_cast<std::size_t>(Code)] = Art.PlotLayers[static_cast<std::size_t>(Code)] != 0;
    CollectFinalPlots(Wanted, PlotLists);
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
        } else if (Centred) {
            // The drill program takes the same offset, so its holes land on these pads.
            SetPlotOffset(CentreX, CentreY);
        } else {
            SetPlotOffset(0, 0);
        }
        if (!AbortRequested)
            PlotOneCode(Code, Panelize, Embedded);
    }
    Result.Aborted = AbortRequested;
    for (std::vector<TPlotItem>& L : PlotLists)
        std::vector<TPlotItem>().swap(L);
    if (RestoreOutputLists())
        Result.Aborted = true;
    RefreshGerberCounters();
    EndFile();
    CommitFinishedFiles();
    Run.Batch = nullptr;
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
            if (!R.Cut.empty())
                Text += "\nEnded early by the stop, not the whole plot:";
            for (const std::string& F : R.Cut)
                Text += "\n" + F;
        }
        return Text;
    }
    return "Photo-Plot is Finished";
}
