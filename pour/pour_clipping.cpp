#include "pour/pour_clipping.h"

#include "model/containers.h"
#include "model/geometry.h"
#include "model/primitive_access.h"
#include "model/settings_records.h"
#include "model/status_word.h"
#include "netlist/clearance_shapes.h"
#include "pour/hatch_generator.h"
#include "pour/pour_geometry.h"
#include "pour/pour_state.h"
#include "services/rounding.h"
#include "services/services.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// Whole-board hatch lines and the long pieces cut from them would each walk most of a tree whose
// splits cycle through all four box edges. The outline and obstacle indexes do not change while the
// lists are poured, so their leaves are bucketed once by rows and by columns; a long query then reads
// the buckets its thin box covers and answers the same leaves in the same order as the tree walk.
struct TBands {
    const TSpatialIndex* Index = nullptr;
    int Layer = -1;
    struct TEntry {
        TSpatialNode* Leaf;
        std::size_t Rank; // the tree walk's visiting order
        int FirstCell[2]; // the grid cell of the box's low corner
    };
    std::vector<TEntry> Entries;
    TCoord Low[2] {}, Step[2] { 1, 1 };
    int Count[2] {};
    std::vector<std::vector<std::size_t>> Buckets[2]; // [0] columns by X, [1] rows by Y
    // For short queries: cells of a coarser grid, row by row.
    TCoord CellStep[2] { 1, 1 };
    int Cells[2] {};
    std::vector<std::vector<std::size_t>> Grid;

    int CellOf(int Axis, TCoord V) const
    {
        const std::int64_t B = (std::int64_t(V) - Low[Axis]) / CellStep[Axis];
        return int(std::clamp<std::int64_t>(B, 0, Cells[Axis] - 1));
    }

    int BucketOf(int Axis, TCoord V) const
    {
        const std::int64_t B = (std::int64_t(V) - Low[Axis]) / Step[Axis];
        return int(std::clamp<std::int64_t>(B, 0, Count[Axis] - 1));
    }
    static TCoord Lo(const TSpatialNode* N, int Axis) { return Axis ? N->YMin : N->XMin; }
    static TCoord Hi(const TSpatialNode* N, int Axis) { return Axis ? N->YMax : N->XMax; }
};
TBands OutlineBands, ObstacleBands;

// The roots a query on Layer walks, in the order it walks them.
std::vector<TSpatialNode*> QueryRoots(const TSpatialIndex* Index, int Layer)
{
    std::vector<TSpatialNode*> Roots;
    if (Layer == MultiLayer) {
        for (int L = FirstLayer; L <= LastLayer; ++L)
            Roots.push_back(Index->Roots[L]);
    } else if (IsSignalLayer(Layer)) {
        Roots = { Index->Roots[Layer], Index->Roots[MultiLayer], Index->Roots[KeepOutLayer] };
    }
    return Roots;
}

