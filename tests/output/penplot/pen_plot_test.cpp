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

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <regex>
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
    SetPlotterPenWidth(Mil(13));
    EXPECT_EQ(GetPenHalfWidth(), 65'000);
    EXPECT_EQ(GetPenStep(), 104'000);
    SetPlotterPenWidth(Mil(2));
    EXPECT_EQ(GetPenHalfWidth(), 20'000);
    EXPECT_EQ(GetPenStep(), 20'000);
}

TEST_F(PenPlotTest, StrokesLeaveOutMovesToWhereThePenIs)
{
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
    const std::regex Ring("PA([0-9]+),[0-9]+;PA[0-9]+,[0-9]+;PA[0-9]+,[0-9]+;PA[0-9]+,[0-9]+;PA[0-9]+,[0-9]+;");
    const auto Count = std::distance(std::sregex_iterator(Text.begin() + 8, Text.end(), Ring), std::sregex_iterator());
    EXPECT_EQ(Count, 3);
}

TEST_F(PenPlotTest, ARotatedRectangleWithAThinPenStillEnds)
{
    BuildFixture();
    TPrintPlotOptions& O = *GetPrintPlotOptions();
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

    UseFileOutput(pl_Dmpl);
    RunPenPlot(true);
    const std::string Dmpl = ReadFile(Path("FIX.PLT"));
    ASSERT_TRUE(Dmpl.starts_with(";: EC1 H "));
    const auto A = Points(Hpgl, true), B = Points(Dmpl, false);
    ASSERT_EQ(A.size(), B.size());
    ASSERT_GT(A.size(), 50u);
    for (std::size_t I = 0; I < A.size(); ++I) {
        EXPECT_NEAR(A[I].first, B[I].first, 1.0) << I;
        EXPECT_NEAR(A[I].second, B[I].second, 1.0) << I;
    }
    // The board's lower-left corner lies at the 1,000-mil border from the plotter origin.
    double MinX = 1e9, MinY = 1e9;
    for (const auto& [X, Y] : B) {
        MinX = std::min(MinX, X);
        MinY = std::min(MinY, Y);
    }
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
    EXPECT_FALSE(AbortRequested);
    EXPECT_EQ(State(), Before);
}

} // namespace
