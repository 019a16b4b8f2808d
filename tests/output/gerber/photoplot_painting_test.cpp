// The painting rules of the photoplot procedures and the status counters' refresh rule.
#include "tests/output/gerber/gerbv_picture.h"
#include "tests/support/fake_services.h"
#include "tests/support/model_session.h"
#include "tests/support/scoped_temp_dir.h"

#include "graphics/pad_outlines.h"
#include "model/board.h"
#include "model/primitive_access.h"
#include "model/settings_records.h"
#include "model/units.h"
#include "output/gerber/aperture_match.h"
#include "output/gerber/aperture_table.h"
#include "output/gerber/photoplot_primitives.h"
#include "output/gerber/rs274_writer.h"
#include "output/gerber/status_window.h"
#include "output/walk/plot_walk.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

TCoord M(double Mil)
{
    return MilToUnits(Mil);
}

std::vector<std::pair<int, std::int32_t>> ShownCounts;

// The points the pen went to since the header, in mil (at the format's decimals), with the block's
// operation: 1 draw, 2 move, 3 flash; Arc marks a circular draw.
struct TPenPoint {
    double X = 0, Y = 0;
    int D = 0;
    bool Arc = false;
};
std::vector<TPenPoint> PenPoints()
{
    std::vector<TPenPoint> Out;
    const std::string& T = GerberOutputText();
    double X = 0, Y = 0;
    const double PerMil = GetGerberCoordinateScale();
    std::size_t At = 0;
    while (At < T.size()) {
        const std::size_t End = T.find("\r\n", At);
        const std::string L = T.substr(At, End == std::string::npos ? std::string::npos : End - At);
        At = End == std::string::npos ? T.size() : End + 2;
        const std::size_t DAt = L.rfind('D');
        if (L.empty() || L[0] == '%' || DAt == std::string::npos || L.size() < DAt + 3)
            continue;
        const int D = std::atoi(L.c_str() + DAt + 1);
        if (D < 1 || D > 3 || (L[0] == 'D' && L.size() > 5) || (L[0] == 'G' && L.compare(0, 3, "G54") == 0))
            continue;
        if (const std::size_t XAt = L.find('X'); XAt != std::string::npos)
            X = std::atof(L.c_str() + XAt + 1) / PerMil;
        if (const std::size_t YAt = L.find('Y'); YAt != std::string::npos)
            Y = std::atof(L.c_str() + YAt + 1) / PerMil;
        Out.push_back({ X, Y, D, L.compare(0, 3, "G02") == 0 || L.compare(0, 3, "G03") == 0 });
    }
    return Out;
}

// Pixels that differ from the other picture with no pixel of the same value within one pixel: a
// difference deeper than the edge.
int DeepDifferences(const TGerbvPicture& A, const TGerbvPicture& B)
{
    int N = 0;
    for (int Y = 0; Y < A.Height; ++Y)
        for (int X = 0; X < A.Width; ++X) {
            bool Near = false;
            for (int DY = -1; DY <= 1 && !Near; ++DY)
                for (int DX = -1; DX <= 1 && !Near; ++DX)
                    Near = B.At(X + DX, Y + DY) == A.At(X, Y);
            N += Near ? 0 : 1;
        }
    return N;
}

class PaintingTest : public ModelSession {
protected:
    void SetUp() override
    {
        ModelSession::SetUp();
        Services = std::make_unique<FakeServices>();
        ResetSettingsToDefaults();
        CurrentBoard = OpenBoard();
        SetBoardImperialUnits(true);
        CurrentBoard->ExtentX1 = CurrentBoard->ExtentX2 = 0;
        SetPlotOffset(0, 0);
        PlotMirrorActive = false;
        GetGerberOptions()->SoftwareArcs = 0;
        ClearApertureTable();
        ShapeList.clear();
        OpenGerberOutput("");
        WriteGerberHeader();
    }
    void TearDown() override
    {
        ClearApertureTable();
        ShapeList.clear();
        Services.reset();
        ModelSession::TearDown();
    }
    // The draws ("D01") written since the header.
    static int Draws()
    {
        const std::string& T = GerberOutputText();
        int N = 0;
        for (std::size_t At = T.find("D01*"); At != std::string::npos; At = T.find("D01*", At + 1))
            ++N;
        return N;
    }
    std::unique_ptr<FakeServices> Services;
};

