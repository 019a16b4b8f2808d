// The router's debug view without a window: what each key does, how each cell code is drawn, and that a
// skip never undoes a route being laid.
#include "autoroute/router_debug_view.h"

#include "tests/autoroute/maze_route_fixture.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using RouterDebugViewTest = MazeRouteTest;

// Every row starts from a reset view and a running search, so a flip left by an earlier key cannot
// hide or fake the one under test. Expected values come from a snapshot, so the test does not
// depend on what the reset values are.
TEST_F(RouterDebugViewTest, EachKeyFlipsItsSwitchOrSkips)
{
    struct Row {
        int Key;
        bool TRouterDebugView::*Switch; // nil: no switch changes
        bool Skips;
    };
    const Row Rows[] = {
        { 'W', &TRouterDebugView::DebugDrawing, false },
        { 'P', &TRouterDebugView::ShowCellMapPerSearch, false },
        { 'A', &TRouterDebugView::ZoomToConnection, false },
        { 'E', &TRouterDebugView::ShowExpansion, false },
        { 'M', nullptr, false },
        { 'H', nullptr, false },
        { 'J', nullptr, false },
        { 'X', nullptr, true },
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(static_cast<char>(R.Key));
        ResetRouterDebugView();
        MazeSearch.State = ms_Searching;
        const TRouterDebugView Before = RouterDebugView;

        EXPECT_TRUE(ApplyDebugKey(R.Key));

        TRouterDebugView Expected = Before;
        if (R.Switch)
            Expected.*R.Switch = !(Before.*R.Switch);
        // W moves two switches, but a row can name just one, so DebugViewEnabled is added by hand.
        if (R.Key == 'W')
            Expected.DebugViewEnabled = !Before.DebugViewEnabled;
        // Comparing the whole set, not just the row's switch, catches a key that also flips a
        // neighbour. M, H and J are accepted yet must leave these nine as they were.
        for (bool TRouterDebugView::*S :
            { &TRouterDebugView::DebugViewEnabled, &TRouterDebugView::DebugDrawing, &TRouterDebugView::ShowExpansion,
                &TRouterDebugView::ZoomToConnection, &TRouterDebugView::ShowCellMapPerSearch,
                &TRouterDebugView::ShowCellMapBeforeBuild, &TRouterDebugView::ShowCellMapAfterBuild,
                &TRouterDebugView::ShowCellWrites, &TRouterDebugView::ShowBackTrace })
            EXPECT_EQ(RouterDebugView.*S, Expected.*S);
        EXPECT_EQ(MazeSearch.State, R.Skips ? ms_SkippedByUser : ms_Searching);
    }
    // Letters match in upper case: 'w' is refused although 'W' is accepted. A refused key returns
    // false and leaves the search running.
    for (int Other : { int('Q'), int('w'), 27, 0 }) {
        ResetRouterDebugView();
        MazeSearch.State = ms_Searching;
        EXPECT_FALSE(ApplyDebugKey(Other)) << Other;
        EXPECT_EQ(MazeSearch.State, ms_Searching);
    }
}

TEST_F(RouterDebugViewTest, EachCellCodeHasItsGlyphAndColour)
{
    const std::map<TCellGlyph, std::vector<int>> Glyphs {
        { TCellGlyph::None, { 0 } },
        { TCellGlyph::Arrow, { 1, 4, 8 } },
        { TCellGlyph::DiagonalCross, { 10, 11, 12, 13, 14, 16, 20, 35, 52 } },
        { TCellGlyph::UprightCross, { 15, 17 } },
        { TCellGlyph::Hatch, { 9, 18, 19, 36, 51 } },
    };
    for (const auto& [Glyph, Codes] : Glyphs)
        for (int Code : Codes)
            EXPECT_EQ(CellGlyphOf(static_cast<std::uint8_t>(Code)), Glyph) << Code;
    // The second argument of CellColorSlot is the slot to fall back on: with 5 passed in, codes 15
    // and 3 give 5, while code 10 gives its own slot, 38.
    const std::map<int, int> Colours { { 10, 38 }, { 12, 17 }, { 13, 18 }, { 14, 24 }, { 52, 23 }, { 15, 5 },
        { 3, 5 } };
    for (const auto& [Code, Slot] : Colours)
        EXPECT_EQ(CellColorSlot(static_cast<std::uint8_t>(Code), 5), Slot) << Code;
    // An arrow's shaft runs across the cell the way the search moved, its barbs meeting at the tip.
    for (int D = 1; D <= 8; ++D) {
        // The shaft is centred on the cell, so its start mirrors its tip: a step with DX 1 runs
        // from X -2 to X 2.
        const auto S = ArrowStrokes(D);
        EXPECT_EQ(S[0].X2, 2 * MazeSteps[static_cast<std::size_t>(D)].DX) << D;
        EXPECT_EQ(S[0].Y2, 2 * MazeSteps[static_cast<std::size_t>(D)].DY) << D;
        EXPECT_EQ(S[0].X1, -S[0].X2) << D;
        for (int B : { 1, 2 })
            EXPECT_TRUE(S[static_cast<std::size_t>(B)].X1 == S[0].X2 && S[static_cast<std::size_t>(B)].Y1 == S[0].Y2);
        // Equal far ends would draw one barb on top of the other and leave half an arrowhead.
        EXPECT_NE(std::pair(S[1].X2, S[1].Y2), std::pair(S[2].X2, S[2].Y2)) << D;
    }
}

// The skip key pressed while the maze lays the route it found (the pump runs in every clearance test).
void SkipWhileLaying()
{
    if (RouteRunState.RoutePassId == rp_Maze && MazeSearch.Found)
        ApplyDebugKey('X');
}

TEST_F(RouterDebugViewTest, ASkipWhileAFoundRouteIsLaidKeepsThatRoute)
{
    TRouteBoardShape Shape;
    GenerateRouteBoard(3, Shape);
    // The hook is called from inside RunAutorouterPasses, so it must be in place before that call.
    RouterHooks.PumpMessages = SkipWhileLaying;
    MazeOnly();
    // Smoothing would route again what the maze left.
    GetRouterSetup()->SmoothPass = 0;
    Fake.AnswerFile(Dir.PathOf("MAZE.LOG"));

    RunAutorouterPasses();

    // The check works both ways: a connection marked routed without a track fails, and so does a
    // track left behind on a connection that is not marked.
    int Routed = 0;
    ForEachConnection([&](TConnection* C) {
        bool HasCopper = false;
        ForEachTrack([&](TTrack* T) { HasCopper = HasCopper || T->RouteConnection == C; });
        EXPECT_EQ(IsConnectionRouted(C), HasCopper) << "routed copper and the routed mark agree";
        Routed += IsConnectionRouted(C);
    });
    // If the skip had undone every route, the marks and the copper would still agree, so at least
    // one connection must have survived.
    EXPECT_GT(Routed, 0);
    EXPECT_EQ(ClearanceErrors(), 0);
}

} // namespace
