// The polygon plane commands through the frame: Place Polygon Plane from its menu item (the dialog,
// then the outline clicked on the board) pours the plane in its undo group; a poured plane deleted by
// a click, undone, redone and its board closed frees each record once; Repour asks the options
// dialog and its Cancel keeps the old copper; the plane dialog's split plane, cancel and refused grid;
// Tracks to Fills and the selection's outline from their menu items; the outline that the vertex editor and
// Move Polygon draw on the board in the middle of an edit or a move, and the board once they end.
#include "tests/shell/frame_fixture.h"

#include <deque>

#include "files/file_services.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/designator_lookup.h"
#include "model/factory.h"
#include "model/session_settings.h"
#include "model/settings_records.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "netlist/status_walks.h"
#include "output/gerber/aperture_table.h"
#include "platform/controls.h"
#include "pour/polygon_planes.h"
#include "resources/command_ids.h"
#include "ui/pour/move_polygon.h"
#include "ui/pour/plane_dialogs.h"
#include "ui/pour/polygon_commands.h"
#include "ui/pour/vertex_editor.h"
#include "view/layer_colors.h"
#include "view/redraw.h"
#include "view/view_transform.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int UndoCommand = 99, RedoCommand = 98;
constexpr int SplitPlaneCheck = 110, NetCombo = 172, GridEdit = 407;
constexpr TCoord Mil = 10'000;

class PolygonCommandsTest : public ScriptedFrameTest {
protected:
    void SetUp() override
    {
        ScriptedFrameTest::SetUp();
        View = OpenPixelBoard("PLANE.PCB", ViewLow, Pixel);
        SessionSettings->OnlineDrc = 0;
        SessionSettings->TabPopsDialog = 0;
        SessionSettings->SnapToCentre = 0;
        SessionSettings->TrackWidth = 10 * Mil;
        SetCurrentLayer(TopLayer);
        TDesignRules* R = GetDesignRules();
        R->ArcClearance = R->FillClearance = R->PadClearance = 10 * Mil;
        R->TrackClearance = R->TextClearance = R->ViaClearance = 10 * Mil;
        TPolygonSetup* S = GetPolygonSetup();
        S->GridSize = 20 * Mil;
        S->TrackWidth = 10 * Mil;
        S->HatchHorizontal = S->HatchVertical = S->RemoveDeadCopper = S->PourOverSameNet = 1;
        S->UseFills = S->UseOctagons = 0;
        Gnd = AddNet();
        Gnd->Name = "GND";
        SetMessageBoxResponder([this](MessageBoxKind, const std::string& Text, const std::string&) {
            Boxes.push_back(Text);
            return IDNO;
        });
    }

    // A pad of GND at (X, Y) mil.
    TPad* GndPad(double X, double Y)
    {
        TPad R;
        R.Layer = MultiLayer;
        R.X = TCoord(X * Mil), R.Y = TCoord(Y * Mil);
        R.TopXSize = R.TopYSize = R.MidXSize = R.MidYSize = R.BottomXSize = R.BottomYSize = 60 * Mil;
        R.HoleSize = 30 * Mil;
        TPad* P = AddPad(R);
        P->Net = Gnd;
        return P;
    }

    // A square plane of GND from (200, 200) to (2200, 1800) mil, poured by the engine in its group.
    TPolygon* PouredPlane()
    {
        GndPad(1000, 1000);
        NumberNets();
        GetPolygonSetup()->NetNumber = Gnd->Index;
        std::vector<TOutlinePoint> P { { 200 * Mil, 200 * Mil }, { 2200 * Mil, 200 * Mil }, { 2200 * Mil, 1800 * Mil },
            { 200 * Mil, 1800 * Mil }, { 200 * Mil, 200 * Mil } };
        TPolygon* Plane = PlacePolygonPlane(P, {});
        ClearBoardModified();
        return Plane;
    }

    // The plane and its copper selected and copied, with the reference point on the plane's first corner.
    void CopyPlane(TPolygon* P)
    {
        DeselectAll();
        SelectPrimitive(P);
        ForEachTrack([&](TTrack* T) {
            if (T->Polygon == P)
                SelectPrimitive(T);
        });
        ForEachArc([&](TArc* A) {
            if (A->Polygon == P)
                SelectPrimitive(A);
        });
        PostCommand(Cmd::EditCopy);
        View.Click(P->Vertices[0].X, P->Vertices[0].Y);
        Pump();
    }
    // Pastes on Board with the reference point at (200, Y) mil, and closes the plane options dialog the
    // paste asks with OK: the net entry it showed.
    int PasteWithTheOptions(const TPixelBoard& Board, double Y)
    {
        int Shown = -1;
        Script->WaitFor("SETUP_BACKPLANE");
        Script->Do([&](HWindow D) { Shown = int(SendDlgItemMessage(D, NetCombo, CB_GETCURSEL)); });
        Script->Click(IDOK);
        PostCommand(Cmd::EditPaste);
        Board.MoveTo(200 * Mil, TCoord(Y * Mil));
        Board.Click(200 * Mil, TCoord(Y * Mil));
        Pump();
        return Shown;
    }

    static int OwnedCopper(const TPolygon* P)
    {
        int N = 0;
        ForEachTrack([&](TTrack* T) { N += T->Polygon == P; });
        ForEachArc([&](TArc* A) { N += A->Polygon == P; });
        ForEachFill([&](TFill* F) { N += F->Polygon == P; });
        return N;
    }

