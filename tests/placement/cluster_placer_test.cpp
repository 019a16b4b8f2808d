// The cluster placer end to end on small boards: every unlocked component ends inside the keep-out
// outline (or in the strip above it) clear of every other, locked ones stay, the by-pass capacitor sits
// above its big component, and the run is one undo group that gives every component back to the board.
#include "tests/placement/placement_board.h"
#include "tests/support/board_generator.h"
#include "tests/support/fake_services.h"

#include "placement/cluster_placer.h"

#include "model/board.h"
#include "model/geometry.h"
#include "model/primitive_access.h"
#include "model/settings_records.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace {

// Test fixture that builds a board from a keep-out outline and net-connected chips, with grouping
// switched on; a test that wants it off clears it before the run. Parts are mostly made far
// outside the outline, so that a part left where it was fails the bounds checks.
class ClusterPlacerTest : public PlacementBoard {
protected:
    void SetUp() override
    {
        PlacementBoard::SetUp();
        GetPlacementSetup()->UseGrouping = 1;
    }
    // Four tracks of zero width, each starting where the one before ends and the last closing the
    // ring, so the limits are exactly the coordinates given.
    void Outline(TCoord X1Mil, TCoord Y1Mil, TCoord X2Mil, TCoord Y2Mil)
    {
        const TCoord X1 = X1Mil * Mil, Y1 = Y1Mil * Mil, X2 = X2Mil * Mil, Y2 = Y2Mil * Mil;
        for (const auto& [A, B, C, D] :
            { std::tuple { X1, Y1, X2, Y1 }, { X2, Y1, X2, Y2 }, { X2, Y2, X1, Y2 }, { X1, Y2, X1, Y1 } }) {
            TTrack T;
            T.Layer = KeepOutLayer, T.X1 = A, T.Y1 = B, T.X2 = C, T.Y2 = D, T.Width = 0;
            AddTrack(T);
        }
    }
    // Pads in two rows 100 mil apart, the first ones on the nets given.
    TComponent* Chip(const std::string& Designator, TCoord XMil, TCoord YMil, int Pads, std::vector<TNet*> Nets)
    {
        // Half of the pads, rounded up, go in the first row at a pitch of 100 mil, the rest 300
        // mil above. Eight pads give X = 0, 100, 200 and 300 twice; two pads give one column, at Y
        // = 0 and 300.
        std::vector<std::pair<TCoord, TCoord>> Offsets;
        for (int I = 0; I < Pads; ++I)
            Offsets.push_back({ (I % ((Pads + 1) / 2)) * 100 * Mil, (I < (Pads + 1) / 2 ? 0 : 300) * Mil });
        TComponent* C = AddPart(Designator, XMil * Mil, YMil * Mil, Offsets, 60 * Mil);
        int I = 0;
        // Ends with the shorter of the two lists, so pads beyond the given nets are not connected.
        for (TPad* P = C->PadList; P && I < int(Nets.size()); P = static_cast<TPad*>(P->Next), ++I)
            Connect(P, Nets[I]);
        return C;
    }
    // A connection is held on both sides, as the pad's net and as a node in the net's list, and
    // both must be set for them to agree. A null net leaves the pad free.
    void Connect(TPad* P, TNet* Net)
    {
        if (!Net)
            return;
        P->Net = Net;
        TNode* N = AddNodeToList(Net->NodeList);
        N->Component = P->Component, N->Pad = P;
    }
    std::vector<TComponent*> Components() const
    {
        std::vector<TComponent*> All;
        for (TComponent* C = GetBoardComponentList(); C; C = static_cast<TComponent*>(C->Next))
            All.push_back(C);
        return All;
    }
    // No two true boxes on the board touch.
    void ExpectNoOverlaps()
    {
        // Every pair is tested once, locked parts included, on the boxes as they stand after the
        // run.
        const std::vector<TComponent*> All = Components();
        for (std::size_t I = 0; I < All.size(); ++I)
            for (std::size_t J = I + 1; J < All.size(); ++J)
                EXPECT_FALSE(BoxesOverlap(
                    All[I]->X1, All[I]->Y1, All[I]->X2, All[I]->Y2, All[J]->X1, All[J]->Y1, All[J]->X2, All[J]->Y2))
                    << GetComponentDesignator(All[I]) << " " << GetComponentDesignator(All[J]);
    }
};

TEST_F(ClusterPlacerTest, WithoutAKeepOutOutlineNothingChanges)
{
    FakeServices Fake;
    TComponent* C = Chip("U1", 100, 100, 8, {});
    EXPECT_FALSE(RunLocalPlacement());
    EXPECT_EQ(Fake.MessageTexts(), std::vector<std::string> { "No Outline On Keepout Layer" });
    EXPECT_EQ(C->RefX, 100 * Mil);
    // The refusal comes before any undo group is opened, so the list is still empty.
    EXPECT_EQ(GetBoardUndoList(), nullptr);
}

