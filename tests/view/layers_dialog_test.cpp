// The Layers and Colors dialog and the Color Selector on a real board window: a hidden layer leaves
// the next repaint, a colour picked in the selector is the colour the layer is painted in, and the
// buttons, swatches and fields of both dialogs.
#include "tests/shell/frame_fixture.h"
#include "tests/shell/input_script.h"

#include "model/factory.h"
#include "model/session_settings.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/input.h"
#include "shell/settings_file.h"
#include "view/color_selector.h"
#include "view/color_tables.h"
#include "view/layer_colors.h"
#include "view/layers_dialog.h"
#include "view/zoom_pan.h"

#include <vector>

namespace {

// Board units per screen pixel. The zoom is set to 1/Px, so pixel 10 covers units 320 to 351 and
// BX(10) gives 336, its centre.
constexpr TCoord Px = 32;
// Kept at file scope because the command handler that counts redraws captures nothing; SetUp sets
// it back to 0 for each test.
int Redraws = 0;

// Tests queue their script steps first and then open the dialog, which consumes the steps while it
// runs. Layer state and pixels are read after the dialog has closed. A step queued after the call
// that opens the dialog comes too late for it and is reported in TearDown.
class LayersDialogTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        Script = TInputScript::Start();
        Window = OpenBoardWindow("LAYERS.PCB");
        Handle = Window->Handle();
        SetBoardZoom(1.0 / Px);
        GetClientRect(Handle, Client);
        // View and paint areas match the client area at this zoom, so a shape placed with BX and
        // BY can be checked by its client pixel through At.
        SetBoardViewArea(0, 0, Client.Width() * Px, Client.Height() * Px);
        SetBoardPaintArea(0, 0, Client.Width() * Px, Client.Height() * Px);
        // Both grids start hidden and the other slots visible. The tests build on this: box 139
        // starts clear, and layer 2 is the next visible one after layer 1.
        for (int Slot = 1; Slot <= LastDisplaySlot; ++Slot)
            SetLayerVisible(Slot, Slot != Grid1Slot && Slot != Grid2Slot);
        SetCurrentLayer(1);
        SessionSettings->TransparentLayers = SessionSettings->DitheredColors = 0;
        Redraws = 0;
        // Command 547 is the redraw request the tests count. The replacement still calls
        // ZoomRedraw, because the pixel checks need the board to be drawn again.
        SetCommandHandler(547, [](TMainFrame*) {
            ++Redraws;
            ZoomRedraw();
        });
    }
    void TearDown() override
    {
        // Expectations inside Do steps run only if the script reaches them. Without this check a
        // dialog that never opened would let them go by unnoticed.
        EXPECT_TRUE(Script->Done()) << "script steps left over";
        TInputScript::Stop(Script);
        FrameTest::TearDown();
    }
    TCoord BX(int X) const { return X * Px + Px / 2; }
    // Board Y grows upward and client rows grow downward, hence the subtraction. In a client 300
    // pixels high, row 40 gives (300 - 40) * 32 - 16 = 8304, the middle of that row.
    TCoord BY(int Y) const { return (Client.Height() - Y) * Px - Px / 2; }
    ColorRef At(int X, int Y) const { return GetWindowPixel(Handle, X, Y); }
    // Covers columns 10 to 30 and rows 20 to 40, so pixel (20, 30), which the tests sample, is its
    // centre. Y1 comes from row 40 because the lower row has the smaller board Y.
    void AddTopFill()
    {
        TFill F;
        F.Layer = 1;
        F.X1 = BX(10);
        F.Y1 = BY(40);
        F.X2 = BX(30);
        F.Y2 = BY(20);
        AddFill(F);
    }
    void Repaint()
    {
        InvalidateRect(Handle, nullptr, true);
        Pump();
        UpdateWindow(Handle);
    }
    // Posts the command that opens the layers dialog and pumps messages until the script has
    // closed it. UpdateWindow then paints what is still invalid, so that At reads the finished
    // picture.
    void RunLayers()
    {
        PostCommand(497);
        Pump();
        UpdateWindow(Handle);
    }
    static bool Checked(HWindow D, int Id) { return IsDlgButtonChecked(D, Id) == BST_CHECKED; }

    TInputScript* Script = nullptr;
    TBoardWindow* Window = nullptr;
    HWindow Handle = 0;
    Rect Client;
};