    static constexpr TCoord ViewLow = 1'000'000;
    static constexpr TCoord Pixel = 100'000;
    TPixelBoard View;
    TNet* Gnd = nullptr;
    std::vector<std::string> Boxes;
};

// The clicks of the outline, queued when the dialog's OK has the outline entry dispatched (the pick
// loop reads the queue itself; input queued while the dialog runs would go to the dialog's loop).
std::function<void()> OnOutlineEntry;
void QueueOutlineClicks(int Command)
{
    if (Command == PlacePolygonPlaneCommand && OnOutlineEntry)
        std::exchange(OnOutlineEntry, nullptr)();
}

TEST_F(PolygonCommandsTest, PlacePlaneFromItsMenuItemPoursTheOutlineClickedOnTheBoard)
{
    GndPad(1000, 1000);
    Script->WaitFor("SETUP_BACKPLANE");
    Script->Do([](HWindow D) { SendDlgItemMessage(D, NetCombo, CB_SETCURSEL, 1); });
    Script->Click(IDOK);
    OnOutlineEntry = [this] {
        View.Click(200 * Mil, 200 * Mil);
        View.Click(2200 * Mil, 200 * Mil);
        View.Click(2200 * Mil, 1800 * Mil);
        View.Click(200 * Mil, 1800 * Mil);
        View.RightClick();
    };
    SetDispatchObserver(QueueOutlineClicks);
    Run(PlacePolygonPlaneDialogCommand);
    SetDispatchObserver(nullptr);
    TPolygon* P = GetBoardPolygonList(TopLayer);
    ASSERT_NE(P, nullptr);
    EXPECT_EQ(P->Net, Gnd);
    EXPECT_EQ(P->VertexCount, 4);
    EXPECT_GT(OwnedCopper(P), 100);
    EXPECT_EQ(GetUndoGroupName(CurrentBoard->UndoList), "Place Polygon GND");
}

TEST_F(PolygonCommandsTest, DeletedPlaneComesBackWithItsCopperAndTheClosedBoardFreesEachRecordOnce)
{
    TPolygon* P = PouredPlane();
    const int Copper = OwnedCopper(P);
    ASSERT_GT(Copper, 100);
    // A click on the plane's outline, then a right click ends the command.
    PostCommand(DeletePolygonCommand);
    View.Click(200 * Mil, 1000 * Mil);
    View.RightClick();
    Pump();
    EXPECT_EQ(GetBoardPolygonList(TopLayer), nullptr);
    EXPECT_EQ(OwnedCopper(P), 0);
    Run(UndoCommand);
    ASSERT_EQ(GetBoardPolygonList(TopLayer), P);
    EXPECT_EQ(OwnedCopper(P), Copper);
    Run(RedoCommand);
    EXPECT_EQ(GetBoardPolygonList(TopLayer), nullptr);
    Run(UndoCommand);
    Run(RedoCommand);
    // The deleted plane and its copper live in the journal now; closing the board frees them (the
    // sanitizers watch for a record freed twice or left behind).
    SendMessage(static_cast<HWindow>(GetBoardWindow()), WM_CLOSE);
    Pump();
    EXPECT_FALSE(Boxes.empty()) << "the modified board asks to be saved";
}

TEST_F(PolygonCommandsTest, RepourAsksTheOptionsAndUndoRestoresOptionsAndCopper)
{
    TPolygon* P = PouredPlane();
    const int Copper = OwnedCopper(P);
    // The options dialog asked by a repour: a doubled grid pours fewer hatch lines.
    Script->WaitFor("SETUP_BACKPLANE");
    Script->Type(GridEdit, "40");
    Script->Click(IDOK);
    EXPECT_EQ(RepourPolygonWithUndo(P), TRepourResult::Poured);
    EXPECT_EQ(P->GridSize, 40 * Mil);
    const int Coarse = OwnedCopper(P);
    EXPECT_LT(Coarse, Copper);
    EXPECT_EQ(GetUndoGroupName(CurrentBoard->UndoList), "Repour Polygon GND");
    Run(UndoCommand);
    EXPECT_EQ(P->GridSize, 20 * Mil);
    EXPECT_EQ(OwnedCopper(P), Copper);
    Run(RedoCommand);
    EXPECT_EQ(P->GridSize, 40 * Mil);
    EXPECT_EQ(OwnedCopper(P), Coarse);
    // Cancelled: the pour stays as it is, and so do the plane settings the dialog was filled from.
    GetPolygonSetup()->GridSize = 25 * Mil;
    Script->WaitFor("SETUP_BACKPLANE");
    Script->Click(IDCANCEL);
    EXPECT_EQ(RepourPolygonWithUndo(P), TRepourResult::Cancelled);
    EXPECT_TRUE(PlaneOptionsCancelled);
    EXPECT_EQ(OwnedCopper(P), Coarse);
    EXPECT_EQ(GetPolygonSetup()->GridSize, 25 * Mil);
    // The menu command picks the plane by a click; its options here come without the dialog.
    const TPourHooks Saved = PourHooks;
    PourHooks.EditPlaneOptions = [] {
        GetPolygonSetup()->GridSize = 20 * Mil;
        return true;
    };
    PostCommand(RepourPolygonCommand);
    View.Click(200 * Mil, 1000 * Mil);
    View.RightClick();
    Pump();
    PourHooks = Saved;
    EXPECT_EQ(P->GridSize, 20 * Mil);
    EXPECT_EQ(OwnedCopper(P), Copper);
}

