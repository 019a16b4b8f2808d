// Outline hatching by scan lines.
#include "exchange/common/outline_hatching.h"

#include "model/board.h"
#include "model/load_support.h"
#include "model/primitives.h"
#include "model/settings_records.h"
#include "services/services.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

using TBigPoint = std::pair<TBig, TBig>;

constexpr TBig HatchMinSpacing = 10 * UnitsPerMil;
// A file's hatch pitch below a mil is no hatch a board can carry, and would make millions of lines.
constexpr TBig HatchFinestSpacing = UnitsPerMil;

struct TEdge {
    TBig AX, AY, BX, BY; // A is the left end (the lower end of a vertical edge)
};

// Corners as a closed ring without repeated neighbours.
std::vector<TBigPoint> RingOf(const std::vector<TOutlineVertex>& Outline)
{
    std::vector<TBigPoint> Ring;
    for (const TOutlineVertex& V : Outline) {
        const TBigPoint P { V.X, V.Y };
        if (Ring.empty() || Ring.back() != P)
            Ring.push_back(P);
    }
    if (Ring.size() > 1 && Ring.front() == Ring.back())
        Ring.pop_back();
    return Ring;
}

// A scan line crossing: where, and how many outline edges pass through it there. An edge that ends on
// the line counts only when it goes on above it, so a corner where the outline passes through counts
// once and a local top or bottom twice or not at all.
struct TCrossing {
    TBig X;
    int Count;
};

bool NotHorizontal(const TEdge& E)
{
    return E.AY != E.BY;
}

} // namespace

TCoord CurrentRoutingGrid()
{
    if (!CurrentBoard || !CurrentBoard->RouterSetup)
        return 0;
    const double G = CurrentBoard->RouterSetup->RoutingGrid;
    return std::isfinite(G) && G >= 1 && G < BoardLimit ? static_cast<TCoord>(std::lround(G)) : 0;
}

std::string HatchBoundText(std::int32_t OutlinesCut)
{
    return std::to_string(OutlinesCut) + " copper outlines were not filled in whole: an import lays at most "
        + std::to_string(MaxImportHatchTracks) + " hatch tracks.";
}

bool IsAxisRectangle(const std::vector<TOutlineVertex>& Outline)
{
    std::vector<TCoord> Xs, Ys;
    for (const TOutlineVertex& V : Outline) {
        if (std::find(Xs.begin(), Xs.end(), V.X) == Xs.end())
            Xs.push_back(V.X);
        if (std::find(Ys.begin(), Ys.end(), V.Y) == Ys.end())
            Ys.push_back(V.Y);
        if (Xs.size() > 2 || Ys.size() > 2)
            return false;
    }
    if (Xs.size() != 2 || Ys.size() != 2)
        return false;
    for (TCoord X : Xs)
        for (TCoord Y : Ys)
            if (std::none_of(
                    Outline.begin(), Outline.end(), [&](const TOutlineVertex& V) { return V.X == X && V.Y == Y; }))
                return false;
    return true;
}

