// Tests of the settings file: every field of the eight settings records and of the session settings
// comes back from a written file, old files convert, damaged files load what is sound, and the
// writer never loses the previous file.
#include <gtest/gtest.h>

#include "extrouter/do_list.h"
#include "model/area_cursor.h"
#include "model/board.h"
#include "model/factory.h"
#include "model/session_settings.h"
#include "model/settings_records.h"
#include "output/penplot/plot_output.h"
#include "services/file_helpers.h"
#include "services/safe_file.h"
#include "services/services.h"
#include "shell/memory_monitor.h"
#include "shell/settings_codec.h"
#include "shell/settings_file.h"
#include "tests/support/comma_locale.h"
#include "tests/support/fake_services.h"
#include "tests/support/scoped_temp_dir.h"
#include "view/color_tables.h"
#include "view/layer_colors.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace {

// Values that survive their written form exactly: reals with few binary digits.
struct TPattern {
    // Counts up across all the calls on one pattern, so neighbouring fields of a type get
    // different values and a swap of two of them shows in the comparison.
    int N = 0;
    // The type of the field picks the form. For the fifth call that is "Name 5" for a string, 5.5
    // for a real, 1 for a byte and 5 * 7 + 3 = 38 for another number. Bytes get only 0 or 1, since
    // many are switches, so two bytes an even number of calls apart hold the same value.
    template <class T>
    void Put(T& V)
    {
        ++N;
        if constexpr (std::is_same_v<T, std::string>)
            V = "Name " + std::to_string(N);
        else if constexpr (std::is_same_v<T, double>)
            V = N + 0.5;
        else if constexpr (std::is_same_v<T, std::uint8_t>)
            V = static_cast<std::uint8_t>(N % 2 ? 1 : 0);
        else
            V = static_cast<T>(N * 7 + 3);
    }
    // Reals written with 3 or 4 fixed decimals.
    void PutFixed(double& V) { V = ++N + 0.125; }
};

// clang-format off
#define ROUTER_FIELDS(F) \
    F(TrackWidth) F(ViaSize) F(ViaHole) F(MiterRadius) F(FixedRadius) F(UseArcs) \
    F(MazePasses) F(SmoothPasses) F(RoutingGrid) F(PreRouter) F(SmdStringer) F(MemoryPass) \
    F(LineProbe) F(MazePass) F(SmoothPass) F(MiterCorners) F(AddArcs) F(SmdFanOut) \
    F(SmoothAny) F(HuggingBefore) F(HuggingAfter)
// Like the list above, this one takes a macro and applies it to each field name. The fill and the
// comparison expand the same list, so a field added here is both filled and checked; one left out
// is neither.
#define RULE_FIELDS(F) \
    F(ArcClearance) F(FillClearance) F(PadClearance) F(TrackClearance) F(TextClearance) F(ViaClearance) \
    F(CheckExtraUnnamedPins) F(CheckMissingPins) F(CheckExtraPins) F(CheckSplitNets) F(CheckClearances) F(CheckExtraNets) \
    F(CheckExtraComponents) F(CheckPatterns) F(CheckComponentClearances) F(SplitNetDetails) F(CheckValues)
#define PLANE_FIELDS(F) \
    F(GridSize) F(TrackWidth) F(HatchHorizontal) F(HatchVertical) F(RemoveDeadCopper) F(ConnectToNet) \
    F(UseOctagons) F(UseFills) F(PourOverSameNet)
#define PLACE_FIELDS(F) \
    F(PlacementGrid) F(LargeComponentClearance) F(SmallComponentClearance) F(BypassNet1) F(BypassNet2) F(UseRotation) \
    F(UseLayerSwap) F(UseGlobalPlacement) F(UseGrouping)
// Arrays such as LayerCosts are not in the list, because Put takes one value; they are filled by
// PutArray and compared on their own.
#define SHAPE_FIELDS(F) \
    F(PinSetback) F(SlantSetback) F(BendSetback) F(TJunctionSetback) F(PinSetbackOn) F(SlantSetbackOn) \
    F(BendSetbackOn) F(TJunctionSetbackOn) F(BusPass) F(BusDiagonal) F(QuitWhenDone) F(WireGrid) \
    F(ViaGrid) F(SeedVias) F(RemoveConflicts) F(UseDoFile) F(ReorderNets) F(LockPreRoutes) \
    F(SeedViaDistance) F(RoutePasses) F(CleanPasses) F(FilterPasses) F(WrongWayCost) F(CrossoverCost) \
    F(ViaCost) F(OffGridCost) F(OffCenterCost) F(SideExitCost) F(SqueezeCost) F(CriticPass) \
    F(MiterPass) F(RecornerPass) F(FanoutPass) F(FanoutPowerPins) F(FanoutSignalPins) F(FanoutIn) \
    F(FanoutOut) F(FanoutShareVias) F(FanoutSharePads) F(FanoutPasses) F(ForceVias) F(SpreadPass) \
    F(SortMethod) F(SortDirection) F(UseAdv10) F(UseDfm10) F(UseHyb10) F(RouterProgram) \
    F(MinimizePins)
#define PRINT_FIELDS(F) \
    F(PrintDevice) F(PrintDriver) F(PrintOutput) F(PrintShowHoles) F(PrintScaleToFit) F(PrintPrinterFonts) \
    F(PrintSoftwareArcs) F(PrintBatchType) F(PrintCompositeType) F(PrintBorder) F(PlotPadNetName) F(PlotPadName) \
    F(PlotXOffset) F(PlotYOffset) F(PlotShowHoles) F(PlotSoftwareArcs) F(PlotWaitBetweenSheets) F(PlotOutputPort) \
    F(PlotLanguage)
// Kept apart from PRINT_FIELDS because these reals are filled by PutFixed: a fraction of .125 is
// exact in binary and also fits into three decimals.
#define PRINT_FIXED(F) \
    F(PrintScale) F(PrintXCorrect) F(PrintYCorrect) F(PlotScale) F(PlotXCorrect) F(PlotYCorrect)
