// The board statistics: what each count takes in and leaves out.
#include <gtest/gtest.h>

#include "model/board.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/settings_records.h"
#include "output/statistics/board_statistics.h"
#include "tests/support/model_session.h"

namespace {

// Builds small boards by hand and checks which primitives each counter takes in. CountPrimitives
// and CountSignalLayerPrimitives both leave their results in the global BoardStatistics, so each
// check has to follow the call it belongs to; the per-layer counters return their number instead.
// Primitives go either into the board's own lists or into those of a component, because some rules
// differ between free and owned ones. Coordinates are written as multiples of Mil, 10,000 units
// each.
constexpr TCoord Mil = 10'000;

class BoardStatisticsTest : public ModelSession {
protected:
    void SetUp() override
    {
        ModelSession::SetUp();
        Board = OpenBoard();
        // A fatal failure in SetUp keeps the test body from running, so the tests may use Board
        // unchecked.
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
    // The values stand at the edges of the rule: no hole, exactly 1000 mil, and one unit more.
    // Only the middle one counts, and the via adds the second hole although it measures 2000 mil.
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
    // The same keep-out fill again, now owned by a component: it raises FillCount to 2 but leaves
    // KeepOutFillCount at 1.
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

    // Only the global pointer is cleared; Board still holds the address, so it can be put back
    // below. The counts were not 0 before, so the zeros show that they are reset.
    CurrentBoard = nullptr;
    CountPrimitives();
    EXPECT_EQ(BoardStatistics.FillCount, 0) << "without a board every count is 0";
    CurrentBoard = Board;
}

TEST_F(BoardStatisticsTest, SignalLayerAndPerLayerCountsTakeTheirOwnRules)
{
    TTrack Zero;
    Zero.Layer = 3;
    TTrack* Kept = AddTrack(Zero); // refused by the board: zero length
    EXPECT_EQ(Kept, nullptr);
    TComponent* C = AddComponent(TComponent {});
    ASSERT_NE(C, nullptr);
    // The factory makes no zero-length track; a record from an old file may still hold one.
    TTrack OwnedZero = Zero;
    // Links a local record into the component by hand, past the check in AddTrack. It has to be
    // unlinked before the function returns, or the component would point to a dead record.
    OwnedZero.Next = C->TrackList;
    C->TrackList = &OwnedZero;
    TStringPrim S;
    S.Layer = 6;
    AddString(S);
    S.Layer = TopOverlayLayer;
    AddString(S);
    TPad P;
    P.Layer = MultiLayer;
    // One multi-layer pad on the board, one in the component and one free bottom pad make the 3
    // expected below.
    AddPad(P);
    AddPadToList(P, C->PadList);
    P.Layer = BottomLayer;
    AddPad(P);
    TFill F;
    F.Layer = KeepOutLayer;
    F.X2 = F.Y2 = 10 * Mil;
    AddFill(F);
    TVia V;
    V.LayerPair = 2;
    AddVia(V);
    AddViaToList(V, C->ViaList);

    CountPrimitives();
    EXPECT_EQ(BoardStatistics.TrackCount, 0) << "a zero-length track adds to no count";
    EXPECT_EQ(BoardStatistics.KeepOutFillCount, 1);
    CountSignalLayerPrimitives();
    EXPECT_EQ(BoardStatistics.StringCount, 1) << "mid layer 5 counts, the overlay does not";
    EXPECT_EQ(BoardStatistics.PadCount, 3) << "multi-layer and bottom pads, free and owned";
    // CountPrimitives had left 1 here; the keep-out layer is no signal layer, so this count
    // replaces it with 0.
    EXPECT_EQ(BoardStatistics.KeepOutFillCount, 0);
    EXPECT_EQ(BoardStatistics.FillCount, 0);
    EXPECT_EQ(BoardStatistics.ViaCount, 2);

    // BoardList chooses between the board's free primitives (true) and those of its components
    // (false). The first row expects 1: unlike CountPrimitives, the per-layer count does include a
    // track of zero length.
    const struct {
        const char* Name;
        std::int32_t (*Count)(int, bool);
        int Layer;
        bool BoardList;
        std::int32_t Expected;
    } PerLayer[] = {
        { "owned zero-length track", CountTracksOnLayer, 3, false, 1 },
        { "free tracks", CountTracksOnLayer, 3, true, 0 },
        { "owned multi-layer pads", CountPadsOnLayer, MultiLayer, false, 1 },
        { "free multi-layer pads", CountPadsOnLayer, MultiLayer, true, 1 },
        { "free bottom pads", CountPadsOnLayer, BottomLayer, true, 1 },
        { "strings on mid 5", CountStringsOnLayer, 6, true, 1 },
        { "keep-out fills", CountFillsOnLayer, KeepOutLayer, true, 1 },
        { "arcs", CountArcsOnLayer, 1, true, 0 },
        { "free vias of pair 2", CountViasOfLayerPair, 2, true, 1 },
        { "owned vias of pair 2", CountViasOfLayerPair, 2, false, 1 },
        { "through vias", CountViasOfLayerPair, 0, true, 0 },
    };
    for (const auto& Case : PerLayer)
        EXPECT_EQ(Case.Count(Case.Layer, Case.BoardList), Case.Expected) << Case.Name;
    EXPECT_EQ(CountComponents(), 1);
    // Unlinks the local track while it still exists. The checks since it was linked are EXPECTs,
    // so a failed one does not skip this line.
    C->TrackList = static_cast<TTrack*>(OwnedZero.Next);
}

} // namespace
