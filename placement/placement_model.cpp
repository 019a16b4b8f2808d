// Building, ordering and moving the global placer's model.
#include "placement/placement_model.h"

#include "model/board.h"
#include "model/extents.h"
#include "model/model_hooks.h"
#include "model/primitive_access.h"
#include "model/settings_records.h"
#include "services/services.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <unordered_map>

namespace {

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. The result must fit a TCoord.
TCoord RoundHalf(double V)
{
    return static_cast<TCoord>(std::llround(V));
}

// A fill of zero size in both directions. One that is flat in a single direction is still kept as
// a keep-out.
bool IsPointFill(const TFill* F)
{
    return F->X1 == F->X2 && F->Y1 == F->Y2;
}

void ExchangePositions(TPlacementModel& Model, int A, int B)
{
    // Only the order table changes. The entries stay where they are, because the nets hold
    // pointers to the pins inside them.
    std::swap(Model.Order[static_cast<std::size_t>(A)], Model.Order[static_cast<std::size_t>(B)]);
}

// Moves pins and reference point but not the box centre. MoveComponent sets the centre itself,
// while PrepareModelOrder relies on it staying put.
void ShiftComponent(TPlacementComponent& C, TCoord Dx, TCoord Dy)
{
    for (TPlacementPin& P : C.Pins)
        P.X += Dx, P.Y += Dy;
    C.RefX += Dx, C.RefY += Dy;
}

// Turns about (0, 0) and expects Q in 0 .. 3. The point (3,1) becomes (-1,3), (-3,-1) and (1,-3)
// for 1, 2 and 3. The old values are copied first because both results need them.
void TurnPoint(TCoord& X, TCoord& Y, int Q)
{
    const TCoord OldX = X, OldY = Y;
    switch (Q) {
    case 1:
        X = -OldY, Y = OldX;
        break;
    case 2:
        X = -OldX, Y = -OldY;
        break;
    case 3:
        X = OldY, Y = -OldX;
        break;
    default:
        break;
    }
}

void AddKeepOutRects(TPlacementModel& Model)
{
    if (!CurrentBoard)
        return;
    // The corners of a fill may come in either order; sorting them here lets BoxConflicts compare
    // plain minimum and maximum sides.
    for (TFill* F = CurrentBoard->FillLists[KeepOutLayer]; F; F = static_cast<TFill*>(F->Next))
        if (!IsPointFill(F))
            Model.KeepOuts.push_back(
                { std::min(F->X1, F->X2), std::min(F->Y1, F->Y2), std::max(F->X1, F->X2), std::max(F->Y1, F->Y2) });
}

// Needs the region set by ComputePlacementRegion, since the grids are sized from Width and Height.
// Components and nets are numbered from 1, with slot 0 left unused, so that 0 can stand for no
// net.
void BuildModel(TPlacementModel& Model)
{
    const TPlacementSetup* Setup = GetPlacementSetup();
    std::unordered_map<const TComponent*, int> Numbers;
    int Count = 0;
    for (TComponent* C = GetBoardComponentList(); C; C = static_cast<TComponent*>(C->Next))
        Numbers[C] = ++Count;

    // Nets of the by-pass lists, and nets without nodes, take no part (net 0), so that no pin can name
    // a net the model has no entry for.
    std::unordered_map<const TNet*, int> NetNumbers;
    int NetCount = 0;
    for (TNet* N = GetBoardNetList(); N; N = static_cast<TNet*>(N->Next)) {
        const bool Bypass
            = IsNameInNameList(N->Name, Setup->BypassNet1) || IsNameInNameList(N->Name, Setup->BypassNet2);
        NetNumbers[N] = !Bypass && N->NodeList ? ++NetCount : 0;
    }

    Model.ComponentCount = Count;
    Model.NetCount = NetCount;
    Model.Entries.assign(static_cast<std::size_t>(Count + 1), TPlacementComponent {});
    Model.Order.resize(static_cast<std::size_t>(Count + 1));
    for (int I = 0; I <= Count; ++I)
        Model.Order[static_cast<std::size_t>(I)] = I;
    Model.Nets.assign(static_cast<std::size_t>(NetCount + 1), TPlacementNet {});
    Model.Congestion.Reset(static_cast<int>(RoundHalf(double(Model.Width) / CongestionCellSize)) + 1,
        static_cast<int>(RoundHalf(double(Model.Height) / CongestionCellSize)) + 1);
    const int OccCols = static_cast<int>(RoundHalf(double(Model.Width) / OccupancyCellSize)) + 1;
    const int OccRows = static_cast<int>(RoundHalf(double(Model.Height) / OccupancyCellSize)) + 1;
    Model.TopOccupancy.Reset(OccCols, OccRows);
    Model.BottomOccupancy.Reset(OccCols, OccRows);

    for (TComponent* C = GetBoardComponentList(); C; C = static_cast<TComponent*>(C->Next)) {
        const int Number = Numbers[C];
        TPlacementComponent& E = Model.Entries[static_cast<std::size_t>(Number)];
        E.RingNext = E.RingPrev = Number;
        E.Group = C->PlacerGroup;
        E.Designator = ReadStringText(C->DesignatorString).substr(0, 12);
        E.Layer = C->Layer;
        E.Movable = !IsComponentLocked(C);
        E.Source = C;
        E.AllSmd = true;
        int Pads = 0;
        for (TPad* P = C->PadList; P; P = static_cast<TPad*>(P->Next)) {
            ++Pads;
            // Stays true until a pad on MultiLayer is met, so a component without pads counts as
            // AllSmd.
            E.AllSmd = E.AllSmd && P->Layer != MultiLayer;
            const auto Net = P->Net ? NetNumbers.find(P->Net) : NetNumbers.end();
            E.Pins.push_back({ P->X, P->Y, P->Designator, Net == NetNumbers.end() ? 0 : Net->second, Number });
        }
        E.RefX = C->RefX, E.RefY = C->RefY;
        const TCoord Clearance = Pads >= 4 ? Setup->LargeComponentClearance : Setup->SmallComponentClearance;
        // The clearance is added once to the whole width, half on either side: a body 100 wide
        // with clearance 20 gets a box of 120. Abutting boxes thus leave room between the bodies.
        E.Width = C->X2 - C->X1 + Clearance;
        E.Height = C->Y2 - C->Y1 + Clearance;
        // Each side is halved before adding so that the sum cannot overflow; two odd coordinates
        // lose one unit this way, 3 and 5 giving 3.
        E.CenterX = C->X2 / 2 + C->X1 / 2;
        E.CenterY = C->Y2 / 2 + C->Y1 / 2;
    }

    // Pin pointers are taken only now that all Pins vectors are full; a later push_back could move
    // the pins and leave the nets with dangling pointers.
    for (TNet* N = GetBoardNetList(); N; N = static_cast<TNet*>(N->Next)) {
        const int Number = NetNumbers[N];
        if (Number == 0)
            continue;
        for (TConnection* K = N->ConnectionList; K; K = static_cast<TConnection*>(K->Next))
            RemoveVirtualConnectionEnds(K);
        TPlacementNet& Net = Model.Nets[static_cast<std::size_t>(Number)];
        for (TNode* Node = N->NodeList; Node; Node = static_cast<TNode*>(Node->Next)) {
            const auto Owner = Numbers.find(Node->Component);
            if (!Node->Pad || Owner == Numbers.end())
                continue;
            int PadIndex = 0;
            const TPad* P = Node->Component->PadList;
            // Pins were added in pad list order, one for each pad, so the pad's place in that list
            // is also its pin index.
            while (P && P != Node->Pad)
                P = static_cast<const TPad*>(P->Next), ++PadIndex;
            if (!P)
                continue;
            TPlacementPin* Pin
                = &Model.Entries[static_cast<std::size_t>(Owner->second)].Pins[static_cast<std::size_t>(PadIndex)];
            Net.Pins.push_back(Pin);
            // NodePins keeps the node order, while NetTreeLength reorders Pins.
            Net.NodePins.push_back(Pin);
        }
        Net.Partner.assign(Net.Pins.size(), 0);
    }
    AddKeepOutRects(Model);
    Model.Built = true;
}

} // namespace

