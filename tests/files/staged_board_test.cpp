// The staged board of the readers: the hand-over in the file's order with the numbers resolved, and a
// staged board that ends unhanded leaving the board as it was.
#include "tests/files/files_fixture.h"

#include "files/staged_board.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/undo_journal.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Supplies detached records for the tests to stage. Each helper clears the list links of what it
// makes and hands over a raw pointer, which the caller must pass on to a staged board or insert
// into the current board, since nothing here frees it.
class StagedBoardTest : public FilesTest {
protected:
    static TStringPrim* String(const std::string& Text)
    {
        TStringPrim* S = nullptr;
        NewDefaultString(S);
        S->Next = S->Prev = nullptr;
        S->Layer = TopOverlayLayer;
        S->Text = Text;
        return S;
    }
    // Makes a horizontal track of length 1000. The start X is the only thing that varies, so tests
    // can read the order of tracks back from X1.
    static TTrack* Track(TCoord X)
    {
        TTrack* T = nullptr;
        NewDefaultTrack(T);
        T->Next = T->Prev = nullptr;
        T->Layer = TopLayer;
        T->X1 = X;
        T->X2 = X + 1000;
        T->Y1 = T->Y2 = 5000;
        return T;
    }
    // The one shape goes to top, middle and bottom alike, so passing ShapeVirtual makes the pad
    // virtual on all three.
    static TPad* Pad(const std::string& Designator, std::int16_t Shape = 1)
    {
        TPad* P = nullptr;
        NewDefaultPad(P);
        P->Next = P->Prev = nullptr;
        P->Layer = MultiLayer;
        P->Designator = Designator;
        P->TopShape = P->MidShape = P->BottomShape = Shape;
        return P;
    }
    // The record's own node and connection lists start out null because the staged net collects
    // both in vectors; the lists are filled at the hand-over. Copies of the returned value share
    // the one record.
    static TStagedNet NetNamed(const std::string& Name)
    {
        TStagedNet N;
        AllocNetRecord(N.Record);
        N.Record->Next = N.Record->Prev = nullptr;
        N.Record->NodeList = nullptr;
        N.Record->ConnectionList = nullptr;
        N.Record->Name = Name;
        return N;
    }
    static std::vector<std::string> BoardStrings()
    {
        std::vector<std::string> Texts;
        ForEachString([&](TStringPrim* S) { Texts.push_back(S->Text); });
        return Texts;
    }
};

