// Repaint of 100,000 generated primitives into a 1920 x 1080 buffer, whole board and close zoom.
#include <benchmark/benchmark.h>

#include "bench/bench_setup.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/session_settings.h"
#include "platform/gdi.h"
#include "platform/platform_init.h"
#include "tests/support/board_generator.h"
#include "view/drawing_layer.h"
#include "view/layer_colors.h"
#include "view/pad_via_painters.h"
#include "view/primitive_painters.h"
#include "view/shape_painters.h"
#include "view/stroke_font.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int ScreenWidth = BenchScreenWidth, ScreenHeight = BenchScreenHeight;

// Pointers to the board's primitives sorted by kind, with a box around the free ones. The scene
// owns none of them, so the generated board has to outlive it.
struct TPaintScene {
    std::vector<TTrack*> Tracks;
    std::vector<TVia*> Vias;
    std::vector<TPad*> Pads;
    std::vector<TArc*> Arcs;
    std::vector<TFill*> Fills;
    std::vector<TStringPrim*> Strings;
    // The box starts inside out, so that the first point given to Extend sets all four sides.
    TCoord X1 = BoardLimit, Y1 = BoardLimit, X2 = 0, Y2 = 0;
    HDc Dc = 0;

    std::size_t Count() const
    {
        return Tracks.size() + Vias.size() + Pads.size() + Arcs.size() + Fills.size() + Strings.size();
    }
    void Extend(TCoord X, TCoord Y)
    {
        X1 = std::min(X1, X);
        Y1 = std::min(Y1, Y);
        X2 = std::max(X2, X);
        Y2 = std::max(Y2, Y);
    }
};

TPaintScene& Scene()
{
    // Built once and shared by all runs. The device context comes first because the same call sets
    // up the board that the walks below go over.
    static TPaintScene S = [] {
        const HDc Dc = StartBenchGraphicsBoard();
        TPaintScene P;
        // A track extends the box by its first end, a via or pad by its centre. Arcs, fills and
        // strings do not extend it, so copper can reach past the whole-board view.
        ForEachTrack([&](TTrack* T) {
            P.Tracks.push_back(T);
            P.Extend(T->X1, T->Y1);
        });
        ForEachVia([&](TVia* V) {
            P.Vias.push_back(V);
            P.Extend(V->X, V->Y);
        });
        ForEachPad([&](TPad* D) {
            P.Pads.push_back(D);
            P.Extend(D->X, D->Y);
        });
        ForEachArc([&](TArc* A) { P.Arcs.push_back(A); });
        ForEachFill([&](TFill* F) { P.Fills.push_back(F); });
        ForEachString([&](TStringPrim* S) { P.Strings.push_back(S); });
        // The primitives the components own.
        ForEachComponent([&](TComponent* C) {
            ForEachTrackInList([&](TTrack* T) { P.Tracks.push_back(T); }, C->TrackList);
            ForEachPadInList([&](TPad* D) { P.Pads.push_back(D); }, C->PadList);
            ForEachViaInList([&](TVia* V) { P.Vias.push_back(V); }, C->ViaList);
            ForEachArcInList([&](TArc* A) { P.Arcs.push_back(A); }, C->ArcList);
            ForEachFillInList([&](TFill* F) { P.Fills.push_back(F); }, C->FillList);
            ForEachStringInList([&](TStringPrim* S) { P.Strings.push_back(S); }, C->StringList);
            for (TStringPrim* S : { C->DesignatorString, C->CommentString })
                if (S)
                    P.Strings.push_back(S);
        });
        P.Dc = Dc;
        return P;
    }();
    return S;
}

// Which kinds a run paints: every kind, or one of them to see where the time goes.
enum TKinds : int { AllKinds = 0, OnlyTracks, OnlyPads, OnlyVias, OnlyArcs, OnlyFills, OnlyStrings };

