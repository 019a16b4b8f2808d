// The miter pass.
#include "autoroute/miter_pass.h"

#include "autoroute/route_run.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/primitive_access.h"
#include "model/redraw_hooks.h"
#include "model/session_settings.h"
#include "model/undo_journal.h"
#include "netlist/clearance_kernel.h"
#include "netlist/clearance_shapes.h"
#include "services/services.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Replaces the corner where two tracks meet with an arc or a straight chord, and shortens both
// tracks to the ends of that piece. A sweep goes net by net or connection by connection: it moves
// the tracks concerned from the board into Lists, works their corners and puts them back. Each
// candidate corner becomes a TCornerPiece, and MiterCorner makes all its checks before it changes
// anything. Sweeps repeat until the pass's arc and track counts stand still or an abort is
// requested, and without a fixed radius a second round follows that may shrink the radius.
constexpr double Tan22 = 0.4142135623731;
constexpr double Cos45 = 0.7071068;
constexpr double ShrinkFactor = 0.8;
constexpr double DegToRad = 3.14159265358979323846 / 180.0;
// An arc end and the track end it meets may differ by the rounding of each.
constexpr TCoord EndTolerance = 2;

// Set by RunMiterPass for its second round only, and read in MiterWithShrinking. While it is
// false, each corner gets one try at its full radius.
bool RetryShrinking = false;
bool CornerChanged = false;

// The tracks of the net or connection being worked, out of the board while MiterTracks runs.
struct TMiterLists {
    // Tracks in Other are never mitred. They are held so that their ends still count in
    // TrackEndsAt, and they go back to the board with the rest.
    std::vector<TTrack*> Horizontal, Vertical, Rising, Falling, Other;
    void Clear() { Horizontal.clear(), Vertical.clear(), Rising.clear(), Falling.clear(), Other.clear(); }
    template <typename F>
    void ForAll(F Visit) const
    {
        for (const auto* L : { &Horizontal, &Vertical, &Rising, &Falling, &Other })
            for (TTrack* T : *L)
                Visit(T);
    }
};
TMiterLists Lists;

TCoord Round(double V)
{
    return static_cast<TCoord>(std::lround(V));
}

// The sum of both axis distances, which is the true length only for the horizontal and vertical
// tracks it is called on. The subtraction is done in 64 bits so that far-apart ends cannot
// overflow.
TCoord TrackLength(const TTrack* T)
{
    return static_cast<TCoord>(std::llabs(std::int64_t(T->X2) - T->X1) + std::llabs(std::int64_t(T->Y2) - T->Y1));
}

void TakeTrack(TTrack* T)
{
    UnlinkTrack(T);
    if (IsTrackHorizontal(T))
        Lists.Horizontal.push_back(T);
    else if (IsTrackVertical(T))
        Lists.Vertical.push_back(T);
    else if (IsTrackRisingDiagonal(T))
        Lists.Rising.push_back(T);
    else if (IsTrackFallingDiagonal(T))
        Lists.Falling.push_back(T);
    else
        Lists.Other.push_back(T);
}

// A corner cut to nothing leaves a zero-length track, which the board does not hold: it is deleted.
void PutTracksBack()
{
    Lists.ForAll([](TTrack* T) {
        if (InsertTrack(T))
            return;
        // The track is freed here only when its deletion was not recorded; after a recorded
        // deletion it must stay alive for the journal.
        if (!RecordDeletion(uo_Track, T))
            FreeTrack(T);
    });
    Lists.Clear();
}

// Counts track ends, not tracks, at exactly this point. The tracks being worked are off the board,
// so Lists and the board must both be searched. A zero-length track on the point counts twice.
int TrackEndsAt(TCoord X, TCoord Y, TLayer Layer)
{
    int Ends = 0;
    const auto Count = [&](TTrack* T) {
        if (T->Layer != Layer)
            return;
        Ends += (T->X1 == X && T->Y1 == Y) + (T->X2 == X && T->Y2 == Y);
    };
    Lists.ForAll(Count);
    ForEachTrackOnLayer(Count, Layer);
    return Ends;
}