TEST_F(StagedBoardTest, HandOverKeepsTheFilesOrderAndResolvesNumbersToTheRecordsRead)
{
    OpenBoard();
    TStagedBoard Staged;
    // Three texts show the order: putting each new record at the head of the list would give them
    // back as third, second, first.
    for (const char* Text : { "first", "second", "third" })
        Staged.Strings.push_back(String(Text));

    TPad* P1 = Pad("1");
    TPad* P3 = Pad("3");
    // A virtual pad that no net and no node names stands for nothing; one of a net stays.
    TPad* Orphan = Pad("", ShapeVirtual);
    TPad* Virtual = Pad("", ShapeVirtual);
    Staged.HeldFreePads = { P1, P3, Orphan, Virtual };
    Staged.Nets.push_back(NetNamed("GND"));
    // This reference into the vector stays valid only while no further net is staged.
    TStagedNet& N = Staged.Nets.back();
    Staged.AddNode(N, P1, nullptr);
    Staged.AddNode(N, nullptr, nullptr); // a dropped record keeps the numbers after it
    Staged.AddNode(N, P3, nullptr);
    // Node numbers count from 1 and include dropped nodes. Number 3 is therefore the node on P3,
    // and number 2 is the dropped one, which leaves TerminalNode null.
    N.Source = 3;
    N.Terminal = 2;
    TConnection* C = nullptr;
    AllocConnectionRecord(C);
    C->Next = C->Prev = nullptr;
    C->Node1 = N.Nodes[0];
    C->Node2 = N.Nodes[2];
    N.Connections.push_back(C);
    TNet* Net = N.Record;

    // One pair of numbers as a file would give them, with the records they should lead to. Numbers
    // count from 1, and 0 stands for none.
    struct TRow {
        std::uint32_t Net, Connection;
        TNet* WantNet;
        TConnection* WantConnection;
    };
    const std::vector<TRow> Rows {
        { 1, 1, Net, C },
        { 1, 2, Net, nullptr }, // past the net's connections
        { 2, 1, nullptr, nullptr }, // past the nets read
        { 0, 1, nullptr, nullptr },
    };
    // The test keeps its own pointers so that it can look at the tracks after the hand-over.
    std::vector<TTrack*> Tracks;
    for (std::size_t I = 0; I < Rows.size(); ++I) {
        Tracks.push_back(Track(TCoord(I) * 100000));
        Staged.Tracks.push_back(Tracks.back());
        // The last argument is polygon number 7. No polygon is staged, so each track must end with
        // a null Polygon.
        Staged.Refer(Tracks.back(), TStagedKind::Track, Rows[I].Net, Rows[I].Connection, 7);
    }
    // Node number 1 means nothing without a net, so this pad stays an orphan. The next call names
    // net 1 and its node 3, the node on P3.
    Staged.Refer(Orphan, TStagedKind::Pad, 0, 0, 0, 1);
    Staged.Refer(Virtual, TStagedKind::Pad, 1, 0, 0, 3);

    // Numbers are turned into pointers first, while the staged vectors still give the positions
    // they count. The import test below can leave this step out because none of its records refers
    // to another.
    Staged.Resolve();
    Staged.HandOver();
    EXPECT_TRUE(Staged.IsHandedOver());

    EXPECT_EQ(BoardStrings(), (std::vector<std::string> { "first", "second", "third" }));
    for (std::size_t I = 0; I < Rows.size(); ++I) {
        SCOPED_TRACE(I);
        EXPECT_EQ(Tracks[I]->Net, Rows[I].WantNet);
        EXPECT_EQ(Tracks[I]->RouteConnection, Rows[I].WantConnection);
        EXPECT_EQ(Tracks[I]->Polygon, nullptr);
    }
    ASSERT_EQ(CurrentBoard->NetList, Net);
    ASSERT_NE(Net->NodeList, nullptr);
    EXPECT_EQ(Net->NodeList->Pad, P1);
    ASSERT_NE(Net->NodeList->Next, nullptr);
    // The dropped node leaves no gap in the list: the node on P3 directly follows the one on P1.
    const auto* Last = static_cast<TNode*>(Net->NodeList->Next);
    EXPECT_EQ(Last->Pad, P3);
    EXPECT_EQ(Last->Next, nullptr);
    EXPECT_EQ(Net->SourceNode, Last);
    EXPECT_EQ(Net->TerminalNode, nullptr);
    EXPECT_EQ(Net->ConnectionList, C);
    EXPECT_EQ(Virtual->VirtualNode, Last);
    std::vector<TPad*> Pads;
    ForEachPad([&](TPad* P) { Pads.push_back(P); });
    // Four pads were held and the orphan is gone. It may no longer be touched, so the test counts
    // pads instead of looking for it.
    EXPECT_EQ(Pads.size(), 3u);
    EXPECT_EQ(std::count(Pads.begin(), Pads.end(), Virtual), 1);
}

