// The selection commands through the frame: area selection by two clicks (inside, outside, the
// current layer with Shift), layer, free primitives, everything, hole size, the toggles by kind and
// Shift+click, with the clearing that "Extend Selection" decides and Undo giving the old selection.
#include "tests/shell/frame_fixture.h"
#include "tests/shell/input_script.h"

#include "edit/selection_commands.h"
#include "model/containers.h"
#include "model/extents.h"
#include "model/factory.h"
#include "model/primitive_access.h"
#include "model/session_settings.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "netlist/status_walks.h"
#include "platform/input.h"
#include "view/view_transform.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Builds a small board with known objects, runs selection commands on it and compares the names of
// the selected objects with the expected set. Objects maps each name to its object and Selected
// turns the selection marks back into names, so a check also catches an object that should have
// stayed unselected. An object that a test adds must be entered in Objects to be seen. Commands
// and clicks are queued together and Pump runs them; the results are read afterwards.
constexpr TCoord ViewLow = 1'000'000;
constexpr TCoord Pixel = 100'000;

class SelectionCommandsTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        View = OpenPixelBoard("SELECT.PCB", ViewLow, Pixel); // one pixel is 10 mil
        Board = View.Board;
        Window = View.Window;
        Height = View.Height;
        // These settings are shared and change what the commands do, so each test starts from
        // fixed values. With DeselectBeforeSelecting at 0 a new selection adds to the old one.
        SessionSettings->NearestComponent = 0;
        SessionSettings->DeselectBeforeSelecting = 0;
        SkipHiddenPrimitives = true;
        SetCurrentLayer(TopLayer);
        // Comes after the board is open, since the objects are added to it.
        MakeBoard();
    }
    void TearDown() override
    {
        // This global outlives the test, so it is switched back before the base is torn down.
        SkipHiddenPrimitives = false;
        FrameTest::TearDown();
    }

    void MakeBoard()
    {
        TTrack T;
        T.Layer = TopLayer, T.X1 = 5'000'000, T.Y1 = 5'000'000, T.X2 = 10'000'000, T.Y2 = 5'000'000;
        T.Width = 200'000;
        Objects["track"] = AddTrack(T);
        // T is reused, so this track keeps the layer and width of the first. It runs from X
        // 8,000,000 to 14,000,000, which puts one end inside the test area, ending at 11,000,000,
        // and one outside.
        T.X1 = 8'000'000, T.Y1 = 10'000'000, T.X2 = 14'000'000, T.Y2 = 10'000'000;
        Objects["straddling track"] = AddTrack(T);
        TVia V;
        V.X = 15'000'000, V.Y = 5'000'000, V.Diameter = 600'000, V.HoleSize = 300'000;
        Objects["via"] = AddVia(V);
        TPad P;
        P.Layer = MultiLayer, P.X = 20'000'000, P.Y = 5'000'000, P.TopXSize = P.TopYSize = 600'000;
        P.MidXSize = P.MidYSize = P.BottomXSize = P.BottomYSize = 600'000, P.HoleSize = 300'000, P.Designator = "1";
        Objects["pad"] = AddPad(P);
        TArc A;
        A.Layer = TopLayer, A.CenterX = 25'000'000, A.CenterY = 8'000'000, A.Radius = 2'000'000, A.StartAngle = 0;
        A.EndAngle = 90, A.Width = 100'000;
        TArc* Arc = AddArc(A);
        // The end points follow from centre, radius and angles: 0 degrees gives (27,000,000,
        // 8,000,000) and 90 degrees gives (25,000,000, 10,000,000). The second is the point
        // clicked later to pick the arc.
        UpdateArcEndPoints(Arc);
        Objects["arc"] = Arc;
        TFill F;
        F.Layer = BottomLayer, F.X1 = 30'000'000, F.Y1 = 5'000'000, F.X2 = 33'000'000, F.Y2 = 7'000'000;
        Objects["fill"] = AddFill(F);
        TStringPrim S;
        S.Layer = TopOverlayLayer, S.X = 5'000'000, S.Y = 20'000'000, S.Height = 600'000, S.Text = "LABEL";
        TStringPrim* Str = AddString(S);
        // Text and height are set directly, so the string's box has to be worked out before
        // anything picks or measures it.
        UpdateStringExtents(Str);
        Objects["string"] = Str;
        MakeComponent();
    }

    // Two pads around (20,000, 20,000) mil tenths, the designator above the left one.
    void MakeComponent()
    {
        const TCoord X = 20'000'000, Y = 20'000'000;
        TComponent C;
        C.Layer = TopLayer, C.RefX = X, C.RefY = Y, C.Pattern = "AXIAL", C.DesignatorShown = 1, C.CommentShown = 0;
        // Added before its strings and pads, because each of them needs the pointer to its owner.
        Comp = AddComponent(C);
        TStringPrim D;
        D.Layer = TopOverlayLayer, D.Text = "U1", D.X = X - 2'000'000, D.Y = Y + 1'000'000, D.Height = 600'000;
        D.Component = Comp;
        Comp->DesignatorString = NewString(D);
        // D is reused for the comment: empty text, higher up, and not shown. It is not entered in
        // Objects, so no expected set mentions it.
        D.Text = "", D.Y = Y + 2'000'000;
        Comp->CommentString = NewString(D);
        for (int I = 0; I < 2; ++I) {
            TPad P;
            P.Layer = MultiLayer, P.X = X + (I ? 2'000'000 : -2'000'000), P.Y = Y, P.HoleSize = 300'000;
            P.TopXSize = P.TopYSize = P.MidXSize = P.MidYSize = P.BottomXSize = P.BottomYSize = 600'000;
            P.Designator = std::to_string(I + 1), P.Component = Comp;
            InsertComponentPad(NewPad(P), Comp);
        }
        UpdateStringExtents(Comp->DesignatorString);
        UpdateStringExtents(Comp->CommentString);
        // Run last, when the pads and strings are attached and the string boxes are known.
        UpdateComponentExtents(Comp);
        Objects["component"] = Comp;
        // The head of the pad list stands for both pads; the other one is not checked.
        Objects["component pad"] = Comp->PadList;
        Objects["designator"] = Comp->DesignatorString;
    }

    // The names of the selected objects.
    std::set<std::string> Selected() const
    {
        std::set<std::string> Names;
        for (const auto& [Name, P] : Objects)
            if (IsPrimitiveSelected(P))
                Names.insert(Name);
        return Names;
    }

    void Click(TCoord X, TCoord Y) { View.Click(X, Y); }
    void Cancel() { View.RightClick(); }
    // For commands that need no clicks; on return the command has run.
    void Run(int Command)
    {
        PostCommand(Command);
        Pump();
    }
    // The command, then the two corners; Shift held over the second click when asked.
    void RunArea(int Command, TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, bool Shift = false)
    {
        PostCommand(Command);
        Click(X1, Y1);
        // Pressed after the first click and released only once Pump has handled the second, so the
        // key is down when the area is completed.
        if (Shift)
            SimulateKey(Window, VK_SHIFT, true);
        Click(X2, Y2);
        Pump();
        if (Shift)
            SimulateKey(Window, VK_SHIFT, false);
        Pump();
    }
    // All the points belong to a single run of the command, and the right click at the end leaves
    // its pick loop.
    void RunPicking(int Command, std::vector<std::pair<TCoord, TCoord>> Points)
    {
        PostCommand(Command);
        for (auto [X, Y] : Points)
            Click(X, Y);
        Cancel();
        Pump();
    }
    void Undo() { Run(99); }

    TBoardWindow* Board = nullptr;
    TPixelBoard View;
    HWindow Window = 0;
    int Height = 0;
    TComponent* Comp = nullptr;
    // The pointers are borrowed from the board. Tests cast them back to the concrete type when
    // they change a field.
    std::map<std::string, TPrimitive*> Objects;
};