TEST_F(PolygonCommandsTest, PastedPlaneIsPouredWhereItLandsInThePastesGroup)
{
    TPolygon* P = PouredPlane();
    const int Copper = OwnedCopper(P);
    // A pad of no net where the pasted copy of the copper would run over it.
    TPad* Other = GndPad(1600, 2800);
    Other->Net = nullptr;
    // A pad of the plane's net where it lands, to which the pasted plane is joined.
    GndPad(1000, 3000);
    // The plane and its copper copied with the reference point on its corner, pasted 2000 mil higher. The
    // paste asks the pasted plane's options, with its net; OK keeps them.
    CopyPlane(P);
    EXPECT_EQ(PasteWithTheOptions(View, 2200), 1) << "the options show the plane's net";
    TPolygon* Pasted = nullptr;
    ForEachPolygon([&](TPolygon* Q) { Pasted = Q != P ? Q : Pasted; });
    ASSERT_NE(Pasted, nullptr);
    EXPECT_EQ(Pasted->Vertices[0].Y, 2200 * Mil);
    EXPECT_EQ(Pasted->Net, Gnd) << "the pasted plane keeps its net";
    const int PastedCopper = OwnedCopper(Pasted);
    EXPECT_GT(PastedCopper, 100);
    int Netless = 0;
    ForEachTrack([&](TTrack* T) { Netless += T->Polygon == Pasted && T->Net != Gnd; });
    EXPECT_EQ(Netless, 0) << "the pasted plane is poured joined to its net";
    // Poured afresh: clear of the pad the copied copper would have run over.
    int OverPad = 0;
    ForEachTrack([&](TTrack* T) {
        const TCoord W = T->Width / 2;
        OverPad += T->Polygon == Pasted && std::min(T->X1, T->X2) - W <= 1630 * Mil
            && std::max(T->X1, T->X2) + W >= 1570 * Mil && std::min(T->Y1, T->Y2) - W <= 2830 * Mil
            && std::max(T->Y1, T->Y2) + W >= 2770 * Mil;
    });
    EXPECT_EQ(OverPad, 0);
    EXPECT_EQ(OwnedCopper(P), Copper) << "the original keeps its copper";
    EXPECT_EQ(GetUndoGroupName(CurrentBoard->UndoList), "Paste");
    // One Undo takes the plane and its copper away; Redo brings both back.
    Run(UndoCommand);
    int Planes = 0;
    ForEachPolygon([&](TPolygon*) { ++Planes; });
    EXPECT_EQ(Planes, 1);
    EXPECT_EQ(OwnedCopper(Pasted), 0);
    EXPECT_EQ(OwnedCopper(P), Copper);
    Run(RedoCommand);
    Planes = 0;
    ForEachPolygon([&](TPolygon*) { ++Planes; });
    EXPECT_EQ(Planes, 2);
    EXPECT_EQ(OwnedCopper(Pasted), PastedCopper);
}

TEST_F(PolygonCommandsTest, PlaneCopiedFromOneBoardTakesTheNetOfItsNameOnTheBoardItIsPastedOn)
{
    TPolygon* P = PouredPlane();
    CopyPlane(P);
    // Another board, with a net of the same name and a pad of it under the plane.
    TPixelBoard Other = OpenPixelBoard("OTHER.PCB", ViewLow, Pixel);
    TNet* OtherGnd = AddNet();
    OtherGnd->Name = "GND";
    GndPad(1000, 1000)->Net = OtherGnd;
    // The plane pasted whose first corner lands at Y mil.
    const auto PastedAt = [](double Y) {
        TPolygon* Found = nullptr;
        ForEachPolygon([&](TPolygon* Q) { Found = Q->Vertices[0].Y == TCoord(Y * Mil) ? Q : Found; });
        return Found;
    };
    EXPECT_EQ(PasteWithTheOptions(Other, 200), 1) << "the options show the net of that name";
    ASSERT_NE(PastedAt(200), nullptr);
    EXPECT_EQ(PastedAt(200)->Net, OtherGnd);
    EXPECT_GT(OwnedCopper(PastedAt(200)), 100);
    // Where no net has its name the pasted plane has none.
    OtherGnd->Name = "VCC";
    EXPECT_EQ(PasteWithTheOptions(Other, 2200), 0) << "No Net";
    ASSERT_NE(PastedAt(2200), nullptr);
    EXPECT_EQ(PastedAt(2200)->Net, nullptr);
    EXPECT_GT(OwnedCopper(PastedAt(2200)), 100);
}

TEST_F(PolygonCommandsTest, PlaneDialogStoresSplitPlanesRefusesAZeroGridAndCancelKeepsTheSetup)
{
    TPolygonSetup* S = GetPolygonSetup();
    // Split Plane clears both hatch flags whatever the boxes show.
    Script->WaitFor("SETUP_BACKPLANE");
    Script->Click(SplitPlaneCheck);
    Script->Click(IDOK);
    EXPECT_TRUE(ExecutePlaneOptionsDialog());
    EXPECT_EQ(S->HatchHorizontal, 0);
    EXPECT_EQ(S->HatchVertical, 0);
    // A grid of 0 is refused with a message and the dialog stays; Cancel then keeps the grid.
    Script->WaitFor("SETUP_BACKPLANE");
    Script->Type(GridEdit, "0");
    Script->Click(IDOK);
    Script->Click(IDCANCEL);
    EXPECT_FALSE(ExecutePlaneOptionsDialog());
    EXPECT_EQ(S->GridSize, 20 * Mil);
    EXPECT_EQ(Boxes, std::vector<std::string> { BadPlaneSettingsText() });
}