void HatchImportedOutline(const std::vector<TOutlineVertex>& Outline, const THatchTarget& Target, TImportStage& Stage)
{
    TImportResult& Result = Stage.Result;
    const std::vector<TBigPoint> Ring = RingOf(Outline);
    if (Ring.size() < 3)
        return;
    TBig XMin = Ring[0].first, XMax = XMin, YMin = Ring[0].second, YMax = YMin;
    for (const TBigPoint& P : Ring) {
        XMin = std::min(XMin, P.first);
        XMax = std::max(XMax, P.first);
        YMin = std::min(YMin, P.second);
        YMax = std::max(YMax, P.second);
    }
    if (IsAxisRectangle(Outline)) {
        if (TFill* F = AddImportedFill(Stage, Target.Layer, XMin, YMin, XMax, YMax))
            F->Net = Target.Net;
        return;
    }
    const TBig Spacing = Target.Spacing > 0 ? std::max<TBig>(Target.Spacing, HatchFinestSpacing) : HatchMinSpacing;
    const TBig Width = Spacing + 4;

    // Edges, with a horizontal edge's right end raised by one unit together with the end of the edge
    // that meets it there, so that no scan line runs along an edge.
    const std::size_t N = Ring.size();
    std::vector<TBigPoint> Raised = Ring;
    for (std::size_t I = 0; I < N; ++I) {
        const TBigPoint& P = Ring[I];
        const TBigPoint& Q = Ring[(I + 1) % N];
        if (P.second == Q.second) {
            const std::size_t Right = P.first > Q.first ? I : (I + 1) % N;
            Raised[Right].second += 1;
        }
    }
    std::vector<TEdge> Edges;
    Edges.reserve(N);
    for (std::size_t I = 0; I < N; ++I) {
        TBigPoint P = Raised[I], Q = Raised[(I + 1) % N];
        if (P == Q)
            continue;
        if (P.first > Q.first || (P.first == Q.first && P.second > Q.second))
            std::swap(P, Q);
        Edges.push_back(TEdge { P.first, P.second, Q.first, Q.second });
    }

    const TBig Grid = Target.Grid > 0 ? Target.Grid : 1;
    auto FloorDiv = [](TBig A, TBig B) { return A >= 0 ? A / B : -((-A + B - 1) / B); };
    TBig YTop = FloorDiv(YMax, Grid) * Grid;
    if (YTop == YMax)
        YTop -= Spacing;
    TBig YBottom = -FloorDiv(-YMin, Grid) * Grid;
    if (YBottom == YMin)
        YBottom += Spacing;

    // Scan lines above or below the board would only be dropped: count them, one track each, unmade.
    const TBig YLast = YBottom - Spacing;
    if (YTop > BoardLimit && YTop >= YLast) {
        const TBig Off = std::min((YTop - BoardLimit + Spacing - 1) / Spacing, (YTop - YLast) / Spacing + 1);
        Result.Skipped += static_cast<std::int32_t>(std::min<TBig>(Off, INT32_MAX - Result.Skipped));
        YTop -= Off * Spacing;
    }
    std::vector<TCrossing> Crossings;
    for (TBig Y = YTop; Y >= YLast; Y -= Spacing) {
        PollAbortAndMemory();
        if (AbortRequested || Result.HatchTracks >= MaxImportHatchTracks) {
            ++Result.OutlinesCut;
            return;
        }
        if (Y < 0) {
            const TBig Off = (Y - YLast) / Spacing + 1;
            Result.Skipped += static_cast<std::int32_t>(std::min<TBig>(Off, INT32_MAX - Result.Skipped));
            break;
        }
        Crossings.clear();
        for (const TEdge& E : Edges) {
            const TBig Low = std::min(E.AY, E.BY), High = std::max(E.AY, E.BY);
            if (Y < Low || Y > High || !NotHorizontal(E))
                continue;
            TBig X;
            int Count = 1;
            if (Y == Low || Y == High) {
                X = Y == E.AY ? E.AX : E.BX;
                Count = Y == Low ? 1 : 0; // the edge goes on above only from its lower end
            } else {
                X = E.AX
                    + static_cast<TBig>(std::trunc(static_cast<double>(Y - E.AY) * static_cast<double>(E.BX - E.AX)
                        / static_cast<double>(E.BY - E.AY)));
            }
            Crossings.push_back(TCrossing { X, Count });
        }
        std::sort(Crossings.begin(), Crossings.end(), [](const TCrossing& A, const TCrossing& B) { return A.X < B.X; });
        // Coincident crossings merge; an even count there means the line only touches the outline.
        std::vector<TBig> Xs;
        for (std::size_t I = 0; I < Crossings.size();) {
            std::size_t J = I;
            int Count = 0;
            for (; J < Crossings.size() && Crossings[J].X == Crossings[I].X; ++J)
                Count += Crossings[J].Count;
            if (Count % 2 == 1)
                Xs.push_back(Crossings[I].X);
            I = J;
        }
        for (std::size_t I = 0; I + 1 < Xs.size(); I += 2) {
            if (Result.HatchTracks >= MaxImportHatchTracks) {
                ++Result.OutlinesCut;
                return;
            }
            ++Result.HatchTracks;
            if (TTrack* T = AddImportedTrack(Stage, Target.Layer, Xs[I], Y, Xs[I + 1], Y, Width)) {
                T->Net = Target.Net;
                T->Polygon = Target.Polygon;
            }
        }
    }
}
