// The pen plot: the plotter languages' command text, the pen strokes of the board's shapes, whole
// composite and final plots of a fixture board written to a file and read by hp2xx, HP-GL and DMPL of
// one plot drawing the same points, pens chosen by width, and the board put back after a plot or an
// abort.
#include "tests/support/fake_services.h"
#include "tests/support/model_session.h"
#include "tests/support/scoped_temp_dir.h"

#include "graphics/stroke_font.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/extents.h"
#include "model/factory.h"
#include "model/settings_records.h"
#include "model/units.h"
#include "output/penplot/pen_plot_job.h"
#include "output/penplot/pen_plot_renderer.h"
#include "output/penplot/pen_strokes.h"
#include "output/penplot/plot_output.h"
#include "output/penplot/plotter_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

TCoord Mil(double M)
{
    return MilToUnits(M);
}

std::string ReadFile(const std::string& Path)
{
    std::ifstream In(Path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
}

// The ink an HP-GL text leaves with a pen Width mil wide: the points of a grid of Step mil over the
// window from (X0, Y0) that the pen came within half its width of while it was down.
struct TInk {
    double X0 = 0, Y0 = 0, Step = 0.5;
    int N = 0;
    std::vector<char> Set;
    bool At(double X, double Y) const
    {
        const int I = static_cast<int>(std::lround((X - X0) / Step)),
                  J = static_cast<int>(std::lround((Y - Y0) / Step));
        return I >= 0 && J >= 0 && I < N && J < N && Set[std::size_t(J) * N + I];
    }
};
// Plays the HP-GL text back as a plotter would: PD and PU set the pen, PA and AA move it, and a
// move with the pen down goes through Line, which stamps the pen's disc along the way. Other
// commands are passed over. The grid is a square of Size mil, with one point more than it has
// steps so that both edges are sampled.
TInk InkOf(const std::string& Hpgl, double Width, double X0, double Y0, double Size)
{
    TInk Ink;
    Ink.X0 = X0, Ink.Y0 = Y0;
    Ink.N = static_cast<int>(Size / Ink.Step) + 1;
    Ink.Set.assign(std::size_t(Ink.N) * Ink.N, 0);
    const double Reach = Width / 2;
    const auto Stamp = [&](double X, double Y) {
        const int R = static_cast<int>(Reach / Ink.Step) + 1;
        const int CI = static_cast<int>(std::lround((X - X0) / Ink.Step)),
                  CJ = static_cast<int>(std::lround((Y - Y0) / Ink.Step));
        for (int J = CJ - R; J <= CJ + R; ++J)
            for (int I = CI - R; I <= CI + R; ++I)
                if (I >= 0 && J >= 0 && I < Ink.N && J < Ink.N
                    && std::hypot(X0 + I * Ink.Step - X, Y0 + J * Ink.Step - Y) <= Reach)
                    Ink.Set[std::size_t(J) * Ink.N + I] = 1;
    };
    const auto Line = [&](double X1, double Y1, double X2, double Y2) {
        // Stamps end up less than 0.4 mil apart, closer than the 0.5 mil grid, so a line leaves no
        // gaps. At least one step keeps a zero-length line from dividing by zero.
        const int Steps = std::max(1, static_cast<int>(std::hypot(X2 - X1, Y2 - Y1) / 0.2));
        for (int K = 0; K <= Steps; ++K)
            Stamp(X1 + (X2 - X1) * K / Steps, Y1 + (Y2 - Y1) * K / Steps);
    };
    // HP-GL has 1016 plotter units to the inch, so 1.016 to the mil; the pen position here is kept
    // in mils.
    const double MilPerUnit = 1 / 1.016;
    double X = 0, Y = 0;
    bool Down = false;
    const std::regex Command(R"((PA|PD|PU|AA)([^;]*);)");
    for (auto It = std::sregex_iterator(Hpgl.begin(), Hpgl.end(), Command); It != std::sregex_iterator(); ++It) {
        const std::string Op = (*It)[1], Args = (*It)[2];
        std::vector<double> V;
        std::istringstream In(Args);
        for (std::string Field; std::getline(In, Field, ',');)
            V.push_back(std::stod(Field));
        if (Op == "PD" || Op == "PU")
            Down = Op == "PD";
        if (Op == "PA" && V.size() == 2) {
            const double NX = V[0] * MilPerUnit, NY = V[1] * MilPerUnit;
            if (Down)
                Line(X, Y, NX, NY);
            X = NX, Y = NY;
        }
        // AA carries the centre and the sweep in degrees; radius and starting angle come from
        // where the pen is. From (1000, 0) mil about (0, 0), a sweep of 90 ends at (0, 1000). X
        // and Y follow the arc with the pen up too, so that the next command starts from its end.
        if (Op == "AA" && V.size() == 3) {
            const double CX = V[0] * MilPerUnit, CY = V[1] * MilPerUnit;
            const double R = std::hypot(X - CX, Y - CY), A0 = std::atan2(Y - CY, X - CX);
            const double Sweep = V[2] * M_PI / 180;
            const int Steps = std::max(1, static_cast<int>(std::abs(Sweep) * R / 0.2));
            for (int K = 1; K <= Steps; ++K) {
                const double A = A0 + Sweep * K / Steps;
                const double NX = CX + R * std::cos(A), NY = CY + R * std::sin(A);
                if (Down)
                    Line(X, Y, NX, NY);
                X = NX, Y = NY;
            }
        }
    }
    return Ink;
}

// Tests of single commands catch their text through Written(). Tests of whole plots build the
// fixture board, choose the file output, call RunPenPlot and read FIX.PLT from the scratch
// directory. The job's hooks are cleared at both ends so that none carries over into another test.
class PenPlotTest : public ModelSession {
protected:
    void SetUp() override
    {
        ModelSession::SetUp();
        Services = std::make_unique<FakeServices>();
        Scratch = std::make_unique<ScopedTempDir>("penplot-" + ScopedTempDir::CurrentTestTag());
        ResetSettingsToDefaults();
        ResetSerialPortSettings();
        InitStrokeFonts();
        OpenBoard();
        SetBoardImperialUnits(true);
        // The plot's name is proposed from the board's, so a board called FIX.PCB in the scratch
        // directory makes the runs write FIX.PLT there.
        CurrentBoard->Title = Path("FIX.PCB");
        PenPlotJobHooks = {};
        // The proposed name, beside the board, is taken as it stands.
        PenPlotJobHooks.PromptPlotFileName = [](std::string&) { return true; };
        SetPlotterLanguage(pl_Hpgl);
        PlotterInit(); // pen up, nowhere; no output is open yet
    }
    void TearDown() override
    {
        PenPlotJobHooks = {};
        Services.reset();
        ModelSession::TearDown();
        Scratch.reset();
    }
    std::string Path(const std::string& Name) const { return (Scratch->Path() / Name).string(); }

    // Runs Body with the file output open and answers what it wrote.
    std::string Written(const std::function<void()>& Body)
    {
        PlotFileName = Path("snippet.plt");
        OpenPlotFile();
        Body();
        ClosePlotOutput();
        return ReadFile(PlotFileName);
    }

    // Tracks, pads, a fill, an arc and a via, with a slanted track and a rotated pad among them.
    // Records are reused between Add calls, so a later object keeps what isn't set again: the
    // round pad still measures 80 by 50 mil and has a 28 mil hole. The extents are updated last,
    // once all objects are in.
    void BuildFixture()
    {
        TTrack T;
        CopyTrackDefaults(&T);
        T.Layer = TopLayer;
        T.X1 = Mil(1200), T.Y1 = Mil(1300), T.X2 = Mil(2200), T.Y2 = Mil(1300), T.Width = Mil(30);
        AddTrack(T);
        T.Layer = BottomLayer;
        T.X1 = Mil(1200), T.Y1 = Mil(1600), T.X2 = Mil(1700), T.Y2 = Mil(2100), T.Width = Mil(12);
        AddTrack(T);
        TPad P;
        CopyPadDefaults(&P);
        P.Layer = MultiLayer;
        P.X = Mil(2500), P.Y = Mil(1300);
        P.TopXSize = P.MidXSize = P.BottomXSize = Mil(80);
        P.TopYSize = P.MidYSize = P.BottomYSize = Mil(50);
        P.TopShape = P.MidShape = P.BottomShape = ShapeRectangle;
        P.HoleSize = Mil(28);
        AddPad(P);
        P.X = Mil(2500), P.Y = Mil(1800);
        P.TopShape = P.MidShape = P.BottomShape = ShapeRound;
        P.Rotation = 30;
        AddPad(P);
        TFill F;
        CopyFillDefaults(&F);
        F.Layer = TopLayer;
        F.X1 = Mil(1200), F.Y1 = Mil(2300), F.X2 = Mil(1400), F.Y2 = Mil(2400);
        AddFill(F);
        TArc A;
        CopyArcDefaults(&A);
        A.Layer = TopLayer;
        A.CenterX = Mil(3000), A.CenterY = Mil(2000), A.Radius = Mil(200), A.StartAngle = 0, A.EndAngle = 90;
        A.Width = Mil(20);
        AddArc(A);
        TVia V;
        CopyViaDefaults(&V);
        V.X = Mil(2000), V.Y = Mil(2000), V.Diameter = Mil(50), V.HoleSize = Mil(28);
        AddVia(V);
        UpdateBoardExtents();
    }
    struct TBoardState {
        TCoord X1, Y1, X2, Y2;
        std::vector<TCoord> Coords;
        bool operator==(const TBoardState&) const = default;
    };
    // Copies the extents and the coordinates that place each object, so that a state taken before
    // a plot can be compared with one taken after it. Widths, sizes, angles and radii aren't
    // recorded.
    static TBoardState State()
    {
        TBoardState S { GetBoardExtentX1(), GetBoardExtentY1(), GetBoardExtentX2(), GetBoardExtentY2(), {} };
        ForEachTrack([&](TTrack* T) { S.Coords.insert(S.Coords.end(), { T->X1, T->Y1, T->X2, T->Y2 }); });
        ForEachPad([&](TPad* P) { S.Coords.insert(S.Coords.end(), { P->X, P->Y }); });
        ForEachVia([&](TVia* V) { S.Coords.insert(S.Coords.end(), { V->X, V->Y }); });
        ForEachFill([&](TFill* F) { S.Coords.insert(S.Coords.end(), { F->X1, F->Y1, F->X2, F->Y2 }); });
        ForEachArc([&](TArc* A) { S.Coords.insert(S.Coords.end(), { A->CenterX, A->CenterY }); });
        return S;
    }
    void UseFileOutput(std::uint8_t Language)
    {
        TPrintPlotOptions& O = *GetPrintPlotOptions();
        O.PlotOutputPort = 4;
        O.PlotLanguage = Language;
    }

    std::unique_ptr<FakeServices> Services;
    std::unique_ptr<ScopedTempDir> Scratch;
};

// The cases share one pen and run in order: "down and up" leaves it up, which "lift when up" needs
// in order to write nothing. 10,000,000 units are 1000 mil, written as 1016 in HP-GL and 1000 in
// DMPL. An arc's centre is scaled likewise, while its sweep stays in degrees.
TEST_F(PenPlotTest, EachOperationWritesItsCommandInBothLanguages)
{
    struct TCase {
        const char* Name;
        std::function<void()> Run;
        const char* Hpgl;
        const char* Dmpl;
    } Cases[] = {
        { "move", [] { PlotTo(10'000'000, 5'000'000); }, "PA1016,508;", "A 1000,500  " },
        { "speed", [] { SetPenVelocity(3); }, "VS8 ", "V3 " },
        { "pen", [] { SelectPlotterPen(2); }, "SP2;", "P2 " },
        { "down and up", [] { PenDown(), PenUp(); }, "PD;PU;", "D U " },
        { "lift when up", [] { LiftPen(); }, "", "" },
        { "arc about", [] { PlotterArcAbout(-10'000, 20'000, -90); }, "AA-1,2,-90;", "CA -1,2 -90 " },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        SetPlotterLanguage(pl_Hpgl);
        EXPECT_EQ(Written([&] { C.Run(); }), C.Hpgl);
        SetPlotterLanguage(pl_Dmpl);
        EXPECT_EQ(Written([&] { C.Run(); }), C.Dmpl);
    }
    // The sweep runs from the first angle up to the second, wrapping past 360: 10 - 350 is -340,
    // and 360 more gives 20. Equal angles mean a full circle, not an empty arc.
    EXPECT_EQ(SweepAngle(350, 10), 20);
    EXPECT_EQ(SweepAngle(10, 350), 340);
    EXPECT_EQ(SweepAngle(90, 90), 360);
}

TEST_F(PenPlotTest, PlotStartAndEndFollowTheHandshakeAndTheSheetWait)
{
    GetPrintPlotOptions()->PlotOutputPort = 4; // a file uses COM1's handshake
    SerialPortSettings[1].Handshake = 1;
    EXPECT_EQ(Written(PlotterInit), "IN;\x1b.P1:");
    SerialPortSettings[1].Handshake = 0;
    EXPECT_EQ(Written(PlotterInit), "IN;");
    SetPlotterLanguage(pl_Dmpl);
    EXPECT_EQ(Written(PlotterInit), ";: EC1 H ");
    SetPlotterLanguage(pl_Hpgl);
    GetPrintPlotOptions()->PlotWaitBetweenSheets = 1;
    EXPECT_EQ(Written(PlotterEnd), "SP0;PG;");
}

TEST_F(PenPlotTest, AnArcIsDrawnFromItsEndNearerThePen)
{
    const std::string Text = Written([] {
        PlotTo(Mil(1000), Mil(0));
        PenDown();
        PlotterArc(0, 0, 0, Mil(1000), Mil(1000), 0, 90);
    });
    // The pen already stands at (1000, 0), the end given second, so no move is written and the
    // sweep of 90 is turned round to -90. The position kept afterwards has to be the other end,
    // (0, 1000), or the next stroke would be planned from the wrong place.
    EXPECT_EQ(Text, "PA1016,0;PD;AA0,0,-90;");
    EXPECT_EQ(GetPlotterX(), 0);
    EXPECT_EQ(GetPlotterY(), Mil(1000));
}

TEST_F(PenPlotTest, SerialListIndexesMapToTheLineSettings)
{
    const int Rates[] = { 110, 150, 300, 600, 1200, 2400, 4800, 9600, 19200 };
    for (int I = 0; I < 9; ++I)
        EXPECT_EQ(SerialBaudRate(I), Rates[I]);
    for (int I = 0; I < 4; ++I)
        EXPECT_EQ(SerialDataBits(I), 5 + I);
    // A fresh start: 9600 baud, no parity, 8 data bits, 1 stop bit, Xon/Xoff.
    EXPECT_EQ(SerialPortSettings[4], (TSerialPortSettings { 0, 3, 0, 7, 1 }));
}

TEST_F(PenPlotTest, PenWidthsGiveTheInsetAndTheStep)
{
    // Half of 13 mil is 6.5 mil, or 65,000 units, and the step is 0.8 of the width, 10.4 mil, so
    // neighbouring strokes overlap. The same sums for a 2 mil pen would give 10,000 and 16,000;
    // both come out as 20,000 instead.
    SetPlotterPenWidth(Mil(13));
    EXPECT_EQ(GetPenHalfWidth(), 65'000);
    EXPECT_EQ(GetPenStep(), 104'000);
    SetPlotterPenWidth(Mil(2));
    EXPECT_EQ(GetPenHalfWidth(), 20'000);
    EXPECT_EQ(GetPenStep(), 20'000);
}

TEST_F(PenPlotTest, StrokesLeaveOutMovesToWhereThePenIs)
{
    // The repeated move writes nothing, and a line to the same point writes just PD. The next line
    // goes on with the pen down. The segment is given from 400 to 210, but the pen is at 200, so
    // it is lifted, moved to 210, which is 213 plotter units, and drawn to 400.
    const std::string Text = Written([] {
        PenMoveTo(Mil(100), Mil(100));
        PenMoveTo(Mil(100), Mil(100));
        PenLineTo(Mil(100), Mil(100));
        PenLineTo(Mil(200), Mil(100));
        // Drawn from the end nearer the pen.
        StrokeSegment(Mil(400), Mil(100), Mil(210), Mil(100));
    });
    EXPECT_EQ(Text, "PA102,102;PD;PA203,102;PU;PA213,102;PD;PA406,102;");
}

TEST_F(PenPlotTest, ARectangleFillStartsInsideItsInsetCornerAndStepsInward)
{
    SetPlotterPenWidth(Mil(13));
    const std::string Text = Written([] { FillRect(0, 0, Mil(100), Mil(60), 0); });
    // 6.5 mil inset, 5 mil further in for the first move; rings 10.4 mil apart until the sides meet.
    EXPECT_TRUE(Text.starts_with("PA12,12;PD;PA7,7;PA95,7;PA95,54;PA7,54;PA7,7;")) << Text;
    // A ring is five positions in a row, the last one back at the first corner. The insets are
    // 6.5, 16.9 and 27.3 mil; the next, 37.7, would pass the middle of the 60 mil side, so there
    // are three. Starting 8 characters in skips the first move, PA12,12;.
    const std::regex Ring("PA([0-9]+),[0-9]+;PA[0-9]+,[0-9]+;PA[0-9]+,[0-9]+;PA[0-9]+,[0-9]+;PA[0-9]+,[0-9]+;");
    const auto Count = std::distance(std::sregex_iterator(Text.begin() + 8, Text.end(), Ring), std::sregex_iterator());
    EXPECT_EQ(Count, 3);
}

// Round and oblong pads filled with the pen they have: the ink covers the pad, every point of it, and
// stays inside it, small pads (up to one and a half pens across their half size) included.
TEST_F(PenPlotTest, AFilledRoundOrOblongPadIsInkedToItsOwnSize)
{
    const struct {
        double Pen, XS, YS;
    } Cases[] = { { 13, 30, 30 }, { 13, 60, 30 }, { 13, 30, 60 }, { 13, 50, 50 }, { 20, 40, 40 }, { 20, 60, 50 },
        { 10, 100, 100 }, { 8, 70, 24 } };
    for (const auto& C : Cases) {
        SCOPED_TRACE(std::to_string(C.Pen) + " mil pen, " + std::to_string(C.XS) + " x " + std::to_string(C.YS));
        SetPlotterPenWidth(Mil(C.Pen));
        PlotterInit();
        const double CX = 500, CY = 500;
        const std::string Text = Written([&] { FillOval(Mil(CX), Mil(CY), Mil(C.XS / 2), Mil(C.YS / 2), 0); });
        const double Size = std::max(C.XS, C.YS) + 20;
        const TInk Ink = InkOf(Text, C.Pen, CX - Size / 2, CY - Size / 2, Size);
        // The pad: the points within min(XS, YS) / 2 of its axis.
        const double Half = std::min(C.XS, C.YS) / 2, Axis = std::abs(C.XS - C.YS) / 2;
        const bool Wide = C.XS > C.YS;
        const auto Depth = [&](double X, double Y) {
            // U runs along the pad's longer measure and V across it. Taking Axis off U folds the
            // straight part away and leaves a circle of radius Half. For the 60 by 30 pad both are
            // 15: a point 29 mil from the centre along X has U = 14 and a depth of 1.
            double U = Wide ? X - CX : Y - CY, V = Wide ? Y - CY : X - CX;
            U = std::max(0.0, std::abs(U) - Axis);
            return Half - std::hypot(U, V); // above 0 inside the pad
        };
        constexpr double Tolerance = 1.2; // plotter units and the grid
        int Bare = 0, Spilt = 0;
        for (int J = 0; J < Ink.N; ++J)
            for (int I = 0; I < Ink.N; ++I) {
                const double X = Ink.X0 + I * Ink.Step, Y = Ink.Y0 + J * Ink.Step;
                const double D = Depth(X, Y);
                // Deeper than the tolerance a point must be inked, and further out than it a point
                // must be bare; in the narrow band along the edge either will do.
                if (D > Tolerance && !Ink.At(X, Y))
                    ++Bare;
                if (D < -Tolerance && Ink.At(X, Y))
                    ++Spilt;
            }
        EXPECT_EQ(Bare, 0) << Text;
        EXPECT_EQ(Spilt, 0) << Text;
    }
}

// An octagon's outline: the pen's centre runs round the pad's corners shrunk by the pen's half width,
// from the left end of the bottom flat, turned with the pad.
TEST_F(PenPlotTest, AnOctagonOutlineRunsRoundItsCornersInsideThePen)
{
    using TPath = std::vector<std::pair<double, double>>;
    // Half sizes of 50 and 30 less half the 10 mil pen give 45 and 25. The corners are cut by
    // 12.5, half of the 25, so the bottom flat ends at 45 - 12.5 = 32.5. The first point comes
    // again at the end to close the outline.
    const TPath Wide = { { -32.5, -25 }, { 32.5, -25 }, { 45, -12.5 }, { 45, 12.5 }, { 32.5, 25 }, { -32.5, 25 },
        { -45, 12.5 }, { -45, -12.5 }, { -32.5, -25 } };
    TPath Turned;
    for (const auto& [X, Y] : Wide)
        Turned.push_back({ -Y, X });
    const struct {
        double Angle;
        const TPath& Path;
    } Cases[] = { { 0, Wide }, { 90, Turned } };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Angle);
        SetPlotterPenWidth(Mil(10));
        PlotterInit();
        const std::string Text = Written([&] { OutlineOctagon(Mil(500), Mil(500), Mil(50), Mil(30), C.Angle); });
        TPath Seen;
        const std::regex Point(R"(PA(-?[0-9]+),(-?[0-9]+);)");
        for (auto It = std::sregex_iterator(Text.begin(), Text.end(), Point); It != std::sregex_iterator(); ++It) {
            const std::pair<double, double> P { std::stod((*It)[1]) / 1.016 - 500, std::stod((*It)[2]) / 1.016 - 500 };
            // The same position written twice running counts once, since the test is about the
            // path and not about how often a point is named. Equal digits convert to equal
            // doubles, so an exact comparison works.
            if (Seen.empty() || Seen.back() != P)
                Seen.push_back(P);
        }
        ASSERT_EQ(Seen.size(), C.Path.size()) << Text;
        for (std::size_t I = 0; I < Seen.size(); ++I) {
            EXPECT_NEAR(Seen[I].first, C.Path[I].first, 1) << I << ": " << Text;
            EXPECT_NEAR(Seen[I].second, C.Path[I].second, 1) << I << ": " << Text;
        }
    }
}

TEST_F(PenPlotTest, ARotatedRectangleWithAThinPenStillEnds)
{
    BuildFixture();
    TPrintPlotOptions& O = *GetPrintPlotOptions();
    // A width of 0 marks a pen as absent, which leaves the 4 mil pen for the whole board. What is
    // tested is that RunPenPlot returns at all from the rectangle turned by 30 degrees, with
    // something in the file.
    for (int Pen = 1; Pen <= 8; ++Pen)
        O.Pens[Pen].PenWidth = Pen == 1 ? Mil(4) : 0;
    TPad P;
    CopyPadDefaults(&P);
    P.Layer = TopLayer;
    P.X = Mil(1500), P.Y = Mil(1500);
    P.TopXSize = P.MidXSize = P.BottomXSize = Mil(60);
    P.TopYSize = P.MidYSize = P.BottomYSize = Mil(40);
    P.TopShape = P.MidShape = P.BottomShape = ShapeRectangle;
    P.Rotation = 30;
    AddPad(P);
    UseFileOutput(pl_Hpgl);
    RunPenPlot(true);
    EXPECT_FALSE(ReadFile(Path("FIX.PLT")).empty());
}

TEST_F(PenPlotTest, PensAreChosenByWidth)
{
    TPrintPlotOptions& O = *GetPrintPlotOptions();
    for (int Pen = 1; Pen <= 8; ++Pen)
        O.Pens[Pen].PenWidth = 0;
    O.Pens[3].PenWidth = Mil(10);
    O.Pens[5].PenWidth = Mil(20);
    O.PlotScale = 1.0;
    // The widest pen not above the wanted width is taken: 25 gives the 20 mil pen and 15 the 10
    // mil one. For 8 neither is narrow enough, and the narrower is used. At scale 2 a 12 mil width
    // is plotted as 24, so pen 5 fits. With no pens the answer is 0.
    EXPECT_EQ(PenForWidth(Mil(25)), 5);
    EXPECT_EQ(PenForWidth(Mil(15)), 3);
    EXPECT_EQ(PenForWidth(Mil(8)), 3);
    O.PlotScale = 2.0;
    EXPECT_EQ(PenForWidth(Mil(12)), 5);
    for (int Pen = 1; Pen <= 8; ++Pen)
        O.Pens[Pen].PenWidth = 0;
    EXPECT_EQ(PenForWidth(Mil(12)), 0);
}

TEST_F(PenPlotTest, WithoutPensNothingIsPlottedOrMoved)
{
    BuildFixture();
    TPrintPlotOptions& O = *GetPrintPlotOptions();
    for (int Pen = 1; Pen <= 8; ++Pen)
        O.Pens[Pen].PenWidth = 0;
    UseFileOutput(pl_Hpgl);
    const TBoardState Before = State();
    RunPenPlot(false);
    ASSERT_EQ(Services->MessageTexts().size(), 1u);
    EXPECT_EQ(Services->MessageTexts()[0], "No Pen Plotter Pens Specified, Plot Aborted");
    EXPECT_EQ(State(), Before);
    EXPECT_FALSE(std::filesystem::exists(Path("FIX.PLT")));
}

// hp2xx reads the file whole; it answers non-zero on a file it cannot parse.
bool Hp2xxReads(const std::string& File, const std::string& Out)
{
    // Without hp2xx installed this answers true, so the calling tests go on with their other
    // checks instead of failing.
    if (std::system("command -v hp2xx >/dev/null 2>&1") != 0)
        return true;
    const std::string Command = "hp2xx -q -m pbm -f '" + Out + "' '" + File + "' >/dev/null 2>&1";
    return std::system(Command.c_str()) == 0;
}

std::vector<std::pair<double, double>> Points(const std::string& Text, bool Hpgl)
{
    std::vector<std::pair<double, double>> Out;
    const std::regex Move(Hpgl ? "PA(-?[0-9]+),(-?[0-9]+);" : "A (-?[0-9]+),(-?[0-9]+)  ");
    for (auto It = std::sregex_iterator(Text.begin(), Text.end(), Move); It != std::sregex_iterator(); ++It) {
        // HP-GL positions are brought to mils, 1016 to 1000; DMPL positions are in mils already,
        // so the two lists can be compared point by point.
        const double F = Hpgl ? 1 / 1.016 : 1.0;
        Out.push_back({ std::stod((*It)[1]) * F, std::stod((*It)[2]) * F });
    }
    return Out;
}

TEST_F(PenPlotTest, ACompositePlotInBothLanguagesDrawsTheSamePointsAndHp2xxReadsIt)
{
    BuildFixture();
    const TBoardState Before = State();
    UseFileOutput(pl_Hpgl);
    RunPenPlot(true);
    const std::string Hpgl = ReadFile(Path("FIX.PLT"));
    ASSERT_TRUE(Hpgl.starts_with("IN;")) << Hpgl.substr(0, 40);
    EXPECT_TRUE(Hp2xxReads(Path("FIX.PLT"), Path("fix.pbm")));
    EXPECT_EQ(State(), Before);

    // This run writes over FIX.PLT, which is why the HP-GL text was read before it. The points can
    // agree only if the first run put the board back where it was.
    UseFileOutput(pl_Dmpl);
    RunPenPlot(true);
    const std::string Dmpl = ReadFile(Path("FIX.PLT"));
    ASSERT_TRUE(Dmpl.starts_with(";: EC1 H "));
    const auto A = Points(Hpgl, true), B = Points(Dmpl, false);
    ASSERT_EQ(A.size(), B.size());
    ASSERT_GT(A.size(), 50u);
    for (std::size_t I = 0; I < A.size(); ++I) {
        // Rounding moves an HP-GL position by up to half a unit, 0.49 mil, and a DMPL one by up to
        // 0.5 mil, so two plots of one point stay less than 1 mil apart.
        EXPECT_NEAR(A[I].first, B[I].first, 1.0) << I;
        EXPECT_NEAR(A[I].second, B[I].second, 1.0) << I;
    }
    // The board's lower-left corner lies at the 1,000-mil border from the plotter origin.
    double MinX = 1e9, MinY = 1e9;
    for (const auto& [X, Y] : B) {
        MinX = std::min(MinX, X);
        MinY = std::min(MinY, Y);
    }
    // On the board the fixture reaches down to 1185 mil in X and 1275 in Y, so these values show
    // that it was shifted to the border. The 40 mil leave room for the pen's centre running inside
    // the edges.
    EXPECT_NEAR(MinX, 1000, 40);
    EXPECT_NEAR(MinY, 1000, 40);
}

TEST_F(PenPlotTest, AFinalPlotWritesOneSheetPerEnabledPlotAndHp2xxReadsIt)
{
    BuildFixture();
    TArtworkOptions& Art = *GetArtworkOptions();
    Art.PlotLayers.fill(0);
    Art.PlotLayers[1] = Art.PlotLayers[16] = Art.PlotLayers[41] = 1;
    GetPrintPlotOptions()->PlotWaitBetweenSheets = 1;
    // Three plots are enabled, and with the wait on, each asks before its sheet. The answers are
    // used in the order queued here: 1 goes on and 2 skips.
    Services->AnswerMessage(1);
    Services->AnswerMessage(2); // the second sheet is skipped
    Services->AnswerMessage(1);
    UseFileOutput(pl_Hpgl);
    const TBoardState Before = State();
    RunPenPlot(false);
    const std::string Text = ReadFile(Path("FIX.PLT"));
    // Two sheets and the run's own end, each with its page eject.
    std::size_t Ejects = 0;
    for (std::size_t At = Text.find("PG;"); At != std::string::npos; At = Text.find("PG;", At + 1))
        ++Ejects;
    EXPECT_EQ(Ejects, 3u);
    EXPECT_TRUE(Hp2xxReads(Path("FIX.PLT"), Path("fix.pbm")));
    EXPECT_EQ(State(), Before);
}

// Kept outside the test because the PollAbort lambda captures nothing. The count reaches zero
// once, on the third poll, so the abort is asked for a single time even if polling goes on.
int PollsBeforeAbort = 0;

TEST_F(PenPlotTest, AnAbortedPlotStillLiftsAndParksThePenAndPutsTheBoardBack)
{
    BuildFixture();
    const TBoardState Before = State();
    TServiceHooks Hooks = GetServiceHooks();
    PollsBeforeAbort = 3;
    Hooks.PollAbort = [] {
        if (--PollsBeforeAbort == 0)
            AbortRequested = true;
    };
    InstallServiceHooks(Hooks);
    UseFileOutput(pl_Hpgl);
    RunPenPlot(true);
    const std::string Text = ReadFile(Path("FIX.PLT"));
    EXPECT_TRUE(Text.ends_with("SP0;")) << Text.substr(Text.size() > 40 ? Text.size() - 40 : 0);
    // The run itself has to take the request back; if it stayed set, it would still be standing
    // when the next plot starts.
    EXPECT_FALSE(AbortRequested);
    EXPECT_EQ(State(), Before);
}

} // namespace