TEST_F(PolygonCommandsTest, TracksToFillsAndTheSelectionOutlineRunFromTheirMenuItems)
{
    TTrack R;
    R.Layer = TopLayer;
    R.X1 = 500 * Mil, R.Y1 = 500 * Mil, R.X2 = 900 * Mil, R.Y2 = 500 * Mil, R.Width = 10 * Mil;
    TTrack* T = AddTrack(R);
    SelectPrimitive(T);
    Run(TracksToFillsCommandNumber);
    int Fills = 0;
    ForEachFill([&](TFill* F) {
        ++Fills;
        EXPECT_EQ(F->X1, 500 * Mil);
        EXPECT_EQ(F->Y2 - F->Y1, 10 * Mil);
    });
    EXPECT_EQ(Fills, 1);
    EXPECT_EQ(GetUndoGroupName(CurrentBoard->UndoList), "Tracks to Fills");
    // A selected pad gets a keep-clear ring of the session's track width, and stays selected.
    TPad* Pad = GndPad(1500, 1500);
    SelectPrimitive(Pad);
    Run(ConvertSelectionToOutlineCommand);
    int Rings = 0;
    ForEachArc([&](TArc* A) {
        ++Rings;
        EXPECT_EQ(A->Width, 10 * Mil);
        EXPECT_EQ(A->Net, nullptr);
    });
    EXPECT_EQ(Rings, 1);
    EXPECT_TRUE(IsPrimitiveSelected(Pad));
}

TEST_F(PolygonCommandsTest, MovedPlaneIsRepouredWhereEnterLeavesItAndEscPutsItBack)
{
    TPolygon* P = PouredPlane();
    const int Copper = OwnedCopper(P);
    const TPourHooks Saved = PourHooks;
    PourHooks.EditPlaneOptions = [] { return true; };
    const auto Move = [&](int EndKey) {
        PostCommand(MovePolygonCommand);
        View.Click(200 * Mil, 1000 * Mil);
        View.MoveTo(500 * Mil, 1100 * Mil);
        View.Key(EndKey);
        View.RightClick();
        Pump();
    };
    Move(VK_ESCAPE);
    EXPECT_EQ(P->Vertices[0].X, 200 * Mil);
    EXPECT_EQ(OwnedCopper(P), Copper);
    Move(VK_RETURN);
    PourHooks = Saved;
    EXPECT_EQ(P->Vertices[0].X, 500 * Mil);
    EXPECT_EQ(P->Vertices[0].Y, 300 * Mil);
    EXPECT_EQ(P->X1, 500 * Mil);
    EXPECT_GT(OwnedCopper(P), 100);
    bool Inside = true;
    ForEachTrack([&](TTrack* T) { Inside = Inside && (T->Polygon != P || std::min(T->X1, T->X2) >= 500 * Mil - 1); });
    EXPECT_TRUE(Inside) << "the copper follows the plane";
    EXPECT_EQ(GetUndoGroupName(CurrentBoard->UndoList), "Move Polygon GND");
    Run(UndoCommand);
    EXPECT_EQ(P->Vertices[0].X, 200 * Mil);
    EXPECT_EQ(P->X1, 200 * Mil);
    EXPECT_EQ(OwnedCopper(P), Copper);
    Run(RedoCommand);
    EXPECT_EQ(P->Vertices[0].X, 500 * Mil);
}

TEST_F(PolygonCommandsTest, EditedVerticesAreRepouredAndUndoGivesBackOutlineAndCopper)
{
    TPolygon* P = PouredPlane();
    const int Copper = OwnedCopper(P);
    const TPourHooks Saved = PourHooks;
    PourHooks.EditPlaneOptions = [] { return true; };
    // Delete the top right corner; insert a vertex on the bottom edge and leave it there with Enter;
    // curve the left edge; then Esc ends the edit, and a right click the command.
    PostCommand(EditPolygonVerticesCommand);
    View.Click(200 * Mil, 1000 * Mil);
    View.MoveTo(2100 * Mil, 1700 * Mil);
    View.Key(VK_DELETE);
    View.MoveTo(1200 * Mil, 200 * Mil);
    View.Key(VK_INSERT);
    View.Key(VK_RETURN);
    View.MoveTo(210 * Mil, 1000 * Mil);
    View.Key('A');
    View.Key(VK_ESCAPE);
    View.RightClick();
    Pump();
    PourHooks = Saved;
    // 4 corners less one, one inserted, and the curved edge split into a quarter and a straight run.
    EXPECT_EQ(P->VertexCount, 5);
    int Curved = 0;
    for (int E = 1; E <= P->VertexCount; ++E)
        Curved += P->VertexArcs[std::size_t(E)] != nullptr;
    EXPECT_EQ(Curved, 1);
    EXPECT_EQ(P->Vertices[0].X, P->Vertices[std::size_t(P->VertexCount)].X);
    EXPECT_GT(OwnedCopper(P), 50);
    EXPECT_NE(OwnedCopper(P), Copper);
    EXPECT_EQ(GetUndoGroupName(CurrentBoard->UndoList), "Edit Polygon Vertices GND");
    Run(UndoCommand);
    EXPECT_EQ(P->Vertices[2].X, 2200 * Mil);
    EXPECT_EQ(P->Vertices[2].Y, 1800 * Mil);
    for (int E = 1; E <= P->VertexCount; ++E)
        EXPECT_EQ(P->VertexArcs[std::size_t(E)], nullptr);
    EXPECT_EQ(OwnedCopper(P), Copper);
    Run(RedoCommand);
    EXPECT_EQ(P->VertexCount, 5);
}