// Control numbers follow the slots: the box of slot 1 is 101 and its colour swatch is 201. The
// background, slot 35, has swatch 235 but no box 135.
TEST_F(LayersDialogTest, HiddenLayerLeavesTheRepaintAndTheCurrentLayerMovesOn)
{
    AddTopFill();
    Repaint();
    // Confirms that the fill was really painted; otherwise the background colour expected at the
    // end would also appear if the fill had never been drawn.
    ASSERT_EQ(At(20, 30), GetLayerColor(1));

    Script->WaitFor("SETUP_LAYERS");
    Script->Do([](HWindow D) {
        EXPECT_TRUE(Checked(D, 101));
        EXPECT_FALSE(Checked(D, 139)) << "grid 1 is hidden";
        EXPECT_EQ(GetDlgItem(D, 135), 0u) << "the background has no box";
    });
    Script->Click(101);
    Script->Click(IDOK);
    RunLayers();
    EXPECT_FALSE(IsLayerVisible(1));
    EXPECT_EQ(Redraws, 1);
    EXPECT_EQ(GetCurrentLayer(), 2) << "the next visible layer becomes current";
    EXPECT_EQ(At(20, 30), GetLayerColor(BackgroundSlot));
}

// The selector opens on top of the layers dialog, so the script waits for the layers dialog a
// second time once the selector has closed. The new colour reaches the layer through the second
// OK.
TEST_F(LayersDialogTest, ColourChosenInTheSelectorPaintsTheLayer)
{
    AddTopFill();
    Repaint();
    Script->WaitFor("SETUP_LAYERS");
    Script->Click(201);
    Script->WaitFor("COLOR_SELECT");
    Script->Do([](HWindow D) {
        EXPECT_EQ(GetDlgItemText(D, RedEdit), std::to_string(GetRValue(GetLayerColor(1))));
        // One entry more than the 232 colours of ColorListTable; the extra last entry carries no
        // colour.
        EXPECT_EQ(GetDlgItemCount(D, ColorListBox), 233);
    });
    Script->Type(RedEdit, "0");
    Script->Type(GreenEdit, "200");
    Script->Type(BlueEdit, "100");
    Script->Click(IDOK);
    Script->WaitFor("SETUP_LAYERS");
    Script->Click(IDOK);
    RunLayers();
    EXPECT_EQ(GetLayerColor(1), RGB(0, 200, 100));
    EXPECT_EQ(Redraws, 1);
    EXPECT_EQ(At(20, 30), RGB(0, 200, 100));
}

TEST_F(LayersDialogTest, RedrawsOnlyForColoursThatShow)
{
    SetLayerVisible(16, false);
    // Types only the green part, so red and blue keep their old values and the checks below look
    // at green alone. Each call runs both dialogs through to OK, and Redraws adds up over the
    // calls.
    auto Recolour = [&](int Swatch, const char* Green) {
        Script->WaitFor("SETUP_LAYERS");
        Script->Click(Swatch);
        Script->WaitFor("COLOR_SELECT");
        Script->Type(GreenEdit, Green);
        Script->Click(IDOK);
        Script->WaitFor("SETUP_LAYERS");
        Script->Click(IDOK);
        RunLayers();
    };
    Recolour(216, "77");
    EXPECT_EQ(GetGValue(GetLayerColor(16)), 77);
    EXPECT_EQ(Redraws, 0) << "the bottom layer is hidden";
    Recolour(235, "33");
    EXPECT_EQ(GetGValue(GetLayerColor(BackgroundSlot)), 33);
    EXPECT_EQ(Redraws, 1) << "the background has no box and always shows";

    // A colour picked and then cancelled in the layers dialog changes nothing.
    TColorRef Before = GetLayerColor(2);
    Script->WaitFor("SETUP_LAYERS");
    Script->Click(202);
    Script->WaitFor("COLOR_SELECT");
    Script->Type(RedEdit, "1");
    Script->Click(IDOK);
    Script->WaitFor("SETUP_LAYERS");
    Script->Click(IDCANCEL);
    RunLayers();
    EXPECT_EQ(GetLayerColor(2), Before);
}

