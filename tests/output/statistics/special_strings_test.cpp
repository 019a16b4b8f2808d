// Special strings: keyword matching in the output and screen forms, with a fixed clock.
#include <gtest/gtest.h>

#include "model/board.h"
#include "model/factory.h"
#include "model/settings_records.h"
#include "output/statistics/board_statistics.h"
#include "output/statistics/special_strings.h"
#include "services/date_time.h"
#include "tests/support/model_session.h"

namespace {

// 2026-03-05 07:08:09 UTC.
std::int64_t FixedNow()
{
    return 1'772'694'489;
}

// Gives each test an open board and a clock that stands still, so the date and time keywords have
// one known answer. The hook is global and has to be cleared afterwards, or later tests would read
// this clock too.
class SpecialStringsTest : public ModelSession {
protected:
    void SetUp() override
    {
        ModelSession::SetUp();
        Board = OpenBoard();
        ASSERT_NE(Board, nullptr);
        ClockHooks.Now = FixedNow;
    }
    void TearDown() override
    {
        ClockHooks.Now = nullptr;
        ModelSession::TearDown();
    }
    TBoard* Board = nullptr;
};

TEST_F(SpecialStringsTest, KeywordsExpandInEveryForm)
{
    SetBoardTitle("/boards/demo/MAIN.PCB");
    TNet* A = AddNet();
    // GND and VCC share the first plane layer, which plot code 23 asks for below. SIG is on
    // MultiLayer and is listed for plot code 1.
    A->Name = "GND", A->Layer = FirstPlaneLayer;
    TNet* B = AddNet();
    B->Name = "VCC", B->Layer = FirstPlaneLayer;
    TNet* C = AddNet();
    C->Name = "SIG", C->Layer = MultiLayer;
    // Nets are pushed at the head: the list reads SIG, VCC, GND.
    GetPrintPlotOptions()->PrintScaleToFit = 0;
    // Printed with two decimals, as "SCALE: 2.50", but only while PrintScaleToFit is 0.
    GetPrintPlotOptions()->PrintScale = 2.5;
    TTrack T;
    T.X2 = 10;
    AddTrack(T);
    // Called after the nets and the track are in place, so that .NET_COUNT can give 3 and
    // .TRACK_COUNT 1.
    RefreshSpecialStringCounts();
    const std::string Date = GetDateText();
    EXPECT_EQ(Date, "5-Mar-2026 ") << "one-digit day: one trailing blank";

    // In this form blanks around the text are dropped and the case of a keyword does not matter;
    // plain text is trimmed as well. The second column is a plot code, not a layer: 41 and 50 name
    // output sheets, and no net is listed for 50.
    const struct {
        const char* Text;
        int PlotCode;
        const char* Expected;
    } Plot[] = {
        { ".date_print", 1, "5-Mar-2026 " },
        { "  .DATE_PRINT  ", 1, "5-Mar-2026 " },
        { ".PRINT_TIME", 1, "07:08:09" },
        { ".PRINT_SCALE", 1, "SCALE: 2.50" },
        { ".LAYER_NAME", 41, "Drill Drawing for Through Hole" },
        { ".LAYER_NAME", 50, "Top Pad Master" },
        { ".NET_NAMES_ON_LAYER", 23, "VCC, GND" },
        { ".NET_NAMES_ON_LAYER", 1, "SIG" },
        { ".NET_NAMES_ON_LAYER", 50, "" },
        { ".PCB_FILE_NAME", 1, "/boards/demo/MAIN.PCB" },
        { ".PCB_FILE_NAME_NO_PATH", 1, "MAIN.PCB" },
        { ".TRACK_COUNT", 1, "1" },
        { ".NET_COUNT", 1, "3" },
        { ".LEGEND", 41, "" },
        { "  plain text ", 1, "plain text" },
    };
    for (const auto& P : Plot)
        EXPECT_EQ(ExpandSpecialStringForPlot(P.Text, P.PlotCode), P.Expected) << P.Text << " on " << P.PlotCode;

    EXPECT_EQ(ExpandSpecialStringForLayer(".LAYER_NAME", MultiLayer), "Multi-Layer");
    EXPECT_EQ(
        ExpandSpecialStringForLayer(".NET_NAMES_ON_LAYER", 1), ExpandSpecialStringForPlot(".NET_NAMES_ON_LAYER", 1));
    // Takes precedence over the scale of 2.5, which is still set.
    GetPrintPlotOptions()->PrintScaleToFit = 1;
    EXPECT_EQ(ExpandSpecialStringForLayer(".PRINT_SCALE", 1), "SCALED TO FIT");

    // The screen form ignores case too but does not trim: a keyword with blanks around it stays as
    // typed, as does an unknown one. A legend or plot file name that has no value yet gives a
    // message here, where the plot form gives an empty text.
    const struct {
        const char* Text;
        const char* Expected;
    } Screen[] = {
        { ".date_print", "5-Mar-2026 " },
        { "  .DATE_PRINT  ", "  .DATE_PRINT  " },
        { ".PLOT_FILE_NAME", "No Current Plot File" },
        { ".LEGEND", "Legend is not Interpreted until Output" },
        { ".LAYER_NAME", "Top Layer" },
        { ".NOT_A_KEYWORD ", ".NOT_A_KEYWORD " },
    };
    for (const auto& S : Screen)
        EXPECT_EQ(ExpandSpecialStringForScreen(S.Text, 1), S.Expected) << S.Text;
}

TEST_F(SpecialStringsTest, PlotFileNameAndLongTextsAreCutTo80)
{
    // The name is global, and an earlier test may have left one, so it is emptied before the first
    // check.
    CurrentPlotFileName.clear();
    EXPECT_EQ(ExpandSpecialStringForPlot(".PLOT_FILE_NAME", 1), "") << "before any photoplot file";
    SetPlotFileName("MAIN.GTL");
    EXPECT_EQ(ExpandSpecialStringForPlot(".plot_file_name", 1), "MAIN.GTL");
    // At 120 characters it is over the limit, so each of the three ways below has to cut 40.
    const std::string Long(120, 'x');
    EXPECT_EQ(ExpandSpecialStringForPlot(Long, 1).size(), 80u);
    EXPECT_EQ(ExpandSpecialStringForScreen(Long, 1).size(), 80u);
    SetPlotFileName(Long);
    // Reads the stored name itself, which shows that SetPlotFileName cuts the text on storing and
    // not only when it is expanded.
    EXPECT_EQ(CurrentPlotFileName.size(), 80u);
}

} // namespace
