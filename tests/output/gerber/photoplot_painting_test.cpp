// The painting rules of the photoplot procedures and the status counters' refresh rule.
#include "tests/support/fake_services.h"
#include "tests/support/model_session.h"

#include "model/board.h"
#include "model/settings_records.h"
#include "model/units.h"
#include "output/gerber/aperture_match.h"
#include "output/gerber/aperture_table.h"
#include "output/gerber/photoplot_primitives.h"
#include "output/gerber/rs274_writer.h"
#include "output/gerber/status_window.h"
#include "output/walk/plot_walk.h"

#include <memory>
#include <vector>

namespace {

TCoord M(double Mil)
{
    return MilToUnits(Mil);
}

std::vector<std::pair<int, std::int32_t>> ShownCounts;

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
