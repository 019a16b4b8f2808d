// The router's debug view as the engine sees it: the switches that say what the maze router draws over
// the board window while it works, the keys that flip them, how a cell code looks, and the walks that
// draw the cell map. The drawing itself is the editor's, through the hooks; headless, nothing is drawn.
#pragma once

#include "model/model_types.h"
#include "model/primitives.h"

#include <array>
#include <cstdint>

struct TRouterDebugView {
    // The master switches: the maze router turns both off as it starts, and each connection it takes
    // sets DebugDrawing to DebugViewEnabled. Nothing is drawn while DebugDrawing is off.
    bool DebugViewEnabled = true;
    bool DebugDrawing = false;
    // Each expanded cell with its move code, each blocking point, and the primitive rip-up finds in the
    // way (in XOR).
    bool ShowExpansion = true;
    bool ZoomToConnection = true;
    bool ShowCellMapPerSearch = false;
    bool ShowCellMapBeforeBuild = false;
    bool ShowCellMapAfterBuild = false;
    bool ShowCellWrites = false;
    bool ShowBackTrace = true;
};
extern TRouterDebugView RouterDebugView;

// What the editor fills at start-up; null entries do nothing.
struct TRouterDebugHooks {
    // One cell (cell coordinates) drawn with the look of its code, or as a box in a layer's colour.
    void (*DrawCellCode)(std::int32_t X, std::int32_t Y, std::uint8_t Code, int Layer) = nullptr;
    void (*DrawCellBox)(std::int32_t X, std::int32_t Y, int Layer) = nullptr;
    // Around a run of cells, so the window's context is taken once for them.
    void (*BeginCells)() = nullptr;
    void (*EndCells)() = nullptr;
    // A primitive of a blocker kind (bk_...) drawn in XOR.
    void (*DrawPrimitiveXor)(std::uint8_t Kind, TPrimitive* Primitive) = nullptr;
    // Zooms the board window to the board box and repaints it.
    void (*ZoomToBox)(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2) = nullptr;
    // Takes the waiting input off the queue, handing the view's keys on (ApplyDebugKey).
    void (*PumpDebugMessages)() = nullptr;
};
extern TRouterDebugHooks RouterDebugHooks;

// The switches and hooks as start-up leaves them (tests call it around each case).
void ResetRouterDebugView();

// The keys of the view, by virtual key (the letter's capital).
constexpr int DebugKeyToggleView = 'W';
constexpr int DebugKeyDrawCellMap = 'M';
constexpr int DebugKeyDrawHugging = 'H';
constexpr int DebugKeyMapPerSearch = 'P';
constexpr int DebugKeyZoomSwitch = 'A';
constexpr int DebugKeyExpansion = 'E';
constexpr int DebugKeyZoomNow = 'J';
constexpr int DebugKeySkip = 'X';
bool IsDebugKey(int VirtualKey);
// Does what the key asks; false (nothing done) for any other key. Skip ends the search of the current
// connection, which then stays unrouted and uncounted.
bool ApplyDebugKey(int VirtualKey);

// How a cell code is drawn in its cell's square.
enum class TCellGlyph : std::uint8_t {
    None, // code 0
    Arrow, // the direction codes 1..8: three strokes pointing the way the search moved
    DiagonalCross,
    UprightCross,
    Hatch, // the square filled with vertical strokes
};
TCellGlyph CellGlyphOf(std::uint8_t Code);
// The layer or display slot whose colour a code is drawn in on Layer.
int CellColorSlot(std::uint8_t Code, int Layer);
// The arrow of a direction code: three strokes in quarters of the cell (-2..2 from the centre, Y up).
struct TGlyphStroke {
    int X1, Y1, X2, Y2;
};
std::array<TGlyphStroke, 3> ArrowStrokes(int Direction);

// The box of cells the board window shows, clipped to the map; false when none.
bool VisibleCellBox(std::int32_t& X1, std::int32_t& Y1, std::int32_t& X2, std::int32_t& Y2);
// Every usable layer's codes over the box, column by column, then a box in layer 3's colour on every cell
// where no via may go; the hugging values drawn as if they were codes.
void DrawCellMap(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2);
void DrawHuggingMap(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2);
// The board box grown by 50 mil on every side.
void ZoomToBox(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2);

// The router's calls, each drawing only while DebugDrawing and its own switch are on.
inline bool DebugDraws(bool TRouterDebugView::*Switch)
{
    return RouterDebugView.DebugDrawing && RouterDebugView.*Switch;
}
void DebugDrawVisibleCellMap();
void DebugDrawCell(std::int32_t X, std::int32_t Y, std::uint8_t Code, int Layer);
void DebugDrawCellBox(std::int32_t X, std::int32_t Y, int Layer);
void DebugDrawPrimitiveXor(std::uint8_t Kind, TPrimitive* Primitive);
// The box of the current connection's two ends.
void DebugZoomToConnection();
