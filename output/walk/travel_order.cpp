// Greedy nearest-neighbour ordering; tracks and vias are found through a coarse 65 x 65 grid, the other
// kinds by a scan of the layer's list.
#include "output/walk/travel_order.h"

#include "model/board.h"
#include "model/containers.h"
#include "output/walk/plot_walk.h"
#include "services/rounding.h"
#include "services/services.h"

#include <array>
#include <cstdlib>

namespace {

// Cells are centred on multiples of the cell size, so indices 0 to 64 reach up to about
// 999,990,000 along each axis.
constexpr int GridCells = 65;
constexpr double CellSize = 15'624'843.0;
// Starting value for the nearest searches. The comparisons are strict, so a record is picked only
// when its distance is below this.
constexpr std::int64_t NoCandidate = 1'999'980'000;

// Tracks sit in the first grid by their first end (chained through Next) and in the second by their
// second end (chained through Prev), so no record needs extra room.
using TTrackGrid = std::array<std::array<TTrack*, GridCells>, GridCells>;
// Heads of the track chains. After an aborted sort the second grid still holds old pointers, so
// both grids must be cleared before they are filled again.
TTrackGrid FirstEnds {}, SecondEnds {};
std::array<std::array<TVia*, GridCells>, GridCells> ViaGrid {};

int CellOf(TCoord C)
{
    // A coordinate of 20,000,000 gives 1.28 and so cell 1. Coordinates beyond either edge are
    // clamped into the border cells, which keeps the result a valid index.
    const int Cell = Round(C / CellSize);
    return Cell < 0 ? 0 : (Cell >= GridCells ? GridCells - 1 : Cell);
}

std::int64_t Distance(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
{
    // The distance is the sum of the two axis differences, so (0,0) to (3,4) gives 7. Widening
    // comes before the subtraction so that the arithmetic is done in 64 bits.
    return std::llabs(static_cast<std::int64_t>(X2) - X1) + std::llabs(static_cast<std::int64_t>(Y2) - Y1);
}

// Picks which link field serves as the chain: Next for the first grid, Prev for the second. While
// a track is in the grids, Prev therefore does not point to a preceding record.
TRecordLinks*& NextOf(TTrack* T, bool Second)
{
    return Second ? T->Prev : T->Next;
}

void RemoveFromChain(TTrack*& Head, TTrack* T, bool Second)
{
    // Link points at the pointer that leads to the current record, so removing the head and
    // removing a later record are the same assignment. A track that is not in the chain changes
    // nothing.
    TTrack** Link = &Head;
    while (*Link && *Link != T)
        Link = reinterpret_cast<TTrack**>(&NextOf(*Link, Second));
    if (*Link)
        *Link = static_cast<TTrack*>(NextOf(T, Second));
}

// The ring search: probe (0,0), then ring after ring; Visit(i, j) probes one cell.
template <class F>
void ProbeRing(int R, bool Shortcut, F Visit)
{
    // Visits the square of cells at R steps from the centre, starting with the four on the axes.
    // For R = 2 that makes 16 different cells.
    Visit(0, R), Visit(0, -R), Visit(R, 0), Visit(-R, 0);
    for (int I = 1; I <= R; ++I) {
        Visit(I, R), Visit(-I, R), Visit(I, -R), Visit(-I, -R);
        // At I == R these four offsets are the corners just visited. Shortcut skips the repeat;
        // without it the corners are probed twice, which finds nothing new.
        if (!Shortcut || I != R)
            Visit(R, I), Visit(R, -I), Visit(-R, I), Visit(-R, -I);
    }
}

// Returns the track with an end nearest to the point among the cells searched, or null when the
// grids hold none. The search goes by rings, so a slightly nearer end one ring further out can be
// passed over.
TTrack* FindNearestTrack(TCoord PX, TCoord PY)
{
    const int CI = CellOf(PX), CJ = CellOf(PY);
    TTrack* Best = nullptr;
    std::int64_t BestDistance = NoCandidate;
    bool Touched = false;
    const auto Probe = [&](int DI, int DJ) {
        const int I = CI + DI, J = CJ + DJ;
        if (I < 0 || I >= GridCells || J < 0 || J >= GridCells)
            return;
        Touched = true;
        TTrack* CellBest = nullptr;
        std::int64_t CellDistance = NoCandidate;
        for (TTrack* T = FirstEnds[I][J]; T; T = static_cast<TTrack*>(T->Next))
            if (const std::int64_t D = Distance(PX, PY, T->X1, T->Y1); D < CellDistance)
                CellBest = T, CellDistance = D;
        for (TTrack* T = SecondEnds[I][J]; T; T = static_cast<TTrack*>(T->Prev))
            if (const std::int64_t D = Distance(PX, PY, T->X2, T->Y2); D < CellDistance)
                CellBest = T, CellDistance = D;
        if (CellBest && CellDistance < BestDistance)
            Best = CellBest, BestDistance = CellDistance;
    };
    Probe(0, 0);
    for (int R = 1;; ++R) {
        // Stays false when the whole ring lies outside the grid. Larger rings would then lie
        // outside too, so the search can end.
        Touched = false;
        // Ring 1 is probed even when the centre cell already gave a candidate, because a
        // neighbouring cell may hold a nearer end. A ring is always finished before its best is
        // returned.
        ProbeRing(R, true, Probe);
        if (Best || !Touched)
            return Best;
    }
}

// Stops at the first cell, in probe order, that yields a via and returns the nearest one within
// it. Unlike the track search, it does not compare cells with each other. CellHead is set only
// when a via is found.
TVia* FindNearestVia(TCoord PX, TCoord PY, TVia**& CellHead)
{
    const int CI = CellOf(PX), CJ = CellOf(PY);
    TVia* Found = nullptr;
    bool Touched = false;
    const auto Probe = [&](int DI, int DJ) {
        const int I = CI + DI, J = CJ + DJ;
        if (Found || I < 0 || I >= GridCells || J < 0 || J >= GridCells)
            return;
        Touched = true;
        std::int64_t Best = NoCandidate;
        for (TVia* V = ViaGrid[I][J]; V; V = static_cast<TVia*>(V->Next))
            if (const std::int64_t D = Distance(PX, PY, V->X, V->Y); D < Best)
                Found = V, Best = D;
        if (Found)
            CellHead = &ViaGrid[I][J];
    };
    Probe(0, 0);
    for (int R = 1; !Found; ++R) {
        Touched = false;
        ProbeRing(R, false, Probe);
        if (!Touched)
            break;
    }
    return Found;
}

template <class T>
void PushFront(T*& Head, T* P)
{
    // Overwrites both links, so the record must already be out of any chain or list that uses
    // them.
    P->Prev = nullptr;
    P->Next = Head;
    if (Head)
        Head->Prev = P;
    Head = P;
}

// Reverses a list built at the head into picking order, with its back links.
template <class T>
T* IntoPickingOrder(T* Head)
{
    T* Result = nullptr;
    while (Head) {
        T* Next = static_cast<T*>(Head->Next);
        PushFront(Result, Head);
        Head = Next;
    }
    return Result;
}

// On abort: the flag is cleared so the insertions run, and set again for the caller.
template <class T>
void PutBack(T* Head, bool (*Insert)(T*))
{
    // Insert relinks each record, so the next pointer is saved and both links are cleared first.
    // Restoring the flag lets two calls in a row both run and still leaves the abort visible to
    // the caller.
    const bool Saved = AbortRequested;
    AbortRequested = false;
    while (Head) {
        T* Next = static_cast<T*>(Head->Next);
        Head->Next = Head->Prev = nullptr;
        Insert(Head);
        Head = Next;
    }
    AbortRequested = Saved;
}

// These overloads give the scan the single point that stands for a record, used both to measure
// the distance to it and as the start of the next search. An arc counts by its centre, a fill by
// its first corner.
TCoord PointX(const TPad* P)
{
    return P->X;
}
TCoord PointY(const TPad* P)
{
    return P->Y;
}
TCoord PointX(const TFill* F)
{
    return F->X1;
}
TCoord PointY(const TFill* F)
{
    return F->Y1;
}
TCoord PointX(const TStringPrim* S)
{
    return S->X;
}
TCoord PointY(const TStringPrim* S)
{
    return S->Y;
}
TCoord PointX(const TArc* A)
{
    return A->CenterX;
}
TCoord PointY(const TArc* A)
{
    return A->CenterY;
}
TCoord PointX(const TComponent* C)
{
    return C->RefX;
}
TCoord PointY(const TComponent* C)
{
    return C->RefY;
}

// Takes records one by one out of a board list by a linear scan for the nearest point.
template <class T>
T* SortByScan(const char* Title, T* (*GetList)(), void (*SetList)(T*), void (*Show)(T*), bool (*Insert)(T*))
{
    std::int32_t Count = 0;
    for (T* P = GetList(); P; P = static_cast<T*>(P->Next))
        ++Count;
    BeginProgress(Title, false);
    SetProgressTotal(Count);
    T* Result = nullptr;
    TCoord CX = 0, CY = 0;
    for (;;) {
        StepProgress();
        if (AbortRequested)
            break;
        T* Best = nullptr;
        std::int64_t BestDistance = NoCandidate;
        // Each pick rescans all remaining records, so the work grows with the square of the count.
        // On equal distances the record earlier in the list wins.
        for (T* P = GetList(); P; P = static_cast<T*>(P->Next))
            if (const std::int64_t D = Distance(CX, CY, PointX(P), PointY(P)); D < BestDistance)
                Best = P, BestDistance = D;
        if (!Best)
            break;
        if (Show)
            Show(Best);
        // Straight out of the list: a component leaving for the output writes no ECO log record.
        if (Best->Prev)
            Best->Prev->Next = Best->Next;
        else
            SetList(static_cast<T*>(Best->Next));
        if (Best->Next)
            Best->Next->Prev = Best->Prev;
        PushFront(Result, Best);
        CX = PointX(Best), CY = PointY(Best);
    }
    EndProgress();
    // Only the picked records need putting back here, since the others never left the board list.
    if (AbortRequested) {
        PutBack(Result, Insert);
        return nullptr;
    }
    return Result;
}

// The scan takes plain function pointers with no layer argument, so the layer reaches LayerGet and
// LayerSet through this variable. It must be set before the scan starts and stay unchanged until
// it ends.
int SortLayer = 0;

template <class T, T* (*Get)(int), void (*Set)(int, T*)>
T* LayerGet()
{
    return Get(SortLayer);
}
template <class T, T* (*Get)(int), void (*Set)(int, T*)>
void LayerSet(T* Head)
{
    Set(SortLayer, Head);
}

template <class T, T* (*Get)(int), void (*Set)(int, T*)>
T* SortLayerByScan(int Layer, const char* Title, void (*Show)(T*), bool (*Insert)(T*))
{
    if (Layer < FirstLayer || Layer > LastLayer || !CurrentBoard)
        return nullptr;
    SortLayer = Layer;
    return SortByScan<T>(Title, LayerGet<T, Get, Set>, LayerSet<T, Get, Set>, Show, Insert);
}

} // namespace

// Moves the layer's tracks from the board into the two grids, then repeatedly takes the nearest
// one and continues from its far end. Returns null for a bad layer, without a board, for an empty
// layer and after an abort, when the tracks go back to the board.
TTrack* SortTracksForPlot(int Layer)
{
    if (Layer < FirstLayer || Layer > LastLayer || !CurrentBoard)
        return nullptr;
    for (auto& Column : FirstEnds)
        Column.fill(nullptr);
    for (auto& Column : SecondEnds)
        Column.fill(nullptr);
    std::int32_t Count = 0;
    ForEachTrackOnLayer(
        [&](TTrack* T) {
            // Must come before the links are reused below, because unlinking needs Next and Prev
            // as the board list left them.
            UnlinkTrack(T);
            TTrack*& First
                = FirstEnds[static_cast<std::size_t>(CellOf(T->X1))][static_cast<std::size_t>(CellOf(T->Y1))];
            TTrack*& Second
                = SecondEnds[static_cast<std::size_t>(CellOf(T->X2))][static_cast<std::size_t>(CellOf(T->Y2))];
            T->Next = First;
            First = T;
            T->Prev = Second;
            Second = T;
            ++Count;
        },
        Layer);
    BeginProgress("Sorting Tracks :", false);
    SetProgressTotal(Count);
    TTrack* Result = nullptr;
    TCoord CX = 0, CY = 0;
    for (;;) {
        StepProgress();
        if (AbortRequested)
            break;
        TTrack* T = FindNearestTrack(CX, CY);
        if (!T)
            break;
        // The track must leave both grids before PushFront overwrites its links. The cells are
        // computed again from its coordinates, so these must not change while it is in the grids.
        RemoveFromChain(
            FirstEnds[static_cast<std::size_t>(CellOf(T->X1))][static_cast<std::size_t>(CellOf(T->Y1))], T, false);
        RemoveFromChain(
            SecondEnds[static_cast<std::size_t>(CellOf(T->X2))][static_cast<std::size_t>(CellOf(T->Y2))], T, true);
        ShowPlottedTrack(T);
        // Drawing enters at the nearer end and leaves at the other. From (0,0), a track from
        // (10,0) to (50,0) makes the next search start at (50,0). On a tie the next search starts
        // at the first end.
        const bool FirstNearer = Distance(CX, CY, T->X1, T->Y1) < Distance(CX, CY, T->X2, T->Y2);
        PushFront(Result, T);
        CX = FirstNearer ? T->X2 : T->X1;
        CY = FirstNearer ? T->Y2 : T->Y1;
    }
    EndProgress();
    if (!AbortRequested)
        return IntoPickingOrder(Result);
    // Every track still in the grid is in the first grid's chains.
    TTrack* Left = nullptr;
    for (auto& Column : FirstEnds)
        for (TTrack*& Head : Column) {
            while (Head) {
                TTrack* Next = static_cast<TTrack*>(Head->Next);
                // This overwrites Prev and so breaks the second grid's chains, which are not read
                // again in this run.
                PushFront(Left, Head);
                Head = Next;
            }
        }
    PutBack(Result, InsertTrack);
    PutBack(Left, InsertTrack);
    return nullptr;
}

// Works like the track sort but with one grid, because a via has a single point. All vias leave
// the board first, so an abort must return both the picked ones and those still in the grid.
TVia* SortViasForPlot()
{
    if (!CurrentBoard)
        return nullptr;
    for (auto& Column : ViaGrid)
        Column.fill(nullptr);
    std::int32_t Count = 0;
    ForEachVia([&](TVia* V) {
        UnlinkVia(V);
        TVia*& Head = ViaGrid[static_cast<std::size_t>(CellOf(V->X))][static_cast<std::size_t>(CellOf(V->Y))];
        V->Next = Head;
        V->Prev = nullptr;
        Head = V;
        ++Count;
    });
    BeginProgress("Sorting Vias :", false);
    SetProgressTotal(Count);
    TVia* Result = nullptr;
    TCoord CX = 0, CY = 0;
    for (;;) {
        StepProgress();
        if (AbortRequested)
            break;
        TVia** Cell = nullptr;
        TVia* V = FindNearestVia(CX, CY, Cell);
        if (!V)
            break;
        TVia** Link = Cell;
        // Needs no null check, because the search returned V from this very cell's chain.
        while (*Link != V)
            Link = reinterpret_cast<TVia**>(&(*Link)->Next);
        *Link = static_cast<TVia*>(V->Next);
        PushFront(Result, V);
        CX = V->X, CY = V->Y;
    }
    EndProgress();
    if (!AbortRequested)
        return IntoPickingOrder(Result);
    TVia* Left = nullptr;
    for (auto& Column : ViaGrid)
        for (TVia*& Head : Column) {
            while (Head) {
                TVia* Next = static_cast<TVia*>(Head->Next);
                PushFront(Left, Head);
                Head = Next;
            }
        }
    PutBack(Result, InsertVia);
    PutBack(Left, InsertVia);
    return nullptr;
}

TPad* SortPadsForPlot(int Layer)
{
    return SortLayerByScan<TPad, GetBoardPadList, SetBoardPadList>(Layer, "Sorting Pads :", ShowPlottedPad, InsertPad);
}

TFill* SortFillsForPlot(int Layer)
{
    return SortLayerByScan<TFill, GetBoardFillList, SetBoardFillList>(
        Layer, "Sorting Fills :", ShowPlottedFill, InsertFill);
}

TStringPrim* SortStringsForPlot(int Layer)
{
    return SortLayerByScan<TStringPrim, GetBoardStringList, SetBoardStringList>(
        Layer, "Sorting Text Strings :", ShowPlottedString, InsertString);
}

TArc* SortArcsForPlot(int Layer)
{
    return SortLayerByScan<TArc, GetBoardArcList, SetBoardArcList>(Layer, "Sorting Arcs :", ShowPlottedArc, InsertArc);
}

TComponent* SortComponentsForPlot()
{
    if (!CurrentBoard)
        return nullptr;
    // Passes no show procedure, so components are sorted without a preview in the board window.
    return SortByScan<TComponent>(
        "Sorting Components", GetBoardComponentList, SetBoardComponentList, nullptr, InsertComponent);
}