void BuildBands(TBands& Bands, const TSpatialIndex* Index, int Layer)
{
    Bands = TBands {};
    Bands.Index = Index;
    Bands.Layer = Layer;
    std::vector<TSpatialNode*> Stack;
    for (TSpatialNode* Root : QueryRoots(Index, Layer)) {
        if (Root)
            Stack.push_back(Root);
        while (!Stack.empty()) {
            TSpatialNode* N = Stack.back();
            Stack.pop_back();
            if (IsSpatialLeaf(N)) {
                Bands.Entries.push_back({ N, Bands.Entries.size(), {} });
                continue;
            }
            if (N->Right)
                Stack.push_back(N->Right);
            if (N->Left)
                Stack.push_back(N->Left);
        }
    }
    if (Bands.Entries.empty())
        return;
    for (int Axis = 0; Axis < 2; ++Axis) {
        TCoord L = TBands::Lo(Bands.Entries[0].Leaf, Axis), H = TBands::Hi(Bands.Entries[0].Leaf, Axis);
        for (const auto& E : Bands.Entries)
            L = std::min(L, TBands::Lo(E.Leaf, Axis)), H = std::max(H, TBands::Hi(E.Leaf, Axis));
        const std::int64_t Span = std::int64_t(H) - L + 1;
        const std::int64_t Wanted = std::clamp<std::int64_t>(std::int64_t(Bands.Entries.size()) / 4, 1, 4096);
        Bands.Low[Axis] = L;
        Bands.Step[Axis] = TCoord(std::max<std::int64_t>(1, (Span + Wanted - 1) / Wanted));
        Bands.Count[Axis] = int((Span + Bands.Step[Axis] - 1) / Bands.Step[Axis]);
        Bands.Buckets[Axis].assign(std::size_t(Bands.Count[Axis]), {});
        for (std::size_t I = 0; I < Bands.Entries.size(); ++I) {
            const TSpatialNode* N = Bands.Entries[I].Leaf;
            const int B1 = Bands.BucketOf(Axis, TBands::Lo(N, Axis));
            const int B2 = Bands.BucketOf(Axis, TBands::Hi(N, Axis));
            for (int B = B1; B <= B2; ++B)
                Bands.Buckets[Axis][std::size_t(B)].push_back(I);
        }
        // Cells about as wide as the leaves' typical extent.
        std::vector<TCoord> Extents;
        for (const auto& E : Bands.Entries)
            Extents.push_back(TBands::Hi(E.Leaf, Axis) - TBands::Lo(E.Leaf, Axis));
        std::nth_element(Extents.begin(), Extents.begin() + std::ptrdiff_t(Extents.size() / 2), Extents.end());
        const std::int64_t Cell
            = std::max<std::int64_t>({ 1, 2 * std::int64_t(Extents[Extents.size() / 2]), Span / 1024 });
        Bands.CellStep[Axis] = TCoord(Cell);
        Bands.Cells[Axis] = int((Span + Cell - 1) / Cell);
    }
    // No more cells than a few per leaf.
    while (std::int64_t(Bands.Cells[0]) * Bands.Cells[1] > 4 * std::int64_t(Bands.Entries.size()) + 16)
        for (int Axis = 0; Axis < 2; ++Axis) {
            const std::int64_t Span = std::int64_t(Bands.Count[Axis]) * Bands.Step[Axis];
            Bands.CellStep[Axis] = TCoord(std::min<std::int64_t>(2 * std::int64_t(Bands.CellStep[Axis]), Span));
            Bands.Cells[Axis] = int((Span + Bands.CellStep[Axis] - 1) / Bands.CellStep[Axis]);
        }
    Bands.Grid.assign(std::size_t(Bands.Cells[0]) * std::size_t(Bands.Cells[1]), {});
    for (std::size_t I = 0; I < Bands.Entries.size(); ++I) {
        const TSpatialNode* N = Bands.Entries[I].Leaf;
        Bands.Entries[I].FirstCell[0] = Bands.CellOf(0, N->XMin);
        Bands.Entries[I].FirstCell[1] = Bands.CellOf(1, N->YMin);
        for (int Y = Bands.CellOf(1, N->YMin); Y <= Bands.CellOf(1, N->YMax); ++Y)
            for (int X = Bands.CellOf(0, N->XMin); X <= Bands.CellOf(0, N->XMax); ++X)
                Bands.Grid[std::size_t(Y) * std::size_t(Bands.Cells[0]) + std::size_t(X)].push_back(I);
    }
}

