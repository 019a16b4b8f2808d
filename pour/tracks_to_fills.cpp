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
#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <utility>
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

// The fills of each layer and net under the grid lines at which a cut can reach them: a fill at least
// five grids long is listed under every grid line lying a grid or more inside both its ends, which is
// where another fill's core edge may cut it. A cut only shrinks a fill, so entries that went stale are
// dropped for good when met. A plane's cut edges run across all of it: the lists stand for a walk over
// every fill of the plane for every fill.
class TCutLines {
public:
    TCutLines(TCoord Grid, bool AlongX)
        : Grid(Grid)
        , AlongX(AlongX)
    {
    }

    // Work[J] is new.
    void Add(const TConversion& C, std::size_t J)
    {
        TFill* F = C.Work[J];
        if (J >= GroupOf.size())
            GroupOf.resize(J + 1);
        const auto [It, New] = GroupIds.try_emplace({ F->Layer, F->Net }, std::uint32_t(Groups.size()));
        if (New)
            Groups.emplace_back();
        GroupOf[J] = It->second;
        if (Hi(F, AlongX) - Lo(F, AlongX) < 5 * Grid)
            return;
        const std::int64_t From = CeilDiv(std::int64_t(Lo(F, AlongX)) + Grid),
                           To = FloorDiv(std::int64_t(Hi(F, AlongX)) - Grid);
        if (From > To)
            return;
        TGroup& Group = Groups[It->second];
        Group.Cover(From, To);
        for (std::int64_t Line = From; Line <= To; ++Line)
            Group.Lines[std::size_t(Line - Group.First)].push_back(std::uint32_t(J));
    }

    // Appends to Out the fills of Work[I]'s layer and net that a cut at B, a grid line, can reach.
    void Collect(const TConversion& C, std::size_t I, TCoord B, std::vector<std::uint32_t>& Out)
    {
        TGroup& Group = Groups[GroupOf[I]];
        const std::int64_t Line = B / Grid;
        if (Line < Group.First || Line >= Group.First + std::int64_t(Group.Lines.size()))
            return;
        std::vector<std::uint32_t>& Listed = Group.Lines[std::size_t(Line - Group.First)];
        std::size_t Kept = 0;
        for (const std::uint32_t J : Listed) {
            TFill* F = C.Work[J];
            const TCoord L = Lo(F, AlongX), H = Hi(F, AlongX);
            if (!Live(F) || H - L < 5 * Grid || B - L < Grid || H - B < Grid)
                continue;
            Listed[Kept++] = J;
            Out.push_back(J);
        }
        Listed.resize(Kept);
    }

private:
    struct TGroup {
        std::int64_t First = 0;
        std::vector<std::vector<std::uint32_t>> Lines;

        void Cover(std::int64_t From, std::int64_t To)
        {
            if (Lines.empty()) {
                First = From;
                Lines.resize(std::size_t(To - From + 1));
                return;
            }
            if (From < First) {
                Lines.insert(Lines.begin(), std::size_t(First - From), {});
                First = From;
            }
            if (To >= First + std::int64_t(Lines.size()))
                Lines.resize(std::size_t(To - First + 1));
        }
    };

    std::int64_t FloorDiv(std::int64_t A) const { return A / Grid - (A % Grid < 0 ? 1 : 0); }
    std::int64_t CeilDiv(std::int64_t A) const { return -FloorDiv(-A); }

    TCoord Grid;
    bool AlongX;
    std::map<std::pair<TLayer, const TNet*>, std::uint32_t> GroupIds;
    std::vector<TGroup> Groups;
    std::vector<std::uint32_t> GroupOf;
};

// The grid, the half gap and the axis of a cut pass.
struct TCutRule {
    TCoord G, HG;
    bool AlongX;
};

// F, whose core edges are B1 and B2, cuts Work[J]; false when a piece could not be made.
bool CutOne(TConversion& C, TCutLines& Lines, const TCutRule& R, TFill* F, std::size_t J, TCoord B1, TCoord B2)
{
    const TCoord G = R.G, HG = R.HG;
    const bool AlongX = R.AlongX;
    TFill* Gf = C.Work[J];
    if (!Live(Gf))
        return true;
    Order(Gf);
    const TCoord Len = Hi(Gf, AlongX) - Lo(Gf, AlongX);
    if (Len < 5 * G)
        return true;
    if (B2 - B1 < Len / 2 && B2 - B1 < 4 * G)
        return true;
    if (Gf->Layer != F->Layer || Gf->Net != F->Net)
        return true;
    const bool Self = Gf == F;
    // Both pieces of a cut stay inside the fill: with a half gap of a grid or more, a cut nearer an end
    // than that would grow copper past the end, and a piece would be cut again at the same line for
    // ever. A narrower half gap never comes that near.
    auto Cuts = [&](TCoord B) {
        const TCoord Inside = std::min(B - Lo(Gf, AlongX), Hi(Gf, AlongX) - B);
        return Inside > HG && (Self || Inside >= G);
    };
    if (Cuts(B1)) {
        TFill* Piece = AlongX ? NewWorkFill(C, Gf->X1, Gf->Y1, B1 + HG, Gf->Y2, *F, F->Polygon)
                              : NewWorkFill(C, Gf->X1, Gf->Y1, Gf->X2, B1 + HG, *F, F->Polygon);
        if (!Piece)
            return false;
        Lines.Add(C, C.Work.size() - 1);
        Lo(Gf, AlongX) = B1 - HG;
    }
    if (Cuts(B2)) {
        TFill* Piece = AlongX ? NewWorkFill(C, B2 - HG, Gf->Y1, Gf->X2, Gf->Y2, *F, F->Polygon)
                              : NewWorkFill(C, Gf->X1, B2 - HG, Gf->X2, Gf->Y2, *F, F->Polygon);
        if (!Piece)
            return false;
        Lines.Add(C, C.Work.size() - 1);
        Hi(Gf, AlongX) = B2 + HG;
    }
    return true;
}

