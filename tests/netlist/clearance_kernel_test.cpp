// The clearance kernel: own copper by net or sub-net, the offender reported, the keep-out and
// selection rules, the extra obstacle, and the same answers with the spatial index as without.
#include "netlist/clearance_kernel.h"

#include "tests/netlist/copper_fixture.h"

#include <vector>

namespace {

using ClearanceKernelTest = CopperTest;

TClearanceShape TrackProbe(int Layer, TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord Width)
{
    TTrack T;
    T.Layer = static_cast<TLayer>(Layer);
    T.X1 = X1, T.Y1 = Y1, T.X2 = X2, T.Y2 = Y2, T.Width = Width;
    LoadClearanceRules();
    TClearanceShape S;
    BuildTrackShape(&T, S);
    return S;
}

TEST_F(ClearanceKernelTest, OwnCopperByNetOrBySubNet)
{
    TNet* A = Net("A");
    TNet* B = Net("B");
    struct TRow {
        const char* Name;
        bool BySubNet, AllConflict;
        TNet *Current, *Candidate;
        std::int16_t Checked, Group;
        bool Own;
    };
    const std::vector<TRow> Rows {
        { "same net", false, false, A, A, 0, 0, true },
        { "other net", false, false, A, B, 0, 0, false },
        { "no net, unnetted copper", false, false, nullptr, nullptr, 0, 0, true },
        { "no net, netted copper", false, false, nullptr, A, 0, 0, false },
        { "no net, all conflict", false, true, nullptr, nullptr, 0, 0, false },
        { "same group", true, false, A, A, 4, 4, true },
        { "other group, same net", true, false, A, A, 4, 5, false },
        { "same group, other net", true, false, A, B, 4, 4, true },
        { "no checked sub-net", true, false, A, A, -1, -1, false },
    };
    for (const TRow& R : Rows) {
        SetCurrentNet(R.Current);
        CompareBySubNet = R.BySubNet;
        NoNetConflictsAll = R.AllConflict;
        SetCheckedSubNet(R.Checked);
        TTrack T;
        T.Net = R.Candidate;
        T.Group = R.Group;
        EXPECT_EQ(IsOwnCopper(&T), R.Own) << R.Name;
    }
}

// A current net freed with its board, or with the journal that held it, is current no more.
TEST_F(ClearanceKernelTest, AFreedNetIsNoLongerCurrent)
{
    TNet* Kept = Net("KEPT");
    SetCurrentNet(Kept);
    FreeNetWithContents(NewNet());
    EXPECT_EQ(GetCurrentNet(), Kept);
    TNet* Going = NewNet();
    SetCurrentNet(Going);
    FreeNetWithContents(Going);
    EXPECT_EQ(GetCurrentNet(), nullptr);
    SetCurrentNet(Kept);
    DisposeBoard(Board);
    Board = NewBoard();
    CurrentBoard = Board;
    EXPECT_EQ(GetCurrentNet(), nullptr);
}

// Each case runs without and then with the spatial index.
class KernelPathTest : public ClearanceKernelTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        ClearanceKernelTest::SetUp();
        // With no current net, unnetted copper would be own copper.
        NoNetConflictsAll = true;
    }
    bool Check(TClearanceShape Shape)
    {
        if (GetParam() && !IsSpatialIndexBuilt()) {
            EXPECT_TRUE(BuildSpatialIndex(true, 0, 0, 0, 0));
        }
        return CheckShapeClearance(Shape, false);
    }
};

