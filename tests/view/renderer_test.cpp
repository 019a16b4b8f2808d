// The repaint: pass order, the current layer on top, re-entry, the abort flag, and its interruption by
// keys and clicks taken from the queue.
#include "view/renderer.h"

#include "graphics_fixture.h"
#include "model/containers.h"
#include "model/factory.h"
#include "platform/messages.h"
#include "services/services.h"
#include "tests/support/board_generator.h"

#include <string>
#include <utility>
#include <vector>

namespace {

// The trace of a repaint: each pass's name with its layer, or layer 0 for a pass that does not
// belong to one layer. Tests that repaint several times clear it in between.
std::vector<std::pair<std::string, TLayer>> Passes;
int PainterCalls = 0;

void RecordPass(const char* Pass, TLayer Layer)
{
    Passes.emplace_back(Pass, Layer);
}

// Counts the painter's poll and then passes it on. Without the second call the tests would still
// count, but keys and clicks would no longer interrupt a repaint.
void CountingPoll()
{
    ++PainterCalls;
    PollRepaintInterrupt();
}

// Connects the repaint's two hooks to the counters above and starts each test with an empty
// message queue, because a left-over key or click could cut its repaint short.
class RendererTest : public GraphicsFixture {
protected:
    void SetUp() override
    {
        GraphicsFixture::SetUp();
        InitRenderer();
        // Pad labels would add passes of their own, which LayerPasses does not list.
        SessionSettings->ShowPadNames = SessionSettings->ShowPadNets = 0;
        RepaintPollHook = CountingPoll;
        RepaintPassTrace = RecordPass;
        Passes.clear();
        PainterCalls = 0;
        AbortRequested = false;
        Drain();
    }
    void TearDown() override
    {
        // The hooks go before the base class tears down the board and the window, so nothing done
        // there can call into this test's counters.
        RepaintPassTrace = nullptr;
        RepaintPollHook = nullptr;
        Drain();
        GraphicsFixture::TearDown();
    }
    static void Drain()
    {
        Message Msg;
        // A filter of 0 to 0 accepts messages of every kind, and PM_REMOVE takes each off the
        // queue, so the loop ends when the queue is empty.
        while (PeekMessage(Msg, 0, 0, 0, PM_REMOVE)) { }
    }
    static std::vector<Message> Queued(std::uint32_t First, std::uint32_t Last)
    {
        std::vector<Message> Out;
        Message Msg;
        // Takes only the given range, in queue order, and leaves other messages waiting. Since it
        // removes what it returns, asking twice gives nothing the second time.
        while (PeekMessage(Msg, 0, First, Last, PM_REMOVE))
            Out.push_back(Msg);
        return Out;
    }
    void ShowOnly(std::initializer_list<TLayer> Layers)
    {
        for (int L = 1; L <= LastLayer; ++L)
            SetLayerVisible(L, false);
        for (TLayer L : Layers)
            SetLayerVisible(L, true);
    }
    TFill* Fill(TLayer Layer, int X1, int Row1, int X2, int Row2)
    {
        TFill F;
        F.Layer = Layer;
        F.X1 = X1 * Mil;
        F.X2 = X2 * Mil;
        // Rows count downwards and board height upwards, so the lower row, Row2, becomes Y1 and
        // the pair stays in ascending order.
        F.Y1 = RowY(Row2);
        F.Y2 = RowY(Row1);
        return AddFill(F);
    }
    // Many one-pixel fills, so a repaint makes that many painter calls.
    void ManyFills(int Count)
    {
        // Fills the window row by row, 40 to a row: number 45 lands on column 5 of row 1. After
        // 1200 fills the positions start over, which changes nothing for the number of painter
        // calls.
        for (int I = 0; I < Count; ++I)
            Fill(1, I % 40, I / 40 % 30, I % 40, I / 40 % 30);
    }
    static void PostKey(int Vk) { PostMessage(0, WM_KEYDOWN, static_cast<WParam>(Vk), 1); }
};

// The passes one visible layer L gets, for the current layer C, with the kinds shown and no labels.
std::vector<std::pair<std::string, TLayer>> LayerPasses(TLayer L, TLayer C)
{
    std::vector<std::pair<std::string, TLayer>> Out
        = { { "tracks", L }, { "fills", L }, { "arcs", L }, { "strings", L } };
    // The current side's pads move behind the other pads so that they end on top. With 1 current
    // and 16 visible, the order is bottom-side, other, top-side.
    if (C != 16 && IsLayerVisible(16))
        Out.emplace_back("bottom-side pads", L);
    if (C != 1 && IsLayerVisible(1))
        Out.emplace_back("top-side pads", L);
    Out.emplace_back("other pads", L);
    if (C == 16)
        Out.emplace_back("bottom-side pads", L);
    if (C == 1)
        Out.emplace_back("top-side pads", L);
    Out.emplace_back("pad holes", L);
    if (C >= 19 && C <= 22)
        Out.emplace_back("pad masks", L);
    Out.emplace_back("plane connections", L);
    return Out;
}

TEST_F(RendererTest, LayersRunInOrderWithTheCurrentLayerThenMultiLayerOnTop)
{
    struct Case {
        TLayer Current;
        std::vector<TLayer> Order;
    };
    // The current layer leaves its place and goes last before 34, which stays on top. With 1
    // current, the order 1, 16, 17, 34 becomes 16, 17, 1, 34.
    for (const Case& C : { Case { 16, { 1, 17, 16, 34 } }, Case { 1, { 16, 17, 1, 34 } },
             Case { 34, { 1, 16, 17, 34 } }, Case { 21, { 1, 16, 17, 34 } } }) {
        SCOPED_TRACE(C.Current);
        ShowOnly({ 1, 16, 17, 34 });
        SetCurrentLayer(C.Current);
        Passes.clear();
        RepaintBoard();
        std::vector<std::pair<std::string, TLayer>> Expected = { { "grids", 0 } };
        // An invisible current layer still gets its pass; its records are then skipped by the painters.
        std::vector<TLayer> Order = C.Order;
        // Layer 21 is not among those shown, so it is inserted at index 3, between 17 and 34.
        if (C.Current == 21)
            Order.insert(Order.begin() + 3, 21);
        for (TLayer L : Order)
            for (auto& P : LayerPasses(L, C.Current))
                Expected.push_back(P);
        if (C.Current == 21)
            Expected.emplace_back("multi-layer pad images", 21);
        if (C.Current == 21)
            Expected.emplace_back("side pad images", 21);
        for (const char* Tail : { "vias", "connections", "components" })
            Expected.emplace_back(Tail, 0);
        EXPECT_EQ(Passes, Expected);
    }
}

TEST_F(RendererTest, CurrentLayerIsPaintedOverTheOthersAndPadsAndViasOverThat)
{
    ShowOnly({ 1, 16, 34 });
    SetLayerVisible(ViaHoleSlot, true);
    // The two fills share columns 10 to 20. Pixel (11, 4) lies in that overlap and changes with
    // the current layer, while (4, 4) and (29, 2) each lie in one fill alone and keep their
    // colour.
    Fill(1, 2, 2, 20, 12);
    Fill(16, 10, 2, 30, 12);
    TPad P;
    P.Layer = MultiLayer;
    P.X = 15 * Mil;
    P.Y = RowY(7);
    P.TopXSize = P.MidXSize = P.BottomXSize = P.TopYSize = P.MidYSize = P.BottomYSize = 4 * Mil;
    P.TopShape = P.MidShape = P.BottomShape = ShapeRectangle;
    AddPad(P);
    TVia V;
    V.Layer = MultiLayer;
    V.X = 25 * Mil;
    V.Y = RowY(7);
    // The body reaches four pixels from column 25 and the hole 1.5. Column 22, three pixels out,
    // is therefore body, and the centre is hole.
    V.Diameter = 8 * Mil;
    V.HoleSize = 3 * Mil;
    AddVia(V);
    for (TLayer Current : { TLayer { 16 }, TLayer { 1 } }) {
        SetCurrentLayer(Current);
        Clear(0);
        RepaintBoard();
        EXPECT_EQ(Pixel(11, 4), Current == 16 ? RGB(0, 0, 255) : RGB(255, 0, 0));
        EXPECT_EQ(Pixel(4, 4), RGB(255, 0, 0));
        EXPECT_EQ(Pixel(29, 2), RGB(0, 0, 255));
        EXPECT_EQ(Pixel(15, 7), RGB(192, 192, 192)) << "the multi-layer pad lies over both";
        EXPECT_EQ(Pixel(25, 7), RGB(128, 0, 0)) << "the via hole lies over everything";
        EXPECT_EQ(Pixel(22, 7), RGB(192, 192, 192)) << "the via body over the bottom fill";
    }
}

// The via pass shows a via's top solder mask opening only with that mask current, and its plane clearance
// only with a plane current, above the via bodies and below the holes.
TEST_F(RendererTest, ViaMaskAndPlaneImagesFollowTheCurrentLayer)
{
    ShowOnly({ 1, 16, 21, 24, 34 });
    SetLayerVisible(ViaHoleSlot, true);
    TVia V;
    V.Layer = MultiLayer;
    V.X = 20 * Mil;
    V.Y = RowY(15);
    // The body's radius is 3 pixels and the mask opening's 3 + 3 = 6, so the pixel five to the
    // right of the centre is lit only by the mask or plane image.
    V.Diameter = 6 * Mil;
    V.HoleSize = 4 * Mil;
    V.SolderMaskExpansion = 3 * Mil;
    V.PlaneClearance = 5 * Mil;
    AddVia(V);
    struct Case {
        TLayer Current;
        ColorRef Ring; // five pixels from the centre: beyond the body, inside the mask and plane images
    };
    for (const Case& C : { Case { 1, RGB(0, 0, 0) }, Case { 21, GetLayerColor(21) }, Case { 24, GetLayerColor(24) },
             Case { 22, RGB(0, 0, 0) } }) {
        SCOPED_TRACE(C.Current);
        SetCurrentLayer(C.Current);
        Clear(0);
        RepaintBoard();
        EXPECT_EQ(Pixel(25, 15), C.Ring);
        EXPECT_EQ(Pixel(20, 15), GetLayerColor(ViaHoleSlot));
    }
}

TEST_F(RendererTest, HiddenKindsGetNoPassAndAnEmptyBoardPaintsOnlyTheGrids)
{
    ShowOnly({ 1 });
    SessionSettings->TrackDisplayMode = dm_Hidden;
    SessionSettings->PadDisplayMode = dm_Hidden;
    // Hiding the grid slots leaves the window black, yet the grid pass is still traced, as are the
    // via, connection and component passes that find no records.
    SetLayerVisible(Grid1Slot, false);
    SetLayerVisible(Grid2Slot, false);
    SetCurrentLayer(1);
    RepaintBoard();
    const std::vector<std::pair<std::string, TLayer>> Expected = { { "grids", 0 }, { "fills", 1 }, { "arcs", 1 },
        { "strings", 1 }, { "vias", 0 }, { "connections", 0 }, { "components", 0 } };
    EXPECT_EQ(Passes, Expected);
    EXPECT_EQ(CountNonBackground(), 0) << Picture();
}

TEST_F(RendererTest, NestedRepaintReturnsAtOnceAndTheAbortFlagComesBack)
{
    ManyFills(10);
    // Static because the lambda below is installed as a hook and captures nothing, so it could not
    // reach an ordinary local variable.
    static int Grids = 0;
    Grids = 0;
    RepaintPassTrace = [](const char* Pass, TLayer) {
        if (std::string(Pass) == "grids") {
            ++Grids;
            // Enters the repaint again from inside its first pass. A nested call that did any work
            // would trace the grids again and recurse, so the final count of two is one for each
            // outer repaint.
            RepaintBoard();
        }
    };
    for (bool Before : { false, true }) {
        AbortRequested = Before;
        Clear(0);
        PainterCalls = 0;
        RepaintBoard();
        EXPECT_EQ(AbortRequested, Before);
        EXPECT_FALSE(RepaintActive);
        // A flag set before the repaint does not stop it.
        EXPECT_EQ(PainterCalls, 10);
        EXPECT_GT(CountNonBackground(), 0);
    }
    EXPECT_EQ(Grids, 2);
}

TEST_F(RendererTest, EscOrSpaceAbandonTheRepaintAndAreConsumed)
{
    for (int Key : { VK_ESCAPE, VK_SPACE }) {
        SCOPED_TRACE(Key);
        // The second round adds another 300 fills to the first, and the walk still has to stop at
        // the same call.
        ManyFills(300);
        PainterCalls = 0;
        PostKey(Key);
        RepaintBoard();
        // The 51st painter call looks at the queue; the walk stops there.
        EXPECT_EQ(PainterCalls, 51);
        EXPECT_FALSE(AbortRequested);
        EXPECT_TRUE(Queued(WM_KEYFIRST, WM_KEYLAST).empty());
    }
}

TEST_F(RendererTest, OtherKeysAreKeptUpToTwentyAndRepostedInOrder)
{
    // At one look at the queue per 51 calls, this allows thirty looks, enough for the 26 posted
    // messages even if each look takes only one.
    ManyFills(30 * 51);
    for (int I = 0; I < 25; ++I)
        PostKey('A' + I);
    PostMessage(0, WM_KEYUP, 'Z', 1);
    RepaintBoard();
    EXPECT_EQ(PainterCalls, 30 * 51) << "letters do not interrupt";
    const std::vector<Message> Keys = Queued(WM_KEYFIRST, WM_KEYLAST);
    ASSERT_EQ(Keys.size(), 20u) << "the key-up was dropped, the five past twenty lost";
    for (int I = 0; I < 20; ++I) {
        EXPECT_EQ(Keys[I].id, WM_KEYDOWN);
        // The keys posted are A to Y, and the first twenty, A to T, must come back in that order.
        EXPECT_EQ(Keys[I].wparam, static_cast<WParam>('A' + I));
    }
    EXPECT_EQ(DeferredKeys.Count, 0);
}

TEST_F(RendererTest, ZoomKeysInterruptOnlyWhileTheirStepIsPossible)
{
    struct Case {
        int Key;
        double Zoom;
        bool Interrupts;
    };
    for (const Case& C : { Case { VK_PRIOR, 1.0 / Mil, true }, Case { VK_PRIOR, MaxZoom, false },
             Case { VK_NEXT, 1.0 / Mil, true }, Case { VK_NEXT, MinZoom, false } }) {
        SCOPED_TRACE(testing::Message() << C.Key << " at " << C.Zoom);
        ManyFills(200);
        // At either end of the zoom range one of the keys has no step left. It should then wait
        // like an ordinary letter instead of ending a repaint that would only have to be done
        // again.
        SetBoardZoom(C.Zoom);
        PainterCalls = 0;
        PostKey(C.Key);
        RepaintBoard();
        // The zoom is shared with the next case, so it goes back to one mil a pixel.
        SetBoardZoom(1.0 / Mil);
        // An interrupted walk ends near the first look at the queue, call 51, and a complete one
        // goes well past 100. The bound in between avoids tying the test to an exact count.
        EXPECT_EQ(PainterCalls < 100, C.Interrupts);
        // Either way the zoom key runs after the repaint.
        const std::vector<Message> Keys = Queued(WM_KEYFIRST, WM_KEYLAST);
        ASSERT_EQ(Keys.size(), 1u);
        EXPECT_EQ(Keys[0].wparam, static_cast<WParam>(C.Key));
    }
}

TEST_F(RendererTest, ClickAbandonsTheRepaintAndStaysQueued)
{
    for (std::uint32_t Click : { std::uint32_t { WM_LBUTTONDOWN }, std::uint32_t { WM_NCLBUTTONDOWN } }) {
        ManyFills(200);
        PainterCalls = 0;
        PostMessage(0, Click, 0, 0);
        RepaintBoard();
        EXPECT_EQ(PainterCalls, 51);
        // Reading the click also removes it, so the next round begins with none waiting.
        EXPECT_EQ(Queued(Click, Click).size(), 1u);
    }
}

TEST_F(RendererTest, RepaintWithInterruptionDisabledRunsToTheEnd)
{
    ManyFills(200);
    // Must be matched by the enable call after the repaint, or later repaints would run without
    // interruption too.
    DisableRepaintInterrupt();
    PostKey(VK_ESCAPE);
    PostMessage(0, WM_LBUTTONDOWN, 0, 0);
    RepaintBoard();
    EnableRepaintInterrupt();
    EXPECT_EQ(PainterCalls, 200);
    // The key and the click are both still queued, although Esc would otherwise have been
    // consumed.
    EXPECT_EQ(Queued(WM_KEYFIRST, WM_KEYLAST).size(), 1u);
    EXPECT_EQ(Queued(WM_LBUTTONDOWN, WM_LBUTTONDOWN).size(), 1u);
}

} // namespace

