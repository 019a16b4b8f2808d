#include "pour/tracks_to_fills.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/geometry.h"
#include "model/redraw_hooks.h"
#include "model/settings_records.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "services/services.h"

#include <algorithm>
#include <vector>

namespace {

struct TConversion {
    std::vector<TFill*> Work;
    bool Rows = true;
};

bool Live(const TFill* F)
{
    return F->Index == 0;
}

void Order(TFill* F)
{
    if (F->X1 > F->X2)
        std::swap(F->X1, F->X2);
    if (F->Y1 > F->Y2)
        std::swap(F->Y1, F->Y2);
}

TFill* NewWorkFill(TConversion& C, TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, const TPrimitive& From, TPolygon* Poly)
{
    TFill R;
    CopyFillDefaults(&R);
    R.X1 = X1, R.Y1 = Y1, R.X2 = X2, R.Y2 = Y2;
    TFill* F = NewFill(R);
    if (!F) {
        HandleOutOfMemory();
        return nullptr;
    }
    Order(F);
    F->Layer = From.Layer;
    F->Net = From.Net;
    F->Polygon = Poly;
    F->Status = 0;
    F->Index = 0;
    F->LayerMask = 0;
    F->Next = F->Prev = nullptr;
    try {
        C.Work.push_back(F);
    } catch (const std::bad_alloc&) {
        FreeFill(F);
        HandleOutOfMemory();
        return nullptr;
    }
    SetProgressTotal(GetProgressTotal() + 3);
    return F;
}

void FillsFromTracks(TConversion& C, const TTrack* List)
{
    for (const TTrack* T = List; T && !AbortRequested; T = static_cast<const TTrack*>(T->Next)) {
        const TCoord H = T->Width / 2;
        if (T->Y1 == T->Y2)
            NewWorkFill(C, T->X1, T->Y1 - H, T->X2, T->Y2 + H, *T, T->Polygon);
        else
            NewWorkFill(C, T->X1 - H, T->Y1, T->X2 + H, T->Y2, *T, T->Polygon);
    }
}

// Along X for rows, along Y for columns.
TCoord& Lo(TFill* F, bool AlongX)
{
    return AlongX ? F->X1 : F->Y1;
}
TCoord& Hi(TFill* F, bool AlongX)
{
    return AlongX ? F->X2 : F->Y2;
}

void CutPass(TConversion& C, bool AlongX)
{
    const TPolygonSetup* S = GetPolygonSetup();
    const TCoord G = S->GridSize;
    if (G <= 0)
        return;
    // Pieces of a cut overlap by the width beyond the grid, or meet on the grid line: a narrower width
    // would leave a gap and lose copper.
    const TCoord HG = std::max<TCoord>((S->TrackWidth - G) / 2, 0);
    for (std::size_t I = 0; I < C.Work.size() && !AbortRequested; ++I) {
        TFill* F = C.Work[I];
        if (!Live(F))
            continue;
        StepProgress();
        PollAbort();
        TCoord B1 = SkipGridUp(Lo(F, AlongX), G), B2 = SkipGridDown(Hi(F, AlongX), G);
        if (B1 > B2)
            std::swap(B1, B2);
        for (std::size_t J = 0; J < C.Work.size(); ++J) {
            TFill* Gf = C.Work[J];
            if (!Live(Gf))
                continue;
            Order(Gf);
            const TCoord Len = Hi(Gf, AlongX) - Lo(Gf, AlongX);
            if (Len < 5 * G)
                continue;
            if (B2 - B1 < Len / 2 && B2 - B1 < 4 * G)
                continue;
            if (Gf->Layer != F->Layer || Gf->Net != F->Net)
                continue;
            const bool Self = Gf == F;
            // Both pieces of a cut stay inside the fill: with a half gap of a grid or more, a cut nearer an
            // end than that would grow copper past the end, and a piece would be cut again at the same line
            // for ever. A narrower half gap never comes that near.
            auto Cuts = [&](TCoord B) {
                const TCoord Inside = std::min(B - Lo(Gf, AlongX), Hi(Gf, AlongX) - B);
                return Inside > HG && (Self || Inside >= G);
            };
            if (Cuts(B1)) {
                TFill* Piece = AlongX ? NewWorkFill(C, Gf->X1, Gf->Y1, B1 + HG, Gf->Y2, *F, F->Polygon)
                                      : NewWorkFill(C, Gf->X1, Gf->Y1, Gf->X2, B1 + HG, *F, F->Polygon);
                if (!Piece)
                    return;
                Gf = C.Work[J]; // the vector may have moved
                Lo(Gf, AlongX) = B1 - HG;
            }
            if (Cuts(B2)) {
                TFill* Piece = AlongX ? NewWorkFill(C, B2 - HG, Gf->Y1, Gf->X2, Gf->Y2, *F, F->Polygon)
                                      : NewWorkFill(C, Gf->X1, B2 - HG, Gf->X2, Gf->Y2, *F, F->Polygon);
                if (!Piece)
                    return;
                Gf = C.Work[J];
                Hi(Gf, AlongX) = B2 + HG;
            }
        }
    }
}

// Ascending by the key; fills of equal keys end in reverse of their old order.
void SortBy(TConversion& C, bool ByX)
{
    std::reverse(C.Work.begin(), C.Work.end());
    std::stable_sort(C.Work.begin(), C.Work.end(),
        [ByX](const TFill* A, const TFill* B) { return ByX ? A->X1 < B->X1 : A->Y1 < B->Y1; });
    for (std::size_t I = 0; I < C.Work.size(); ++I)
        StepProgress();
}

// Along Y (ByY): fills with equal X ranges that overlap or touch in Y become one; along X the same
// with the axes exchanged. The list is sorted by the merge axis's low key.
void Merge(TConversion& C, bool AlongY)
{
    for (std::size_t I = 0; I < C.Work.size() && !AbortRequested; ++I) {
        TFill* F = C.Work[I];
        if (!Live(F))
            continue;
        StepProgress();
        PollAbort();
        Order(F);
        for (std::size_t J = I + 1; J < C.Work.size(); ++J) {
            TFill* B = C.Work[J];
            if ((AlongY ? B->Y1 : B->X1) > (AlongY ? F->Y2 : F->X2))
                break;
            if (!Live(B))
                continue;
            Order(B);
            const bool Same = AlongY ? (B->X1 == F->X1 && B->X2 == F->X2) : (B->Y1 == F->Y1 && B->Y2 == F->Y2);
            if (!Same || B->Layer != F->Layer || B->Net != F->Net)
                continue;
            if (!BoxesOverlap(F->X1, F->Y1, F->X2, F->Y2, B->X1, B->Y1, B->X2, B->Y2))
                continue;
            if (AlongY) {
                F->Y2 = std::max(F->Y2, B->Y2);
                F->Y1 = std::min(F->Y1, B->Y1);
            } else {
                F->X2 = std::max(F->X2, B->X2);
                F->X1 = std::min(F->X1, B->X1);
            }
            B->Index = 1;
        }
    }
}

void Commit(TConversion& C)
{
    for (TFill*& F : C.Work) {
        if (Live(F)) {
            if (InsertFill(F))
                RecordInsertion(uo_Fill, F);
            else
                FreeFill(F);
        } else {
            FreeFill(F);
        }
        F = nullptr;
    }
    C.Work.clear();
}

void Convert(const TTrack* List, bool Rows)
{
    TConversion C;
    C.Rows = Rows;
    BeginProgress(Rows ? "Converting horizontal tracks to fills" : "Converting vertical tracks to fills", false);
    SetProgressTotal(8);
    auto Stage = [&](auto&& Step) {
        StepProgress();
        if (!AbortRequested)
            Step();
    };
    Stage([&] { FillsFromTracks(C, List); });
    Stage([&] { CutPass(C, Rows); });
    Stage([&] { SortBy(C, !Rows); });
    Stage([&] { Merge(C, Rows); });
    Stage([&] { SortBy(C, Rows); });
    Stage([&] { Merge(C, !Rows); });
    Stage([&] { Commit(C); });
    StepProgress();
    EndProgress();
    // An abort leaves the fills of the conversion off the board.
    for (TFill* F : C.Work)
        FreeFill(F);
}

void PutBack(TTrack*& List)
{
    while (List) {
        TTrack* T = List;
        List = static_cast<TTrack*>(T->Next);
        T->Next = T->Prev = nullptr;
        if (InsertTrack(T))
            RecordInsertion(uo_Track, T);
    }
}

bool TakeSelected(TTrack*& List, bool Horizontal)
{
    ForEachTrack([&](TTrack* T) {
        if (!IsPrimitiveSelected(T) || (Horizontal ? T->Y1 != T->Y2 : T->X1 != T->X2))
            return;
        UnlinkTrack(T);
        RecordDeletion(uo_Track, T);
        T->Prev = nullptr;
        T->Next = List;
        List = T;
    });
    return List != nullptr;
}

} // namespace