void ComputePlacementRegion(TPlacementModel& Model)
{
    TCoord X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    // Without keep-out extents the region falls back to the freshly updated board extents.
    if (!GetKeepOutExtents(X1, Y1, X2, Y2)) {
        UpdateBoardExtents();
        X1 = GetBoardExtentX1(), Y1 = GetBoardExtentY1(), X2 = GetBoardExtentX2(), Y2 = GetBoardExtentY2();
    }
    Model.X1 = X1, Model.Y1 = Y1, Model.X2 = X2, Model.Y2 = Y2;
    Model.Width = X2 - X1, Model.Height = Y2 - Y1;
}

bool BuildPlacementModel(TPlacementModel& Model)
{
    try {
        BuildModel(Model);
    } catch (const std::bad_alloc&) {
        // The half-built model is dropped before the failure is reported, so the caller is left
        // with an empty one.
        ReleasePlacementModel(Model);
        ModelOutOfMemory();
        return false;
    }
    return true;
}

// Must run before PrepareModelOrder, which sorts and widens by Class. An entry without a source
// component counts as small.
void ClassifyModelComponents(TPlacementModel& Model)
{
    ClassifyComponents();
    for (int I = 1; I <= Model.ComponentCount; ++I) {
        TPlacementComponent& E = Model.Entries[static_cast<std::size_t>(I)];
        E.Class = E.Source ? static_cast<TPlacementClass>(E.Source->Index) : pc_Small;
    }
}