bool PadCovers(const TPad* P, TCoord X, TCoord Y, TLayer Layer)
{
    if (IsPadVirtual(P) || (P->Layer != Layer && P->Layer != MultiLayer))
        return false;
    // The pad is taken as a box around its centre, edges included. Halves are whole numbers, so a
    // pad 61 wide covers 30 to each side.
    return std::llabs(std::int64_t(X) - P->X) <= GetPadXSizeOnLayer(P, Layer) / 2
        && std::llabs(std::int64_t(Y) - P->Y) <= GetPadYSizeOnLayer(P, Layer) / 2;
}

// One candidate piece, held in both forms: the circle and angles for an arc, and the points A and
// B for its chord. A belongs to the first track passed to MiterCorner (horizontal or orthogonal),
// B to the second (vertical or diagonal).
struct TCornerPiece {
    TCoord CX = 0, CY = 0, Radius = 0;
    double StartAngle = 0, EndAngle = 0;
    TLayer Layer = 1;
    // The ends the two tracks take.
    TCoord AX = 0, AY = 0, BX = 0, BY = 0;
};

void ArcPoint(const TCornerPiece& P, double Angle, TCoord& X, TCoord& Y)
{
    X = Round(P.CX + P.Radius * std::cos(Angle * DegToRad));
    Y = Round(P.CY + P.Radius * std::sin(Angle * DegToRad));
}

