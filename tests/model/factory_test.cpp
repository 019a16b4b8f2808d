// The factory and the settings records: factory values of every record, the New/Add forms' normalising, and
// the defaults of the eight settings records and the session settings.
#include "model/factory.h"

#include "model/containers.h"
#include "model/primitive_access.h"
#include "model/session_settings.h"
#include "model/settings_records.h"
#include "model/status_word.h"
#include "tests/model/model_fixture.h"

namespace {

// Coordinate units in one mil, so that the expected values read as lengths: 60 * Mil is 600'000
// units. Values written out without it, such as 100'000 for a width of 10 mils, are in units.
constexpr TCoord Mil = 10'000;

using Factory = ModelTest;

// The default records carry a size of one unit, which is no working size; the forms that build
// from a template take theirs from the session settings, as a later test shows. Reliefs,
// clearances and text sizes already have real values here.
TEST_F(Factory, DefaultRecordsCarryTheFactoryValues)
{
    EXPECT_EQ(DefaultPad->TopXSize, 1);
    EXPECT_EQ(DefaultPad->BottomYSize, 1);
    EXPECT_EQ(DefaultPad->SolderMaskExpansion, 2 * Mil);
    EXPECT_EQ(DefaultPad->ReliefWidth, 10 * Mil);
    EXPECT_EQ(DefaultPad->ReliefGap, 10 * Mil);
    EXPECT_EQ(DefaultPad->PlaneClearance, 10 * Mil);
    EXPECT_EQ(DefaultPad->ReliefEntries, 4);
    EXPECT_EQ(DefaultPad->TopShape, 1);
    EXPECT_EQ(DefaultPad->Layer, 1);
    EXPECT_EQ(DefaultPad->Unlocked, 1);
    EXPECT_EQ(DefaultTrack->Width, 1);
    EXPECT_EQ(DefaultTrack->PlacedMark, 1);
    EXPECT_EQ(DefaultVia->Diameter, 1);
    EXPECT_EQ(DefaultVia->SolderMaskExpansion, 2 * Mil);
    EXPECT_EQ(DefaultVia->PlaneClearance, 10 * Mil);
    EXPECT_EQ(DefaultArc->Width, 1);
    EXPECT_EQ(DefaultString->Height, 60 * Mil);
    EXPECT_EQ(DefaultString->LineWidth, 10 * Mil);
    EXPECT_EQ(DefaultString->Font, 1);
    EXPECT_EQ(DefaultComponent->PrimitivesLocked, 1);
    EXPECT_EQ(DefaultComponent->DesignatorShown, 0);
    EXPECT_EQ(TrackTemplate->Width, DefaultTrack->Width);
    // The template starts with the values of the default record but is a record of its own, so
    // changing one leaves the other as it was.
    EXPECT_NE(TrackTemplate, DefaultTrack);

    TNet* N = nullptr;
    // The record comes back through the reference and belongs to the test, which frees it once its
    // values are checked. The assertion stops the test before a failed allocation could be read.
    ASSERT_TRUE(AllocNetRecord(N));
    EXPECT_EQ(N->Topology, 2);
    EXPECT_EQ(N->Priority, 2);
    EXPECT_EQ(N->Layer, 34);
    EXPECT_EQ(N->Color, ModelLayerColor(36));
    FreeNetWithContents(N);
    TPolygon* P = nullptr;
    ASSERT_TRUE(AllocPolygonRecord(P));
    EXPECT_EQ(P->HatchHorizontal, 1);
    EXPECT_EQ(P->HatchVertical, 1);
    EXPECT_EQ(P->GridSize, 20 * Mil);
    EXPECT_EQ(P->TrackWidth, 10 * Mil);
    EXPECT_EQ(P->RemoveDeadCopper, 0);
    FreePolygon(P);
    TConnection* C = NewConnection();
    EXPECT_EQ(C->Flags, cf_Shown);
    FreeConnection(C);
}

TEST_F(Factory, NewFormsNormaliseTheirCopy)
{
    TTrack T;
    // This horizontal track runs from right to left, so its ends change places and X1 becomes 20.
    // The layer 0x81 is 1 with the top bit set, and the new record keeps the 1.
    T.X1 = 100, T.Y1 = 50, T.X2 = 20, T.Y2 = 50, T.Layer = 0x81;
    TTrack* H = NewTrack(T);
    EXPECT_EQ(H->X1, 20);
    EXPECT_EQ(H->Layer, 1);
    T = TTrack {};
    T.X1 = T.X2 = 30, T.Y1 = 90, T.Y2 = 10;
    TTrack* V = NewTrack(T);
    EXPECT_EQ(V->Y1, 10);
    T = TTrack {};
    // A slanted track keeps its direction although X1 is the larger: only horizontal and vertical
    // ones have a fixed order of ends.
    T.X1 = 50, T.X2 = 10, T.Y2 = 40;
    TTrack* D = NewTrack(T);
    EXPECT_EQ(D->X1, 50);
    // A track whose ends coincide is refused with a null pointer, so callers have to check the
    // result, and there is nothing to free.
    EXPECT_EQ(NewTrack(TTrack {}), nullptr);
    for (TTrack* R : { H, V, D })
        FreeTrack(R);

    TArc A;
    // Equal angles mean a full circle wherever they lie, and it is stored as 0..360 and not as
    // 45..45.
    A.StartAngle = A.EndAngle = 45;
    TArc* Circle = NewArc(A);
    EXPECT_EQ(Circle->StartAngle, 0);
    EXPECT_EQ(Circle->EndAngle, 360);
    // An end of 0 is stored as 360, which keeps the end angle above the start angle.
    A.StartAngle = 90, A.EndAngle = 0;
    TArc* Open = NewArc(A);
    EXPECT_EQ(Open->EndAngle, 360);
    FreeArc(Circle);
    FreeArc(Open);

    TStringPrim S;
    S.Text = "  R12  \t";
    TStringPrim* Str = NewString(S);
    EXPECT_EQ(Str->Text, "R12");
    FreeString(Str);

    // Which codes change depends on the pad's layer. On layer 1 a 2 becomes 3, while on layer 34
    // it stays 2; on layer 1 an 11 becomes 12, while on layer 34 a 12 becomes 10. The rows with
    // equal values are codes that must pass through unchanged.
    const struct {
        TLayer Layer;
        std::uint8_t In, Out;
    } Planes[] = { { 1, 2, 3 }, { 1, 1, 3 }, { 1, 11, 12 }, { 1, 6, 6 }, { 34, 9, 7 }, { 34, 2, 2 }, { 34, 12, 10 },
        { 16, 0, 0 }, { 1, 14, 14 } };
    for (auto Row : Planes) {
        TPad R;
        R.Layer = Row.Layer;
        R.PlaneConnection = Row.In;
        TPad* P = NewPad(R);
        // The casts make a failure print numbers; an 8-bit value would be printed as a character.
        EXPECT_EQ(P->PlaneConnection, Row.Out) << int(Row.Layer) << " " << int(Row.In);
        FreePad(P);
    }
}

TEST_F(Factory, TemplatesMakeInsertedRecords)
{
    // This fixture does not open a board by itself, and the records made from templates go
    // straight into one.
    ASSERT_NE(OpenBoard(), nullptr);
    // The zero-length rule of NewTrack holds here too, so nothing is put on the board.
    EXPECT_EQ(AddTrackFromTemplate(0, 0, 0, 0), nullptr);
    SetCurrentLayer(3);
    TTrack* T = AddTrackFromTemplate(0, 0, 5000, 0);
    ASSERT_NE(T, nullptr);
    // The width comes from the session settings and not from the single unit of the default
    // record; the layer is the current one.
    EXPECT_EQ(T->Width, SessionSettings->TrackWidth);
    EXPECT_EQ(T->Layer, 3);
    EXPECT_EQ(T->PlacedMark, 1);
    // The track is the head of the list for its own layer, which shows that it was inserted and
    // not merely created.
    EXPECT_EQ(GetHorizontalTrackList(0, 3), T);
    TVia* V = AddViaFromTemplate(10, 10);
    EXPECT_EQ(V->Diameter, 50 * Mil);
    EXPECT_EQ(V->HoleSize, 28 * Mil);
    EXPECT_EQ(GetBoardViaList(0), V);
    TPad* P = AddPadFromTemplate(10, 10);
    // The pad goes to layer 34 although the current layer is 3, so it is found in that layer's
    // list.
    EXPECT_EQ(P->Layer, 34);
    EXPECT_EQ(P->MidXSize, 50 * Mil);
    EXPECT_EQ(GetBoardPadList(34), P);
    // A record the board refuses (layer outside 1..34) is not left behind.
    SetCurrentLayer(40);
    EXPECT_EQ(AddFillFromTemplate(0, 0, 10, 10), nullptr);
    // The list starts empty, and each call puts its track at the head and updates Listed. After
    // two calls the first track is Second->Next, and its Prev must point back to Second.
    TTrack* Listed = nullptr;
    TTrack R;
    R.X2 = 10;
    AddTrackToList(R, Listed);
    TTrack* Second = AddTrackToList(R, Listed);
    EXPECT_EQ(Listed, Second);
    EXPECT_EQ(Second->Next->Prev, Second);
    // The older track goes first, because the only pointer to it used here is the one inside
    // Second.
    FreeTrack(static_cast<TTrack*>(Second->Next));
    FreeTrack(Second);
}

TEST_F(Factory, SettingsRecordsHaveTheirFactoryDefaults)
{
    const TRouterSetup& R = *GetRouterSetup();
    EXPECT_EQ(R.TrackWidth, 100'000);
    EXPECT_EQ(R.ViaSize, 50 * Mil);
    EXPECT_EQ(R.ViaHole, 28 * Mil);
    EXPECT_EQ(R.MiterRadius, 100 * Mil);
    EXPECT_EQ(R.UseArcs, 1);
    EXPECT_EQ(R.MazePasses, 5);
    EXPECT_EQ(R.RoutingGrid, 200'000.0);
    // Several switches are checked in one sum: with switches of 0 or 1 the total is the number
    // turned on, so 2 means both, and the 0 on the next line means none. The same form is used for
    // the other records below.
    EXPECT_EQ(R.MemoryPass + R.MazePass, 2);
    EXPECT_EQ(R.PreRouter + R.SmdStringer + R.LineProbe + R.SmoothPass + R.MiterCorners + R.AddArcs + R.SmdFanOut, 0);
    // The two outer layers start with different directions, 1 and 2, and layer 8 between them has
    // none set.
    EXPECT_EQ(R.LayerDirection[1], 1);
    EXPECT_EQ(R.LayerDirection[16], 2);
    EXPECT_EQ(R.LayerDirection[8], 0);
    EXPECT_EQ(R.LogFileName, "KDX.LOG");
    EXPECT_EQ(R.OutputFileName, "KDX.PCB");
    // The router module holds the grid of 200'000.0 as a whole number beside the setup record, and
    // the two have to agree.
    EXPECT_EQ(RouterModuleState.RoutingGridUnits, 200'000);

    const TDesignRules& D = *GetDesignRules();
    for (TCoord C :
        { D.ArcClearance, D.FillClearance, D.PadClearance, D.TrackClearance, D.TextClearance, D.ViaClearance })
        EXPECT_EQ(C, 50'000);
    for (std::uint8_t S : { D.GenerateReportFile, D.GenerateMarkers, D.CheckMissingComponents, D.CheckExtraUnnamedPins,
             D.CheckMissingPins, D.CheckExtraPins, D.CheckSplitNets, D.CheckClearances, D.CheckExtraNets,
             D.CheckExtraComponents, D.CheckPatterns, D.CheckComponentClearances, D.SplitNetDetails, D.CheckValues })
        EXPECT_EQ(S, 1);

    const TPrintPlotOptions& P = *GetPrintPlotOptions();
    // The greys checked here rise by six per layer from layer 2: 6 * (2 - 1) = 6 and 6 * (42 - 1)
    // = 246. Layers 1, 34 and 35 do not follow that rule and have values of their own.
    EXPECT_EQ(P.MonochromeLayerColors[2], MakeRgb(6, 6, 6));
    EXPECT_EQ(P.MonochromeLayerColors[42], MakeRgb(246, 246, 246));
    EXPECT_EQ(P.MonochromeLayerColors[1], MakeRgb(32, 32, 32));
    EXPECT_EQ(P.MonochromeLayerColors[35], MakeRgb(255, 255, 255));
    EXPECT_EQ(P.MonochromeLayerColors[34], MakeRgb(0, 0, 0));
    EXPECT_EQ(P.PrintScale, 1.0);
    EXPECT_EQ(P.Pens[8].PenSpeed, 3);
    EXPECT_EQ(P.Pens[1].PenWidth, 13 * Mil);
    EXPECT_EQ(P.CompositePlotLayers[42], 1);

    const TGerberOptions& G = *GetGerberOptions();
    EXPECT_EQ(G.TolerancePlus, 50);
    EXPECT_EQ(G.FilmSizeX, 20'000 * Mil);
    EXPECT_EQ(G.FilmSizeY, 16'000 * Mil);
    EXPECT_EQ(G.MaxGeneratedAperture, 250 * Mil);
    EXPECT_EQ(G.SoftwareArcs + G.CenterOnFilm + G.ReliefShapesAllowed + G.FlashPadsOnly, 4);
    EXPECT_EQ(G.ScaleFactor, 1);
    // Three digits belong to the scale factor of 1 checked just above; the next test covers the
    // link between the two.
    EXPECT_EQ(G.DecimalDigits, 3);

    const TArtworkOptions& A = *GetArtworkOptions();
    EXPECT_EQ(A.DrillGuideSize, 30 * Mil);
    EXPECT_EQ(A.DrillSymbolSize, 50 * Mil);
    EXPECT_EQ(A.MultilayerPads + A.TopLayerPads + A.BottomLayerPads + A.ViasInSolderMask, 4);
    EXPECT_EQ(A.IncludeUnconnectedPads, 1);
    EXPECT_EQ(A.PlotLayers[51], 0);

    const TPlacementSetup& L = *GetPlacementSetup();
    EXPECT_EQ(L.PlacementGrid, 20 * Mil);
    EXPECT_EQ(L.LargeComponentClearance, 50 * Mil);
    EXPECT_EQ(L.SmallComponentClearance, 20 * Mil);
    EXPECT_EQ(L.UseRotation + L.UseGlobalPlacement + L.UseGrouping, 3);
    EXPECT_EQ(L.UseLayerSwap, 0);

    const TPolygonSetup& Y = *GetPolygonSetup();
    EXPECT_EQ(Y.GridSize, 20 * Mil);
    EXPECT_EQ(Y.TrackWidth, 10 * Mil);
    // All five switches of this group are on, and the two on the next line are off.
    EXPECT_EQ(Y.HatchHorizontal + Y.HatchVertical + Y.RemoveDeadCopper + Y.ConnectToNet + Y.PourOverSameNet, 5);
    EXPECT_EQ(Y.UseOctagons + Y.UseFills, 0);

    const TShapeRouterSetup& S = *GetShapeRouterSetup();
    EXPECT_EQ(S.PinSetback, 1000 * Mil);
    EXPECT_EQ(S.SeedViaDistance, 1000 * Mil);
    EXPECT_EQ(S.RoutePasses, 25);
    EXPECT_EQ(S.CleanPasses, 2);
    EXPECT_EQ(S.LayerCosts[16], 5);
    EXPECT_EQ(S.LayerFactors[1], 1.0);
    EXPECT_EQ(S.CostFactors[7], 1.0);
    EXPECT_EQ(S.UseAdv10 + S.UseDfm10 + S.UseHyb10, 3);
    EXPECT_EQ(S.RouterProgram, 4);
    EXPECT_EQ(S.FanoutPasses, 1);
    EXPECT_EQ(PlacerModuleState.WorkingValue, 100'000);
}

// Factor and digits are two views of one setting, so each setter also updates the other value. The
// factor is ten to the power of the digits less three: 3 digits give 1, 4 give 10 and 5 give 100.
TEST_F(Factory, GerberDigitsAndScaleStayInStep)
{
    const struct {
        std::int16_t Factor;
        int Digits;
    } Rows[] = { { 1, 3 }, { 10, 4 }, { 100, 5 } };
    for (auto R : Rows) {
        SetGerberScaleFactor(R.Factor);
        EXPECT_EQ(GetGerberDecimalDigits(), R.Digits);
        SetGerberDecimalDigits(R.Digits);
        EXPECT_EQ(GetGerberOptions()->ScaleFactor, R.Factor);
    }
    // Two digits would need a factor of a tenth, which the whole-number field cannot hold, so it
    // becomes 1. The loop left it at 100, so the 1 must come from this call.
    SetGerberDecimalDigits(2);
    EXPECT_EQ(GetGerberOptions()->ScaleFactor, 1);
}

TEST_F(Factory, SessionSettingsDefaults)
{
    const TSessionSettings& S = *SessionSettings;
    EXPECT_NE(S.OutOfMemoryReserve, nullptr);
    // The two text records are compared whole, so the checks on CommentDefaults that follow hold
    // for the designators as well.
    EXPECT_EQ(S.CommentDefaults, S.DesignatorDefaults);
    EXPECT_EQ(S.CommentDefaults.TextHeight, 60 * Mil);
    EXPECT_EQ(S.CommentDefaults.VerticalAlignment, 1);
    // This is the width for tracks placed by hand from the template, 120'000 units; the router
    // setup has its own, 100'000.
    EXPECT_EQ(S.TrackWidth, 12 * Mil);
    EXPECT_EQ(S.StringSize, 60 * Mil);
    EXPECT_EQ(S.ViaSize, 50 * Mil);
    EXPECT_EQ(S.ViaHoleSize, 28 * Mil);
    EXPECT_EQ(S.PlaceTrackMode, 3);
    EXPECT_EQ(S.DraftTrackThreshold, 12 * Mil);
    EXPECT_EQ(S.AutoBackupMinutes, 30);
    EXPECT_EQ(S.AutoBackupFiles, 3);
    EXPECT_EQ(S.RotationStep, 90.0);
    // The spacing is a double in coordinate units: 10'000'000 is 1000 mils.
    EXPECT_EQ(S.ArrayXSpacing, 10'000'000.0);
    EXPECT_EQ(S.ArrayTextIncrement, "1");
    EXPECT_EQ(S.CsvEditorName, "Excel.exe");
    EXPECT_EQ(S.TextReportEditorName, "NotePad.exe");
    EXPECT_EQ(S.PadsLoaderLayers[30], 30);
    EXPECT_EQ(S.OnlineDrc, 1);
    EXPECT_EQ(S.ViewDefaults.Visible[37], 1);
    EXPECT_EQ(S.BoardCursorShape, 1);
    EXPECT_EQ(S.DragTracksMode, 1);
    EXPECT_EQ(S.TextAsRectangleThreshold, 11);
}

} // namespace
