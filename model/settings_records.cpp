// The eight settings records: getters, default records and their factory values.
#include "model/settings_records.h"

#include "model/board.h"
#include "model/factory.h"
#include "model/model_hooks.h"
#include "model/open_boards.h"
#include "model/session_settings.h"
#include "services/rounding.h"

#include <new>

// Keeps one default record for each kind of settings and decides whether a caller gets that one or
// the current board's. InitBoardDataUnit allocates the defaults first and then fills them, because
// the fill functions dereference what the getters return. The starting values are split between
// FillDefaultSettingsRecords and ResetSettingsToDefaults, and both write through the getters, so
// the value of CurrentBoard decides which records they change. The photoplot functions at the end
// keep scale factor and decimal digits in step.
TArtworkOptions* DefaultArtworkOptions = nullptr;
TGerberOptions* DefaultGerberOptions = nullptr;
TPrintPlotOptions* DefaultPrintPlotOptions = nullptr;
TPlacementSetup* DefaultPlacementSetup = nullptr;
TRouterSetup* DefaultRouterSetup = nullptr;
TDesignRules* DefaultDesignRules = nullptr;
TPolygonSetup* DefaultPolygonSetup = nullptr;
TShapeRouterSetup* DefaultShapeRouterSetup = nullptr;

std::array<std::string, 5> PlaneNetNames;
TRouterModuleState RouterModuleState;
TPlacerModuleState PlacerModuleState;

namespace {

constexpr TCoord Mil = UnitsPerMil;

// Takes the field as a member pointer so that one rule serves all getters. The default is also the
// answer when a board is open but its own pointer is null. The result is the live record, not a
// copy, and is null if the default has not been allocated.
template <class T>
T* Pick(T* TBoard::*Field, T* Default)
{
    return CurrentBoard && CurrentBoard->*Field ? CurrentBoard->*Field : Default;
}

// Allocates only into an empty slot, so repeated calls keep the record and the pointers to it
// valid.
template <class T>
bool Ensure(T*& Slot)
{
    if (!Slot)
        Slot = new (std::nothrow) T;
    return Slot != nullptr;
}

} // namespace

TArtworkOptions* GetArtworkOptions()
{
    return Pick(&TBoard::ArtworkOptions, DefaultArtworkOptions);
}
TGerberOptions* GetGerberOptions()
{
    return Pick(&TBoard::GerberOptions, DefaultGerberOptions);
}
TPrintPlotOptions* GetPrintPlotOptions()
{
    return Pick(&TBoard::PrintPlotOptions, DefaultPrintPlotOptions);
}
TPlacementSetup* GetPlacementSetup()
{
    return Pick(&TBoard::PlacementSetup, DefaultPlacementSetup);
}
TRouterSetup* GetRouterSetup()
{
    return Pick(&TBoard::RouterSetup, DefaultRouterSetup);
}
TDesignRules* GetDesignRules()
{
    return Pick(&TBoard::DesignRules, DefaultDesignRules);
}
TPolygonSetup* GetPolygonSetup()
{
    return Pick(&TBoard::PolygonSetup, DefaultPolygonSetup);
}
TShapeRouterSetup* GetShapeRouterSetup()
{
    return Pick(&TBoard::ShapeRouterSetup, DefaultShapeRouterSetup);
}

bool InitBoardDataUnit()
{
    // Stops at the first failure. Records already allocated stay in place, and a later call
    // allocates just those still absent.
    if (!Ensure(DefaultArtworkOptions) || !Ensure(DefaultGerberOptions) || !Ensure(DefaultPrintPlotOptions)
        || !Ensure(DefaultPlacementSetup) || !Ensure(DefaultRouterSetup) || !Ensure(DefaultDesignRules)
        || !Ensure(DefaultPolygonSetup) || !Ensure(DefaultShapeRouterSetup))
        return false;
    FillDefaultSettingsRecords();
    SetGerberScaleFactor(1);
    if (ModelHooks.InitRouterWorkingValues)
        ModelHooks.InitRouterWorkingValues();
    if (ModelHooks.SetCurrentNet)
        ModelHooks.SetCurrentNet(nullptr);
    return true;
}