TEST_F(PolygonCommandsTest, VertexEditsRefuseATriangleAndTheOutlineLimitAndFlipArcsBack)
{
    TPolygon T;
    T.VertexCount = 3;
    const TVertex Corners[] = { { 0, 0 }, { 1000, 0 }, { 0, 1000 }, { 0, 0 } };
    for (int I = 0; I < 4; ++I)
        T.Vertices[std::size_t(I)] = Corners[I];
    EXPECT_FALSE(DeleteNearestVertex(&T, 1000, 0));
    EXPECT_EQ(T.VertexCount, 3);
    // A on the 45-degree edge: the quarter arc about (B.X, A.Y); again flips it, a third time back.
    ASSERT_TRUE(ArcNearestEdge(&T, 500, 500));
    TArc* A = static_cast<TArc*>(T.VertexArcs[2]);
    ASSERT_NE(A, nullptr);
    EXPECT_EQ(T.VertexCount, 3);
    EXPECT_EQ(A->CenterX, 0);
    EXPECT_EQ(A->CenterY, 0);
    ArcNearestEdge(&T, 500, 500);
    EXPECT_EQ(A->CenterX, 1000);
    EXPECT_EQ(A->CenterY, 1000);
    ArcNearestEdge(&T, 500, 500);
    EXPECT_EQ(A->CenterX, 0);
    EXPECT_EQ(A->CenterY, 0);
    FreeArc(A);
    T.VertexArcs[2] = nullptr;
    // An outline at the limit takes no more vertices.
    T.VertexCount = OutlinePointMax - 1;
    EXPECT_FALSE(InsertVertexAt(&T, 10, 10));
    EXPECT_EQ(T.VertexCount, OutlinePointMax - 1);
}

// Runs checks in the middle of a command's pick loop: the loop paints whatever window asks for it once
// no input waits, so a check queued here runs when the input given before it has been taken.
class TPickProbe : public Window {
public:
    static TPickProbe* Start()
    {
        auto* Probe = new TPickProbe;
        Probe->Create();
        ShowWindow(Probe->Handle(), SW_SHOWNA);
        return Probe;
    }
    static void Stop(TPickProbe*& Probe)
    {
        if (Probe && IsWindow(Probe->Handle()))
            DestroyWindow(Probe->Handle());
        Probe = nullptr;
    }
    void At(std::function<void()> Check)
    {
        Checks.push_back(std::move(Check));
        InvalidateRect(Handle(), nullptr, false);
    }
    bool Done() const { return Checks.empty(); }

private:
    TPickProbe()
        : Window(nullptr, "pick probe")
    {
        Attr.Style = WS_POPUP;
        Attr.X = Attr.Y = 0;
        Attr.W = Attr.H = 4;
    }
    void Paint(HDc, const PaintInfo&) override
    {
        if (Checks.empty())
            return;
        std::function<void()> Check = std::move(Checks.front());
        Checks.pop_front();
        Check();
    }
    std::deque<std::function<void()>> Checks;
};

class PlaneFeedbackTest : public PolygonCommandsTest {
protected:
    void SetUp() override
    {
        PolygonCommandsTest::SetUp();
        Probe = TPickProbe::Start();
        Plane = PouredPlane();
        Copper = OwnedCopper(Plane);
        SavedHooks = PourHooks;
        PourHooks.EditPlaneOptions = [] { return true; };
        Selection = GetLayerColor(SelectionSlot);
        Pump();
        Before = ClientPixels(View.Window);
    }
    void TearDown() override
    {
        PourHooks = SavedHooks;
        EXPECT_TRUE(Probe->Done()) << "a check did not run";
        TPickProbe::Stop(Probe);
        PolygonCommandsTest::TearDown();
    }

