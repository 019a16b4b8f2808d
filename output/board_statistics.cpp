// The board statistics counters.
#include "output/board_statistics.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/primitive_access.h"
#include "model/status_word.h"

// Fills one global set of counters from the current board. Free primitives are met by walks of the
// board and owned ones by walks of each component's lists, both through the same small counting
// functions, so one rule holds for both. Those functions only add to the shared counters, which
// makes the clearing at the start of CountPrimitives essential.
TBoardStatistics BoardStatistics;

namespace {

// Holes above this size are drawn, not drilled.
constexpr TCoord LargestDrilledHole = 10'000'000;

void CountError(const TPrimitive* P)
{
    if (HasPrimitiveDrcError(P))
        ++BoardStatistics.DrcErrorCount;
}

void CountTrack(TTrack* T)
{
    // The error is counted before the length test, so a zero-length track still adds its DRC
    // error.
    CountError(T);
    if (T->X1 != T->X2 || T->Y1 != T->Y2)
        ++BoardStatistics.TrackCount;
}

void CountFill(TFill* F)
{
    CountError(F);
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
    // A pad without a hole, or with one above the limit, counts as a pad only.
    if (P->HoleSize > 0 && P->HoleSize <= LargestDrilledHole)
        ++BoardStatistics.HoleCount;
    CountError(P);
}

void CountVia(TVia* V)
{
    ++BoardStatistics.ViaCount;
    ++BoardStatistics.HoleCount;
    CountError(V);
}

void CountString(TStringPrim* S)
{
    ++BoardStatistics.StringCount;
    CountError(S);
}

} // namespace

void CountPrimitives()
{
    // Cleared before the board test, so with no board every counter reads zero.
    BoardStatistics = {};
    if (!CurrentBoard)
        return;
    ForEachConnection([](TConnection* C) {
        ++BoardStatistics.ConnectionCount;
        if (IsConnectionRouted(C))
            ++BoardStatistics.RoutedConnectionCount;
    });
    ForEachTrack(CountTrack);
    ForEachVia(CountVia);
    ForEachFill(CountFill);
    // This walk meets free fills only; keep-out fills inside components are not in
    // KeepOutFillCount.
    ForEachFill([](TFill* F) {
        if ((F->X1 != F->X2 || F->Y1 != F->Y2) && F->Layer == KeepOutLayer)
            ++BoardStatistics.KeepOutFillCount;
    });
    ForEachPad(CountPad);
    ForEachString(CountString);
    ForEachArc(CountArc);
    ForEachComponent([](TComponent* C) {
        ++BoardStatistics.ComponentCount;
        ForEachArcInList(CountArc, C->ArcList);
        ForEachFillInList(CountFill, C->FillList);
        ForEachPadInList(CountPad, C->PadList);
        ForEachStringInList(CountString, C->StringList);
        ForEachTrackInList(CountTrack, C->TrackList);
        ForEachViaInList(CountVia, C->ViaList);
    });
    ForEachNet([](TNet*) { ++BoardStatistics.NetCount; });
}
