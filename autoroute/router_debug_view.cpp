// The router's debug view: switches, keys, the look of the cell codes and the map walks.
#include "autoroute/router_debug_view.h"

#include "autoroute/cell_map.h"
#include "autoroute/maze_search.h"
#include "autoroute/maze_tables.h"
#include "model/board.h"
#include "model/units.h"
#include "netlist/clearance_kernel.h"
#include "services/services.h"

#include <algorithm>

// Shows the maze router's cell map and search steps over the board window, with the drawing itself
// left to the hooks. A key reaches ApplyDebugKey, which flips a switch, ends a search or starts a
// map walk; the walk takes its box from VisibleCellBox and hands each cell code to a hook. Between
// columns the walk pumps input, so ApplyDebugKey can run again inside it, and DrawingMap keeps a
// second walk from starting there. The Debug... calls test their hook or their data but not the
// switches, so a caller must ask DebugDraws first.
TRouterDebugView RouterDebugView;
TRouterDebugHooks RouterDebugHooks;

namespace {

constexpr int SelectionsSlot = 38;
constexpr int ViaSiteLayer = 3;
constexpr TCoord ZoomMargin = 50 * UnitsPerMil;

// A map drawn from a key must not start again from a key pressed while it is drawn.
bool DrawingMap = false;

void BeginCells()
{
    if (RouterDebugHooks.BeginCells)
        RouterDebugHooks.BeginCells();
}

void EndCells()
{
    if (RouterDebugHooks.EndCells)
        RouterDebugHooks.EndCells();
}

void PumpDebugMessages()
{
    // After an abort request no more input is taken, but the walk that called goes on to its last
    // column.
    if (!AbortRequested && RouterDebugHooks.PumpDebugMessages)
        RouterDebugHooks.PumpDebugMessages();
}

// Column by column over the usable layers, the pump between columns (with no context held, since a key
// may zoom and repaint the window).
template <typename CodeAt>
void WalkMap(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, CodeAt Code)
{
    // Tested before the flag is set: an inner walk that returned later would clear DrawingMap
    // while the outer one is still drawing.
    if (!RouterDebugHooks.DrawCellCode || DrawingMap)
        return;
    DrawingMap = true;
    for (int L = 1; L <= LastSignalLayer; ++L) {
        if (!IsUsableLayer(L))
            continue;
        for (std::int32_t X = X1; X <= X2; ++X) {
            BeginCells();
            for (std::int32_t Y = Y1; Y <= Y2; ++Y)
                RouterDebugHooks.DrawCellCode(X, Y, Code(X, Y, L), L);
            EndCells();
            PumpDebugMessages();
        }
    }
    DrawingMap = false;
}

void DrawVisibleHuggingMap()
{
    // VisibleCellBox can answer false without writing these, so they are read only after it
    // answers true.
    std::int32_t X1, Y1, X2, Y2;
    if (VisibleCellBox(X1, Y1, X2, Y2))
        DrawHuggingMap(X1, Y1, X2, Y2);
}

void Flip(bool& Switch)
{
    Switch = !Switch;
}

} // namespace

void ResetRouterDebugView()
{
    RouterDebugView = TRouterDebugView {};
    RouterDebugHooks = TRouterDebugHooks {};
    // A guard left set would make every later walk return at once.
    DrawingMap = false;
}

// Names the same eight keys as the switch in ApplyDebugKey; a key added to one has to be added to
// the other.
bool IsDebugKey(int VirtualKey)
{
    switch (VirtualKey) {
    case DebugKeyToggleView:
    case DebugKeyDrawCellMap:
    case DebugKeyDrawHugging:
    case DebugKeyMapPerSearch:
    case DebugKeyZoomSwitch:
    case DebugKeyExpansion:
    case DebugKeyZoomNow:
    case DebugKeySkip:
        return true;
    default:
        return false;
    }
}