    // The client pixel of a board point in mil.
    static std::pair<std::int32_t, std::int32_t> ScreenPoint(double X, double Y)
    {
        std::int32_t SX = std::int32_t(X * Mil), SY = std::int32_t(Y * Mil);
        BoardToScreenPoint(SX, SY);
        return { SX, SY };
    }
    // The pixel at a board point, and whether Colour is among it and its eight neighbours (a thin diagonal
    // or curve may pass a pixel beside the exact point).
    ColorRef PixelAt(double X, double Y) const
    {
        const auto [SX, SY] = ScreenPoint(X, Y);
        return GetWindowPixel(View.Window, SX, SY);
    }
    bool ShowsNear(double X, double Y, ColorRef Colour) const
    {
        const auto [SX, SY] = ScreenPoint(X, Y);
        for (int DY = -1; DY <= 1; ++DY)
            for (int DX = -1; DX <= 1; ++DX)
                if (GetWindowPixel(View.Window, SX + DX, SY + DY) == Colour)
                    return true;
        return false;
    }
    bool ShowsOutline(double X, double Y) const { return ShowsNear(X, Y, Selection); }
    // Gives each stage's input and checks the board once it has been taken, in the middle of the command;
    // the next stage's input is given only then (a repaint hands the pointer moves waiting in the queue to
    // the window, not to the command's pick loop, and drops waiting key releases). EndKey ends the edit or
    // the move, and a right click then the command.
    struct TStage {
        std::function<void()> Input, Check;
    };
    void RunStages(std::vector<TStage> Stages, int EndKey)
    {
        std::size_t Next = 0;
        std::function<void()> Give = [&] {
            if (Next == Stages.size()) {
                // The right click that ends the command comes only after the key has ended the edit, so
                // that the pointer it moves does not move the plane first.
                View.Key(EndKey);
                Probe->At([this] { View.RightClick(); });
                return;
            }
            TStage& S = Stages[Next++];
            S.Input();
            Probe->At([&S, &Give] {
                S.Check();
                Give();
            });
        };
        Give();
        Pump();
        EXPECT_EQ(Next, Stages.size()) << "the command ended before every stage was checked";
    }
    // A repaint of the whole board in the middle of a command, as when its window is uncovered.
    static void RepaintMidway() { RefreshBoardWindow(); }
    // Whether the pixel at a board point differs from what the window showed before the command.
    bool ChangedAt(double X, double Y) const
    {
        const auto [SX, SY] = ScreenPoint(X, Y);
        Rect Client;
        GetClientRect(View.Window, Client);
        return GetWindowPixel(View.Window, SX, SY) != Before[std::size_t(SY * Client.Width() + SX)];
    }
    // The window shows what a repaint of the board shows: nothing of a command's image is left.
    void ExpectRepainted(const char* After)
    {
        const std::vector<ColorRef> Shown = ClientPixels(View.Window);
        RefreshBoardWindow();
        const std::vector<ColorRef> Repainted = ClientPixels(View.Window);
        Rect Client;
        GetClientRect(View.Window, Client);
        int Differ = 0;
        std::string First;
        for (std::size_t I = 0; I < Shown.size(); ++I)
            if (Shown[I] != Repainted[I] && Differ++ < 5)
                First += " (" + std::to_string(I % std::size_t(Client.Width())) + ", "
                    + std::to_string(I / std::size_t(Client.Width())) + ")";
        EXPECT_EQ(Differ, 0) << "after " << After << ", pixels that differ from a repaint of the board:" << First;
    }

    TPickProbe* Probe = nullptr;
    TPolygon* Plane = nullptr;
    int Copper = 0;
    TPourHooks SavedHooks;
    ColorRef Selection = 0;
    std::vector<ColorRef> Before;
};

TEST_F(PlaneFeedbackTest, MovedPlanesImageFollowsTheCursorThroughARepaintAndIsGoneOnceTheMoveEnds)
{
    // The plane picked on its left edge and carried 300 mil right and 100 mil up: its top edge runs at 1900
    // mil now and its right edge at 2500 mil. The cursor's own row and column (1100, 500) are not looked at.
    const auto ImageAtTheNewPlace = [&] {
        for (const auto& [X, Y] :
            { std::pair { 1000.0, 1900.0 }, { 1500.0, 1900.0 }, { 2500.0, 700.0 }, { 2500.0, 1500.0 } })
            EXPECT_TRUE(ChangedAt(X, Y)) << "no image at " << X << ", " << Y;
        // Where the image was first drawn it has been taken away again.
        for (const auto& [X, Y] : { std::pair { 1000.0, 1800.0 }, { 2200.0, 700.0 } })
            EXPECT_FALSE(ChangedAt(X, Y)) << "image left at " << X << ", " << Y;
    };
    const auto Move = [&](int EndKey) {
        RunStages({ { [&] {
                         PostCommand(MovePolygonCommand);
                         View.Click(200 * Mil, 1000 * Mil);
                         View.MoveTo(500 * Mil, 1100 * Mil);
                     },
                        ImageAtTheNewPlace },
                      // A repaint in the middle of the move (the window uncovered) draws the image again.
                      { [] {},
                          [&] {
                              RepaintMidway();
                              ImageAtTheNewPlace();
                          } } },
            EndKey);
    };
    Move(VK_ESCAPE);
    EXPECT_EQ(Plane->Vertices[0].X, 200 * Mil);
    EXPECT_TRUE(ClientPixels(View.Window) == Before) << "Esc leaves the board as it was shown";
    Move(VK_RETURN);
    EXPECT_EQ(Plane->Vertices[0].X, 500 * Mil);
    ExpectRepainted("the move");
    EXPECT_EQ(PixelAt(1000, 1900), GetLayerColor(TopLayer)) << "the plane's boundary is poured where it landed";
    Run(UndoCommand);
    EXPECT_EQ(Plane->Vertices[0].X, 200 * Mil);
    EXPECT_EQ(OwnedCopper(Plane), Copper);
    // (Undo hides and shows each record as it goes, so the board is painted again before it is compared.)
    RefreshBoardWindow();
    EXPECT_TRUE(ClientPixels(View.Window) == Before) << "the plane is painted where it was";
    Run(RedoCommand);
    EXPECT_EQ(Plane->Vertices[0].X, 500 * Mil);
}

