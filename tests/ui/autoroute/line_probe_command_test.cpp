// Route > Connection through the frame with the line-probe patterns as built: a connection whose ends
// share no line is laid as an L on the two routing layers with a via at the corner, drawn, and undone
// as one step.
#include "tests/ui/autoroute/route_frame_fixture.h"

#include "ui/autoroute/route_commands.h"

#include <set>

namespace {

using LineProbeCommandTest = RouteFrameTest;

TEST_F(LineProbeCommandTest, RouteConnectionLaysAnLWithItsViaAtTheCorner)
{
    RoutePassEngines = BuiltRoutePassEngines();
    TRouterSetup& Setup = *GetRouterSetup();
    Setup.RoutingGrid = MilToUnits(10);
    RouteGridStep = MilToUnits(10);
    Setup.TrackWidth = MilToUnits(10), Setup.ViaSize = MilToUnits(40), Setup.ViaHole = MilToUnits(20);
    TComponent* U3 = Part("U3", { { 1400, 1500 } });
    TComponent* U4 = Part("U4", { { 1800, 1900 } });
    TNet* NL = Join("NL", Pad(U3, 0), Pad(U4, 0));
    UpdateBoardExtents();
    const std::vector<ColorRef> Before = ClientPixels(View.Window);

    // Near the middle of its ratsnest line.
    RunPicking(RouteConnectionCommand, { { 1600, 1700 } });

    ASSERT_TRUE(Routed(NL));
    EXPECT_FALSE(Routed(N1));
    EXPECT_EQ(TracksOf(NL), 2);
    int Vias = 0;
    ForEachVia([&](TVia* V) {
        ++Vias;
        EXPECT_EQ(V->Net, NL);
    });
    EXPECT_EQ(Vias, 1);
    std::set<TLayer> Layers;
    ForEachTrack([&](TTrack* T) {
        Layers.insert(T->Layer);
        EXPECT_TRUE(T->X1 == T->X2 || T->Y1 == T->Y2) << "an L of a vertical and a horizontal run";
    });
    EXPECT_EQ(Layers, (std::set<TLayer> { TopLayer, BottomLayer }));
    EXPECT_NE(ClientPixels(View.Window), Before) << "the new copper is drawn";

    Undo();
    EXPECT_FALSE(Routed(NL));
    EXPECT_EQ(CountTracks(), 0);
    int Left = 0;
    ForEachVia([&](TVia*) { ++Left; });
    EXPECT_EQ(Left, 0);
}

} // namespace
