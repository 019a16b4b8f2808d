// The print drawing layer and the print procedures against a recording printer: unit clamping and
// clipping, the pen and brush cache, the nearer-end rule, pad shapes, holes, draft outlines, mirrored
// arcs, vias as pads and reliefs.
#include "tests/output/print/recording_print_device.h"
#include "tests/support/fake_services.h"
#include "tests/support/model_session.h"

#include "model/factory.h"
#include "model/settings_records.h"
#include "model/units.h"
#include "output/print/print_drawing.h"
#include "output/print/print_primitives.h"
#include "output/walk/plot_walk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

TCoord M(double Mil)
{
    return MilToUnits(Mil);
}

class PrintDrawingTest : public ModelSession {
protected:
    void SetUp() override
    {
        ModelSession::SetUp();
        Services = std::make_unique<FakeServices>();
        ResetSettingsToDefaults();
        CurrentBoard = OpenBoard();
        CurrentBoard->ExtentX1 = 0;
        CurrentBoard->ExtentX2 = M(1000);
        auto D = std::make_unique<TRecordingPrintDevice>();
        Device = D.get();
        PrinterDC = std::move(D);
        PrintUnitFactor = 1.0;
        PageOriginX = PageOriginY = 0;
        PageClipRect = { -M(100000), -M(100000), M(100000), M(100000) };
        PanelMode = false;
        PlotMirrorActive = false;
        CompositeMode = true;
        CompositeLayer = 1;
        WorkColors.fill(MakeRgb(0, 0, 0));
        WorkColors[1] = MakeRgb(255, 0, 0);
        WorkColors[34] = MakeRgb(0, 0, 255);
        ResetDrawingObjects();
        Device->Calls.clear();
    }
    void TearDown() override
    {
        DeletePrinterDC();
        CompositeMode = false;
        Services.reset();
        ModelSession::TearDown();
    }
    TPrintPlotOptions& Options() { return *GetPrintPlotOptions(); }
    static TPad RoundPad(double SizeMil, double HoleMil)
    {
        TPad P;
        CopyPadDefaults(&P);
        P.Layer = MultiLayer;
        P.X = P.Y = M(500);
        P.TopXSize = P.TopYSize = P.MidXSize = P.MidYSize = P.BottomXSize = P.BottomYSize = M(SizeMil);
        P.TopShape = P.MidShape = P.BottomShape = ShapeRound;
        P.HoleSize = M(HoleMil);
        P.Rotation = 0;
        return P;
    }
    std::unique_ptr<FakeServices> Services;
    TRecordingPrintDevice* Device = nullptr;
};

TEST_F(PrintDrawingTest, UnitsAreHeldInRangeAndALineLeavingThePageIsCutNotBent)
{
    EXPECT_EQ(ToDeviceUnits(M(40000)), 32000);
    EXPECT_EQ(ToDeviceUnits(-M(40000)), -32000);
    PrintUnitFactor = 2.0;
    EXPECT_EQ(ToDeviceUnits(M(1001)), 501);
    PrintUnitFactor = 1.0;
    // From inside to 64,000 x 16,000: the line keeps its slope up to the edge of the range.
    Device->Pen = { 0, 0 };
    PrintSegment(0, 0, M(64000), M(16000));
    EXPECT_EQ(Device->Only("MoveTo"), std::vector<std::string> { "MoveTo 0 0" });
    EXPECT_EQ(Device->Only("LineTo"), std::vector<std::string> { "LineTo 32000 8000" });
    Device->Calls.clear();
    PrintSegment(M(40000), M(40000), M(50000), M(45000)); // wholly outside
    EXPECT_TRUE(Device->Only("LineTo").empty());
}

TEST_F(PrintDrawingTest, ALineStartsAtTheEndNearerThePen)
{
    Device->Pen = { 900, 900 };
    PrintSegment(M(100), M(100), M(1000), M(1000));
    EXPECT_EQ(Device->Only("MoveTo"), std::vector<std::string> { "MoveTo 1000 1000" });
    EXPECT_EQ(Device->Only("LineTo"), std::vector<std::string> { "LineTo 100 100" });
    Device->Calls.clear();
    Device->Pen = { 550, 550 }; // a tie keeps the order
    PrintSegment(M(100), M(100), M(1000), M(1000));
    EXPECT_EQ(Device->Only("MoveTo"), std::vector<std::string> { "MoveTo 100 100" });
}

