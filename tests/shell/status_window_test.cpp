// The status window: the current layer's combo box and swatch, and its panes.
#include "tests/shell/frame_fixture.h"

#include "platform/controls.h"
#include "platform/gdi.h"
#include "shell/status_window.h"
#include "view/layer_colors.h"

// Sends the status window messages directly and checks the layer combo box in both directions:
// WM_STATUS_LAYER makes the box follow the current layer, and a CBN_SELCHANGE notice makes the
// layer follow the box. Entries count from 0 and layers from 1, so layer 21 is entry 20. The tests
// that expect a change set CurrentBoard first, as an update without a board leaves the box alone.
TEST_F(FrameTest, StatusWindowShowsTheCurrentLayerAndMakesItVisible)
{
    TBoardWindow* Window = OpenBoardWindow("LAYER.PCB");
    CurrentBoard = Window->Document;
    SetCurrentLayer(21);
    SetLayerVisible(21, false);
    SendMessage(StatusWindowHandle, WM_STATUS_LAYER, 1);
    EXPECT_EQ(GetDlgItemCurSel(StatusWindowHandle, StatusLayerCombo), 20);
    EXPECT_TRUE(IsLayerVisible(21));
}

TEST_F(FrameTest, ChoosingInTheLayerComboSetsTheCurrentLayer)
{
    TBoardWindow* Window = OpenBoardWindow("CHOOSE.PCB");
    CurrentBoard = Window->Document;
    // Entry 15 stands for layer 16. The test sends the change notice itself once the entry is set.
    SetDlgItemCurSel(StatusWindowHandle, StatusLayerCombo, 15);
    HWindow Combo = GetDlgItem(StatusWindowHandle, StatusLayerCombo);
    SendMessage(
        StatusWindowHandle, WM_COMMAND, MakeWParam(StatusLayerCombo, CBN_SELCHANGE), static_cast<LParam>(Combo));
    EXPECT_EQ(GetCurrentLayer(), 16);

    // The box goes through the layer command: in single-layer mode the old layer is hidden and the
    // new one shown with the multi-layer.
    for (int L = 1; L <= 34; ++L)
        SetLayerVisible(L, L == 16);
    SetDlgItemCurSel(StatusWindowHandle, StatusLayerCombo, 4);
    SendMessage(
        StatusWindowHandle, WM_COMMAND, MakeWParam(StatusLayerCombo, CBN_SELCHANGE), static_cast<LParam>(Combo));
    EXPECT_EQ(GetCurrentLayer(), 5);
    EXPECT_FALSE(IsLayerVisible(16));
    EXPECT_TRUE(IsLayerVisible(5));
    // The loop above hid layer 34, so the command must have turned it on.
    EXPECT_TRUE(IsLayerVisible(34));
}

TEST_F(FrameTest, LayerUpdateWithoutABoardChangesNothing)
{
    // An entry picked beforehand, so that an unwanted update would show.
    SetDlgItemCurSel(StatusWindowHandle, StatusLayerCombo, 5);
    SendMessage(StatusWindowHandle, WM_STATUS_LAYER, 1);
    EXPECT_EQ(GetDlgItemCurSel(StatusWindowHandle, StatusLayerCombo), 5);
}

TEST_F(FrameTest, DisablingTheStatusWindowDisablesItsControls)
{
    SendMessage(StatusWindowHandle, WM_ENABLE, 0);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(StatusWindowHandle, StatusLayerCombo)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(StatusWindowHandle, StatusMessagePane)));
    SendMessage(StatusWindowHandle, WM_ENABLE, 1);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(StatusWindowHandle, StatusLayerCombo)));
}
