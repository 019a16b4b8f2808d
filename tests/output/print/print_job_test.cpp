// The print job against a recording printer: scale, corrections and fit, the unit factor, tiled separate
// pages and panels, page texts, the PostScript line-cap header, and an abort that leaves the board as it
// was.
#include "tests/output/print/recording_print_device.h"
#include "tests/support/fake_services.h"
#include "tests/support/model_session.h"

#include "model/containers.h"
#include "model/extents.h"
#include "model/factory.h"
#include "model/settings_records.h"
#include "model/units.h"
#include "output/print/print_drawing.h"
#include "output/print/print_job.h"
#include "output/print/print_progress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Runs print jobs against a recording printer and checks the device calls, page texts and layout
// that result. The fixture's hooks hand each job a new device that writes into Log, and gather
// page texts in PageTexts. Page size, colour count and the PostScript flag are globals read when
// the printer is opened, so a test sets them before CreatePrinterDC or RunPrintJob. Some tests
// stop at SetUpPrintPage and read PrintLayout; the others run the whole job.
TCoord M(double Mil)
{
    return MilToUnits(Mil);
}

// The hook gives the recorder away, so its calls are gathered here, where they can be read after
// the job has ended.
std::vector<std::string> Log;
std::vector<std::string> PageTexts;
int HorzMm = 203, VertMm = 254, Colors = 1 << 24;
bool PostScript = false;
int AbortAtPage = 0;

class PrintJobTest : public ModelSession {
protected:
    void SetUp() override
    {
        ModelSession::SetUp();
        Services = std::make_unique<FakeServices>();
        ResetSettingsToDefaults();
        CurrentBoard = OpenBoard();
        Log.clear();
        PageTexts.clear();
        HorzMm = 203;
        VertMm = 254;
        Colors = 1 << 24;
        PostScript = false;
        AbortAtPage = 0;
        // Runs at each opening, so a second job in one test gets a new device with the current
        // globals, while Log grows until a test clears it.
        PrintDeviceHooks.Open = [](const TPrinterEntry&) -> std::unique_ptr<TPrintDevice> {
            auto D = std::make_unique<TRecordingPrintDevice>();
            D->HorzMm = HorzMm;
            D->VertMm = VertMm;
            D->PostScript = PostScript;
            D->Colors = Colors;
            D->Sink = &Log;
            return D;
        };
        // Texts reach ShowText only while the progress counts as open, so this must return true
        // for PageTexts to fill.
        PrintProgressHooks.Open = [] { return true; };
        PrintProgressHooks.ShowText = [](int Id, const std::string& Text) {
            // 101 is the page text; item texts come under 102 and would upset the count of pages.
            if (Id != 101)
                return;
            PageTexts.push_back(Text);
            // The text is already stored here, so a value of 3 aborts as the third page is
            // announced; 0 never aborts.
            if (AbortAtPage && int(PageTexts.size()) == AbortAtPage)
                AbortRequested = true; // as a confirmed Cancel in the progress window
        };
        TPrintPlotOptions& O = *GetPrintPlotOptions();
        O.PrintDevice = "Test";
        GetArtworkOptions()->PlotLayers.fill(0);
    }
    void TearDown() override
    {
        // The hooks are global and would otherwise serve the next test. DeletePrinterDC covers a
        // test that failed before deleting its printer.
        PrintDeviceHooks = TPrintDeviceHooks {};
        PrintProgressHooks = TPrintProgressHooks {};
        DeletePrinterDC();
        Services.reset();
        ModelSession::TearDown();
    }
    // A board whose extents are W x H mil from (1000, 1000), with a track along its bottom edge.
    void MakeBoard(double W, double H, TLayer Layer = 1)
    {
        // The track is the diagonal from the lower left to the upper right corner, and its zero
        // width adds nothing to the extents. Each further call adds one more track.
        TTrack T;
        T.Layer = Layer;
        T.X1 = M(1000);
        T.Y1 = M(1000);
        T.X2 = M(1000 + W);
        T.Y2 = M(1000 + H);
        T.Width = 0;
        AddTrack(T);
        UpdateBoardExtents();
    }
    static int Count(const std::string& Prefix)
    {
        return static_cast<int>(
            std::count_if(Log.begin(), Log.end(), [&Prefix](const std::string& C) { return C.rfind(Prefix, 0) == 0; }));
    }
    std::unique_ptr<FakeServices> Services;
};

