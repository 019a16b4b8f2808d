// Shove. The waves and marks live in the components' Index words for one shove: 0 may be pushed,
// 1 has pushed (or is the picked one) and blocks, 2 is being handled around the current pusher.
#include "placement/shove.h"

#include "placement/component_classes.h"
#include "placement/component_grid.h"
#include "placement/placement_settings.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/geometry.h"
#include "model/primitive_access.h"
#include "model/redraw_hooks.h"
#include "model/settings_records.h"
#include "model/undo_journal.h"
#include "services/rounding.h"
#include "services/services.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Pushes neighbours away from a component in waves. ShoveFrom clears the marks and starts with the
// picked component; for each pusher ShoveNeighbours finds overlapping components one at a time,
// and PushAway tries eight directions through TryPushTo, which moves the neighbour to the first
// unblocked spot. Components that moved form the next wave. The marks in Index steer all of this:
// a component marked as a pusher blocks spots and is not pushed again, so the marks are reset
// before and after a shove.
constexpr std::int16_t MarkFree = 0;
constexpr std::int16_t MarkPusher = 1;
constexpr std::int16_t MarkHandled = 2;

std::int64_t CentreX(const TComponent* C)
{
    // Each half is rounded by itself and the sum is 64-bit, so large coordinates cannot overflow
    // it.
    return std::int64_t(Round(C->X2 / 2.0)) + Round(C->X1 / 2.0);
}
std::int64_t CentreY(const TComponent* C)
{
    return std::int64_t(Round(C->Y2 / 2.0)) + Round(C->Y1 / 2.0);
}

TCoord Clearance(const TComponent* C)
{
    const TPlacementSetup& S = *GetPlacementSetup();
    return IsLargeComponent(C) ? S.LargeComponentClearance : S.SmallComponentClearance;
}

bool BoxesMeet(const TComponent* A, const TComponent* B)
{
    return BoxesOverlap(A->X1, A->Y1, A->X2, A->Y2, B->X1, B->Y1, B->X2, B->Y2);
}

// A different component on the same side whose box meets the pusher's; locked ones are not pushed.
bool IsPushable(const TComponent* Pusher, const TComponent* C)
{
    return C != Pusher && C->Layer == Pusher->Layer && !IsComponentLocked(C) && BoxesMeet(Pusher, C);
}

TCoord ToCoord(std::int64_t V)
{
    return static_cast<TCoord>(std::clamp<std::int64_t>(V, INT32_MIN, INT32_MAX));
}

// The wanted centre on one axis, moved so that the reference point it implies lies on the grid:
// toward the push, a reference point past a grid line goes one step further.
std::int64_t SnapShoveCentre(std::int64_t Wanted, std::int64_t Current, std::int64_t Ref)
{
    const TCoord G = PlacementGridOfBoard();
    // V is where the reference point would land. With grid 100, Wanted 530, Current 400 and Ref
    // 380, V is 510; it rounds to 500, the push toward higher coordinates makes it 600, and the
    // centre returned is 620.
    const std::int64_t V = Wanted + Ref - Current;
    std::int64_t R = std::int64_t(std::nearbyint(double(V) / G)) * G;
    if (Wanted > Current && V % G > 0)
        R += G;
    return Wanted + (R - V);
}

void MoveCentreTo(std::int64_t CX, std::int64_t CY, TComponent* C)
{
    CallRedrawHook(&TRedrawHooks::EraseComponent, C);
    MoveComponentRecorded(C, ToCoord(CX + C->RefX - CentreX(C)), ToCoord(CY + C->RefY - CentreY(C)));
    CallRedrawHook(&TRedrawHooks::DrawComponent, C);
    MarkBoardModified();
}