TEST_F(ClusterPlacerTest, PlacesEveryUnlockedPartInsideTheOutlineClearOfTheOthers)
{
    Outline(0, 0, 5'000, 4'000);
    std::vector<TNet*> Nets;
    for (int I = 0; I < 12; ++I)
        Nets.push_back(AddNamedNet("N" + std::to_string(I)));
    TNet* Vcc = AddNamedNet("VCC");
    TNet* Gnd = AddNamedNet("GND");
    // Naming the two supply nets makes C1, with one pad on each, a by-pass capacitor.
    GetPlacementSetup()->BypassNet1 = "VCC";
    GetPlacementSetup()->BypassNet2 = "GND";
    TComponent* Fixed = Chip("U1", 2'000, 2'000, 10, { Nets[0], Nets[1], Nets[2], Nets[3], Nets[4] });
    LockComponent(Fixed);
    const TCoord FixedX = Fixed->RefX, FixedY = Fixed->RefY;
    // Two big parts tightly bound to each other and to U1; smalls on their nets; a by-pass capacitor.
    TComponent* U2 = Chip("U2", 9'000, 9'000, 10,
        { Nets[0], Nets[1], Nets[5], Nets[6], Nets[7], Nets[8], Nets[9], Nets[10], Nets[11], Vcc });
    TComponent* U3 = Chip("U3", 9'500, 9'000, 10,
        { Nets[5], Nets[6], Nets[7], Nets[8], Nets[9], Nets[10], Nets[11], Nets[2], Nets[3], Gnd });
    for (int I = 0; I < 5; ++I)
        Chip("R" + std::to_string(I + 1), 9'000 + 200 * I, 8'000, 2, { Nets[5 + I], Nets[6 + I] });
    TComponent* Cap = Chip("C1", 9'000, 7'000, 2, { Vcc, Gnd });
    const std::size_t Count = Components().size();
    // Empties the list of what the set-up may have recorded, so that the length of 1 below counts
    // the run's own group.
    ClearUndoList();
    ASSERT_TRUE(RunLocalPlacement());
    EXPECT_EQ(LastGroupName(), "Local Placement");
    EXPECT_EQ(UndoListLength(GetBoardUndoList()), 1u);
    EXPECT_TRUE(IsBoardModified());
    const std::vector<TComponent*> After = Components();
    EXPECT_EQ(After.size(), Count);
    // The count alone would miss one component lost and another listed twice; the set of pointers
    // shows that each is there once.
    EXPECT_EQ(std::set<TComponent*>(After.begin(), After.end()).size(), Count);
    EXPECT_EQ(Fixed->RefX, FixedX);
    EXPECT_EQ(Fixed->RefY, FixedY);
    for (TComponent* C : After) {
        EXPECT_GE(C->X1, 0) << GetComponentDesignator(C);
        EXPECT_LE(C->X2, 5'000 * Mil) << GetComponentDesignator(C);
        EXPECT_GE(C->Y1, 0) << GetComponentDesignator(C);
        // The upper limit is far above the outline's 4,000 mil because parts that do not fit may
        // go to the strip above it. The sides and the bottom stay strict.
        EXPECT_LE(C->Y2, 30'000 * Mil) << GetComponentDesignator(C);
        EXPECT_EQ(C->Status & (0x10 | 0x20), 0) << GetComponentDesignator(C);
    }
    ExpectNoOverlaps();
    EXPECT_NE(Cap->RefX, 9'000 * Mil);
    // Seven shared nets of eight local ones each: a tight group.
    EXPECT_NE(U2->PlacerGroup, 0);
    EXPECT_EQ(U2->PlacerGroup, U3->PlacerGroup);
}

// The capacitor has no nets here, so its place cannot come from a connection. Group number 0 on
// the big part shows that no group was formed.
TEST_F(ClusterPlacerTest, WithoutGroupingTheCapacitorStillGoesAboveItsBigPart)
{
    GetPlacementSetup()->UseGrouping = 0;
    Outline(0, 0, 3'000, 3'000);
    TComponent* Big = Chip("U1", 8'000, 8'000, 8, {});
    TComponent* Cap = Chip("C1", 9'000, 9'000, 2, {});
    ASSERT_TRUE(RunLocalPlacement());
    EXPECT_EQ(Big->PlacerGroup, 0);
    EXPECT_GE(Cap->Y1, Big->Y2);
    // The centres, each the sum of two halved edges, may differ by up to 40 mil, so the capacitor
    // need not be exactly centred.
    EXPECT_LT(std::abs((Cap->X1 / 2 + Cap->X2 / 2) - (Big->X1 / 2 + Big->X2 / 2)), 40 * Mil);
    EXPECT_LE(Big->X2, 3'000 * Mil);
    ExpectNoOverlaps();
}

// The pad centres of one chip already span 300 by 300 mil, so eight chips need at least 720,000
// square mil and the outline has 490,000. Some must go above, but not all of them: the count has
// to lie between 1 and 7.
TEST_F(ClusterPlacerTest, WhatFitsNowhereGoesToTheStripAboveTheOutline)
{
    Outline(0, 0, 700, 700);
    std::vector<TComponent*> Parts;
    for (int I = 0; I < 8; ++I)
        Parts.push_back(Chip("U" + std::to_string(I + 1), 9'000 + 600 * I, 9'000, 8, {}));
    ASSERT_TRUE(RunLocalPlacement());
    int Above = 0;
    for (TComponent* C : Parts) {
        EXPECT_GE(C->X1, 0) << GetComponentDesignator(C);
        EXPECT_LE(C->X2, 700 * Mil) << GetComponentDesignator(C);
        Above += C->Y1 >= 700 * Mil ? 1 : 0;
    }
    EXPECT_GT(Above, 0);
    EXPECT_LT(Above, 8);
    ExpectNoOverlaps();
}

// Half of six signal pads is three. R1 meets U1 on N0, N1 and N2 and joins its group; R2 meets it
// only on N0 and N3 and stays at group 0. The remaining nets of both have a single pad, so they
// tie the parts to nothing.
TEST_F(ClusterPlacerTest, ASmallPartHangsOnTheBigOneHalfOfItsSignalPadsMeet)
{
    Outline(0, 0, 4'000, 4'000);
    std::vector<TNet*> N;
    for (int I = 0; I < 12; ++I)
        N.push_back(AddNamedNet("N" + std::to_string(I)));
    TComponent* Big = Chip("U1", 9'000, 9'000, 8, { N[0], N[1], N[2], N[3] });
    // Six signal pads each: three meet the big part's nets, or only two.
    TComponent* Hung = Chip("R1", 9'000, 8'000, 6, { N[0], N[1], N[2], N[4], N[5], N[6] });
    TComponent* Apart = Chip("R2", 9'500, 8'000, 6, { N[0], N[3], N[7], N[8], N[9], N[10] });
    ASSERT_TRUE(RunLocalPlacement());
    EXPECT_NE(Big->PlacerGroup, 0);
    EXPECT_EQ(Hung->PlacerGroup, Big->PlacerGroup);
    EXPECT_EQ(Apart->PlacerGroup, 0);
    ExpectNoOverlaps();
}

TEST_F(ClusterPlacerTest, AGeneratedBoardKeepsEveryComponentAndNoUnlockedOneLandsOnAnother)
{
    TBoardShape Shape;
    Shape.Components = 150;
    Shape.Nets = 60;
    // Without free primitives and polygons the board holds little but components and their nets,
    // and the run is judged on the components.
    Shape.FreeTracks = Shape.FreeArcs = Shape.FreeVias = Shape.FreePads = Shape.FreeStrings = 0;
    Shape.Polygons = 0;
    // Every part within 500 mil, all of them on one heap.
    Shape.Span = 5'000'000;
    GenerateBoard(58, Shape);
    Outline(0, 0, 20'000, 20'000);
    const std::vector<TComponent*> Before = Components();
    // Taken before the run, because the locked parts must be found at the same reference points
    // afterwards.
    std::map<TComponent*, std::pair<TCoord, TCoord>> Locked;
    for (TComponent* C : Before)
        if (IsComponentLocked(C))
            Locked[C] = { C->RefX, C->RefY };
    ASSERT_TRUE(RunLocalPlacement());
    const std::vector<TComponent*> After = Components();
    EXPECT_EQ(std::set<TComponent*>(After.begin(), After.end()), std::set<TComponent*>(Before.begin(), Before.end()));
    EXPECT_EQ(After.size(), Before.size());
    for (const auto& [C, At] : Locked)
        EXPECT_EQ(std::pair(C->RefX, C->RefY), At) << GetComponentDesignator(C);
    // Two locked parts are left out: they may overlap from the start, and the run must not move
    // either of them. A pair with one movable part has to be clear.
    for (std::size_t I = 0; I < After.size(); ++I)
        for (std::size_t J = I + 1; J < After.size(); ++J)
            if (!IsComponentLocked(After[I]) || !IsComponentLocked(After[J]))
                EXPECT_FALSE(BoxesOverlap(After[I]->X1, After[I]->Y1, After[I]->X2, After[I]->Y2, After[J]->X1,
                    After[J]->Y1, After[J]->X2, After[J]->Y2))
                    << GetComponentDesignator(After[I]) << " " << GetComponentDesignator(After[J]);
}

} // namespace