// The leaves of the current index whose boxes meet Shape's, in the order FindShapeNeighbours lists them.
void FindBandedNeighbours(TBands& Bands, const TClearanceShape& Shape, std::vector<TSpatialNode*>& Hits)
{
    Hits.clear();
    const TSpatialIndex* Index = GetCurrentSpatialIndex();
    if (!Index)
        return;
    if (Bands.Index != Index || Bands.Layer != Shape.Layer || Bands.Entries.size() != Index->Leaves.size())
        BuildBands(Bands, Index, Shape.Layer);
    if (Bands.Entries.empty())
        return;
    const TCoord QX1 = Trunc(Shape.XMin), QY1 = Trunc(Shape.YMin);
    const TCoord QX2 = Round(Shape.XMax + 0.5), QY2 = Round(Shape.YMax + 0.5);
    const int Axis = std::int64_t(QX2) - QX1 >= std::int64_t(QY2) - QY1 ? 1 : 0;
    const TCoord A1 = Axis ? QY1 : QX1, A2 = Axis ? QY2 : QX2;
    const std::int64_t Top = std::int64_t(Bands.Low[Axis]) + std::int64_t(Bands.Step[Axis]) * Bands.Count[Axis];
    if (A2 < Bands.Low[Axis] || A1 >= Top)
        return;
    const int B1 = Bands.BucketOf(Axis, A1), B2 = Bands.BucketOf(Axis, A2);
    const int Across = 1 - Axis;
    const TCoord C1 = Across ? QY1 : QX1, C2 = Across ? QY2 : QX2;
    static std::vector<std::size_t> Found;
    Found.clear();
    const auto Meets
        = [&](const TSpatialNode* N) { return !(N->XMin > QX2 || QX1 > N->XMax || N->YMin > QY2 || QY1 > N->YMax); };
    if (Bands.BucketOf(Across, C2) - Bands.BucketOf(Across, C1) < Bands.Count[Across] / 8) {
        // A short piece: the cells it covers; a leaf over several is taken in the first they share.
        const int X1 = Bands.CellOf(0, QX1), X2 = Bands.CellOf(0, QX2);
        const int Y1 = Bands.CellOf(1, QY1), Y2 = Bands.CellOf(1, QY2);
        for (int Y = Y1; Y <= Y2; ++Y)
            for (int X = X1; X <= X2; ++X)
                for (const std::size_t I : Bands.Grid[std::size_t(Y) * std::size_t(Bands.Cells[0]) + std::size_t(X)]) {
                    const auto& E = Bands.Entries[I];
                    if (X == std::max(X1, E.FirstCell[0]) && Y == std::max(Y1, E.FirstCell[1]) && Meets(E.Leaf))
                        Found.push_back(I);
                }
    } else
        for (int B = B1; B <= B2; ++B)
            for (const std::size_t I : Bands.Buckets[Axis][std::size_t(B)]) {
                const TSpatialNode* N = Bands.Entries[I].Leaf;
                if (!Meets(N))
                    continue;
                // A leaf over several buckets is taken in the first one the query shares with it.
                if (B != std::max(B1, Bands.BucketOf(Axis, TBands::Lo(N, Axis))))
                    continue;
                Found.push_back(I);
            }
    // The tree walk prepends each hit: the last visited comes first.
    std::sort(Found.begin(), Found.end(), std::greater<>());
    for (const std::size_t I : Found)
        Hits.push_back(Bands.Entries[I].Leaf);
}

template <typename T>
T* CopyOnto(const T& Source, T*& List, TLayer Layer)
{
    T* C = new (std::nothrow) T(Source);
    if (!C) {
        HandleOutOfMemory();
        return nullptr;
    }
    C->Layer = Layer;
    C->Status = 0;
    C->Prev = nullptr;
    C->Next = List;
    if (List)
        List->Prev = C;
    List = C;
    return C;
}

template <typename T>
T* CopyList(const T* List)
{
    T* Out = nullptr;
    for (; List; List = static_cast<const T*>(List->Next))
        CopyOnto(*List, Out, List->Layer);
    return Out;
}