using Names = std::set<std::string>;

// Expected is the whole selection, so an extra object fails a case as much as a missing one.
struct AreaCase {
    const char* Name;
    int Command;
    bool Shift;
    TLayer Layer;
    Names Expected;
};

// The area around the first track, reaching one end of the straddling track.
constexpr TCoord AX1 = 4'000'000, AY1 = 4'000'000, AX2 = 11'000'000, AY2 = 11'000'000;
// The whole view.
constexpr TCoord WX1 = 2'000'000, WY1 = 2'000'000, WX2 = 40'000'000, WY2 = 30'000'000;

TEST_F(SelectionCommandsTest, AreaSelectionFollowsTheInsideOutsideAndLayerRules)
{
    const Names Everything { "track", "straddling track", "via", "pad", "arc", "fill", "string", "component",
        "component pad", "designator" };
    // The straddling track has X 8,000,000 inside the area and X 14,000,000 outside, so neither
    // the inside nor the outside command takes it.
    const AreaCase Cases[] = {
        { "inside: both ends of a track must lie in the area", 32, false, TopLayer, { "track" } },
        { "outside: neither end may lie in it", 33, false, TopLayer,
            { "via", "pad", "arc", "fill", "string", "component", "component pad", "designator" } },
        // Shift on the top layer: no via, no multi-layer pad, and a component none of whose
        // primitives are on the layer stays unselected.
        { "inside on the current layer", 32, true, TopLayer, { "track", "straddling track", "arc" } },
        { "inside on the bottom layer", 32, true, BottomLayer, { "fill" } },
        { "inside on the multi-layer is every layer", 32, true, MultiLayer, Everything },
    };
    for (const AreaCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Selections add up under the settings of the fixture, so each case has to start from
        // none.
        DeselectAll();
        SetCurrentLayer(C.Layer);
        // The Shift cases use the whole view, so that only the layer decides what is selected.
        const bool Whole = C.Shift;
        if (Whole)
            RunArea(C.Command, WX1, WY1, WX2, WY2, true);
        else
            RunArea(C.Command, AX1, AY1, AX2, AY2);
        EXPECT_EQ(Selected(), C.Expected);
    }
}