// Run it once for a built model: a second call would widen the large components again.
void PrepareModelOrder(TPlacementModel& Model)
{
    Model.CapMax = Model.CapMin = 0;
    for (int I = 1; I <= Model.ComponentCount; ++I) {
        const TPlacementComponent& C = Model.At(I);
        if (C.Class == pc_BypassCap) {
            Model.CapMax = std::max(Model.CapMax, std::max(C.Width, C.Height));
            // CapMin is the largest of the short sides, so the strip suits the thickest capacitor.
            // Capacitors of 30 x 10 and 20 x 15 give CapMax 30 and CapMin 15.
            Model.CapMin = std::max(Model.CapMin, std::min(C.Width, C.Height));
        }
    }
    const TCoord Half = RoundHalf(Model.CapMin / 2.0);
    for (int I = 1; I <= Model.ComponentCount; ++I) {
        TPlacementComponent& C = Model.At(I);
        if (!C.Movable || C.Class != pc_Large)
            continue;
        // The strip for the capacitor opens on the reference point's side.
        if (C.Height > C.Width) {
            // The box grows about a fixed centre and the body shifts away from the reference side.
            // With height 100, CapMin 20, centre 0 and RefY 40, the box spans -60 .. 60, the body
            // moves to -60 .. 40, and the strip is 40 .. 60.
            C.Height += Model.CapMin;
            C.Width = std::max(C.Width, Model.CapMax);
            ShiftComponent(C, 0, C.RefY > C.CenterY ? -Half : Half);
        } else {
            C.Width += Model.CapMin;
            C.Height = std::max(C.Height, Model.CapMin);
            ShiftComponent(C, C.RefX > C.CenterX ? -Half : Half, 0);
        }
    }
    // J stays put after an exchange because the position brought in has not been tested yet. Of 10
    // components with 2 capacitors and 3 other locked ones, positions 1 .. 5 end up movable, 6 ..
    // 8 locked and 9 .. 10 capacitors.
    int Last = Model.ComponentCount;
    for (int J = 1; J <= Last;) {
        if (Model.At(J).Class == pc_BypassCap)
            ExchangePositions(Model, J, Last--);
        else
            ++J;
    }
    Model.BypassCount = Model.ComponentCount - Last;
    for (int J = 1; J <= Last;) {
        if (!Model.At(J).Movable)
            ExchangePositions(Model, J, Last--);
        else
            ++J;
    }
    Model.LockedCount = Model.ComponentCount - Model.BypassCount - Last;
    Model.MovableCount = Last;
}

