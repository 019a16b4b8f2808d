// Auto Place driven through the frame: the options dialog, the results prompt, the global placement
// window with its menu, painting and commands, and closing it while the annealer runs.
#include "tests/shell/frame_fixture.h"

#include "model/containers.h"
#include "model/extents.h"
#include "model/factory.h"
#include "model/settings_records.h"
#include "model/units.h"
#include "placement/overlap_removal.h"
#include "ui/placement/auto_place_commands.h"
#include "ui/placement/auto_place_dialog.h"
#include "ui/placement/auto_place_window.h"
#include "view/layer_colors.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Runs Auto Place on a generated board by queueing the answers to its dialogs first and posting
// the command afterwards. StartRun hands control back as soon as the placement window exists, and
// the tests then pump messages a few at a time, which lets them look at the annealer halfway.
// Message box texts collect in Boxes, and AbortAnswer decides what the abort question gets.
// Board->Placing is the thread through the tests: 1 while a placement window is open on the board,
// 0 once it is gone.
class AutoPlaceTest : public ScriptedFrameTest {
protected:
    void SetUp() override
    {
        ScriptedFrameTest::SetUp();
        Run(110); // File > New
        ASSERT_NE(CurrentBoard, nullptr);
        Board = CurrentBoard;
        // Differs from the PBOARD.PCB typed into the results prompt, so the title check after a
        // run proves that the board took the new name.
        CurrentBoard->Title = (Home / "BOARD.PCB").string();
        SetBoardImperialUnits(true);
        TPlacementSetup& P = *GetPlacementSetup();
        P.UseGlobalPlacement = 1;
        P.UseGrouping = 0;
        P.PlacementGrid = MilToUnits(20);
        // Reads AbortAnswer at the moment the box appears, so a test can change its mind between
        // two closings. Other boxes get the default for their kind.
        SetMessageBoxResponder([this](MessageBoxKind Kind, const std::string& Text, const std::string&) {
            Boxes.push_back(Text);
            if (Text == "Confirm Abort Auto Place")
                return AbortAnswer;
            return DefaultMessageBoxAnswer(Kind);
        });
    }

