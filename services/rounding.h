// The system's Round (halves to the even neighbour) and Trunc, saturating at the 32-bit range, and the
// rounding of a double to the precision of the 6-byte real kept in records and settings.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// Non-finite values give 0; values beyond the 32-bit range give its nearest end.
inline std::int32_t SaturateToInt32(double X)
{
    if (!std::isfinite(X))
        return 0;
    if (X >= 2147483647.0)
        return std::numeric_limits<std::int32_t>::max();
    if (X <= -2147483648.0)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(X);
}

// Nearest integer, halves to the even neighbour.
inline std::int32_t Round(double X)
{
    return SaturateToInt32(std::nearbyint(X));
}

// Toward zero.
inline std::int32_t Trunc(double X)
{
    return SaturateToInt32(std::trunc(X));
}

// A size grown on both sides (size + 2 x margin), saturated so that damaged
// records cannot overflow.
inline std::int32_t GrownSize(std::int64_t Size, std::int64_t Margin)
{
    const std::int64_t V = Size + 2 * Margin;
    if (V > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (V < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(V);
}

// A + B saturated at the 32-bit range.
inline std::int32_t SaturatingAdd(std::int64_t A, std::int64_t B)
{
    return GrownSize(A + B, 0);
}

inline std::int64_t Round64(double X)
{
    if (!std::isfinite(X))
        return 0;
    if (X >= 9.2e18)
        return std::numeric_limits<std::int64_t>::max();
    if (X <= -9.2e18)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(std::nearbyint(X));
}

// The 6-byte real holds 40 significant bits (39 stored plus the hidden one) and an exponent of 2^-128 ..
// 2^127; this rounds to that precision (halves to even) and flushes what it cannot hold.
inline double ToReal48(double X)
{
    if (!std::isfinite(X) || X == 0.0)
        return std::isfinite(X) ? X : 0.0;
    int Exponent = 0;
    double Mantissa = std::frexp(X, &Exponent); // 0.5 <= |Mantissa| < 1
    if (Exponent < -128)
        return 0.0;
    if (Exponent > 128)
        return X > 0 ? 1.7e38 : -1.7e38;
    double Scaled = std::nearbyint(std::ldexp(Mantissa, 40));
    return std::ldexp(Scaled, Exponent - 40);
}
