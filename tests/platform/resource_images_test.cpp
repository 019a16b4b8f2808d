// The program's icons, cursors and bitmaps from the resources.
#include <gtest/gtest.h>

#include "platform/gdi.h"
#include "platform/input.h"
#include "platform/native.h"
#include "platform/resource_images.h"

// Loads the program's images by name and checks them through the native cursor, a memory context
// and the splash window. An unknown name gives a zero handle, or false from the splash call.
TEST(ResourceImages, ProgramIconsAndCursorsLoadWithTheirHotSpotInTheMiddle)
{
    EXPECT_NE(LoadIconResource("PCB"), 0u);
    EXPECT_NE(LoadIconResource("PCB_MIN"), 0u);
    EXPECT_EQ(LoadIconResource("NOPE"), 0u);
    for (const char* name : { "Cross45", "Cross90" }) {
        HCursor cursor = LoadCursorResource(name);
        ASSERT_NE(cursor, 0u) << name;
        QCursor shape = NativeCursor(cursor);
        // In a 32 x 32 picture the centre falls between pixels 15 and 16, so (15, 15) is the pixel
        // just above and left of it.
        EXPECT_EQ(shape.hotSpot(), QPoint(15, 15)) << name;
        EXPECT_EQ(shape.pixmap().size(), QSize(32, 32)) << name;
    }
    EXPECT_EQ(LoadCursorResource("NoCursor"), 0u);
}

TEST(ResourceImages, StartupBitmapDrawsIntoAMemoryContextAndShowsAsSplash)
{
    Size size = GetBitmapResourceSize("STARTUP");
    EXPECT_EQ(size.cx, 400);
    EXPECT_EQ(size.cy, 240);
    EXPECT_EQ(LoadBitmapResource("NONE"), 0u);
    HGdiObj bitmap = LoadBitmapResource("STARTUP");
    ASSERT_NE(bitmap, 0u);
    HDc dc = CreateCompatibleDC(0);
    HGdiObj old = SelectObject(dc, bitmap);
    EXPECT_EQ(GetPixel(dc, 10, 1), RGB(0xD9, 0xA5, 0x20)) << "the gold band along the top";
    EXPECT_EQ(GetPixel(dc, 10, 120), RGB(0x0A, 0x2A, 0x1A)) << "the board-green ground";
    // The old bitmap goes back in before the deletions, since GDI does not delete an object that
    // is still selected.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);

    EXPECT_FALSE(ShowSplashBitmap("NONE"));
    EXPECT_TRUE(ShowSplashBitmap("STARTUP"));
    EXPECT_TRUE(IsSplashBitmapShown());
    HideSplashBitmap();
    EXPECT_FALSE(IsSplashBitmapShown());
}
