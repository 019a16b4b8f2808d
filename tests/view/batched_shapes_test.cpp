// The drawing layer's batch keeps filled and outline shapes beside the lines: whatever the order of
// colours, modes, widths and shapes, a batched run leaves the pixels of the same calls drawn one by one,
// and the repaint poll finds every shape drawn before it looks at the queue.
#include "tests/view/graphics_fixture.h"

#include "view/interruptible_paint.h"

#include <random>

namespace {

class BatchedShapesTest : public GraphicsFixture {
protected:
    void SetUp() override { Start(64, 48); }
    // A failed check must not leave a repaint running or a batch open for the next test.
    void TearDown() override
    {
        while (Open > 0) {
            EndLineBatch();
            --Open;
        }
        RepaintActive = false;
        ResetRepaintInterrupt();
        GraphicsFixture::TearDown();
    }
    void Begin()
    {
        BeginLineBatch();
        ++Open;
    }
    void End()
    {
        EndLineBatch();
        --Open;
    }
    int Open = 0;
};

// Overlapping shapes and lines in few colours, so that kept shapes and lines meet in one colour and
// mode; mode, width and transparency changes, and shapes that are never kept, between them.
void DrawMixedShapes(unsigned Seed)
{
    std::mt19937 Random(Seed);
    auto Any = [&](int Lo, int Hi) { return std::uniform_int_distribution<int>(Lo, Hi)(Random); };
    const TDrawMode Modes[] = { dm_Normal, dm_Xor, dm_Erase, dm_Copy, dm_Normal };
    const int Slots[] = { 1, 16, 17 };
    SetDrawMode(dm_Normal);
    SelectLayerColor(1);
    SetPenWidth(1);
    for (int Call = 0; Call < 400; ++Call) {
        const int X = Any(-8, 70), Y = Any(-8, 54), DX = Any(-2, 12), DY = Any(-2, 12);
        switch (Any(0, 15)) {
        case 0:
            SetDrawMode(Modes[Any(0, 4)]);
            break;
        case 1:
            SelectLayerColor(Slots[Any(0, 2)]);
            break;
        case 2:
            SetPenWidth(Any(1, 3));
            break;
        case 3:
            SessionSettings->TransparentLayers = Any(0, 1);
            break;
        case 4:
            DrawLine(X, Y, X + 3 * DX, Y + 2 * DY);
            break;
        case 5:
            DrawLineBand(X, Y, X + 2 * DX, Y + 3 * DY, -1, Any(2, 3), Any(0, 1) == 1);
            break;
        case 6:
            FillRectangle(X, Y, X + DX, Y + DY);
            break;
        case 7:
            FillEllipse(X, Y, X + DX, Y + DY);
            break;
        case 8:
            FillRoundRect(X, Y, X + 2 * DX, Y + DY, Any(0, 8));
            break;
        case 9:
            DrawRectOutline(X, Y, X + DX, Y + DY);
            break;
        case 10:
            DrawRoundRectOutline(X, Y, X + 2 * DX, Y + DY, Any(0, 8));
            break;
        case 11:
            DrawPixel(X, Y);
            break;
        case 12:
            FillQuad(X, Y, X + DX, Y + 1, X + DX + 2, Y + DY, X - 1, Y + DY - 1);
            break;
        case 13:
            FillOctagon(X, Y, Any(0, 6), Any(0, 6), Any(0, 3) * 30.0);
            break;
        case 14:
            DrawArcOutline(X, Y, X + 2 * DX, Y + 2 * DY, X, Y, X, Y);
            break;
        default:
            FillHalfDisc(X, Y, X + DX, Y + DY, Any(0, 1) == 1);
            break;
        }
    }
    SessionSettings->TransparentLayers = 0;
}

TEST_F(BatchedShapesTest, BatchedShapesLeaveThePixelsOfShapesDrawnOneByOne)
{
    for (unsigned Seed : { 1u, 2u, 3u, 4u }) {
        SCOPED_TRACE(testing::Message() << "seed " << Seed);
        Clear(RGB(0, 0, 128));
        InvalidateDrawCache();
        DrawMixedShapes(Seed);
        const auto OneByOne = Pixels();
        Clear(RGB(0, 0, 128));
        InvalidateDrawCache();
        Begin();
        Begin();
        DrawMixedShapes(Seed);
        End();
        End();
        EXPECT_EQ(Pixels(), OneByOne);
    }
}

// Kept shapes, alone and beside kept lines of their colour, are on the surface when the poll looks at
// the queue.
TEST_F(BatchedShapesTest, RepaintPollDrawsTheKeptShapesBeforeItLooksAtTheQueue)
{
    ResetRepaintInterrupt();
    RepaintActive = true;
    SetDrawMode(dm_Copy);
    SelectLayerColor(1);
    SetPenWidth(1);
    Begin();
    for (int Call = 0; Call < 51; ++Call) {
        if (Call % 2)
            DrawLine(Call, 10, Call, 11);
        FillRectangle(Call, 0, Call, 0);
        PollRepaintInterrupt();
    }
    EXPECT_EQ(Pixel(20, 0), RGB(255, 0, 0));
    EXPECT_EQ(Pixel(21, 10), RGB(255, 0, 0));
    FillRectangle(60, 0, 60, 0);
    EXPECT_EQ(Pixel(60, 0), 0u);
    End();
    EXPECT_EQ(Pixel(60, 0), RGB(255, 0, 0));
}

} // namespace