TEST_F(PrintDrawingTest, PensAndBrushesAreMadeOnlyWhenColourOrWidthChange)
{
    TTrack T;
    T.Layer = 1;
    T.X1 = T.Y1 = T.Y2 = M(100);
    T.X2 = M(300);
    T.Width = M(10);
    TTrack U = T;
    U.Y1 = U.Y2 = M(200);
    TFill F;
    F.Layer = 1;
    F.X1 = F.Y1 = M(400);
    F.X2 = F.Y2 = M(450);
    PrintTrack(&T);
    const std::size_t AfterFirst = Device->Only("Pen ").size();
    PrintTrack(&U);
    EXPECT_EQ(Device->Only("Pen ").size(), AfterFirst);
    PrintFill(&F);
    EXPECT_EQ(Device->Only("Brush ").size(), 1u);
    EXPECT_EQ(Device->Calls.back(), "Rectangle 399 399 450 450");
    PrintTrack(&T);
    EXPECT_EQ(Device->Only("Pen ").size(), AfterFirst + 1);
    EXPECT_EQ(Device->Only("Pen ").back(), "Pen 255 10");
}

TEST_F(PrintDrawingTest, ARoundPadIsAFilledDiscWithAWhiteHoleAndInDraftAnOutlineOnly)
{
    Options().PrintShowHoles = 1;
    TPad P = RoundPad(60, 32);
    PrintPad(&P);
    // The pen as wide as the radius fills the disc; the hole is at most 20 mil.
    EXPECT_EQ(Device->Only("Pen "), std::vector<std::string> { "Pen 16711680 30" });
    EXPECT_EQ(
        Device->Only("Ellipse"), (std::vector<std::string> { "Ellipse 469 469 530 530", "Ellipse 489 489 510 510" }));
    EXPECT_EQ(Device->Only("Brush "), (std::vector<std::string> { "Brush 16711680", "Brush 16777215" }));
    Device->Calls.clear();
    Options().PlotModes[3] = 1; // pads in draft
    PrintPad(&P);
    EXPECT_EQ(Device->Only("Pen ").back(), "Pen 16711680 0");
    EXPECT_EQ(Device->Only("Ellipse"), std::vector<std::string> { "Ellipse 469 469 530 530" });
    EXPECT_TRUE(Device->Only("Brush ").empty());
}

TEST_F(PrintDrawingTest, RotatedRectangularPadsTurnTheirSizesOrBecomeQuadrilaterals)
{
    TPad P = RoundPad(0, 0);
    P.TopShape = P.MidShape = P.BottomShape = ShapeRectangle;
    P.TopXSize = P.MidXSize = P.BottomXSize = M(100);
    P.TopYSize = P.MidYSize = P.BottomYSize = M(40);
    P.Rotation = 90;
    PrintPad(&P);
    EXPECT_EQ(Device->Only("Rectangle"), std::vector<std::string> { "Rectangle 479 449 520 550" });
    Device->Calls.clear();
    P.Rotation = 30;
    PrintPad(&P);
    ASSERT_EQ(Device->Only("Polygon").size(), 1u);
    EXPECT_TRUE(Device->Only("Rectangle").empty());
}

TEST_F(PrintDrawingTest, AnOctagonTurnedBy90DegreesStandsUpright)
{
    DrawOctagon(M(1000), M(1000), M(400), M(200), 90);
    ASSERT_EQ(Device->Only("Polygon").size(), 1u);
    // Wide octagon corners (400 x 200 half sizes, corners cut by 100) turned a quarter.
    EXPECT_EQ(
        Device->Only("Polygon")[0], "Polygon 1100,1400 900,1400 800,1300 800,700 900,600 1100,600 1200,700 1200,1300");
}

TEST_F(PrintDrawingTest, DraftOutlinesOfSlopedTracksAndThinArcs)
{
    // A track at 30 degrees: caps from 120 to 300 at its start and from 300 to 120 at its end.
    const TCoord L = M(1000);
    DrawTrackOutline(
        0, 0, static_cast<TCoord>(L * std::cos(M_PI / 6)), static_cast<TCoord>(L * std::sin(M_PI / 6)), M(20));
    const auto Arcs = Device->Only("Arc");
    ASSERT_EQ(Arcs.size(), 2u);
    EXPECT_EQ(Arcs[0], "Arc 0 0 10 120 300");
    EXPECT_EQ(Arcs[1], "Arc 866 500 10 300 120");
    Device->Calls.clear();
    DrawArcOutline(M(100), M(100), 0, 90, M(50), 2);
    EXPECT_EQ(Device->Only("Arc"), std::vector<std::string> { "Arc 100 100 50 0 90" });
}

