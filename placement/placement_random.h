// The one random generator of a placement run; the run is handed it, so a seed repeats a run exactly.
#pragma once

#include <cstdint>
#include <random>

class TPlacementRandom {
public:
    explicit TPlacementRandom(std::uint32_t Seed)
        : Engine(Seed)
    {
    }
    // 0 .. N - 1; 0 when N <= 0.
    std::int64_t Below(std::int64_t N)
    {
        if (N <= 0)
            return 0;
        return std::uniform_int_distribution<std::int64_t>(0, N - 1)(Engine);
    }
    // [0, 1).
    double Uniform() { return std::uniform_real_distribution<double>(0.0, 1.0)(Engine); }

private:
    std::mt19937 Engine;
};
