// Helpers shared by the container units (insertion and walks); not for use outside them.
#pragma once

#include "model/board.h"
#include "model/containers.h"
#include "services/services.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace container_detail {

template <class T>
inline void PushHead(T*& Head, T* R)
{
    R->Prev = nullptr;
    R->Next = Head;
    if (Head)
        Head->Prev = R;
    Head = R;
}

template <class T, class F>
inline void WalkList(T* Head, F& Proc)
{
    for (T* R = Head; R && !AbortRequested;) {
        T* Next = static_cast<T*>(R->Next);
        Proc(R);
        R = Next;
    }
}

inline TTrackTable* Table(TTrackListKind Kind)
{
    switch (Kind) {
    case tl_Horizontal:
        return CurrentBoard->HorizontalTrackTable;
    case tl_Vertical:
        return CurrentBoard->VerticalTrackTable;
    case tl_Diagonal:
        return CurrentBoard->DiagonalTrackTable;
    default:
        return nullptr;
    }
}

inline TTrack** TrackTableHead(TTrackListKind Kind, int Bucket, int Layer)
{
    TTrackTable* T = Table(Kind);
    if (!T || Bucket < 0 || Bucket >= TrackBucketCount || !IsSignalLayer(Layer))
        return nullptr;
    return &(*T)[static_cast<std::size_t>(Bucket)][static_cast<std::size_t>(Layer)];
}

// Each range widened by one bucket on each side and clamped, as the window walks take it.
inline void WindowBuckets(TCoord C1, TCoord C2, int& First, int& Last)
{
    std::int32_t B1 = CoordToBucket(C1), B2 = CoordToBucket(C2);
    if (B1 > B2)
        std::swap(B1, B2);
    First = std::clamp(B1 - 1, 0, TrackBucketCount - 1);
    Last = std::clamp(B2 + 1, 0, TrackBucketCount - 1);
}

} // namespace container_detail
