// The hole-size table and the drill legend drawn through a recording job.
#include <gtest/gtest.h>

#include "model/board.h"
#include "model/factory.h"
#include "output/walk/drill_legend.h"
#include "output/walk/plot_walk.h"
#include "tests/support/model_session.h"

#include <string>
#include <vector>

namespace {

constexpr TCoord Mil = 10'000;

struct TDrawn {
    std::string Text; // empty for a symbol
    TCoord X, Y, Hole;
    bool Mirrored;
};
std::vector<TDrawn> Drawn;

// The job's pad procedure counts each symbol it draws, as a real job does.
void RecordPad(TPad* P)
{
    HoleSymbolIndex(P->HoleSize);
    Drawn.push_back({ "", P->X, P->Y, P->HoleSize, false });
}
void RecordString(TStringPrim* S)
{
    Drawn.push_back({ S->Text, S->X, S->Y, 0, S->Mirrored != 0 });
}

class DrillLegendTest : public ModelSession {
protected:
    void SetUp() override
    {
        ModelSession::SetUp();
        ASSERT_NE(OpenBoard(), nullptr);
        Drawn.clear();
        HoleSizeCapacity = 16;
        ClearHoleSizeTable();
        InstallPlotCallbacks(nullptr, nullptr, RecordPad, RecordString, nullptr, nullptr);
        CurrentPlotCode = pc_DrillDrawing;
        CompositeMode = false;
    }
    void TearDown() override
    {
        InstallPlotCallbacks(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        ModelSession::TearDown();
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> T;
        for (const auto& D : Drawn)
            if (!D.Text.empty())
                T.push_back(D.Text);
        return T;
    }
};

TEST_F(DrillLegendTest, RowsNumberSizesAsMetAndOverflowIntoTheLastRow)
{
    const struct {
        int Kind, Sizes, LastRowHoles;
        int Capacity;
    } Cases[] = { { 0, 18, 3, 16 }, { 2, 27, 2, 26 }, { 1, 20, 1, 256 } };
    for (const auto& C : Cases) {
        HoleSizeCapacity = static_cast<std::int16_t>(HoleSizeCapacityForKind(C.Kind));
        EXPECT_EQ(HoleSizeCapacity, C.Capacity);
        ClearHoleSizeTable();
        for (int I = 1; I <= C.Sizes; ++I)
            EXPECT_EQ(HoleSymbolIndex(I * Mil), std::min(I, C.Capacity)) << "kind " << C.Kind << " size " << I;
        const int Last = std::min(C.Sizes, C.Capacity);
        EXPECT_EQ(HoleSizeRows, Last);
        EXPECT_EQ(HoleSizeTable[static_cast<std::size_t>(Last)].Count, C.LastRowHoles);
        EXPECT_EQ(HoleSizeTable[1].HoleSize, 1 * Mil);
        EXPECT_EQ(HoleSizeTable[static_cast<std::size_t>(Last)].HoleSize, C.Sizes > C.Capacity ? -1 : Last * Mil);
    }
}

TEST_F(DrillLegendTest, LegendListsSmallestSizeLowestWithCountsAndTotal)
{
    for (int I = 0; I < 10; ++I)
        HoleSymbolIndex(35 * Mil);
    for (int I = 0; I < 4; ++I)
        HoleSymbolIndex(28 * Mil);
    const TCoord H = 64 * Mil;
    DrawDrillLegend(1000 * Mil, 2000 * Mil, H, 5 * Mil, false);
    EXPECT_EQ(
        Texts(), (std::vector<std::string> { "4", "28mil", "0.7112mm", "10", "35mil", "0.889mm", "14", "Total" }));
    // Rows stack upward from the string; the symbol sits half a height above its row.
    ASSERT_EQ(Drawn.size(), 10u);
    EXPECT_EQ(Drawn[0].Y, 2000 * Mil + 2 * H);
    EXPECT_EQ(Drawn[0].X, 1000 * Mil + 200 * Mil);
    EXPECT_EQ(Drawn[1].Hole, 28 * Mil);
    EXPECT_EQ(Drawn[1].Y, 2000 * Mil + 2 * H + H / 2);
    EXPECT_EQ(Drawn[4].Y, 2000 * Mil + 4 * H);
    EXPECT_EQ(Drawn[8].Y, 2000 * Mil);
    EXPECT_EQ(HoleSizeTable[1].Count, 10) << "the legend's own symbols are taken off again";
    EXPECT_EQ(HoleSizeTable[2].Count, 4);

    Drawn.clear();
    DrawDrillLegend(1000 * Mil, 2000 * Mil, H, 5 * Mil, true);
    EXPECT_EQ(Drawn[0].X, 1000 * Mil + 1900 * Mil - 200 * Mil) << "mirrored about the table's centre line";
    EXPECT_TRUE(Drawn[0].Mirrored);
    EXPECT_FALSE(LegendMirrored);
}

// Two ".LEGEND" strings of the drill drawing show the same table, in a pass that counts the symbols it
// draws and in one that counts none, also with a shared overflow row (whose symbol no job draws); the
// counts are the walk's afterwards. Legends on other layers draw nothing.
TEST_F(DrillLegendTest, EveryLegendStringOfTheDrillDrawingShowsTheSameTableInEveryPass)
{
    TStringPrim S;
    S.Layer = DrillDrawingLayer;
    S.Height = 64 * Mil;
    S.Text = ".legend";
    TStringPrim* A = AddString(S);
    S.Text = ".LEGEND";
    S.X = 5000 * Mil;
    AddString(S);
    S.Layer = TopOverlayLayer;
    AddString(S);
    ASSERT_NE(A, nullptr);
    PrepareOutputLists(true, false);
    const struct {
        const char* What;
        int Capacity;
        std::vector<int> Holes;
        std::vector<std::string> Table;
    } Cases[] = {
        { "one size", 16, { 30, 30, 30 }, { "3", "30mil", "0.762mm", "3", "Total" } },
        { "an overflow row", 2, { 30, 30, 40, 50, 40, 30 },
            { "3", "30mil", "0.762mm", "3", "Multiple", "6", "Total" } },
    };
    for (const auto& C : Cases)
        for (const bool SymbolPass : { true, false }) {
            SCOPED_TRACE(std::string(C.What) + (SymbolPass ? ", symbol pass" : ", other pass"));
            HoleSizeCapacity = static_cast<std::int16_t>(C.Capacity);
            ClearHoleSizeTable();
            for (int H : C.Holes)
                HoleSymbolIndex(H * Mil);
            const auto Before = HoleSizeTable;
            Drawn.clear();
            // The drill drawing's filter hands the job only symbols with a hole, as every job sees them.
            InstallPlotCallbacks(nullptr, nullptr, SymbolPass ? RecordPad : nullptr, RecordString, nullptr, nullptr);
            DrawDrillLegends(SymbolPass);
            std::vector<std::string> Twice = C.Table;
            Twice.insert(Twice.end(), C.Table.begin(), C.Table.end());
            EXPECT_EQ(Texts(), Twice);
            for (int R = 1; R <= HoleSizeRows; ++R)
                EXPECT_EQ(HoleSizeTable[static_cast<std::size_t>(R)].Count, Before[static_cast<std::size_t>(R)].Count)
                    << "row " << R;
        }
    RestoreOutputLists();
}

} // namespace
