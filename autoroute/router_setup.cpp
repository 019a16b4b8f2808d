// The stored router settings.
#include "autoroute/router_setup.h"

#include "autoroute/route_run.h"
#include "model/units.h"
#include "services/rounding.h"

#include <algorithm>
#include <cmath>

// Makes near-thirds and near-sixths of a mil exact, and stores the grid and via mode in the setup
// it is given. StoreRoutingGrid also sets the shared RouteGridStep; it does not call
// ExactRoutingGrid, so a caller who wants the exact fraction applies that first.
double ExactRoutingGrid(double GridUnits)
{
    const double Mil = GridUnits / 10'000.0;
    const double Whole = std::trunc(Mil);
    const double Fraction = Mil - Whole;
    double Exact = Mil;
    // 83,300 units is 8.33 mil; its fraction 0.33 is within 0.01 of 0.333, so the grid becomes
    // 8.333333 mil.
    if (std::fabs(Fraction - 0.333) < 0.01)
        Exact = Whole + 0.333333;
    else if (std::fabs(Fraction - 0.666) < 0.01)
        Exact = Whole + 0.666666;
    else if (std::fabs(Fraction - 0.166) < 0.01)
        Exact = Whole + 0.166666;
    return Exact == Mil ? GridUnits : MilToUnitsExact(Exact);
}

void StoreRoutingGrid(TRouterSetup& Setup, double GridUnits)
{
    // A NaN would pass through the clamp, so a value that is not finite keeps the stored grid.
    if (!std::isfinite(GridUnits))
        GridUnits = Setup.RoutingGrid;
    Setup.RoutingGrid = std::clamp(GridUnits, MilToUnitsExact(5), MilToUnitsExact(100));
    RouteGridStep = Round(Setup.RoutingGrid);
}

void StoreViaMode(TRouterSetup& Setup, TRouteViaMode Mode)
{
    Setup.ViaMode = Mode;
    Setup.BlindBuriedVias = Mode == 1 ? 1 : 0;
}