bool ApplyDebugKey(int VirtualKey)
{
    TRouterDebugView& V = RouterDebugView;
    switch (VirtualKey) {
    case DebugKeyToggleView:
        Flip(V.DebugViewEnabled);
        Flip(V.DebugDrawing);
        return true;
    case DebugKeyDrawCellMap:
        // With drawing off the key still counts as taken and answers true, so it is not passed on
        // as an ordinary key.
        if (V.DebugDrawing)
            DebugDrawVisibleCellMap();
        return true;
    case DebugKeyDrawHugging:
        if (V.DebugDrawing)
            DrawVisibleHuggingMap();
        return true;
    case DebugKeyMapPerSearch:
        Flip(V.ShowCellMapPerSearch);
        return true;
    case DebugKeyZoomSwitch:
        Flip(V.ZoomToConnection);
        return true;
    case DebugKeyExpansion:
        Flip(V.ShowExpansion);
        return true;
    case DebugKeyZoomNow:
        DebugZoomToConnection();
        return true;
    case DebugKeySkip:
        // Only the search state changes here; a map being drawn when the key arrives is still
        // drawn to its end.
        MazeSearch.State = ms_SkippedByUser;
        return true;
    default:
        return false;
    }
}

TCellGlyph CellGlyphOf(std::uint8_t Code)
{
    if (Code == cc_Free)
        return TCellGlyph::None;
    if (Code >= 1 && Code <= 8)
        return TCellGlyph::Arrow;
    if (Code == cc_Obstacle || Code == cc_Rippable)
        return TCellGlyph::UprightCross;
    // Two of these tests are ranges, so they depend on the numeric order of the codes: one placed
    // between cc_OwnCopper and cc_OwnViaCentre gets this cross too.
    if ((Code >= cc_OwnCopper && Code <= cc_OwnViaCentre) || Code == cc_RippableCorner
        || (Code >= mc_FirstLayerChange && Code <= mc_LastLayerChange) || Code == cc_OwnPadCentre)
        return TCellGlyph::DiagonalCross;
    return TCellGlyph::Hatch;
}

// Codes for the connection's own copper and ends have a fixed colour whatever the layer; the rest
// take the colour of the layer they are drawn on.
int CellColorSlot(std::uint8_t Code, int Layer)
{
    switch (Code) {
    case cc_OwnCopper:
        return SelectionsSlot;
    case cc_Start:
        return TopOverlayLayer;
    case cc_Target:
        return BottomOverlayLayer;
    case cc_OwnViaCentre:
        return FirstPlaneLayer + 1;
    case cc_OwnPadCentre:
        return FirstPlaneLayer;
    default:
        return Layer;
    }
}

std::array<TGlyphStroke, 3> ArrowStrokes(int Direction)
{
    // A direction outside 1..8 uses entry 0, which keeps the index inside MazeSteps.
    const int D = Direction >= 1 && Direction <= 8 ? Direction : 0;
    const int DX = MazeSteps[static_cast<std::size_t>(D)].DX, DY = MazeSteps[static_cast<std::size_t>(D)].DY;
    // The shaft across the cell, the two barbs back from its tip at 45 degrees either side.
    const int TX = 2 * DX, TY = 2 * DY;
    // For a step of (1, 0) the shaft runs from (-2, 0) to (2, 0) and the barbs end at (1, 1) and
    // (1, -1). For (1, 1) the tip is (2, 2) and the barbs end at (0, 2) and (2, 0), so the strokes
    // stay within -2..2.
    return { TGlyphStroke { -TX, -TY, TX, TY }, TGlyphStroke { TX, TY, DX - DY, DY + DX },
        TGlyphStroke { TX, TY, DX + DY, DY - DX } };
}

