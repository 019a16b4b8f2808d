// Components drawn whole (side shapes of multi-layer pads, hidden multi-layer, strings, erase) and the
// kinds Redraw Current paints on each current layer.
#include "view/component_painter.h"

#include "graphics_fixture.h"
#include "model/containers.h"
#include "model/factory.h"
#include "view/layer_stepping.h"
#include "view/redraw.h"
#include "view/renderer.h"

#include <vector>

namespace {

// Gives each test an empty component on layer 1 with a box of 20 by 30 mils, at one mil a pixel.
// ComponentPad fills it and Text makes strings for it, both placed by column and row so that
// results can be read back with Pixel.
class ComponentPainterTest : public GraphicsFixture {
protected:
    void SetUp() override
    {
        GraphicsFixture::SetUp();
        SessionSettings->ShowPadNames = SessionSettings->ShowPadNets = 0;
        SetLayerVisible(Grid1Slot, false);
        SetLayerVisible(Grid2Slot, false);
        TComponent C;
        C.Layer = 1;
        // The box ends at column 20, which leaves the columns to its right free for strings that
        // lie outside it.
        C.X1 = 0;
        C.Y1 = 0;
        C.X2 = 20 * Mil;
        C.Y2 = 30 * Mil;
        Comp = AddComponent(C);
    }
    // Middle and bottom share one size and the top has its own, so the colour at a pixel tells
    // which of the two shapes was drawn last.
    TPad* ComponentPad(TLayer Layer, int X, int Row, TCoord Mid, TCoord Top)
    {
        TPad P;
        P.Layer = Layer;
        P.X = X * Mil;
        P.Y = RowY(Row);
        P.TopShape = P.MidShape = P.BottomShape = ShapeRectangle;
        P.MidXSize = P.MidYSize = P.BottomXSize = P.BottomYSize = Mid * Mil;
        P.TopXSize = P.TopYSize = Top * Mil;
        TPad* N = NewPad(P);
        InsertComponentPad(N, Comp);
        return N;
    }
    // Row1 is the upper row and Row2 the lower. Board Y grows upwards, so the lower row gives Y1
    // and the text's origin: rows 2 to 12 make a string 10 mils high.
    TStringPrim* Text(TLayer Layer, int X1, int Row1, int X2, int Row2)
    {
        TStringPrim S;
        S.Layer = Layer;
        S.X = X1 * Mil;
        S.Y = RowY(Row2);
        S.X1 = X1 * Mil;
        S.X2 = X2 * Mil;
        S.Y1 = RowY(Row2);
        S.Y2 = RowY(Row1);
        S.Height = (Row2 - Row1) * Mil;
        S.LineWidth = 2 * Mil;
        S.Text = "X";
        return NewString(S);
    }
    // Both far edges are included in the count.
    int CountColour(ColorRef C, int X0, int Y0, int X1, int Y1) const
    {
        int N = 0;
        for (int Y = Y0; Y <= Y1; ++Y)
            for (int X = X0; X <= X1; ++X)
                N += Pixel(X, Y) == C;
        return N;
    }
    TComponent* Comp = nullptr;
};

constexpr ColorRef Red = RGB(255, 0, 0), Silver = RGB(192, 192, 192);

TEST_F(ComponentPainterTest, MultiLayerTopShapeLiesOverTheMidShapeOnlyWithTheTopLayerCurrent)
{
    // The top shape spans about columns 5 to 15 and the middle one 8 to 12. Both cover the centre,
    // while (7, 12) belongs to the top shape alone.
    ComponentPad(MultiLayer, 10, 15, 4, 10);
    SetCurrentLayer(1);
    DrawComponent(Comp);
    EXPECT_EQ(Pixel(10, 15), Red) << "top shape over the mid shape in the top colour";
    Clear(0);
    SetCurrentLayer(5);
    DrawComponent(Comp);
    EXPECT_EQ(Pixel(10, 15), Silver) << "mid shape over the top shape";
    EXPECT_EQ(Pixel(7, 12), Red) << "the larger top shape shows round it";
}

// The repaint gathers each component's pads anew: pads moved, turned to another layer or side, added or
// deleted since the last repaint show exactly as on a component built afresh with the same pads.
TEST_F(ComponentPainterTest, PadEditsShowInTheNextRepaintAsOnAFreshComponent)
{
    ComponentPad(MultiLayer, 4, 5, 2, 4);
    TPad* Moved = ComponentPad(1, 10, 10, 3, 3);
    TPad* Turned = ComponentPad(1, 14, 20, 2, 2);
    TPad* Deleted = ComponentPad(16, 6, 25, 4, 4);
    // Repainting on both layers before the edits gives anything kept from one repaint to the next
    // the chance to go stale.
    for (TLayer Current : { TLayer { 1 }, TLayer { 16 } }) {
        SCOPED_TRACE(Current);
        SetCurrentLayer(Current);
        Clear(0);
        RepaintBoard();
    }
    // The fields are written directly, with no call that would announce the change, so the next
    // repaint has to read the pads again.
    Moved->X = 16 * Mil;
    Moved->Y = RowY(4);
    Turned->Layer = 16;
    FlipPadSide(Moved);
    // The pad has to leave the component's list before it is freed, or the repaint would walk into
    // released memory.
    UnlinkComponentPad(Deleted, Comp);
    FreePad(Deleted);
    ComponentPad(MultiLayer, 8, 27, 3, 5);
    std::vector<std::vector<ColorRef>> Edited;
    for (TLayer Current : { TLayer { 1 }, TLayer { 16 } }) {
        SetCurrentLayer(Current);
        Clear(0);
        RepaintBoard();
        Edited.push_back(Pixels());
    }
    // The same pads on a new component, in the same list order.
    std::vector<TPad> Pads;
    // The pads are copied by value because the component is freed with its contents just below.
    for (TRecordLinks* R = Comp->PadList; R; R = R->Next)
        Pads.push_back(*static_cast<TPad*>(R));
    UnlinkComponent(Comp);
    FreeComponentWithContents(Comp);
    TComponent C;
    C.Layer = 1;
    C.X2 = 20 * Mil;
    C.Y2 = 30 * Mil;
    Comp = AddComponent(C);
    // Inserting puts a pad at the head of the list, so going backwards restores the original
    // order, on which the result depends where pads overlap.
    for (auto It = Pads.rbegin(); It != Pads.rend(); ++It) {
        TPad P = *It;
        // The copied links and owner still point at the freed records and must not reach the new
        // list.
        P.Next = P.Prev = nullptr;
        P.Component = nullptr;
        InsertComponentPad(NewPad(P), Comp);
    }
    for (std::size_t I = 0; I < 2; ++I) {
        SetCurrentLayer(I == 0 ? 1 : 16);
        Clear(0);
        RepaintBoard();
        EXPECT_EQ(Pixels(), Edited[I]) << "current layer " << (I == 0 ? 1 : 16);
    }
}

TEST_F(ComponentPainterTest, HiddenMultiLayerSkipsMultiLayerPads)
{
    // The component has no other pad or string, so a single coloured pixel would mean that the
    // hidden layer was drawn.
    ComponentPad(MultiLayer, 10, 15, 6, 6);
    SetLayerVisible(MultiLayer, false);
    SetCurrentLayer(1);
    DrawComponent(Comp);
    EXPECT_EQ(CountNonBackground(), 0) << Picture();
}

TEST_F(ComponentPainterTest, StringsOutsideTheBoxAreDrawnAndErasedWithTheComponent)
{
    ComponentPad(1, 10, 15, 6, 6);
    Comp->DesignatorString = Text(17, 24, 2, 34, 12);
    Comp->DesignatorShown = 1;
    Comp->CommentString = Text(17, 24, 16, 34, 26);
    Comp->CommentShown = 0;
    SetCurrentLayer(1);
    // Starts at column 22, beyond the box's right edge at 20, yet takes in both strings.
    SetBoardPaintArea(22 * Mil, 0, 40 * Mil, 30 * Mil);
    DrawComponent(Comp);
    EXPECT_EQ(CountColour(Red, 0, 0, 21, 29), 0) << "the box misses the paint rectangle";
    EXPECT_GT(CountColour(RGB(255, 255, 0), 22, 0, 39, 13), 0) << "the shown designator is drawn";
    EXPECT_EQ(CountColour(RGB(255, 255, 0), 22, 14, 39, 29), 0) << "the comment is not shown";
    SetBoardPaintArea(0, 0, 40 * Mil, 30 * Mil);
    DrawComponent(Comp);
    // Makes sure that there is something to erase, as otherwise the check after EraseComponent
    // would pass on an empty screen.
    ASSERT_GT(CountColour(Red, 0, 0, 21, 29), 0);
    // The designator lies outside the box, so erasing the box alone would leave it behind.
    EraseComponent(Comp);
    EXPECT_EQ(CountNonBackground(), 0) << Picture();
    // XOR twice leaves the screen as it was.
    DrawComponentXor(Comp);
    EXPECT_GT(CountNonBackground(), 0);
    DrawComponentXor(Comp);
    EXPECT_EQ(CountNonBackground(), 0);
}

TEST_F(ComponentPainterTest, RedrawCurrentPaintsTheKindsOfTheCurrentLayer)
{
    struct Case {
        TLayer Current;
        bool MultiInCurrent;
        bool TopPad, MultiPad, Via;
    };
    // A through via spans layers 1 to 16, so either of them is its layer.
    TPad P;
    P.Layer = 1;
    // The two pads and the via share row 5 at columns 15, 30 and this 5, so one pixel for each
    // tells which kinds were painted.
    P.X = 5 * Mil;
    P.Y = RowY(5);
    P.TopXSize = P.TopYSize = P.MidXSize = P.MidYSize = P.BottomXSize = P.BottomYSize = 4 * Mil;
    AddPad(P);
    P.Layer = MultiLayer;
    P.X = 15 * Mil;
    AddPad(P);
    TVia V;
    V.Layer = MultiLayer;
    V.X = 30 * Mil;
    V.Y = RowY(5);
    V.Diameter = 4 * Mil;
    AddVia(V);
    // With layer 16 current only the via remains, since the first pad is on layer 1 and
    // multi-layer pads were not asked for. The solder layer takes both pads and the via, the paste
    // layer the pads without the via.
    for (const Case& C : { Case { 1, false, true, false, true }, Case { 1, true, true, true, true },
             Case { 16, false, false, false, true }, Case { TopSolderLayer, false, true, true, true },
             Case { TopPasteLayer, false, true, true, false }, Case { 23, false, true, true, true } }) {
        SCOPED_TRACE(testing::Message() << C.Current << (C.MultiInCurrent ? " multi in current colour" : ""));
        // Each case starts on a blank surface, so a kind painted by the case before cannot be
        // taken for this one's.
        Clear(0);
        SetCurrentLayer(C.Current);
        SessionSettings->MultiLayerInCurrentColor = C.MultiInCurrent;
        RedrawCurrentLayer();
        EXPECT_EQ(CountNonBackground() > 0 && Pixel(5, 5) != 0, C.TopPad);
        EXPECT_EQ(Pixel(15, 5) != 0, C.MultiPad);
        EXPECT_EQ(Pixel(30, 5) != 0, C.Via);
    }
}

} // namespace
