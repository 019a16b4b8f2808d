// Obstacle scans and probe walks: where a probe stops short of what blocks it, how it steps around, how far
// it may stray from its line, and the step sizes by obstacle kind.
#include "autoroute/probe_walk.h"
#include "tests/autoroute/line_probe_fixture.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

class ProbeWalkTest : public LineProbeTest {
protected:
    void SetUp() override
    {
        LineProbeTest::SetUp();
        // The probe's own net; the obstacles are of another.
        SetCurrentNet(Net("MINE"));
        Path.Layer = TopLayer;
    }
    TProbePath Path;
    // Every segment of the path keeps its clearances on the path's layer.
    bool PathIsClear() const
    {
        for (int I = 0; I < Path.Count; ++I) {
            const TProbeSegment& S = Path.At(I);
            if (!IsRouteSegmentClear(S.X1, S.Y1, S.X2, S.Y2, Path.Layer, false))
                return false;
        }
        return true;
    }
    bool PathIsConnected() const
    {
        for (int I = 1; I < Path.Count; ++I) {
            const TProbeSegment &A = Path.At(I - 1), &B = Path.At(I);
            const auto Same = [](TCoord X1, TCoord Y1, TCoord X2, TCoord Y2) { return X1 == X2 && Y1 == Y2; };
            if (!Same(A.X1, A.Y1, B.X1, B.Y1) && !Same(A.X1, A.Y1, B.X2, B.Y2) && !Same(A.X2, A.Y2, B.X1, B.Y1)
                && !Same(A.X2, A.Y2, B.X2, B.Y2))
                return false;
        }
        return true;
    }
};

TEST_F(ProbeWalkTest, AWalkThatStartsAtItsLimitLaysNothing)
{
    TCoord Reached = 0;
    AppendProbeSegment(Path, 0, 0, 10, 0);
    WalkEast(Path, Mil(1000), Mil(1000), Mil(1000), Mil(1000), Reached);
    EXPECT_EQ(Reached, Mil(1000));
    EXPECT_TRUE(Path.Empty());
    WalkSouth(Path, Mil(1000), Mil(1200), Mil(1000), Mil(1100), Reached);
    EXPECT_EQ(Reached, Mil(1100));
    EXPECT_TRUE(Path.Empty());
}

TEST_F(ProbeWalkTest, AProbeStopsShortOfAViaAndStepsAroundItUpwardFirst)
{
    ViaAt(1500, 1000);
    TCoord Reached = 0;
    WalkEast(Path, Mil(1000), Mil(1000), Mil(2000), Mil(1000), Reached);
    EXPECT_EQ(Reached, Mil(2000));
    ASSERT_GE(Path.Count, 3);
    // Via step K(via clearance distance + radius) = 63.6 mil: the grid point at or below 1436.4 mil.
    EXPECT_EQ(Path.At(0).X2, Mil(1430));
    EXPECT_EQ(Path.At(0).Y2, Mil(1000));
    EXPECT_GT(Path.At(1).Y2, Mil(1000));
    EXPECT_TRUE(PathIsClear());
    EXPECT_TRUE(PathIsConnected());

    // Aiming at the other side, the probe goes round that way, in every direction.
    struct Row {
        const char* Name;
        void (*Walk)(TProbePath&, TCoord&);
        bool AlongY;
        // The detour stays on the side of smaller coordinates across the line.
        bool Below;
        double Reach;
    };
    const Row Rows[] = {
        { "east", [](TProbePath& P, TCoord& Out) { WalkEast(P, Mil(1000), Mil(1000), Mil(2000), Mil(500), Out); },
            false, true, 2000 },
        { "west", [](TProbePath& P, TCoord& Out) { WalkWest(P, Mil(1000), Mil(1500), Mil(2000), Mil(1000), Out); },
            false, false, 1000 },
        { "north", [](TProbePath& P, TCoord& Out) { WalkNorth(P, Mil(1500), Mil(500), Mil(1000), Mil(1500), Out); },
            true, true, 1500 },
        { "south", [](TProbePath& P, TCoord& Out) { WalkSouth(P, Mil(2000), Mil(500), Mil(1500), Mil(1500), Out); },
            true, false, 500 },
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Name);
        ResetObstacleStepMemory();
        TCoord Out = 0;
        R.Walk(Path, Out);
        EXPECT_EQ(Out, Mil(R.Reach));
        EXPECT_TRUE(PathIsClear());
        EXPECT_TRUE(PathIsConnected());
        const TCoord Line = Mil(R.AlongY ? 1500 : 1000);
        TCoord Lo = BoardLimit, Hi = 0;
        for (int I = 0; I < Path.Count; ++I) {
            const TProbeSegment& S = Path.At(I);
            Lo = std::min({ Lo, R.AlongY ? S.X1 : S.Y1, R.AlongY ? S.X2 : S.Y2 });
            Hi = std::max({ Hi, R.AlongY ? S.X1 : S.Y1, R.AlongY ? S.X2 : S.Y2 });
        }
        EXPECT_EQ(R.Below ? Hi : Lo, Line) << "detoured to the wrong side";
        EXPECT_NE(R.Below ? Lo : Hi, Line) << "no detour";
    }
}