bool Near(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
{
    return std::llabs(std::int64_t(X1) - X2) <= EndTolerance && std::llabs(std::int64_t(Y1) - Y2) <= EndTolerance;
}

// The arc of the table row meets both new ends only when each track leaves the corner on the side the
// row assumes; a track pointing the other way would get a piece that joins nothing.
bool PieceMeetsEnds(const TCornerPiece& P)
{
    TCoord SX, SY, EX, EY;
    ArcPoint(P, P.StartAngle, SX, SY);
    ArcPoint(P, P.EndAngle, EX, EY);
    return (Near(SX, SY, P.AX, P.AY) && Near(EX, EY, P.BX, P.BY))
        || (Near(SX, SY, P.BX, P.BY) && Near(EX, EY, P.AX, P.AY));
}

bool TestCornerPiece(const TCornerPiece& P)
{
    // This must branch on the same setting as PlaceCornerPiece, or the piece laid would not be the
    // piece tested.
    if (GetRouterSetup()->UseArcs)
        return IsRouteArcClear(P.CX, P.CY, P.Radius, P.StartAngle, P.EndAngle, P.Layer, false);
    return IsRouteSegmentClear(P.AX, P.AY, P.BX, P.BY, P.Layer, false);
}

void PlaceCornerPiece(const TCornerPiece& P)
{
    if (GetRouterSetup()->UseArcs)
        CreateRouterArc(P.CX, P.CY, P.Radius, P.StartAngle, P.EndAngle, P.Layer);
    else
        CreateRouterTrack(P.AX, P.AY, P.BX, P.BY, P.Layer);
    CornerChanged = true;
}

// The track's end (First or second) moved to X, Y, when that keeps it on the track.
bool CutBackFits(const TTrack* T, bool First, TCoord X, TCoord Y)
{
    // S is the end to be moved and O the one that stays. The limits are inclusive: on a track from
    // 0 to 100 the first end may move to 100, leaving no length, but not to 101.
    const TCoord SX = First ? T->X1 : T->X2, SY = First ? T->Y1 : T->Y2;
    const TCoord OX = First ? T->X2 : T->X1, OY = First ? T->Y2 : T->Y1;
    const auto Between = [](TCoord From, TCoord To, TCoord V) {
        return (From <= To) ? (V >= From && V <= To) : (V <= From && V >= To);
    };
    return Between(SX, OX, X) && Between(SY, OY, Y);
}

void MoveTrackEnd(TTrack* T, bool First, TCoord X, TCoord Y)
{
    if (First) {
        // The undo record needs the old coordinates, so it is made before they are overwritten.
        RecordFirstPointMove(uo_Track, T, X, T->X1, Y, T->Y1);
        T->X1 = X, T->Y1 = Y;
    } else {
        RecordSecondPointMove(uo_Track, T, X, T->X2, Y, T->Y2);
        T->X2 = X, T->Y2 = Y;
    }
}

// Tests and places the piece, then pulls both tracks back to it.
bool MiterCorner(TTrack* A, bool AFirst, TTrack* B, bool BFirst, const TCornerPiece& P)
{
    // These checks need no search of the board, so they come first. Up to the end of the clearance
    // test a refusal leaves both tracks as they were, which lets the caller try again with another
    // radius.
    if (!CutBackFits(A, AFirst, P.AX, P.AY) || !CutBackFits(B, BFirst, P.BX, P.BY) || !PieceMeetsEnds(P))
        return false;
    const TCoord X = AFirst ? A->X1 : A->X2, Y = AFirst ? A->Y1 : A->Y2;
    if (!IsFreeCorner(X, Y, P.Layer))
        return false;
    // The piece is tested at the width it is laid with.
    RouteTrackWidth = A->Width;
    if (!TestCornerPiece(P))
        return false;
    // Both tracks are hidden while they still hold their old ends and shown only after the move,
    // so the hooks see the shape that was drawn and then the new one.
    CallRedrawHook(&TRedrawHooks::HideTrack, A);
    CallRedrawHook(&TRedrawHooks::HideTrack, B);
    PlaceCornerPiece(P);
    MoveTrackEnd(A, AFirst, P.AX, P.AY);
    MoveTrackEnd(B, BFirst, P.BX, P.BY);
    CallRedrawHook(&TRedrawHooks::ShowTrack, A);
    CallRedrawHook(&TRedrawHooks::ShowTrack, B);
    UpdateRouteStatus();
    return true;
}

bool EndIs(const TTrack* T, bool First, TCoord X, TCoord Y)
{
    return First ? (T->X1 == X && T->Y1 == Y) : (T->X2 == X && T->Y2 == Y);
}

bool TryRightAngle(TTrack* H, TTrack* V, TCoord C)
{
    struct TRow {
        bool HFirst, VFirst;
        double Start, End;
    };
    // The rows assume that a first end is the left end of H or the lower end of V. With both first
    // ends at the corner and C = 10, the centre is 10 right and 10 up, and the arc from 180 to 270
    // degrees runs from 10 up on V to 10 right on H.
    static constexpr TRow Rows[] = {
        { true, true, 180, 270 },
        { true, false, 90, 180 },
        { false, false, 0, 90 },
        { false, true, 270, 360 },
    };
    for (const TRow& R : Rows) {
        const TCoord X = R.HFirst ? H->X1 : H->X2, Y = R.HFirst ? H->Y1 : H->Y2;
        if (!EndIs(V, R.VFirst, X, Y))
            continue;
        const TCoord DX = R.HFirst ? C : -C, DY = R.VFirst ? C : -C;
        TCornerPiece P;
        P.CX = X + DX, P.CY = Y + DY, P.Radius = C;
        P.StartAngle = R.Start, P.EndAngle = R.End;
        P.Layer = H->Layer;
        P.AX = X + DX, P.AY = Y;
        P.BX = X, P.BY = Y + DY;
        // Only the first row whose ends meet is tried. If a track runs against the row's
        // assumption, its new end falls off the track and CutBackFits refuses it.
        return MiterCorner(H, R.HFirst, V, R.VFirst, P);
    }
    return false;
}

// The fixed radius, or the sized one; in the second sweep a corner that did not fit is tried again
// smaller down to the set radius.
template <typename Try>
void MiterWithShrinking(TCoord C, Try TryRadius)
{
    // The floor is at least 1, so a radius of zero is not tried even when the set radius is zero.
    const TCoord Least = std::max<TCoord>(GetRouterSetup()->MiterRadius, 1);
    if (C < Least)
        return;
    bool Placed = TryRadius(C);
    while (RetryShrinking && !Placed) {
        // With a set radius of 50 and a start of 100, the tries are 100, 80, 64 and 51; the next
        // value, 41, is under the floor and ends the loop.
        C = Round(ShrinkFactor * C);
        if (C < Least)
            break;
        Placed = TryRadius(C);
    }
}

void MiterRightAngle(TTrack* H, TTrack* V)
{
    const TRouterSetup& R = *GetRouterSetup();
    const TCoord LH = TrackLength(H), LV = TrackLength(V);
    // An arc takes at most half of the shorter track, leaving room for a corner at its other end;
    // a chord may use that track up. For lengths 100 and 60 the sized radius is 30 with arcs and
    // 60 without.
    const TCoord C = R.FixedRadius ? R.MiterRadius : R.UseArcs ? std::min(LH / 2, LV / 2) : std::min(LH, LV);
    MiterWithShrinking(C, [&](TCoord Radius) { return TryRightAngle(H, V, Radius); });
}

// One row of the 45-degree table: which ends meet, the signs of the centre's offsets from the corner
// (c across the orthogonal track and t along it), the angles.
struct TDiagonalRow {
    bool Vertical, Rising, OFirst, DFirst;
    int SX, SY;
    double Start, End;
};
// Only the pairs that open at 135 degrees have a row; the sharp 45-degree pairs have none. In the
// first row the vertical track leaves upwards and the rising one down to the left, so the centre
// lies to the left and slightly up.
constexpr TDiagonalRow DiagonalRows[] = {
    { true, true, true, false, -1, +1, 315, 360 },
    { true, true, false, true, +1, -1, 135, 180 },
    { true, false, true, true, +1, +1, 180, 225 },
    { true, false, false, false, -1, -1, 0, 45 },
    { false, true, true, false, +1, -1, 90, 135 },
    { false, true, false, true, -1, +1, 270, 315 },
    { false, false, true, false, +1, +1, 225, 270 },
    { false, false, false, true, -1, -1, 45, 90 },
};

bool TryDiagonal(TTrack* O, TTrack* D, const TDiagonalRow& Row, TCoord C)
{
    const TCoord X = Row.OFirst ? O->X1 : O->X2, Y = Row.OFirst ? O->Y1 : O->Y2;
    // T is the distance from the corner to the tangent point, the radius times the tangent of half
    // the 45-degree turn. S is the same distance along the diagonal, measured on each axis. A
    // radius of 100 gives T = 41 and S = 29.
    const TCoord T = Round(C * Tan22);
    const TCoord S = Round(C * Tan22 * Cos45);
    TCornerPiece P;
    P.Radius = C;
    P.StartAngle = Row.Start, P.EndAngle = Row.End;
    P.Layer = D->Layer;
    P.CX = X + Row.SX * (Row.Vertical ? C : T);
    P.CY = Y + Row.SY * (Row.Vertical ? T : C);
    const TCoord OX = Row.OFirst ? O->X2 : O->X1, OY = Row.OFirst ? O->Y2 : O->Y1;
    // The new ends follow the direction each track really runs, while the centre follows the row's
    // signs. Where the two disagree the arc misses the ends, and PieceMeetsEnds turns the piece
    // down.
    P.AX = Row.Vertical ? X : X + (OX > X ? T : -T);
    P.AY = Row.Vertical ? Y + (OY > Y ? T : -T) : Y;
    const TCoord DX = Row.DFirst ? D->X2 : D->X1, DY = Row.DFirst ? D->Y2 : D->Y1;
    P.BX = X + (DX > X ? S : -S);
    P.BY = Y + (DY > Y ? S : -S);
    return MiterCorner(O, Row.OFirst, D, Row.DFirst, P);
}

void MiterDiagonalCorner(TTrack* O, TTrack* D, const TDiagonalRow& Row)
{
    const TRouterSetup& R = *GetRouterSetup();
    const TCoord DX = static_cast<TCoord>(std::llabs(std::int64_t(D->X2) - D->X1));
    // The sized radius is about 1.707 times the diagonal's extent on one axis, which makes the cut
    // half the diagonal. An extent of 100 gives a radius of 171 and a cut of 50 on each axis.
    const TCoord C = R.FixedRadius ? R.MiterRadius : DX + Round(DX * Cos45);
    MiterWithShrinking(C, [&](TCoord Radius) { return TryDiagonal(O, D, Row, Radius); });
}

// The orthogonal track of non-zero length on D's layer whose end meets D's end (DFirst), and its row.
bool FindCornerAt(TTrack* D, bool Rising, bool DFirst, TTrack*& O, const TDiagonalRow*& Row)
{
    const TCoord X = DFirst ? D->X1 : D->X2, Y = DFirst ? D->Y1 : D->Y2;
    for (const TDiagonalRow& R : DiagonalRows) {
        if (R.Rising != Rising || R.DFirst != DFirst)
            continue;
        for (TTrack* T : R.Vertical ? Lists.Vertical : Lists.Horizontal)
            if (T->Layer == D->Layer && TrackLength(T) > 0 && EndIs(T, R.OFirst, X, Y)) {
                O = T, Row = &R;
                return true;
            }
    }
    return false;
}

// A track without a connection leaves the current one as it was.
void FollowTrackConnection(const TTrack* T)
{
    if (T->RouteConnection)
        SetCurrentConnection(T->RouteConnection);
}

void MiterDiagonals(bool BothEndsOnly)
{
    for (const bool Rising : { true, false })
        for (TTrack* D : Rising ? Lists.Rising : Lists.Falling) {
            TTrack *O1 = nullptr, *O2 = nullptr;
            const TDiagonalRow *R1 = nullptr, *R2 = nullptr;
            const bool At1 = FindCornerAt(D, Rising, true, O1, R1);
            // Both ends are looked up before either is cut. Cutting one end leaves the other in
            // place, so the second find stays valid, but its radius is sized from the diagonal as
            // already shortened.
            const bool At2 = FindCornerAt(D, Rising, false, O2, R2);
            if (BothEndsOnly ? !(At1 && At2) : !(At1 || At2))
                continue;
            FollowTrackConnection(D);
            if (At1)
                MiterDiagonalCorner(O1, D, *R1);
            if (At2)
                MiterDiagonalCorner(O2, D, *R2);
        }
}

void MiterTracks()
{
    for (TTrack* V : Lists.Vertical) {
        FollowTrackConnection(V);
        // The lengths are measured again for each pair, because an earlier corner may have used up
        // either track.
        for (TTrack* H : Lists.Horizontal)
            if (H->Layer == V->Layer && TrackLength(H) > 0 && TrackLength(V) > 0)
                MiterRightAngle(H, V);
    }
    // Without arcs the piece laid at a right angle is itself a diagonal, with 45-degree corners at
    // its own ends; those are left alone. With arcs, diagonals that have a corner at both ends go
    // first.
    if (GetRouterSetup()->UseArcs) {
        MiterDiagonals(true);
        MiterDiagonals(false);
    }
}

bool IsSignalLayer(TLayer L)
{
    return L >= FirstLayer && L <= LastSignalLayer;
}

void MiterNet(TNet* Net)
{
    TRouteRunState& S = RouteRunState;
    if (!IsNetInRouteScope(Net))
        return;
    SetCurrentNet(Net);
    ForEachSignalTrack([Net](TTrack* T) {
        if (T->Net == Net && !T->Polygon && IsSignalLayer(T->Layer))
            TakeTrack(T);
    });
    MiterTracks();
    PutTracksBack();
    // Progress is counted in connections, not corners: those with their first real pad on this net
    // count whether or not anything was mitred.
    ForEachConnectionInList(
        [&](TConnection* C) {
            if (const TPad* P = GetConnectionRealPad1(C); P && P->Net == Net)
                ++S.PassRoutedCount;
        },
        GetBoardRouteConnections());
    UpdateRouteStatus();
    PumpRouterMessages();
}

void MiterConnection(TConnection* Conn)
{
    TRouteRunState& S = RouteRunState;
    if (!IsConnectionInRouteScope(Conn))
        return;
    SetCurrentConnection(Conn);
    ForEachSignalTrack([Conn](TTrack* T) {
        if (T->RouteConnection == Conn && !T->Polygon && IsSignalLayer(T->Layer))
            TakeTrack(T);
    });
    MiterTracks();
    PutTracksBack();
    ++S.PassRoutedCount;
    UpdateRouteStatus();
    PumpRouterMessages();
}

void MiterSweep()
{
    TRouteRunState& S = RouteRunState;
    for (;;) {
        ++S.RoutePassRepeat;
        const std::int32_t Arcs = S.PassArcCount, Tracks = S.PassTrackCount;
        S.PassRoutedCount = 0;
        // A net scope takes precedence over a component or selection scope. Only those two go by
        // connection; with no scope set, all nets are visited.
        if (S.RouteScopeNet || (!S.RouteScopeComponent && !S.RouteScopeSelected))
            ForEachNet(MiterNet);
        else
            ForEachConnectionInList(MiterConnection, GetBoardRouteConnections());
        // Corners placed in one round change what the next finds, so a round that added pieces is
        // followed by another.
        if (AbortRequested || (S.PassArcCount == Arcs && S.PassTrackCount == Tracks))
            return;
    }
}

} // namespace

