// The router settings as the Setup Autorouter dialog stores them: the routing grid made exact for thirds
// and sixths of a mil and kept within 5 .. 100 mil, with RouteGridStep following it.
#pragma once

#include "model/settings_records.h"

// A grid in board units whose fraction of a mil is within 0.01 of a third, two thirds or a sixth gets
// that fraction exactly.
double ExactRoutingGrid(double GridUnits);
// Stores the grid, limited to 5 .. 100 mil, into Setup and sets RouteGridStep to it rounded.
void StoreRoutingGrid(TRouterSetup& Setup, double GridUnits);
// The via mode of the dialog's combo (0 thru-hole only, 1 blind and buried, 2 none) with the switch that
// follows it.
void StoreViaMode(TRouterSetup& Setup, TRouteViaMode Mode);
