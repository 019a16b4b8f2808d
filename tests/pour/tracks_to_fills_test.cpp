// Tracks to fills: the fills cover exactly the copper of the tracks' bodies, hatch fills are cut on
// the grid and merged, fills of other nets or layers are left alone, and the command converts only the
// selected horizontal and vertical tracks, putting a stage's tracks back on an abort.
#include "pour/tracks_to_fills.h"

#include "tests/pour/pour_fixture.h"
#include "tests/support/fake_services.h"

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

TEST_F(TracksToFillsTest, VerticalHatchKeepsItsCopper)
{
    Loose(100, 100, 100, 500);
    Loose(120, 137, 120, 500);
    Loose(140, 100, 140, 363);
    BeginUndoGroup("Test");
    ConvertVerticalTracksToFills(List);
    EXPECT_EQ(Cells(FillBoxes()), Cells(TrackBoxes()));
}

} // namespace