// Rings link positions, not entries, so they must be linked again whenever the order changes. Only
// movable positions take part, and group 0 means no group, which leaves a ring of one.
void LinkPlacementGroups(TPlacementModel& Model)
{
    const int N = Model.MovableCount;
    for (int I = 1; I <= N; ++I)
        Model.At(I).Visited = false;
    // Rings hold positions.
    for (int I = 1; I <= N; ++I) {
        TPlacementComponent& A = Model.At(I);
        if (A.Visited)
            continue;
        A.Visited = true;
        A.RingNext = A.RingPrev = I;
        if (A.Group == 0)
            continue;
        for (int J = I + 1; J <= N; ++J) {
            TPlacementComponent& B = Model.At(J);
            if (B.Visited || B.Group != A.Group)
                continue;
            B.Visited = true;
            // J goes in directly after I. A group at positions 1, 4 and 6 is first 1, 4 and then
            // 1, 6, 4, with both directions kept closed.
            const int After = A.RingNext;
            B.RingNext = After;
            B.RingPrev = I;
            Model.At(After).RingPrev = J;
            A.RingNext = J;
        }
    }
    for (int I = 1; I <= N; ++I)
        Model.At(I).Visited = false;
    for (int I = 1; I <= N; ++I) {
        TPlacementComponent& A = Model.At(I);
        if (A.Visited)
            continue;
        TCoord L = A.CenterX - A.Width / 2, R = A.CenterX + A.Width / 2;
        TCoord B = A.CenterY - A.Height / 2, T = A.CenterY + A.Height / 2;
        for (int M = A.RingNext; M != I; M = Model.At(M).RingNext) {
            const TPlacementComponent& C = Model.At(M);
            L = std::min(L, RoundHalf(C.CenterX - C.Width / 2.0));
            R = std::max(R, RoundHalf(C.CenterX + C.Width / 2.0));
            B = std::min(B, RoundHalf(C.CenterY - C.Height / 2.0));
            T = std::max(T, RoundHalf(C.CenterY + C.Height / 2.0));
        }
        // Every member gets the same size and centre, so the group can be moved or turned starting
        // from whichever member is picked.
        int M = I;
        do {
            TPlacementComponent& C = Model.At(M);
            C.Visited = true;
            C.GroupWidth = R - L, C.GroupHeight = T - B;
            C.GroupCenterX = L / 2 + R / 2, C.GroupCenterY = B / 2 + T / 2;
            M = C.RingNext;
        } while (M != I);
    }
}

// Run it once the movable components have their places: a capacitor is set by its host's current
// box and does not follow later moves.
void PlaceBypassCapacitors(TPlacementModel& Model)
{
    const int N = Model.MovableCount;
    int J = 1;
    for (int I = Model.ComponentCount - Model.BypassCount + 1; I <= Model.ComponentCount; ++I) {
        TPlacementComponent& Cap = Model.At(I);
        // Capacitors left over when the hosts run out go to the region's corner at X1, Y1.
        if (J > N || N == 0) {
            MoveComponent(Model, I, Model.X1, Model.Y1);
            continue;
        }
        while (J < N && Model.At(J).Class != pc_Large)
            ++J;
        const TPlacementComponent& Host = Model.At(J);
        if (Host.Height > Host.Width) {
            // The capacitor's long side is laid across the host, so that its short side fits into
            // the strip.
            if (Cap.Height > Cap.Width) {
                RotateQuarterTurns(Model, I, 1);
            }
            // The middle of the strip, measured from the host's centre: a height of 120 with
            // CapMin 20 gives 50, the centre of 40 .. 60.
            const TCoord Off = RoundHalf((Host.Height - Model.CapMin) / 2.0);
            const TCoord Cx = Host.CenterX, Cy = Host.RefY > Host.CenterY ? Host.CenterY + Off : Host.CenterY - Off;
            MoveComponent(Model, I, Cx, Cy);
        } else {
            if (Cap.Width > Cap.Height)
                RotateQuarterTurns(Model, I, 1);
            const TCoord Off = RoundHalf((Host.Width - Model.CapMin) / 2.0);
            const TCoord Cx = Host.RefX > Host.CenterX ? Host.CenterX + Off : Host.CenterX - Off, Cy = Host.CenterY;
            MoveComponent(Model, I, Cx, Cy);
        }
        ++J;
    }
}

