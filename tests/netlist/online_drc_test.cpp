// The online rule check: markers on the edited primitive and its first offender, recorded in the open
// undo group; the re-check that clears a freed offender; plane regions of another net; strings; the
// indexes of other engines left whole; Clearance Check and its refusal without nets.
#include "netlist/online_drc.h"

#include "model/session_settings.h"
#include "model/undo_journal.h"
#include "tests/netlist/drc_fixture.h"
#include "tests/support/fake_services.h"

namespace {

// Sets up a board with two nets, the online check switched on and an undo group open, then edits
// copper and looks at the error markers. Checks on a single primitive mark it and what it hits,
// while RunOnlineDrc and RunOnlineDrcInArea revisit markers already set. Marker changes go into
// the open undo group, which Recorded reads back in order. Messages are caught by Services.
class OnlineDrcTest : public DrcTest {
protected:
    void SetUp() override
    {
        DrcTest::SetUp();
        InitOnlineDrc();
        SessionSettings->OnlineDrc = 1;
        A = Net("A");
        B = Net("B");
        BeginUndoGroup("Move Track");
    }
    void TearDown() override
    {
        // The undo lists hang on the board, so they are emptied before the base class takes it
        // down.
        ClearUndoList();
        ClearRedoList();
        DrcTest::TearDown();
    }

    // Reads the newest group only, so a test that opens another group sees just the changes made
    // since. With no group or no changes the result is empty.
    std::vector<TUndoChangeKind> Recorded()
    {
        std::vector<TUndoChangeKind> Kinds;
        TUndoGroup* G = GetBoardUndoList();
        if (G && G->Changes)
            for (const TUndoChange& C : G->Changes->Changes)
                Kinds.push_back(C.ChangeKind);
        return Kinds;
    }

    TTrack* NetWire(double X1, double Y1, double X2, double Y2, TNet* Net)
    {
        TTrack* T = Wire(X1, Y1, X2, Y2);
        T->Net = Net;
        return T;
    }

