// The board statistics: what each count takes in and leaves out.
#include <gtest/gtest.h>

#include "model/board.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/settings_records.h"
#include "output/board_statistics.h"
#include "tests/support/model_session.h"

namespace {

// Fills a board with a few primitives chosen at the edges of the counting rules, runs
// CountPrimitives and reads the totals from the global BoardStatistics. The count works on
// CurrentBoard, which the test also sets to null to see the totals fall back to 0.
constexpr TCoord Mil = 10'000;

class BoardStatisticsTest : public ModelSession {
protected:
    void SetUp() override
    {
        ModelSession::SetUp();
        Board = OpenBoard();
        ASSERT_NE(Board, nullptr);
    }
    TBoard* Board = nullptr;
};

TEST_F(BoardStatisticsTest, CountsFreeAndOwnedPrimitivesByTheirRules)
{
    TFill KeepOut;
    KeepOut.Layer = KeepOutLayer;
    KeepOut.X1 = KeepOut.Y1 = 10 * Mil;
    KeepOut.X2 = KeepOut.Y2 = 20 * Mil;
    AddFill(KeepOut);
    // Three holes around the limit: none, exactly 1000 mil and one unit more. Only the middle one
    // counts. The via below has a 2000 mil hole and still counts, which makes 2.
    for (TCoord Hole : { TCoord(0), 1000 * Mil, 1000 * Mil + 1 }) {
        TPad P;
        P.Layer = MultiLayer;
        P.X = P.Y = 50 * Mil;
        P.HoleSize = Hole;
        AddPad(P);
    }
    TVia V;
    V.Layer = MultiLayer;
    V.X = V.Y = 70 * Mil;
    V.HoleSize = 2000 * Mil;
    AddVia(V);

    TComponent* C = AddComponent(TComponent {});
    ASSERT_NE(C, nullptr);
    // This copy keeps the keep-out layer but belongs to a component, so it raises the fill count
    // to 2 and leaves the keep-out count at 1.
    TFill Owned = KeepOut;
    AddFillToList(Owned, C->FillList);

    CountPrimitives();
    const TBoardStatistics& S = BoardStatistics;
    EXPECT_EQ(S.FillCount, 2);
    EXPECT_EQ(S.KeepOutFillCount, 1) << "only free fills count as keep-outs";
    EXPECT_EQ(S.PadCount, 3);
    EXPECT_EQ(S.ViaCount, 1);
    EXPECT_EQ(S.HoleCount, 2) << "a 1000 mil hole and every via; no hole or a larger one is no hole";
    EXPECT_EQ(S.ComponentCount, 1);

    CurrentBoard = nullptr;
    CountPrimitives();
    EXPECT_EQ(BoardStatistics.FillCount, 0) << "without a board every count is 0";
    CurrentBoard = Board;
}

} // namespace
