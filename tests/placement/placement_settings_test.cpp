// The placement grid the placers divide by stays within 1 .. 1,000 mil whatever was stored.
#include "placement/placement_settings.h"

#include "tests/placement/placement_fixture.h"

#include <gtest/gtest.h>

namespace {

using PlacementSettingsTest = PlacementTest;

TEST_F(PlacementSettingsTest, BoardGridIsClampedWhereverItIsRead)
{
    const std::pair<TCoord, TCoord> Cases[] = {
        { 0, MinPlacementGrid },
        { -20 * Mil, MinPlacementGrid },
        { 5'000, MinPlacementGrid },
        { 20 * Mil, 20 * Mil },
        { 2'000 * Mil, MaxPlacementGrid },
    };
    for (const auto& [Stored, Read] : Cases) {
        GetPlacementSetup()->PlacementGrid = Stored;
        EXPECT_EQ(PlacementGridOfBoard(), Read) << Stored;
    }
}

} // namespace