TEST_F(PrintJobTest, ScaleAndCorrectionsAreHeldToTheirRangeAndZeroCorrectionsBecomeOne)
{
    MakeBoard(1000, 1000);
    struct TCase {
        double Scale, XCorrect, YCorrect;
        double ScaleX, ScaleY, StoredX;
    };
    // The limits 0.1 and 10 hold for the scale of each axis: a correction of 50 gives 10 and one
    // of -3 gives 0.1, yet the stored 50 stays as entered.
    for (const TCase& C : { TCase { 0.05, 1, 1, 0.1, 0.1, 1 }, TCase { 25, 1, 1, 10, 10, 1 },
             TCase { 1, 0, 2, 1, 2, 1 }, TCase { 1, 50, -3, 10, 0.1, 50 } }) {
        TPrintPlotOptions& O = *GetPrintPlotOptions();
        O.PrintScale = C.Scale;
        O.PrintXCorrect = C.XCorrect;
        O.PrintYCorrect = C.YCorrect;
        ASSERT_TRUE(CreatePrinterDC());
        SetUpPrintPage();
        EXPECT_DOUBLE_EQ(PrintLayout.ScaleX, C.ScaleX) << C.Scale << " " << C.XCorrect;
        EXPECT_DOUBLE_EQ(PrintLayout.ScaleY, C.ScaleY) << C.Scale << " " << C.YCorrect;
        EXPECT_DOUBLE_EQ(O.PrintXCorrect, C.StoredX);
        DeletePrinterDC();
    }
}

TEST_F(PrintJobTest, FitOnPageScalesTheLongerSideAndDropsTheBorder)
{
    HorzMm = 200; // 7,874 paper mils
    VertMm = 250; // 9,843
    MakeBoard(8000, 4000);
    TPrintPlotOptions& O = *GetPrintPlotOptions();
    O.PrintScaleToFit = 1;
    O.PrintBorder = M(500);
    // SetUpPrintPage is called here without the rest of the job, so the board size for the fit is
    // set by hand.
    PrintLayout.BoardWidthMil = 8000;
    PrintLayout.BoardHeightMil = 4000;
    ASSERT_TRUE(CreatePrinterDC());
    SetUpPrintPage();
    // The width decides: 0.95 * 7874 / 8000 is about 0.935, while the height alone would allow
    // 0.95 * 9843 / 4000, about 2.34, and push the width off the page.
    EXPECT_NEAR(PrintLayout.ScaleX, 0.95 * 7874 / 8000, 1e-9);
    EXPECT_EQ(O.PrintBorder, 0);
}

TEST_F(PrintJobTest, ASmallScaleSpreadsLogicalUnitsOverMoreMils)
{
    HorzMm = 254; // 10,000 paper mils
    VertMm = 191; // 7,520
    GetPrintPlotOptions()->PrintScale = 0.25; // 40,000 x 30,080 board mils on the page
    ASSERT_TRUE(CreatePrinterDC());
    SetUpPrintPage();
    EXPECT_EQ(PrintLayout.PageWidthMil, 40000);
    // The 40,000 mils must fit into 32,000 logical units, hence 40000 / 32000 = 1.25 mils to a
    // unit, with the page's far edge exactly on the limit.
    EXPECT_DOUBLE_EQ(PrintUnitFactor, 1.25);
    EXPECT_EQ(ToDeviceUnits(M(40000)), 32000);
}