bool TryPushTo(TComponent* A, TComponent* B, std::int64_t OffsetX, std::int64_t OffsetY)
{
    const std::int64_t BX = CentreX(B), BY = CentreY(B);
    // A zero offset means no push on that axis: B keeps its own centre there, apart from the snap
    // to the grid.
    const std::int64_t WantX = OffsetX != 0 ? CentreX(A) + OffsetX : BX;
    const std::int64_t WantY = OffsetY != 0 ? CentreY(A) + OffsetY : BY;
    const TCoord C = Clearance(B);
    // The tested box is larger by the whole clearance, half of it on each side.
    const TCoord W = ToCoord(std::int64_t(B->X2) - B->X1 + C), H = ToCoord(std::int64_t(B->Y2) - B->Y1 + C);
    const std::int64_t X = SnapShoveCentre(WantX, BX, B->RefX), Y = SnapShoveCentre(WantY, BY, B->RefY);
    const auto Free
        = [&](std::int64_t CX, std::int64_t CY) { return !IsShoveSpotBlocked(ToCoord(CX), ToCoord(CY), W, H); };
    if (Free(X, Y)) {
        MoveCentreTo(X, Y, B);
        return true;
    }
    // Across the push: down (left) first, then up (right).
    const TCoord G = PlacementGridOfBoard();
    // The first free position wins, not the nearest: all ten steps down or left are tried before
    // the first step the other way. A diagonal push slides in Y only.
    for (int Side : { -1, 1 })
        for (int Step = 1; Step <= ShoveSlideSteps; ++Step) {
            const std::int64_t Shift = std::int64_t(Side) * Step * G;
            const std::int64_t SX = OffsetX != 0 ? X : SnapShoveCentre(WantX + Shift, BX, B->RefX);
            const std::int64_t SY = OffsetX != 0 ? SnapShoveCentre(WantY + Shift, BY, B->RefY) : Y;
            if (Free(SX, SY)) {
                MoveCentreTo(SX, SY, B);
                return true;
            }
        }
    return false;
}

void ShoveNeighbours(TComponent* Pusher, std::vector<TComponent*>& NextWave, TShoveRandom Random)
{
    int Count = 0;
    // Counted before anything moves; this bounds the pushes of one pusher even though boxes change
    // on the way.
    ForEachComponent([&](TComponent* C) { Count += IsPushable(Pusher, C) ? 1 : 0; });
    // Marks of components handled around an earlier pusher are lifted, so this pusher can move
    // them again.
    ForEachComponent([](TComponent* C) {
        if (C->Index != MarkPusher)
            C->Index = MarkFree;
    });
    for (int I = 0; I < Count; ++I) {
        TComponent* B = nullptr;
        for (TComponent* C = GetBoardComponentList(); C && !B; C = static_cast<TComponent*>(C->Next))
            if (C->Index == MarkFree && IsPushable(Pusher, C))
                B = C;
        if (!B)
            return;
        // Marked before the push so a neighbour that cannot move is not picked again for this
        // pusher.
        B->Index = MarkHandled;
        if (AbortRequested)
            return;
        // An abort seen here takes effect at the next check, after this push is done.
        PollAbort();
        const bool Blocked = PushAway(Pusher, B, Random);
        CallRedrawHook(&TRedrawHooks::DrawComponent, Pusher);
        if (!Blocked)
            NextWave.push_back(B);
    }
}

} // namespace

bool IsShoveSpotBlocked(TCoord CX, TCoord CY, TCoord W, TCoord H)
{
    const double X1 = double(CX) - Round(W / 2.0), Y1 = double(CY) - Round(H / 2.0);
    const double X2 = double(CX) + Round(W / 2.0), Y2 = double(CY) + Round(H / 2.0);
    // Strict comparisons: a box may end exactly on the board's extent.
    if (X1 < GetBoardExtentX1() || Y1 < GetBoardExtentY1() || X2 > GetBoardExtentX2() || Y2 > GetBoardExtentY2())
        return true;
    for (TFill* F = GetBoardFillList(KeepOutLayer); F; F = static_cast<TFill*>(F->Next))
        if (BoxesOverlap(X1, Y1, X2, Y2, F->X1, F->Y1, F->X2, F->Y2))
            return true;
    // Other components do not block, as they may be pushed in their turn; the side of the board is
    // not compared.
    for (TComponent* C = GetBoardComponentList(); C; C = static_cast<TComponent*>(C->Next))
        if ((IsComponentLocked(C) || C->Index == MarkPusher)
            && BoxesOverlap(X1, Y1, X2, Y2, C->X1, C->Y1, C->X2, C->Y2))
            return true;
    return false;
}