void CopyPadOnto(const TPad* Pad, TLayer Layer)
{
    TPad* C = CopyOnto(*Pad, ObstaclePadCopies, Layer);
    if (!C)
        return;
    // The copy carries on every layer the shape the pad has on the pour layer; a keep-out pad its mid one.
    const bool KeepOut = Pad->Layer == KeepOutLayer;
    const std::int16_t Shape = KeepOut ? Pad->MidShape : GetPadShapeOnLayer(Pad, Layer);
    const TCoord XS = KeepOut ? Pad->MidXSize : GetPadXSizeOnLayer(Pad, Layer);
    const TCoord YS = KeepOut ? Pad->MidYSize : GetPadYSizeOnLayer(Pad, Layer);
    C->TopShape = C->MidShape = C->BottomShape = Shape;
    C->TopXSize = C->MidXSize = C->BottomXSize = XS;
    C->TopYSize = C->MidYSize = C->BottomYSize = YS;
    C->Rotation = Pad->Rotation;
}

void CopyObstacle(TPrimitive* P, TPourObstacleKind Kind, TLayer Layer)
{
    switch (Kind) {
    case po_Track:
        CopyOnto(*static_cast<TTrack*>(P), ObstacleTrackCopies, Layer);
        break;
    case po_Arc:
        CopyOnto(*static_cast<TArc*>(P), ObstacleArcCopies, Layer);
        break;
    case po_Via:
        CopyOnto(*static_cast<TVia*>(P), ObstacleViaCopies, Layer);
        break;
    case po_Fill:
        CopyOnto(*static_cast<TFill*>(P), ObstacleFillCopies, Layer);
        break;
    case po_Pad:
        CopyPadOnto(static_cast<TPad*>(P), Layer);
        break;
    default:
        break;
    }
}

bool MeetsLayer(int L, TLayer Layer)
{
    return L == Layer || L == MultiLayer || L == KeepOutLayer;
}

bool ViaSpans(const TVia* V, TLayer Layer)
{
    return GetViaStartLayer(V) <= Layer && Layer <= GetViaEndLayer(V);
}

// A query shape: the box of the piece grown by Margin.
TClearanceShape QueryBox(double X1, double Y1, double X2, double Y2, double Margin, TLayer Layer)
{
    TClearanceShape S;
    S.Kind = sk_Rectangle;
    S.Layer = static_cast<std::uint8_t>(Layer);
    S.XMin = S.X1 = std::min(X1, X2) - Margin;
    S.YMin = S.Y1 = std::min(Y1, Y2) - Margin;
    S.XMax = S.X2 = std::max(X1, X2) + Margin;
    S.YMax = S.Y2 = std::max(Y1, Y2) + Margin;
    return S;
}

// How far from an obstacle's own box a centre line point can still be near it.
double KeepAwayMargin()
{
    const TDesignRules* R = GetDesignRules();
    const TCoord Largest = std::max(
        { R->ArcClearance, R->FillClearance, R->PadClearance, R->TrackClearance, R->TextClearance, R->ViaClearance });
    return GetRouterSetup()->TrackWidth / 2.0 + R->TrackClearance + Largest + 2;
}