TEST_F(PlaneFeedbackTest, VertexEditorShowsTheOutlineAsVerticesAreInsertedDraggedDeletedAndCurved)
{
    // The new vertex's two edges follow the cursor; the bottom edge they were cut from is hidden (until a
    // repaint draws the outline as it was before the drag again, the image on top).
    const auto Dragging = [&](bool Repainted) {
        EXPECT_TRUE(ChangedAt(700, 290) || ChangedAt(700, 300) || ChangedAt(700, 310)) << "the edge to the vertex";
        if (!Repainted)
            EXPECT_EQ(PixelAt(1600, 200), GetLayerColor(BackgroundSlot)) << "the edge it came from is hidden";
        EXPECT_TRUE(ShowsOutline(200, 1500)) << "the rest of the outline stays";
    };
    RunStages(
        {
            // The outline in the selection colour from the start, and again after a repaint.
            { [&] {
                 PostCommand(EditPolygonVerticesCommand);
                 View.Click(200 * Mil, 1000 * Mil);
                 View.MoveTo(1200 * Mil, 600 * Mil);
             },
                [&] {
                    EXPECT_TRUE(ShowsOutline(200, 1500));
                    EXPECT_TRUE(ShowsOutline(1500, 1800));
                    RepaintMidway();
                    EXPECT_TRUE(ShowsOutline(200, 1500)) << "a repaint draws the outline again";
                } },
            // Insert on the bottom edge and drag the new vertex 200 mil up, through a repaint.
            { [&] {
                 View.MoveTo(1200 * Mil, 200 * Mil);
                 View.Key(VK_INSERT);
                 View.MoveTo(1200 * Mil, 400 * Mil);
             },
                [&] { Dragging(false); } },
            { [] {},
                [&] {
                    RepaintMidway();
                    Dragging(true);
                } },
            // Enter leaves the vertex there, and the outline is drawn with it.
            { [&] { View.Key(VK_RETURN); },
                [&] {
                    EXPECT_TRUE(ShowsOutline(700, 300));
                    EXPECT_FALSE(ShowsOutline(1600, 200));
                } },
            // Delete the top right corner: the edge that replaces its two runs across the plane.
            { [&] {
                 View.MoveTo(2100 * Mil, 1700 * Mil);
                 View.Key(VK_DELETE);
             },
                [&] {
                    EXPECT_TRUE(ShowsOutline(1200, 1000));
                    EXPECT_FALSE(ShowsOutline(1800, 1800));
                    EXPECT_FALSE(ShowsOutline(2200, 1000));
                } },
            // Curve the left edge: a quarter circle about (1000, 1800) from its top to (1000, 1000), then
            // straight on to its bottom.
            { [&] {
                 View.MoveTo(230 * Mil, 1000 * Mil);
                 View.Key('A');
             },
                [&] {
                    const double R = 800, C = std::sqrt(0.5);
                    EXPECT_TRUE(ShowsOutline(1000 - R * C, 1800 - R * C));
                    EXPECT_TRUE(ShowsOutline(600, 600));
                    EXPECT_FALSE(ShowsOutline(200, 1500));
                } },
        },
        VK_ESCAPE);
    EXPECT_EQ(Plane->VertexCount, 5);
    // The outline is gone with the edit and the board shows the new pour.
    ExpectRepainted("the edit");
    for (const auto& [X, Y] : { std::pair { 700.0, 300.0 }, { 1200.0, 1000.0 }, { 600.0, 600.0 } })
        EXPECT_NE(PixelAt(X, Y), Selection) << X << ", " << Y;
    Run(UndoCommand);
    EXPECT_EQ(Plane->VertexCount, 4);
    EXPECT_EQ(OwnedCopper(Plane), Copper);
    RefreshBoardWindow();
    EXPECT_TRUE(ClientPixels(View.Window) == Before) << "the plane is painted as it was";
    Run(RedoCommand);
    EXPECT_EQ(Plane->VertexCount, 5);
}

// The draw commands of a photoplot file.
int PlotDraws(const std::filesystem::path& File)
{
    std::ifstream In(File);
    int N = 0;
    for (std::string Line; std::getline(In, Line);)
        N += Line.find("D01") != std::string::npos;
    return N;
}

