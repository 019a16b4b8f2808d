// Damaged records with sizes near the 32-bit ends must not overflow the per-layer geometry.
#include <gtest/gtest.h>

#include <limits>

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