// The three points meet the obstacles whose surrounds cut the piece; the body meets copper that has no
// surround of its own (only what lies near the hatch and the boundary gets one) between them.
bool IsNearObstacle(TSpatialNode* Leaf, const TRealPoint (&P)[3], TLayer Layer, const TClearanceShape* Body)
{
    TPrimitive* Prim = Leaf->Prim;
    switch (GetSpatialLeafKind(Leaf)) {
    case sx_Track: {
        const auto* T = static_cast<TTrack*>(Prim);
        for (const TRealPoint& Q : P)
            if (IsPointNearTrack(Q.X, Q.Y, T))
                return true;
        return Body && TrackOverlapsShape(T, *Body);
    }
    case sx_Arc: {
        const auto* A = static_cast<TArc*>(Prim);
        for (const TRealPoint& Q : P)
            if (IsPointNearArc(Q.X, Q.Y, A))
                return true;
        return Body && ArcOverlapsShape(A, *Body);
    }
    case sx_Via: {
        const auto* V = static_cast<TVia*>(Prim);
        for (const TRealPoint& Q : P)
            if (IsPointNearVia(Q.X, Q.Y, V))
                return true;
        return Body && ViaOverlapsShape(V, *Body);
    }
    case sx_Fill: {
        auto* F = static_cast<TFill*>(Prim);
        for (const TRealPoint& Q : P)
            if (IsPointNearFill(Q.X, Q.Y, F))
                return true;
        return Body && FillOverlapsShape(F, *Body);
    }
    case sx_Pad: {
        const auto* Pad = static_cast<TPad*>(Prim);
        for (const TRealPoint& Q : P)
            if (IsPointNearPad(Q.X, Q.Y, Pad, Layer))
                return true;
        return Body && PadOverlapsShape(Pad, *Body);
    }
    default:
        return false;
    }
}

// The body of a piece against every candidate near its box.
bool PieceMeetsObstacle(
    TNet* Net, const TRealPoint (&P)[3], const TClearanceShape& Query, TLayer Layer, const TClearanceShape* Body)
{
    static std::vector<TSpatialNode*> Hits;
    FindBandedNeighbours(ObstacleBands, Query, Hits);
    for (TSpatialNode* Leaf : Hits) {
        if (Net && Leaf->Prim->Net == Net)
            continue;
        if (IsNearObstacle(Leaf, P, Layer, Body))
            return true;
    }
    return false;
}

template <typename T>
void PushFront(T* R, T*& List)
{
    R->Prev = nullptr;
    R->Next = List;
    if (List)
        List->Prev = R;
    List = R;
}

bool MiddleOutside(double X, double Y)
{
    return !IsPointInOutline(static_cast<TCoord>(std::lround(X)), static_cast<TCoord>(std::lround(Y)));
}

double ArcMiddleAngle(double S, double E)
{
    if (E < S)
        E += 360;
    double M = (S + E) / 2;
    return M > 360 ? M - 360 : M;
}

} // namespace

TSpatialIndex* BuildOutlineIndex(TLayer Layer)
{
    OutlineBands = TBands {};
    OutlineTrackCopies = CopyList(OutlineTracks);
    OutlineArcCopies = CopyList(OutlineArcs);
    TTrack* Tracks[20] = { OutlineTrackCopies };
    TArc* Arcs[20] = { OutlineArcCopies };
    TVia* Vias[20] = {};
    TFill* Fills[20] = {};
    TStringPrim* Strings[20] = {};
    TPad* Pads[20] = {};
    return BuildSpatialIndexFor(Tracks, Arcs, Vias, Fills, Strings, Pads, 1, 1, 0, 0, 0, 0,
        ListLength(OutlineTrackCopies) + ListLength(OutlineArcCopies), static_cast<std::int16_t>(Layer), false);
}

