// The visible grids (threshold, alignment, dots and lines) and the overlay slots.
#include "view/grid_overlay.h"

#include "graphics_fixture.h"

#include "services/rounding.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Draws grids into the fixture's small buffer and judges them by the pixels left there. The
// drawing tests set origin, unit flag, grid size and dot or line style, then draw and read the
// buffer back. SetUp hides the second grid, so the pixels counted come from the first. The overlay
// test instead uses painters that bump shared counters, which it zeroes before the first run.
class GridOverlayTest : public GraphicsFixture {
protected:
    void SetUp() override
    {
        // The base call comes first: it creates the board and turns the display slots on, which
        // would undo an earlier hiding of grid 2.
        GraphicsFixture::SetUp();
        SetLayerVisible(Grid2Slot, false);
        SetVisibleGrid2(0);
    }
    int GridPixels()
    {
        Clear(0);
        DrawVisibleGrids();
        return CountNonBackground();
    }
};

TEST_F(GridOverlayTest, GridBelowTenPixelsIsNotDrawn)
{
    SessionSettings->DotGrid = 1;
    SetBoardOrigin(0, 0);
    SetVisibleGrid1Imperial(true);
    // 9.4 pixels round to 9, 9.6 to 10.
    SetVisibleGrid1(9.4 * Mil);
    EXPECT_EQ(GridPixels(), 0);
    SetVisibleGrid1(9.6 * Mil);
    EXPECT_GT(GridPixels(), 0);
    // None of these is a usable step. NaN fails every ordered comparison, so a bare "below ten
    // pixels" check would let it through.
    for (double Bad : { -20.0 * Mil, std::nan(""), 1e300 }) {
        SetVisibleGrid1(Bad);
        EXPECT_EQ(GridPixels(), 0) << Bad;
    }
}

TEST_F(GridOverlayTest, DotsAndLinesRunThroughTheOrigin)
{
    SetVisibleGrid1Imperial(true);
    SetVisibleGrid1(10 * Mil);
    // RowY(27) is 30 - 27 = 3 mils, so the origin sits on pixel column 3, row 27. Ten-pixel steps
    // give columns 3, 13, 23, 33 and rows 7, 17, 27.
    SetBoardOrigin(3 * Mil, RowY(27));
    SessionSettings->DotGrid = 1;
    Clear(0);
    DrawVisibleGrids();
    std::string Dots = Picture(0, 7, 40, 1);
    EXPECT_EQ(Dots, "...?.........?.........?.........?......\n");
    EXPECT_EQ(Pixel(13, 17), GetLayerColor(Grid1Slot));
    EXPECT_EQ(CountNonBackground(), 4 * 3);
    SessionSettings->DotGrid = 0;
    Clear(0);
    DrawVisibleGrids();
    // Row 1 lies between grid rows, so colour there must come from a vertical line; column 1 does
    // the same for horizontal ones.
    for (int X : { 3, 13, 23, 33 })
        EXPECT_EQ(Pixel(X, 1), GetLayerColor(Grid1Slot)) << X;
    for (int Y : { 7, 17, 27 })
        EXPECT_EQ(Pixel(1, Y), GetLayerColor(Grid1Slot)) << Y;
    EXPECT_EQ(Pixel(1, 1), 0u);
}

