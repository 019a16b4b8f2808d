// The routing boards of the router's tests and benchmarks: the same seed gives the same board, nets have
// 2 to 5 pins joined in a chain, buses join facing rows, and the layer set-up follows the shape.
#include "tests/support/board_generator.h"

#include "model/containers.h"
#include "model/primitive_access.h"
#include "model/primitive_fields.h"
#include "tests/autoroute/route_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using RouteBoardGeneratorTest = RouteTest;

std::string Describe()
{
    std::string Text;
    ForEachNet([&](TNet* N) {
        Text += N->Name + ":";
        ForEachConnectionInList(
            [&](TConnection* C) {
                Text += std::to_string(C->Node1->Pad->X) + "," + std::to_string(C->Node1->Pad->Y) + "-"
                    + std::to_string(C->Node2->Pad->X) + "," + std::to_string(C->Node2->Pad->Y) + " ";
            },
            N->ConnectionList);
    });
    return Text;
}

TEST_F(RouteBoardGeneratorTest, SeededNetsChainsBusesAndLayers)
{
    TRouteBoardShape Shape;
    Shape.Layers = 4;
    Shape.SmdPercent = 50;
    GenerateRouteBoard(11, Shape);
    const std::string First = Describe();
    int Components = 0, Smd = 0;
    ForEachComponent([&](TComponent* C) {
        ++Components;
        Smd += C->PadList->Layer == TopLayer;
        EXPECT_EQ(CountList(C->PadList), 2 * Shape.PinsPerRow);
    });
    EXPECT_EQ(Components, Shape.Columns * Shape.Rows);
    EXPECT_GT(Smd, 0);
    EXPECT_LT(Smd, Components);
    int Nets = 0, Buses = 0;
    ForEachNet([&](TNet* N) {
        const int Pins = CountList(N->NodeList);
        const int Links = CountList(N->ConnectionList);
        if (N->Name[0] == 'B') {
            ++Buses;
            EXPECT_EQ(Pins, 2);
            // Across the gap between two footprints, on one line.
            EXPECT_EQ(N->ConnectionList->Node1->Pad->Y, N->ConnectionList->Node2->Pad->Y);
        } else {
            ++Nets;
            EXPECT_GE(Pins, 2);
            EXPECT_LE(Pins, 5);
        }
        EXPECT_EQ(Links, Pins - 1);
    });
    EXPECT_EQ(Nets, Shape.Nets);
    EXPECT_EQ(Buses, Shape.Buses * Shape.BusWidth);
    const TRouterSetup& Setup = *GetRouterSetup();
    EXPECT_EQ(Setup.LayerDirection[1], ld_Horizontal);
    EXPECT_EQ(Setup.LayerDirection[2], ld_Horizontal);
    EXPECT_EQ(Setup.LayerDirection[3], ld_Vertical);
    EXPECT_EQ(Setup.LayerDirection[16], ld_Vertical);

    DisposeBoard(Board);
    Board = NewBoard();
    GenerateRouteBoard(11, Shape);
    EXPECT_EQ(Describe(), First);
}

} // namespace