#define ART_FIELDS(F) \
    F(DrillGuideSize) F(DrillSymbolSize) F(DrillSymbolKind) F(ViasInSolderMask) F(IncludeMech1) F(IncludeMech2) \
    F(IncludeMech3) F(IncludeMech4) F(IncludeUnconnectedPads)
#define GERBER_FIELDS(F) \
    F(VectorPlot) F(SoftwareArcs) F(EmbeddedApertures) F(Panelize) F(UseG54) F(TolerancePlus) \
    F(ToleranceMinus) F(FilmSizeX) F(FilmSizeY) F(BorderSize) F(MaxGeneratedAperture) F(ReliefShapesAllowed) \
    F(FlashPadsOnly)
// Only the fill uses this list. The session test compares a selection of the fields by name and
// covers the others by writing the text a second time.
#define SESSION_FIELDS(F) \
    F(FillDisplayMode) F(TrackDisplayMode) F(PolygonDisplayMode) F(PadDisplayMode) F(ViaDisplayMode) F(StringDisplayMode) \
    F(ArcDisplayMode) F(DraftTrackThreshold) F(ArcsInTrackEdit) F(DotGrid) F(OnlineDrc) F(CleanRedraw) \
    F(LoopRemoval) F(DynamicReconnect) F(LockCursor) F(QuestionDelete) F(QuestionGlobalChange) F(DisplaySpecialStrings) \
    F(NearestComponent) F(TabPopsDialog) F(RedrawCurrentLayerOnToggle) F(MultiLayerInCurrentColor) F(RemoveDuplicatesOnOutput) F(DuplicateDesignatorsAllowed) \
    F(BlindVias) F(AutoVia) F(AutoPan) F(TransparentLayers) F(DitheredColors) F(SnapToCentre) \
    F(CsvReports) F(QuestionDrag) F(DeselectBeforeSelecting) F(NetlistCheckPatterns) F(NetlistDeleteUnconnectedComps) F(NetlistDeleteInvalidPrimitives) \
    F(NetlistReportFile) F(NetlistReportDialog) F(ShowPadNets) F(ShowPadNames) F(DragTracksMode) F(TextAsRectangleThreshold) \
    F(AutoBackupFiles) F(AutoBackupMinutes) F(RotationStep) F(BoardCursorShape) F(CsvEditorName) F(TextReportEditorName) \
    F(ArrayRotateItems) F(ArrayCircular) F(ArrayXSpacingImperial) F(ArrayYSpacingImperial) F(ArrayCount) F(TrackWidth) \
    F(StringSize) F(ViaSize) F(ViaHoleSize) F(PlaceTrackMode) F(Font) F(PadIncrement) \
    F(PadStartValue)
#define VIEW_FIELDS(F) \
    F(ImperialUnits) F(SnapGridImperial) F(VisibleGrid2Imperial) F(VisibleGrid1Imperial) F(VisibleGrid2) F(VisibleGrid1) \
    F(SnapGrid)
// clang-format on

template <class T, std::size_t N>
void PutArray(TPattern& P, std::array<T, N>& A, std::size_t First, std::size_t Last)
{
    // Both ends are included and the arrays count from 1, so element 0 keeps what it had. An array
    // needs at least Last + 1 elements.
    for (std::size_t I = First; I <= Last; ++I)
        P.Put(A[I]);
}