TEST_F(GridOverlayTest, AlignToGridRoundsToTheNearestPointAndMetricGridsStayOnTheOrigin)
{
    struct Case {
        double Grid;
        bool Imperial;
        TCoord Value, Origin, Expected;
    };
    // With origin 500, the value 1,234 is 734 away, under half a step, so it falls back to 500.
    // Two metric steps are 787,401.574 and give 787,401: the fraction is dropped. Grids of 0 and
    // 0.001 leave the value unchanged.
    const std::vector<Case> Cases {
        { 10'000, true, 14'999, 0, 10'000 },
        { 10'000, true, 15'001, 0, 20'000 },
        { 10'000, true, 1'234, 500, 500 },
        { 10'000, true, -14'999, 0, -10'000 },
        // 1 mm is 393,700.787 units: the metric grid is kept in whole steps of 0.0001 mm.
        { 393'700.787, false, 393'000, 0, 393'700 },
        { 393'700.787, false, 700'000, 0, 787'401 },
        { 0, true, 1'234, 0, 1'234 },
        { 0.001, false, 1'234, 0, 1'234 },
    };
    for (const Case& C : Cases)
        EXPECT_EQ(AlignToGrid(C.Grid, C.Imperial, C.Value, C.Origin), C.Expected)
            << C.Grid << " " << C.Value << " " << C.Origin;
    // A 0.1 mm grid: every point far from the origin is still a whole number of 0.1 mm from it.
    const double G = 39'370.0787;
    const TCoord Origin = 12'345;
    for (TCoord V : { 0, 1'000'000, 123'456'789, 999'990'000 }) {
        const TCoord A = AlignToGrid(G, false, V, Origin);
        const double Steps = (A - Origin) * 0.0254 / 1000;
        // Dropping a fraction of one unit costs at most about 0.000025 step and passes. A step
        // shortened to 39,370 units would be about 0.05 step off at the largest value.
        EXPECT_NEAR(Steps, std::round(Steps), 1e-4) << V;
        EXPECT_LE(std::abs(A - V), G / 2 + 1) << V;
    }
}

// The dot grid against one dot at a time at every grid point of the view: metric and imperial grids,
// origins and views off the pixel grid, a view wider than the client, and XOR drawn twice.
TEST_F(GridOverlayTest, DotGridLeavesTheDotsOfEveryGridPointInTheView)
{
    struct Case {
        double Grid;
        bool Imperial;
        TCoord OriginX, OriginY, ViewX1, ViewY1, Spill;
    };
    // Steps are 10, 12.7, about 11.8 and 11 pixels, so none falls under the ten-pixel limit and
    // leaves the buffer blank.
    const std::vector<Case> Cases {
        { 10 * Mil, true, 3 * Mil, RowY(27), 0, 0, 0 },
        { 12.7 * Mil, true, 1'234, -5'678, 4'321, 2'345, 0 },
        { 393'700.787 * 0.3, false, 7'777, 3'333, -25'000, 12'000, 0 },
        { 11 * Mil, true, 0, 0, -15 * Mil, -15 * Mil, 30 * Mil },
    };
    SessionSettings->DotGrid = 1;
    for (const Case& C : Cases) {
        SetBoardOrigin(C.OriginX, C.OriginY);
        SetVisibleGrid1Imperial(C.Imperial);
        SetVisibleGrid1(C.Grid);
        SetBoardViewArea(C.ViewX1, C.ViewY1, C.ViewX1 + Width * Mil + C.Spill, C.ViewY1 + Height * Mil + C.Spill);
        Clear(0);
        SetDrawMode(dm_Normal);
        SelectLayerColor(Grid1Slot);
        // Each point is aligned again after the step, so rounding errors do not add up. The first
        // point may lie up to half a step outside the view.
        for (TCoord Y = AlignToGrid(C.Grid, C.Imperial, GetBoardViewY1(), C.OriginY); Y <= GetBoardViewY2();
             Y = AlignToGrid(C.Grid, C.Imperial, Round(Y + C.Grid), C.OriginY))
            for (TCoord X = AlignToGrid(C.Grid, C.Imperial, GetBoardViewX1(), C.OriginX); X <= GetBoardViewX2();
                 X = AlignToGrid(C.Grid, C.Imperial, Round(X + C.Grid), C.OriginX))
                DrawBoardDot(X, Y);
        const std::vector<ColorRef> Expected = Pixels();
        ASSERT_GT(CountNonBackground(), 4) << C.Grid;
        Clear(0);
        DrawVisibleGrids();
        EXPECT_EQ(Pixels(), Expected) << C.Grid << " " << C.ViewX1;
        Clear(0);
        PaintGrid(dm_Xor, Grid1Slot, C.Grid, C.Imperial);
        // A pixel drawn twice in one pass would cancel itself under XOR and make this count fall
        // short.
        EXPECT_EQ(CountNonBackground(),
            static_cast<int>(std::count_if(Expected.begin(), Expected.end(), [](ColorRef P) { return P != 0; })));
        PaintGrid(dm_Xor, Grid1Slot, C.Grid, C.Imperial);
        EXPECT_EQ(CountNonBackground(), 0) << C.Grid;
    }
}

int Calls[3] = {};
void First()
{
    ++Calls[0];
}
void Second()
{
    ++Calls[1];
}

TEST_F(GridOverlayTest, OverlaySlotsFillInOrderAndRemoveEmptiesEveryCopy)
{
    ClearOverlayPainters();
    Calls[0] = Calls[1] = 0;
    AddOverlayPainter(First);
    AddOverlayPainter(First);
    AddOverlayPainter(Second);
    TOverlayPainterTable T;
    SaveOverlayPainters(T);
    EXPECT_EQ(T[0], First);
    EXPECT_EQ(T[1], First);
    EXPECT_EQ(T[2], Second);
    RunOverlayPainters();
    EXPECT_EQ(Calls[0], 2);
    EXPECT_EQ(Calls[1], 1);
    // One call empties both slots holding First, so its count stays at 2, while Second, added
    // after them, still runs.
    RemoveOverlayPainter(First);
    RunOverlayPainters();
    EXPECT_EQ(Calls[0], 2);
    EXPECT_EQ(Calls[1], 2);
    // A 17th painter is not kept.
    ClearOverlayPainters();
    for (int I = 0; I < OverlayPainterSlots; ++I)
        AddOverlayPainter(Second);
    AddOverlayPainter(First);
    RunOverlayPainters();
    EXPECT_EQ(Calls[0], 2);
    // The table was just filled with Second, so finding First in slot 0 afterwards shows that the
    // restore replaced it.
    RestoreOverlayPainters(T);
    SaveOverlayPainters(T);
    EXPECT_EQ(T[0], First);
    ClearOverlayPainters();
    RunOverlayPainters();
    EXPECT_EQ(Calls[0], 2);
}

} // namespace