// A 40 mil track painted with a 10 mil aperture: racetracks 15 and 7 mil off the centre line, then the
// centre line itself (step 16 mil).
TEST_F(PaintingTest, AWideTrackIsCoveredByShrinkingRacetracks)
{
    ApertureTable = { TAperture { 10, ak_Rounded, au_Drawing, M(10), M(10), 0, 0, 0, 0 } };
    AddApertureShape(M(40), M(40), ak_Rounded, true, 0, 0, 0);
    MatchShapesToApertures();
    ASSERT_EQ(ShapeList[0].MatchKind, mk_PaintRound);
    TTrack T;
    T.Layer = 1;
    T.X1 = M(100);
    T.Y1 = T.Y2 = M(100);
    T.X2 = M(300);
    T.Width = M(40);
    CurrentDCode = 10;
    PlotTrack(&T);
    const std::string& Text = GerberOutputText();
    EXPECT_NE(Text.find("Y115"), std::string::npos);
    EXPECT_NE(Text.find("Y85"), std::string::npos);
    EXPECT_NE(Text.find("Y107"), std::string::npos);
    EXPECT_NE(Text.find("Y93"), std::string::npos);
    EXPECT_EQ(Text.find("Y99"), std::string::npos);
    // Two sides and two caps per racetrack, then the centre line.
    EXPECT_EQ(Draws(), 2 * 4 + 1);
    EXPECT_EQ(T.Index, 1);
}

// Wide strokes and round pads painted with a 20 mil aperture, as gerbv exposes them: as long and as wide
// as the shape, with the round ends outside the end points whichever way the stroke runs.
TEST_F(PaintingTest, PaintedStrokesAndRoundPadsCoverTheirWholeShape)
{
    if (!GerbvCanRender())
        GTEST_SKIP() << "gerbv is not installed";
    ScopedTempDir Dir("painted-strokes");
    GetGerberOptions()->EmbeddedApertures = 1;
    SetGerberDecimalDigits(4);
    struct TCase {
        const char* What;
        bool Pad;
        double X1, Y1, X2, Y2, W; // a track, or a pad's centre and sizes
        double WantW, WantH;
    };
    const TCase Cases[] = {
        { "track to the right", false, 1000, 1000, 1800, 1000, 300, 1100, 300 },
        { "track to the left", false, 1800, 1400, 1000, 1400, 300, 1100, 300 },
        { "track downward", false, 1200, 1800, 1200, 1000, 300, 300, 1100 },
        { "diagonal track", false, 1000, 1800, 1800, 1000, 300, 800 + 300, 800 + 300 },
        { "tall round pad", true, 1400, 1400, 60, 100, 0, 60, 100 },
        { "wide round pad", true, 1400, 1400, 100, 60, 0, 100, 60 },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        ClearApertureTable();
        ShapeList.clear();
        ApertureTable = { TAperture { 10, ak_Rounded, au_Drawing, M(20), M(20), 0, 0, 0, 0 } };
        if (C.Pad)
            AddApertureShape(M(C.X2), M(C.Y2), ak_Rounded, false, 0, 0, 0);
        else
            AddApertureShape(M(C.W), M(C.W), ak_Rounded, true, 0, 0, 0);
        MatchShapesToApertures();
        ASSERT_NE(ShapeList[0].MatchKind, mk_Failed);
        ASSERT_NE(ShapeList[0].MatchKind, mk_Flash);
        const std::string File = Dir.PathOf("stroke.gtl");
        ASSERT_TRUE(OpenGerberOutput(File));
        WriteGerberHeader();
        CurrentDCode = 10;
        CurrentPlotCode = 1;
        if (C.Pad) {
            TPad P;
            P.Layer = TopLayer;
            P.X = M(C.X1);
            P.Y = M(C.Y1);
            P.TopXSize = P.MidXSize = P.BottomXSize = M(C.X2);
            P.TopYSize = P.MidYSize = P.BottomYSize = M(C.Y2);
            P.TopShape = P.MidShape = P.BottomShape = ShapeRound;
            PlotPad(&P);
        } else {
            TTrack T;
            T.Layer = TopLayer;
            T.X1 = M(C.X1), T.Y1 = M(C.Y1), T.X2 = M(C.X2), T.Y2 = M(C.Y2), T.Width = M(C.W);
            PlotTrack(&T);
        }
        ASSERT_TRUE(EndGerberFile());
        // 2 mil a pixel over the film from (600, 600) mil.
        TGerbvPicture Picture;
        ASSERT_TRUE(RenderWithGerbv(File, Dir.PathOf("stroke"), 600, 600, 800, 800, 500, Picture));
        int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
        ASSERT_TRUE(Picture.Extent(X1, Y1, X2, Y2));
        EXPECT_NEAR((X2 - X1 + 1) * 2, C.WantW, 4);
        EXPECT_NEAR((Y2 - Y1 + 1) * 2, C.WantH, 4);
    }
}