TSpatialIndex* BuildObstacleIndex(TLayer Layer, TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TNet* Own)
{
    ObstacleBands = TBands {};
    for (TPourObstacle* O = ObstacleList; O; O = O->Next)
        CopyObstacle(O->Primitive, O->Kind, Layer);
    // The rest of the copper near the polygon: every visited (listed) primitive is already in.
    const double M = KeepAwayMargin();
    const double BX1 = X1 - M, BY1 = Y1 - M, BX2 = X2 + M, BY2 = Y2 + M;
    auto Near = [&](const TPrimitive* P, TSpatialKind Kind) {
        TCoord A, B, C, D;
        int L = 0;
        GetSpatialBox(P, Kind, false, A, B, C, D, L);
        return !(A > BX2 || C < BX1 || B > BY2 || D < BY1);
    };
    auto Foreign = [&](const TPrimitive* P) { return !Own || P->Net != Own; };
    auto Track = [&](TTrack* P) {
        if (!IsPrimitiveVisited(P) && MeetsLayer(P->Layer, Layer) && Foreign(P) && Near(P, sx_Track))
            CopyObstacle(P, po_Track, Layer);
    };
    auto Arc = [&](TArc* P) {
        if (!IsPrimitiveVisited(P) && MeetsLayer(P->Layer, Layer) && Foreign(P) && Near(P, sx_Arc))
            CopyObstacle(P, po_Arc, Layer);
    };
    auto Fill = [&](TFill* P) {
        if (!IsPrimitiveVisited(P) && MeetsLayer(P->Layer, Layer) && Foreign(P) && Near(P, sx_Fill))
            CopyObstacle(P, po_Fill, Layer);
    };
    auto Via = [&](TVia* P) {
        if (!IsPrimitiveVisited(P) && ViaSpans(P, Layer) && Foreign(P) && Near(P, sx_Via))
            CopyObstacle(P, po_Via, Layer);
    };
    auto Pad = [&](TPad* P) {
        if (!IsPrimitiveVisited(P) && MeetsLayer(P->Layer, Layer) && Near(P, sx_Pad))
            CopyObstacle(P, po_Pad, Layer);
    };
    ForEachTrack(Track);
    ForEachArc(Arc);
    ForEachFill(Fill);
    ForEachViaAnyLayer(Via);
    ForEachPad(Pad);
    ForEachComponent([&](TComponent* C) { ForEachPrimitiveOfComponent(C, Arc, Fill, Pad, nullptr, Track, Via); });
    TTrack* Tracks[20] = { ObstacleTrackCopies };
    TArc* Arcs[20] = { ObstacleArcCopies };
    TVia* Vias[20] = { ObstacleViaCopies };
    TFill* Fills[20] = { ObstacleFillCopies };
    TStringPrim* Strings[20] = {};
    TPad* Pads[20] = { ObstaclePadCopies };
    const std::int32_t Total = ListLength(ObstacleTrackCopies) + ListLength(ObstacleArcCopies) + ObstacleCount();
    return BuildSpatialIndexFor(
        Tracks, Arcs, Vias, Fills, Strings, Pads, 1, 1, 1, 1, 0, 1, Total, static_cast<std::int16_t>(Layer), false);
}

bool TracksShareEndPoint(const TTrack* A, const TTrack* B)
{
    return (A->X1 == B->X1 && A->Y1 == B->Y1) || (A->X1 == B->X2 && A->Y1 == B->Y2)
        || (A->X2 == B->X1 && A->Y2 == B->Y1) || (A->X2 == B->X2 && A->Y2 == B->Y2);
}

TTrack* ClipTrackPieces(TNet* Net, int Mode, TTrack* Pieces)
{
    LoadClearanceRules();
    const double Margin = KeepAwayMargin();
    TTrack* Out = nullptr;
    while (Pieces) {
        TTrack* T = Pieces;
        Pieces = static_cast<TTrack*>(T->Next);
        const TRealPoint P[3] = { { double(T->X1), double(T->Y1) }, { double(T->X2), double(T->Y2) },
            { (T->X1 + double(T->X2)) / 2, (T->Y1 + double(T->Y2)) / 2 } };
        bool Drop = Mode != cm_Anywhere && MiddleOutside(P[2].X, P[2].Y);
        if (!Drop) {
            TClearanceShape Body;
            BuildTrackShape(T, Body);
            Drop = PieceMeetsObstacle(Net, P, QueryBox(T->X1, T->Y1, T->X2, T->Y2, Margin, T->Layer), T->Layer, &Body);
        }
        if (Drop)
            delete T;
        else
            PushFront(T, Out);
    }
    return Out;
}