TEST_F(PrintDrawingTest, MirroredArcsKeepRunningCounterClockwise)
{
    struct TCase {
        double Start, End, MirroredStart, MirroredEnd;
    };
    for (const TCase& C : { TCase { 30, 90, 90, 150 }, TCase { 200, 300, 240, 340 }, TCase { 350, 10, 170, 190 } }) {
        double S = C.Start, E = C.End;
        MirrorPrintArcAngles(S, E);
        EXPECT_DOUBLE_EQ(S, C.MirroredStart) << C.Start;
        EXPECT_DOUBLE_EQ(E, C.MirroredEnd) << C.Start;
    }
}

TEST_F(PrintDrawingTest, AViaPrintsAsARoundPadUnderTheViaMode)
{
    TVia V;
    V.Layer = MultiLayer;
    V.X = V.Y = M(500);
    V.Diameter = M(50);
    V.HoleSize = M(28);
    Options().PlotModes[3] = 0; // pads Final
    Options().PlotModes[4] = 2; // vias Hidden
    PrintVia(&V);
    EXPECT_TRUE(Device->Only("Ellipse").empty());
    EXPECT_EQ(Options().PlotModes[3], 0);
    Options().PlotModes[4] = 0;
    PrintVia(&V);
    EXPECT_EQ(Device->Only("Ellipse"), std::vector<std::string> { "Ellipse 474 474 525 525" });
    EXPECT_EQ(Device->Only("Pen ").back(), "Pen 16711680 25"); // the multi-layer's colour
}

TEST_F(PrintDrawingTest, ReliefSpokesRunOnTheDiagonals)
{
    DrawReliefPad(M(500), M(500), M(60), M(10), M(10), 2);
    // Ring radius 35 mil drawn 5 mil further out for the pen; half gap angle round(15.9 + 0.5) = 16.
    EXPECT_EQ(Device->Only("Arc"), (std::vector<std::string> { "Arc 500 500 40 61 209", "Arc 500 500 40 241 29" }));
    Device->Calls.clear();
    DrawReliefPad(M(500), M(500), M(60), M(10), M(10), 4);
    EXPECT_EQ(Device->Only("Arc").size(), 4u);
}

TEST_F(PrintDrawingTest, DrillSymbolsScaleWithTheSymbolSize)
{
    CompositeMode = false;
    GetArtworkOptions()->DrillSymbolKind = 0;
    struct TCase {
        double SizeMil;
        const char* FirstLine;
    };
    // Row 1, the square: 4 units wide, one unit the symbol size in whole steps of 5 mil.
    for (const TCase& C : { TCase { 50, "LineTo 480 520" }, TCase { 12, "LineTo 496 504" } }) {
        GetArtworkOptions()->DrillSymbolSize = M(C.SizeMil);
        Device->Calls.clear();
        PrintDrillSymbol(1, M(500), M(500));
        ASSERT_FALSE(Device->Only("LineTo").empty());
        EXPECT_EQ(Device->Only("LineTo")[0], C.FirstLine) << C.SizeMil;
    }
    Device->Calls.clear();
    PrintDrillSymbol(17, M(500), M(500)); // beyond 16: the bold diamond
    EXPECT_EQ(Device->Only("Pen ").back(), "Pen 0 4");
    EXPECT_EQ(Device->Only("MoveTo")[0], "MoveTo 496 500");
}

} // namespace

namespace {

// An arc whose circle reaches past the logical range is drawn as chords on its true curve, cut at the
// range's edge, not squeezed against it.
TEST_F(PrintDrawingTest, AnArcLeavingTheRangeKeepsItsCurve)
{
    SelectLayerPenWidth(1, M(100)); // the chords run 50 units inside the inside-frame pen's box
    Device->Calls.clear();
    DeviceArc(M(40000), 0, 90, 270, M(20050));
    EXPECT_TRUE(Device->Only("Arc").empty());
    const auto Ends = Device->Only("LineTo");
    ASSERT_GT(Ends.size(), 10u);
    for (const std::string& E : Ends) {
        int X = 0, Y = 0;
        ASSERT_EQ(std::sscanf(E.c_str(), "LineTo %d %d", &X, &Y), 2);
        EXPECT_LE(X, 32000);
        // On the circle, or on the range's edge where a chord was cut.
        const double D = std::hypot(X - 40000.0, double(Y));
        EXPECT_TRUE(std::abs(D - 20000) < 40 || X == 32000) << E;
    }
    Device->Calls.clear();
    DeviceArc(M(1000), M(1000), 0, 90, M(50)); // well inside: one device arc
    EXPECT_EQ(Device->Only("Arc"), std::vector<std::string> { "Arc 1000 1000 50 0 90" });
}

} // namespace
