// Output Options from the File menu, driven through the frame: the plot boxes, the drill plots and the
// flip dialog store into the board's artwork options, and Used On checks what the board uses.
#include "tests/shell/frame_fixture.h"
#include "tests/shell/input_script.h"

#include "model/board.h"
#include "model/factory.h"
#include "model/settings_records.h"
#include "model/units.h"
#include "platform/controls.h"
#include "ui/output/artwork_options_dialog.h"
#include "view/primitive_painters.h"

namespace {

// Each test queues dialog steps in a script, then posts the command and pumps messages, so the
// steps run while the dialogs are open. Most expectations after the pump read the live artwork
// options, while those on check boxes run inside the script, where the dialog's handle is
// available. In the plot and drill dialogs a box's id is 100 plus its layer code, so box 136
// stores into PlotLayers[36].
bool Checked(HWindow D, int Id)
{
    return IsDlgButtonChecked(D, Id) == BST_CHECKED;
}

class ArtworkOptionsDialogTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        PostCommand(110); // File > New
        // The command is only queued until the messages are pumped, so the board can't be checked
        // before this.
        Pump();
        ASSERT_NE(CurrentBoard, nullptr);
        Script = TInputScript::Start();
    }
    void TearDown() override
    {
        // Asked before the script is stopped. A leftover step means an expected dialog never came
        // or closed early, so expectations inside the script may not have run.
        EXPECT_TRUE(Script->Done()) << "script steps left over";
        TInputScript::Stop(Script);
        FrameTest::TearDown();
    }
    // Queue the whole script first, ending with a step that closes the dialog, because the results
    // are read as soon as this returns.
    void RunOutputOptions()
    {
        PostCommand(OutputOptionsCommand);
        Pump();
    }
    TInputScript* Script = nullptr;
};

TEST_F(ArtworkOptionsDialogTest, OkStoresThePlotBoxesAndCancelStoresNothing)
{
    TArtworkOptions& A = *GetArtworkOptions();
    // Known starting values, each the opposite of what the clicks should leave, so a stored box
    // can't be mistaken for an old setting.
    A.PlotLayers.fill(0);
    A.IncludeUnconnectedPads = 1;
    A.IncludeMech2 = 0;
    Script->WaitFor("SETUP_OUTPUT");
    Script->Do([](HWindow D) {
        EXPECT_FALSE(Checked(D, 101));
        EXPECT_TRUE(Checked(D, IncludeUnconnectedCheck));
        EXPECT_EQ(GetDlgItem(D, 127), 0u) << "the drill plots are in their own dialog";
    });
    Script->Click(101);
    Script->Click(136);
    Script->Click(402);
    Script->Click(IncludeUnconnectedCheck);
    Script->Click(IDOK);
    RunOutputOptions();
    EXPECT_EQ(A.PlotLayers[1], 1);
    EXPECT_EQ(A.PlotLayers[36], 1);
    EXPECT_EQ(A.PlotLayers[16], 0);
    EXPECT_EQ(A.IncludeMech2, 1);
    EXPECT_EQ(A.IncludeUnconnectedPads, 0);

    Script->WaitFor("SETUP_OUTPUT");
    // Layer 16 is still 0 from the first pass, so it would turn 1 if Cancel stored the boxes.
    Script->Click(AllPlotsOnButton);
    Script->Click(IDCANCEL);
    RunOutputOptions();
    EXPECT_EQ(A.PlotLayers[16], 0) << "Cancel stores nothing";
}

