// Blockers painted and restored, a connection's copper marked and erased, pad and via entries opened.
#include "tests/autoroute/cell_map_fixture.h"

#include "model/containers.h"
#include "model/factory.h"

#include <gtest/gtest.h>

namespace {

class CellMapUpdatesTest : public CellMapTest {
protected:
    // Takes its ends in cells and puts a 10 mil track on layer 1 of the board. The connection is
    // set on the record that NewTrack returns, before it is inserted, and the caller gets that
    // same record.
    TTrack* AddTrack(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, TConnection* Conn)
    {
        TTrack T;
        T.X1 = AtCell(X1);
        T.Y1 = AtCell(Y1);
        T.X2 = AtCell(X2);
        T.Y2 = AtCell(Y2);
        T.Width = 10 * Mil;
        T.Layer = 1;
        TTrack* R = NewTrack(T);
        R->RouteConnection = Conn;
        EXPECT_TRUE(InsertTrack(R));
        return R;
    }
    // The blocker list counts from 1: the index is raised before the entry is stored, so slot 0
    // stays unused and BlockerCount is also the index of the last entry.
    void ListBlockers(std::initializer_list<TPrimitive*> Items)
    {
        MazePass.BlockerCount = 0;
        for (TPrimitive* P : Items)
            MazePass.Blockers[++MazePass.BlockerCount] = { bk_Track, P };
    }
};

// A track listed more than once gets a wider ring, which RestoreRepeatedBlockers takes back to its
// normal radius. The final picture has the three-cell body and a single cell past each end.
TEST_F(CellMapUpdatesTest, RepeatedBlockersAreWidenedAndShrunkBack)
{
    MakeMap();
    TTrack* Track = AddTrack(5, 4, 5, 8, nullptr);
    ListBlockers({ Track, Track, Track });
    PaintBlockers();
    EXPECT_EQ(MazePass.BlockerPaintCount, 1);
    EXPECT_EQ(MazePass.LastBlockerCount, 3);
    // One grid step more clearance: radius 2 (and 3 across the disc rounding) instead of 1.
    const std::string Widened = CellPicture(1, 0, 9, 12, 1);
    EXPECT_EQ(GetCell(3, 6, 1), cc_Obstacle);
    EXPECT_EQ(GetCell(7, 6, 1), cc_Obstacle);
    // Something else painted into the widened ring is erased with it.
    SetCell(3, 5, 1, cc_Obstacle);
    RestoreRepeatedBlockers();
    EXPECT_EQ(CellPicture(1, 0, 9, 12, 1),
        ".........\n"
        ".........\n"
        ".........\n"
        "....#....\n"
        "...###...\n"
        "...###...\n"
        "...###...\n"
        "...###...\n"
        "...###...\n"
        "....#....\n"
        ".........\n"
        ".........\n"
        ".........\n");
    EXPECT_NE(Widened, CellPicture(1, 0, 9, 12, 1));
}

// The counterpart of the case above: the track belongs to a connection and marking is on, so the
// ring cell two away from the track is still rippable after the restore.
TEST_F(CellMapUpdatesTest, RepeatedRippableBlockerKeepsItsRingWhileRipUpMarking)
{
    MakeMap();
    TConnection Conn;
    TTrack* Track = AddTrack(5, 4, 5, 8, &Conn);
    MazeBuild.RipUpMarking = true;
    ListBlockers({ Track, Track });
    PaintBlockers();
    RestoreRepeatedBlockers();
    EXPECT_EQ(GetCell(3, 6, 1), cc_Rippable);
    EXPECT_EQ(GetCell(5, 6, 1), cc_Rippable);
    EXPECT_EQ(MazeSearch.PaintCode, cc_Obstacle);
}

// The pad reaches 20 + 10 - 10 = 20 mil, one cell, and two cells when widened. Cell (6,8) is two
// cells from the centre, so it tells whether the widening was painted.
TEST_F(CellMapUpdatesTest, WidenedPadOfTheRoutedNetStaysOpen)
{
    MakeMap();
    TNet Net;
    TPad Pad;
    Pad.Layer = 1;
    Pad.X = AtCell(8);
    Pad.Y = AtCell(8);
    Pad.TopXSize = Pad.TopYSize = 40 * Mil;
    Pad.Net = &Net;
    MazeRouteNet = &Net;
    // The entries are written directly because ListBlockers stores each item as a track.
    MazePass.BlockerCount = 2;
    MazePass.Blockers[1] = { bk_Pad, &Pad };
    MazePass.Blockers[2] = { bk_Pad, &Pad };
    PaintBlockers();
    EXPECT_EQ(GetCell(8, 8, 1), cc_Obstacle) << "its last entry is painted normally";
    EXPECT_EQ(GetCell(6, 8, 1), cc_Free);
    // The map is kept and only the routed net changes, so the ring that now appears comes from the
    // second call alone.
    MazeRouteNet = nullptr;
    PaintBlockers();
    EXPECT_EQ(GetCell(6, 8, 1), cc_Obstacle);
}

// The connection's track and via are erased and then marked again from the board's records, while
// a second connection on the same layer must not change.
TEST_F(CellMapUpdatesTest, ConnectionCopperIsErasedAndMarkedRippable)
{
    MakeMap();
    TConnection Mine, Other;
    AddTrack(2, 3, 9, 3, &Mine);
    AddTrack(2, 10, 9, 10, &Other);
    TVia V;
    V.X = AtCell(12);
    V.Y = AtCell(3);
    V.Diameter = 30 * Mil;
    V.Layer = MultiLayer;
    TVia* Via = NewVia(V);
    Via->RouteConnection = &Mine;
    ASSERT_TRUE(InsertVia(Via));
    BuildCellMap();
    ASSERT_EQ(GetCell(5, 3, 1), cc_Obstacle);
    ASSERT_EQ(GetCell(12, 3, 16), cc_Obstacle);

    // UnmarkCurrentConnection takes no argument; it works on the connection held here, so this
    // must be set first.
    MazePass.BlockerConnection = &Mine;
    UnmarkCurrentConnection();
    EXPECT_EQ(GetCell(5, 3, 1), cc_Free);
    EXPECT_EQ(GetCell(12, 3, 16), cc_Free);
    EXPECT_EQ(GetCell(5, 10, 1), cc_Obstacle) << "other connections keep their copper";

    // MarkConnectionCopper paints with the current code, so the code is chosen before the call.
    MazeSearch.PaintCode = cc_Rippable;
    MarkConnectionCopper(&Mine);
    EXPECT_EQ(MarkedConnection, &Mine);
    EXPECT_EQ(GetCell(5, 3, 1), cc_Rippable);
    EXPECT_EQ(GetCell(12, 3, 1), cc_Rippable);
    // A null connection leaves the remembered one in place.
    MarkConnectionCopper(nullptr);
    EXPECT_EQ(MarkedConnection, &Mine);
}

// The channel runs along the pad's longer side. For a square pad the component decides: a cross on
// a compact part, a column on one three times as wide as high, and nothing on a part with two
// pads.
TEST_F(CellMapUpdatesTest, PadChannelsFollowThePadsLongerSide)
{
    struct Row {
        const char* Name;
        TCoord SizeA, SizeB;
        int Pads;
        TCoord CompX, CompY;
        const char* Picture;
    };
    const Row Rows[] = {
        { "wider than tall: a row", 80 * Mil, 40 * Mil, 3, 10, 10, "#####\nooooo\n#####\n" },
        { "taller than wide: a column", 40 * Mil, 80 * Mil, 3, 10, 10, "#o#\n#o#\n#o#\n#o#\n#o#\n" },
        { "square on a compact part: a cross", 40 * Mil, 40 * Mil, 3, 10, 10, "#o#\nooo\n#o#\n" },
        { "square on a two-pad part: neither", 40 * Mil, 40 * Mil, 2, 10, 10, "###\n###\n###\n" },
        { "square on a wide part: a column", 40 * Mil, 40 * Mil, 3, 30, 10, "#o#\n#o#\n#o#\n" },
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Name);
        MakeMap();
        TComponent Comp;
        Comp.X1 = 0;
        Comp.Y1 = 0;
        Comp.X2 = AtCell(R.CompX);
        Comp.Y2 = AtCell(R.CompY);
        // The vector gets its full size at once, so the pointers between its pads stay valid while
        // the list is linked.
        std::vector<TPad> Pads(R.Pads);
        for (int I = 0; I < R.Pads; ++I) {
            Pads[I].Next = I + 1 < R.Pads ? &Pads[I + 1] : nullptr;
        }
        Comp.PadList = &Pads[0];
        // The call below receives only the pad and the net, so the component is reached through
        // the net's node list.
        TNode Node;
        Node.Component = &Comp;
        Node.Pad = &Pads[0];
        TNet Net;
        Net.NodeList = &Node;
        // The area is painted as obstacle first, with the code MakeMap set. Only then does the
        // paint code change, so the opened cells stand out as own copper.
        PaintBoardRect(AtCell(2), AtCell(2), AtCell(14), AtCell(14), 1);
        MazeSearch.PaintCode = cc_OwnCopper;
        OpenPadChannel(AtCell(8), AtCell(8), R.SizeA, R.SizeB, 1, &Pads[0], &Net);
        // Half the pad plus clearance, less 10 mil, in whole cells: 80 mil gives 40 / 20 = 2 and
        // 40 mil gives 1, so the pictures are 5 or 3 cells along each side.
        const std::int32_t Rx = (R.SizeA / 2 + 10 * Mil - 10 * Mil) / Grid;
        const std::int32_t Ry = (R.SizeB / 2 + 10 * Mil - 10 * Mil) / Grid;
        EXPECT_EQ(CellPicture(8 - Rx, 8 - Ry, 8 + Rx, 8 + Ry, 1), R.Picture);
    }
}

