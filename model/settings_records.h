// The eight per-board settings records (output, photoplot, print/plot, placement, router, rules, planes,
// external router), their process-wide default records and the start-up that fills them.
#pragma once

#include "model/model_types.h"

#include <array>
#include <cstdint>
#include <string>

struct TArtworkOptions {
    TCoord DrillGuideSize = 0;
    TCoord DrillSymbolSize = 0;
    std::uint8_t DrillSymbolKind = 0;
    std::uint8_t MultilayerPads = 0;
    std::uint8_t TopLayerPads = 0;
    std::uint8_t BottomLayerPads = 0;
    std::uint8_t ViasInSolderMask = 0;
    std::uint8_t IncludeMech1 = 0, IncludeMech2 = 0, IncludeMech3 = 0, IncludeMech4 = 0;
    std::uint8_t IncludeUnconnectedPads = 0;
    // Indexed by output-layer number 1..51; element 0 is unused.
    std::array<std::uint8_t, 52> PlotLayers {};
    std::array<std::uint8_t, 52> FlipLayers {};
};

struct TGerberOptions {
    std::uint8_t VectorPlot = 0;
    std::uint8_t SoftwareArcs = 0;
    std::uint8_t CenterOnFilm = 0;
    std::uint8_t EmbeddedApertures = 0;
    std::uint8_t Panelize = 0;
    std::uint8_t UseG54 = 0;
    TCoord TolerancePlus = 0, ToleranceMinus = 0;
    TCoord FilmSizeX = 0, FilmSizeY = 0;
    TCoord BorderSize = 0;
    std::string ApertureFileName;
    TCoord MaxGeneratedAperture = 0;
    std::uint8_t ReliefShapesAllowed = 0;
    std::uint8_t FlashPadsOnly = 0;
    std::int16_t ScaleFactor = 1;
    std::int16_t DecimalDigits = 3;
};

struct TPlotPen {
    std::int16_t PenSpeed = 0;
    TCoord PenWidth = 0;
};

struct TPrintPlotOptions {
    std::string PrintDevice, PrintDriver, PrintOutput;
    std::uint8_t PrintShowHoles = 0, PrintScaleToFit = 0, PrintPrinterFonts = 0, PrintSoftwareArcs = 0;
    std::uint8_t PrintBatchType = 0, PrintCompositeType = 0;
    TCoord PrintBorder = 0;
    double PrintScale = 0.0, PrintXCorrect = 0.0, PrintYCorrect = 0.0;
    // Indexed by layer or display slot 1..42; element 0 is unused.
    std::array<TColorRef, 43> MonochromeLayerColors {};
    std::array<TColorRef, 43> ColorLayerColors {};
    std::array<std::uint8_t, 43> CompositePrintLayers {};
    std::array<std::int16_t, 43> CompositePlotLayers {};
    // 1 fills, 2 tracks, 3 pads, 4 vias, 5 strings, 6 arcs; element 0 is unused.
    std::array<std::uint8_t, 7> PlotModes {};
    std::uint8_t PlotPadNetName = 0, PlotPadName = 0;
    double PlotScale = 0.0, PlotXCorrect = 0.0, PlotYCorrect = 0.0;
    TCoord PlotXOffset = 0, PlotYOffset = 0;
    std::uint8_t PlotShowHoles = 0, PlotSoftwareArcs = 0, PlotWaitBetweenSheets = 0;
    std::uint8_t PlotOutputPort = 0;
    std::uint8_t PlotLanguage = 0;
    // Pens 1..8; element 0 is unused.
    std::array<TPlotPen, 9> Pens {};
};

struct TPlacementSetup {
    TCoord PlacementGrid = 0;
    TCoord LargeComponentClearance = 0;
    TCoord SmallComponentClearance = 0;
    std::string BypassNet1, BypassNet2;
    std::uint8_t UseRotation = 0;
    std::uint8_t UseLayerSwap = 0;
    std::uint8_t UseGlobalPlacement = 0;
    std::uint8_t UseGrouping = 0;
};

using TLayerDirection = std::uint8_t;
using THuggingMode = std::uint8_t;
using TRouteViaMode = std::uint8_t;

struct TRouterSetup {
    TCoord TrackWidth = 0;
    TCoord ViaSize = 0;
    TCoord ViaHole = 0;
    TCoord MiterRadius = 0;
    std::uint8_t FixedRadius = 0;
    std::uint8_t UseArcs = 0;
    std::int16_t MazePasses = 0, SmoothPasses = 0;
    double RoutingGrid = 0.0;
    std::uint8_t PreRouter = 0, SmdStringer = 0, MemoryPass = 0, LineProbe = 0, MazePass = 0, SmoothPass = 0,
                 MiterCorners = 0, AddArcs = 0, SmdFanOut = 0;
    // Indexed by layer 1..16; element 0 is unused.
    std::array<TLayerDirection, 17> LayerDirection {};
    std::uint8_t BlindBuriedVias = 0;
    std::uint8_t SmoothAny = 0;
    THuggingMode HuggingBefore = 0, HuggingAfter = 0;
    TRouteViaMode ViaMode = 0;
    // Each record owns its own names, so changing one board's log file leaves the others alone.
    std::string LogFileName;
    std::string OutputFileName;
};