    TNet* A = nullptr;
    TNet* B = nullptr;
    FakeServices Services;
};

// The tracks lie 10 mil apart on different nets, closer than the 15 mil that is marked elsewhere,
// so only the switch keeps this quiet.
TEST_F(OnlineDrcTest, OffChecksAndAsksNothing)
{
    SessionSettings->OnlineDrc = 0;
    NetWire(1000, 1000, 2000, 1000, A);
    TTrack* Moved = NetWire(1000, 1010, 2000, 1010, B);
    CheckTrackOnline(Moved);
    OfferClearanceCheck();
    EXPECT_FALSE(HasTrackDrcError(Moved));
    EXPECT_TRUE(Services.Messages.empty());
    EXPECT_TRUE(Recorded().empty());
}

TEST_F(OnlineDrcTest, ATrackMovedIntoForeignCopperMarksBothWithUndoAndMovedAwayClearsBoth)
{
    TTrack* Hit = NetWire(1000, 1000, 2000, 1000, A);
    TTrack* Moved = NetWire(1000, 1015, 2000, 1015, B);
    CheckTrackOnline(Moved);
    EXPECT_TRUE(HasTrackDrcError(Moved));
    EXPECT_TRUE(HasTrackDrcError(Hit));
    EXPECT_EQ(Recorded(), (std::vector<TUndoChangeKind> { uc_MarkerSet, uc_MarkerSet }));

    // A fresh group keeps the two uc_MarkerSet records out of the later comparison.
    BeginUndoGroup("Move Track");
    UnlinkTrack(Moved);
    Moved->Y1 = Moved->Y2 = Mil(1500);
    InsertTrack(Moved);
    CheckTrackOnline(Moved);
    EXPECT_FALSE(HasTrackDrcError(Moved));
    // Checking the moved track clears its own marker only. Hit keeps its stale one until
    // RunOnlineDrc looks at it again.
    EXPECT_TRUE(HasTrackDrcError(Hit));
    RunOnlineDrc();
    EXPECT_FALSE(HasTrackDrcError(Hit));
    EXPECT_EQ(Recorded(), (std::vector<TUndoChangeKind> { uc_MarkerCleared, uc_MarkerCleared }));
}

TEST_F(OnlineDrcTest, TheAreaReCheckLeavesMarkersOutsideAlone)
{
    TTrack* Near = NetWire(1000, 1000, 2000, 1000, A);
    TTrack* Away = NetWire(5000, 5000, 6000, 5000, A);
    // Both markers are set by hand with no real violation behind them, so any re-check that
    // reaches one clears it.
    SetTrackDrcError(Near);
    SetTrackDrcError(Away);
    // The area covers just the left end of Near, which runs on to 2000 mil; touching the area is
    // enough.
    RunOnlineDrcInArea(Mil(900), Mil(900), Mil(1100), Mil(1100));
    EXPECT_FALSE(HasTrackDrcError(Near));
    EXPECT_TRUE(HasTrackDrcError(Away));
    EXPECT_EQ(GetRecheckMargin(), Mil(16));
}

TEST_F(OnlineDrcTest, APadOverAPlaneRegionOfAnotherNetIsMarked)
{
    Comp("U1", "P", "", { { "1", 1000, 1000 } });
    TPad* P = GetBoardComponentList()->PadList;
    P->Net = A;
    P->PlaneConnection = 1; // relief to internal plane 1
    // The region spans 0 to 2000 mil both ways, so the pad at (1000, 1000) lies well inside and
    // only the nets decide the result.
    TPolygon* Region
        = Plane(FirstPlaneLayer, { { 0, 0 }, { Mil(2000), 0 }, { Mil(2000), Mil(2000) }, { 0, Mil(2000) } });
    Region->Net = B;
    CheckPadOnline(P);
    EXPECT_TRUE(HasPadDrcError(P));
    Region->Net = A;
    CheckPadOnline(P);
    EXPECT_FALSE(HasPadDrcError(P));
}

TEST_F(OnlineDrcTest, StringsNeverOffendThemselvesAndOverlayTextIsNotChecked)
{
    TStringPrim S;
    S.Text = "LABEL";
    S.Layer = TopLayer;
    S.X = Mil(1000), S.Y = Mil(1000), S.Height = Mil(60);
    TStringPrim* OnCopper = AddString(S);
    // The extents are worked out before the check, since AddString is given only position, height
    // and text.
    ComputeStringExtents(OnCopper);
    CheckStringOnline(OnCopper);
    EXPECT_FALSE(HasStringDrcError(OnCopper));
    EXPECT_EQ(OnCopper->Layer, TopLayer);
    S.Layer = TopOverlayLayer;
    TStringPrim* Overlay = AddString(S);
    ComputeStringExtents(Overlay);
    // The wire runs through the spot where both strings stand, so the copper string now offends
    // while the overlay one is still skipped.
    NetWire(900, 1000, 1500, 1000, A);
    CheckStringOnline(Overlay);
    EXPECT_FALSE(HasStringDrcError(Overlay));
    CheckStringOnline(OnCopper);
    EXPECT_TRUE(HasStringDrcError(OnCopper));
}

// The index here was built outside the online check, so checking a track must not take that
// track's leaf out of it.
TEST_F(OnlineDrcTest, ACleanPrimitiveStaysInAnotherEnginesIndex)
{
    TTrack* Clean = NetWire(1000, 1000, 2000, 1000, A);
    ASSERT_TRUE(BuildSpatialIndex(false, 0, 0, 0, 0));
    CheckTrackOnline(Clean);
    EXPECT_EQ(GetCurrentSpatialIndex()->Leaves.count(Clean), 1u);
}

TEST_F(OnlineDrcTest, ClearanceCheckMarksEachSideOnceWithOneRecordEach)
{
    TTrack* First = NetWire(1000, 1000, 2000, 1000, A);
    TTrack* Second = NetWire(1000, 1015, 2000, 1015, B);
    // This wire is 2000 mil away from the others and stays clean, so two records are expected, not
    // three.
    NetWire(1000, 3000, 2000, 3000, B);
    SessionSettings->OnlineDrc = 0;
    RunClearanceCheck();
    EXPECT_TRUE(HasTrackDrcError(First));
    EXPECT_TRUE(HasTrackDrcError(Second));
    EXPECT_EQ(GetUndoGroupName(GetBoardUndoList()), "Clearance Check");
    EXPECT_EQ(Recorded(), (std::vector<TUndoChangeKind> { uc_MarkerSet, uc_MarkerSet }));
    // The command works with online checking off and must leave that setting as it found it.
    EXPECT_EQ(SessionSettings->OnlineDrc, 0);
    EXPECT_FALSE(IsSpatialIndexBuilt());
}

TEST_F(OnlineDrcTest, ClearanceCheckWithoutNetsChangesNothing)
{
    for (TNet* N = GetBoardNetList(); N;) {
        // Next is read before the net is freed, as the link goes with it.
        TNet* Next = static_cast<TNet*>(N->Next);
        UnlinkNet(N);
        FreeNetWithContents(N);
        N = Next;
    }
    TTrack* First = Wire(1000, 1000, 2000, 1000);
    // The same 15 mil gap that is marked when nets exist, so the missing marker comes from the
    // refusal.
    Wire(1000, 1015, 2000, 1015);
    RunClearanceCheck();
    EXPECT_FALSE(HasTrackDrcError(First));
    EXPECT_EQ(Services.MessageTexts(), std::vector<std::string> { "No Nets Loaded" });
}

} // namespace