bool IsFreeCorner(TCoord X, TCoord Y, TLayer Layer)
{
    bool Free = true;
    ForEachPad([&](TPad* P) { Free = Free && !PadCovers(P, X, Y, Layer); });
    ForEachComponent([&](TComponent* K) {
        TCoord X1, Y1, X2, Y2;
        GetComponentCopperBox(K, X1, Y1, X2, Y2);
        // A point outside the component's copper box cannot be on one of its pads, which saves
        // walking the pad list.
        if (X < X1 || X > X2 || Y < Y1 || Y > Y2)
            return;
        for (const TPad* P = K->PadList; P; P = static_cast<const TPad*>(P->Next))
            Free = Free && !PadCovers(P, X, Y, Layer);
    });
    ForEachViaAnyLayer([&](TVia* V) {
        // Nothing on the layer outside the via's span.
        const TCoord Size = GetViaSizeOnLayer(V, Layer);
        if (Size <= 0)
            return;
        const TCoord R = Size / 2;
        if (std::llabs(std::int64_t(X) - V->X) <= R && std::llabs(std::int64_t(Y) - V->Y) <= R)
            Free = false;
    });
    // Only the two corner tracks: a third end there would lose its joint when the corner moves away.
    return Free && TrackEndsAt(X, Y, Layer) == 2;
}

void RunMiterPass()
{
    RouteRunState.RoutePassRepeat = 0;
    ReindexTracksAndVias();
    RetryShrinking = false;
    MiterSweep();
    // The first round gives corners their full radius before any shrunken one takes up space. A
    // fixed radius has nothing to shrink, so the second round is left out.
    if (!GetRouterSetup()->FixedRadius && !AbortRequested) {
        RetryShrinking = true;
        MiterSweep();
    }
    RetryShrinking = false;
    SetCurrentNet(nullptr);
}