bool VisibleCellBox(std::int32_t& X1, std::int32_t& Y1, std::int32_t& X2, std::int32_t& Y2)
{
    if (!CurrentBoard || !CellMapExists())
        return false;
    X1 = std::max(CoordToCell(GetBoardViewX1()), 0);
    Y1 = std::max(CoordToCell(GetBoardViewY1()), 0);
    X2 = std::min(CoordToCell(GetBoardViewX2()), CellMap.XMaxCell);
    Y2 = std::min(CoordToCell(GetBoardViewY2()), CellMap.YMaxCell);
    // A window wholly beside the map leaves the box inverted: with XMaxCell 400 and a view over
    // cells 500 to 600, X1 is 500 and X2 is 400, so the answer is false.
    return X1 <= X2 && Y1 <= Y2;
}

void DrawCellMap(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2)
{
    // WalkMap has this test too, but without it here a nested call would skip the codes and still
    // draw the via boxes in the middle of the outer walk.
    if (DrawingMap)
        return;
    WalkMap(X1, Y1, X2, Y2, [](std::int32_t X, std::int32_t Y, int L) { return GetCell(X, Y, L); });
    if (!RouterDebugHooks.DrawCellBox)
        return;
    // The boxes come last so that they lie over the codes. No input is pumped in this pass, so one
    // context serves all the cells and no guard is needed.
    BeginCells();
    for (std::int32_t X = X1; X <= X2; ++X)
        for (std::int32_t Y = Y1; Y <= Y2; ++Y)
            if (GetViaSiteMark(X, Y))
                RouterDebugHooks.DrawCellBox(X, Y, ViaSiteLayer);
    EndCells();
}

void DrawHuggingMap(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2)
{
    WalkMap(X1, Y1, X2, Y2, [](std::int32_t X, std::int32_t Y, int L) { return GetHuggingCell(X, Y, L); });
}

void ZoomToBox(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
{
    if (!RouterDebugHooks.ZoomToBox)
        return;
    // The sums are made in 64 bits and then limited to the board, so a margin past either end
    // cannot wrap. At 10,000 units to the mil the margin is 500,000, and a corner at 200,000
    // becomes 0, not -300,000.
    const auto Grown = [](std::int64_t V) { return static_cast<TCoord>(std::clamp<std::int64_t>(V, 0, BoardLimit)); };
    RouterDebugHooks.ZoomToBox(Grown(std::int64_t(std::min(X1, X2)) - ZoomMargin),
        Grown(std::int64_t(std::min(Y1, Y2)) - ZoomMargin), Grown(std::int64_t(std::max(X1, X2)) + ZoomMargin),
        Grown(std::int64_t(std::max(Y1, Y2)) + ZoomMargin));
}

void DebugDrawVisibleCellMap()
{
    std::int32_t X1, Y1, X2, Y2;
    if (VisibleCellBox(X1, Y1, X2, Y2))
        DrawCellMap(X1, Y1, X2, Y2);
}

void DebugDrawCell(std::int32_t X, std::int32_t Y, std::uint8_t Code, int Layer)
{
    if (!RouterDebugHooks.DrawCellCode)
        return;
    // A single cell takes and releases the context itself, unlike the walks, which hold it for a
    // whole run.
    BeginCells();
    RouterDebugHooks.DrawCellCode(X, Y, Code, Layer);
    EndCells();
}

void DebugDrawCellBox(std::int32_t X, std::int32_t Y, int Layer)
{
    if (!RouterDebugHooks.DrawCellBox)
        return;
    BeginCells();
    RouterDebugHooks.DrawCellBox(X, Y, Layer);
    EndCells();
}

void DebugDrawPrimitiveXor(std::uint8_t Kind, TPrimitive* Primitive)
{
    if (Primitive && RouterDebugHooks.DrawPrimitiveXor)
        RouterDebugHooks.DrawPrimitiveXor(Kind, Primitive);
}

void DebugZoomToConnection()
{
    const TConnection* C = GetCurrentConnection();
    // An end without a pad has no position to zoom to, so the view stays where it is.
    if (!C || !C->Node1 || !C->Node2 || !C->Node1->Pad || !C->Node2->Pad)
        return;
    ZoomToBox(C->Node1->Pad->X, C->Node1->Pad->Y, C->Node2->Pad->X, C->Node2->Pad->Y);
}
