// Gathering the records of many lists with their cache misses overlapped.
#include "model/record_gather.h"

#include "model/board.h"

#include <array>

namespace {

// How many lists are followed at once.
constexpr std::size_t Lanes = 16;

// The order of the pushes is the order of the gathered records: bucket by bucket, then the layer's
// remaining list. Layers that are not signal layers contribute only that last list. CurrentBoard
// is dereferenced unchecked, so the caller tests it first.
void AddTrackHeads(std::vector<TRecordLinks*>& Heads, int Layer)
{
    const auto L = static_cast<std::size_t>(Layer);
    if (IsSignalLayer(Layer))
        for (std::size_t B = 0; B < static_cast<std::size_t>(TrackBucketCount); ++B)
            for (const TTrackTable* T : { CurrentBoard->HorizontalTrackTable, CurrentBoard->VerticalTrackTable,
                     CurrentBoard->DiagonalTrackTable })
                if (T && (*T)[B][L])
                    Heads.push_back((*T)[B][L]);
    if (CurrentBoard->TrackLists[L])
        Heads.push_back(CurrentBoard->TrackLists[L]);
}

} // namespace

// Works as a counting sort keyed by list index. A null head is allowed: it counts zero records,
// and its entry in Ends repeats the previous end. Out is appended to, so the positions in Ends
// include whatever it held before.
void GatherListRecords(
    const std::vector<TRecordLinks*>& Heads, std::vector<TRecordLinks*>& Out, std::vector<std::uint32_t>* Ends)
{
    // Each lane follows one list; a lane whose list ends takes up the next list. The records come in
    // as the lanes meet them and are put in list order afterwards by their list's count.
    struct TMet {
        std::uint32_t List;
        TRecordLinks* Record;
    };
    static thread_local std::vector<TMet> Met;
    static thread_local std::vector<std::uint32_t> Count;
    Met.clear();
    Count.assign(Heads.size() + 1, 0);
    std::array<TRecordLinks*, Lanes> At {};
    std::array<std::uint32_t, Lanes> ListOf {};
    std::size_t Next = 0, Active = 0;
    for (std::size_t K = 0; K < Lanes; ++K) {
        while (Next < Heads.size() && !Heads[Next])
            ++Next;
        if (Next == Heads.size())
            break;
        At[K] = Heads[Next];
        ListOf[K] = static_cast<std::uint32_t>(Next++);
        ++Active;
    }
    while (Active) {
        for (std::size_t K = 0; K < Lanes; ++K) {
            TRecordLinks* R = At[K];
            if (!R)
                continue;
            Met.push_back({ ListOf[K], R });
            ++Count[ListOf[K] + 1];
            // This is the one read of the record itself; each lane takes a single step per round,
            // so the reads of different lanes do not depend on each other.
            At[K] = R->Next;
            // A lane that is refilled stays active; Active drops only when no non-empty head
            // remains.
            if (!At[K]) {
                while (Next < Heads.size() && !Heads[Next])
                    ++Next;
                if (Next < Heads.size()) {
                    At[K] = Heads[Next];
                    ListOf[K] = static_cast<std::uint32_t>(Next++);
                } else {
                    --Active;
                }
            }
        }
    }
    const std::size_t Base = Out.size();
    for (std::size_t I = 1; I < Count.size(); ++I)
        Count[I] += Count[I - 1];
    // Must run before the placing loop, which advances the starts in Count as it goes.
    if (Ends)
        for (std::size_t I = 1; I < Count.size(); ++I)
            Ends->push_back(static_cast<std::uint32_t>(Base + Count[I]));
    Out.resize(Base + Met.size());
    // Within a list the lanes met the records in order, so placing them by arrival keeps it.
    for (const TMet& M : Met)
        Out[Base + Count[M.List]++] = M.Record;
}

void GatherTracks(std::vector<TRecordLinks*>& Out, int Layer)
{
    if (!CurrentBoard)
        return;
    static thread_local std::vector<TRecordLinks*> Heads;
    Heads.clear();
    if (Layer == 0) {
        for (int L = 1; L <= LastLayer; ++L)
            AddTrackHeads(Heads, L);
    } else if (IsBoardLayer(Layer)) {
        AddTrackHeads(Heads, Layer);
    }
    GatherListRecords(Heads, Out);
}

void GatherVias(std::vector<TRecordLinks*>& Out)
{
    if (!CurrentBoard)
        return;
    static thread_local std::vector<TRecordLinks*> Heads;
    Heads.clear();
    for (TVia* V : CurrentBoard->ViaBuckets)
        if (V)
            Heads.push_back(V);
    GatherListRecords(Heads, Out);
}

void GatherComponents(TGatheredComponents& Out)
{
    Out.Components.clear();
    Out.Records.clear();
    Out.Ends.clear();
    if (!CurrentBoard)
        return;
    static thread_local std::vector<TRecordLinks*> Heads;
    Heads.clear();
    for (TComponent* C = CurrentBoard->ComponentList; C; C = static_cast<TComponent*>(C->Next)) {
        Out.Components.push_back(C);
        // Null lists are inserted too: each component must take exactly six heads for the 6 * C +
        // K index to hold. Pads of component 2 are list 14.
        Heads.insert(Heads.end(), { C->ArcList, C->FillList, C->PadList, C->StringList, C->TrackList, C->ViaList });
    }
    GatherListRecords(Heads, Out.Records, &Out.Ends);
}