TEST_F(PrintJobTest, ALargeBoardIsTiledWithOverlapAndCentredAndEveryPageIsCounted)
{
    // Pages of 203 x 254 mm: 7,992 x 10,000 mils at scale 1.
    MakeBoard(12000, 6000);
    GetArtworkOptions()->PlotLayers[1] = GetArtworkOptions()->PlotLayers[16] = 1;
    RunPrintJob(false);
    EXPECT_EQ(PrintLayout.PageWidthMil, 7992);
    // One page of 7,992 mils is too narrow for 12,000; two with a 500 mil overlap cover 15,484,
    // and the 3,484 left over are halved into a margin of 1,742. In Y one page is enough, so
    // nothing overlaps.
    EXPECT_EQ(PrintLayout.PagesAcross, 2);
    EXPECT_EQ(PrintLayout.PagesDown, 1);
    EXPECT_EQ(PrintLayout.OverlapX, 500);
    EXPECT_EQ(PrintLayout.OverlapY, 0);
    EXPECT_EQ(PrintLayout.MarginX, (2 * 7992 - 500 - 12000) / 2);
    EXPECT_EQ(PageTexts, (std::vector<std::string> { "1 of 4", "2 of 4", "3 of 4", "4 of 4" }));
    EXPECT_EQ(Count("StartPage"), 4);
    EXPECT_EQ(Count("EndPage"), 4);
    EXPECT_EQ(Count("EndDoc"), 1);
    EXPECT_EQ(Count("StartDoc KDX " + GetBoardTitle()), 1);
    // The board came back to where it was.
    EXPECT_EQ(CurrentBoard->ExtentX1, M(1000));
    EXPECT_EQ(CurrentBoard->ExtentY1, M(1000));
}

TEST_F(PrintJobTest, FivePlotsOnATwoByTwoGridCountTwentyPages)
{
    HorzMm = 100; // 3,937 x 3,937 mils
    VertMm = 100;
    MakeBoard(5000, 5000);
    // A 3,937 mil page is shorter than the board both ways, so each plot takes 2 x 2 pages, and
    // the page number runs on through all five plots.
    for (int Code : { 1, 2, 16, 17, 18 })
        GetArtworkOptions()->PlotLayers[static_cast<std::size_t>(Code)] = 1;
    RunPrintJob(false);
    ASSERT_EQ(PageTexts.size(), 20u);
    EXPECT_EQ(PageTexts.front(), "1 of 20");
    EXPECT_EQ(PageTexts.back(), "20 of 20");
}

TEST_F(PrintJobTest, PanelsSitSideBySideInCellsOfTheirOwn)
{
    HorzMm = 254; // 10,000 x 10,000 mils
    VertMm = 254;
    for (TLayer L : { 1, 16, 17 })
        MakeBoard(3000, 3000, L);
    TPrintPlotOptions& O = *GetPrintPlotOptions();
    O.PrintBatchType = 1;
    O.PrintBorder = M(1000);
    for (int Code : { 1, 16, 17 })
        GetArtworkOptions()->PlotLayers[static_cast<std::size_t>(Code)] = 1;
    RunPrintJob(false);
    EXPECT_TRUE(PrintLayout.Panels);
    // A panel is the board with a border on both sides, 3000 + 2 * 1000 = 5,000 mils, so two fit
    // across the 10,000 and two down.
    EXPECT_EQ(PrintLayout.Columns, 2);
    EXPECT_EQ(PrintLayout.Rows, 2);
    EXPECT_EQ(PrintLayout.GapX, 1000);
    // Three plots on one page: the board's corner at 1,000 then 6,000 mil from the left, rows upwards
    // (the third line starts at its far end, nearer the pen).
    const auto MoveTos = [] {
        std::vector<std::string> Out;
        for (const std::string& C : Log)
            if (C.rfind("MoveTo", 0) == 0)
                Out.push_back(C);
        return Out;
    }();
    ASSERT_EQ(MoveTos.size(), 3u);
    EXPECT_EQ(MoveTos[0], "MoveTo 1000 1000");
    EXPECT_EQ(MoveTos[1], "MoveTo 6000 1000");
    // This panel's line runs from (1000, 6000) to (4000, 9000). The pen rests at (9000, 4000)
    // after the second panel, about 7,071 from the far end and 8,246 from the near corner, so the
    // line is drawn backwards.
    EXPECT_EQ(MoveTos[2], "MoveTo 4000 9000");
    EXPECT_EQ(Count("StartPage"), 1);
    // A panel wider than the page: separate pages instead.
    Log.clear();
    // 3000 + 2 * 4000 = 11,000 mils exceed the 10,000 mil page, although the batch type still asks
    // for panels.
    O.PrintBorder = M(4000);
    RunPrintJob(false);
    EXPECT_FALSE(PrintLayout.Panels);
    EXPECT_EQ(Count("StartPage"), 3);
}

