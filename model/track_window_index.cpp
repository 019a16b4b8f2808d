// The window index over the track lists: per layer, for the unbucketed list a grid of cells over its
// extent, each cell holding (in list order) the tracks whose widened line crosses it; for the bucketed
// lists a copy of each list in order with every track's extent across the bucket's axis.
#include "model/track_window_index.h"

#include "model/board.h"
#include "model/container_detail.h"
#include "services/services.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

std::uint64_t TrackListGeneration = 0;

namespace {

__extension__ typedef __int128 TWide;

// Shorter lists are walked whole: the grid would not pay for itself.
constexpr std::size_t MinIndexedTracks = 32;
constexpr int MaxGridSide = 32;
// How many tracks ahead a walk over a kept list fetches the records.
constexpr std::size_t PrefetchAhead = 16;

// A track record spans two cache lines: both are asked for.
inline void Prefetch(const TTrack* T)
{
    __builtin_prefetch(T);
    __builtin_prefetch(&T->Polygon);
}

struct TLayerIndex {
    const TBoard* Board = nullptr;
    std::uint64_t Generation = 0;
    TTrack* Head = nullptr;
    bool Built = false;
    // A walk through this index is running: a nested walk of the same layer goes by the list instead.
    bool InUse = false;
    std::vector<TTrack*> Tracks; // list order
    std::int64_t OX = 0, OY = 0, CellW = 1, CellH = 1;
    int NX = 0, NY = 0;
    std::vector<std::uint32_t> CellStart, CellItems;
    std::vector<std::uint64_t> Hits;
    std::vector<std::uint32_t> Order; // the hits of one walk, in list order
};

std::array<TLayerIndex, LastLayer + 1> Indexes;

std::int64_t Reach(const TTrack* T)
{
    return std::llabs(static_cast<long long>(T->Width));
}

bool NearWindow(const TTrack* T, std::int64_t X1, std::int64_t Y1, std::int64_t X2, std::int64_t Y2, TCoord Margin)
{
    const std::int64_t R = Reach(T) + std::max<std::int64_t>(Margin, 0);
    return SegmentMeetsRect(T->X1, T->Y1, T->X2, T->Y2, X1 - R, Y1 - R, X2 + R, Y2 + R);
}

int CellOf(std::int64_t V, std::int64_t Origin, std::int64_t Size, int Count)
{
    const std::int64_t C = (V - Origin) / Size;
    return static_cast<int>(std::clamp<std::int64_t>(V < Origin ? -1 : C, 0, Count - 1));
}

// Calls Cell(index) for every cell that the track's line, grown by its width, may reach: column by
// column, the rows its Y spans within the column (and a width either side), with a unit to spare.
template <class F>
void ForEachCellOfTrack(const TLayerIndex& I, const TTrack* T, F&& Cell)
{
    const std::int64_t R = Reach(T) + 1;
    const double X1 = T->X1, Y1 = T->Y1, X2 = T->X2, Y2 = T->Y2;
    const int C1 = CellOf(std::min<std::int64_t>(T->X1, T->X2) - R, I.OX, I.CellW, I.NX);
    const int C2 = CellOf(std::max<std::int64_t>(T->X1, T->X2) + R, I.OX, I.CellW, I.NX);
    for (int C = C1; C <= C2; ++C) {
        double Low = std::min(Y1, Y2), High = std::max(Y1, Y2);
        if (X1 != X2) {
            const double A = static_cast<double>(I.OX + C * I.CellW - R);
            const double B = static_cast<double>(I.OX + (C + 1) * I.CellW + R);
            const double T1 = std::clamp((A - X1) / (X2 - X1), 0.0, 1.0);
            const double T2 = std::clamp((B - X1) / (X2 - X1), 0.0, 1.0);
            const double YA = Y1 + T1 * (Y2 - Y1), YB = Y1 + T2 * (Y2 - Y1);
            Low = std::min(YA, YB);
            High = std::max(YA, YB);
        }
        const int R1 = CellOf(static_cast<std::int64_t>(std::floor(Low)) - R, I.OY, I.CellH, I.NY);
        const int R2 = CellOf(static_cast<std::int64_t>(std::ceil(High)) + R, I.OY, I.CellH, I.NY);
        for (int Row = R1; Row <= R2; ++Row)
            Cell(static_cast<std::size_t>(Row) * static_cast<std::size_t>(I.NX) + static_cast<std::size_t>(C));
    }
}

// The copy of the list and the grid's frame; the cells themselves wait for a window small enough to use
// them, so a whole-board repaint after an edit costs no more than the walk it replaces.
void Build(TLayerIndex& I, int Layer)
{
    I.Board = CurrentBoard;
    I.Generation = TrackListGeneration;
    I.Head = CurrentBoard->TrackLists[static_cast<std::size_t>(Layer)];
    I.Built = false;
    I.Tracks.clear();
    std::int64_t EX1 = INT64_MAX, EY1 = INT64_MAX, EX2 = INT64_MIN, EY2 = INT64_MIN;
    for (TTrack* T = I.Head; T; T = static_cast<TTrack*>(T->Next)) {
        I.Tracks.push_back(T);
        const std::int64_t R = Reach(T) + 1;
        EX1 = std::min<std::int64_t>(EX1, std::min(T->X1, T->X2) - R);
        EY1 = std::min<std::int64_t>(EY1, std::min(T->Y1, T->Y2) - R);
        EX2 = std::max<std::int64_t>(EX2, std::max(T->X1, T->X2) + R);
        EY2 = std::max<std::int64_t>(EY2, std::max(T->Y1, T->Y2) + R);
    }
    if (I.Tracks.size() < MinIndexedTracks || I.Tracks.size() >= UINT32_MAX)
        return;
    const int Side = std::clamp(static_cast<int>(std::sqrt(static_cast<double>(I.Tracks.size()) / 4)), 1, MaxGridSide);
    I.NX = I.NY = Side;
    I.OX = EX1;
    I.OY = EY1;
    I.CellW = std::max<std::int64_t>((EX2 - EX1) / Side + 1, 1);
    I.CellH = std::max<std::int64_t>((EY2 - EY1) / Side + 1, 1);
    I.Built = true;
    I.CellStart.clear();
}

void BuildCells(TLayerIndex& I)
{
    const std::size_t Cells = static_cast<std::size_t>(I.NX) * static_cast<std::size_t>(I.NY);
    I.CellStart.assign(Cells + 1, 0);
    for (const TTrack* T : I.Tracks)
        ForEachCellOfTrack(I, T, [&](std::size_t Cell) { ++I.CellStart[Cell + 1]; });
    for (std::size_t C = 0; C < Cells; ++C)
        I.CellStart[C + 1] += I.CellStart[C];
    I.CellItems.resize(I.CellStart[Cells]);
    std::vector<std::uint32_t> Fill(I.CellStart.begin(), I.CellStart.end() - 1);
    for (std::uint32_t N = 0; N < I.Tracks.size(); ++N)
        ForEachCellOfTrack(I, I.Tracks[N], [&](std::size_t Cell) { I.CellItems[Fill[Cell]++] = N; });
    I.Hits.assign((I.Tracks.size() + 63) / 64, 0);
}

bool Current(const TLayerIndex& I, int Layer)
{
    return I.Board == CurrentBoard && I.Generation == TrackListGeneration
        && I.Head == CurrentBoard->TrackLists[static_cast<std::size_t>(Layer)];
}

// The list itself, with the same test per track as the index applies.
void WalkWhole(
    TTrackProc& Proc, int Layer, std::int64_t X1, std::int64_t Y1, std::int64_t X2, std::int64_t Y2, TCoord Margin)
{
    for (TTrack* T = CurrentBoard->TrackLists[static_cast<std::size_t>(Layer)]; T && !AbortRequested;) {
        TTrack* Next = static_cast<TTrack*>(T->Next);
        if (NearWindow(T, X1, Y1, X2, Y2, Margin))
            Proc(T);
        T = Next;
    }
}

// The same from the index's copy of the list: the records are fetched a few ahead instead of one link
// at a time.
void WalkKept(
    TLayerIndex& I, TTrackProc& Proc, std::int64_t X1, std::int64_t Y1, std::int64_t X2, std::int64_t Y2, TCoord Margin)
{
    const std::size_t N = I.Tracks.size();
    I.InUse = true;
    for (std::size_t K = 0; K < N && !AbortRequested; ++K) {
        if (K + PrefetchAhead < N)
            Prefetch(I.Tracks[K + PrefetchAhead]);
        TTrack* T = I.Tracks[K];
        if (NearWindow(T, X1, Y1, X2, Y2, Margin))
            Proc(T);
    }
    I.InUse = false;
}

// A bucketed track and its extent, grown by its width, along the axis its bucket does not split: X for
// the horizontal lists (bucketed by Y), Y for the vertical and diagonal ones (bucketed by X).
struct TKeptTrack {
    TTrack* Track;
    std::int64_t Low, High;
};

constexpr TTrackListKind BucketedKinds[] = { tl_Horizontal, tl_Vertical, tl_Diagonal };

struct TBucketIndex {
    const TBoard* Board = nullptr;
    std::uint64_t Generation = 0;
    bool Built = false;
    bool InUse = false;
    // Per kind (horizontal, vertical, diagonal) the first entry of every bucket and one past the last.
    std::array<std::vector<std::uint32_t>, 3> Start;
    std::vector<TKeptTrack> Entries;
};

std::array<TBucketIndex, LastSignalLayer + 1> BucketIndexes;

void BuildBuckets(TBucketIndex& B, int Layer)
{
    B.Board = CurrentBoard;
    B.Generation = TrackListGeneration;
    B.Entries.clear();
    for (std::size_t K = 0; K < 3; ++K) {
        B.Start[K].assign(TrackBucketCount + 1, 0);
        for (int Bucket = 0; Bucket < TrackBucketCount; ++Bucket) {
            B.Start[K][static_cast<std::size_t>(Bucket)] = static_cast<std::uint32_t>(B.Entries.size());
            TTrack** Head = container_detail::TrackTableHead(BucketedKinds[K], Bucket, Layer);
            for (TTrack* T = Head ? *Head : nullptr; T; T = static_cast<TTrack*>(T->Next)) {
                const std::int64_t R = Reach(T);
                const bool AlongX = BucketedKinds[K] == tl_Horizontal;
                const std::int64_t A = AlongX ? T->X1 : T->Y1, Z = AlongX ? T->X2 : T->Y2;
                B.Entries.push_back({ T, std::min(A, Z) - R, std::max(A, Z) + R });
            }
        }
        B.Start[K][TrackBucketCount] = static_cast<std::uint32_t>(B.Entries.size());
    }
    B.Built = B.Entries.size() < UINT32_MAX;
}

void WalkBucketedNear(TTrackProc& Proc, int Layer, TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord Margin)
{
    TBucketIndex& B = BucketIndexes[static_cast<std::size_t>(Layer)];
    const bool Kept = !B.InUse;
    if (Kept && (B.Board != CurrentBoard || B.Generation != TrackListGeneration || !B.Built))
        BuildBuckets(B, Layer);
    int XFirst, XLast, YFirst, YLast;
    container_detail::WindowBuckets(X1, X2, XFirst, XLast);
    container_detail::WindowBuckets(Y1, Y2, YFirst, YLast);
    const std::int64_t M = std::max<std::int64_t>(Margin, 0);
    const std::int64_t WX1 = std::min(X1, X2), WX2 = std::max(X1, X2), WY1 = std::min(Y1, Y2), WY2 = std::max(Y1, Y2);
    // The coarse walk's order: vertical, diagonal, then horizontal lists.
    const struct {
        std::size_t Kind;
        int First, Last;
        std::int64_t Low, High;
    } Passes[] = { { 1, XFirst, XLast, WY1 - M, WY2 + M }, { 2, XFirst, XLast, WY1 - M, WY2 + M },
        { 0, YFirst, YLast, WX1 - M, WX2 + M } };
    if (Kept)
        B.InUse = true;
    for (const auto& Pass : Passes)
        for (int Bucket = Pass.First; Bucket <= Pass.Last; ++Bucket) {
            WalkTrackBucket = static_cast<std::int16_t>(Bucket);
            if (AbortRequested) {
                if (Kept)
                    B.InUse = false;
                return;
            }
            WalkTrackLayer = static_cast<std::int16_t>(Layer);
            WalkTrackList = BucketedKinds[Pass.Kind];
            if (!Kept) {
                TTrack** Head = container_detail::TrackTableHead(BucketedKinds[Pass.Kind], Bucket, Layer);
                for (TTrack* T = Head ? *Head : nullptr; T && !AbortRequested;) {
                    TTrack* Next = static_cast<TTrack*>(T->Next);
                    if (NearWindow(T, WX1, WY1, WX2, WY2, Margin))
                        Proc(T);
                    T = Next;
                }
                continue;
            }
            const std::uint32_t E1 = B.Start[Pass.Kind][static_cast<std::size_t>(Bucket)];
            const std::uint32_t E2 = B.Start[Pass.Kind][static_cast<std::size_t>(Bucket) + 1];
            for (std::uint32_t E = E1; E < E2 && !AbortRequested; ++E) {
                // The records are scattered: fetched a few ahead, their reads overlap.
                if (E + PrefetchAhead < B.Entries.size())
                    Prefetch(B.Entries[E + PrefetchAhead].Track);
                const TKeptTrack& K = B.Entries[E];
                if (K.High < Pass.Low || K.Low > Pass.High)
                    continue;
                if (NearWindow(K.Track, WX1, WY1, WX2, WY2, Margin))
                    Proc(K.Track);
            }
        }
    if (Kept)
        B.InUse = false;
}

} // namespace

