// The outlines of pad, via and wide-stroke shapes as offsets from their centre.
#include "graphics/pad_outlines.h"

#include "services/rounding.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Computes shape outlines as plain numbers about a centre, without drawing and without state kept
// between calls. The octagon variants choose their corner cuts and share one corner builder; the
// oblong and stroke procedures give axis ends and edge offsets. For thermal reliefs, ReliefOutline
// derives a radius and a half width, ReliefRingAcross turns these into a rounded gap angle, and
// ReliefRing lays out spokes and arcs from it.
std::array<TOutlinePoint, 8> OctagonCorners(std::int64_t HX, std::int64_t HY, std::int64_t CutX, std::int64_t CutY)
{
    const std::int64_t FX = HX - CutX, FY = HY - CutY;
    return { { { HX, -FY }, { HX, FY }, { FX, HY }, { -FX, HY }, { -HX, FY }, { -HX, -FY }, { -FX, -HY },
        { FX, -HY } } };
}

std::array<TOutlinePoint, 8> PadOctagonCorners(std::int64_t HX, std::int64_t HY)
{
    // For odd sizes the cut along the short side is the larger half, so the short flat stays
    // min / 2 either side of the axis.
    const std::int64_t Q = std::min(HX, HY) / 2;
    if (HX >= HY)
        return OctagonCorners(HX, HY, Q, HY - Q);
    // A tall octagon is walked clockwise from the left end of its top flat.
    const std::array<TOutlinePoint, 8> C = OctagonCorners(HX, HY, HX - Q, Q);
    // C[3] is the left end of the top flat; reading the corners backwards from there reverses the
    // direction of the walk.
    return { { C[3], C[2], C[1], C[0], C[7], C[6], C[5], C[4] } };
}

std::array<TOutlinePoint, 8> EqualCutOctagonCorners(std::int64_t HX, std::int64_t HY)
{
    const std::int64_t C = std::min(HX, HY) / 2;
    return OctagonCorners(HX, HY, C, C);
}

TOblongOutline OblongOutline(std::int64_t HX, std::int64_t HY)
{
    if (HX > HY)
        return { { -(HX - HY), 0 }, { HX - HY, 0 }, HY };
    return { { 0, -(HY - HX) }, { 0, HY - HX }, HX };
}

TStrokeEdges WideStrokeEdges(std::int64_t DX, std::int64_t DY, double HW)
{
    // atan of the quotient drops the sense of the stroke: (100, 100) and (-100, -100) both give 45
    // degrees. DX must not be 0, as it is the divisor.
    const double A = std::atan(static_cast<double>(DY) / static_cast<double>(DX));
    const double B = 1.57 - A;
    return { HW * std::cos(B), HW * std::sin(B), A * 180 / std::numbers::pi };
}

TStrokeOffset PerpendicularStrokeOffset(std::int64_t DX, std::int64_t DY, std::int64_t HW)
{
    if (DX == 0 && DY == 0)
        return { 0, HW };
    if (DX == 0)
        return { DY > 0 ? HW : -HW, 0 };
    if (DY == 0)
        return { 0, DX > 0 ? HW : -HW };
    // Exact diagonals use the fixed factor, so HW 10 gives 7 on both axes, with signs taken from
    // the stroke.
    if (std::llabs(DX) == std::llabs(DY)) {
        const std::int64_t M = Round(static_cast<double>(HW) * 0.7071);
        return { DY > 0 ? M : -M, DX > 0 ? M : -M };
    }
    // The offset is the stroke vector scaled to length HW with its parts exchanged: (300, 400)
    // with HW 10 has L 500 and gives OX 8, OY 6.
    const double L = std::hypot(static_cast<double>(DX), static_cast<double>(DY));
    return { Round(static_cast<double>(HW) * static_cast<double>(DY) / L),
        Round(static_cast<double>(HW) * static_cast<double>(DX) / L) };
}

double ReliefHalfGapAngle(std::int64_t HalfWidth, std::int64_t Radius)
{
    return std::atan(static_cast<double>(HalfWidth) / static_cast<double>(Radius)) * 57.29577951308232;
}

TReliefOutline ReliefRing(std::int64_t Radius, double HalfGapDegrees, std::int32_t Entries)
{
    TReliefOutline R;
    R.Radius = Radius;
    R.HalfGapDegrees = HalfGapDegrees;
    if (Entries == 4) {
        R.Count = 4;
        R.Spokes = { 45, 135, 225, 315 };
    } else {
        R.Count = 2;
        R.Spokes = { 45, 225, 0, 0 };
    }
    const double L = HalfGapDegrees;
    // Each arc runs from one spoke to the next, less the half gap at both ends. The modulo leads
    // the last one back to the first spoke: with four spokes and a half gap of 10 it runs from 325
    // to 35.
    for (std::size_t I = 0; I < R.Count; ++I)
        R.Arcs[I] = { R.Spokes[I] + L, R.Spokes[(I + 1) % R.Count] - L };
    return R;
}

TReliefOutline ReliefRingAcross(
    std::int64_t Radius, std::int64_t HalfWidth, std::int32_t Entries, THalfGapRounding Rounding)
{
    const double A = ReliefHalfGapAngle(HalfWidth, Radius);
    double Half = 0;
    // An angle of 20.3 becomes 21 in both upward modes and 20 in Nearest. The upward modes differ
    // when the sum ends in a half: 20 gives 20.5, which goes to 20 with halves to even and to 21
    // away from zero.
    switch (Rounding) {
    case THalfGapRounding::UpHalvesToEven:
        Half = Round(A + 0.5);
        break;
    case THalfGapRounding::UpHalvesAway:
        Half = std::round(A + 0.5);
        break;
    case THalfGapRounding::Nearest:
        Half = std::floor(A + 0.5);
        break;
    }
    return ReliefRing(Radius, Half, Entries);
}

TReliefOutline ReliefOutline(std::int64_t Size, std::int64_t Gap, std::int64_t SpokeWidth, std::int32_t Entries)
{
    // Size 600, Gap 100 and SpokeWidth 100 give Radius 350 and half width 100, an angle of about
    // 15.9 degrees that rounds to 16. The replacement for 0 below keeps the angle's division
    // valid.
    std::int64_t Radius = (Size + Gap) / 2;
    if (Radius == 0)
        Radius = 10'000;
    return ReliefRingAcross(Radius, (SpokeWidth + Gap) / 2, Entries, THalfGapRounding::UpHalvesToEven);
}