TEST_F(PrintJobTest, APostScriptPrinterGetsRoundCapsOnEveryPage)
{
    PostScript = true;
    MakeBoard(12000, 1000);
    // A composite job needs no entry in PlotLayers, which is all 0 here. It is one plot, spread
    // over two pages by its width.
    RunPrintJob(true);
    EXPECT_EQ(Count("StartPage"), 2);
    EXPECT_EQ(Count("PassThrough 1 setlinecap 1 setlinejoin "), 2);
    EXPECT_EQ(PageTexts, (std::vector<std::string> { "1 of 2", "2 of 2" }));
}

TEST_F(PrintJobTest, AnAbortOnTheThirdPageDropsTheDocumentAndRestoresTheBoard)
{
    MakeBoard(12000, 6000);
    GetArtworkOptions()->PlotLayers[1] = GetArtworkOptions()->PlotLayers[16] = 1;
    // Taken as a copy, because a reference would only compare the track with itself after the job.
    const TTrack Before = *CurrentBoard->TrackLists[1];
    SetBoardViewArea(M(10), M(20), M(30000), M(20000));
    SetBoardZoom(0.0005);
    // Cleared last, after the board is built and the view set, so the flag shows only what the job
    // did.
    ClearBoardModified();
    AbortAtPage = 3;
    RunPrintJob(false);
    // Four pages were due. The abort falls on the first page of the second plot, and no fourth
    // page is announced.
    EXPECT_EQ(PageTexts.size(), 3u);
    EXPECT_EQ(Count("AbortDoc"), 1);
    EXPECT_EQ(Count("EndDoc"), 0);
    EXPECT_FALSE(AbortRequested);
    const TTrack& After = *CurrentBoard->TrackLists[1];
    EXPECT_EQ(After.X1, Before.X1);
    EXPECT_EQ(After.Y1, Before.Y1);
    EXPECT_EQ(After.X2, Before.X2);
    EXPECT_EQ(GetBoardViewX1(), M(10));
    EXPECT_EQ(GetBoardViewY2(), M(20000));
    EXPECT_DOUBLE_EQ(GetBoardZoom(), 0.0005);
    EXPECT_FALSE(IsBoardModified());
}

TEST_F(PrintJobTest, WithoutAPrinterNothingHappensButTheMessage)
{
    MakeBoard(1000, 1000);
    PrintDeviceHooks.Open = [](const TPrinterEntry&) -> std::unique_ptr<TPrintDevice> { return nullptr; };
    RunPrintJob(true);
    ASSERT_EQ(Services->Messages.size(), 1u);
    EXPECT_EQ(Services->Messages[0].Text, "No Printer Selected");
    EXPECT_TRUE(PageTexts.empty());
}

} // namespace