TEST_F(SelectionCommandsTest, DeselectAreaClearsOnlyWhatMatchesAndPolygonMarks)
{
    // Its box, 5 to 9 million across and 6 to 9 million up, lies wholly within the test area, so
    // the inside command has to reach it.
    auto* Poly = new TPolygon;
    Poly->Layer = TopLayer, Poly->X1 = 5'000'000, Poly->Y1 = 6'000'000, Poly->X2 = 9'000'000, Poly->Y2 = 9'000'000;
    ASSERT_TRUE(InsertPolygon(Poly));
    Objects["polygon"] = Poly;
    Run(34);
    // Confirms that everything, the polygon included, is selected, so the marks missing later were
    // cleared by the area commands.
    EXPECT_EQ(Selected().size(), Objects.size());
    RunArea(43, AX1, AY1, AX2, AY2);
    EXPECT_FALSE(IsPrimitiveSelected(Objects["track"]));
    EXPECT_FALSE(IsPrimitiveSelected(Poly)) << "de-select inside clears the polygon's mark";
    EXPECT_TRUE(IsPrimitiveSelected(Objects["straddling track"]));
    EXPECT_TRUE(IsPrimitiveSelected(Objects["via"]));
    // Clears what lies outside. Inside objects went with the command before, so only the
    // straddling track is left: with one end on each side it matches neither.
    RunArea(44, AX1, AY1, AX2, AY2);
    EXPECT_EQ(Selected(), (Names { "straddling track" }));
}

TEST_F(SelectionCommandsTest, ClearingFirstIsNotUndoneTheNewSelectionIs)
{
    // With clearing on, the pad is lost for good: the undo takes back the track but does not
    // return the pad. With clearing off, the pad is there before, after and after the undo.
    struct {
        const char* Name;
        bool Extend;
        Names Before, After, AfterUndo;
    } Cases[] = {
        { "Extend Selection off clears first", false, { "pad" }, { "track" }, {} },
        { "Extend Selection on adds", true, { "pad" }, { "pad", "track" }, { "pad" } },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        DeselectAll();
        // The setting is the reverse of the option: extending means not deselecting first.
        SessionSettings->DeselectBeforeSelecting = C.Extend ? 0 : 1;
        // Selected directly and not by a command, so the next Undo concerns the area selection
        // alone.
        for (const std::string& N : C.Before)
            SelectPrimitive(Objects[N]);
        RunArea(32, AX1, AY1, AX2, AY2);
        EXPECT_EQ(Selected(), C.After);
        EXPECT_EQ(GetUndoGroupName(GetBoardUndoList()), "Select Area");
        Undo();
        EXPECT_EQ(Selected(), C.AfterUndo);
    }
}

