// The geometry kernel at scale: spatial-index build and rectangle queries over a
// million primitives, and all-pairs shape touch tests.
#include "bench/bench_setup.h"
#include "model/board.h"
#include "model/clearance_shape.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/geometry.h"
#include "model/session_settings.h"
#include "model/settings_records.h"
#include "model/shape_tests.h"
#include "model/spatial_index.h"
#include "services/services.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

// Times three pieces of geometry work on seeded random data, so repeated runs measure the same
// input. The index benchmarks share one board maker: one times repeated builds, the other builds
// the index once and times searches in it. Both leave the index freed before the board is disposed
// of, with CurrentBoard set to that board. The pair benchmark needs no board: it works on
// free-standing shapes whose bounding boxes are filled in along with their outlines.
constexpr int PrimitiveCount = 1'000'000;

// A board of a million primitives over 20 x 20 inches: tracks, vias, pads and fills on the signal layers.
TBoard* MakeMillionBoard()
{
    StartBenchModel();
    TBoard* Board = NewBoard();
    std::mt19937 Rng(1226);
    std::uniform_int_distribution<TCoord> Pos(0, 200'000'000), Len(1, 800'000);
    std::uniform_int_distribution<int> Layer(1, 16);
    for (int I = 0; I < PrimitiveCount; ++I) {
        switch (I % 10) {
        case 0:
        case 1: {
            TVia V;
            V.X = Pos(Rng), V.Y = Pos(Rng), V.Diameter = 500'000, V.HoleSize = 250'000;
            AddVia(V);
            break;
        }
        case 2:
        case 3: {
            TPad P;
            // I % 3 mixes two layer values among the pads: I = 2 gives layer 1, I = 12 gives layer
            // 34.
            P.Layer = static_cast<TLayer>(I % 3 ? 1 : 34);
            P.X = Pos(Rng), P.Y = Pos(Rng);
            P.TopXSize = P.MidXSize = P.BottomXSize = 600'000;
            P.TopYSize = P.MidYSize = P.BottomYSize = 400'000;
            AddPad(P);
            break;
        }
        case 4: {
            TFill F;
            F.Layer = static_cast<TLayer>(Layer(Rng));
            // The comma expressions run left to right, so X1 and Y1 are set before X2 and Y2 build
            // on them. Len is at least 1, so a fill has some extent both ways.
            F.X1 = Pos(Rng), F.Y1 = Pos(Rng), F.X2 = F.X1 + Len(Rng), F.Y2 = F.Y1 + Len(Rng);
            AddFill(F);
            break;
        }
        default: {
            TTrack T;
            T.Layer = static_cast<TLayer>(Layer(Rng));
            T.X1 = Pos(Rng), T.Y1 = Pos(Rng);
            const TCoord L = Len(Rng);
            // I % 3 sets the direction: 0 is vertical (I = 6), 1 is horizontal (I = 7) and 2 is
            // diagonal (I = 5), with the same L along both axes.
            T.X2 = T.X1 + (I % 3 ? L : 0), T.Y2 = T.Y1 + (I % 3 == 1 ? 0 : L);
            T.Width = 100'000;
            AddTrack(T);
            break;
        }
        }
    }
    return Board;
}

void BM_SpatialIndexBuildMillion(benchmark::State& State)
{
    TBoard* Board = MakeMillionBoard();
    // Set before the first build, because the builds below grow the boxes by the clearances in
    // force.
    GetDesignRules()->TrackClearance = 100'000;
    for (auto _ : State) {
        benchmark::DoNotOptimize(BuildSpatialIndex(true, 0, 0, 0, 0));
        // The index is freed with the clock stopped, so each pass times a whole build from nothing
        // and no teardown.
        State.PauseTiming();
        FreeSpatialIndex();
        State.ResumeTiming();
    }
    State.counters["primitives"] = PrimitiveCount;
    State.counters["primitives/s"] = benchmark::Counter(PrimitiveCount, benchmark::Counter::kIsIterationInvariantRate);
    CurrentBoard = Board;
    DisposeBoard(Board);
}
BENCHMARK(BM_SpatialIndexBuildMillion)->Unit(benchmark::kMillisecond)->Iterations(3);

// Rectangle queries about the size of a pad's clearance neighbourhood (60 mil square) on one layer.
void BM_SpatialIndexQueryMillion(benchmark::State& State)
{
    TBoard* Board = MakeMillionBoard();
    // Built with ungrown boxes and outside the timed loop.
    BuildSpatialIndex(false, 0, 0, 0, 0);
    std::mt19937 Rng(7);
    std::uniform_real_distribution<double> Pos(0, 200'000'000);
    const double Side = static_cast<double>(State.range(0));
    std::int64_t Hits = 0;
    // The time per query includes drawing the position, walking the hit list and releasing it, as
    // well as the search.
    for (auto _ : State) {
        TClearanceShape Q;
        Q.Kind = sk_Rectangle;
        Q.Layer = 5;
        Q.XMin = Pos(Rng), Q.YMin = Pos(Rng), Q.XMax = Q.XMin + Side, Q.YMax = Q.YMin + Side;
        THitNode* List = nullptr;
        FindShapeNeighbours(Q, false, true, List);
        for (THitNode* H = List; H; H = H->Next)
            ++Hits;
        ReleaseHitList(List);
    }
    State.counters["hits/query"] = benchmark::Counter(static_cast<double>(Hits) / State.iterations());
    State.counters["queries/s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
    FreeSpatialIndex();
    CurrentBoard = Board;
    DisposeBoard(Board);
}
// At 10,000 units to the mil, the sides are 60 mil and 1 inch; the larger square covers 1/400 of
// the board's area.
BENCHMARK(BM_SpatialIndexQueryMillion)->Arg(600'000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);

std::vector<TClearanceShape> RandomShapes(int Count, double Area)
{
    std::mt19937 Rng(99);
    std::uniform_real_distribution<double> Pos(0, Area), Size(20'000, 200'000), Angle(0, 360);
    std::vector<TClearanceShape> Shapes;
    const TShapeKind Kinds[] = { sk_Segment, sk_Rectangle, sk_Circle, sk_Arc, sk_ClearedRectangle, sk_Quad };
    for (int I = 0; I < Count; ++I) {
        TClearanceShape S;
        // The kinds take turns, so neighbouring entries differ and all six kinds meet one another
        // in the pair loop.
        S.Kind = Kinds[I % 6];
        S.X1 = Pos(Rng), S.Y1 = Pos(Rng);
        const double W = Size(Rng), H = Size(Rng), R = Size(Rng) / 4;
        switch (S.Kind) {
        case sk_Segment:
            S.X2 = S.X1 + W, S.Y2 = S.Y1 + H, S.Radius = R;
            // W and H are positive, so the first end is the lower left one and the box needs no
            // min or max.
            S.XMin = S.X1 - R, S.YMin = S.Y1 - R, S.XMax = S.X2 + R, S.YMax = S.Y2 + R;
            break;
        case sk_Rectangle:
        case sk_ClearedRectangle:
            // Radius must be set before the next line uses it: a plain rectangle gets 0 and keeps
            // its own bounds, a cleared one is grown by R.
            S.X2 = S.X1 + W, S.Y2 = S.Y1 + H, S.Radius = S.Kind == sk_Rectangle ? 0 : R;
            S.XMin = S.X1 - S.Radius, S.YMin = S.Y1 - S.Radius, S.XMax = S.X2 + S.Radius, S.YMax = S.Y2 + S.Radius;
            break;
        case sk_Circle:
            S.Radius = R * 2;
            S.XMin = S.X1 - S.Radius, S.YMin = S.Y1 - S.Radius, S.XMax = S.X1 + S.Radius, S.YMax = S.Y1 + S.Radius;
            break;
        case sk_Arc:
            // For an arc, X2 and Y2 hold the two angles in degrees instead of a second point.
            S.Radius = W, S.X2 = Angle(Rng), S.Y2 = Angle(Rng), S.HalfWidth = R;
            ArcBounds(S.X1, S.Y1, S.Radius, S.X2, S.Y2, S.XMin, S.YMin, S.XMax, S.YMax);
            // ArcBounds is given the centre line's radius, so half the width is added on each side
            // afterwards.
            S.XMin -= R, S.YMin -= R, S.XMax += R, S.YMax += R;
            break;
        default: {
            const double A = Angle(Rng) * M_PI / 180, C = std::cos(A), Sn = std::sin(A);
            const double L[4][2] = { { -W / 2, -H / 2 }, { -W / 2, H / 2 }, { W / 2, H / 2 }, { W / 2, -H / 2 } };
            double* Xs[4] = { &S.X1, &S.X2, &S.X3, &S.X4 };
            double* Ys[4] = { &S.Y1, &S.Y2, &S.Y3, &S.Y4 };
            // The centre is copied first because the loop's first pass overwrites X1 and Y1
            // through Xs[0] and Ys[0]; without the copy, later corners would turn about the first
            // corner. With W = 100,000, H = 40,000 and A = 90, that corner lands at (CX + 20,000,
            // CY - 50,000).
            const double CX = S.X1, CY = S.Y1;
            // Inverted limits, so the first corner replaces all four.
            S.XMin = S.YMin = 1e300, S.XMax = S.YMax = -1e300;
            for (int K = 0; K < 4; ++K) {
                *Xs[K] = CX + L[K][0] * C - L[K][1] * Sn;
                *Ys[K] = CY + L[K][0] * Sn + L[K][1] * C;
                S.XMin = std::min(S.XMin, *Xs[K]), S.XMax = std::max(S.XMax, *Xs[K]);
                S.YMin = std::min(S.YMin, *Ys[K]), S.YMax = std::max(S.YMax, *Ys[K]);
            }
        }
        }
        Shapes.push_back(S);
    }
    return Shapes;
}

// Every pair of 2,000 mixed shapes in a square of the given side: 200 mil, where most
// pairs end at the box pre-test, and 30 mil, where most boxes overlap and the pair tests run.
void BM_ShapesTouchAllPairs(benchmark::State& State)
{
    const std::vector<TClearanceShape> Shapes = RandomShapes(2000, static_cast<double>(State.range(0)));
    std::int64_t Pairs = 0, Touching = 0;
    for (auto _ : State) {
        for (std::size_t I = 0; I < Shapes.size(); ++I)
            for (std::size_t J = I + 1; J < Shapes.size(); ++J) {
                Touching += ShapesTouch(Shapes[I], Shapes[J]);
                ++Pairs;
            }
    }
    // Pairs already sums over all iterations, so a plain rate is right here, unlike the
    // per-iteration counts above.
    State.counters["pairs/s"] = benchmark::Counter(static_cast<double>(Pairs), benchmark::Counter::kIsRate);
    State.counters["touching"] = benchmark::Counter(static_cast<double>(Touching) / static_cast<double>(Pairs));
    // Counted once, untimed, over the same pairs; set against "touching", it shows what share of
    // pairs pass the box test without touching.
    std::int64_t BoxesMeet = 0;
    for (std::size_t I = 0; I < Shapes.size(); ++I)
        for (std::size_t J = I + 1; J < Shapes.size(); ++J)
            BoxesMeet += BoxesOverlap(Shapes[I].XMin, Shapes[I].YMin, Shapes[I].XMax, Shapes[I].YMax, Shapes[J].XMin,
                Shapes[J].YMin, Shapes[J].XMax, Shapes[J].YMax);
    State.counters["boxes meet"] = benchmark::Counter(
        static_cast<double>(BoxesMeet) / (static_cast<double>(Shapes.size()) * (Shapes.size() - 1) / 2));
}
BENCHMARK(BM_ShapesTouchAllPairs)->Arg(2'000'000)->Arg(300'000)->Unit(benchmark::kMillisecond);

} // namespace
