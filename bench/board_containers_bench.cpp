// The board's containers at scale: inserting, walking by window and unlinking a million tracks and vias.
#include "bench/bench_setup.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/session_settings.h"
#include "model/settings_records.h"
#include "services/services.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// This many tracks and as many vias, so each benchmark below handles two million records. They are
// built before the timed loop, and the loop only links, visits and unlinks them.
constexpr int RecordCount = 1'000'000;

// Short tracks of every direction (a few long diagonals) and vias over a 20 x 20 inch board, seeded.
struct TGeneratedBoard {
    // These vectors own the records and the board only links them. Each pass unlinks them all, so
    // the board no longer holds them when it is disposed of and the destructor can delete each one
    // once.
    std::vector<TTrack*> Tracks;
    std::vector<TVia*> Vias;

    TGeneratedBoard()
    {
        // The fixed seed gives the same records on every run with the same standard library, so
        // timings can be compared.
        std::mt19937 Rng(1995);
        std::uniform_int_distribution<TCoord> Pos(0, 200'000'000), Len(0, 800'000);
        Tracks.reserve(RecordCount);
        Vias.reserve(RecordCount);
        for (int I = 0; I < RecordCount; ++I) {
            TTrack* T = new TTrack;
            T->X1 = Pos(Rng);
            T->Y1 = Pos(Rng);
            // The added 1 keeps a drawn length of 0 from making a track without length.
            const TCoord L = Len(Rng) + 1;
            // One track in fifty is a long diagonal, which goes to its layer's overflow list.
            switch (I % 50 == 0 ? 3 : I % 3) {
            case 0:
                T->X2 = T->X1 + L, T->Y2 = T->Y1;
                break;
            case 1:
                T->X2 = T->X1, T->Y2 = T->Y1 + L;
                break;
            case 2:
                T->X2 = T->X1 + L, T->Y2 = T->Y1 + L;
                break;
            default:
                // L is at most 800,001, so such a track can run 24,000,030 units in X and end
                // beyond the 200,000,000 the start points are drawn from.
                T->X2 = T->X1 + 30 * L, T->Y2 = T->Y1 + 7 * L;
            }
            T->Width = 100'000;
            // Layers 1 to 16 in turn, so each gets 62,500 tracks.
            T->Layer = static_cast<TLayer>(1 + I % 16);
            Tracks.push_back(T);
            TVia* V = new TVia;
            V->X = Pos(Rng);
            V->Y = Pos(Rng);
            Vias.push_back(V);
        }
    }
    ~TGeneratedBoard()
    {
        for (TTrack* T : Tracks)
            delete T;
        for (TVia* V : Vias)
            delete V;
    }
};

void BM_InsertWalkUnlinkMillion(benchmark::State& State)
{
    StartBenchModel();
    // Declared before the board work and destroyed at the function's end, after DisposeBoard.
    TGeneratedBoard Records;
    TBoard* Board = NewBoard();
    std::int64_t Visited = 0;
    for (auto _ : State) {
        for (TTrack* T : Records.Tracks)
            InsertTrack(T);
        for (TVia* V : Records.Vias)
            InsertVia(V);
        // A repaint-sized window (about 400 x 400 mil) on every signal layer, swept over a grid of places.
        for (TCoord X = 0; X < 200'000'000; X += 10'000'000)
            for (TCoord Y = 0; Y < 200'000'000; Y += 10'000'000) {
                for (int Layer = 1; Layer <= 16; ++Layer)
                    ForEachTrackInWindow([&](TTrack*) { ++Visited; }, X, Y, X + 4'000'000, Y + 4'000'000, Layer);
                ForEachViaInWindow([&](TVia*) { ++Visited; }, X, Y, X + 4'000'000, Y + 4'000'000, 34);
            }
        // Leaves the lists empty for the next pass, which inserts the same records again.
        for (TTrack* T : Records.Tracks)
            UnlinkTrack(T);
        for (TVia* V : Records.Vias)
            UnlinkVia(V);
    }
    // Keeps the compiler from dropping the walks, whose only result is this count.
    benchmark::DoNotOptimize(Visited);
    State.counters["records"] = 2.0 * RecordCount;
    CurrentBoard = Board;
    DisposeBoard(Board);
}
BENCHMARK(BM_InsertWalkUnlinkMillion)->Unit(benchmark::kMillisecond)->Iterations(3);

// Each phase alone, so that a slow one shows.
void BM_Phases(benchmark::State& State)
{
    StartBenchModel();
    TGeneratedBoard Records;
    TBoard* Board = NewBoard();
    const int Phase = static_cast<int>(State.range(0));
    std::int64_t Visited = 0;
    for (auto _ : State) {
        State.PauseTiming();
        // Phase 0 times the inserting itself, so it has to start from an empty board; the other
        // phases get theirs filled off the clock.
        if (Phase != 0) {
            for (TTrack* T : Records.Tracks)
                InsertTrack(T);
            for (TVia* V : Records.Vias)
                InsertVia(V);
        }
        State.ResumeTiming();
        if (Phase == 0) {
            for (TTrack* T : Records.Tracks)
                InsertTrack(T);
            for (TVia* V : Records.Vias)
                InsertVia(V);
        } else if (Phase == 1) {
            // The window's low corner is the middle of the board, and it is walked once, not swept
            // over a grid as above.
            TCoord X = 100'000'000, Y = 100'000'000;
            for (int Layer = 1; Layer <= 16; ++Layer)
                ForEachTrackInWindow([&](TTrack*) { ++Visited; }, X, Y, X + 4'000'000, Y + 4'000'000, Layer);
            ForEachViaInWindow([&](TVia*) { ++Visited; }, X, Y, X + 4'000'000, Y + 4'000'000, 34);
        } else if (Phase == 2) {
            ForEachTrack([&](TTrack*) { ++Visited; });
            ForEachVia([&](TVia*) { ++Visited; });
        }
        // Phases 0 to 2 unlink off the clock. Phase 3 lets the clock run on, since unlinking is
        // what it measures.
        if (Phase != 3)
            State.PauseTiming();
        for (TTrack* T : Records.Tracks)
            UnlinkTrack(T);
        for (TVia* V : Records.Vias)
            UnlinkVia(V);
        // The clock must be running when the next pass pauses it. In phase 3 it was never stopped
        // here, so it must not be resumed again.
        if (Phase != 3)
            State.ResumeTiming();
    }
    benchmark::DoNotOptimize(Visited);
    CurrentBoard = Board;
    DisposeBoard(Board);
}
// 0 insert all, 1 one window on every layer, 2 walk everything, 3 unlink all.
BENCHMARK(BM_Phases)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