// Paints kind by kind in a fixed order, fills first and vias last, so that later kinds lie on top.
// The draw cache is dropped first, so each repaint starts without the state left by the one
// before.
void PaintScene(const TPaintScene& S, int Kinds)
{
    InvalidateDrawCache();
    ClearBoardWindow();
    auto On = [&](int Kind) { return Kinds == AllKinds || Kinds == Kind; };
    if (On(OnlyFills))
        for (TFill* F : S.Fills)
            PaintFill(F, dm_Normal);
    // At or below 5e-6 pixels per unit the layer pass takes the fast track path: colour and mode once per
    // layer, no culling, highlighted tracks in a second walk.
    if (On(OnlyTracks) && GetBoardZoom() <= 5e-6) {
        // 1920 pixels at 5e-6 pixels per unit span 3.84e8 units. A board 4e8 units wide therefore
        // comes here at whole-board zoom (4.8e-6), but not when magnified 20 times (9.6e-5).
        SetDrawMode(dm_Normal);
        for (TTrack* T : S.Tracks) {
            SelectLayerColor(T->Layer);
            PaintTrackFast(T);
        }
        for (TTrack* T : S.Tracks)
            PaintHighlightedTrack(T);
    } else if (On(OnlyTracks)) {
        for (TTrack* T : S.Tracks)
            PaintTrack(T, dm_Normal);
    }
    if (On(OnlyArcs))
        for (TArc* A : S.Arcs)
            PaintArc(A, dm_Normal);
    if (On(OnlyStrings))
        for (TStringPrim* T : S.Strings)
            PaintString(T, dm_Normal);
    if (On(OnlyPads))
        for (TPad* D : S.Pads)
            PaintPad(D, dm_Normal);
    if (On(OnlyVias))
        for (TVia* V : S.Vias)
            PaintVia(V, dm_Normal);
}

// Zoom 1 shows the whole board; larger factors show a window about its centre.
void Repaint(benchmark::State& State, double Magnify)
{
    TPaintScene& S = Scene();
    // At least 1 each way, so that an empty or flat box does not divide by zero below.
    const double W = std::max<double>(S.X2 - S.X1, 1), H = std::max<double>(S.Y2 - S.Y1, 1);
    // The smaller ratio makes the whole box fit. A box of 4e8 by 1e8 units gives 4.8e-6 across and
    // 1.08e-5 up, so 4.8e-6 is used.
    const double Zoom = std::min(ScreenWidth / W, ScreenHeight / H) * Magnify;
    SetBoardZoom(Zoom);
    const TCoord VW = static_cast<TCoord>(ScreenWidth / Zoom), VH = static_cast<TCoord>(ScreenHeight / Zoom);
    const TCoord CX = S.X1 + static_cast<TCoord>(W / 2), CY = S.Y1 + static_cast<TCoord>(H / 2);
    const TCoord X1 = Magnify > 1 ? CX - VW / 2 : S.X1, Y1 = Magnify > 1 ? CY - VH / 2 : S.Y1;
    SetBoardViewArea(X1, Y1, X1 + VW, Y1 + VH);
    // The paint area equals the view, so nothing in view is left out of the repaint.
    SetBoardPaintArea(X1, Y1, X1 + VW, Y1 + VH);
    InstallDrawingContext(S.Dc);
    // Read after the context is installed, so that the difference taken later covers the repaints
    // alone.
    const std::int64_t Pens = GetPenCreationCount(), Brushes = GetBrushCreationCount();
    for (auto _ : State)
        PaintScene(S, static_cast<int>(State.range(0)));
    // Pens and brushes made per repaint: the cache should keep this near the number of colours.
    State.counters["pens"] = static_cast<double>(GetPenCreationCount() - Pens) / State.iterations();
    State.counters["brushes"] = static_cast<double>(GetBrushCreationCount() - Brushes) / State.iterations();
    RemoveDrawingContext();
    // Indexed by the benchmark argument, so the order has to match TKinds: 0 is the total, 1
    // tracks, 2 pads, and so on to 6 for strings.
    const std::size_t Counts[]
        = { S.Count(), S.Tracks.size(), S.Pads.size(), S.Vias.size(), S.Arcs.size(), S.Fills.size(), S.Strings.size() };
    State.counters["primitives"] = static_cast<double>(Counts[State.range(0)]);
    State.counters["zoom"] = Zoom;
}

void BM_RepaintWholeBoard(benchmark::State& State)
{
    Repaint(State, 1);
}

// Magnified 20 times, the view covers a twentieth of the whole-board view each way, or 1/400 of
// its area, so most of the work can be culling.
void BM_RepaintCloseZoom(benchmark::State& State)
{
    Repaint(State, 20);
}

} // namespace

// Argument: 0 every kind, then tracks, pads, vias, arcs, fills, strings alone.
BENCHMARK(BM_RepaintWholeBoard)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintCloseZoom)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);