    // Components of Pads pads in a row of Count, each pad joined to the same pad of the next part.
    void Parts(int Count, int Pads = 4)
    {
        std::vector<TComponent*> Made;
        for (int I = 0; I < Count; ++I) {
            TComponent* C = AddComponent(TComponent {});
            // Eight parts to a row, 400 mil apart: I = 9 lands in column 1 of row 1, at 1,400 by
            // 1,400 mil. Four pads reach from 20 mil left of the reference to 170 mil right of it,
            // so neighbours start without overlapping.
            C->RefX = MilToUnits(1'000 + 400 * (I % 8));
            C->RefY = MilToUnits(1'000 + 400 * (I / 8));
            TStringPrim S;
            S.Text = "U" + std::to_string(I + 1);
            S.Layer = TopOverlayLayer;
            S.X1 = S.X2 = C->RefX, S.Y1 = S.Y2 = C->RefY;
            C->DesignatorString = NewString(S);
            C->DesignatorString->Component = C;
            for (int K = 0; K < Pads; ++K) {
                TPad P;
                P.Designator = std::to_string(K + 1);
                P.Layer = MultiLayer;
                P.X = C->RefX + MilToUnits(50 * K);
                P.Y = C->RefY;
                P.TopXSize = P.TopYSize = P.MidXSize = P.MidYSize = P.BottomXSize = P.BottomYSize = MilToUnits(40);
                P.HoleSize = MilToUnits(20);
                InsertComponentPad(NewPad(P), C);
            }
            // Comes after the last pad is inserted, so that the extents cover the whole part.
            UpdateComponentExtents(C);
            Made.push_back(C);
        }
        // Chains neighbours through the pad at the head of each PadList: Parts(4) makes the nets
        // N0, N1 and N2 with two nodes apiece, and a single part makes none.
        for (int I = 0; I + 1 < Count; ++I) {
            TNet* N = AddNet();
            N->Name = "N" + std::to_string(I);
            for (TComponent* C : { Made[I], Made[I + 1] }) {
                TPad* P = C->PadList;
                P->Net = N;
                TNode* Node = AddNodeToList(N->NodeList);
                Node->Component = C;
                Node->Pad = P;
            }
        }
    }

    struct TPlace {
        TCoord X, Y;
        bool operator==(const TPlace&) const = default;
    };
    // Follows the order of the board's component list, so two results compare equal only if that
    // order is unchanged too.
    static std::vector<TPlace> Places()
    {
        std::vector<TPlace> R;
        for (TComponent* C = GetBoardComponentList(); C; C = static_cast<TComponent*>(C->Next))
            R.push_back({ C->RefX, C->RefY });
        return R;
    }

    // Runs at most Count waiting messages.
    void PumpSome(int Count)
    {
        Message Msg;
        // PeekMessage does not wait, so an empty queue ends the loop early. The application sees a
        // message first, and what it does not take is dispatched to its window.
        for (int I = 0; I < Count && PeekMessage(Msg, 0, 0, 0, PM_REMOVE); ++I)
            if (!App->ProcessAppMsg(Msg))
                DispatchMessage(Msg);
    }

    // Chooses Auto Place, confirms the dialog with Button and the results prompt with Name.
    void StartRun(const std::string& Name, int Button = IDOK)
    {
        // The answers are queued before the command is posted, because the dialogs come up while
        // PumpSome is running and the test cannot act in between.
        Script->WaitFor("SETUP_AUTOPLACE");
        Script->Click(Button);
        Script->WaitFor("GET_SAVE_AS_FILENAME");
        Script->Type(100, Name);
        Script->Click(IDOK);
        PostCommand(AutoPlaceDialogCommand);
        // One message per round, so the loop stops right after the window appears and leaves the
        // annealer's work ahead. The limit of 200 turns a window that never opens into a failure
        // instead of a hang.
        for (int I = 0; I < 200 && !PlacementWindow(); ++I)
            PumpSome(1);
        ASSERT_NE(PlacementWindow(), nullptr);
        Focus(PlacementWindow());
    }

    // Brings the placement window to the front as a click on it would.
    void Focus(TAutoPlaceWindow* W)
    {
        MdiActivate(MdiClientHandle, W->Handle());
        SetFocus(W->Handle());
        // Waits until the activation has reached ActivePlacementWindow, giving up after 20
        // messages.
        for (int I = 0; I < 20 && ActivePlacementWindow != W; ++I)
            PumpSome(1);
    }

    static TAutoPlaceWindow* PlacementWindow()
    {
        HWindow Child = GetWindow(MdiClientHandle, GW_CHILD);
        // Other MDI children fail the cast and are passed over.
        for (; Child; Child = GetWindow(Child, GW_HWNDNEXT))
            if (auto* W = dynamic_cast<TAutoPlaceWindow*>(WindowFromHandle(Child)))
                return W;
        return nullptr;
    }

    TBoard* Board = nullptr;
    std::vector<std::string> Boxes;
    int AbortAnswer = IDYES;
};

TEST_F(AutoPlaceTest, TheDialogStoresItsOptionsAndACancelledPromptLeavesTheBoardAlone)
{
    Parts(4);
    const std::vector<TPlace> Before = Places();
    Script->WaitFor("SETUP_AUTOPLACE");
    // Out of range on purpose: 2000 is stored as 1,000 mil. The clearance of 0 below is kept as it
    // is, and the 90 letters are cut to 79.
    Script->Type(101, "2000");
    Script->Type(103, "0");
    Script->Type(601, std::string(90, 'V'));
    Script->Click(IDOK);
    Script->WaitFor("GET_SAVE_AS_FILENAME");
    Script->Click(IDCANCEL);

    Run(AutoPlaceDialogCommand);

    const TPlacementSetup& P = *GetPlacementSetup();
    EXPECT_EQ(P.PlacementGrid, MilToUnits(1'000));
    EXPECT_EQ(P.LargeComponentClearance, 0);
    EXPECT_EQ(P.BypassNet1, std::string(79, 'V'));
    EXPECT_EQ(Places(), Before);
    EXPECT_EQ(PlacementWindow(), nullptr);
    EXPECT_EQ(Board->Placing, 0);
}

TEST_F(AutoPlaceTest, ARunFinishesInItsWindowAndIsWrittenBackAndSaved)
{
    Parts(6);
    const std::string Name = (Home / "PBOARD.PCB").string();
    StartRun(Name, AutoPlaceRunButton);
    TAutoPlaceWindow* W = PlacementWindow();
    EXPECT_EQ(ActivePlacementWindow, W);
    EXPECT_EQ(CurrentMenu, PlacementWindowMenu);
    EXPECT_EQ(Board->Placing, 1);
    // Pumps until the closing message has been recorded, for 50 rounds at most. The assertion
    // after it tells a finished run from an exhausted loop.
    for (int I = 0; I < 50 && std::find(Boxes.begin(), Boxes.end(), "Auto-Place is Finished") == Boxes.end(); ++I)
        Pump();
    ASSERT_NE(std::find(Boxes.begin(), Boxes.end(), "Auto-Place is Finished"), Boxes.end());
    EXPECT_TRUE(std::filesystem::exists(Name));
    EXPECT_EQ(Board->Title, Name);
    EXPECT_TRUE(W->Run.Annealer.Finished);
    EXPECT_EQ(W->Run.Annealer.TemperatureStep, 70);

    // The boxes are drawn in the top overlay's colour; the statistics command grows the panel.
    Focus(W);
    Run(RepaintPlacementCommand);
    const std::vector<ColorRef> Pixels = ClientPixels(W->Handle());
    EXPECT_NE(std::count(Pixels.begin(), Pixels.end(), GetLayerColor(TopOverlayLayer)), 0);
    Run(ToggleStatisticsCommand);
    EXPECT_EQ(W->StatsHeight, 71);

    Run(ToggleRatsNestCommand);
    Run(ToggleKeepOutsCommand);
    // Hiding the boxes is what makes the next pixel count meaningful: with them gone, no pixel in
    // the overlay colour may remain.
    Run(ToggleComponentBoxesCommand);
    EXPECT_TRUE(W->ShowRatsNest);
    EXPECT_TRUE(W->ShowKeepOuts);
    EXPECT_FALSE(W->ShowComponents);
    // The ratsnest lines alone now, in their own colour.
    const std::vector<ColorRef> Lines = ClientPixels(W->Handle());
    EXPECT_EQ(std::count(Lines.begin(), Lines.end(), GetLayerColor(TopOverlayLayer)) > 0, false);
    EXPECT_NE(std::count(Lines.begin(), Lines.end(), GetLayerColor(RatsnestSlot)), 0);

    Run(OptimizePlacementCommand);
    EXPECT_EQ(CountOverlappingPairs(W->Run.Model), 0);

    // Update PCB writes the optimized placement; a second one changes nothing.
    Run(UpdatePcbCommand);
    const std::vector<TPlace> Placed = Places();
    Run(UpdatePcbCommand);
    // An exact comparison, so a conversion between model and board that drifted by one unit per
    // write would fail here.
    EXPECT_EQ(Places(), Placed);

    // Drops the finished message of the run, since the whole list is compared below. Closing asks
    // for confirmation even though the annealer is done.
    Boxes.clear();
    Run(ClosePlacementCommand);
    Pump();
    EXPECT_EQ(Boxes, std::vector<std::string> { "Confirm Abort Auto Place" });
    EXPECT_EQ(PlacementWindow(), nullptr);
    EXPECT_EQ(Board->Placing, 0);
    EXPECT_EQ(CurrentMenu, FullMenu);
}

TEST_F(AutoPlaceTest, LockedPartsAloneAreRefusedAndLocalPlacementLeavesThemWhereTheyAre)
{
    Parts(3);
    for (TComponent* C = GetBoardComponentList(); C; C = static_cast<TComponent*>(C->Next))
        C->Unlocked = 0;
    StartRun((Home / "PBOARD.PCB").string());
    Pump();
    EXPECT_NE(std::find(Boxes.begin(), Boxes.end(), "Auto Place cannot run. No un-locked components."), Boxes.end());
    ASSERT_NE(PlacementWindow(), nullptr);
    // The refusal leaves the window open but idle, so it has to be closed before the second half
    // can start.
    EXPECT_FALSE(PlacementWindow()->Running);
    Focus(PlacementWindow());
    Run(ClosePlacementCommand);
    Pump();
    EXPECT_EQ(PlacementWindow(), nullptr);
    EXPECT_EQ(Board->Placing, 0);

    // Switches to local placement, for which no dialog answers are queued.
    GetPlacementSetup()->UseGlobalPlacement = 0;
    const std::vector<TPlace> Before = Places();
    Run(RunAutoPlaceCommand);
    Pump();
    EXPECT_EQ(Places(), Before);
}

TEST_F(AutoPlaceTest, ClosingWhileTheAnnealerRunsAsksAndTheBoardStaysPlacingUntilTheWindowIsGone)
{
    // Enough parts that the annealer is still busy after three messages, which the assertion on
    // Running confirms.
    Parts(40);
    StartRun((Home / "PBOARD.PCB").string());
    TAutoPlaceWindow* W = PlacementWindow();
    PumpSome(3);
    ASSERT_TRUE(W->Running);

    AbortAnswer = IDNO;
    // Posted and pumped in small portions, because a full Pump could carry the run past the state
    // being checked.
    PostCommand(ClosePlacementCommand);
    PumpSome(3);
    EXPECT_TRUE(W->Running);
    EXPECT_FALSE(W->Run.Annealer.StopRequested);

    AbortAnswer = IDYES;
    Focus(W);
    PostCommand(ClosePlacementCommand);
    // Stops at the message that sets StopRequested, to catch the stretch where the stop is asked
    // for but the board still counts as placing.
    for (int I = 0; I < 20 && !W->Run.Annealer.StopRequested; ++I)
        PumpSome(1);
    ASSERT_TRUE(W->Run.Annealer.StopRequested);
    EXPECT_EQ(Board->Placing, 1);

    Pump();
    EXPECT_EQ(PlacementWindow(), nullptr);
    EXPECT_EQ(Board->Placing, 0);
    // A run that was aborted must not announce itself as finished.
    EXPECT_TRUE(std::find(Boxes.begin(), Boxes.end(), "Auto-Place is Finished") == Boxes.end());
}

} // namespace
