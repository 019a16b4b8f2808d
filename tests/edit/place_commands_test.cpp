// The Place menu through the frame: vias (with the resize of a via already there), fills and their
// refused corners, pads of a through-hole and a surface pad type with their designators, strings
// typed and positioned, arcs by centre and by edge, and components from an open library; each
// object one undo step, and the at-cursor forms.
#include "tests/edit/place_fixture.h"
#include "tests/shell/input_script.h"

#include "edit/place_commands.h"
#include "files/component_instancing.h"
#include "files/component_library.h"
#include "files/pad_types.h"
#include "model/factory.h"
#include "model/primitive_access.h"
#include "model/status_word.h"

namespace {

// Drives the place commands by queued input and then checks the board, the undo journal and the
// remembered last-placed values. A test posts a command and its clicks, calls Pump to let them
// run, and only then looks at the result. Commands that open text prompts also need a script:
// AnswerPrompts or direct script calls queue the steps before the command is posted, and
// FinishPrompts checks and stops the script after Pump. Global state that the tests change, such
// as hooks, pad designators and libraries, is put back in TearDown.
class PlaceCommandsTest : public PlaceTest {
protected:
    void SetUp() override
    {
        // The base comes first because it prepares the frame and the board. The hooks and the two
        // designator strings are globals that outlive a test, so their values are kept here for
        // TearDown.
        PlaceTest::SetUp();
        SavedHooks = GetServiceHooks();
        SavedStart = PadPlacementStart, SavedIncrement = PadPlacementIncrement;
    }
    // The value popups answer their N-th item.
    void ChooseFromPopups(int N)
    {
        // Being static, Item can be read by the hook below without a capture. A later call
        // therefore also changes the answer of a hook installed earlier.
        static int Item = 0;
        Item = N;
        // Starts from the saved hooks, so the other hooks stay as they were and repeated calls do
        // not build on one another.
        TServiceHooks Hooks = SavedHooks;
        Hooks.PickFromPopupMenu = [](const std::string&) { return Item; };
        InstallServiceHooks(Hooks);
    }
    TServiceHooks SavedHooks;
    std::string SavedStart, SavedIncrement;
    void TearDown() override
    {
        // Runs before the base teardown. The last placed text and pattern are proposed by later
        // prompts, so a value left over would change what another test reads there.
        InstallServiceHooks(SavedHooks);
        PadPlacementStart = SavedStart, PadPlacementIncrement = SavedIncrement;
        LastPlacedText.clear();
        LastPlacedPattern.clear();
        LastPlacedComment.clear();
        CloseAllComponentLibraries();
        ClearPadTypes();
        PlaceTest::TearDown();
    }
    // Returns a snapshot of pointers the board still owns. Undo and Wipe can remove the objects,
    // so take a new snapshot after either instead of reusing an old one.
    template <class T>
    static std::vector<T*> All(void (*Walk)(TFunctionRef<void(T*)>))
    {
        std::vector<T*> V;
        Walk([&](T* Each) { V.push_back(Each); });
        return V;
    }
    // Answers the text prompts in turn (an empty answer cancels). The pick loop that may follow an
    // answer runs no script steps, so the board input it reads (a right click for X < 0) is posted
    // together with the OK.
    struct TAnswer {
        // An answer of "=" presses OK on the text the prompt already proposes, which lets a test
        // accept a default without knowing it.
        std::string Text;
        std::vector<std::pair<TCoord, TCoord>> Clicks = {};
    };
    // Only queues the steps; nothing is answered until the command is posted and pumped. For {
    // "KDX", one click } and { "" } the script waits for a prompt, types KDX, presses OK and
    // clicks the board, then waits for the next prompt and cancels it.
    void AnswerPrompts(const std::vector<TAnswer>& Answers)
    {
        Script = TInputScript::Start();
        for (const auto& [Text, Clicks] : Answers) {
            WaitForPrompt();
            if (Text.empty()) {
                Script->Click(IDCANCEL);
                continue;
            }
            if (Text != "=")
                Script->Type(101, Text);
            // Clicks is captured by value because the step runs during Pump, when the caller's
            // temporary list of answers is already gone.
            Script->Do([this, Clicks](HWindow D) {
                PressOk(D);
                for (auto [X, Y] : Clicks)
                    if (X < 0)
                        RightClick();
                    else
                        Click(X, Y);
            });
        }
    }
    // Presses the button with a mouse down and up just inside its corner. Callers do this before
    // they give the board clicks, so the dialog gets its input first.
    static void PressOk(HWindow D)
    {
        HWindow Button = GetDlgItem(D, IDOK);
        SimulateMouse(Button, WM_LBUTTONDOWN, 4, 4);
        SimulateMouse(Button, WM_LBUTTONUP, 4, 4);
    }
    // The text prompt, in its upper-case or its mixed-case form.
    void WaitForPrompt()
    {
        // The step keeps its own copy of the pointer, so it does not depend on the Script member
        // when it runs.
        TInputScript* S = Script;
        // Answers false while no dialog runs or while another template is up, and true once one of
        // the two prompts is there. Waiting for one fixed name would miss the other form.
        Script->Then([S] {
            Dialog* D = TInputScript::RunningDialog();
            if (!D || !D->IsRunning() || (D->TemplateName() != "ENTER_UCASE_STR" && D->TemplateName() != "ENTER_UNIT"))
                return false;
            // Set by hand because this step finds the dialog itself; the typing, clicks and Do
            // steps that follow are meant for this window.
            S->Target = D->Handle();
            return true;
        });
    }
    // Call it after Pump. Done fails the test if an expected prompt never came and left steps
    // unused; it is an EXPECT so that Stop still runs after a failure.
    void FinishPrompts()
    {
        EXPECT_TRUE(Script->Done());
        TInputScript::Stop(Script);
    }
    // In use from Start to FinishPrompts. A test that needs a second round of prompts calls Start
    // again.
    TInputScript* Script = nullptr;
};

// The first two clicks place vias at the fixture's 50 mil with a 28 mil hole. The third falls on
// the first via after the size has changed, so it resizes that one to 100 and 32 mil and adds
// none: two vias, three undo steps.
TEST_F(PlaceCommandsTest, ViasGoWhereClickedAndAViaAlreadyThereTakesTheNewSize)
{
    ChooseFromPopups(5); // 100 mil, then a 32 mil hole
    PostCommand(237);
    Click(10'000'000, 10'000'000);
    Click(20'000'000, 10'000'000);
    // Tab in the middle of the command brings up the value popups, which the hook answers, so the
    // new size holds from the next click on.
    Key(VK_TAB);
    Click(10'000'000, 10'000'000);
    RightClick();
    Pump();
    const auto Vias = All<TVia>(ForEachVia);
    ASSERT_EQ(Vias.size(), 2u);
    for (TVia* V : Vias) {
        // The vias are told apart by position, so the test does not depend on the order of the
        // walk.
        const bool Resized = V->X == 10'000'000;
        EXPECT_EQ(V->Diameter, Resized ? 100 * Mil : 50 * Mil);
        EXPECT_EQ(V->HoleSize, Resized ? 32 * Mil : 28 * Mil);
    }
    EXPECT_TRUE(IsBoardModified());
    EXPECT_EQ(LastPlacedKind, PlacedViaKind);
    // Each via, and the resize, is a step of its own.
    EXPECT_EQ(UndoListLength(GetBoardUndoList()), 3u);
    EXPECT_EQ(GetUndoGroupName(GetBoardUndoList()), "Place Via");
    // Takes back the resize alone: both vias remain and both are 50 mil again. The next Undo
    // removes the second via.
    Undo();
    ASSERT_EQ(All<TVia>(ForEachVia).size(), 2u);
    for (TVia* V : All<TVia>(ForEachVia))
        EXPECT_EQ(V->Diameter, 50 * Mil);
    Undo();
    EXPECT_EQ(All<TVia>(ForEachVia).size(), 1u);

    // At the cursor.
    Wipe();
    // The move is pumped before the command is posted, so the cursor is already in place when the
    // at-cursor form reads it.
    MoveTo(30'000'000, 20'000'000);
    Pump();
    PostCommand(247);
    Pump();
    ASSERT_EQ(All<TVia>(ForEachVia).size(), 1u);
    EXPECT_EQ(All<TVia>(ForEachVia)[0]->X, 30'000'000);
}

// A component's via that a via placed on it resizes is held by the component's box, as Undo and Redo
// measure it.
TEST_F(PlaceCommandsTest, AComponentsViaResizedByAPlacedViaIsHeldByTheComponentsBox)
{
    TComponent C;
    C.RefX = 10'000'000, C.RefY = 10'000'000, C.Pattern = "PAT";
    TComponent* Owner = AddComponent(C);
    TVia V;
    V.X = 10'000'000, V.Y = 10'000'000, V.Diameter = 500'000, V.HoleSize = 250'000, V.Layer = MultiLayer;
    V.Component = Owner;
    InsertComponentVia(NewVia(V), Owner);
    // Gives the component a box around the 500,000 wide via, 250,000 to each side. The checks at
    // the end fail if the resize leaves this old box standing.
    UpdateComponentExtents(Owner);
    // The placed via takes its size from here. Half of 1,500,000 is the 750,000 expected on each
    // side of the centre.
    SessionSettings->ViaSize = 1'500'000;
    SessionSettings->ViaHoleSize = 600'000;
    PostCommand(237);
    Click(10'000'000, 10'000'000);
    RightClick();
    Pump();
    ASSERT_EQ(Owner->ViaList->Diameter, 1'500'000);
    EXPECT_EQ(Owner->X1, 10'000'000 - 750'000);
    EXPECT_EQ(Owner->X2, 10'000'000 + 750'000);
}

TEST_F(PlaceCommandsTest, APlacedObjectGoesThroughTheOnlineCheck)
{
    // The fixture switches the online check off, so it must be on before the first track is
    // placed.
    SessionSettings->OnlineDrc = 1;
    TTrack T;
    CopyTrackDefaults(&T);
    T.X1 = 5'000'000, T.Y1 = T.Y2 = 10'000'000, T.X2 = 40'000'000, T.Width = 10 * Mil, T.Layer = TopLayer;
    TNet* Gnd = AddNet();
    Gnd->Name = "GND";
    TTrack* Existing = AddTrack(T);
    // The net makes the crossing a conflict between different nets; the tracks placed below are
    // not given GND by the test.
    Existing->Net = Gnd;
    PostCommand(248);
    Click(20'000'000, 5'000'000);
    Click(20'000'000, 15'000'000); // across the other net's track
    RightClick();
    Click(30'000'000, 20'000'000);
    Click(30'000'000, 30'000'000); // well clear of it
    // The first right click ends the run of track and the second leaves the command.
    RightClick();
    RightClick();
    Pump();
    // Switched off before the ASSERT, which would leave the test at once if it failed.
    SessionSettings->OnlineDrc = 0;
    ASSERT_EQ(CountTracks(), 3);
    // The existing track (X1 5,000,000) and the one crossing it (20,000,000) both carry the error.
    // The one at 30,000,000 starts 1,000 mil above the existing track and stays clear.
    for (TTrack* Each : Tracks())
        EXPECT_EQ(HasPrimitiveDrcError(Each), Each->X1 != 30'000'000) << Each->X1;
}

TEST_F(PlaceCommandsTest, FillsNeedTwoCornersThatDifferInBothAxes)
{
    SetCurrentLayer(BottomLayer);
    PostCommand(234);
    // The upper right corner is given first on purpose. The stored fill is put in order: (30, 25)
    // and (10, 15) million become X1 10, Y1 15, X2 30, Y2 25.
    Click(30'000'000, 25'000'000);
    Click(10'000'000, 15'000'000); // a fill
    Click(10'000'000, 10'000'000);
    Click(10'000'000, 20'000'000); // equal X: refused
    Click(20'000'000, 20'000'000);
    RightClick(); // the second corner cancelled: refused
    // Leaves the command, since the right click before it only dropped the waiting first corner.
    RightClick();
    Pump();
    const auto Fills = All<TFill>(ForEachFill);
    ASSERT_EQ(Fills.size(), 1u);
    EXPECT_EQ(Fills[0]->Layer, BottomLayer);
    EXPECT_EQ(Fills[0]->X1, 10'000'000);
    EXPECT_EQ(Fills[0]->Y1, 15'000'000);
    EXPECT_EQ(Fills[0]->X2, 30'000'000);
    EXPECT_EQ(Fills[0]->Y2, 25'000'000);
    EXPECT_EQ(LastPlacedKind, PlacedFillKind);
    EXPECT_EQ(GetUndoGroupName(GetBoardUndoList()), "Place Fill");
    Undo();
    EXPECT_TRUE(All<TFill>(ForEachFill).empty());

    PostCommand(244); // once
    Click(10'000'000, 10'000'000);
    Click(12'000'000, 12'000'000);
    // No right click is queued, because this form ends by itself after one fill.
    Pump();
    EXPECT_EQ(All<TFill>(ForEachFill).size(), 1u);
}

TEST_F(PlaceCommandsTest, PadsTakeTheirTypesLayerAndSteppedDesignators)
{
    // With no pad type loaded the command only reports it, and the message box responder of the
    // fixture collects the text in Boxes.
    PostCommand(235);
    RightClick();
    Pump();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0], "No Pad Types Loaded");

    // The two types differ in what is checked below: TH pads have a 300,000 hole and land on
    // MultiLayer whatever the current layer is, while SMD pads have no hole and land on the
    // current layer.
    AddPadType("TH", 1, 1, 2, 600'000, 600'000, 700'000, 600'000, 600'000, 700'000, 1, 300'000);
    AddPadType("SMD", 2, 2, 2, 800'000, 800'000, 800'000, 400'000, 400'000, 400'000, 0, 0);
    // The index counts from 1, so 1 is TH, added first, and 2 is SMD.
    CurrentPadTypeIndex = 1;
    // The start is the designator of the next pad and is stepped after each placement: 9, then 9 +
    // 1 = 10.
    PadPlacementStart = "9";
    PadPlacementIncrement = "1";
    SetCurrentLayer(TopLayer);
    PostCommand(235);
    Click(10'000'000, 10'000'000);
    Key(VK_SPACE); // turned by the rotation step
    Click(20'000'000, 10'000'000);
    RightClick();
    Pump();
    CurrentPadTypeIndex = 2;
    // Used as it stands for the next pad. Stepping it afterwards gives AB100, five characters, of
    // which AB10 is kept.
    PadPlacementStart = "AB99";
    SetCurrentLayer(BottomLayer);
    MoveTo(30'000'000, 10'000'000);
    PostCommand(245); // at the cursor
    Pump();
    struct TExpected {
        TCoord X;
        TLayer Layer;
        const char* Designator;
        double Rotation;
        TCoord TopXSize, HoleSize;
    };
    // The turn made with Space shows on the second pad only; the later command starts at rotation
    // 0 again.
    const TExpected Expected[] = {
        { 10'000'000, MultiLayer, "9", 0, 600'000, 300'000 },
        { 20'000'000, MultiLayer, "10", 90, 600'000, 300'000 },
        { 30'000'000, BottomLayer, "AB99", 0, 800'000, 0 },
    };
    const auto Pads = All<TPad>(ForEachPad);
    ASSERT_EQ(Pads.size(), 3u);
    for (const TExpected& E : Expected) {
        SCOPED_TRACE(E.Designator);
        // Stays null if no pad has the expected X, and the ASSERT then stops the test before P is
        // used.
        const TPad* P = nullptr;
        for (TPad* Each : Pads)
            if (Each->X == E.X)
                P = Each;
        ASSERT_NE(P, nullptr);
        EXPECT_EQ(P->Layer, E.Layer);
        EXPECT_EQ(P->Designator, E.Designator);
        EXPECT_EQ(P->Rotation, E.Rotation);
        EXPECT_EQ(P->TopXSize, E.TopXSize);
        EXPECT_EQ(P->HoleSize, E.HoleSize);
        EXPECT_EQ(P->Net, nullptr);
    }
    // AB99 stepped on is cut to four characters.
    EXPECT_EQ(PadPlacementStart, "AB10");
    EXPECT_EQ(UndoListLength(GetBoardUndoList()), 3u);
    Undo();
    EXPECT_EQ(All<TPad>(ForEachPad).size(), 2u);
}

TEST_F(PlaceCommandsTest, StringsAreTypedThenPositionedAndEscLeavesNoStep)
{
    // Differs from the typed text's own properties, so the height checked below can only come from
    // this setting.
    SessionSettings->StringSize = 80 * Mil;
    AnswerPrompts({ { "KDX", { { 15'000'000, 12'000'000 } } }, { "" } });
    PostCommand(236);
    Pump();
    FinishPrompts();
    const auto Texts = Strings();
    ASSERT_EQ(Texts.size(), 1u);
    EXPECT_EQ(Texts[0]->Text, "KDX");
    EXPECT_EQ(Texts[0]->X, 15'000'000);
    EXPECT_EQ(Texts[0]->Y, 12'000'000);
    EXPECT_EQ(Texts[0]->Height, 80 * Mil);
    EXPECT_EQ(Texts[0]->Layer, TopLayer);
    EXPECT_EQ(GetUndoGroupName(GetBoardUndoList()), "Place String \"KDX\"");
    EXPECT_EQ(LastPlacedText, "KDX");

    // The next one proposes the last text; Esc while positioning places nothing.
    Wipe();
    // Filled by a step that holds a reference to it, so it must live until Pump has run the
    // script.
    std::string Proposed;
    Script = TInputScript::Start();
    WaitForPrompt();
    Script->Do([&](HWindow D) { Proposed = GetDlgItemText(D, 101); });
    // The right click goes in with the OK, so it reaches the positioning that follows the prompt
    // and cancels it.
    Script->Do([this](HWindow D) {
        PressOk(D);
        RightClick();
    });
    PostCommand(246);
    Pump();
    FinishPrompts();
    EXPECT_EQ(Proposed, "KDX");
    EXPECT_TRUE(Strings().empty());
    // An undo group that was opened but holds nothing also counts as no step.
    EXPECT_TRUE(IsUndoListEmpty() || IsUndoGroupEmpty(GetBoardUndoList()));
    EXPECT_FALSE(IsBoardModified());
}

TEST_F(PlaceCommandsTest, WithTheDialogPreferenceTheStringIsWrittenInItsChangeDialog)
{
    SessionSettings->TabPopsDialog = 1;
    Script = TInputScript::Start();
    Script->WaitFor("CHANGE_STRING");
    Script->Type(101, "ABC");
    // Typed in mil, so 90 becomes a height of 90 * Mil, and it also becomes the session's height
    // for later strings.
    Script->Type(111, "90");
    Script->Do([this](HWindow D) {
        PressOk(D);
        Click(12'000'000, 12'000'000);
    });
    Script->WaitFor("CHANGE_STRING"); // the next string: none
    Script->Click(IDCANCEL);
    PostCommand(236);
    Pump();
    FinishPrompts();
    SessionSettings->TabPopsDialog = 0;
    const auto Texts = Strings();
    ASSERT_EQ(Texts.size(), 1u);
    EXPECT_EQ(Texts[0]->Text, "ABC");
    EXPECT_EQ(Texts[0]->Height, 90 * Mil);
    EXPECT_EQ(Texts[0]->X, 12'000'000);
    EXPECT_EQ(SessionSettings->StringSize, 90 * Mil);
}

TEST_F(PlaceCommandsTest, ArcsByCentreAndByEdge)
{
    // Clicks holds the points in the order the command asks for them; the remaining fields are the
    // arc expected from them.
    struct TCase {
        const char* Name;
        int Command;
        std::vector<std::pair<TCoord, TCoord>> Clicks;
        TCoord CX, CY, Radius;
        double Start, End;
    };
    // In the quarter case the second click is 5,000,000 right of the centre, giving radius and
    // start angle 0; the third, straight above, gives only the end angle 90, so its distance of
    // 6,000,000 does not matter. In the edge case the first point lies 5,000,000 left of the
    // centre, hence a start of 180.
    const TCase Cases[] = {
        { "centre, quarter", 231,
            { { 20'000'000, 20'000'000 }, { 25'000'000, 20'000'000 }, { 20'000'000, 26'000'000 } }, 20'000'000,
            20'000'000, 5'000'000, 0, 90 },
        // The end placed on the start makes a full circle.
        { "centre, circle", 231, { { 20'000'000, 20'000'000 }, { 20'000'000, 23'000'000 }, { 20'000'000, 23'000'000 } },
            20'000'000, 20'000'000, 3'000'000, 0, 360 },
        // The radius never drops below the snap grid.
        { "centre, no radius", 231,
            { { 20'000'000, 20'000'000 }, { 20'000'000, 20'000'000 }, { 20'000'000, 20'000'000 } }, 20'000'000,
            20'000'000, 100'000, 0, 360 },
        // From the edge: the centre follows the cursor, and the edge point gives the start angle.
        { "edge", 232, { { 20'000'000, 20'000'000 }, { 25'000'000, 20'000'000 }, { 25'000'000, 28'000'000 } },
            25'000'000, 20'000'000, 5'000'000, 180, 90 },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Wipe();
        PostCommand(C.Command);
        for (auto [X, Y] : C.Clicks)
            Click(X, Y);
        // The command goes on to ask for another arc, so it has to be ended.
        RightClick();
        Pump();
        const auto Arcs = All<TArc>(ForEachArc);
        ASSERT_EQ(Arcs.size(), 1u);
        const TArc* A = Arcs[0];
        EXPECT_EQ(A->CenterX, C.CX);
        EXPECT_EQ(A->CenterY, C.CY);
        EXPECT_EQ(A->Radius, C.Radius);
        EXPECT_EQ(A->StartAngle, C.Start);
        EXPECT_EQ(A->EndAngle, C.End);
        EXPECT_EQ(A->Width, 10 * Mil);
        EXPECT_EQ(LastPlacedKind, PlacedArcKind);
        EXPECT_TRUE(IsBoardModified());
    }
    // Ctrl+A places one at the cursor.
    Wipe();
    MoveTo(10'000'000, 10'000'000);
    Pump();
    PostCommand(241); // Ctrl+A
    // The cursor already gave the centre, so two clicks are enough: 14,000,000 - 10,000,000 is the
    // radius of 4,000,000.
    Click(14'000'000, 10'000'000);
    Click(10'000'000, 14'000'000);
    Pump();
    ASSERT_EQ(All<TArc>(ForEachArc).size(), 1u);
    EXPECT_EQ(All<TArc>(ForEachArc)[0]->Radius, 4'000'000);
    Undo();
    EXPECT_TRUE(All<TArc>(ForEachArc).empty());
    // And one by its edge at the cursor.
    MoveTo(10'000'000, 10'000'000);
    Pump();
    PostCommand(242);
    // Here the cursor gave the edge point, and this click is the centre to the right of it.
    Click(14'000'000, 10'000'000);
    Click(14'000'000, 14'000'000);
    Pump();
    ASSERT_EQ(All<TArc>(ForEachArc).size(), 1u);
    const TArc* A = All<TArc>(ForEachArc)[0];
    EXPECT_EQ(A->CenterX, 14'000'000);
    EXPECT_EQ(A->StartAngle, 180);
    EXPECT_EQ(A->EndAngle, 90);
    EXPECT_EQ(GetUndoGroupName(GetBoardUndoList()), "Place Arc");
}

TEST_F(PlaceCommandsTest, EachArcOfARunIsAStepOfItsOwn)
{
    // Both commands get the same six points. By centre the arcs sit at X 20 and 40 million; by
    // edge, where the second point is the centre, at 25 and 43 million.
    for (int Command : { 231, 232 }) {
        SCOPED_TRACE(Command);
        Wipe();
        // Counted after Wipe and compared as a difference, so only the steps of this run matter.
        const std::size_t Steps = UndoListLength(GetBoardUndoList());
        PostCommand(Command);
        Click(20'000'000, 20'000'000);
        Click(25'000'000, 20'000'000);
        Click(20'000'000, 26'000'000);
        Click(40'000'000, 20'000'000);
        Click(43'000'000, 20'000'000);
        Click(40'000'000, 24'000'000);
        RightClick();
        Pump();
        ASSERT_EQ(All<TArc>(ForEachArc).size(), 2u);
        EXPECT_EQ(UndoListLength(GetBoardUndoList()), Steps + 2);
        EXPECT_EQ(GetUndoGroupName(GetBoardUndoList()), "Place Arc");
        EXPECT_EQ(GetUndoGroupName(GetBoardUndoList()->Next), "Place Arc");
        Undo();
        ASSERT_EQ(All<TArc>(ForEachArc).size(), 1u);
        // 30,000,000 lies between the two arcs for both commands, so the one left must be the
        // first placed.
        EXPECT_LT(All<TArc>(ForEachArc)[0]->CenterX, 30'000'000) << "the second arc goes first";
        Undo();
        EXPECT_TRUE(All<TArc>(ForEachArc).empty());
    }
}

TEST_F(PlaceCommandsTest, ComponentsComeFromTheOpenLibraries)
{
    PostCommand(233);
    Pump();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0], "No Libraries Have Been Opened");
    // Emptied so that the later count covers only the message about the unknown name.
    Boxes.clear();

    const std::string Name = (Home / "parts.LIB").string();
    ASSERT_TRUE(WriteNewLibraryFile(Name));
    TComponentLibrary* Library = OpenComponentLibrary(Name);
    ASSERT_NE(Library, nullptr);
    TComponent C;
    // This component is built on the board just to be written to the library as PAD; the Wipe
    // below takes it away, so later counts see only placed ones.
    CopyComponentDefaults(&C);
    TComponent* Made = AddComponent(C);
    TPad P;
    CopyPadDefaults(&P);
    P.TopXSize = P.TopYSize = 60 * Mil;
    P.Designator = "1";
    InsertComponentPad(NewPad(P), Made);
    ASSERT_TRUE(WriteComponentToLibrary(Library, Made, "PAD"));
    Wipe();

    // A name not in the library is asked again; then two copies, the second positioning cancelled.
    AnswerPrompts({ { "NOPE" }, { "PAD" }, { "U7" }, { "=", { { 20'000'000, 15'000'000 } } }, { "=" },
        { "=", { { -1, -1 } } }, { "" } });
    // After NOPE and PAD each copy asks for a designator and one more text and is then positioned.
    // The first copy takes U7 and a click, the second accepts both proposals and is dropped by the
    // right click, and the last prompt is cancelled.
    PostCommand(233);
    Pump();
    FinishPrompts();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0], "Component Not Found In Library");
    const auto Comps = All<TComponent>(ForEachComponent);
    ASSERT_EQ(Comps.size(), 1u);
    EXPECT_EQ(Comps[0]->Pattern, "PAD");
    EXPECT_EQ(ReadStringText(Comps[0]->DesignatorString), "U7");
    EXPECT_EQ(Comps[0]->RefX, 20'000'000);
    EXPECT_EQ(Comps[0]->RefY, 15'000'000);
    EXPECT_EQ(LastPlacedKind, PlacedComponentKind);
    EXPECT_EQ(GetUndoGroupName(GetBoardUndoList()), "Place Component");
    Undo();
    EXPECT_TRUE(All<TComponent>(ForEachComponent).empty());

    // The single form proposes the last pattern and the next designator of that pattern's prefix.
    std::vector<std::string> Proposed;
    Script = TInputScript::Start();
    for (int I = 0; I < 2; ++I) {
        WaitForPrompt();
        // Reads the proposal before OK accepts it, so the vector ends up with the pattern first
        // and the designator second.
        Script->Do([&](HWindow D) { Proposed.push_back(GetDlgItemText(D, 101)); });
        Script->Click(IDOK);
    }
    WaitForPrompt();
    // The last text of the copy; its OK starts the positioning, so the click goes in with it.
    Script->Do([this](HWindow D) {
        PressOk(D);
        Click(30'000'000, 25'000'000);
    });
    WaitForPrompt(); // a further copy: none
    Script->Click(IDCANCEL);
    PostCommand(243);
    Pump();
    FinishPrompts();
    EXPECT_EQ(Proposed, (std::vector<std::string> { "PAD", "?" }));
    ASSERT_EQ(All<TComponent>(ForEachComponent).size(), 1u);
    EXPECT_EQ(All<TComponent>(ForEachComponent)[0]->RefX, 30'000'000);
}

} // namespace