TEST_F(ProbeWalkTest, AProbeGoesNoFurtherThanTheProbeLimitFromItsLine)
{
    ViaAt(1500, 1000);
    RouteRunState.ProbeLimit = Mil(20);
    TCoord Reached = 0;
    WalkEast(Path, Mil(1000), Mil(1000), Mil(2000), Mil(1000), Reached);
    EXPECT_LT(Reached, Mil(1500));
    EXPECT_LE(PathMaxY(Path), Mil(1020));
    EXPECT_TRUE(PathIsClear());
}

TEST_F(ProbeWalkTest, ABlockWithNoReportedObstacleShrinksTheRunOneGridAtATime)
{
    // The kernel's extra obstacle blocks without naming a primitive.
    SetClearanceObstacle(Mil(1500), Mil(1000), Mil(50));
    Path.Layer = TopLayer;
    TCoord Hit = 0, Clear = 0;
    ScanEast(Path, Mil(1000), Mil(1000), Mil(2000), Mil(1000), true, Hit, Clear);
    // Clear of the circle by the track's half width and clearance: 1435 mil, the grid point below it.
    EXPECT_EQ(Hit, Mil(1430));
    EXPECT_EQ(Clear, RouteGridStep);
    ASSERT_EQ(Path.Count, 1);
    // Nothing to step around by more than a grid: the walk ends there.
    TCoord Reached = 0;
    WalkEast(Path, Mil(1000), Mil(1000), Mil(2000), Mil(1000), Reached);
    EXPECT_EQ(Reached, Mil(1430));
    EXPECT_TRUE(PathIsClear());
}

TEST_F(ProbeWalkTest, AFirstScanBesideAPadStepsClearOfItSideways)
{
    TComponent* P = Part("X");
    PadAt(P, "1", Mil(1080), Mil(1030), Mil(60))->Net = OtherNet();
    Path.Layer = TopLayer;
    TCoord Hit = 0, Clear = 0;
    ScanEast(Path, Mil(1000), Mil(1000), Mil(2000), Mil(1000), true, Hit, Clear);
    EXPECT_EQ(Hit, Mil(1000));
    EXPECT_TRUE(Path.Empty());
    // Half the pad's Y size plus the pad clearance distance, less its offset from the line.
    EXPECT_EQ(Clear, Mil(30) + PadClearanceDistance() - Mil(30));
    // Not on a later scan: the run is taken.
    ScanEast(Path, Mil(1000), Mil(1000), Mil(2000), Mil(1000), false, Hit, Clear);
    EXPECT_GT(Hit, Mil(1000));
    EXPECT_EQ(Path.Count, 1);
}

TEST_F(ProbeWalkTest, StepSizesByObstacleKindGrowOnARepeatedHit)
{
    TComponent* P = Part("X");
    TPad* Round = PadAt(P, "1", Mil(1000), Mil(1000), Mil(60));
    TPad* Rect = PadAt(P, "2", Mil(2000), Mil(1000), Mil(60));
    Rect->TopShape = Rect->MidShape = Rect->BottomShape = ShapeRectangle;
    Rect->TopYSize = Rect->MidYSize = Rect->BottomYSize = Mil(40);
    TPad* Turned = PadAt(P, "3", Mil(3000), Mil(1000), Mil(60));
    Turned->Rotation = 45;
    TVia* Via = ViaAt(4000, 1000);
    const TCoord C = PadClearanceDistance();
    const auto K = [](double V) { return static_cast<TCoord>(std::nearbyint(V * 1.4142)); };
    ConflictKind = ck_Pad;
    ConflictPad = Round;
    const TCoord First = ObstacleStep(TopLayer);
    EXPECT_EQ(First, K(C + Mil(30)));
    EXPECT_EQ(ObstacleStep(TopLayer), First + RouteGridStep);
    EXPECT_EQ(ObstacleStep(TopLayer), First + 2 * RouteGridStep);
    ConflictPad = Rect;
    EXPECT_EQ(ObstacleStep(TopLayer), 2 * C + Mil(30) + Mil(20));
    ConflictPad = Turned;
    EXPECT_EQ(ObstacleStep(TopLayer), K(C + Mil(30)));
    ConflictKind = ck_Via;
    ConflictVia = Via;
    EXPECT_EQ(ObstacleStep(TopLayer), K(ViaClearanceDistance() + Mil(20)));
    // Nothing reported: no step, and the remembered obstacle stays.
    ConflictKind = ck_None;
    EXPECT_EQ(ObstacleStep(TopLayer), 0);
    ConflictKind = ck_Via;
    EXPECT_EQ(ObstacleStep(TopLayer), K(ViaClearanceDistance() + Mil(20)) + RouteGridStep);
}

} // namespace
