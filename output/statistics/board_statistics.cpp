// The board statistics counters.
#include "output/statistics/board_statistics.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/primitive_access.h"
#include "model/record_gather.h"
#include "model/status_word.h"
#include "services/services.h"

#include <vector>

// Holds the result of whichever count ran last. The two full counts clear this record and walk the
// free primitives, then those owned by components, through one small callback per kind. The
// per-layer and per-pair counts overwrite only their own counter, so a caller that needs earlier
// values has to copy them first. An abort can end a walk early and leave partial counts behind.
TBoardStatistics BoardStatistics;

namespace {

// Holes above this size are drawn, not drilled.
constexpr TCoord LargestDrilledHole = 10'000'000;

// The layer or pair code of the last per-layer count.
int CountedLayer = 0;
int CountedPair = 0;

void CountError(const TPrimitive* P)
{
    if (HasPrimitiveDrcError(P))
        ++BoardStatistics.DrcErrorCount;
}

void CountTrack(TTrack* T)
{
    // Errors are counted before the length test, so a zero-length track with an error still shows
    // up in the error count.
    CountError(T);
    // Only a track whose ends coincide in both axes is left out; a vertical one has equal X but
    // different Y and counts.
    if (T->X1 != T->X2 || T->Y1 != T->Y2)
        ++BoardStatistics.TrackCount;
}

void CountFill(TFill* F)
{
    CountError(F);
    // One differing axis is enough, so a fill from (0, 0) to (0, 50) counts.
    if (F->X1 != F->X2 || F->Y1 != F->Y2)
        ++BoardStatistics.FillCount;
}

void CountArc(TArc* A)
{
    ++BoardStatistics.ArcCount;
    CountError(A);
}

void CountPad(TPad* P)
{
    ++BoardStatistics.PadCount;
    // A pad with no hole, or one above the limit, counts as a pad only; a hole of exactly
    // 10,000,000 is still included.
    if (P->HoleSize > 0 && P->HoleSize <= LargestDrilledHole)
        ++BoardStatistics.HoleCount;
    CountError(P);
}

void CountVia(TVia* V)
{
    ++BoardStatistics.ViaCount;
    // Unlike a pad, a via adds a hole whatever its hole size is.
    ++BoardStatistics.HoleCount;
    CountError(V);
}

void CountString(TStringPrim* S)
{
    ++BoardStatistics.StringCount;
    CountError(S);
}

// Counts the records from Begin up to, but not including, End. The cast is unchecked, so the range
// must hold records of type T only.
template <class T>
void CountGathered(const std::vector<TRecordLinks*>& Records, std::size_t Begin, std::size_t End, void (*Count)(T*))
{
    for (std::size_t I = Begin; I < End && !AbortRequested; ++I) {
        FetchRecordAhead(Records, I);
        Count(static_cast<T*>(Records[I]));
    }
}

} // namespace

void CountPrimitives()
{
    // Cleared ahead of the board test, so that without a board the counters read 0 and not the
    // figures of an earlier one.
    BoardStatistics = {};
    if (!CurrentBoard)
        return;
    ForEachConnection([](TConnection* C) {
        ++BoardStatistics.ConnectionCount;
        if (IsConnectionRouted(C))
            ++BoardStatistics.RoutedConnectionCount;
    });
    // Tracks, vias and the components' records, the most of a board, are read gathered.
    static thread_local std::vector<TRecordLinks*> Records;
    // The buffer outlives the call to reuse its storage, so what an earlier gather left must go
    // first; otherwise vias would be counted along with tracks through the wrong cast.
    Records.clear();
    GatherTracks(Records);
    CountGathered(Records, 0, Records.size(), CountTrack);
    Records.clear();
    GatherVias(Records);
    CountGathered(Records, 0, Records.size(), CountVia);
    ForEachFill(CountFill);
    // A separate pass over the free fills; fills owned by components raise FillCount but not
    // KeepOutFillCount.
    ForEachFill([](TFill* F) {
        if ((F->X1 != F->X2 || F->Y1 != F->Y2) && F->Layer == KeepOutLayer)
            ++BoardStatistics.KeepOutFillCount;
    });
    ForEachPad(CountPad);
    ForEachString(CountString);
    ForEachArc(CountArc);
    static thread_local TGatheredComponents Owned;
    GatherComponents(Owned);
    for (std::size_t C = 0; C < Owned.Components.size() && !AbortRequested; ++C) {
        ++BoardStatistics.ComponentCount;
        // The group numbers 0 to 5 stand for arcs, fills, pads, strings, tracks and vias. Each
        // must be paired with the callback of its own kind, as CountGathered casts without
        // checking.
        CountGathered(Owned.Records, Owned.Begin(C, 0), Owned.End(C, 0), CountArc);
        CountGathered(Owned.Records, Owned.Begin(C, 1), Owned.End(C, 1), CountFill);
        CountGathered(Owned.Records, Owned.Begin(C, 2), Owned.End(C, 2), CountPad);
        CountGathered(Owned.Records, Owned.Begin(C, 3), Owned.End(C, 3), CountString);
        CountGathered(Owned.Records, Owned.Begin(C, 4), Owned.End(C, 4), CountTrack);
        CountGathered(Owned.Records, Owned.Begin(C, 5), Owned.End(C, 5), CountVia);
    }
    ForEachNet([](TNet*) { ++BoardStatistics.NetCount; });
}

namespace {

bool OnSignalLayer(const TPrimitive* P)
{
    return IsSignalLayer(P->Layer);
}

// Filters by layer and then hands over to the callbacks of the full count, so their rules on zero
// length and hole size apply here too.
template <class T>
void IfSignal(void (*Count)(T*), T* P)
{
    if (OnSignalLayer(P))
        Count(P);
}

} // namespace