// The row and column through the centre are opened with the paint code, here free, and run over
// 6..10. The diagonal from (7,7) to (9,9) is own copper and also takes the centre cell.
TEST_F(CellMapUpdatesTest, ViaCrossOpensRowColumnAndDiagonal)
{
    MakeMap();
    PaintBoardRect(AtCell(2), AtCell(2), AtCell(14), AtCell(14), 1);
    MazeSearch.PaintCode = cc_Free;
    OpenViaCross(AtCell(8), AtCell(8), 60 * Mil, 1, 1);
    // Radius 30 + 10 - 10 mil: cells 6.5 .. 9.5 rounded outward.
    EXPECT_EQ(CellPicture(6, 6, 10, 10, 1),
        "##.##\n"
        "##.o#\n"
        "..o..\n"
        "#o.##\n"
        "##.##\n");
    // The touched range matches the diagonal's cells 7..9, not the wider row and column.
    EXPECT_EQ(SearchTouched.X1, 7);
    EXPECT_EQ(SearchTouched.X2, 9);
    // The centre is marked over the whole layer range, so both stored layers get the code.
    MarkViaCentre(AtCell(8), AtCell(8), 1, 16, cc_OwnViaCentre);
    EXPECT_EQ(GetCell(8, 8, 1), cc_OwnViaCentre);
    EXPECT_EQ(GetCell(8, 8, 16), cc_OwnViaCentre);
}

// A layer with a blind via partner goes to that partner, as 2 goes to 3 although neither has a
// direction here. The others go to the next layer in use, which gives 1 to 5 and 5 to 16.
TEST_F(CellMapUpdatesTest, ViaTargetsArePartnersOrTheNextLayerInUse)
{
    Setup->LayerDirection[5] = ld_Vertical;
    RouteRunState.BlindViaPartner[2] = 3;
    SetViaTargetLayers();
    EXPECT_EQ(MazeSearch.ViaTargetLayer[1], 5);
    EXPECT_EQ(MazeSearch.ViaTargetLayer[2], 3);
    EXPECT_EQ(MazeSearch.ViaTargetLayer[5], 16);
    EXPECT_EQ(MazeSearch.ViaTargetLayer[16], 1) << "counting on from 16 to 1";
}

} // namespace
