// Deselect All (command 272) through the frame: the selection goes and the deselected copper is drawn
// again in its layer's colour.
#include "tests/shell/frame_fixture.h"

#include "model/containers.h"
#include "model/factory.h"
#include "model/status_word.h"
#include "platform/gdi.h"
#include "uikit/command_dispatch.h"
#include "view/redraw.h"
#include "view/view_transform.h"
#include "view/zoom_pan.h"

namespace {

// Selects one of two like tracks, posts the command and compares pixels on both tracks before and
// after. The unselected track supplies the reference colour, so no palette value is written into
// the test. Pixels come from the window itself, so the board must be painted before the first
// sample, and the command's redraw must have run before the last.
TEST_F(FrameTest, DeselectAllClearsTheSelectionAndRedrawsIt)
{
    TBoardWindow* Window = OpenBoardWindow("SEL.PCB", 0, 0, 400, 300);
    Window->StoreClientRect();
    CurrentBoard = Window->Document;
    const auto Wide = [](TCoord Y) {
        TTrack R;
        R.Layer = TopLayer;
        R.X1 = 10'000'000, R.X2 = 30'000'000, R.Y1 = R.Y2 = Y, R.Width = 1'000'000;
        return AddTrack(R);
    };
    TTrack* Chosen = Wide(20'000'000);
    TTrack* Other = Wide(24'000'000);
    SelectPrimitive(Chosen);
    ZoomToBoardExtents();
    RefreshBoardWindow();
    Pump();
    const auto PixelOn = [&](const TTrack* T) {
        std::int32_t X = (T->X1 + T->X2) / 2, Y = T->Y1;
        BoardToScreenPoint(X, Y);
        return GetWindowPixel(Window->Handle(), X, Y);
    };
    const ColorRef SelectedBefore = PixelOn(Chosen);
    const ColorRef OtherBefore = PixelOn(Other);
    // With equal colours here, the last comparisons would pass even if the command redrew nothing.
    ASSERT_NE(SelectedBefore, OtherBefore) << "a selected track looks like any other";

    PostCommand(272);
    Pump();
    CurrentBoard = Window->Document;
    EXPECT_FALSE(IsPrimitiveSelected(Chosen));
    EXPECT_FALSE(IsListedAsNotBuilt(272));
    EXPECT_EQ(PixelOn(Chosen), OtherBefore);
    EXPECT_EQ(PixelOn(Other), OtherBefore);
}

} // namespace