struct TDesignRules {
    TCoord ArcClearance = 0, FillClearance = 0, PadClearance = 0, TrackClearance = 0, TextClearance = 0,
           ViaClearance = 0;
    std::uint8_t GenerateReportFile = 0;
    std::uint8_t GenerateMarkers = 0;
    std::uint8_t CheckMissingComponents = 0;
    std::uint8_t CheckExtraUnnamedPins = 0;
    std::uint8_t CheckMissingPins = 0;
    std::uint8_t CheckExtraPins = 0;
    std::uint8_t CheckSplitNets = 0;
    std::uint8_t CheckClearances = 0;
    std::uint8_t CheckExtraNets = 0;
    std::uint8_t CheckExtraComponents = 0;
    std::uint8_t CheckPatterns = 0;
    std::uint8_t CheckComponentClearances = 0;
    std::uint8_t SplitNetDetails = 0;
    std::uint8_t CheckValues = 0;
};

struct TPolygonSetup {
    TCoord GridSize = 0;
    TCoord TrackWidth = 0;
    TLayer Layer = 1;
    std::int32_t NetNumber = 0;
    std::uint8_t HatchHorizontal = 0, HatchVertical = 0;
    std::uint8_t RemoveDeadCopper = 0;
    std::uint8_t ConnectToNet = 0;
    std::uint8_t UseOctagons = 0;
    std::uint8_t UseFills = 0;
    std::uint8_t PourOverSameNet = 0;
};

struct TShapeRouterSetup {
    TCoord PinSetback = 0, SlantSetback = 0, BendSetback = 0, TJunctionSetback = 0;
    std::uint8_t PinSetbackOn = 0, SlantSetbackOn = 0, BendSetbackOn = 0, TJunctionSetbackOn = 0;
    std::uint8_t BusPass = 0;
    std::uint8_t BusDiagonal = 0;
    std::uint8_t QuitWhenDone = 0;
    double WireGrid = 0.0, ViaGrid = 0.0;
    std::uint8_t SeedVias = 0;
    std::uint8_t RemoveConflicts = 0;
    std::uint8_t UseDoFile = 0;
    std::uint8_t ReorderNets = 0;
    std::uint8_t LockPreRoutes = 0;
    TCoord SeedViaDistance = 0;
    std::int16_t RoutePasses = 0, CleanPasses = 0, FilterPasses = 0;
    // Indexed by layer 1..16; element 0 is unused.
    std::array<std::uint8_t, 17> LayerCosts {};
    std::array<std::uint8_t, 17> LayerWrongWayCosts {};
    std::uint8_t WrongWayCost = 0, CrossoverCost = 0, ViaCost = 0, OffGridCost = 0, OffCenterCost = 0, SideExitCost = 0,
                 SqueezeCost = 0;
    std::array<double, 17> LayerFactors {};
    std::array<double, 17> LayerWrongWayFactors {};
    // Cost factors 1..7; element 0 is unused.
    std::array<double, 8> CostFactors {};
    std::uint8_t CriticPass = 0, MiterPass = 0, RecornerPass = 0, FanoutPass = 0, FanoutPowerPins = 0,
                 FanoutSignalPins = 0, FanoutIn = 0, FanoutOut = 0, FanoutShareVias = 0, FanoutSharePads = 0;
    std::int16_t FanoutPasses = 0;
    std::uint8_t ForceVias = 0;
    std::uint8_t SpreadPass = 0;
    std::uint8_t SortMethod = 0, SortDirection = 0;
    std::uint8_t UseAdv10 = 0, UseDfm10 = 0, UseHyb10 = 0;
    std::int16_t RouterProgram = 0;
    std::uint8_t MinimizePins = 0;
};

// The process-wide default records, answered by the getters while no board is open.
extern TArtworkOptions* DefaultArtworkOptions;
extern TGerberOptions* DefaultGerberOptions;
extern TPrintPlotOptions* DefaultPrintPlotOptions;
extern TPlacementSetup* DefaultPlacementSetup;
extern TRouterSetup* DefaultRouterSetup;
extern TDesignRules* DefaultDesignRules;
extern TPolygonSetup* DefaultPolygonSetup;
extern TShapeRouterSetup* DefaultShapeRouterSetup;

// Module state of other subsystems that the defaults start: the four internal-plane net names (index 1..4),
// the autorouter's working values and the placer's working values.
struct TRouterModuleState {
    std::int32_t RoutingGridUnits = 0;
    std::int16_t Counters[4] = { 0, 0, 0, 0 };
    std::uint8_t Flag1 = 0;
    std::int16_t Value = 0;
    std::uint8_t Flag2 = 0;
};
struct TPlacerModuleState {
    std::int32_t WorkingValue = 0;
    std::int16_t WorkingValues[3] = { 0, 0, 0 };
};
extern std::array<std::string, 5> PlaneNetNames;
extern TRouterModuleState RouterModuleState;
extern TPlacerModuleState PlacerModuleState;

// Answers the current board's record, or the default record while no board is open (never nil once the
// model is initialised).
TArtworkOptions* GetArtworkOptions();
TGerberOptions* GetGerberOptions();
TPrintPlotOptions* GetPrintPlotOptions();
TPlacementSetup* GetPlacementSetup();
TRouterSetup* GetRouterSetup();
TDesignRules* GetDesignRules();
TPolygonSetup* GetPolygonSetup();
TShapeRouterSetup* GetShapeRouterSetup();

// Allocates the eight default records (once) and fills them; then the photoplot format and the hooks of the
// router and the clearance kernel. Safe to call again: it refills the defaults. False when memory runs out
// (the program stops at start-up then).
bool InitBoardDataUnit();
void FillDefaultSettingsRecords();
// Fills the output records, the clearances and by-pass nets, the session settings, and forgets the boards.
void ResetSettingsToDefaults();

void SetGerberScaleFactor(std::int16_t Factor);
std::int32_t GetGerberDecimalDigits();
void SetGerberDecimalDigits(std::int32_t Digits);