TEST_F(LayersDialogTest, TurningEverythingOffKeepsTopAndMultiLayer)
{
    Script->WaitFor("SETUP_LAYERS");
    // The button clears the boxes only. The two layers that stay on are decided when OK is
    // handled, so the boxes are checked before it and the layers after it.
    Script->Click(AllLayersOffButton);
    Script->Do([](HWindow D) {
        for (int Slot = 1; Slot <= LastDisplaySlot; ++Slot) {
            // Slots without a box are skipped, since there is no control whose state could be
            // read.
            if (SlotHasVisibilityBox(Slot)) {
                EXPECT_FALSE(Checked(D, LayerCheckBase + Slot)) << Slot;
            }
        }
    });
    Script->Click(IDOK);
    RunLayers();
    for (int Slot = 1; Slot <= LastDisplaySlot; ++Slot) {
        if (SlotHasVisibilityBox(Slot)) {
            EXPECT_EQ(IsLayerVisible(Slot), Slot == 1 || Slot == MultiLayer) << Slot;
        }
    }

    // Only a grid checked: no other layer shows, and the current layer stays (the status window
    // shows it again as the board redraws).
    SetCurrentLayer(5);
    Script->WaitFor("SETUP_LAYERS");
    Script->Click(AllLayersOffButton);
    // With one box checked the choice is no longer empty, so layer 1 is not brought back as it was
    // above; the current layer 5 shows instead.
    Script->Click(LayerCheckBase + Grid1Slot);
    Script->Click(IDOK);
    RunLayers();
    for (int Layer = 1; Layer <= LastLayer; ++Layer)
        EXPECT_EQ(IsLayerVisible(Layer), Layer == 5) << Layer;
    EXPECT_TRUE(IsLayerVisible(Grid1Slot));
    EXPECT_EQ(GetCurrentLayer(), 5);

    Script->WaitFor("SETUP_LAYERS");
    Script->Click(AllLayersOnButton);
    // Both options start at 0 from SetUp, so one click on each must store 1.
    Script->Click(TransparentCheck);
    Script->Click(DitheringCheck);
    Script->Click(IDOK);
    RunLayers();
    for (int Slot = 1; Slot <= LastDisplaySlot; ++Slot) {
        if (SlotHasVisibilityBox(Slot)) {
            EXPECT_TRUE(IsLayerVisible(Slot)) << Slot;
        }
    }
    EXPECT_EQ(SessionSettings->TransparentLayers, 1);
    EXPECT_EQ(SessionSettings->DitheredColors, 1);
}

// No primitive is added, so no layer counts as used, yet the button checks the grids, which were
// hidden at the start. The boxes are read before Cancel, while the dialog is still open.
TEST_F(LayersDialogTest, UsedLayersOnAnEmptyBoardChecksOnlyTheGrids)
{
    Script->WaitFor("SETUP_LAYERS");
    Script->Click(UsedLayersOnButton);
    Script->Do([](HWindow D) {
        for (int Slot = 1; Slot <= LastDisplaySlot; ++Slot) {
            if (SlotHasVisibilityBox(Slot)) {
                EXPECT_EQ(Checked(D, LayerCheckBase + Slot), Slot == Grid1Slot || Slot == Grid2Slot) << Slot;
            }
        }
    });
    Script->Click(IDCANCEL);
    RunLayers();
}

// The button acts in two ways: the current layer goes from 16 to 1 at once and stays there after
// Cancel, while the changed boxes are only a pending choice that Cancel drops.
TEST_F(LayersDialogTest, SingleLayerModeSetsTheLayerAtOnceEvenWhenCancelled)
{
    SetCurrentLayer(16);
    Script->WaitFor("SETUP_LAYERS");
    Script->Click(SingleLayerModeButton);
    Script->Do([](HWindow D) {
        EXPECT_TRUE(Checked(D, 101));
        EXPECT_TRUE(Checked(D, 134));
        EXPECT_FALSE(Checked(D, 116));
    });
    Script->Click(IDCANCEL);
    RunLayers();
    EXPECT_EQ(GetCurrentLayer(), 1);
    EXPECT_TRUE(IsLayerVisible(16)) << "visibility unchanged";
    EXPECT_EQ(Redraws, 0);
}

// Runs the selector directly through RunColorSelectDialog, which takes the starting colour by
// reference and leaves the result in it. The steps must be queued before that call, as in the
// layers tests.
class ColorSelectorTest : public LayersDialogTest { };

