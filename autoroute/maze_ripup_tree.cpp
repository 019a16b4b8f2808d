// The rip-up candidates: a fixed table in record order with an open-addressed index by position.
#include "autoroute/maze_ripup_tree.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

constexpr int SlotCount = 8'192; // a power of two above twice the table
constexpr std::int16_t NoSlot = -1;

struct TRipUpTable {
    std::array<TRipUpCandidate, RipUpCandidateCount> Records {};
    // Records are handed out in order; taken ones are not reused before the next reset.
    int Used = 0;
    int Count = 0;
    std::array<std::int16_t, SlotCount> Slots {};
    // The costliest record while the table is full, -1 when it has to be looked for again.
    int Costliest = -1;
};
TRipUpTable Table;

std::uint32_t SlotOf(std::int32_t X, std::int32_t Y, std::int16_t Layer)
{
    std::uint64_t K = (std::uint64_t(std::uint32_t(X)) * 0x9E3779B1u) ^ (std::uint64_t(std::uint32_t(Y)) * 0x85EBCA77u)
        ^ (std::uint64_t(std::uint16_t(Layer)) * 0xC2B2AE3Du);
    K ^= K >> 29;
    return static_cast<std::uint32_t>(K) & (SlotCount - 1);
}

bool Same(const TRipUpCandidate& R, std::int32_t X, std::int32_t Y, std::int16_t Layer)
{
    return R.X == X && R.Y == Y && R.Layer == Layer;
}

// The slot that holds the point, or the empty slot where it would go.
std::uint32_t Find(std::int32_t X, std::int32_t Y, std::int16_t Layer)
{
    std::uint32_t S = SlotOf(X, Y, Layer);
    while (Table.Slots[S] != NoSlot && !Same(Table.Records[static_cast<std::size_t>(Table.Slots[S])], X, Y, Layer))
        S = (S + 1) & (SlotCount - 1);
    return S;
}

TRipUpCandidate* Lookup(std::int32_t X, std::int32_t Y, std::int16_t Layer)
{
    const std::int16_t R = Table.Slots[Find(X, Y, Layer)];
    if (R == NoSlot || Table.Records[static_cast<std::size_t>(R)].Stage == 0)
        return nullptr;
    return &Table.Records[static_cast<std::size_t>(R)];
}

void Fill(int Index, std::int32_t X, std::int32_t Y, std::int16_t Layer, std::int16_t Cost)
{
    TRipUpCandidate& R = Table.Records[static_cast<std::size_t>(Index)];
    R = { X, Y, Layer, Cost, 32'767, 1 };
    Table.Slots[Find(X, Y, Layer)] = static_cast<std::int16_t>(Index);
}

} // namespace

void ResetRipUpTree()
{
    Table.Records.fill(TRipUpCandidate {});
    Table.Used = 0;
    Table.Count = 0;
    Table.Slots.fill(NoSlot);
    Table.Costliest = -1;
}

int RecordRipUpCandidate(std::int32_t& X, std::int32_t& Y, std::int16_t& Layer, std::int16_t Cost)
{
    if (TRipUpCandidate* R = Lookup(X, Y, Layer)) {
        if (Cost < R->Cost) {
            R->Cost = Cost;
            if (Table.Costliest >= 0 && R == &Table.Records[static_cast<std::size_t>(Table.Costliest)])
                Table.Costliest = -1;
        }
        return 0;
    }
    if (Table.Used < RipUpCandidateCount) {
        Fill(Table.Used++, X, Y, Layer, Cost);
        ++Table.Count;
        return 0;
    }
    // A full table drops most new points: the costliest record is looked for only after it changed.
    if (Table.Costliest < 0)
        for (int I = 0; I < RipUpCandidateCount; ++I)
            if (Table.Records[static_cast<std::size_t>(I)].Stage != 0
                && (Table.Costliest < 0
                    || Table.Records[static_cast<std::size_t>(I)].Cost
                        > Table.Records[static_cast<std::size_t>(Table.Costliest)].Cost))
                Table.Costliest = I;
    const int Costliest = Table.Costliest;
    if (Costliest < 0 || Table.Records[static_cast<std::size_t>(Costliest)].Cost >= Cost)
        return 1;
    Table.Costliest = -1;
    TRipUpCandidate Old = Table.Records[static_cast<std::size_t>(Costliest)];
    // The old point keeps its slot pointing at a record that no longer holds it; lookups then miss it.
    Fill(Costliest, X, Y, Layer, Cost);
    X = Old.X;
    Y = Old.Y;
    Layer = Old.Layer;
    return 2;
}

bool ConfirmRipUpCandidate(std::int32_t X, std::int32_t Y, std::int16_t Layer, std::int16_t Cost)
{
    TRipUpCandidate* R = Lookup(X, Y, Layer);
    if (!R)
        return false;
    if (Cost < R->ReverseCost)
        R->ReverseCost = Cost;
    R->Stage = 2;
    return true;
}

bool TakeCheapestConfirmed(std::int32_t& X, std::int32_t& Y, std::int16_t& Layer)
{
    int Best = -1;
    std::int32_t BestCost = std::numeric_limits<std::int32_t>::max();
    for (int I = 0; I < Table.Used; ++I) {
        const TRipUpCandidate& R = Table.Records[static_cast<std::size_t>(I)];
        if (R.Stage != 2)
            continue;
        const std::int32_t C = std::int32_t(R.Cost) + R.ReverseCost;
        if (C < BestCost) {
            BestCost = C;
            Best = I;
        }
    }
    if (Best < 0)
        return false;
    TRipUpCandidate& R = Table.Records[static_cast<std::size_t>(Best)];
    X = R.X;
    Y = R.Y;
    Layer = R.Layer;
    R.Stage = 0;
    --Table.Count;
    if (Best == Table.Costliest)
        Table.Costliest = -1;
    return true;
}

bool NearestCandidate(std::int32_t& X, std::int32_t& Y, std::int16_t& Layer)
{
    int Best = -1;
    std::int64_t BestDistance = std::numeric_limits<std::int64_t>::max();
    for (int I = 0; I < Table.Used; ++I) {
        const TRipUpCandidate& R = Table.Records[static_cast<std::size_t>(I)];
        if (R.Stage == 0)
            continue;
        const std::int64_t D = std::llabs(std::int64_t(R.X) - X) + std::llabs(std::int64_t(R.Y) - Y);
        if (D < BestDistance) {
            BestDistance = D;
            Best = I;
        }
    }
    if (Best < 0)
        return false;
    X = Table.Records[static_cast<std::size_t>(Best)].X;
    Y = Table.Records[static_cast<std::size_t>(Best)].Y;
    Layer = Table.Records[static_cast<std::size_t>(Best)].Layer;
    return true;
}

int RipUpCandidatesInUse()
{
    return Table.Count;
}