// Gives each test a settings home of its own and puts the global records back to their defaults.
// Those records are shared by the whole process, so a test that changes a global which SetUp does
// not reset can influence the next one.
class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Scratch = std::make_unique<ScopedTempDir>("settings-" + ScopedTempDir::CurrentTestTag());
        // The home directory is redirected before the modules are initialised and before a
        // settings file name is asked for, so the tests read and write in the scratch directory.
        Home = Scratch->Path();
        ::setenv("KDX_HOME", Home.c_str(), 1);
        ASSERT_TRUE(InitPrimitiveFactory());
        ASSERT_TRUE(InitBoardDataUnit());
        ASSERT_TRUE(InitSessionSettings());
        InitLayerColorTable();
        InitMemoryMonitor();
        // With no board open, the view settings and the board list written to the file do not
        // depend on a board.
        CurrentBoard = nullptr;
        // Messages go nowhere unless a test installs its fake: no dialog may wait for an answer.
        ResetServiceHooks();
        ResetSettingsToDefaults();
        // Both are process-wide and would otherwise carry an error from the test before into the
        // checks of this one.
        AbortRequested = false;
        ClearIOResult();
    }
    void TearDown() override
    {
        AbortRequested = false;
        Scratch.reset();
    }

    // Fills every field the file carries with its own value.
    void FillEverything()
    {
        TPattern P;
// The macros here and below are defined inside functions, but the preprocessor knows no scope:
// they stay defined to the end of the file, so their names must differ from one another.
#define PUT(R, Field) P.Put(R->Field);
#define ROUTER_PUT(Field) PUT(GetRouterSetup(), Field)
        ROUTER_FIELDS(ROUTER_PUT)
        PutArray(P, GetRouterSetup()->LayerDirection, 1, 16);
        // Set by hand and not by the pattern, since the comparison expects mode 1 to come back
        // together with BlindBuriedVias 1.
        GetRouterSetup()->ViaMode = 1;
#define RULE_PUT(Field) PUT(GetDesignRules(), Field)
        RULE_FIELDS(RULE_PUT)
#define PLANE_PUT(Field) PUT(GetPolygonSetup(), Field)
        PLANE_FIELDS(PLANE_PUT)
#define PLACE_PUT(Field) PUT(GetPlacementSetup(), Field)
        PLACE_FIELDS(PLACE_PUT)
#define SHAPE_PUT(Field) PUT(GetShapeRouterSetup(), Field)
        SHAPE_FIELDS(SHAPE_PUT)
        PutArray(P, GetShapeRouterSetup()->LayerCosts, 1, 16);
        PutArray(P, GetShapeRouterSetup()->LayerWrongWayCosts, 1, 16);
#define PRINT_PUT(Field) PUT(GetPrintPlotOptions(), Field)
        PRINT_FIELDS(PRINT_PUT)
#define PRINT_FIXED_PUT(Field) P.PutFixed(GetPrintPlotOptions()->Field);
        PRINT_FIXED(PRINT_FIXED_PUT)
        for (int I = 1; I <= 42; ++I) {
            // The factors keep each colour part within a byte: at slot 42 the parts are 42, 84 and
            // 126. The two colour tables get different values, so mixing them up would show.
            GetPrintPlotOptions()->MonochromeLayerColors[I] = MakeRgb(I, 2 * I, 3 * I);
            GetPrintPlotOptions()->ColorLayerColors[I] = MakeRgb(255 - I, I, 100);
        }
        PutArray(P, GetPrintPlotOptions()->CompositePrintLayers, 1, 42);
        PutArray(P, GetPrintPlotOptions()->CompositePlotLayers, 1, 42);
        PutArray(P, GetPrintPlotOptions()->PlotModes, 1, 6);
        // Speed and width alternate in the pattern, so pens written in the wrong order or with the
        // two values swapped do not compare equal.
        for (int Pen = 1; Pen <= 8; ++Pen) {
            P.Put(GetPrintPlotOptions()->Pens[Pen].PenSpeed);
            P.Put(GetPrintPlotOptions()->Pens[Pen].PenWidth);
        }
#define ART_PUT(Field) PUT(GetArtworkOptions(), Field)
        ART_FIELDS(ART_PUT)
        PutArray(P, GetArtworkOptions()->PlotLayers, 1, 51);
        PutArray(P, GetArtworkOptions()->FlipLayers, 1, 51);
#define GERBER_PUT(Field) PUT(GetGerberOptions(), Field)
        GERBER_FIELDS(GERBER_PUT)
        SetGerberDecimalDigits(4);
        // The session record is reached through a global pointer, so the fill changes the live
        // settings that BuildSettingsText reads.
        TSessionSettings* S = SessionSettings;
#define SESSION_PUT(Field) PUT(S, Field)
        SESSION_FIELDS(SESSION_PUT)
        S->ArrayTextIncrement = "A1";
        // These three reals take the .125 pattern because, like the print scales, they must
        // survive a form with few fixed decimals.
        P.PutFixed(S->ArrayAngle);
        P.PutFixed(S->ArrayXSpacing);
        P.PutFixed(S->ArrayYSpacing);
        PutArray(P, S->PadsLoaderLayers, 1, 30);
        // Each record takes seven values from the running pattern. Seven is odd, so a byte switch
        // gets the opposite value in the second record, and reading one record into the other
        // cannot go unnoticed.
        for (TComponentTextDefaults* D : { &S->CommentDefaults, &S->DesignatorDefaults }) {
            P.Put(D->VerticalAlignment);
            P.Put(D->HorizontalAlignment);
            P.Put(D->TextHeight);
            P.Put(D->TextVertical);
            P.Put(D->TextOnCopper);
            P.Put(D->TextShown);
            P.Put(D->TextFont);
        }
#define VIEW_PUT(Field) PUT((&S->ViewDefaults), Field)
        VIEW_FIELDS(VIEW_PUT)
        for (int Slot = 1; Slot <= 42; ++Slot) {
            SetLayerColor(Slot, MakeRgb(Slot * 5, 255 - Slot, Slot));
            // Every third slot is hidden, so both states of the flag occur in the file.
            S->ViewDefaults.Visible[Slot] = Slot % 3 ? 1 : 0;
        }
        for (int I = 1; I <= 36; ++I)
            CustomColors[I] = MakeRgb(I, I + 1, I + 2);
        for (int Plane = 1; Plane <= 4; ++Plane)
            PlaneNetNames[Plane] = "GND" + std::to_string(Plane);
        ShoveDepth = 7;
        // Only port 3 gets its own values, given in the member order of the record; the session
        // test expects exactly these back.
        SerialPortSettings[3] = TSerialPortSettings { 2, 1, 2, 8, 1 };
        MemoryMonitor.MemoryWarningSetting = 0;
        MemoryMonitor.ResourceWarningSetting = 0;
        MemoryMonitor.MemoryThresholdKB = 4321;
        // 12.5 has an exact binary form, so the test may compare it for equality.
        MemoryMonitor.ResourceThresholdPercent = 12.5;
        MemoryMonitor.CheckIntervalKB = 64;
        SkipHiddenPrimitives = true;
        // Three steps of different kinds; the one of kind 28 is named quit. A text and a negative
        // number are then set in the first two, so the step parameters take part in the written
        // file as well.
        DoList = { *MakeDoListEntry(32), *MakeDoListEntry(9), *MakeDoListEntry(28) };
        DoList[0].Step->SetText("Name", "x");
        DoList[1].Step->Set("Passes", -5);
    }

    std::unique_ptr<ScopedTempDir> Scratch;
    std::filesystem::path Home;
};