bool SegmentMeetsRect(
    TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, std::int64_t RX1, std::int64_t RY1, std::int64_t RX2, std::int64_t RY2)
{
    if (RX1 > RX2 || RY1 > RY2)
        return false;
    if (std::max(X1, X2) < RX1 || std::min(X1, X2) > RX2 || std::max(Y1, Y2) < RY1 || std::min(Y1, Y2) > RY2)
        return false;
    if (std::min(X1, X2) >= RX1 && std::max(X1, X2) <= RX2 && std::min(Y1, Y2) >= RY1 && std::max(Y1, Y2) <= RY2)
        return true;
    // The boxes overlap; the segment misses the rectangle only when all four corners lie strictly on
    // one side of its line.
    const TWide DX = static_cast<TWide>(X2) - X1, DY = static_cast<TWide>(Y2) - Y1;
    int Above = 0, Below = 0;
    for (const std::int64_t CX : { RX1, RX2 })
        for (const std::int64_t CY : { RY1, RY2 }) {
            const TWide S = DX * (static_cast<TWide>(CY) - Y1) - DY * (static_cast<TWide>(CX) - X1);
            Above += S > 0;
            Below += S < 0;
        }
    return Above < 4 && Below < 4;
}

void WalkOverflowTracksNear(
    TTrackProc& Proc, int Layer, std::int64_t X1, std::int64_t Y1, std::int64_t X2, std::int64_t Y2, TCoord Margin)
{
    if (!CurrentBoard || !IsBoardLayer(Layer))
        return;
    WalkTrackList = tl_Overflow;
    WalkTrackLayer = static_cast<std::int16_t>(Layer);
    TLayerIndex& I = Indexes[static_cast<std::size_t>(Layer)];
    if (I.InUse) {
        WalkWhole(Proc, Layer, X1, Y1, X2, Y2, Margin);
        return;
    }
    if (!Current(I, Layer))
        Build(I, Layer);
    if (!I.Built) {
        WalkKept(I, Proc, X1, Y1, X2, Y2, Margin);
        return;
    }
    const std::int64_t M = std::max<std::int64_t>(Margin, 0);
    const int C1 = CellOf(X1 - M, I.OX, I.CellW, I.NX), C2 = CellOf(X2 + M, I.OX, I.CellW, I.NX);
    const int R1 = CellOf(Y1 - M, I.OY, I.CellH, I.NY), R2 = CellOf(Y2 + M, I.OY, I.CellH, I.NY);
    // A window over most of the list's extent gains nothing from the cells.
    if (X2 + M < I.OX || Y2 + M < I.OY || X1 - M > I.OX + I.NX * I.CellW || Y1 - M > I.OY + I.NY * I.CellH)
        return;
    if (static_cast<std::int64_t>(C2 - C1 + 1) * (R2 - R1 + 1) * 2 > static_cast<std::int64_t>(I.NX) * I.NY) {
        WalkKept(I, Proc, X1, Y1, X2, Y2, Margin);
        return;
    }
    if (I.CellStart.empty())
        BuildCells(I);
    for (int Row = R1; Row <= R2; ++Row)
        for (int C = C1; C <= C2; ++C) {
            const std::size_t Cell = static_cast<std::size_t>(Row) * static_cast<std::size_t>(I.NX) + C;
            for (std::uint32_t K = I.CellStart[Cell]; K < I.CellStart[Cell + 1]; ++K) {
                const std::uint32_t N = I.CellItems[K];
                I.Hits[N / 64] |= std::uint64_t { 1 } << (N % 64);
            }
        }
    // In list order; the bits are cleared as they are read, so the next walk starts from none.
    I.Order.clear();
    for (std::size_t W = 0; W < I.Hits.size(); ++W)
        for (; I.Hits[W]; I.Hits[W] &= I.Hits[W] - 1)
            I.Order.push_back(
                static_cast<std::uint32_t>(W * 64 + static_cast<std::size_t>(__builtin_ctzll(I.Hits[W]))));
    I.InUse = true;
    for (std::size_t K = 0; K < I.Order.size() && !AbortRequested; ++K) {
        if (K + PrefetchAhead < I.Order.size())
            Prefetch(I.Tracks[I.Order[K + PrefetchAhead]]);
        TTrack* T = I.Tracks[I.Order[K]];
        if (NearWindow(T, X1, Y1, X2, Y2, Margin))
            Proc(T);
    }
    I.InUse = false;
}

void ForEachTrackNearWindow(TTrackProc Proc, TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, int Layer, TCoord Margin)
{
    if (!CurrentBoard || !IsBoardLayer(Layer))
        return;
    WalkTrackLayer = static_cast<std::int16_t>(Layer);
    if (IsSignalLayer(Layer))
        WalkBucketedNear(Proc, Layer, X1, Y1, X2, Y2, Margin);
    if (!AbortRequested)
        WalkOverflowTracksNear(
            Proc, Layer, std::min(X1, X2), std::min(Y1, Y2), std::max(X1, X2), std::max(Y1, Y2), Margin);
}