// An import's hand-over records each free record it puts on the board into the open group, in the order
// read, and counts (and frees) what the board refuses; without the flag nothing is recorded.
TEST_F(StagedBoardTest, AnImportsHandOverIsRecordedInTheOpenGroupAndCountsWhatTheBoardRefuses)
{
    for (const bool Record : { true, false }) {
        SCOPED_TRACE(Record);
        OpenBoard();
        BeginUndoGroup("Import");
        TStagedBoard Staged;
        // Puts the track read last at the front of the board's list, hence 4000 before 0 below.
        Staged.NewestFirst = true;
        Staged.RecordUndo = Record;
        Staged.Tracks.push_back(Track(0));
        TTrack* Point = Track(2000);
        // Both ends now coincide, as Y1 and Y2 are equal already. The board refuses such a track,
        // which gives the one in Refused.
        Point->X2 = Point->X1;
        Staged.Tracks.push_back(Point);
        Staged.Tracks.push_back(Track(4000));
        Staged.Strings.push_back(String("read"));
        Staged.HeldFreePads.push_back(Pad("1"));
        Staged.HandOver();
        EXPECT_EQ(Staged.Refused, 1u);
        std::vector<TCoord> Starts;
        ForEachTrack([&](TTrack* T) { Starts.push_back(T->X1); });
        EXPECT_EQ(Starts, (std::vector<TCoord> { 4000, 0 }));
        ASSERT_NE(CurrentBoard->UndoList, nullptr);
        // The four changes are two tracks, a string and a pad; the refused track adds none.
        // Without the flag the group still exists but is empty.
        EXPECT_EQ(UndoGroupChangeCount(CurrentBoard->UndoList), Record ? 4u : 0u);
    }
}

// Whatever a staged board still holds when it ends is freed (the sanitizer's leak check sees the rest),
// and the board keeps what it had.
TEST_F(StagedBoardTest, EndingWithoutHandOverLeavesTheBoardAsItWas)
{
    OpenBoard();
    ASSERT_TRUE(InsertString(String("kept")));
    const TCoord Clearance = CurrentBoard->DesignRules->TrackClearance;
    {
        // The inner block ends the staged board before the checks below, so they see the board
        // after its destructor has run.
        TStagedBoard Staged;
        Staged.Strings.push_back(String("read"));
        Staged.Tracks.push_back(Track(0));
        TComponent Defaults;
        CopyComponentDefaults(&Defaults);
        TStagedComponent Component;
        Component.Record = NewComponent(Defaults);
        // The designator hangs from the component record, while pads and other strings sit in the
        // staged component's vectors. Ending has to free both kinds.
        Component.Record->DesignatorString = String("U1");
        Component.Pads.push_back(Pad("1"));
        Component.Strings.push_back(String("inside"));
        Staged.Components.push_back(Component);
        TPad* Free = Pad("2");
        Staged.HeldFreePads.push_back(Free);
        Staged.Nets.push_back(NetNamed("VCC"));
        // The pad is now reached from HeldFreePads and from the node, yet it must be freed only
        // once.
        Staged.AddNode(Staged.Nets.back(), Free, nullptr);
        TPolygon* G = nullptr;
        AllocPolygonRecord(G);
        Staged.Polygons.push_back(G);
        // Leaves a number that is never resolved, since ending early must not depend on Resolve
        // having run.
        Staged.Refer(Staged.Tracks.back(), TStagedKind::Track, 1);
        // View and options are staged as copies, so the changed zoom and clearance must not reach
        // the current board.
        Staged.View = CurrentBoard->View;
        Staged.View->Zoom = 99;
        Staged.Options.emplace(*CurrentBoard);
        Staged.Options->Rules.TrackClearance += 1;
        EXPECT_FALSE(Staged.IsHandedOver());
    }
    EXPECT_EQ(BoardStrings(), (std::vector<std::string> { "kept" }));
    EXPECT_EQ(CurrentBoard->ComponentList, nullptr);
    EXPECT_EQ(CurrentBoard->NetList, nullptr);
    EXPECT_NE(CurrentBoard->View.Zoom, 99);
    EXPECT_EQ(CurrentBoard->DesignRules->TrackClearance, Clearance);
    int Tracks = 0, Pads = 0;
    ForEachTrack([&](TTrack*) { ++Tracks; });
    ForEachPad([&](TPad*) { ++Pads; });
    EXPECT_EQ(Tracks, 0);
    EXPECT_EQ(Pads, 0);
}

} // namespace
