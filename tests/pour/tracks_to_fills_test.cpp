// Tracks to fills: the fills cover exactly the copper of the tracks' bodies, hatch fills are cut on
// the grid and merged, fills of other nets or layers are left alone, and the command converts only the
// selected horizontal and vertical tracks, putting a stage's tracks back on an abort.
#include "pour/tracks_to_fills.h"

#include "tests/pour/pour_fixture.h"
#include "tests/support/fake_services.h"

#include <array>
#include <set>

namespace {

class TracksToFillsTest : public PourTest {
protected:
    TTrack* Loose(double X1, double Y1, double X2, double Y2, TNet* N = nullptr, int Layer = TopLayer)
    {
        TTrack R;
        R.Layer = static_cast<TLayer>(Layer);
        R.X1 = Mil(X1), R.Y1 = Mil(Y1), R.X2 = Mil(X2), R.Y2 = Mil(Y2), R.Width = Mil(10);
        TTrack* T = NewTrack(R);
        T->Net = N;
        T->Next = List;
        List = T;
        return T;
    }
    void TearDown() override
    {
        FreeTrackList(List);
        PourTest::TearDown();
    }
    // The 1-mil cells covered, by the fills of the board or by the tracks' bodies.
    static std::set<std::pair<int, int>> Cells(const std::vector<std::array<TCoord, 4>>& Boxes)
    {
        std::set<std::pair<int, int>> Out;
        for (const auto& B : Boxes)
            for (TCoord X = B[0]; X < B[2]; X += Mil(1))
                for (TCoord Y = B[1]; Y < B[3]; Y += Mil(1))
                    Out.insert({ int(X / Mil(1)), int(Y / Mil(1)) });
        return Out;
    }
    static std::vector<std::array<TCoord, 4>> FillBoxes()
    {
        std::vector<std::array<TCoord, 4>> Out;
        ForEachFill([&](TFill* F) { Out.push_back({ F->X1, F->Y1, F->X2, F->Y2 }); });
        return Out;
    }
    std::vector<std::array<TCoord, 4>> TrackBoxes() const
    {
        std::vector<std::array<TCoord, 4>> Out;
        for (const TTrack* T = List; T; T = static_cast<const TTrack*>(T->Next)) {
            const TCoord H = T->Width / 2;
            if (T->Y1 == T->Y2)
                Out.push_back({ T->X1, T->Y1 - H, T->X2, T->Y2 + H });
            else
                Out.push_back({ T->X1 - H, T->Y1, T->X2 + H, T->Y2 });
        }
        return Out;
    }
    TTrack* List = nullptr;
};

TEST_F(TracksToFillsTest, HatchFillsCoverExactlyTheTracksBodies)
{
    // Lines of one net ending off the grid at obstacles, some long enough to be cut, as a pour leaves
    // them; the fills must cover the same copper, no more and no less, for a width below, at and above
    // the grid, and past three grids, where the pieces of a cut overlap by more than a grid.
    TNet* N = Net("GND");
    for (const double Width : { 10.0, 20.0, 30.0, 70.0 }) {
        SCOPED_TRACE(Width);
        GetPolygonSetup()->TrackWidth = Mil(Width);
        for (const bool Rows : { true, false }) {
            FreeTrackList(List);
            ForEachFill([](TFill* F) { UnlinkFill(F), FreeFill(F); });
            const double Ends[][2] = { { 100, 500 }, { 137, 500 }, { 100, 363 }, { 163, 440 }, { 100, 700 } };
            double At = 100;
            for (const auto& E : Ends) {
                TTrack* T = Rows ? Loose(E[0], At, E[1], At, N) : Loose(At, E[0], At, E[1], N);
                T->Width = Mil(Width);
                At += 20;
            }
            BeginUndoGroup("Test");
            (Rows ? ConvertHorizontalTracksToFills : ConvertVerticalTracksToFills)(List);
            EXPECT_EQ(Cells(FillBoxes()), Cells(TrackBoxes()));
            ForEachFill([&](TFill* F) { EXPECT_EQ(F->Net, N); });
        }
    }
}

TEST_F(TracksToFillsTest, TouchingFillsOfOneNetMergeAndOthersStayApart)
{
    TNet* A = Net("A");
    TNet* B = Net("B");
    GetPolygonSetup()->TrackWidth = GetPolygonSetup()->GridSize; // neighbours touch exactly
    struct TCase {
        const char* Name;
        TNet* Second;
        int Layer;
        double Gap;
        int Fills;
    };
    for (const TCase& C : { TCase { "same net", A, TopLayer, 0, 1 }, { "other net", B, TopLayer, 0, 2 },
             { "other layer", A, BottomLayer, 0, 2 }, { "one unit apart", A, TopLayer, 0.0001, 2 } }) {
        SCOPED_TRACE(C.Name);
        FreeTrackList(List);
        ForEachFill([](TFill* F) { UnlinkFill(F), FreeFill(F); });
        Loose(100, 100, 300, 100, A)->Width = Mil(20);
        Loose(100, 120 + C.Gap, 300, 120 + C.Gap, C.Second, C.Layer)->Width = Mil(20);
        BeginUndoGroup("Test");
        ConvertHorizontalTracksToFills(List);
        int Fills = 0;
        ForEachFill([&](TFill*) { ++Fills; });
        EXPECT_EQ(Fills, C.Fills);
    }
}

TEST_F(TracksToFillsTest, AGapInTheMiddleLinesCutsEveryLineAtItsGridLinesSoTheLinesMergeIntoBlocks)
{
    // Ten touching hatch lines of one net, the middle two broken by an obstacle between 337 and 463
    // mil. The broken lines' cores end on the grid at 300 and 500, which cuts every other line there,
    // also those far from the gap, and the pieces merge across the lines into six rectangles.
    TNet* N = Net("GND");
    GetPolygonSetup()->TrackWidth = Mil(20);
    using TBox = std::array<int, 4>;
    const std::multiset<TBox> Rows { { 100, 90, 300, 290 }, { 500, 90, 700, 290 }, { 300, 90, 500, 170 },
        { 300, 210, 500, 290 }, { 300, 170, 337, 210 }, { 463, 170, 500, 210 } };
    for (const bool Horizontal : { true, false }) {
        SCOPED_TRACE(Horizontal ? "rows" : "columns");
        FreeTrackList(List);
        ForEachFill([](TFill* F) { UnlinkFill(F), FreeFill(F); });
        auto Line = [&](double From, double To, double At) {
            (Horizontal ? Loose(From, At, To, At, N) : Loose(At, From, At, To, N))->Width = Mil(20);
        };
        for (int K = 0; K < 10; ++K) {
            const double At = 100 + 20 * K;
            if (K == 4 || K == 5) {
                Line(100, 337, At);
                Line(463, 700, At);
            } else {
                Line(100, 700, At);
            }
        }
        BeginUndoGroup("Test");
        (Horizontal ? ConvertHorizontalTracksToFills : ConvertVerticalTracksToFills)(List);
        std::multiset<TBox> Got, Want;
        ForEachFill([&](TFill* F) {
            Got.insert({ int(F->X1 / Mil(1)), int(F->Y1 / Mil(1)), int(F->X2 / Mil(1)), int(F->Y2 / Mil(1)) });
        });
        for (const TBox& B : Rows)
            Want.insert(Horizontal ? B : TBox { B[1], B[0], B[3], B[2] });
        EXPECT_EQ(Got, Want);
    }
}

TEST_F(TracksToFillsTest, TheCommandConvertsOnlySelectedStraightTracksAndUndoPutsThemBack)
{
    TTrack* H = Track(100, 100, 300, 100, nullptr);
    TTrack* V = Track(500, 100, 500, 300, nullptr);
    TTrack* Sloped = Track(600, 100, 700, 200, nullptr);
    Track(100, 400, 300, 400, nullptr); // not selected
    for (TTrack* T : { H, V, Sloped })
        SelectPrimitive(T);
    TracksToFillsCommand();
    int Fills = 0, Tracks = 0;
    ForEachFill([&](TFill*) { ++Fills; });
    ForEachTrack([&](TTrack*) { ++Tracks; });
    EXPECT_EQ(Fills, 2);
    EXPECT_EQ(Tracks, 2) << "the sloped and the unselected track stay";
    EXPECT_EQ(GetUndoGroupName(CurrentBoard->UndoList), "Tracks to Fills");
    // An abort in the vertical stage puts its track back and keeps the horizontal stage's fill.
    TTrack* H2 = Track(100, 600, 300, 600, nullptr);
    TTrack* V2 = Track(800, 100, 800, 300, nullptr);
    TTrack* V3 = Track(800, 500, 800, 700, nullptr);
    for (TTrack* T : { H2, V2, V3 })
        SelectPrimitive(T);
    {
        FakeServices Fake;
        // A stage counts its steps afresh: 13 for the one horizontal fill, 18 for the two vertical ones.
        Fake.AbortAtStep(15);
        TracksToFillsCommand();
    }
    int V2Back = 0, H2Left = 0;
    ForEachTrack([&](TTrack* T) {
        V2Back += T->X1 == Mil(800);
        H2Left += T->Y1 == Mil(600);
    });
    EXPECT_EQ(V2Back, 2);
    EXPECT_EQ(H2Left, 0) << "the horizontal stage's fill stays";
}

} // namespace