// Needs the records to exist, since no getter result is checked. It leaves the artwork, photoplot
// and print/plot records alone, as well as the clearances and by-pass nets;
// ResetSettingsToDefaults sets those.
void FillDefaultSettingsRecords()
{
    TRouterSetup& R = *GetRouterSetup();
    R.TrackWidth = 10 * Mil;
    R.ViaSize = 50 * Mil;
    R.ViaHole = 28 * Mil;
    R.MiterRadius = 100 * Mil;
    R.FixedRadius = 0;
    R.UseArcs = 1;
    R.MazePasses = 5;
    R.SmoothPasses = 5;
    R.RoutingGrid = 20.0 * Mil;
    R.PreRouter = R.SmdStringer = R.LineProbe = R.SmoothPass = R.MiterCorners = R.AddArcs = R.SmdFanOut = 0;
    R.MemoryPass = R.MazePass = 1;
    // Clears all layers first; the entries for layers 1 and 16 must follow or they would be wiped.
    R.LayerDirection.fill(0);
    R.LayerDirection[1] = 1;
    R.LayerDirection[16] = 2;
    R.BlindBuriedVias = R.SmoothAny = 0;
    R.HuggingBefore = R.HuggingAfter = 0;
    R.ViaMode = 0;
    R.LogFileName = "KDX.LOG";
    R.OutputFileName = "KDX.PCB";

    TPlacementSetup& P = *GetPlacementSetup();
    P.PlacementGrid = 20 * Mil;
    P.LargeComponentClearance = 50 * Mil;
    P.SmallComponentClearance = 20 * Mil;
    P.UseRotation = 1;
    P.UseLayerSwap = 0;
    P.UseGlobalPlacement = 1;
    P.UseGrouping = 1;

    TDesignRules& D = *GetDesignRules();
    // Every switch starts on by being listed here, so a new one that should start on must be
    // added. The record is not reset as a whole, which leaves its clearances untouched.
    for (std::uint8_t* Switch : { &D.GenerateReportFile, &D.GenerateMarkers, &D.CheckMissingComponents,
             &D.CheckExtraUnnamedPins, &D.CheckMissingPins, &D.CheckExtraPins, &D.CheckSplitNets, &D.CheckClearances,
             &D.CheckExtraNets, &D.CheckExtraComponents, &D.CheckPatterns, &D.CheckComponentClearances,
             &D.SplitNetDetails, &D.CheckValues })
        *Switch = 1;

    TPolygonSetup& G = *GetPolygonSetup();
    // Replacing the whole record also returns any field not named below to its initialiser, unlike
    // the router and placement records above.
    G = TPolygonSetup {};
    G.GridSize = 20 * Mil;
    G.TrackWidth = 10 * Mil;
    G.Layer = 1;
    G.NetNumber = 0;
    G.HatchHorizontal = G.HatchVertical = 1;
    G.RemoveDeadCopper = 1;
    G.ConnectToNet = 1;
    G.UseOctagons = 0;
    G.UseFills = 0;
    G.PourOverSameNet = 1;

    TShapeRouterSetup& S = *GetShapeRouterSetup();
    S = TShapeRouterSetup {};
    S.PinSetback = S.SlantSetback = S.BendSetback = S.TJunctionSetback = 1000 * Mil;
    S.PinSetbackOn = S.SlantSetbackOn = S.BendSetbackOn = S.TJunctionSetbackOn = 1;
    S.BusPass = 1;
    S.QuitWhenDone = 1;
    S.RemoveConflicts = 1;
    S.ReorderNets = 1;
    S.SeedViaDistance = 1000 * Mil;
    S.RoutePasses = 25;
    S.CleanPasses = 2;
    S.FilterPasses = 0;
    // Starts at 1 because element 0 is unused; it keeps the zero from the reset above.
    for (int L = 1; L <= 16; ++L) {
        S.LayerCosts[static_cast<std::size_t>(L)] = 5;
        S.LayerWrongWayCosts[static_cast<std::size_t>(L)] = 5;
        S.LayerFactors[static_cast<std::size_t>(L)] = 1.0;
        S.LayerWrongWayFactors[static_cast<std::size_t>(L)] = 1.0;
    }
    S.WrongWayCost = S.CrossoverCost = S.ViaCost = S.OffGridCost = S.OffCenterCost = S.SideExitCost = S.SqueezeCost = 5;
    for (int I = 1; I <= 7; ++I)
        S.CostFactors[static_cast<std::size_t>(I)] = 1.0;
    S.FanoutPasses = 1;
    S.UseAdv10 = S.UseDfm10 = S.UseHyb10 = 1;
    S.RouterProgram = 4;

    for (std::string& Name : PlaneNetNames)
        Name.clear();
    RouterModuleState = TRouterModuleState {};
    // Derived from the routing grid set above, rounded because that field is a double. It must
    // follow the reset of the state, which would clear it.
    RouterModuleState.RoutingGridUnits = Round(R.RoutingGrid);
    RouterModuleState.Flag2 = 1;
    PlacerModuleState.WorkingValue = 100'000;
    PlacerModuleState.WorkingValues[0] = 10;
    PlacerModuleState.WorkingValues[1] = 75;
    PlacerModuleState.WorkingValues[2] = 2;
}