TCoord SkipGridUp(TCoord A, TCoord G)
{
    if (G <= 0 || A % G == 0)
        return A;
    return (A / G) * G + 2 * G;
}

TCoord SkipGridDown(TCoord A, TCoord G)
{
    if (G <= 0 || A % G == 0)
        return A;
    return (A / G) * G - G;
}

void ConvertHorizontalTracksToFills(const TTrack* TrackList)
{
    Convert(TrackList, true);
}

void ConvertVerticalTracksToFills(const TTrack* TrackList)
{
    Convert(TrackList, false);
}

void TracksToFillsCommand()
{
    BeginUndoGroup("Tracks to Fills");
    MarkBoardModified();
    for (const bool Horizontal : { true, false }) {
        TTrack* Taken = nullptr;
        TakeSelected(Taken, Horizontal);
        (Horizontal ? ConvertHorizontalTracksToFills : ConvertVerticalTracksToFills)(Taken);
        if (AbortRequested) {
            AbortRequested = false;
            PutBack(Taken);
            CallRedrawHook(&TRedrawHooks::RefreshBoardWindow);
            return;
        }
        // The deleted tracks belong to the journal now.
        Taken = nullptr;
    }
    CallRedrawHook(&TRedrawHooks::RefreshBoardWindow);
}