TEST_F(SettingsFileTest, WrittenFileRestoresEveryFieldOfTheRecords)
{
    FillEverything();
    // These are copies by value. The getters lead to the live records, which the reset below
    // overwrites, so a pointer kept here would only compare the record with itself.
    TRouterSetup Router = *GetRouterSetup();
    TDesignRules Rules = *GetDesignRules();
    TPolygonSetup Planes = *GetPolygonSetup();
    TPlacementSetup Place = *GetPlacementSetup();
    TShapeRouterSetup Shape = *GetShapeRouterSetup();
    TPrintPlotOptions Print = *GetPrintPlotOptions();
    TArtworkOptions Art = *GetArtworkOptions();
    TGerberOptions Gerber = *GetGerberOptions();
    std::string Text = BuildSettingsText();

    ResetSettingsToDefaults();
    *GetShapeRouterSetup() = TShapeRouterSetup {};
    // The list is emptied by hand, so the three steps checked at the end can only have come from
    // the text.
    DoList.clear();
    ReadSettingsText(Text, nullptr);
    EXPECT_EQ(PeekIOResult(), 0);

// Used with the field lists above. The stringised record and field names are added to the message,
// because one expanded line holds many checks and the line number alone would not tell which field
// failed.
#define SAME(Copy, R, Field) EXPECT_EQ(Copy.Field, R->Field) << #R "->" #Field;
#define ROUTER_SAME(Field) SAME(Router, GetRouterSetup(), Field)
    ROUTER_FIELDS(ROUTER_SAME)
    EXPECT_EQ(Router.LayerDirection, GetRouterSetup()->LayerDirection);
    EXPECT_EQ(GetRouterSetup()->ViaMode, 1);
    EXPECT_EQ(GetRouterSetup()->BlindBuriedVias, 1);
    // Reading also sets the router module's own grid, rounded to a whole number from the real in
    // the record.
    EXPECT_EQ(RouterModuleState.RoutingGridUnits, static_cast<std::int32_t>(std::nearbyint(Router.RoutingGrid)));
#define RULE_SAME(Field) SAME(Rules, GetDesignRules(), Field)
    RULE_FIELDS(RULE_SAME)
#define PLANE_SAME(Field) SAME(Planes, GetPolygonSetup(), Field)
    PLANE_FIELDS(PLANE_SAME)
#define PLACE_SAME(Field) SAME(Place, GetPlacementSetup(), Field)
    PLACE_FIELDS(PLACE_SAME)
#define SHAPE_SAME(Field) SAME(Shape, GetShapeRouterSetup(), Field)
    SHAPE_FIELDS(SHAPE_SAME)
    EXPECT_EQ(Shape.LayerCosts, GetShapeRouterSetup()->LayerCosts);
    EXPECT_EQ(Shape.LayerWrongWayCosts, GetShapeRouterSetup()->LayerWrongWayCosts);
#define PRINT_SAME(Field) SAME(Print, GetPrintPlotOptions(), Field)
    PRINT_FIELDS(PRINT_SAME)
    PRINT_FIXED(PRINT_SAME)
    EXPECT_EQ(Print.MonochromeLayerColors, GetPrintPlotOptions()->MonochromeLayerColors);
    EXPECT_EQ(Print.ColorLayerColors, GetPrintPlotOptions()->ColorLayerColors);
    EXPECT_EQ(Print.CompositePrintLayers, GetPrintPlotOptions()->CompositePrintLayers);
    EXPECT_EQ(Print.CompositePlotLayers, GetPrintPlotOptions()->CompositePlotLayers);
    EXPECT_EQ(Print.PlotModes, GetPrintPlotOptions()->PlotModes);
    // The pens are compared member by member, whereas the plain arrays above are compared as a
    // whole.
    for (int Pen = 1; Pen <= 8; ++Pen) {
        EXPECT_EQ(Print.Pens[Pen].PenSpeed, GetPrintPlotOptions()->Pens[Pen].PenSpeed);
        EXPECT_EQ(Print.Pens[Pen].PenWidth, GetPrintPlotOptions()->Pens[Pen].PenWidth);
    }
#define ART_SAME(Field) SAME(Art, GetArtworkOptions(), Field)
    ART_FIELDS(ART_SAME)
    EXPECT_EQ(Art.PlotLayers, GetArtworkOptions()->PlotLayers);
    EXPECT_EQ(Art.FlipLayers, GetArtworkOptions()->FlipLayers);
#define GERBER_SAME(Field) SAME(Gerber, GetGerberOptions(), Field)
    GERBER_FIELDS(GERBER_SAME)
    EXPECT_EQ(GetGerberOptions()->DecimalDigits, 4);
    // The scale factor is not filled on its own but follows from the digits: 4 digits give 10
    // here, and 5 digits give 100 in the section rules below.
    EXPECT_EQ(GetGerberOptions()->ScaleFactor, 10);
    // An ASSERT, because the lines after it index the list and must not run when it is shorter.
    ASSERT_EQ(DoList.size(), 3u);
    EXPECT_EQ(DoList[1].Step->Number("Passes"), -5);
    EXPECT_EQ(DoList[2].Name, "quit");
}