// Each fill in list order, the pieces cut off included, cuts itself and the other fills of its layer
// and net at its core edges: those fills in list order, then the pieces it has just cut off.
void CutPass(TConversion& C, bool AlongX)
{
    const TPolygonSetup* S = GetPolygonSetup();
    const TCoord G = S->GridSize;
    if (G <= 0)
        return;
    // Pieces of a cut overlap by the width beyond the grid, or meet on the grid line: a narrower width
    // would leave a gap and lose copper.
    const TCutRule Rule { G, std::max<TCoord>((S->TrackWidth - G) / 2, 0), AlongX };
    TCutLines Lines(G, AlongX);
    for (std::size_t I = 0; I < C.Work.size(); ++I)
        Lines.Add(C, I);
    std::vector<std::uint32_t> Reached;
    for (std::size_t I = 0; I < C.Work.size() && !AbortRequested; ++I) {
        TFill* F = C.Work[I];
        if (!Live(F))
            continue;
        StepProgress();
        PollAbort();
        TCoord B1 = SkipGridUp(Lo(F, AlongX), G), B2 = SkipGridDown(Hi(F, AlongX), G);
        if (B1 > B2)
            std::swap(B1, B2);
        // A core this short cuts nothing: every fill that can be cut is at least five grids long.
        if (B2 - B1 < 4 * G && B2 - B1 < 5 * G / 2)
            continue;
        const std::size_t Existing = C.Work.size();
        Reached.assign(1, std::uint32_t(I));
        Lines.Collect(C, I, B1, Reached);
        if (B2 != B1)
            Lines.Collect(C, I, B2, Reached);
        std::sort(Reached.begin(), Reached.end());
        Reached.erase(std::unique(Reached.begin(), Reached.end()), Reached.end());
        for (const std::uint32_t J : Reached)
            if (!CutOne(C, Lines, Rule, F, J, B1, B2))
                return;
        for (std::size_t J = Existing; J < C.Work.size(); ++J)
            if (!CutOne(C, Lines, Rule, F, J, B1, B2))
                return;
    }
}

// Ascending by the key; fills of equal keys end in reverse of their old order.
void SortBy(TConversion& C, bool ByX)
{
    // Keys beside the places sort without reaching into the fills.
    struct TPlace {
        TCoord Key;
        std::uint32_t At;
    };
    std::vector<TPlace> Places(C.Work.size());
    for (std::size_t I = 0; I < C.Work.size(); ++I)
        Places[I] = { ByX ? C.Work[I]->X1 : C.Work[I]->Y1, std::uint32_t(I) };
    std::sort(Places.begin(), Places.end(),
        [](const TPlace& A, const TPlace& B) { return A.Key != B.Key ? A.Key < B.Key : A.At > B.At; });
    std::vector<TFill*> Sorted(C.Work.size());
    for (std::size_t I = 0; I < Places.size(); ++I)
        Sorted[I] = C.Work[Places[I].At];
    C.Work.swap(Sorted);
    for (std::size_t I = 0; I < C.Work.size(); ++I)
        StepProgress();
}

struct TMergeKey {
    TLayer Layer;
    const TNet* Net;
    TCoord Lo, Hi;
    bool operator==(const TMergeKey&) const = default;
};

struct TMergeKeyHash {
    std::size_t operator()(const TMergeKey& K) const
    {
        std::size_t H = std::hash<const TNet*>()(K.Net);
        for (const std::int64_t V : { std::int64_t(K.Layer), std::int64_t(K.Lo), std::int64_t(K.Hi) })
            H = (H ^ std::hash<std::int64_t>()(V)) * 1'099'511'628'211u;
        return H;
    }
};

// Along Y (ByY): fills with equal X ranges that overlap or touch in Y become one; along X the same
// with the axes exchanged. Only fills of one layer, net and cross range can merge, and the list is
// sorted by the merge axis's low key: a fill's walk along the later fills of its kind alone, stopping
// at the first that starts beyond it, absorbs what a walk along all later fills would.
void Merge(TConversion& C, bool AlongY)
{
    constexpr std::size_t None = ~std::size_t(0);
    std::vector<std::size_t> Next(C.Work.size(), None);
    {
        std::unordered_map<TMergeKey, std::size_t, TMergeKeyHash> Following;
        for (std::size_t I = C.Work.size(); I-- > 0;) {
            TFill* F = C.Work[I];
            if (!Live(F))
                continue;
            Order(F);
            const auto [It, New] = Following.try_emplace(
                TMergeKey { F->Layer, F->Net, AlongY ? F->X1 : F->Y1, AlongY ? F->X2 : F->Y2 }, I);
            if (!New) {
                Next[I] = It->second;
                It->second = I;
            }
        }
    }
    for (std::size_t I = 0; I < C.Work.size() && !AbortRequested; ++I) {
        TFill* F = C.Work[I];
        if (!Live(F))
            continue;
        StepProgress();
        PollAbort();
        for (std::size_t J = Next[I]; J != None; J = Next[J]) {
            TFill* B = C.Work[J];
            if ((AlongY ? B->Y1 : B->X1) > (AlongY ? F->Y2 : F->X2))
                break;
            if (!Live(B) || !BoxesOverlap(F->X1, F->Y1, F->X2, F->Y2, B->X1, B->Y1, B->X2, B->Y2))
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