TEST_P(KernelPathTest, ReportsThePadBeforeATrackAndSkipsOwnAndSelectedCopper)
{
    GetDesignRules()->TrackClearance = GetDesignRules()->PadClearance = 2'000;
    TNet* Mine = Net("MINE");
    TTrack* Other = Track(1, 0, 10'000, 100'000, 10'000);
    TPad* P = Pad(50'000, 11'000, 4'000, 1);
    const TClearanceShape Probe = TrackProbe(1, 0, 6'000, 100'000, 6'000, 1'000);
    SetCurrentNet(Mine);
    ASSERT_TRUE(Check(Probe));
    EXPECT_EQ(ConflictKind, ck_Pad);
    EXPECT_EQ(ConflictPad, P);
    EXPECT_EQ(LastConflictShape.Kind, sk_Circle);

    P->Net = Mine;
    ASSERT_TRUE(Check(Probe));
    EXPECT_EQ(ConflictKind, ck_Track);
    EXPECT_EQ(ConflictTrack, Other);

    SelectPrimitive(Other);
    EXPECT_FALSE(Check(Probe));
    // A selected pad off the multi-layer still offends while SMD pads always conflict.
    SelectPrimitive(P);
    SmdPadsAlwaysConflict = true;
    ASSERT_TRUE(Check(Probe));
    EXPECT_EQ(ConflictPad, P);
}

TEST_P(KernelPathTest, ClearanceObstacleAnswersWithoutAnOffender)
{
    Track(1, 0, 0, 100'000, 0);
    ASSERT_TRUE(Check(TrackProbe(1, 0, 1'500, 100'000, 1'500, 2'000)));
    const TTrack* Before = ConflictTrack;
    FreeSpatialIndex();
    SetClearanceObstacle(500'000, 500'000, 1'000);
    EXPECT_TRUE(Check(TrackProbe(1, 499'000, 500'000, 499'500, 500'000, 200)));
    EXPECT_EQ(ConflictKind, ck_Track);
    EXPECT_EQ(ConflictTrack, Before);
    ResetClearanceObstacle();
    EXPECT_FALSE(Check(TrackProbe(1, 499'000, 500'000, 499'500, 500'000, 200)));
}

TEST_P(KernelPathTest, KeepOutProbes)
{
    Track(1, 0, 0, 100'000, 0);
    Fill(KeepOutLayer, 0, 20'000, 100'000, 30'000);
    IgnoreKeepOut = true;
    EXPECT_FALSE(Check(TrackProbe(KeepOutLayer, 0, 0, 100'000, 0, 1'000)));
    // Keep-out copper never offends while it is ignored.
    EXPECT_FALSE(Check(TrackProbe(1, 0, 25'000, 100'000, 25'000, 1'000)));
    IgnoreKeepOut = false;
    EXPECT_TRUE(Check(TrackProbe(1, 0, 25'000, 100'000, 25'000, 1'000)));
    EXPECT_EQ(ConflictKind, ck_Fill);
    // A keep-out probe searches the index's copper trees not at all, the lists' signal layers fully.
    EXPECT_EQ(Check(TrackProbe(KeepOutLayer, 0, 0, 100'000, 0, 1'000)), !GetParam());
}

TEST_P(KernelPathTest, ComponentBoxNearTheProbeIsNoOffenderByItself)
{
    GetPlacementSetup()->LargeComponentClearance = GetPlacementSetup()->SmallComponentClearance = 50'000;
    TComponent* C = Part("U1", { { "1", 200'000, 200'000 } });
    C->X1 = 100'000, C->Y1 = 100'000, C->X2 = 300'000, C->Y2 = 300'000;
    const TClearanceShape Probe = TrackProbe(1, 0, 60'000, 300'000, 60'000, 1'000);
    EXPECT_FALSE(Check(Probe));
    TPad* P = PadOf(C, "1");
    P->TopXSize = P->TopYSize = P->MidXSize = P->MidYSize = P->BottomXSize = P->BottomYSize = 6'000;
    P->Y = 62'000;
    FreeSpatialIndex();
    EXPECT_TRUE(Check(Probe));
    EXPECT_EQ(ConflictPad, P);
}

TEST_F(ClearanceKernelTest, IndexCandidatesAreKeptReusedAndHandedOver)
{
    NoNetConflictsAll = true;
    TTrack* Near = Track(1, 0, 0, 100'000, 0);
    TTrack* Far = Track(1, 0, 900'000, 100'000, 900'000);
    ASSERT_TRUE(BuildSpatialIndex(true, 0, 0, 0, 0));
    TClearanceShape AtNear = TrackProbe(1, 0, 500, 100'000, 500, 1'000);
    TClearanceShape AtFar = TrackProbe(1, 0, 900'500, 100'000, 900'500, 1'000);
    ASSERT_TRUE(CheckShapeClearance(AtNear, false));
    ASSERT_NE(GetClearanceCandidates(), nullptr);
    EXPECT_EQ(GetClearanceCandidates()->Leaf->Prim, Near);
    // Reused, the list of the first search answers for the second probe: the far track is not in it.
    EXPECT_FALSE(CheckShapeClearance(AtFar, true));
    EXPECT_TRUE(CheckShapeClearance(AtFar, false));
    EXPECT_EQ(ConflictTrack, Far);
    // Leaves marked done are passed over while marked leaves are skipped.
    ForEachSpatialLeaf([](TSpatialNode* Leaf) { MarkLeafDone(Leaf); });
    SetSkipMarkedLeaves();
    EXPECT_FALSE(CheckShapeClearance(AtNear, false));
    ClearSkipMarkedLeaves();
    EXPECT_TRUE(CheckShapeClearance(AtNear, false));
    // The caller that takes the list returns it itself.
    THitNode* Taken = GetClearanceCandidates();
    ResetClearanceCandidates();
    EXPECT_EQ(GetClearanceCandidates(), nullptr);
    ReleaseHitList(Taken);
}

INSTANTIATE_TEST_SUITE_P(BothPaths, KernelPathTest, ::testing::Values(false, true),
    [](const auto& Info) { return Info.param ? "WithIndex" : "WithoutIndex"; });

// Every primitive of a packed random board is probed with its own grown shape; the index and the
// lists must agree on whether anything offends.
TEST_F(ClearanceKernelTest, SameAnswersWithAndWithoutTheIndexOnRandomBoards)
{
    for (std::uint32_t Seed : { 11u, 12u, 13u }) {
        DenseBoard(Seed, 1'500);
        GetPlacementSetup()->LargeComponentClearance = GetPlacementSetup()->SmallComponentClearance = 30'001;
        TDesignRules* Rules = GetDesignRules();
        Rules->ArcClearance = Rules->FillClearance = Rules->PadClearance = 30'000;
        Rules->TrackClearance = Rules->TextClearance = Rules->ViaClearance = 30'000;
        LoadClearanceRules();
        std::vector<TClearanceShape> Probes;
        TClearanceShape S;
        ForEachTrack([&](TTrack* T) { BuildTrackShape(T, S), Probes.push_back(S); });
        ForEachVia([&](TVia* V) { BuildViaShape(V, S), Probes.push_back(S); });
        ForEachPad([&](TPad* P) { BuildPadShape(P, S, P->Layer), Probes.push_back(S); });
        ForEachArc([&](TArc* A) { BuildArcShape(A, S), Probes.push_back(S); });
        ForEachFill([&](TFill* F) { BuildFillClearedShape(F, S), Probes.push_back(S); });
        // Probes off the copper layers find nothing in the index by design.
        std::erase_if(
            Probes, [](const TClearanceShape& P) { return !IsSignalLayer(P.Layer) && P.Layer != MultiLayer; });
        int Offending = 0;
        for (const auto& Own : { false, true }) {
            CompareBySubNet = Own;
            SetCheckedSubNet(-1);
            std::vector<bool> Plain;
            for (TClearanceShape P : Probes)
                Plain.push_back(CheckShapeClearance(P, false));
            ASSERT_TRUE(BuildSpatialIndex(true, 0, 0, 0, 0));
            for (std::size_t I = 0; I < Probes.size(); ++I) {
                TClearanceShape P = Probes[I];
                ASSERT_EQ(CheckShapeClearance(P, false), Plain[I])
                    << "seed " << Seed << " probe " << I << " kind " << P.Kind << " layer " << int(P.Layer)
                    << " offender " << int(ConflictKind);
                Offending += Plain[I];
            }
            FreeSpatialIndex();
        }
        EXPECT_GT(Offending, int(Probes.size()) / 10) << "the board is packed too loosely to tell";
        EXPECT_LT(Offending, int(2 * Probes.size())) << "every probe offends";
        InitClearanceKernel();
        DisposeBoard(Board);
        Board = NewBoard();
    }
}

} // namespace