TEST_F(SettingsFileTest, WrittenFileRestoresTheSessionAndModuleSettings)
{
    FillEverything();
    // S refers to the live record, so whatever is compared later has to be copied out before the
    // reset.
    TSessionSettings& S = *SessionSettings;
    std::string Text = BuildSettingsText();
    // What the fill put there, taken again from a second filled record.
    TBoardViewState View = S.ViewDefaults;
    TComponentTextDefaults Comment = S.CommentDefaults, Designator = S.DesignatorDefaults;
    auto PadsLayers = S.PadsLoaderLayers;
    std::string Increment = S.PadIncrement, Start = S.PadStartValue, Csv = S.CsvEditorName;
    TCoord Track = S.TrackWidth, ViaSize = S.ViaSize;
    double Angle = S.ArrayAngle, XSpacing = S.ArrayXSpacing;
    std::int16_t Minutes = S.AutoBackupMinutes;
    std::uint8_t Polygon = S.PolygonDisplayMode, Cursor = S.BoardCursorShape;
    // 43 entries, because the slots count from 1 to 42 and entry 0 stays unused.
    std::array<TColorRef, 43> Colors {};
    for (int Slot = 1; Slot <= 42; ++Slot)
        Colors[Slot] = GetLayerColor(Slot);
    auto Custom = CustomColors;

    // Everything the fill touched outside the records is put back as well, to values that differ
    // from the filled ones, such as a shove depth of 2 against 7. Otherwise a setting the reader
    // skipped would still look restored.
    ResetSettingsToDefaults();
    InitLayerColorTable();
    S.ViewDefaults = TBoardViewState {};
    CustomColors = {};
    PlaneNetNames = {};
    ShoveDepth = 2;
    ResetSerialPortSettings();
    InitMemoryMonitor();
    SkipHiddenPrimitives = false;
    ReadSettingsText(Text, nullptr);

    EXPECT_EQ(S.ViewDefaults.SnapGrid, View.SnapGrid);
    EXPECT_EQ(S.ViewDefaults.VisibleGrid1, View.VisibleGrid1);
    EXPECT_EQ(S.ViewDefaults.VisibleGrid2Imperial, View.VisibleGrid2Imperial);
    EXPECT_EQ(S.ViewDefaults.ImperialUnits, View.ImperialUnits);
    for (int Slot = 1; Slot <= 42; ++Slot) {
        EXPECT_EQ(GetLayerColor(Slot), Colors[Slot]) << Slot;
        // The online check shows the rule-error slot.
        EXPECT_EQ(S.ViewDefaults.Visible[Slot], Slot == DrcErrorSlot && S.OnlineDrc ? 1 : View.Visible[Slot]) << Slot;
    }
    EXPECT_EQ(CustomColors, Custom);
    EXPECT_EQ(PlaneNetNames[3], "GND3");
    EXPECT_EQ(S.CommentDefaults, Comment);
    EXPECT_EQ(S.DesignatorDefaults, Designator);
    EXPECT_EQ(S.PadsLoaderLayers, PadsLayers);
    EXPECT_EQ(S.PadIncrement, Increment);
    EXPECT_EQ(S.PadStartValue, Start);
    EXPECT_EQ(S.CsvEditorName, Csv);
    EXPECT_EQ(S.TrackWidth, Track);
    // The reader also carries the default widths over into the default primitives, which hold a
    // copy of their own; the via diameter below is the same case.
    EXPECT_EQ(DefaultTrack->Width, Track);
    EXPECT_EQ(S.ViaSize, ViaSize);
    EXPECT_EQ(DefaultVia->Diameter, ViaSize);
    EXPECT_EQ(S.ArrayAngle, Angle);
    EXPECT_EQ(S.ArrayXSpacing, XSpacing);
    EXPECT_EQ(S.ArrayTextIncrement, "A1");
    EXPECT_EQ(S.AutoBackupMinutes, Minutes);
    EXPECT_EQ(S.PolygonDisplayMode, Polygon);
    EXPECT_EQ(S.BoardCursorShape, Cursor);
    EXPECT_TRUE(SkipHiddenPrimitives);
    EXPECT_EQ(ShoveDepth, 7);
    EXPECT_EQ(SerialPortSettings[3], (TSerialPortSettings { 2, 1, 2, 8, 1 }));
    EXPECT_EQ(MemoryMonitor.MemoryThresholdKB, 4321);
    EXPECT_EQ(MemoryMonitor.ResourceThresholdPercent, 12.5);
    EXPECT_EQ(MemoryMonitor.CheckIntervalKB, 64);
    // The file holds only the setting; the warning's running state must follow it when it is read.
    EXPECT_EQ(MemoryMonitor.MemoryWarningOn, 0);
    EXPECT_EQ(MemoryMonitor.ResourceWarningSetting, 0);
    // Writing again gives the same file: nothing was lost or changed on the way.
    EXPECT_EQ(BuildSettingsText(), Text);
}

TEST_F(SettingsFileTest, HeaderAndSectionLinesHaveTheirFixedForm)
{
    std::string Text = BuildSettingsText();
    // rfind with position 0 can match only at the very start of the text, so this tests a prefix
    // without searching the rest.
    EXPECT_EQ(Text.rfind("DEFAULT FILE Version 2.5.4\r\n", 0), 0u);
    EXPECT_NE(Text.find("\r\n[Gerber Options]\r\n[Gerber Vector Plot]\r\n"), std::string::npos);
    // A real has one digit before the point, fourteen after it and a four-digit exponent. A
    // positive number starts with a blank where a negative one has its sign: 200'000 is written as
    // 2 with exponent +0005, and -0.00125 further down as -1.25 with exponent -0003.
    EXPECT_NE(Text.find("\r\n[Route Grid]\r\n 2.00000000000000E+0005\r\n"), std::string::npos);
    // The list is the last section and, with no board open, a single 0.
    EXPECT_TRUE(Text.ends_with("[Current Boards List]\r\n0\r\n"));
    EXPECT_EQ(FormatSettingsReal(-0.00125), "-1.25000000000000E-0003");
    EXPECT_EQ(FormatSettingsFixed(1.5, 3), "1.500");
    EXPECT_EQ(FormatSettingsFixed(1.5, 4), "1.5000");
}

