// Angle normalisation and point rotation.
#include "model/angles.h"

#include "services/rounding.h"

#include <cmath>

void NormalizeAngle(double& Angle)
{
    // A non-finite angle is refused (left as it is); fmod reduces any finite one at once, where repeated
    // steps of 360 would never end for a huge angle.
    if (!std::isfinite(Angle))
        return;
    if (Angle > 720) {
        Angle = std::fmod(Angle, 360.0);
    } else if (Angle < 0) {
        Angle = std::fmod(Angle, 360.0);
        Angle = Angle < 0 ? Angle + 360 : 0.0;
    }
    while (Angle > 360)
        Angle -= 360;
    while (Angle < 0)
        Angle += 360;
}

namespace {

// Right angles use integer negation and exchange only, so orthogonal rotations never drift.
void Rotate(std::int32_t& X, std::int32_t& Y, double Angle)
{
    if (Angle == 0)
        return;
    const std::int32_t OX = X;
    const std::int32_t OY = Y;
    // Negation saturates: -(-2^31) does not fit, and damaged records can hold it.
    const auto Neg = [](std::int32_t V) { return SaturatingAdd(0, -std::int64_t(V)); };
    if (Angle == 90) {
        X = Neg(OY);
        Y = OX;
    } else if (Angle == 180) {
        X = Neg(OX);
        Y = Neg(OY);
    } else if (Angle == 270) {
        X = OY;
        Y = Neg(OX);
    } else {
        const double R = Angle * 0.017453292519943295;
        const double C = std::cos(R);
        const double S = std::sin(R);
        const double NX = OX * C - OY * S;
        const double NY = OY * C + OX * S;
        // Halves go to the even neighbour; a non-finite angle gives 0 rather than an undefined conversion.
        X = Round(NX);
        Y = Round(NY);
    }
}

} // namespace

void RotatePoint(std::int32_t& X, std::int32_t& Y, double Angle, bool Mirror)
{
    if (Mirror)
        X = SaturatingAdd(0, -std::int64_t(X));
    Rotate(X, Y, Angle);
}

void RotatePointThenMirror(std::int32_t& X, std::int32_t& Y, double Angle, bool Mirror)
{
    Rotate(X, Y, Angle);
    if (Mirror)
        X = SaturatingAdd(0, -std::int64_t(X));
}