// A flashed octagon is the octagon the board draws, from the same corners: gerbv's picture covers the
// outline's pixels but for its edges, at sizes where a regular octagon falls short along the diagonals by
// a pixel or by a dozen, odd sizes included.
TEST_F(PaintingTest, AFlashedOctagonIsTheBoardsOctagon)
{
    if (!GerbvCanRender())
        GTEST_SKIP() << "gerbv is not installed";
    ScopedTempDir Dir("octagon-flash");
    GetGerberOptions()->EmbeddedApertures = 1;
    SetGerberDecimalDigits(4);
    for (const double Size : { 62.0, 131.0, 400.0 }) {
        SCOPED_TRACE(Size);
        const TCoord S = M(Size);
        ClearApertureTable();
        ShapeList.clear();
        ApertureTable = { TAperture { 10, ak_Octagonal, au_Flashing, S, S, 0, 0, 0, 0 } };
        AddApertureShape(S, S, ak_Octagonal, false, 0, 0, 0);
        MatchShapesToApertures();
        ASSERT_EQ(ShapeList[0].MatchKind, mk_Flash);
        const std::string File = Dir.PathOf("oct.gtl");
        ASSERT_TRUE(OpenGerberOutput(File));
        WriteGerberHeader();
        TPad P;
        P.Layer = TopLayer;
        P.X = P.Y = M(1000);
        P.TopXSize = P.MidXSize = P.BottomXSize = S;
        P.TopYSize = P.MidYSize = P.BottomYSize = S;
        P.TopShape = P.MidShape = P.BottomShape = ShapeOctagon;
        CurrentDCode = 10;
        CurrentPlotCode = 1;
        PlotPad(&P);
        ASSERT_TRUE(EndGerberFile());
        // 1 mil a pixel, the pad in the middle of the window.
        const int Side = static_cast<int>(Size) + 40;
        const double Origin = 1000 - Side / 2.0;
        TGerbvPicture Picture;
        ASSERT_TRUE(RenderWithGerbv(File, Dir.PathOf("oct"), Origin, Origin, Side, Side, 1000, Picture));
        // The board's outline, a pixel set where its centre lies inside (the corners in board units).
        const std::array<TOutlinePoint, 8> C = PadOctagonCorners(S / 2, S / 2);
        const auto Inside = [&](double X, double Y) {
            bool Left = false, Right = false;
            for (std::size_t I = 0; I < C.size(); ++I) {
                const TOutlinePoint& A = C[I];
                const TOutlinePoint& B = C[(I + 1) % C.size()];
                const double Cross = double(B.X - A.X) * (Y - double(A.Y)) - double(B.Y - A.Y) * (X - double(A.X));
                Left = Left || Cross > 0;
                Right = Right || Cross < 0;
            }
            return !(Left && Right);
        };
        TGerbvPicture Outline { Side, Side, std::vector<char>(std::size_t(Side) * Side) };
        for (int Y = 0; Y < Side; ++Y)
            for (int X = 0; X < Side; ++X)
                Outline.Dark[std::size_t(Y) * Side + X]
                    = Inside(double(M(Origin + X + 0.5) - P.X), double(M(Origin + Side - Y - 0.5) - P.Y));
        EXPECT_NEAR(Picture.Count(), Outline.Count(), Outline.Count() * 0.03);
        EXPECT_EQ(DeepDifferences(Picture, Outline), 0);
        EXPECT_EQ(DeepDifferences(Outline, Picture), 0);
    }
}