TArc* ClipArcPieces(int Mode, TArc* Pieces)
{
    LoadClearanceRules();
    const double Margin = KeepAwayMargin();
    TArc* Out = nullptr;
    while (Pieces) {
        TArc* A = Pieces;
        Pieces = static_cast<TArc*>(A->Next);
        TRealPoint P[3];
        PointOnArcAtAngle(A->CenterX, A->CenterY, A->StartAngle, A->Radius, P[0].X, P[0].Y);
        PointOnArcAtAngle(A->CenterX, A->CenterY, A->EndAngle, A->Radius, P[1].X, P[1].Y);
        PointOnArcAtAngle(
            A->CenterX, A->CenterY, ArcMiddleAngle(A->StartAngle, A->EndAngle), A->Radius, P[2].X, P[2].Y);
        bool Drop = Mode != cm_Anywhere && MiddleOutside(P[2].X, P[2].Y);
        if (!Drop) {
            double X1, Y1, X2, Y2;
            ArcBounds(A->CenterX, A->CenterY, A->Radius, A->StartAngle, A->EndAngle, X1, Y1, X2, Y2);
            Drop = PieceMeetsObstacle(nullptr, P, QueryBox(X1, Y1, X2, Y2, Margin, A->Layer), A->Layer, nullptr);
            // Between its ends and middle an arc may bow towards a pad: test the quarter points, and
            // the whole piece against copper that has no surround to cut it.
            if (!Drop) {
                const double S = A->StartAngle, E = A->EndAngle < S ? A->EndAngle + 360 : A->EndAngle;
                TRealPoint Q[3] = { P[2], P[2], P[2] };
                PointOnArcAtAngle(A->CenterX, A->CenterY, S + (E - S) / 4, A->Radius, Q[0].X, Q[0].Y);
                PointOnArcAtAngle(A->CenterX, A->CenterY, S + 3 * (E - S) / 4, A->Radius, Q[1].X, Q[1].Y);
                TClearanceShape Body;
                BuildArcShape(A, Body);
                Drop = PieceMeetsObstacle(nullptr, Q, QueryBox(X1, Y1, X2, Y2, Margin, A->Layer), A->Layer, &Body);
            }
        }
        if (Drop)
            delete A;
        else
            PushFront(A, Out);
    }
    return Out;
}

TTrack* SplitAndClipTrack(int Mode, const TTrack* Track, TSpatialIndex* Outline, TSpatialIndex* Obstacles)
{
    SetCurrentSpatialIndex(Outline);
    std::vector<TRealPoint> Points { { double(Track->X1), double(Track->Y1) } };
    static std::vector<TSpatialNode*> Hits;
    FindBandedNeighbours(
        OutlineBands, QueryBox(Track->X1, Track->Y1, Track->X2, Track->Y2, Track->Width / 2.0 + 2, Track->Layer), Hits);
    for (TSpatialNode* Leaf : Hits) {
        TPrimitive* P = Leaf->Prim;
        if (GetSpatialLeafKind(Leaf) == sx_Track) {
            const auto* Other = static_cast<TTrack*>(P);
            if (TracksShareEndPoint(Track, Other))
                continue;
            TRealPoint C;
            bool Found = false;
            TrackTrackCrossing(Track, Other, C, Found);
            if (Found)
                Points.push_back(C);
        } else if (GetSpatialLeafKind(Leaf) == sx_Arc) {
            TRealPoint C1, C2;
            std::int16_t N = 0;
            TrackArcCrossingPoints(static_cast<TArc*>(P), Track, C1, C2, N);
            if (N >= 1)
                Points.push_back(C1);
            if (N == 2)
                Points.push_back(C2);
        }
    }
    Points.push_back({ double(Track->X2), double(Track->Y2) });
    const bool ByX = std::abs(Track->X2 - Track->X1) > std::abs(Track->Y2 - Track->Y1);
    std::stable_sort(Points.begin(), Points.end(),
        [ByX](const TRealPoint& A, const TRealPoint& B) { return ByX ? A.X < B.X : A.Y < B.Y; });
    TTrack* Pieces = nullptr;
    for (std::size_t I = 1; I < Points.size(); ++I)
        AddHatchTrack(TCoord(std::lround(Points[I - 1].X)), TCoord(std::lround(Points[I - 1].Y)),
            TCoord(std::lround(Points[I].X)), TCoord(std::lround(Points[I].Y)), GetPolygonSetup()->Layer, Pieces);
    SetCurrentSpatialIndex(Obstacles);
    return ClipTrackPieces(nullptr, Mode, Pieces);
}