// The getters are called without null checks, so the default records must be allocated first.
void ResetSettingsToDefaults()
{
    TGerberOptions& G = *GetGerberOptions();
    G.VectorPlot = 0;
    G.SoftwareArcs = 1;
    G.CenterOnFilm = 1;
    G.EmbeddedApertures = 0;
    G.Panelize = 0;
    G.UseG54 = 0;
    G.TolerancePlus = G.ToleranceMinus = 50;
    G.FilmSizeX = 20000 * Mil;
    G.FilmSizeY = 16000 * Mil;
    G.BorderSize = 1000 * Mil;
    G.ApertureFileName.clear();
    G.MaxGeneratedAperture = 250 * Mil;
    G.ReliefShapesAllowed = 1;
    G.FlashPadsOnly = 1;
    // This pair matches what SetGerberScaleFactor(1) stores; change both together.
    G.ScaleFactor = 1;
    G.DecimalDigits = 3;

    TArtworkOptions& A = *GetArtworkOptions();
    A = TArtworkOptions {};
    A.DrillGuideSize = 30 * Mil;
    A.DrillSymbolSize = 50 * Mil;
    A.MultilayerPads = A.TopLayerPads = A.BottomLayerPads = 1;
    A.ViasInSolderMask = 1;
    A.IncludeUnconnectedPads = 1;

    TPrintPlotOptions& P = *GetPrintPlotOptions();
    P = TPrintPlotOptions {};
    P.PrintBorder = 1000 * Mil;
    P.PrintScale = P.PrintXCorrect = P.PrintYCorrect = 1.0;
    // Builds a grey ramp in steps of 6: slot 1 is 0, slot 2 is 6, and slot 42 would be 246, still
    // within a colour byte.
    for (int I = 1; I <= LastDisplaySlot; ++I) {
        const auto S = static_cast<std::size_t>(I);
        const int Grey = 6 * (I - 1);
        P.MonochromeLayerColors[S] = MakeRgb(Grey, Grey, Grey);
        P.ColorLayerColors[S] = ModelLayerColor(I);
        P.CompositePrintLayers[S] = 1;
        P.CompositePlotLayers[S] = 1;
    }
    // These slots replace ramp values, so they must come after the loop; slot 17, for example,
    // goes from 96 to 192.
    P.MonochromeLayerColors[1] = MakeRgb(32, 32, 32);
    P.MonochromeLayerColors[16] = MakeRgb(64, 64, 64);
    P.MonochromeLayerColors[17] = MakeRgb(192, 192, 192);
    P.MonochromeLayerColors[34] = MakeRgb(0, 0, 0);
    P.MonochromeLayerColors[35] = MakeRgb(255, 255, 255);
    P.PlotPadNetName = P.PlotPadName = 1;
    P.PlotScale = P.PlotXCorrect = P.PlotYCorrect = 1.0;
    for (int I = 1; I <= 8; ++I)
        P.Pens[static_cast<std::size_t>(I)] = TPlotPen { 3, 13 * Mil };

    TDesignRules& D = *GetDesignRules();
    D.ArcClearance = D.FillClearance = D.PadClearance = D.TrackClearance = D.TextClearance = D.ViaClearance = 5 * Mil;

    TPlacementSetup& L = *GetPlacementSetup();
    L.BypassNet1.clear();
    L.BypassNet2.clear();

    ResetSessionSettingsToDefaults();
    // Cleared last, so the getters above still answer for the board that was current on entry.
    // Only the pointers are reset here; no board is freed.
    CurrentBoard = nullptr;
    OpenBoardList = nullptr;
}

// Adds one decimal digit to the base of 3 for each factor of ten: 1 gives 3, 10 gives 4, 1000
// gives 6. Other values count by their length, so 25 gives 4, and zero or negative factors give 3.
void SetGerberScaleFactor(std::int16_t Factor)
{
    TGerberOptions* G = GetGerberOptions();
    if (!G)
        return;
    G->ScaleFactor = Factor;
    int Digits = 0;
    for (int F = Factor; F >= 10; F /= 10)
        ++Digits;
    G->DecimalDigits = static_cast<std::int16_t>(3 + Digits);
}

std::int32_t GetGerberDecimalDigits()
{
    const TGerberOptions* G = GetGerberOptions();
    return G ? G->DecimalDigits : 3;
}

// The reverse of SetGerberScaleFactor: 5 digits give scale 100, and 3 or fewer give 1. The scale
// stops growing at 10000, reached with 7 digits, while DecimalDigits still stores the number asked
// for.
void SetGerberDecimalDigits(std::int32_t Digits)
{
    TGerberOptions* G = GetGerberOptions();
    if (!G)
        return;
    G->DecimalDigits = static_cast<std::int16_t>(Digits);
    int Scale = 1;
    // 10^(Digits - 3), kept within the 16-bit field.
    for (int I = 3; I < Digits && Scale <= 3276; ++I)
        Scale *= 10;
    G->ScaleFactor = static_cast<std::int16_t>(Scale);
}
