// The blocking points that rip-up may clear: rippable cells the forward search bumped into, with its cost,
// confirmed by the reverse search with its own; the cheapest confirmed one is where the pass rips up.
#pragma once

#include <cstdint>

constexpr int RipUpCandidateCount = 2'500;

struct TRipUpCandidate {
    std::int32_t X = 0, Y = 0;
    std::int16_t Layer = 0;
    std::int16_t Cost = 0;
    std::int16_t ReverseCost = 32'767;
    std::int16_t Stage = 0; // 0 free, 1 recorded, 2 confirmed
};

void ResetRipUpTree();
// 0 when stored or merged; 1 when the table was full and the new point dropped; 2 when it overwrote the
// costliest point, which is handed back through X, Y and Layer.
int RecordRipUpCandidate(std::int32_t& X, std::int32_t& Y, std::int16_t& Layer, std::int16_t Cost);
bool ConfirmRipUpCandidate(std::int32_t X, std::int32_t Y, std::int16_t Layer, std::int16_t Cost);
// The confirmed point of least forward plus reverse cost (the first recorded on a tie), taken out.
bool TakeCheapestConfirmed(std::int32_t& X, std::int32_t& Y, std::int16_t& Layer);
// The point of any stage nearest to (X, Y) in |dX| + |dY| (the first recorded on a tie).
bool NearestCandidate(std::int32_t& X, std::int32_t& Y, std::int16_t& Layer);
int RipUpCandidatesInUse();