TEST_F(ColorSelectorTest, FieldsKeepTheLowEightBitsAndCancelRestores)
{
    TColorRef Colour = RGB(10, 20, 30);
    Script->WaitFor("COLOR_SELECT");
    Script->Do([](HWindow D) { EXPECT_EQ(GetDlgItemCurSel(D, ColorListBox), -1) << "not a list colour"; });
    Script->Type(RedEdit, "300");
    Script->Click(IDOK);
    RunColorSelectDialog(Colour);
    // 300 is 256 + 44, so its low eight bits are 44.
    EXPECT_EQ(Colour, RGB(44, 20, 30));

    Script->WaitFor("COLOR_SELECT");
    Script->Type(GreenEdit, "99");
    Script->Click(IDCANCEL);
    RunColorSelectDialog(Colour);
    EXPECT_EQ(Colour, RGB(44, 20, 30));
}

TEST_F(ColorSelectorTest, ListEntriesSetTheColourButTheLastDoesNot)
{
    ASSERT_EQ(ColorListCount, 232);
    EXPECT_EQ(ColorListTable[0], RGB(253, 241, 1));
    EXPECT_EQ(ColorListTable[213], RGB(218, 215, 163));
    EXPECT_EQ(ColorListTable[225], RGB(255, 0, 0));
    EXPECT_EQ(ColorListTable[231], RGB(255, 255, 255));
    TColorRef Colour = ColorListTable[2];
    Script->WaitFor("COLOR_SELECT");
    Script->Do([](HWindow D) {
        EXPECT_EQ(GetDlgItemCurSel(D, ColorListBox), 2);
        HWindow List = GetDlgItem(D, ColorListBox);
        // The list gets the focus before the key is sent. Down then moves from entry 2 to entry 3,
        // and the red field must follow before OK is pressed.
        SetFocus(List);
        TInputScript::Key(List, VK_DOWN);
    });
    Script->Do([](HWindow D) { EXPECT_EQ(GetDlgItemText(D, RedEdit), std::to_string(GetRValue(ColorListTable[3]))); });
    Script->Do([](HWindow D) {
        HWindow List = GetDlgItem(D, ColorListBox);
        // End selects index 232, while the colours occupy 0 to 231. The colour therefore stays at
        // entry 3, chosen by the key before.
        TInputScript::Key(List, VK_END);
    });
    Script->Click(IDOK);
    RunColorSelectDialog(Colour);
    EXPECT_EQ(Colour, ColorListTable[3]) << "entry 233 is past the colours";
}

TEST_F(ColorSelectorTest, CustomSwatchesSetAndGetOnlyWhenOneIsSelected)
{
    CustomColors[5] = RGB(1, 2, 3);
    CustomColors[7] = RGB(7, 8, 9);
    TColorRef Colour = RGB(100, 110, 120);
    Script->WaitFor("COLOR_SELECT");
    // No swatch is selected yet, so neither button may change anything: the fields keep 100 and
    // custom colour 5 keeps its value.
    Script->Click(SetColorButton);
    Script->Click(GetColorButton);
    Script->Do([](HWindow D) {
        EXPECT_EQ(GetDlgItemText(D, RedEdit), "100");
        EXPECT_EQ(CustomColors[5], RGB(1, 2, 3));
    });
    // Buttons count from 0 and CustomColors from 1: offset 4 is custom colour 5, and offset 6
    // below is custom colour 7.
    Script->Click(FirstSwatchButton + 4);
    Script->Click(SetColorButton);
    Script->Do([](HWindow D) {
        EXPECT_EQ(CustomColors[5], RGB(100, 110, 120));
        // A double click takes the swatch's colour into the fields without the Get button, so
        // green becomes 8 and OK returns the whole colour.
        SimulateMouse(GetDlgItem(D, FirstSwatchButton + 6), WM_LBUTTONDBLCLK, 4, 4);
    });
    Script->Do([](HWindow D) { EXPECT_EQ(GetDlgItemText(D, GreenEdit), "8"); });
    Script->Click(IDOK);
    RunColorSelectDialog(Colour);
    EXPECT_EQ(Colour, RGB(7, 8, 9));
}

TEST_F(ColorSelectorTest, CustomSwatchesStartWithTheLayerColours)
{
    InitLayerColorTable();
    InitColorTables();
    for (int Slot = 1; Slot <= 36; ++Slot)
        EXPECT_EQ(CustomColors[static_cast<std::size_t>(Slot)], GetLayerColor(Slot)) << Slot;
    // Reads as an implication: if pure red is reported as a palette colour, a palette must be in
    // use. It passes on displays with and without a palette.
    EXPECT_FALSE(IsPaletteColor(RGB(255, 0, 0)) && !IsPaletteInUse());
}

} // namespace
