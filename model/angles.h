// Angle normalisation and rotation of integer board offsets, exact at the right angles.
#pragma once

#include <cstdint>

// Brings Angle into 0..360 in place: 360 and 720 stay 360, 1080 becomes 0.
void NormalizeAngle(double& Angle);
// Negates X when Mirror is set, then rotates (X, Y) about the origin.
void RotatePoint(std::int32_t& X, std::int32_t& Y, double Angle, bool Mirror);
// Rotates first, then negates X when Mirror is set.
void RotatePointThenMirror(std::int32_t& X, std::int32_t& Y, double Angle, bool Mirror);
inline void RotatePointMirrorAfter(std::int32_t& X, std::int32_t& Y, double Angle, bool Mirror)
{
    RotatePointThenMirror(X, Y, Angle, Mirror);
}
