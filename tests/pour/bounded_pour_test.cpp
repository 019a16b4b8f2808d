// Pours that must end in bounded memory and time whatever the outline and options: each runs in a
// child process with a cap on its address space and its time, so that a runaway pour fails the test
// instead of exhausting the machine.
#include "tests/pour/pour_fixture.h"

#include "tests/support/board_generator.h"

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

class BoundedPourTest : public PourTest {
protected:
    // Called in the child: new address space past what it holds now (the sanitizers reserve much at
    // start) is capped at Headroom bytes, and the child is stopped after Seconds.
    static void CapChild(long Headroom, unsigned Seconds)
    {
        long Pages = 0;
        if (std::FILE* F = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(F, "%ld", &Pages) != 1)
                Pages = 0;
            std::fclose(F);
        }
        const rlim_t Limit = rlim_t(Pages) * rlim_t(sysconf(_SC_PAGESIZE)) + rlim_t(Headroom);
        const rlimit R { Limit, Limit };
        setrlimit(RLIMIT_AS, &R);
        alarm(Seconds);
    }
};

// The generated board's planes cross themselves across the whole board; poured as hatch tracks, each
// repour keeps to the even-odd pieces of its rows and columns.
TEST_F(BoundedPourTest, SelfCrossingWholeBoardPlanesRepourAsTracks)
{
    TBoardShape Shape;
    Shape.Components = 8, Shape.FreeTracks = 80, Shape.Nets = 0, Shape.Span = 60'000'000;
    for (const std::uint32_t Seed : { 21u, 3u }) {
        SCOPED_TRACE(Seed);
        OpenBoard();
        InitClearanceKernel();
        GenerateBoard(Seed, Shape);
        std::vector<TPolygon*> Planes;
        ForEachPolygon([&](TPolygon* P) { Planes.push_back(P); });
        ASSERT_FALSE(Planes.empty());
        for (TPolygon* P : Planes) {
            P->UseFills = 0;
            TCoord X1 = P->Vertices[0].X, Y1 = P->Vertices[0].Y, X2 = X1, Y2 = Y1;
            for (int I = 1; I <= P->VertexCount; ++I) {
                const TVertex& V = P->Vertices[std::size_t(I)];
                X1 = std::min(X1, V.X), Y1 = std::min(Y1, V.Y), X2 = std::max(X2, V.X), Y2 = std::max(Y2, V.Y);
            }
            const TCoord Lines = (X2 - X1 + Y2 - Y1) / P->GridSize + 2;
            EXPECT_EXIT(
                {
                    CapChild(512L << 20, 60);
                    const bool Poured = RepourPolygonWithUndo(P) == TRepourResult::Poured;
                    // Linear in the lines and the edges, as each line meets an edge at most once: a
                    // runaway split or cut grows far past it.
                    const bool Bounded = OwnedTracks(P) <= Lines * (P->VertexCount + 1) + 2 * P->VertexCount;
                    std::_Exit(Poured && Bounded ? 0 : 1);
                },
                testing::ExitedWithCode(0), "");
        }
    }
}

// Plane tracks wider than three grids make the fill conversion's cut pieces overlap by more than a
// grid: a cut there must still shorten the fill it cuts, or the pieces never stop coming.
TEST_F(BoundedPourTest, FillsOfPlaneTracksWiderThanThreeGridsEnd)
{
    for (const double Width : { 31.0, 36.0, 60.0 }) {
        SCOPED_TRACE(Width);
        OpenBoard();
        InitClearanceKernel();
        GetPolygonSetup()->GridSize = Mil(10);
        GetPolygonSetup()->TrackWidth = Mil(Width);
        GetPolygonSetup()->UseFills = 1;
        EXPECT_EXIT(
            {
                CapChild(512L << 20, 60);
                TPolygon* P = Pour(Outline({ { 100, 100 }, { 400, 100 }, { 100, 300 } }), nullptr);
                // 20 rows and 30 columns inside on the 10 mil grid, each cut at most at every grid line.
                const int Fills = P ? OwnedFills(P) : 0;
                std::_Exit(Fills > 0 && Fills <= 50 * 31 ? 0 : 1);
            },
            testing::ExitedWithCode(0), "");
    }
}

} // namespace