TEST_F(ArtworkOptionsDialogTest, SubDialogsStoreOnTheirOwnOkAndDrillMirrorsAreShared)
{
    TArtworkOptions& A = *GetArtworkOptions();
    A.FlipLayers.fill(0);
    A.PlotLayers.fill(0);
    A.DrillSymbolKind = 0;
    // Metric units make the typed "0.5" millimetres: 0.5 / 25.4 inch is 19.685 mil, and at 10,000
    // units a mil that is 196,850.
    SetBoardImperialUnits(false);
    Script->WaitFor("SETUP_OUTPUT");
    Script->Click(MirroringButton);
    Script->WaitFor("SETUP_FLIP");
    Script->Click(127); // Drill Guide
    Script->Click(IDOK);
    Script->WaitFor("SETUP_OUTPUT");
    Script->Click(DrillPlotsButton);
    Script->WaitFor("SETUP_DRILL");
    Script->Do([](HWindow D) { EXPECT_TRUE(Checked(D, GraphicsSymbolRadio)); });
    Script->Click(141);
    Script->Click(CharactersRadio);
    Script->Type(DrillSymbolSizeEdit, "0.5");
    Script->Click(IDOK);
    Script->WaitFor("SETUP_OUTPUT");
    // Cancelling the outer dialog shows that each inner OK had already stored its values.
    Script->Click(IDCANCEL);
    RunOutputOptions();
    // One click on box 127 sets the mirror flag for all nine codes from 27 to 35, but not for 41.
    for (int Code = 27; Code <= 35; ++Code)
        EXPECT_EQ(A.FlipLayers[static_cast<std::size_t>(Code)], 1) << Code;
    EXPECT_EQ(A.FlipLayers[41], 0);
    EXPECT_EQ(A.PlotLayers[41], 1) << "kept after the Output Options dialog was cancelled";
    EXPECT_EQ(A.DrillSymbolKind, 2);
    EXPECT_EQ(A.DrillSymbolSize, 196'850) << "0.5 mm";
}

TEST_F(ArtworkOptionsDialogTest, UsedOnChecksThePlotsTheBoardHasSomethingFor)
{
    TTrack T;
    T.Layer = BottomLayer;
    T.X2 = MilToUnits(100);
    AddTrack(T);
    TPad P;
    CopyPadDefaults(&P);
    // The pad is on the multilayer, yet the top plot is expected to stay off: only the track's own
    // layer, the bottom, is checked among the two.
    P.Layer = MultiLayer;
    P.HoleSize = MilToUnits(30);
    AddPad(P);
    Script->WaitFor("SETUP_OUTPUT");
    Script->Click(UsedPlotsOnButton);
    Script->Do([](HWindow D) {
        EXPECT_TRUE(Checked(D, 116)) << "bottom";
        EXPECT_FALSE(Checked(D, 101)) << "top";
        EXPECT_TRUE(Checked(D, 150));
        EXPECT_TRUE(Checked(D, 151));
    });
    Script->Click(DrillPlotsButton);
    Script->WaitFor("SETUP_DRILL");
    Script->Click(UsedPlotsOnButton);
    Script->Do([](HWindow D) {
        EXPECT_TRUE(Checked(D, 141)) << "through-hole drill drawing";
        EXPECT_TRUE(Checked(D, 127)) << "through-hole drill guide";
        EXPECT_FALSE(Checked(D, 142));
    });
    // Both dialogs are cancelled, so the boxes are checked in the steps above and not in the
    // stored options.
    Script->Click(IDCANCEL);
    Script->WaitFor("SETUP_OUTPUT");
    Script->Click(IDCANCEL);
    RunOutputOptions();
}

TEST_F(ArtworkOptionsDialogTest, TheRendererExpandsSpecialStringsThroughTheScreenForm)
{
    ASSERT_NE(SpecialStringExpander, nullptr);
    EXPECT_EQ(SpecialStringExpander(".legend", DrillDrawingLayer), "Legend is not Interpreted until Output");
    // A leading space is enough to leave the text as it is, while the lower-case name above still
    // matches.
    EXPECT_EQ(SpecialStringExpander(" .LEGEND", DrillDrawingLayer), " .LEGEND");
    EXPECT_EQ(SpecialStringExpander(".LAYER_NAME", BottomLayer), "Bottom Layer");
}

} // namespace
