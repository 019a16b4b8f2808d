// Tools > Density through the frame: the map painted over the board window in the ramp's colours.
#include "tests/shell/frame_fixture.h"

#include "autoroute/density_map.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/session_settings.h"
#include "ui/autoroute/density_command.h"

#include <gtest/gtest.h>

namespace {

constexpr TCoord Mil = 10'000;

class DensityCommandTest : public FrameTest { };

TEST_F(DensityCommandTest, PaintsCrowdedCellsWarmAndEmptyOnesGreen)
{
    EXPECT_FALSE(IsListedAsNotBuilt(DensityCommand));
    const TPixelBoard P = OpenPixelBoard("DENSITY.PCB", 0, 10 * Mil);
    for (int K = 0; K < 17; ++K) {
        TTrack T;
        T.Layer = 1;
        T.X1 = 500 * Mil;
        T.X2 = 4000 * Mil;
        T.Y1 = T.Y2 = 1000 * Mil;
        T.Width = 10 * Mil;
        ASSERT_TRUE(InsertTrack(NewTrack(T)));
    }
    for (TCoord C : { TCoord(0), TCoord(3500 * Mil) }) {
        TTrack T;
        T.Layer = 16;
        T.X1 = C;
        T.X2 = C + 10 * Mil;
        T.Y1 = T.Y2 = C;
        T.Width = 10 * Mil;
        ASSERT_TRUE(InsertTrack(NewTrack(T)));
    }
    SessionSettings->DitheredColors = 0;
    PostCommand(DensityCommand);
    Pump();

    EXPECT_FALSE(DensityMapExists()) << "the map is freed after the display";
    EXPECT_EQ(SessionSettings->DitheredColors, 0) << "dithering is put back";
    // Along the tracks 15 items per cell smooth to Round(45 / 9) = 5 over the line's centre.
    EXPECT_EQ(GetWindowPixel(P.Window, P.PX(2000 * Mil), P.PY(1000 * Mil)), RGB(255, 192, 0));
    EXPECT_EQ(GetWindowPixel(P.Window, P.PX(2000 * Mil), P.PY(2500 * Mil)), RGB(0, 255, 0));
    // Beyond the board's extents nothing is painted.
    EXPECT_NE(GetWindowPixel(P.Window, P.PX(4300 * Mil), P.PY(2500 * Mil)), RGB(0, 255, 0));
}

TEST_F(DensityCommandTest, WithoutABoardNothingHappens)
{
    PostCommand(DensityCommand);
    Pump();
    EXPECT_FALSE(DensityMapExists());
}

} // namespace