namespace {

std::vector<std::string> Lines()
{
    std::vector<std::string> Out;
    for (const std::string& C : Log)
        if (C.rfind("MoveTo", 0) == 0 || C.rfind("LineTo", 0) == 0)
            Out.push_back(C);
    return Out;
}

// A final plot marked mirrored prints mirrored in X about the board's middle; composite prints never.
TEST_F(PrintJobTest, MirroredFinalPlotsAreTurnedOverAndCompositesAreNot)
{
    HorzMm = VertMm = 254; // 10,000 mils square: the 1,000 mil board sits from 4,500 to 5,500
    MakeBoard(1000, 1000);
    GetArtworkOptions()->PlotLayers[1] = 1;
    GetArtworkOptions()->FlipLayers[1] = 1;
    RunPrintJob(false);
    // About the middle at 5,000 an X of 4,500 becomes 5,500 and the reverse, while Y is unchanged.
    // FlipLayers stays set for the composite job below.
    EXPECT_EQ(Lines(), (std::vector<std::string> { "MoveTo 5500 4500", "LineTo 4500 5500" }));
    Log.clear();
    RunPrintJob(true);
    EXPECT_EQ(Lines(), (std::vector<std::string> { "MoveTo 4500 4500", "LineTo 5500 5500" }));
}

// A printer of two colours or fewer takes the gray table; a monochrome composite and final artwork
// print everything black.
TEST_F(PrintJobTest, TheColourTableFollowsThePrinterAndTheColourMode)
{
    MakeBoard(1000, 1000);
    TPrintPlotOptions& O = *GetPrintPlotOptions();
    O.ColorLayerColors[1] = MakeRgb(200, 0, 0);
    O.MonochromeLayerColors[1] = MakeRgb(32, 32, 32);
    GetArtworkOptions()->PlotLayers[1] = 1;
    struct TCase {
        int Colors;
        bool Composite;
        std::uint8_t Monochrome;
        TColorRef Expected;
    };
    // Two colours select the gray table even with PrintCompositeType 0. The last two cases expect
    // black, first through the monochrome type, then because the job is final artwork.
    for (const TCase& C : { TCase { 1 << 24, true, 0, MakeRgb(200, 0, 0) }, TCase { 2, true, 0, MakeRgb(32, 32, 32) },
             TCase { 1 << 24, true, 1, 0 }, TCase { 1 << 24, false, 0, 0 } }) {
        O.PrintCompositeType = C.Monochrome;
        Colors = C.Colors;
        Log.clear();
        RunPrintJob(C.Composite);
        // The trailing space ends the number, so 200 cannot match a longer one such as 2001. Red
        // is the low byte, hence MakeRgb(200, 0, 0) is 200.
        const std::string Pen = "Pen " + std::to_string(C.Expected) + " ";
        EXPECT_TRUE(std::any_of(Log.begin(), Log.end(), [&Pen](const std::string& L) { return L.rfind(Pen, 0) == 0; }))
            << C.Colors << " " << C.Composite << " " << int(C.Monochrome);
    }
}

} // namespace