TEST_F(PaintingTest, OtherAperturesPassesWriteNothingAndAMissingShapeStopsTheRunOnce)
{
    ApertureTable = { TAperture { 10, ak_Rounded, au_Anything, M(12), M(12), 0, 0, 0, 0 } };
    AddApertureShape(M(12), M(12), ak_Rounded, true, 0, 0, 0);
    MatchShapesToApertures();
    TTrack T;
    T.X1 = 0;
    T.X2 = M(100);
    T.Width = M(12);
    CurrentDCode = 11;
    PlotTrack(&T);
    EXPECT_EQ(Draws(), 0);
    CurrentDCode = 10;
    PlotTrack(&T);
    EXPECT_EQ(Draws(), 1);
    TTrack Wide = T;
    Wide.Width = M(30);
    Wide.Index = 0;
    PlotTrack(&Wide);
    PlotTrack(&Wide);
    EXPECT_TRUE(AbortRequested);
    EXPECT_EQ(Services->MessageTexts(),
        std::vector<std::string> { "Failed To Match Rounded Aperture (30mil,30mil)\rwhile Plotting Track" });
}

// Painted pads: every stroke of an octagon (a 20 mil octagonal aperture helped by a 40 mil round one)
// and of a rectangle at 30 degrees (a 10 mil round aperture) stays inside the pad by half its aperture,
// and the outer ring reaches that line.
TEST_F(PaintingTest, PaintedOctagonsAndRotatedRectanglesStayInsideTheirOutline)
{
    struct TCase {
        std::int16_t Shape;
        double XS, YS, Rotation;
        std::vector<TAperture> Apertures;
        double LookX, LookY;
        int LookShape;
    };
    const TCase Cases[] = {
        { ShapeOctagon, 100, 100, 0,
            { { 10, ak_Octagonal, au_Drawing, M(20), M(20), 0, 0, 0, 0 },
                { 11, ak_Rounded, au_Drawing, M(40), M(40), 0, 0, 0, 0 } },
            100, 100, ak_Octagonal },
        { ShapeRectangle, 120, 60, 30, { { 10, ak_Rounded, au_Drawing, M(10), M(10), 0, 0, 0, 0 } }, 15, 15,
            ak_Rounded },
    };
    SetGerberDecimalDigits(4);
    for (const TCase& C : Cases) {
        ClearApertureTable();
        ShapeList.clear();
        OpenGerberOutput("");
        WriteGerberHeader();
        ApertureTable = C.Apertures;
        AddApertureShape(M(C.LookX), M(C.LookY), C.LookShape, true, 0, 0, 0);
        MatchShapesToApertures();
        ASSERT_NE(ShapeList[0].MatchKind, mk_Failed) << C.Shape;
        TPad P;
        P.Layer = TopLayer;
        P.X = M(1000);
        P.Y = M(1000);
        P.TopXSize = P.MidXSize = P.BottomXSize = M(C.XS);
        P.TopYSize = P.MidYSize = P.BottomYSize = M(C.YS);
        P.TopShape = P.MidShape = P.BottomShape = C.Shape;
        P.Rotation = C.Rotation;
        CurrentPlotCode = 1;
        double Reach = 0;
        for (const TAperture& A : C.Apertures) {
            const std::size_t Before = PenPoints().size();
            CurrentDCode = A.DCode;
            PlotPad(&P);
            const std::vector<TPenPoint> Points = PenPoints();
            const double Half = UnitsToMil(A.XSize) / 2;
            const double Angle = C.Rotation * M_PI / 180;
            for (std::size_t I = Before; I < Points.size(); ++I) {
                const double DX = Points[I].X - 1000, DY = Points[I].Y - 1000;
                const double U = std::abs(DX * std::cos(Angle) + DY * std::sin(Angle));
                const double V = std::abs(-DX * std::sin(Angle) + DY * std::cos(Angle));
                EXPECT_LE(U, C.XS / 2 - Half + 1) << C.Shape << " D" << A.DCode;
                EXPECT_LE(V, C.YS / 2 - Half + 1) << C.Shape << " D" << A.DCode;
                if (C.Shape == ShapeOctagon) {
                    EXPECT_LE(U + V, C.XS / 2 * (1 + std::tan(M_PI / 8)) - Half * std::sqrt(2.0) + 1);
                }
                Reach = std::max(Reach, U - (C.XS / 2 - Half));
            }
        }
        EXPECT_GE(Reach, -2) << "the outer ring lies along the outline, shape " << C.Shape;
    }
}