bool PushAway(TComponent* A, TComponent* B, TShoveRandom Random)
{
    const std::int64_t AX = CentreX(A), AY = CentreY(A), BX = CentreX(B), BY = CentreY(B);
    const TCoord CA = Clearance(A), CB = Clearance(B);
    // Centre distance that just separates the boxes with half of each clearance: widths 400 and
    // 200 with clearances of 20 give 210 + 110 = 320.
    std::int64_t SX = std::int64_t(Round((double(A->X2) - A->X1 + CA) / 2)) + Round((double(B->X2) - B->X1 + CB) / 2);
    std::int64_t SY = std::int64_t(Round((double(A->Y2) - A->Y1 + CA) / 2)) + Round((double(B->Y2) - B->Y1 + CB) / 2);
    const auto Negative = [&](std::int64_t From, std::int64_t To) { return To == From ? Random() < 0.5 : To < From; };
    if (Negative(AX, BX))
        SX = -SX;
    if (Negative(AY, BY))
        SY = -SY;
    // The travel needed on each axis: a distance of 320 wanted and centres 250 apart leave 70. The
    // axis with the smaller travel is tried first.
    const std::int64_t NeedX = std::llabs(std::llabs(SX) - std::llabs(AX - BX));
    const std::int64_t NeedY = std::llabs(std::llabs(SY) - std::llabs(AY - BY));
    struct TOffset {
        std::int64_t X, Y;
    };
    // The preferred axis comes first, then both ways on the other axis, then the preferred axis
    // backwards; diagonals come last.
    const std::vector<TOffset> Tries = NeedX <= NeedY
        ? std::vector<TOffset> { { SX, 0 }, { 0, SY }, { 0, -SY }, { -SX, 0 }, { SX, SY }, { SX, -SY }, { -SX, SY },
              { -SX, -SY } }
        : std::vector<TOffset> { { 0, SY }, { SX, 0 }, { -SX, 0 }, { 0, -SY }, { SX, SY }, { -SX, SY }, { SX, -SY },
              { -SX, -SY } };
    for (const TOffset& T : Tries)
        if (TryPushTo(A, B, T.X, T.Y))
            return false;
    return true;
}

void ShoveFrom(TComponent* Comp, int Depth, TShoveRandom Random)
{
    if (!Comp || !CurrentBoard)
        return;
    Depth = std::clamp(Depth, ShoveDepthMin, ShoveDepthMax);
    ForEachComponent([](TComponent* C) { C->Index = MarkFree; });
    // The waves grow as they need: a wide shove moves every component it reaches.
    std::vector<TComponent*> Wave { Comp }, Next;
    Comp->Index = MarkPusher;
    for (int D = 0; D < Depth && !AbortRequested && !Wave.empty(); ++D) {
        for (TComponent* Pusher : Wave) {
            ShoveNeighbours(Pusher, Next, Random);
            // From here on it blocks and cannot be pushed back by later pushers.
            Pusher->Index = MarkPusher;
            if (AbortRequested)
                break;
        }
        if (AbortRequested)
            break;
        Wave.swap(Next);
        Next.clear();
    }
    AbortRequested = false;
    ForEachComponent([](TComponent* C) { C->Index = MarkFree; });
}

void ShoveComponentRecorded(TComponent* Comp, int Depth, TShoveRandom Random)
{
    if (!Comp)
        return;
    BeginUndoGroup("Shove " + GetComponentDesignator(Comp));
    BeginBusyCursor();
    ShoveFrom(Comp, Depth, Random);
    EndBusyCursor();
}