namespace {

// With the ratsnest enabled, the unrouted and shown connections print after the vias, one thin line
// each, in the ratsnest's colour; routed and hidden ones do not.
TEST_F(PrintJobTest, TheRatsnestPrintsItsUnroutedShownConnectionsLast)
{
    TPrintPlotOptions& O = *GetPrintPlotOptions();
    O.PrintCompositeType = 0;
    O.ColorLayerColors[RatsnestSlot] = MakeRgb(1, 2, 3);
    O.ColorLayerColors[MultiLayer] = MakeRgb(4, 5, 6);
    O.CompositePrintLayers[RatsnestSlot] = 1;
    TNet* Net = AddNet();
    TNode* Ends[2] = {};
    for (int I = 0; I < 2; ++I) {
        TPad P;
        CopyPadDefaults(&P);
        P.Layer = 1;
        P.X = M(1000 + 2000 * I);
        P.Y = M(1000);
        P.TopXSize = P.TopYSize = M(60);
        Ends[I] = AddNodeToList(Net->NodeList);
        Ends[I]->Pad = AddPad(P);
        Ends[I]->Pad->Net = Net;
    }
    // Three connections join the same two pads and differ only in flags: shown, shown and routed,
    // neither. Just the first may print.
    for (std::uint8_t Flags : { cf_Shown, std::uint8_t(cf_Shown | cf_Routed), std::uint8_t(0) }) {
        TConnection* C = AddConnectionToList(Net->ConnectionList);
        C->Node1 = Ends[0];
        C->Node2 = Ends[1];
        C->Flags = Flags;
    }
    TVia V;
    V.Layer = MultiLayer;
    V.X = M(2000);
    V.Y = M(1500);
    V.Diameter = M(50);
    V.HoleSize = M(28);
    AddVia(V);
    UpdateBoardExtents();
    RunPrintJob(true);
    const std::string RatsnestPen = "Pen " + std::to_string(MakeRgb(1, 2, 3)) + " 1";
    const auto Pen = std::find(Log.begin(), Log.end(), RatsnestPen);
    ASSERT_NE(Pen, Log.end());
    // 25 is half the 50 mil diameter, since a round pad is filled by a pen as wide as its radius.
    const std::string ViaPen = "Pen " + std::to_string(MakeRgb(4, 5, 6)) + " 25";
    const auto Via = std::find(Log.begin(), Log.end(), ViaPen);
    ASSERT_NE(Via, Log.end());
    EXPECT_LT(Via - Log.begin(), Pen - Log.begin());
    // Counting from the ratsnest pen to the end of the log also proves that no other line follows.
    EXPECT_EQ(std::count_if(Pen, Log.end(), [](const std::string& C) { return C.rfind("LineTo", 0) == 0; }), 1);
}

} // namespace

namespace {

// On a drill drawing a hole prints as its row's symbol, on a drill guide as a cross of 5 mil lines that
// spans the hole; the pad itself is not printed on either.
TEST_F(PrintJobTest, DrillPlotsPrintSymbolsAndCrossesInPlaceOfPads)
{
    HorzMm = VertMm = 254;
    TPad P;
    CopyPadDefaults(&P);
    P.Layer = MultiLayer;
    P.X = P.Y = M(1000);
    P.TopXSize = P.TopYSize = P.MidXSize = P.MidYSize = P.BottomXSize = P.BottomYSize = M(60);
    P.HoleSize = M(40);
    // Added before MakeBoard, whose extents update then includes the pad. It reaches left to 970
    // mil, so the margin is (10000 - 1030) / 2 = 4,485 and the centre lies 30 further, at 4,515.
    AddPad(P);
    MakeBoard(1000, 1000);
    GetArtworkOptions()->DrillSymbolKind = 0;
    GetArtworkOptions()->DrillSymbolSize = M(50);
    struct TCase {
        int Code;
        std::vector<std::string> Lines;
    };
    // The board spans 1,030 mil from the pad's left edge, so the pad's centre lands at (4,515, 4,515).
    const TCase Cases[] = {
        { 41, { "MoveTo 4495 4495", "LineTo 4495 4535", "LineTo 4535 4535", "LineTo 4535 4495", "LineTo 4495 4495" } },
        { 27, { "MoveTo 4495 4515", "LineTo 4535 4515", "MoveTo 4515 4495", "LineTo 4515 4535" } },
    };
    // Both drawings reach 20 mil from the centre, for different reasons: the square is 4 units of
    // 50 / 5 = 10 mil wide, the cross as wide as the 40 mil hole.
    for (const TCase& C : Cases) {
        GetArtworkOptions()->PlotLayers.fill(0);
        GetArtworkOptions()->PlotLayers[static_cast<std::size_t>(C.Code)] = 1;
        Log.clear();
        RunPrintJob(false);
        std::vector<std::string> Drawn = Lines();
        // The board's own diagonal track is not on these plots.
        EXPECT_EQ(Drawn, C.Lines) << C.Code;
        EXPECT_EQ(Count("Ellipse") + Count("Rectangle") + Count("Polygon"), 0) << C.Code;
    }
}

} // namespace