TEST_F(SettingsFileTest, OldFilesHoldLengthsInMils)
{
    for (const char* Header :
        { "DEFAULT FILE Version 1.12", "DEFAULT FILE Version 1.02", "DEFAULT FILE Version 2.5.4", "" }) {
        ResetSettingsToDefaults();
        // The two headers with version 1.12 and 1.02 contain "1."; version 2.5.4 and the empty
        // header do not, so both of these must be read as current, with lengths taken as they are.
        bool Old = std::string(Header).find("1.") != std::string::npos;
        ReadSettingsText(std::string(Header)
                + "\r\n[Track Width]\r\n12\r\n[Route Grid]\r\n25\r\n[Comment Defaults]\r\n1 2 3 1 0 1 2\r\n"
                  "[Plot Pens]\r\n1\r\n1 13 1 13 1 13 1 13 1 13 1 13 1 13 1 13 \r\n",
            nullptr);
        // One mil is 10'000 units, so in an old file 12 becomes 120'000, the grid 25 becomes
        // 250'000 and the text height 3 becomes 30'000. In a current file the same numbers are
        // already units.
        EXPECT_EQ(SessionSettings->TrackWidth, Old ? 120'000 : 12) << Header;
        EXPECT_EQ(GetRouterSetup()->RoutingGrid, Old ? 250'000.0 : 25.0) << Header;
        EXPECT_EQ(SessionSettings->CommentDefaults.TextHeight, Old ? 30'000 : 3) << Header;
        // Alignments are codes, never lengths.
        EXPECT_EQ(SessionSettings->CommentDefaults.HorizontalAlignment, 2) << Header;
        // The pens' widths are never converted.
        EXPECT_EQ(GetPrintPlotOptions()->Pens[8].PenWidth, 13) << Header;
    }
}

TEST_F(SettingsFileTest, OlderSectionsAreReadAndConverted)
{
    // Sections of older files whose content now lives in other fields, each with a small value so
    // that the conversion from mils shows.
    ReadSettingsText(
        "DEFAULT FILE Version 1.12\r\n[Plotter Pen Width]\r\n13\r\n[Plot Layers]\r\n"
        "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1\r\n"
        "[Display Mode]\r\n0 1 2 0 1 2\r\n[Route Via]\r\n2\r\n[BackPlaneGridSize]\r\n5\r\n[Cursor Type]\r\n3\r\n",
        nullptr);
    // The single old width serves all eight pens and is converted, 13 mil to 130'000, unlike the
    // widths in the newer pens section of the test above.
    for (int Pen = 1; Pen <= 8; ++Pen)
        EXPECT_EQ(GetPrintPlotOptions()->Pens[Pen].PenWidth, 130'000);
    EXPECT_EQ(GetArtworkOptions()->PlotLayers[50], 1);
    // The old layer line ends with a 1, and that last value must reach entry 51 as well as entry
    // 50.
    EXPECT_EQ(GetArtworkOptions()->PlotLayers[51], 1);
    EXPECT_EQ(SessionSettings->ViaDisplayMode, 2);
    // The old line has no mode for polygons of its own, so they take the one of the tracks.
    EXPECT_EQ(SessionSettings->PolygonDisplayMode, SessionSettings->TrackDisplayMode);
    EXPECT_EQ(GetRouterSetup()->ViaSize, 20'000);
    EXPECT_EQ(GetPolygonSetup()->GridSize, 50'000);
    EXPECT_EQ(SessionSettings->BoardCursorShape, 3);
}

TEST_F(SettingsFileTest, SectionsMatchExactlyAndALaterOneWins)
{
    // Three rules in one text: an unknown section is passed over together with its value, a header
    // with a trailing blank is not recognised, and a repeated section overwrites the earlier one.
    ReadSettingsText("DEFAULT FILE Version 2.5.4\r\n[Plot Language]\r\n1\r\n[Bogus Section]\r\n5\r\n"
                     "[Track Width] \r\n777\r\n[Plot Pens]\r\n2\r\n0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
                     "\r\n[Font]\r\n2\r\n[Font]\r\n3\r\n",
        nullptr);
    // The first number of the pens section is the plot language too. It stands after the language
    // section, so its 2 replaces the 1.
    EXPECT_EQ(GetPrintPlotOptions()->PlotLanguage, 2);
    EXPECT_NE(SessionSettings->TrackWidth, 777);
    EXPECT_EQ(SessionSettings->Font, 3);
    EXPECT_EQ(PeekIOResult(), 0);
}

TEST_F(SettingsFileTest, SectionRulesOnReading)
{
    // A case is the text that follows the header line and the check to run once it has been read.
    // The checks capture nothing, since they look only at the global records.
    struct TCase {
        std::string Text;
        std::function<void()> Check;
    };
    const TCase Cases[] = {
        { "[Route Passes]\r\n1 1 1\r\n", [] { EXPECT_EQ(GetRouterSetup()->MemoryPass, 1); } },
        { "[Route Via Kind]\r\n2\r\n", [] { EXPECT_EQ(GetRouterSetup()->BlindBuriedVias, 0); } },
        { "[Arc Clear]\r\n-5\r\n[Pad Clear]\r\n10000001\r\n[Via Clear]\r\n10000000\r\n",
            [] {
                // Below zero becomes 0, and above 10'000'000 falls to 50'000; the limit itself is
                // still accepted, as the via clearance shows.
                EXPECT_EQ(GetDesignRules()->ArcClearance, 0);
                EXPECT_EQ(GetDesignRules()->PadClearance, 50'000);
                EXPECT_EQ(GetDesignRules()->ViaClearance, 10'000'000);
            } },
        { "[Shape_Based Pin Setback]\r\n1 -20000001\r\n[Shape_Based Bend Setback]\r\n0 20000000\r\n",
            [] {
                // A setback beyond 20'000'000 in size is replaced by 10'000'000 while its switch
                // is still taken; 20'000'000 exactly is kept.
                EXPECT_EQ(GetShapeRouterSetup()->PinSetback, 10'000'000);
                EXPECT_EQ(GetShapeRouterSetup()->PinSetbackOn, 1);
                EXPECT_EQ(GetShapeRouterSetup()->BendSetback, 20'000'000);
            } },
        { "[Gerber Format]\r\n2 5\r\n",
            [] {
                // The second number of the line gives the decimals, and the scale factor follows
                // from it.
                EXPECT_EQ(GetGerberOptions()->DecimalDigits, 5);
                EXPECT_EQ(GetGerberOptions()->ScaleFactor, 100);
            } },
        // Digits the photoplotter cannot write keep the current value.
        { "[Gerber Format]\r\n2 9\r\n[Gerber Format]\r\n2 -1\r\n",
            [] { EXPECT_EQ(GetGerberOptions()->DecimalDigits, 3); } },
        { "[Gerber Aperture File]\r\nNO_SUCH.APT\r\n", [] { EXPECT_EQ(GetGerberOptions()->ApertureFileName, ""); } },
        { "[Layer Settings]\r\n255 1\r\n255 0 0 1\r\n",
            [] {
                // A line with two numbers is a packed colour and the visible flag: 255 fills only
                // the lowest byte, which is red. A line with four numbers gives red, green, blue
                // and the flag, so both lines end in the same colour.
                EXPECT_EQ(GetLayerColor(1), MakeRgb(255, 0, 0));
                EXPECT_EQ(GetLayerColor(2), MakeRgb(255, 0, 0));
                EXPECT_EQ(SessionSettings->ViewDefaults.Visible[1], 1);
                EXPECT_EQ(SessionSettings->ViewDefaults.Visible[2], 1);
            } },
        { "[Place Pad Start Value]\r\n" + std::string(120, 'x') + "\r\n",
            [] { EXPECT_EQ(SessionSettings->PadStartValue, std::string(80, 'x')); } },
        { "[Memory Monitor - Memory]\r\n0 100\r\n",
            [] {
                // The first number sets both the warning and its running state, the second the
                // threshold.
                EXPECT_EQ(MemoryMonitor.MemoryWarningOn, 0);
                EXPECT_EQ(MemoryMonitor.MemoryWarningSetting, 0);
                EXPECT_EQ(MemoryMonitor.MemoryThresholdKB, 100);
            } },
        // Numbers may stand on several lines; the rest of the last line is dropped.
        { "[Auto Backup]\r\n5\r\n9 junk\r\n[Font]\r\n2\r\n",
            [] {
                // The minutes come first and the number of files second, although they stand on
                // different lines. The word after the 9 is no error, and the next section is still
                // found.
                EXPECT_EQ(SessionSettings->AutoBackupMinutes, 5);
                EXPECT_EQ(SessionSettings->AutoBackupFiles, 9);
                EXPECT_EQ(SessionSettings->Font, 2);
            } },
        // Out-of-range numbers keep the field's low bits.
        { "[Font]\r\n65539\r\n", [] { EXPECT_EQ(SessionSettings->Font, 3); } },
    };
    for (const TCase& Case : Cases) {
        // Each case starts from the defaults. Without this a value from an earlier case could
        // satisfy or spoil a later check, for instance the Font that several of them set.
        ResetSettingsToDefaults();
        InitLayerColorTable();
        InitMemoryMonitor();
        ReadSettingsText("DEFAULT FILE Version 2.5.4\r\n" + Case.Text, nullptr);
        SCOPED_TRACE(Case.Text);
        Case.Check();
        // None of these odd values counts as a read error; they are corrected or ignored in
        // silence.
        EXPECT_EQ(PeekIOResult(), 0);
    }
}

TEST_F(SettingsFileTest, RoutePassesLeaveTheMissingSwitchesAsTheyWere)
{
    // Both switches are set to 1 beforehand, so a reader that cleared the ones missing from a
    // short line would be caught. The line carries three numbers, and the first two go to
    // PreRouter and SmdStringer.
    GetRouterSetup()->MazePass = 1;
    GetRouterSetup()->SmdFanOut = 1;
    ReadSettingsText("DEFAULT FILE Version 2.5.4\r\n[Route Passes]\r\n0 1 0\r\n", nullptr);
    EXPECT_EQ(GetRouterSetup()->PreRouter, 0);
    EXPECT_EQ(GetRouterSetup()->SmdStringer, 1);
    EXPECT_EQ(GetRouterSetup()->MazePass, 1);
    EXPECT_EQ(GetRouterSetup()->SmdFanOut, 1);
}

TEST_F(SettingsFileTest, MalformedNumberStopsTheReadingAndIsReported)
{
    // Collects the reports while it lives, so that they can be counted below.
    FakeServices Fake;
    ReadSettingsText(
        "DEFAULT FILE Version 2.5.4\r\n[Font]\r\n2\r\n[Track Width]\r\nabc\r\n[Via Size]\r\n99\r\n", nullptr);
    EXPECT_EQ(SessionSettings->Font, 2);
    // The section after the bad number is not reached, while the font read before it stays.
    EXPECT_NE(SessionSettings->ViaSize, 99);
    EXPECT_TRUE(AbortRequested);
    // The sum leaves open whether the report comes as a message or as a box, but there must be
    // exactly one.
    EXPECT_EQ(Fake.Messages.size() + Fake.Boxes.size(), 1u);
}

TEST_F(SettingsFileTest, DamagedFilesLoadWhatIsSoundAndNeverRunAway)
{
    // Truncated in the middle of a section, huge counts, a lone header, garbage and a Ctrl-Z.
    const std::string Texts[] = {
        "DEFAULT FILE Version 2.5.4\r\n[Font]\r\n2\r\n[Layer Settings]\r\n1 2 3\r\n",
        "DEFAULT FILE Version 2.5.4\r\n[Recent Library List]\r\n2000000000\r\nA.LIB\r\n[Font]\r\n2\r\n",
        "DEFAULT FILE Version 2.5.4\r\n[Shape_Based Tremolan Do File]\r\n999999999\r\n1 2 3 4 "
        "5\r\nx\r\n[Font]\r\n2\r\n",
        "DEFAULT FILE Version 2.5.4\r\n[Current Boards List]\r\n2147483647\r\nNOFILE.PCB\r\n1 2 3\r\n",
        "DEFAULT FILE Version 2.5.4\r\n[Font]\r\n2\r\n\x1A[Font]\r\n3\r\n",
        std::string("DEFAULT FILE") + '\0' + "\xff\xfe[[[\r\n[Font]\r\n2",
    };
    for (const std::string& Text : Texts) {
        // A fresh collector for each text, as some of them may raise a report; none is demanded
        // here. What counts is that reading comes to an end and the sound parts are loaded.
        FakeServices Fake;
        ResetSettingsToDefaults();
        ReadSettingsText(Text, nullptr);
        // The text with the damaged board list has no font section, so for that one it is enough
        // that the reader returns. In the text with the Ctrl-Z the font after it must not be read,
        // or the result would be 3.
        if (Text.find("[Font]") != std::string::npos) {
            EXPECT_EQ(SessionSettings->Font, 2) << Text;
        }
    }
}

TEST_F(SettingsFileTest, DoListLinesAreNeverTakenForSections)
{
    // The list's step sections and a text that reads like a section header belong to the list.
    TDoListEntry Report = *MakeDoListEntry(31);
    // The parameter is chosen to look exactly like a header. If the reader took it for one, it
    // would treat the list line after it as the font.
    Report.Step->SetText("FileName", "[Font]");
    DoList = { Report, *MakeDoListEntry(28) };
    ResetSettingsToDefaults();
    // The file is written with font 1, and the live value is changed to 2 before reading, so the 1
    // can only come from the true font section.
    SessionSettings->Font = 1;
    const std::string Text = BuildSettingsText();
    // The written form of the list: the count 2, then for each step its kind, its name and a
    // section with its parameters.
    ASSERT_NE(Text.find("[Shape_Based Tremolan Do File]\r\n2\r\n31\r\nreport\r\n[ADReport]\r\n"), std::string::npos);
    DoList.clear();
    SessionSettings->Font = 2;
    ReadSettingsText(Text, nullptr);
    EXPECT_EQ(SessionSettings->Font, 1);
    ASSERT_EQ(DoList.size(), 2u);
    EXPECT_EQ(DoList[0].Step->Text("FileName"), "[Font]");
    // A list whose count is damaged gives the lines after it back to the reader.
    DoList.clear();
    // The count promises three steps but only one follows. The reader must stop the list at the
    // font header and still read that section, not use it up as the second step.
    ReadSettingsText("DEFAULT FILE Version 2.5.4\r\n[Shape_Based Tremolan Do File]\r\n3\r\n28\r\nquit\r\n"
                     "[Font]\r\n2\r\n",
        nullptr);
    EXPECT_EQ(SessionSettings->Font, 2);
    ASSERT_EQ(DoList.size(), 1u);
    EXPECT_EQ(DoList[0].Kind, 28);
    EXPECT_EQ(PeekIOResult(), 0);
}

TEST_F(SettingsFileTest, FileCutShortKeepsWhatCameBeforeWithoutAnError)
{
    FakeServices Fake;
    ReadSettingsText("DEFAULT FILE Version 2.5.4\r\n[Font]\r\n3\r\n[Layer Settings]\r\n1 2 3 1\r\n9 8", nullptr);
    EXPECT_EQ(SessionSettings->Font, 3);
    EXPECT_EQ(GetLayerColor(1), MakeRgb(1, 2, 3));
    // The half line for the next layer is dropped, and layer 3, which the file never reaches,
    // keeps its default colour.
    EXPECT_EQ(GetLayerColor(3), GetDefaultLayerColor(3));
    // A file that simply ends is treated differently from a malformed number: no report and no
    // abort.
    EXPECT_TRUE(Fake.Messages.empty() && Fake.Boxes.empty());
    EXPECT_FALSE(AbortRequested);
}

TEST_F(SettingsFileTest, FileThatHoldsOnlyTheHeaderChangesNothing)
{
    // Comparing the whole text before and after covers all the settings that are written, without
    // naming them.
    std::string Before = BuildSettingsText();
    ReadSettingsText("DEFAULT FILE Version 2.5.4\r\n", nullptr);
    EXPECT_EQ(BuildSettingsText(), Before);
}

TEST_F(SettingsFileTest, WriterReplacesTheFileOnlyWhenSaveDefaultsIsOn)
{
    std::string Path = GetSettingsFileName();
    {
        // The inner block closes the stream, so the content is on disk before the writer runs.
        std::ofstream Old(Path);
        Old << "old";
    }
    SessionSettings->SaveDefaults = 0;
    WriteSettingsFile();
    std::stringstream Kept;
    Kept << std::ifstream(Path).rdbuf();
    EXPECT_EQ(Kept.str(), "old");

    SessionSettings->SaveDefaults = 1;
    SessionSettings->TrackWidth = 123'456;
    WriteSettingsFile();
    // The reset drops the width from memory, so the 123'456 checked below must have come from the
    // file.
    ResetSettingsToDefaults();
    ReadSettingsFile(nullptr);
    EXPECT_EQ(SessionSettings->TrackWidth, 123'456);
}

TEST_F(SettingsFileTest, FailedWriteKeepsThePreviousFileAndSaysSoOnce)
{
    std::string Path = GetSettingsFileName();
    {
        std::ofstream Old(Path);
        Old << "previous";
    }
    SessionSettings->SaveDefaults = 1;
    // One fault for each step of a write: opening, writing, flushing and the final rename. The
    // fault is set again in every round, and the old content has to survive all four.
    for (TSafeFileFault Fault :
        { TSafeFileFault::Open, TSafeFileFault::Write, TSafeFileFault::Flush, TSafeFileFault::Rename }) {
        FakeServices Fake;
        InjectSafeFileFault(Fault);
        WriteSettingsFile();
        std::stringstream Kept;
        Kept << std::ifstream(Path).rdbuf();
        EXPECT_EQ(Kept.str(), "previous");
        EXPECT_EQ(Fake.Messages.size() + Fake.Boxes.size(), 1u);
        // No temporary file is left beside it.
        int Files = 0;
        // Counts the regular files directly in the home directory. The settings file itself is the
        // one expected; a leftover temporary file would make it two.
        for (const auto& Entry : std::filesystem::directory_iterator(Home))
            Files += Entry.is_regular_file();
        EXPECT_EQ(Files, 1);
    }
}

TEST_F(SettingsFileTest, ViewDefaultsComeFromTheCurrentBoard)
{
    TBoard* Board = NewBoard();
    ASSERT_NE(Board, nullptr);
    CurrentBoard = Board;
    // The grid is set while the board is current, and the writer has to take it from that board
    // and not from the session's own view defaults.
    SetSnapGrid(250'000.0);
    SessionSettings->SaveDefaults = 1;
    WriteSettingsFile();
    // The board is taken out of use before reading and the default set to 1.0, so the 250'000 can
    // only come from the file. This also leaves no global pointer to the board when it is disposed
    // of at the end.
    CurrentBoard = nullptr;
    SessionSettings->ViewDefaults.SnapGrid = 1.0;
    ReadSettingsFile(nullptr);
    EXPECT_EQ(SessionSettings->ViewDefaults.SnapGrid, 250'000.0);
    DisposeBoard(Board);
}

} // namespace

TEST_F(SettingsFileTest, AFileWrittenUnderACommaLocaleReadsBackAnywhere)
{
    FillEverything();
    // Written before the locale changes, as the reference for all the comparisons below.
    const std::string Plain = BuildSettingsText();
    std::string Written;
    {
        // The comma locale holds only inside this block. There the C library would print 1.5 as
        // 1,5 and stop reading 1.5 at the point, so both directions are tried: writing first, then
        // reading the plain text.
        CommaDecimalLocale Comma;
        KDX_REQUIRE_COMMA_LOCALE(Comma);
        Written = BuildSettingsText();
        EXPECT_EQ(Written, Plain) << "the numbers of the file follow the locale";
        ResetSettingsToDefaults();
        ReadSettingsText(Plain, nullptr);
        EXPECT_EQ(PeekIOResult(), 0);
        EXPECT_EQ(BuildSettingsText(), Plain);
    }
    // Back under the former locale, the text written under the comma locale is read too. Each read
    // starts from the defaults, so that values left in memory cannot hide a number that was lost.
    ResetSettingsToDefaults();
    ReadSettingsText(Written, nullptr);
    EXPECT_EQ(PeekIOResult(), 0);
    EXPECT_EQ(BuildSettingsText(), Plain);
}
