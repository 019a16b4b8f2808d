// The stored routing grid and via mode, and the route status texts.
#include "autoroute/route_status_text.h"
#include "autoroute/router_setup.h"

#include "services/date_time.h"
#include "tests/autoroute/route_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using RouterSettingsTest = RouteTest;

TEST_F(RouterSettingsTest, TheGridIsMadeExactAndKeptWithinItsLimits)
{
    struct TCase {
        double TypedMil, StoredMil;
    } const Cases[] = {
        { 8.333, 8.333333 },
        { 12.166, 12.166666 },
        { 6.67, 6.666666 },
        { 12.2, 12.2 },
        { 20, 20 },
        { 2, 5 },
        { 150, 100 },
    };
    TRouterSetup& Setup = *GetRouterSetup();
    for (const TCase& C : Cases) {
        // 12.166 becomes 12 1/6 and 6.67 becomes 6 2/3, while 12.2 stays as typed. 2 and 150 lie
        // outside the limits and end at 5 and 100.
        StoreRoutingGrid(Setup, ExactRoutingGrid(MilToUnitsExact(C.TypedMil)));
        EXPECT_NEAR(Setup.RoutingGrid, MilToUnitsExact(C.StoredMil), 1e-6) << C.TypedMil;
        // RouteGridStep is a global whole-number copy of the grid, so storing one must refresh the
        // other.
        EXPECT_EQ(RouteGridStep, std::lround(Setup.RoutingGrid)) << C.TypedMil;
    }
    const double Before = Setup.RoutingGrid;
    // NaN compares false with both limits, so a plain range check could let it through. The old
    // grid has to stay, bit for bit.
    StoreRoutingGrid(Setup, std::nan(""));
    EXPECT_EQ(Setup.RoutingGrid, Before);
}

TEST_F(RouterSettingsTest, BlindAndBuriedViasFollowTheViaMode)
{
    TRouterSetup& Setup = *GetRouterSetup();
    // The order sets the flag, clears it, keeps it clear for mode 2 and sets it again, so a flag
    // left over from the previous mode shows up.
    for (const TRouteViaMode Mode : { 1, 0, 2, 1 }) {
        StoreViaMode(Setup, Mode);
        EXPECT_EQ(Setup.ViaMode, Mode);
        EXPECT_EQ(Setup.BlindBuriedVias, Mode == 1 ? 1 : 0);
    }
}

TEST_F(RouterSettingsTest, StatusTexts)
{
    // The percentage keeps its width of 5.
    EXPECT_EQ(RouteStatusTotalText(), "0/0   0.00%");
    // The width is a minimum: 0.00 is padded by one space, 30.00 fits, and 100.00 takes six
    // characters uncut. With no connections the share is 0, not a division by zero.
    RouteRunState.RoutedConnectionCount = 12;
    RouteRunState.TotalConnectionCount = 40;
    EXPECT_EQ(RouteStatusTotalText(), "12/40  30.00%");
    RouteRunState.RoutedConnectionCount = 40;
    EXPECT_EQ(RouteStatusTotalText(), "40/40  100.00%");

    std::string Pass = "kept";
    EXPECT_FALSE(RouteStatusPassText(Pass));
    EXPECT_EQ(Pass, "kept");
    RouteRunState.RoutePassId = rp_Maze;
    RouteRunState.RoutePassRepeat = 3;
    ASSERT_TRUE(RouteStatusPassText(Pass));
    EXPECT_EQ(Pass, "Maze : 3");
    RouteRunState.RoutePassId = rp_SmdFanOut;
    RouteRunState.RoutePassRepeat = 0;
    ASSERT_TRUE(RouteStatusPassText(Pass));
    EXPECT_EQ(Pass, "SMD Fanout");

    ClockHooks.Now = [] { return std::int64_t(1'798'290'000); };
    // The start is read under the first clock and the elapsed time under the second: 3,725 s is 1
    // h, 2 min and 5 s.
    GetTimeOfDay(RouteRunState.RouteStartTime);
    ClockHooks.Now = [] { return std::int64_t(1'798'290'000 + 3'725); };
    EXPECT_EQ(RouteStatusElapsedText(), "01:02:05");
    ClockHooks.Now = nullptr;
}

} // namespace