// A relief painted with a round aperture: arcs on the relief's middle circle that leave a gap of the
// conductor width plus the air gap at 45, 135, 225 and 315 degrees (or only at 45 and 225 for two).
TEST_F(PaintingTest, PaintedReliefArcsLeaveTheConductorsOpen)
{
    SetGerberDecimalDigits(4);
    for (const int Entries : { 4, 2 }) {
        ClearApertureTable();
        ShapeList.clear();
        OpenGerberOutput("");
        WriteGerberHeader();
        ApertureTable = { TAperture { 10, ak_Rounded, au_Drawing, M(10), M(10), 0, 0, 0, 0 } };
        AddApertureShape(M(60), M(60), ak_Relief, true, M(10), M(20), Entries);
        MatchShapesToApertures();
        ASSERT_NE(ShapeList[0].MatchKind, mk_Failed);
        TPad P;
        P.Layer = MultiLayer;
        P.X = P.Y = M(1000);
        P.TopXSize = P.TopYSize = P.MidXSize = P.MidYSize = P.BottomXSize = P.BottomYSize = M(60);
        // On the plane the relief is the hole grown by the plane clearance: 60 mil.
        P.HoleSize = M(40);
        P.PlaneClearance = M(10);
        P.PlaneConnection = 1; // relief to plane 1
        P.ReliefWidth = M(10);
        P.ReliefGap = M(20);
        P.ReliefEntries = static_cast<std::int16_t>(Entries);
        CurrentPlotCode = pc_FirstPlane;
        ASSERT_EQ(GetPadXSizeOnLayer(&P, FirstPlaneLayer), M(60));
        CurrentDCode = 10;
        PlotPad(&P);
        const std::vector<TPenPoint> Points = PenPoints();
        int Arcs = 0;
        std::vector<double> Ends;
        for (const TPenPoint& Q : Points) {
            EXPECT_NEAR(std::hypot(Q.X - 1000, Q.Y - 1000), 35, 0.2) << "on the circle of (60 + 10) / 2";
            const double A = std::atan2(Q.Y - 1000, Q.X - 1000) * 180 / M_PI;
            Ends.push_back(A < 0 ? A + 360 : A);
            Arcs += Q.Arc ? 1 : 0;
        }
        EXPECT_EQ(Arcs, Entries == 4 ? 5 : 3) << Entries;
        // Half the opening: atan(15 / 35), 23 degrees; no pen point inside an opening.
        for (double Spoke : { 45.0, 135.0, 225.0, 315.0 }) {
            const bool Open = Entries == 4 || Spoke == 45.0 || Spoke == 225.0;
            bool Inside = false;
            for (double E : Ends)
                Inside = Inside || std::abs(std::remainder(E - Spoke, 360.0)) < 22;
            EXPECT_EQ(Inside, false) << Entries << " entries, " << Spoke;
            if (!Open)
                continue;
            bool Edge = false;
            for (double E : Ends)
                Edge = Edge || std::abs(std::abs(std::remainder(E - Spoke, 360.0)) - 23) < 1;
            EXPECT_TRUE(Edge) << Entries << " entries, opening at " << Spoke;
        }
    }
}