TArc* SplitAndClipArc(int Mode, TArc* Arc, TSpatialIndex* Outline, TSpatialIndex* Obstacles)
{
    SetCurrentSpatialIndex(Outline);
    if (Arc->EndAngle < Arc->StartAngle)
        Arc->EndAngle += 360;
    const double Start = Arc->StartAngle;
    std::vector<double> Angles { Start };
    double X1, Y1, X2, Y2;
    ArcBounds(Arc->CenterX, Arc->CenterY, Arc->Radius, Arc->StartAngle, Arc->EndAngle, X1, Y1, X2, Y2);
    THitNode* Hits = nullptr;
    FindShapeNeighbours(QueryBox(X1, Y1, X2, Y2, Arc->Width / 2.0 + 2, Arc->Layer), false, true, Hits);
    auto Add = [&](double A) { Angles.push_back(A < Start ? A + 360 : A); };
    for (THitNode* H = Hits; H; H = H->Next) {
        double A1 = 0, A2 = 0;
        std::int16_t N = 0;
        if (GetSpatialLeafKind(H->Leaf) == sx_Track)
            TrackArcCrossingAngles(Arc, static_cast<TTrack*>(H->Leaf->Prim), A1, A2, N);
        else if (GetSpatialLeafKind(H->Leaf) == sx_Arc)
            ArcArcCrossingAngles(Arc, static_cast<TArc*>(H->Leaf->Prim), A1, A2, N);
        if (N >= 1)
            Add(A1);
        if (N == 2)
            Add(A2);
    }
    ReleaseHitList(Hits);
    Angles.push_back(Arc->EndAngle);
    std::stable_sort(Angles.begin(), Angles.end());
    TArc* Pieces = nullptr;
    for (std::size_t I = 1; I < Angles.size(); ++I) {
        double S = Angles[I - 1], E = Angles[I];
        if (E > Arc->EndAngle)
            E = Arc->EndAngle;
        if (S >= 360)
            S -= 360, E -= 360;
        else if (E > 360)
            E -= 360;
        AddHatchArc(Arc->CenterX, Arc->CenterY, Arc->Radius, S, E, GetPolygonSetup()->Layer, Pieces);
    }
    SetCurrentSpatialIndex(Obstacles);
    return ClipArcPieces(Mode, Pieces);
}

void PourTrackList(int Mode, TTrack*& List, TSpatialIndex* Outline, TSpatialIndex* Obstacles)
{
    TTrack* Out = nullptr;
    while (List && !AbortRequested) {
        TTrack* T = List;
        List = static_cast<TTrack*>(T->Next);
        StepProgress();
        TTrack* Pieces = SplitAndClipTrack(Mode, T, Outline, Obstacles);
        delete T;
        Out = PrependTrackList(Out, Pieces);
    }
    // After an abort the records not reached are freed with the pour's work.
    FreeTrackList(List);
    List = Out;
}

void PourArcList(int Mode, TArc*& List, TSpatialIndex* Outline, TSpatialIndex* Obstacles)
{
    TArc* Out = nullptr;
    while (List && !AbortRequested) {
        TArc* A = List;
        List = static_cast<TArc*>(A->Next);
        StepProgress();
        TArc* Pieces = SplitAndClipArc(Mode, A, Outline, Obstacles);
        delete A;
        Out = PrependArcList(Out, Pieces);
    }
    FreeArcList(List);
    List = Out;
}