// X and Y are the new box centre. The cost sums and the group centre are not touched, so those are
// the caller's concern.
void MoveComponent(TPlacementModel& Model, int Position, TCoord X, TCoord Y)
{
    TPlacementComponent& C = Model.At(Position);
    ShiftComponent(C, X - C.CenterX, Y - C.CenterY);
    C.CenterX = X, C.CenterY = Y;
}

void RotateQuarterTurns(TPlacementModel& Model, int Position, int Q)
{
    // Brings Q into 0 .. 3, negative turns included: -1 becomes 3 and 5 becomes 1.
    Q = ((Q % 4) + 4) % 4;
    TPlacementComponent& C = Model.At(Position);
    for (TPlacementPin& P : C.Pins)
        TurnPoint(P.X, P.Y, Q);
    TurnPoint(C.RefX, C.RefY, Q);
    // The centre swings about (0, 0) along with the pins, so callers move the component afterwards
    // to put it in place.
    TurnPoint(C.CenterX, C.CenterY, Q);
    if (Q % 2)
        std::swap(C.Width, C.Height);
    C.QuarterTurns = (C.QuarterTurns + Q) % 4;
}

// Tests only the obstacles chosen by the bits of Kind. The comparisons are strict, so a box may
// touch the region's border or abut a keep-out or a locked box without conflict.
bool BoxConflicts(const TPlacementModel& Model, TCoord X, TCoord Y, TCoord W, TCoord H, int Kind)
{
    const TCoord L = X - W / 2, R = X + W / 2, B = Y - H / 2, T = Y + H / 2;
    if ((Kind & bc_Region) && (L < Model.X1 || R > Model.X2 || B < Model.Y1 || T > Model.Y2))
        return true;
    if (Kind & bc_KeepOuts)
        for (const TKeepOutRect& K : Model.KeepOuts)
            if (L < K.X2 && R > K.X1 && B < K.Y2 && T > K.Y1)
                return true;
    if (Kind & bc_Locked)
        for (int P = Model.MovableCount + 1; P <= Model.MovableCount + Model.LockedCount; ++P) {
            const TPlacementComponent& C = Model.At(P);
            if (L < C.CenterX + C.Width / 2 && R > C.CenterX - C.Width / 2 && B < C.CenterY + C.Height / 2
                && T > C.CenterY - C.Height / 2)
                return true;
        }
    return false;
}

bool ModelBoxesOverlap(const TPlacementModel& Model, int A, int B)
{
    const TPlacementComponent& P = Model.At(A);
    const TPlacementComponent& Q = Model.At(B);
    // Doubling the centre distance avoids halving odd sizes. Widths 10 and 5 overlap at a distance
    // of 7, since 14 < 15, but not at 8. Boxes that just abut do not overlap.
    return 2 * std::llabs(std::int64_t(P.CenterX) - Q.CenterX) < std::int64_t(P.Width) + Q.Width
        && 2 * std::llabs(std::int64_t(P.CenterY) - Q.CenterY) < std::int64_t(P.Height) + Q.Height;
}

void ReleasePlacementModel(TPlacementModel& Model)
{
    // The region is reset along with everything else, so ComputePlacementRegion has to run again
    // before the next build.
    Model = TPlacementModel {};
}
