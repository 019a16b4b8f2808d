// The clearance shape record: one primitive's copper outline on one layer, grown
// by its clearance and reduced to one of six simple kinds for the touch tests.
#pragma once

#include <cstdint>

// Shape kinds; the builders never produce 0, 3 or 6.
using TShapeKind = std::int16_t;
inline constexpr TShapeKind sk_Segment = 1;
inline constexpr TShapeKind sk_Rectangle = 2;
inline constexpr TShapeKind sk_Circle = 4;
inline constexpr TShapeKind sk_Arc = 5;
inline constexpr TShapeKind sk_ClearedRectangle = 7;
inline constexpr TShapeKind sk_Quad = 8;

// What each kind holds:
// - segment: X1..Y2 the ends, Radius half the width plus the clearance;
// - circle: X1, Y1 the centre, Radius the radius plus the clearance;
// - rectangle: X1..Y2 ordered, already grown by the clearance;
// - cleared rectangle: X1..Y2 the exact rectangle, ordered, Radius the clearance
//   (rounded corners);
// - quad: the four corners X1..Y4 in order along the outline, already grown;
// - arc: X1, Y1 the centre, Radius the radius, X2 and Y2 the start and end angles
//   in degrees, HalfWidth half the width plus the clearance.
// XMin..YMax always cover the grown shape. Layer: 1..16 a signal layer, 34 every
// layer, anything else no layer. SubNet is the primitive's Group; no test reads it.
struct TClearanceShape {
    TShapeKind Kind = 0;
    std::uint8_t Layer = 0;
    double Radius = 0;
    double XMin = 0, YMin = 0, XMax = 0, YMax = 0;
    double HalfWidth = 0;
    std::int16_t SubNet = 0;
    double X3 = 0, Y3 = 0, X4 = 0, Y4 = 0;
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};
