// The outlines of pad, via and wide-stroke shapes as offsets from their centre: one geometry that the
// screen, the printer, the pen plotter, the photoplotter and DXF each emit in their own medium.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

struct TOutlinePoint {
    std::int64_t X = 0, Y = 0;
    bool operator==(const TOutlinePoint&) const = default;
};

// The eight corners of an octagon with half sizes HX, HY whose flats at X = +-HX end CutY short of the
// corners of its box and whose flats at Y = +-HY end CutX short of them. Counter-clockwise (Y up) from
// the lower end of the flat at X = +HX; unrotated (each medium turns and rounds the corners its own
// way).
std::array<TOutlinePoint, 8> OctagonCorners(std::int64_t HX, std::int64_t HY, std::int64_t CutX, std::int64_t CutY);

// The pad octagon: the chamfer takes half the smaller half size along the long side, and the short
// sides keep a flat of that half length about the axis, as the board has always drawn it (in board
// units or in whole pixels, whichever the caller passes). A wide (or square) octagon comes in the order
// of OctagonCorners, a tall one clockwise from the left end of its top flat: the order the outputs have
// always walked it, so every line keeps its direction.
std::array<TOutlinePoint, 8> PadOctagonCorners(std::int64_t HX, std::int64_t HY);

// The octagon the pen plotter walks: the same cut, half the smaller half size, on both axes (for odd
// sizes the pad octagon cuts the short side by the larger half instead). In the order of OctagonCorners.
std::array<TOutlinePoint, 8> EqualCutOctagonCorners(std::int64_t HX, std::int64_t HY);

// A rounded-end oblong of half sizes HX, HY: the stroke of width 2 x Radius along the long axis from
// AxisStart to AxisEnd (both the centre for equal sizes, which lie on the vertical form).
struct TOblongOutline {
    TOutlinePoint AxisStart, AxisEnd;
    std::int64_t Radius = 0;
};
TOblongOutline OblongOutline(std::int64_t HX, std::int64_t HY);

// The two straight edges of a wide stroke from (0, 0) to (DX, DY) (DX not 0) with half width HW lie at
// +-(OX, -OY) from the centre line; Direction is the centre line's angle in degrees (-90..90). The
// constant 1.57 in place of a right angle is the board's own and keeps old drawings unchanged.
struct TStrokeEdges {
    double OX = 0, OY = 0;
    double Direction = 0;
};
TStrokeEdges WideStrokeEdges(std::int64_t DX, std::int64_t DY, double HW);

// The pen plotter's edges of a stroke from (0, 0) to (DX, DY) with half width HW, in whole units: at
// (-OX, OY) from the start and (OX, -OY) from the end, a true right angle off the centre line. Along an
// axis exactly HW; on a diagonal HW x 0.7071 on both; a stroke of no length has its edges above and below.
struct TStrokeOffset {
    std::int64_t OX = 0, OY = 0;
    bool operator==(const TStrokeOffset&) const = default;
};
TStrokeOffset PerpendicularStrokeOffset(std::int64_t DX, std::int64_t DY, std::int64_t HW);

// A thermal relief about its centre: the ring's centre line has radius Radius (the inner edge at
// Size / 2), and the copper spokes cross it on the diagonals with gaps of HalfGapDegrees on each side.
struct TReliefArc {
    double Start = 0, End = 0;
};
// Fixed arrays rather than vectors: the repaint asks for one per relief pad.
struct TReliefOutline {
    std::int64_t Radius = 0;
    double HalfGapDegrees = 0;
    std::size_t Count = 0; // 4 for four entries, 2 otherwise
    std::array<double, 4> Spokes {}; // 45, 135, 225, 315; or 45 and 225
    std::array<TReliefArc, 4> Arcs {}; // the clear ring between the spokes, counter-clockwise
    std::span<const double> SpokeAngles() const { return { Spokes.data(), Count }; }
    std::span<const TReliefArc> RingArcs() const { return { Arcs.data(), Count }; }
};
// The relief as the board window draws it: Radius (Size + Gap) / 2, or 10,000 units for a ring of no
// size; the half gap the angle of (SpokeWidth + Gap) / 2 at that radius, rounded up from its half.
TReliefOutline ReliefOutline(std::int64_t Size, std::int64_t Gap, std::int64_t SpokeWidth, std::int32_t Entries);
// The same ring from its radius and half gap angle, for the outputs that size and round them their
// own way. The last arc is the one that passes through 0 degrees.
TReliefOutline ReliefRing(std::int64_t Radius, double HalfGapDegrees, std::int32_t Entries);
// The angle in degrees, unrounded, that HalfWidth spans across the ring at Radius (not 0).
double ReliefHalfGapAngle(std::int64_t HalfWidth, std::int64_t Radius);
// How each medium rounds that angle to whole degrees: the board window and the printer take it up by half
// a degree and round (the window's halves to the even neighbour, the printer's away from zero); the pen
// plotter and the photoplotter round it to the nearest degree, halves up.
enum class THalfGapRounding : std::uint8_t { UpHalvesToEven, UpHalvesAway, Nearest };
// The ring at Radius (not 0) whose gaps reach HalfWidth either side of each spoke, rounded as Rounding says.
TReliefOutline ReliefRingAcross(
    std::int64_t Radius, std::int64_t HalfWidth, std::int32_t Entries, THalfGapRounding Rounding);
