// Damaged records with sizes near the 32-bit ends must not overflow the per-layer geometry.
#include <gtest/gtest.h>

#include <limits>

#include "model/angles.h"
#include "model/primitive_access.h"
#include "model/primitives.h"

TEST(HugeValues, GrownSizesAndCornersSaturate)
{
    constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();
    TPad P;
    P.X = Max - 10;
    P.Y = Max - 10;
    P.TopXSize = P.TopYSize = P.MidXSize = P.MidYSize = P.BottomXSize = P.BottomYSize = Max;
    P.HoleSize = Max;
    P.PlaneClearance = Max;
    P.SolderMaskExpansion = Max;
    P.PasteMaskExpansion = Max;
    P.Layer = 34;
    P.Rotation = 45;
    for (int Layer = 1; Layer <= 34; ++Layer) {
        EXPECT_GE(GetPadXSizeOnLayer(&P, Layer), 0) << Layer;
        (void)GetPadCorner1X(&P, Layer, Max);
        (void)GetPadCorner3Y(&P, Layer, Max);
    }
    TVia V;
    V.Diameter = Max;
    V.HoleSize = Max;
    V.PlaneClearance = Max;
    V.SolderMaskExpansion = Max;
    EXPECT_EQ(GetViaSizeOnLayer(&V, 23), Max);
}

TEST(HugeValues, PadAxisAndRotationSaturate)
{
    constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t Min = std::numeric_limits<std::int32_t>::min();
    // An oblong pad at the far end: its axis ends would lie beyond the 32-bit range.
    TPad P;
    P.X = Max - 10, P.Y = Min + 10;
    P.TopXSize = Max, P.TopYSize = 0, P.Layer = 1;
    EXPECT_EQ(GetPadAxisEndX(&P, 1), Max);
    EXPECT_EQ(GetPadAxisStartX(&P, 1), Max - 10 - Max / 2);
    P.TopXSize = 0, P.TopYSize = Max;
    EXPECT_EQ(GetPadAxisEndY(&P, 1), Min);
    // Right-angle rotations and mirroring negate: the lowest value goes to the highest.
    struct TRow {
        double Angle;
        bool Mirror;
        std::int32_t X, Y, WantX, WantY;
    };
    const TRow Rows[] = {
        { 90, false, 0, Min, Max, 0 },
        { 180, false, Min, Min, Max, Max },
        { 270, false, Min, 5, 5, Max },
        { 0, true, Min, 7, Max, 7 },
        { 45, false, Max, Max, 0, Max },
    };
    for (const TRow& R : Rows) {
        std::int32_t X = R.X, Y = R.Y;
        RotatePoint(X, Y, R.Angle, R.Mirror);
        EXPECT_EQ(X, R.WantX) << R.Angle;
        EXPECT_EQ(Y, R.WantY) << R.Angle;
        X = R.X, Y = R.Y;
        RotatePointThenMirror(X, Y, R.Angle, R.Mirror);
        EXPECT_EQ(Y, R.WantY) << R.Angle;
    }
}