TEST_F(SelectionCommandsTest, LayerFreeAndAllFollowTheirRules)
{
    struct {
        const char* Name;
        int Command;
        TLayer Layer;
        bool BottomVisible;
        Names Expected;
    } Cases[] = {
        { "all on the top layer: its free copper", 35, TopLayer, true, { "track", "straddling track", "arc" } },
        { "all on the bottom layer", 35, BottomLayer, true, { "fill" } },
        { "all on the multi-layer: through vias and pads", 35, MultiLayer, true, { "via", "pad" } },
        { "all on the overlay: free strings only", 35, TopOverlayLayer, true, { "string" } },
        { "free prims skip component primitives", 31, TopLayer, true,
            { "track", "straddling track", "via", "pad", "arc", "fill", "string" } },
        { "free prims skip an invisible layer", 31, TopLayer, false,
            { "track", "straddling track", "via", "pad", "arc", "string" } },
        { "all selects the hidden too", 34, TopLayer, false,
            { "track", "straddling track", "via", "pad", "arc", "fill", "string", "component", "component pad",
                "designator" } },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        DeselectAll();
        SetCurrentLayer(C.Layer);
        // The fill is the one object on the bottom layer, so hiding that layer shows in the fill
        // alone: free primitives leave it out, while select all still takes it.
        SetLayerVisible(BottomLayer, C.BottomVisible);
        Run(C.Command);
        EXPECT_EQ(Selected(), C.Expected);
        Undo();
        EXPECT_EQ(Selected(), Names {}) << "one undo step";
    }
    // The last case left the layer hidden.
    SetLayerVisible(BottomLayer, true);
    // Each de-select command is its select command plus 11. The current layer is still TopLayer
    // from the last case, so command 35 finds copper to select.
    struct {
        int Select, Deselect;
    } Pairs[] = { { 35, 46 }, { 31, 42 }, { 34, 45 } };
    for (auto [Select, Deselect] : Pairs) {
        SCOPED_TRACE(Select);
        DeselectAll();
        Run(Select);
        EXPECT_FALSE(Selected().empty());
        Run(Deselect);
        EXPECT_EQ(Selected(), Names {});
        Undo();
        EXPECT_FALSE(Selected().empty()) << "undo of the de-select gives the selection back";
    }
}

TEST_F(SelectionCommandsTest, TogglesByKindAndShiftClick)
{
    // The first two points lie on the two tracks; the third is on empty board and must change
    // nothing.
    RunPicking(527, { { 7'000'000, 5'000'000 }, { 11'000'000, 10'000'000 }, { 30'000'000, 30'000'000 } });
    EXPECT_EQ(Selected(), (Names { "track", "straddling track" }));
    RunPicking(527, { { 7'000'000, 5'000'000 } });
    EXPECT_EQ(Selected(), (Names { "straddling track" })) << "a second toggle deselects";
    // Reverses the second run only, which brings the first track back. The next Undo reverses both
    // toggles of the first run together.
    Undo();
    EXPECT_EQ(Selected(), (Names { "track", "straddling track" }));
    Undo();
    EXPECT_EQ(Selected(), Names {}) << "all toggles of one run are one undo step";

    // The point is the component's reference, midway between its pads at X 18 and 22 million, and
    // the toggle takes the parts along with the component.
    RunPicking(522, { { 20'000'000, 20'000'000 } });
    EXPECT_EQ(Selected(), (Names { "component", "component pad", "designator" }));
    DeselectAll();

    // Each point lies on its object: the arc at its 90 degree end, the fill inside its corners,
    // the string just inside its lower left, the pad and the via at their centres.
    struct {
        int Command;
        TLayer Layer;
        TCoord X, Y;
        const char* Expected;
    } Kinds[] = { { 521, TopLayer, 25'000'000, 10'000'000, "arc" }, { 523, BottomLayer, 31'000'000, 6'000'000, "fill" },
        { 524, TopLayer, 20'000'000, 5'000'000, "pad" }, { 526, TopOverlayLayer, 5'100'000, 20'100'000, "string" },
        { 528, TopLayer, 15'000'000, 5'000'000, "via" } };
    for (const auto& K : Kinds) {
        SCOPED_TRACE(K.Expected);
        // Set before the pick so that the current layer suits the object; the pad and the via are
        // picked from the top layer.
        SetCurrentLayer(K.Layer);
        DeselectAll();
        RunPicking(K.Command, { { K.X, K.Y } });
        EXPECT_EQ(Selected(), (Names { K.Expected }));
    }

    DeselectAll();
    SetCurrentLayer(TopLayer);
    // The message is built by hand because the Click helper passes no Shift flag. The via falls on
    // column 140 and 40 rows up from Height, since window rows count downwards.
    const int PX = static_cast<int>((15'000'000 - ViewLow) / Pixel);
    const int PY = Height - static_cast<int>((5'000'000 - ViewLow) / Pixel);
    // Puts the cursor over the via before the button goes down.
    SimulateMouse(Window, WM_MOUSEMOVE, PX, PY);
    SimulateMouse(Window, WM_LBUTTONDOWN, PX, PY, MK_SHIFT);
    SimulateMouse(Window, WM_LBUTTONUP, PX, PY, MK_SHIFT);
    Pump();
    EXPECT_EQ(Selected(), (Names { "via" })) << "Shift+click toggles the item under the cursor";
}