// The connection, fill, arc and string steps fetch ahead the records the last repaint read. Records
// freed, moved, re-flagged or added between two repaints paint as on a board built afresh with them.
TEST_F(RendererTest, EditsBetweenRepaintsPaintAsABoardBuiltAfresh)
{
    // Names the base class so that only the fixture's board and window are replaced, by a larger
    // pair, and not the hooks cleared by this class's own TearDown.
    GraphicsFixture::TearDown();
    Start(160, 120);
    // With no poll hook, no message can cut a repaint short, which would spoil the comparison of
    // whole pictures.
    RepaintPollHook = nullptr;
    // Ten mil a pixel; tracks, pads and vias hidden, so the picture is the four kinds of the steps.
    constexpr TCoord Px = 10 * Mil;
    // Applied after each board is generated, so both boards are seen at the same scale and through
    // the same window.
    const auto Frame = [this] {
        SetBoardZoom(1.0 / Px);
        SetBoardViewArea(0, 0, Width * Px, Height * Px);
        SetBoardPaintArea(0, 0, Width * Px, Height * Px);
    };
    for (auto Mode :
        { &TSessionSettings::TrackDisplayMode, &TSessionSettings::PadDisplayMode, &TSessionSettings::ViaDisplayMode })
        SessionSettings->*Mode = dm_Hidden;
    // The same seed and shape must give the same board both times, since the final comparison
    // rests on it.
    const auto Generate = [&] {
        TBoardShape Shape = BoardShapeOfSize(3000);
        Shape.Span = Width * Px;
        Shape.Components = Shape.Polygons = Shape.FreeTracks = Shape.FreeVias = 0;
        Shape.FreePads = 300;
        GenerateBoard(77, Shape);
        Frame();
    };
    // Every kind of edit the steps meet, chosen by position so both boards get the same ones.
    const auto Edit = [&] {
        // Runs on through all kinds and layers without a reset, so which record is freed, changed
        // or kept depends only on its place in the lists.
        int N = 0;
        for (int L = 1; L <= LastLayer; ++L) {
            for (TArc* A = CurrentBoard->ArcLists[static_cast<std::size_t>(L)]; A; ++N) {
                // Read before the record can be freed, after which its link is gone. The other
                // loops do the same.
                TArc* Next = static_cast<TArc*>(A->Next);
                if (N % 3 == 0) {
                    UnlinkArc(A);
                    FreeArc(A);
                } else if (N % 3 == 1) {
                    // One arc in three is moved and widened and one in three is left alone, so
                    // kept, changed and freed records lie side by side.
                    A->CenterX += 9 * Px;
                    A->Radius += 2 * Px;
                }
                A = Next;
            }
            for (TFill* F = CurrentBoard->FillLists[static_cast<std::size_t>(L)]; F; ++N) {
                TFill* Next = static_cast<TFill*>(F->Next);
                if (N % 3 == 0) {
                    UnlinkFill(F);
                    FreeFill(F);
                } else {
                    F->Y1 -= 6 * Px;
                    F->Y2 -= 6 * Px;
                }
                F = Next;
            }
            for (TStringPrim* S = CurrentBoard->StringLists[static_cast<std::size_t>(L)]; S; ++N) {
                TStringPrim* Next = static_cast<TStringPrim*>(S->Next);
                if (N % 2 == 0) {
                    UnlinkString(S);
                    FreeString(S);
                }
                S = Next;
            }
            // Added after this layer's arcs have been walked, so the new arc is not itself edited.
            // Each layer's arc stands four pixels further right than the last.
            TArc New;
            New.Layer = static_cast<TLayer>(L);
            New.CenterX = L * 4 * Px;
            New.CenterY = 60 * Px;
            New.Radius = 10 * Px;
            New.Width = 2 * Px;
            New.EndAngle = 270;
            AddArc(New);
        }
        for (TNet* Net = CurrentBoard->NetList; Net; Net = static_cast<TNet*>(Net->Next)) {
            TConnection* Prev = nullptr;
            for (TConnection* C = Net->ConnectionList; C; ++N) {
                TConnection* Next = static_cast<TConnection*>(C->Next);
                if (N % 3 == 0) {
                    // Without a kept predecessor the connection is the head of the list, so the
                    // net's own pointer moves on instead.
                    if (Prev)
                        Prev->Next = Next;
                    else
                        Net->ConnectionList = Next;
                    if (Next)
                        Next->Prev = Prev;
                    FreeConnection(C);
                } else {
                    // Flips both flags at once: shown and unrouted becomes hidden and routed, and
                    // the reverse, so some lines vanish and others may appear. Other flags stay as
                    // they are.
                    C->Flags = static_cast<std::uint8_t>(C->Flags ^ (cf_Routed | cf_Shown));
                    // Only a kept connection becomes the predecessor. After a freed one, Prev
                    // still points to the last record in the list.
                    Prev = C;
                }
                C = Next;
            }
        }
    };
    const auto Paint = [this] {
        Clear(0);
        RepaintBoard();
        return Pixels();
    };
    Generate();
    const std::vector<ColorRef> Before = Paint();
    Edit();
    const std::vector<ColorRef> Edited = Paint();
    EXPECT_NE(Edited, Before);
    // The second repaint follows one that has read the edited records, the first followed one that
    // read the old ones. Both must give the same picture.
    EXPECT_EQ(Paint(), Edited);

    // The steps' notes now name the first board's records, freed below.
    DisposeBoard(Board);
    // The same board is generated and edited again, but its edited state is the first it is ever
    // painted in, so no repaint has read the records as they were before.
    Board = NewBoard();
    ASSERT_NE(Board, nullptr);
    Generate();
    Edit();
    EXPECT_EQ(Paint(), Edited);
}
