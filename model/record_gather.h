// The records of many lists gathered into one array in list order. A walk that follows one list waits
// on each record's cache miss in turn; the gathering follows several lists at once, so their misses
// overlap, and whoever then reads the array can fetch the records ahead. For walks that only read: a
// record unlinked or freed after the gathering is still in the array.
#pragma once

#include "model/fetch_ahead.h"
#include "model/primitives.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Appends the records of Heads[0], Heads[1], ... to Out, each list in its own order; with Ends, the
// position in Out just past each list's last record is appended there (one entry per head).
void GatherListRecords(const std::vector<TRecordLinks*>& Heads, std::vector<TRecordLinks*>& Out,
    std::vector<std::uint32_t>* Ends = nullptr);

// The free tracks of CurrentBoard in the order ForEachTrackOnLayer visits them (every bucket's horizontal,
// vertical and diagonal list, then the layer's other tracks), layer after layer: Layer 0 gathers every
// layer in ForEachTrack's order.
void GatherTracks(std::vector<TRecordLinks*>& Out, int Layer = 0);
// The free vias in ForEachVia's order.
void GatherVias(std::vector<TRecordLinks*>& Out);

// Reads the record a few places ahead while one is handled.
inline void FetchRecordAhead(const std::vector<TRecordLinks*>& Records, std::size_t I)
{
    constexpr std::size_t Ahead = 8;
    if (I + Ahead < Records.size())
        FetchLines(Records[I + Ahead], 2);
}

// The board's components in list order, and the records each owns: for component C (its position in
// Components) and kind K (0 arcs, 1 fills, 2 pads, 3 strings, 4 tracks, 5 vias, the order
// ForEachPrimitiveOfComponent keeps), list 6 * C + K runs to Ends[6 * C + K] in Records.
struct TGatheredComponents {
    std::vector<TComponent*> Components;
    std::vector<TRecordLinks*> Records;
    std::vector<std::uint32_t> Ends;
    std::size_t Begin(std::size_t C, int K) const
    {
        const std::size_t L = 6 * C + static_cast<std::size_t>(K);
        return L == 0 ? 0 : Ends[L - 1];
    }
    std::size_t End(std::size_t C, int K) const { return Ends[6 * C + static_cast<std::size_t>(K)]; }
};
void GatherComponents(TGatheredComponents& Out);