TEST_F(PolygonCommandsTest, PlaneOfALoadedBoardSavedWithoutCopperPlotsOnceRepoured)
{
    // A board whose plane was saved as an outline alone.
    GndPad(1000, 1000);
    TPolygon* Plane = nullptr;
    AllocPolygonRecord(Plane);
    Plane->Layer = TopLayer;
    Plane->Net = Gnd;
    Plane->GridSize = 20 * Mil, Plane->TrackWidth = 10 * Mil;
    Plane->HatchHorizontal = Plane->HatchVertical = Plane->RemoveDeadCopper = Plane->PourOverSameNet = 1;
    const TVertex Corners[] = { { 200 * Mil, 200 * Mil }, { 2200 * Mil, 200 * Mil }, { 2200 * Mil, 1800 * Mil },
        { 200 * Mil, 1800 * Mil }, { 200 * Mil, 200 * Mil } };
    for (int I = 0; I < 5; ++I)
        Plane->Vertices[std::size_t(I)] = Corners[I];
    Plane->VertexCount = 4;
    InsertPolygon(Plane);
    const std::string Saved = (Home / "PLANES.PCB").string();
    ASSERT_TRUE(SaveBoardFile(Saved, bsf_Text));
    // The board window's own board emptied, then the file read back into it.
    ForEachPad([](TPad* Pad) { UnlinkPad(Pad), FreePad(Pad); });
    UnlinkPolygon(Plane);
    FreePolygon(Plane);
    bool ViewRestored = false;
    ASSERT_EQ(LoadBoardFile(Saved, ViewRestored), lr_Loaded);
    CurrentBoard->Title = (Home / "LOADED.PCB").string();
    Rect Client;
    GetClientRect(View.Window, Client);
    SetBoardZoom(1.0 / double(Pixel));
    SetBoardOrigin(0, 0);
    SetBoardViewArea(ViewLow, ViewLow, ViewLow + Client.Width() * Pixel, ViewLow + View.Height * Pixel);
    SetSnapGrid(double(Pixel));
    TArtworkOptions& A = *GetArtworkOptions();
    A.PlotLayers.fill(0);
    A.PlotLayers[TopLayer] = 1;
    GetGerberOptions()->EmbeddedApertures = 1;
    const auto Plot = [&](const std::string& Name) {
        ClearApertureTable();
        PostCommand(67);
        Pump();
        Script->WaitFor("GET_SAVE_AS_FILENAME");
        Script->Type(100, (Home / Name).string());
        Script->Click(IDOK);
        Run(221);
        return PlotDraws(Home / (Name + ".GTL"));
    };
    // The pen plot's composite on the top layer's pen into a file: its pen-down strokes.
    GetPrintPlotOptions()->CompositePlotLayers.fill(0);
    GetPrintPlotOptions()->CompositePlotLayers[TopLayer] = 1;
    const auto PenPlot = [&](const std::string& Name) {
        Script->WaitFor("SETUP_PLOTTER_COMPOSITE");
        Script->Do([](HWindow D) { SendDlgItemMessage(D, 101, CB_SETCURSEL, 4); });
        Script->Click(IDOK);
        Script->WaitFor("GET_SAVE_AS_FILENAME");
        Script->Type(100, (Home / Name).string());
        Script->Click(IDOK);
        Run(501);
        std::ifstream In(Home / (Name + ".PLT"));
        const std::string Text((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
        int Strokes = 0;
        for (std::size_t At = Text.find("PD"); At != std::string::npos; At = Text.find("PD", At + 2))
            ++Strokes;
        return Strokes;
    };
    // The final artwork printed to PostScript: the width of what Ghostscript finds drawn, in points.
    TPrintPlotOptions& O = *GetPrintPlotOptions();
    O.PrintScale = O.PrintXCorrect = O.PrintYCorrect = 1.0;
    O.PrintScaleToFit = 0;
    O.PrintBatchType = 0;
    const auto PrintedWidth = [&](const std::string& Name) {
        Script->WaitFor("SETUP_PRINTER_FINAL");
        Script->Do([](HWindow D) { SetDlgItemCurSel(D, 999, FindDlgItemString(D, 999, "PostScript File on ")); });
        Script->Click(IDOK);
        Script->WaitFor("GET_SAVE_AS_FILENAME");
        Script->Type(100, (Home / Name).string());
        Script->Click(IDOK);
        Run(504);
        const std::string File = (Home / (Name + ".PS")).string(), Out = File + ".bbox";
        const std::string Command
            = "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=bbox '" + File + "' >/dev/null 2>'" + Out + "'";
        if (std::system(Command.c_str()) != 0)
            return -1.0;
        std::ifstream In(Out);
        const std::regex Hi(R"(%%HiResBoundingBox: ([-0-9.]+) [-0-9.]+ ([-0-9.]+))");
        std::smatch Match;
        for (std::string Line; std::getline(In, Line);)
            if (std::regex_search(Line, Match, Hi))
                return std::stod(Match[2]) - std::stod(Match[1]);
        return 0.0;
    };
    const bool Ghostscript = std::system("command -v gs >/dev/null 2>&1") == 0;
    const int StrokesBefore = PenPlot("bare");
    const double WidthBefore = Ghostscript ? PrintedWidth("bare") : 0;
    const int Before = Plot("bare");
    TPolygon* P = GetBoardPolygonList(TopLayer);
    ASSERT_NE(P, nullptr);
    EXPECT_EQ(OwnedCopper(P), 0);
    // Repour from its menu item with the plane's own options.
    const TPourHooks SavedHooks = PourHooks;
    PourHooks.EditPlaneOptions = [] { return true; };
    PostCommand(RepourPolygonCommand);
    View.Click(200 * Mil, 1000 * Mil);
    View.RightClick();
    Pump();
    PourHooks = SavedHooks;
    EXPECT_GT(OwnedCopper(P), 100);
    EXPECT_GT(Plot("poured"), Before + 100);
    EXPECT_GT(PenPlot("poured"), StrokesBefore + 100);
    if (Ghostscript) {
        // Only the pad (60 mil, 4.3 points) before; the 2000 mil wide plane (144 points) after.
        EXPECT_LT(WidthBefore, 10);
        EXPECT_NEAR(PrintedWidth("poured"), 144, 3);
    }
    ClearApertureTable();
}

} // namespace