// Software arcs: three chords for every chord step (10 mil) along the arc, every corner on the circle.
TEST_F(PaintingTest, SoftwareArcsWriteThreeChordsPerChordStep)
{
    GetGerberOptions()->SoftwareArcs = 1;
    SetGerberDecimalDigits(4);
    ApertureTable = { TAperture { 10, ak_Rounded, au_Drawing, M(10), M(10), 0, 0, 0, 0 } };
    AddApertureShape(M(10), M(10), ak_Rounded, true, 0, 0, 0);
    MatchShapesToApertures();
    const struct {
        double Radius, Start, End;
    } Cases[] = { { 500, 0, 90 }, { 200, 300, 60 }, { 100, 0, 360 } };
    for (const auto& C : Cases) {
        OpenGerberOutput("");
        WriteGerberHeader();
        TArc A;
        A.Layer = TopLayer;
        A.CenterX = A.CenterY = M(1000);
        A.Radius = M(C.Radius);
        A.StartAngle = C.Start;
        A.EndAngle = C.End;
        A.Width = M(10);
        ChordStep = M(10);
        CurrentPlotCode = 1;
        CurrentDCode = 10;
        PlotArcPrimitive(&A);
        const double Sweep = C.End > C.Start ? C.End - C.Start : C.End + 360 - C.Start;
        const int Steps = static_cast<int>(std::nearbyint(Sweep / (10.0 / C.Radius * 180 / M_PI)));
        EXPECT_EQ(Draws(), 3 * Steps) << C.Radius;
        for (const TPenPoint& Q : PenPoints())
            EXPECT_NEAR(std::hypot(Q.X - 1000, Q.Y - 1000), C.Radius, 0.2) << C.Radius;
    }
    GetGerberOptions()->SoftwareArcs = 0;
}

TEST(GerberStatus, CountersRefreshOneByOneThenEveryTenth)
{
    ShownCounts.clear();
    GerberStatusHooks.Open = [] { return true; };
    GerberStatusHooks.ShowCount = [](int C, std::int32_t N) { ShownCounts.emplace_back(C, N); };
    OpenGerberStatus();
    for (int I = 0; I < 251; ++I)
        CountPlottedPad();
    EXPECT_EQ(ShownCounts.back(), std::make_pair(int(gc_Pads), std::int32_t { 250 }));
    RefreshGerberCounters();
    EXPECT_EQ(ShownCounts[ShownCounts.size() - 6 + gc_Pads].second, 251);
    CloseGerberStatus();
    const std::size_t Before = ShownCounts.size();
    CountPlottedPad();
    EXPECT_EQ(ShownCounts.size(), Before);
    GerberStatusHooks = TGerberStatusHooks {};
    for (auto [D, Text] : { std::pair { 7, "D07" }, std::pair { 10, "D10" }, std::pair { 1000, "D1000" } })
        EXPECT_EQ(GerberDCodeText(D), Text);
}

} // namespace
