// RepaintBoard over a generated board of 100,000 primitives into a 1920 x 1080 buffer: the whole view at
// whole-board and close zoom, and the strip a scroll uncovers; and the routed 1,000-component reference
// board, read from its file, repainted whole.
#include <benchmark/benchmark.h>

#include "bench/bench_setup.h"
#include "files/file_services.h"
#include "model/board.h"
#include "model/extents.h"
#include "model/session_settings.h"
#include "platform/gdi.h"
#include "platform/platform_init.h"
#include "services/services.h"
#include "tests/support/board_generator.h"
#include "view/drawing_layer.h"
#include "view/layer_colors.h"
#include "view/renderer.h"
#include "view/shape_painters.h"
#include "view/stroke_font.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr int ScreenWidth = BenchScreenWidth, ScreenHeight = BenchScreenHeight;

struct TRenderScene {
    TBoard* Board = nullptr;
    HDc Dc = 0;
};

TRenderScene& Scene()
{
    static TRenderScene S = [] {
        TRenderScene R;
        R.Dc = StartBenchGraphicsBoard();
        InitRenderer();
        R.Board = CurrentBoard;
        UpdateBoardExtents();
        return R;
    }();
    CurrentBoard = S.Board;
    return S;
}

// The reference board through the board reader, as File Open reads it; nil when it cannot be read.
TBoard* RoutedReferenceBoard()
{
    static TBoard* Board = [] {
        TBoard* Generated = Scene().Board;
        TBoard* B = NewBoard();
        bool ViewRestored = false;
        AbortRequested = false;
        if (LoadBoardFile(KDX_SOURCE_DIR "/../shared/boards/n1000-routed.pcb", ViewRestored) != lr_Loaded)
            B = nullptr;
        else
            UpdateBoardExtents();
        CurrentBoard = Generated;
        return B;
    }();
    return Board;
}

// Magnify 1 shows the whole board; larger factors a window about its centre. Strip: the fraction of the
// view's height that a scroll has uncovered at its top, the only part painted.
void Repaint(benchmark::State& State, double Magnify, double Strip, TBoard* Board = nullptr)
{
    TRenderScene& S = Scene();
    if (Board)
        CurrentBoard = Board;
    const TCoord BX1 = GetBoardExtentX1(), BY1 = GetBoardExtentY1();
    const double W = std::max<double>(GetBoardExtentX2() - BX1, 1), H = std::max<double>(GetBoardExtentY2() - BY1, 1);
    const double Zoom = std::min(ScreenWidth / W, ScreenHeight / H) * Magnify;
    SetBoardZoom(Zoom);
    const TCoord VW = static_cast<TCoord>(ScreenWidth / Zoom), VH = static_cast<TCoord>(ScreenHeight / Zoom);
    const TCoord CX = BX1 + static_cast<TCoord>(W / 2), CY = BY1 + static_cast<TCoord>(H / 2);
    const TCoord X1 = Magnify > 1 ? CX - VW / 2 : BX1, Y1 = Magnify > 1 ? CY - VH / 2 : BY1;
    SetBoardViewArea(X1, Y1, X1 + VW, Y1 + VH);
    const TCoord PaintY1 = Strip < 1 ? Y1 + VH - static_cast<TCoord>(VH * Strip) : Y1;
    SetBoardPaintArea(X1, PaintY1, X1 + VW, Y1 + VH);
    // The window system clips a paint to the uncovered strip.
    const int Saved = SaveDC(S.Dc);
    if (Strip < 1)
        IntersectClipRect(S.Dc, 0, 0, ScreenWidth, static_cast<int>(ScreenHeight * Strip) + 1);
    InstallDrawingContext(S.Dc);
    for (auto _ : State) {
        ClearBoardWindow();
        RepaintBoard();
    }
    // A digest of the picture, so a change meant to be faster can be seen to leave every pixel as it was.
    std::uint32_t Digest = 2166136261u;
    for (int Y = 0; Y < ScreenHeight; ++Y)
        for (int X = 0; X < ScreenWidth; ++X)
            Digest = (Digest ^ GetPixel(S.Dc, X, Y)) * 16777619u;
    State.counters["digest"] = Digest;
    RemoveDrawingContext();
    RestoreDC(S.Dc, Saved);
    SetBoardPaintArea(X1, Y1, X1 + VW, Y1 + VH);
    State.counters["zoom"] = Zoom;
}

void BM_RendererWholeBoard(benchmark::State& State)
{
    Repaint(State, 1, 1);
}

void BM_RendererCloseZoom(benchmark::State& State)
{
    Repaint(State, 20, 1);
}

// A line scroll uncovers a tenth of the view.
void BM_RendererExposedStrip(benchmark::State& State)
{
    Repaint(State, 1, 0.1);
}

void BM_RendererExposedStripCloseZoom(benchmark::State& State)
{
    Repaint(State, 20, 0.1);
}

void BM_RendererRoutedReferenceBoard(benchmark::State& State)
{
    TBoard* Board = RoutedReferenceBoard();
    if (!Board) {
        State.SkipWithError("n1000-routed.pcb could not be read");
        return;
    }
    Repaint(State, 1, 1, Board);
}

} // namespace

BENCHMARK(BM_RendererWholeBoard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RendererCloseZoom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RendererExposedStrip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RendererExposedStripCloseZoom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RendererRoutedReferenceBoard)->Unit(benchmark::kMillisecond);
