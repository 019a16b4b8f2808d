// The placement model: what the build copies from the board, the three runs of positions, the room
// for by-pass capacitors, and the box tests.
#include "placement/placement_model.h"

#include "tests/placement/placement_fixture.h"

#include <gtest/gtest.h>

namespace {

using PlacementModelTest = PlacementRunTest;

// Finds a component's entry by its Source pointer, since the build reorders components and
// positions cannot be read off the order of creation. Positions start at 1. The result points into
// the model and must not be kept across another Start, which replaces the model.
const TPlacementComponent* EntryOf(const TPlacementModel& M, const TComponent* C)
{
    for (int I = 1; I <= M.ComponentCount; ++I)
        if (M.At(I).Source == C)
            return &M.At(I);
    return nullptr;
}

TEST_F(PlacementModelTest, BuildCopiesBoxesPinsAndOnlyNetsThatTakePart)
{
    GetPlacementSetup()->BypassNet1 = "VCC";
    Outline(0, 0, 5'000, 4'000);
    KeepOut(4'000, 100, 4'500, 200);
    // A keep-out without area, which the build drops: one rectangle is expected below. The
    // outline's tracks do not count as rectangles either.
    KeepOut(2'000, 2'000, 2'000, 2'000);
    TComponent* Three = Box("R1", 1'000, 1'000, 300, 100, 3);
    TComponent* Four = Box("U1", 3'000, 2'000, 400, 200, 4, true);
    TNet* Vcc = Wire("VCC", { { Three, 1 }, { Four, 1 } });
    TNet* Sig = Wire("S", { { Three, 2 }, { Four, 2 } });
    TNet* Empty = Net("E");
    // Sets only the pad's net pointer and gives the net no node, so E is a net that a pad refers
    // to but that joins nothing.
    Pin(Three, 3)->Net = Empty;
    (void)Vcc;
    (void)Sig;

    Start();

    EXPECT_EQ(Model.X1, M(0));
    EXPECT_EQ(Model.X2, M(5'000));
    EXPECT_EQ(Model.KeepOuts.size(), 1u);
    // Only S is left: VCC is named as a by-pass net and E has no nodes.
    ASSERT_EQ(Model.NetCount, 1);
    EXPECT_EQ(Model.Nets[1].Pins.size(), 2u);
    const TPlacementComponent* R = EntryOf(Model, Three);
    const TPlacementComponent* U = EntryOf(Model, Four);
    ASSERT_TRUE(R && U);
    // The clearance is added once to each dimension, half on either side. The 3-pad part gets the
    // small value of 20 mil, the 4-pad part the large one of 50.
    EXPECT_EQ(R->Width, M(300 + 20));
    EXPECT_EQ(U->Height, M(200 + 50));
    EXPECT_FALSE(R->AllSmd);
    EXPECT_TRUE(U->AllSmd);
    // Net 0 means no net in the model, so the pins on VCC and E read 0 although their pads have a
    // net.
    for (const TPlacementPin& P : R->Pins)
        EXPECT_EQ(P.Net, P.Designator == "2" ? 1 : 0) << "pin " << P.Designator;
    EXPECT_EQ(R->CenterX, M(1'000));
}

TEST_F(PlacementModelTest, OrderPutsMovableThenLockedThenCapacitorsAndMakesRoomBesideLargeParts)
{
    TComponent* Large = Box("U1", 2'000, 2'000, 400, 1'000, 16, false, TopLayer, 0, 100);
    TComponent* Locked = Box("U2", 4'000, 2'000, 400, 400, 8);
    LockComponent(Locked);
    Box("C1", 1'000, 1'000, 100, 50, 2);
    Box("C2", 1'000, 3'000, 200, 60, 2);
    // As small as C1, but its third pad keeps it out of the capacitors, so it counts as movable.
    Box("R1", 3'000, 3'000, 100, 50, 3);

    Start();

    EXPECT_EQ(Model.MovableCount, 2);
    EXPECT_EQ(Model.LockedCount, 1);
    EXPECT_EQ(Model.BypassCount, 2);
    EXPECT_FALSE(Model.At(3).Movable);
    EXPECT_EQ(Model.At(4).Class, pc_BypassCap);
    EXPECT_EQ(Model.At(5).Class, pc_BypassCap);
    // The largest long and short sides among the capacitors, clearance included: C2 gives 200 + 20
    // and 60 + 20.
    EXPECT_EQ(Model.CapMax, M(220));
    EXPECT_EQ(Model.CapMin, M(80));
    const TPlacementComponent* L = EntryOf(Model, Large);
    // Taller than wide: the strip runs along Y on the reference point's side (above the centre).
    EXPECT_EQ(L->Height, M(1'000 + 50 + 80));
    EXPECT_EQ(L->Width, M(450));
    // The 80-mil strip is added at the top only, which lifts the box centre by 40 and leaves the
    // reference 60 above it instead of 100.
    EXPECT_EQ(L->RefY - L->CenterY, M(100 - 40));

    PlaceBypassCapacitors(Model);
    // The first capacitor lies in the strip; the second beside the component at position N.
    const TPlacementComponent& First = Model.At(4);
    EXPECT_EQ(First.CenterX, L->CenterX);
    // The box is 1,130 high and the strip 80, so the strip's middle lies (1,130 - 80) / 2 = 525
    // mil above the centre.
    EXPECT_EQ(First.CenterY, L->CenterY + (L->Height - M(80)) / 2);
    EXPECT_EQ(First.Width, M(120));
    EXPECT_EQ(Model.At(5).CenterX, Model.X1);
}

TEST_F(PlacementModelTest, BoxesThatTouchNeitherOverlapNorConflict)
{
    Outline(0, 0, 10'000, 10'000);
    Box("U1", 5'000, 5'000, 1'000, 1'000, 8);
    Box("U2", 6'000, 5'000, 1'000, 1'000, 8);
    TComponent* Locked = Box("U3", 2'000, 2'000, 950, 950, 8);
    LockComponent(Locked);
    KeepOut(8'000, 8'000, 9'000, 9'000);
    // Must come before Start, because the clearance goes into the boxes when the model is built.
    GetPlacementSetup()->LargeComponentClearance = 0;

    Start();

    // U1 ends and U2 begins at X = 5,500. The locked U3 comes after them, so they hold positions 1
    // and 2.
    EXPECT_FALSE(ModelBoxesOverlap(Model, 1, 2));
    struct TCase {
        double X, Y, W, H;
        int Kind;
        bool Conflicts;
    };
    // Kind is a mask of the obstacles to test. A box at 7,500 reaches exactly 8,000, the
    // keep-out's edge, and passes; at 7,501 it conflicts, unless keep-outs are left out of the
    // mask. The locked part ends at 2,475, so a box starting at 2,400 hits it and one starting at
    // 2,600 does not.
    const TCase Cases[] = {
        { 500, 500, 1'000, 1'000, bc_Region, false },
        { 499, 500, 1'000, 1'000, bc_Region, true },
        { 7'500, 8'500, 1'000, 1'000, bc_KeepOuts, false },
        { 7'501, 8'500, 1'000, 1'000, bc_KeepOuts, true },
        { 7'501, 8'500, 1'000, 1'000, bc_Region | bc_Locked, false },
        { 2'900, 2'000, 1'000, 1'000, bc_Locked, true },
        { 3'100, 2'000, 1'000, 1'000, bc_All, false },
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(BoxConflicts(Model, M(C.X), M(C.Y), M(C.W), M(C.H), C.Kind), C.Conflicts) << C.X << "," << C.Y;
}

TEST_F(PlacementModelTest, QuarterTurnsTurnPinsAboutTheOriginAndSwapTheBox)
{
    TComponent* C = Box("U1", 1'000, 2'000, 400, 100, 2, false, TopLayer, 50, 0);
    Box("U2", 3'000, 3'000, 100, 100, 2);
    GetPlacementSetup()->SmallComponentClearance = 0;
    Start();
    const int P = EntryOf(Model, C) == &Model.At(1) ? 1 : 2;
    TPlacementComponent& E = Model.At(P);

    RotateQuarterTurns(Model, P, 1);

    // One turn maps (X, Y) to (-Y, X), so the centre (1,000, 2,000) goes to (-2,000, 1,000). The
    // part may leave the region, and a caller that wants it turned in place has to move it back.
    EXPECT_EQ(E.CenterX, M(-2'000));
    EXPECT_EQ(E.CenterY, M(1'000));
    EXPECT_EQ(E.RefX, M(-2'000));
    EXPECT_EQ(E.RefY, M(1'050));
    EXPECT_EQ(E.Width, M(100));
    EXPECT_EQ(E.Height, M(400));
    // One and three turns make a full circle, so the count wraps to 0 and the reference point
    // returns.
    RotateQuarterTurns(Model, P, 3);
    EXPECT_EQ(E.QuarterTurns, 0);
    EXPECT_EQ(E.RefX, M(1'050));
}

} // namespace