void CountSignalLayerPrimitives()
{
    const TBoardStatistics Kept = BoardStatistics;
    BoardStatistics = {};
    // The kept values are put back before the board test, so they survive a call without a board.
    BoardStatistics.ConnectionCount = Kept.ConnectionCount;
    BoardStatistics.RoutedConnectionCount = Kept.RoutedConnectionCount;
    BoardStatistics.DrcErrorCount = Kept.DrcErrorCount;
    if (!CurrentBoard)
        return;
    // The error counter is not this count's: it keeps what CountPrimitives left.
    const auto Track = [](TTrack* T) { IfSignal(CountTrack, T); };
    const auto Fill = [](TFill* F) { IfSignal(CountFill, F); };
    const auto Arc = [](TArc* A) { IfSignal(CountArc, A); };
    const auto String = [](TStringPrim* S) { IfSignal(CountString, S); };
    const auto Pad = [](TPad* P) {
        if (OnSignalLayer(P) || P->Layer == MultiLayer)
            CountPad(P);
    };
    const auto Via = [](TVia* V) {
        // The whole span has to lie within layers 1 to LastSignalLayer; a via that starts or ends
        // outside is left out.
        if (GetViaStartLayer(V) >= 1 && GetViaEndLayer(V) <= LastSignalLayer)
            CountVia(V);
    };
    ForEachTrack(Track);
    ForEachVia(Via);
    ForEachFill(Fill);
    ForEachPad(Pad);
    ForEachString(String);
    ForEachArc(Arc);
    ForEachComponent([&](TComponent* C) {
        // The component itself counts whatever its layer; only its primitives pass through the
        // filters.
        ++BoardStatistics.ComponentCount;
        ForEachArcInList(Arc, C->ArcList);
        ForEachFillInList(Fill, C->FillList);
        ForEachPadInList(Pad, C->PadList);
        ForEachStringInList(String, C->StringList);
        ForEachTrackInList(Track, C->TrackList);
        ForEachViaInList(Via, C->ViaList);
    });
    ForEachNet([](TNet*) { ++BoardStatistics.NetCount; });
    // The callbacks also call CountError and have raised this counter during the walks, so it is
    // set back at the end.
    BoardStatistics.DrcErrorCount = Kept.DrcErrorCount;
}

std::int32_t CountComponents()
{
    // Zeroed because the callback adds to the global counter directly; the other counters keep
    // their values.
    BoardStatistics.ComponentCount = 0;
    ForEachComponent([](TComponent*) { ++BoardStatistics.ComponentCount; });
    return BoardStatistics.ComponentCount;
}

namespace {

// Counts the primitives of the layer in the free list walk or in every component's sublist.
template <class T, class BoardWalk, class Sublist>
std::int32_t CountOnLayer(std::int32_t& Counter, int Layer, bool BoardList, BoardWalk Walk, Sublist Of)
{
    // The counter reads 0 until the walk is over, because the sum is built in a local and stored
    // at the end.
    Counter = 0;
    CountedLayer = Layer;
    std::int32_t N = 0;
    const auto One = [&](T* P) {
        if (P->Layer == Layer)
            ++N;
    };
    if (BoardList)
        Walk(One);
    else
        ForEachComponent([&](TComponent* C) {
            // An abort ends the sublist early, and the sum reached so far is still stored and
            // returned.
            for (T* P = Of(C); P && !AbortRequested; P = static_cast<T*>(P->Next))
                One(P);
        });
    Counter = N;
    return N;
}

} // namespace

std::int32_t CountPadsOnLayer(int Layer, bool BoardList)
{
    // The per-layer functions differ only in what they pass here: the counter to fill, the walk
    // over free primitives and the sublist of a component.
    return CountOnLayer<TPad>(
        BoardStatistics.PadCount, Layer, BoardList, [&](auto One) { ForEachPadOnLayer(One, Layer); },
        [](TComponent* C) { return C->PadList; });
}

std::int32_t CountTracksOnLayer(int Layer, bool BoardList)
{
    return CountOnLayer<TTrack>(
        BoardStatistics.TrackCount, Layer, BoardList, [&](auto One) { ForEachTrackOnLayer(One, Layer); },
        [](TComponent* C) { return C->TrackList; });
}

std::int32_t CountFillsOnLayer(int Layer, bool BoardList)
{
    return CountOnLayer<TFill>(
        BoardStatistics.FillCount, Layer, BoardList, [&](auto One) { ForEachFillOnLayer(One, Layer); },
        [](TComponent* C) { return C->FillList; });
}

std::int32_t CountArcsOnLayer(int Layer, bool BoardList)
{
    return CountOnLayer<TArc>(
        BoardStatistics.ArcCount, Layer, BoardList, [&](auto One) { ForEachArcOnLayer(One, Layer); },
        [](TComponent* C) { return C->ArcList; });
}

std::int32_t CountStringsOnLayer(int Layer, bool BoardList)
{
    return CountOnLayer<TStringPrim>(
        BoardStatistics.StringCount, Layer, BoardList, [&](auto One) { ForEachStringOnLayer(One, Layer); },
        [](TComponent* C) { return C->StringList; });
}

std::int32_t CountViasOfLayerPair(int PairCode, bool BoardList)
{
    // Vias are matched by their exact pair code, not by a layer, so this does not go through
    // CountOnLayer. HoleCount is left alone, although CountVia raises it.
    BoardStatistics.ViaCount = 0;
    CountedPair = PairCode;
    std::int32_t N = 0;
    const auto One = [&](TVia* V) {
        if (V->LayerPair == PairCode)
            ++N;
    };
    if (BoardList)
        ForEachVia(One);
    else
        ForEachComponentVia(One);
    BoardStatistics.ViaCount = N;
    return N;
}