TEST_F(SelectionCommandsTest, TogglePolygonTakesItsPoursAndUndoesAlone)
{
    auto* Poly = new TPolygon;
    Poly->Layer = TopLayer, Poly->X1 = 3'000'000, Poly->Y1 = 3'000'000, Poly->X2 = 12'000'000;
    // The four corners are stored from index 0, without repeating the first at the end.
    Poly->Y2 = 12'000'000, Poly->VertexCount = 4;
    Poly->Vertices[0].X = 3'000'000, Poly->Vertices[0].Y = 3'000'000;
    Poly->Vertices[1].X = 12'000'000, Poly->Vertices[1].Y = 3'000'000;
    Poly->Vertices[2].X = 12'000'000, Poly->Vertices[2].Y = 12'000'000;
    Poly->Vertices[3].X = 3'000'000, Poly->Vertices[3].Y = 12'000'000;
    ASSERT_TRUE(InsertPolygon(Poly));
    Objects["polygon"] = Poly;
    // This pointer alone makes the track a pour of the polygon. The straddling track also reaches
    // into the outline but has no such link, so it stays unselected.
    static_cast<TTrack*>(Objects["track"])->Polygon = Poly;
    // Inside the outline but clear of the tracks at Y 5,000,000 and 10,000,000, so the click can
    // only mean the polygon.
    RunPicking(525, { { 6'000'000, 8'000'000 } });
    EXPECT_EQ(Selected(), (Names { "polygon", "track" }));
    EXPECT_EQ(GetUndoGroupName(GetBoardUndoList()), "Toggle Polygon");
    Undo();
    EXPECT_EQ(Selected(), Names {});
}

TEST_F(SelectionCommandsTest, HoleSizeSelectsPadsAndViasOfThatHoleOnly)
{
    // Without its hole the pad no longer matches 30 mil, which is 300,000 units, the hole of the
    // via and the component pads. It becomes the single match for 0.
    static_cast<TPad*>(Objects["pad"])->HoleSize = 0;
    TInputScript* Script = TInputScript::Start();
    struct {
        const char* Typed;
        Names Expected;
    } Cases[] = {
        { "30", { "via", "component pad" } },
        { "0", { "pad" } },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Typed);
        DeselectAll();
        // The command asks again after each size, so every case queues two prompts: one answered
        // with Enter, one left with Escape. The steps must be queued before Run, which does not
        // return until the prompts are over.
        Script->WaitFor("ENTER_UNIT");
        Script->Type(101, C.Typed);
        Script->Press(VK_RETURN);
        Script->WaitFor("ENTER_UNIT");
        Script->Press(VK_ESCAPE);
        Run(311);
        // True only if both prompts came up and took their input.
        EXPECT_TRUE(Script->Done());
        EXPECT_EQ(Selected(), C.Expected);
        EXPECT_FALSE(IsPrimitiveSelected(Comp)) << "the owning component is not selected";
        EXPECT_EQ(SessionSettings->PadDisplayMode, dm_Final) << "the display modes come back";
    }
    TInputScript::Stop(Script);
}

} // namespace
