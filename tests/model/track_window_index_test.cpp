// The window walk over the track lists through the window index: through random inserts, moves,
// deletes, width changes, re-indexes and a new board, it visits exactly the tracks and the order that
// the coarse window walk visits, less the tracks whose line stays away from the window.
#include "model/track_window_index.h"

#include "model/undo_journal.h"
#include "tests/model/model_fixture.h"

#include <algorithm>
#include <random>
#include <vector>

namespace {

using TrackWindowIndex = ModelTest;

TEST_F(TrackWindowIndex, SegmentAgainstRectangle)
{
    struct TCase {
        const char* Name;
        TCoord X1, Y1, X2, Y2;
        bool Meets;
    };
    // The rectangle 100..200 x 100..200.
    const TCase Cases[] = {
        { "through the middle", 0, 0, 300, 300, true },
        { "passing outside a corner, boxes overlapping", 150, 0, 300, 140, false },
        { "through the corner exactly", 0, 400, 300, 100, true },
        { "ending on the left edge", 0, 150, 100, 150, true },
        { "vertical, left of it", 99, 0, 99, 300, false },
        { "vertical, on its right edge", 200, 0, 200, 300, true },
        { "a point inside", 150, 150, 150, 150, true },
        { "a point outside", 201, 150, 201, 150, false },
        { "steep, missing the lower right corner", 210, 0, 201, 99, false },
        { "huge coordinates across it", -2'000'000'000, -2'000'000'000, 2'000'000'000, 2'000'000'000, true },
    };
    for (const TCase& C : Cases) {
        EXPECT_EQ(SegmentMeetsRect(C.X1, C.Y1, C.X2, C.Y2, 100, 100, 200, 200), C.Meets) << C.Name;
        EXPECT_EQ(SegmentMeetsRect(C.X2, C.Y2, C.X1, C.Y1, 100, 100, 200, 200), C.Meets) << C.Name << ", reversed";
    }
    EXPECT_FALSE(SegmentMeetsRect(0, 0, 300, 300, 200, 100, 100, 200)) << "an empty rectangle";
}

TEST_F(TrackWindowIndex, WindowWalkMatchesTheCoarseWalkThroughRandomEdits)
{
    ASSERT_NE(OpenBoard(), nullptr);
    std::mt19937 Rng(20261227);
    auto Uniform = [&](std::int64_t Low, std::int64_t High) {
        return static_cast<TCoord>(std::uniform_int_distribution<std::int64_t>(Low, High)(Rng));
    };
    constexpr TCoord Span = 200'000'000;
    const TLayer Layers[] = { 1, 16, 20 };
    auto Shape = [&](TTrack& T) {
        T.X1 = Uniform(0, Span);
        T.Y1 = Uniform(0, Span);
        const TCoord D = Uniform(1, 3'000'000);
        switch (Uniform(0, 4)) {
        case 0: // long, anywhere: the unbucketed list
            T.X2 = Uniform(0, Span), T.Y2 = Uniform(0, Span);
            break;
        case 1:
            T.X2 = T.X1 + D, T.Y2 = T.Y1 - D;
            break;
        case 2:
            T.X2 = T.X1, T.Y2 = T.Y1 + D;
            break;
        case 3:
            T.X2 = T.X1 + D, T.Y2 = T.Y1;
            break;
        default: // wide enough for the unbucketed list whatever its direction
            T.X2 = T.X1 + D, T.Y2 = T.Y1 + D / 3, T.Width = 3'000'000;
            return;
        }
        T.Width = Uniform(1, 400'000);
    };
    std::vector<TTrack*> Linked;
    auto Add = [&] {
        TTrack* T = new TTrack;
        T->Layer = Layers[Uniform(0, 2)];
        Shape(*T);
        if (InsertTrack(T))
            Linked.push_back(T);
        else
            delete T;
    };
    auto Pick = [&]() -> std::size_t { return static_cast<std::size_t>(Uniform(0, std::ssize(Linked) - 1)); };
    for (int I = 0; I < 400; ++I)
        Add();

    int Compared = 0, Skipped = 0;
    auto Compare = [&](const char* After, TLayer Layer, TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord Margin) {
        std::vector<TTrack*> Expected, Got;
        ForEachTrackInWindow(
            [&](TTrack* T) {
                const std::int64_t R = std::int64_t { T->Width < 0 ? -T->Width : T->Width } + Margin;
                if (SegmentMeetsRect(T->X1, T->Y1, T->X2, T->Y2, X1 - R, Y1 - R, X2 + R, Y2 + R))
                    Expected.push_back(T);
                else
                    ++Skipped;
            },
            X1, Y1, X2, Y2, Layer);
        ForEachTrackNearWindow([&](TTrack* T) { Got.push_back(T); }, X1, Y1, X2, Y2, Layer, Margin);
        EXPECT_EQ(Got, Expected) << "after " << After << ", layer " << Layer << ", window " << X1 << "," << Y1 << " - "
                                 << X2 << "," << Y2 << ", margin " << Margin;
        ++Compared;
    };
    auto Check = [&](const char* After) {
        for (int Q = 0; Q < 6; ++Q) {
            // Mostly small windows, which the index answers; now and then the whole board.
            const TCoord Size = Q == 5 ? Span : Uniform(100'000, Span / 8);
            const TCoord X1 = Uniform(-Size / 2, Span), Y1 = Uniform(-Size / 2, Span);
            Compare(After, Layers[Uniform(0, 2)], X1, Y1, X1 + Size, Y1 + Uniform(0, Size), Uniform(0, 2'000'000));
        }
    };
    Check("the first inserts");
    for (int Step = 0; Step < 150; ++Step) {
        switch (Uniform(0, 10)) {
        case 0:
        case 1:
        case 2:
            Add();
            Check("an insert");
            break;
        case 3:
        case 4: {
            const std::size_t N = Pick();
            UnlinkTrack(Linked[N]);
            delete Linked[N];
            Linked.erase(Linked.begin() + static_cast<std::ptrdiff_t>(N));
            Check("a delete");
            break;
        }
        case 5:
        case 6:
        case 7: {
            // A move as the editors make it: out of its list, changed, back in.
            TTrack* T = Linked[Pick()];
            UnlinkTrack(T);
            const TTrack Old = *T;
            Shape(*T);
            ASSERT_TRUE(InsertTrack(T));
            Check("a move");
            // Undoing it puts the old geometry back the same way.
            UnlinkTrack(T);
            T->X1 = Old.X1, T->Y1 = Old.Y1, T->X2 = Old.X2, T->Y2 = Old.Y2, T->Width = Old.Width;
            ASSERT_TRUE(InsertTrack(T));
            Check("a move undone");
            break;
        }
        case 8:
            ReindexTracks();
            Check("a re-index");
            break;
        case 9: {
            // A width changed where the track lies, as the global edit does it.
            TTrack* T = Linked[Pick()];
            BeginUndoGroup("Change Width");
            const TCoord Old = T->Width, New = Old + Uniform(2, 4'000'000);
            RecordWidthChange(uo_Track, T, New, Old);
            T->Width = New;
            Check("a width changed in place");
            // A window beyond the old reach of its right end, within the new.
            const TCoord EX = std::max(T->X1, T->X2), EY = T->X1 > T->X2 ? T->Y1 : T->Y2, D = Old + (New - Old) / 2;
            Compare("a track widened in place", T->Layer, EX + D, EY, EX + D + 10, EY + 10, 0);
            break;
        }
        default: {
            // A walk whose callback deletes the track it is handed.
            const TLayer Layer = Layers[Uniform(0, 2)];
            std::vector<TTrack*> Freed;
            ForEachTrackNearWindow(
                [&](TTrack* T) {
                    if (Freed.size() < 3 && CurrentBoard->TrackLists[static_cast<std::size_t>(Layer)]
                        && T->Layer == Layer && Uniform(0, 3) == 0) {
                        UnlinkTrack(T);
                        Freed.push_back(T);
                    }
                },
                0, 0, Span / 10, Span / 10, Layer, 0);
            for (TTrack* T : Freed) {
                std::erase(Linked, T);
                delete T;
            }
            Check("deletes from inside a walk");
        }
        }
    }
    EXPECT_GT(Compared, 500);
    EXPECT_GT(Skipped, 0) << "the index must have left far tracks out";

    // Freed and made again: a new board's lists are never answered from the old one's index.
    for (TTrack* T : Linked)
        UnlinkTrack(T);
    for (TTrack* T : Linked)
        delete T;
    Linked.clear();
    ASSERT_NE(OpenBoard(), nullptr);
    for (int I = 0; I < 100; ++I)
        Add();
    Check("a new board");
}

} // namespace
