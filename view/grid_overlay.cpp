// The visible grids and the overlay painter table.
#include "view/grid_overlay.h"

#include "model/board.h"
#include "model/session_settings.h"
#include "platform/gdi.h"
#include "services/rounding.h"
#include "services/services.h"
#include "view/drawing_layer.h"
#include "view/pick_loop.h"
#include "view/shape_painters.h"
#include "view/view_transform.h"

#include <vector>

namespace {

TOverlayPainterTable OverlayPainters {};

constexpr std::int32_t MinGridPixels = 10;
// The pixel columns of the dot grid being drawn, kept so their room is taken once.
std::vector<std::int32_t> GridColumns;
std::vector<Rect> GridBoxes;
constexpr double MmPerUnit = 0.0254; // 0.0001 mm per unit of 1/10,000 mil
constexpr double MetricStep = 0.025;

// The grid coordinates from First to Last; a grid too fine to advance ends the walk rather than
// repeating the same point for ever.
template <class F>
void ForEachGridValue(double Grid, bool Imperial, TCoord First, TCoord Last, TCoord Origin, F&& Visit)
{
    TCoord V = AlignToGrid(Grid, Imperial, First, Origin);
    while (V <= Last && !AbortRequested) {
        Visit(V);
        const TCoord Next = AlignToGrid(Grid, Imperial, Round(V + Grid), Origin);
        if (Next <= V)
            break;
        V = Next;
    }
}

} // namespace

TCoord AlignToGrid(double Grid, bool Imperial, TCoord Value, TCoord Origin)
{
    const double V = static_cast<double>(Value) - Origin;
    if (!(Grid > 0))
        return Value;
    if (Imperial)
        return Round(static_cast<double>(Round(V / Grid)) * Grid + Origin);
    const double G = Round(Grid * MmPerUnit / MetricStep) * MetricStep;
    if (!(G > 0))
        return Value;
    const double M = V * MmPerUnit;
    return Trunc(Round(M / G) * G / MmPerUnit) + Origin;
}

void PaintGrid(TDrawMode Mode, TLayer Slot, double Grid, bool Imperial)
{
    if (!CurrentBoard || !IsLayerVisible(Slot))
        return;
    SetDrawMode(Mode);
    SelectLayerColor(Slot);
    // A spacing from a damaged settings file (not a number, negative, beyond the board) draws nothing.
    if (!(Grid > 0 && Grid <= BoardLimit) || BoardToScreenLength(Round(Grid)) < MinGridPixels)
        return;
    const TCoord X1 = GetBoardViewX1(), Y1 = GetBoardViewY1(), X2 = GetBoardViewX2(), Y2 = GetBoardViewY2();
    const TCoord OX = GetBoardOriginX(), OY = GetBoardOriginY();
    if (SessionSettings && SessionSettings->DotGrid) {
        // A dot's pixel column depends on its X alone and its row on its Y alone: the columns are
        // worked out once for the grid, each row once for its dots.
        std::vector<std::int32_t>& Columns = GridColumns;
        Columns.clear();
        ForEachGridValue(Grid, Imperial, X1, X2, OX, [&](TCoord X) {
            std::int32_t PX = X, PY = Y1;
            BoardToScreenPoint(PX, PY);
            Columns.push_back(PX);
        });
        // A row's dots reach the window system in one call, each the one-pixel box DrawPixel would draw.
        std::vector<Rect>& Boxes = GridBoxes;
        const TClientRect& C = BoardClientRect;
        ForEachGridValue(Grid, Imperial, Y1, Y2, OY, [&](TCoord Y) {
            std::int32_t PX = X1, PY = Y;
            BoardToScreenPoint(PX, PY);
            if (PY < C.Top || PY >= C.Bottom)
                return;
            Boxes.clear();
            for (const std::int32_t Column : Columns)
                if (Column >= C.Left && Column < C.Right)
                    Boxes.push_back({ Column, PY, Column + 1, PY + 1 });
            if (Boxes.empty())
                return;
            AcquireDrawingContext(dk_Brush);
            Rectangles(GetDrawingContext(), Boxes.data(), static_cast<int>(Boxes.size()));
            ReleaseDrawingContext();
        });
        return;
    }
    ForEachGridValue(Grid, Imperial, Y1, Y2, OY, [&](TCoord Y) { OutlineLineProc(X1, Y, X2, Y, 0); });
    ForEachGridValue(Grid, Imperial, X1, X2, OX, [&](TCoord X) { OutlineLineProc(X, Y1, X, Y2, 0); });
}

void DrawVisibleGrids()
{
    PaintGrid(dm_Normal, Grid1Slot, GetVisibleGrid1(), IsVisibleGrid1Imperial());
    PaintGrid(dm_Normal, Grid2Slot, GetVisibleGrid2(), IsVisibleGrid2Imperial());
}

void EraseVisibleGrids()
{
    PaintGrid(dm_Erase, Grid1Slot, GetVisibleGrid1(), IsVisibleGrid1Imperial());
    PaintGrid(dm_Erase, Grid2Slot, GetVisibleGrid2(), IsVisibleGrid2Imperial());
}

void ClearOverlayPainters()
{
    OverlayPainters.fill(nullptr);
}

void AddOverlayPainter(TOverlayPainter Painter)
{
    for (auto& Slot : OverlayPainters) {
        if (!Slot) {
            Slot = Painter;
            return;
        }
    }
}

void RemoveOverlayPainter(TOverlayPainter Painter)
{
    for (auto& Slot : OverlayPainters)
        if (Slot == Painter)
            Slot = nullptr;
}

void RunOverlayPainters()
{
    // A copy: a painter may register or remove painters while the table is run.
    const TOverlayPainterTable Table = OverlayPainters;
    for (TOverlayPainter Painter : Table)
        if (Painter)
            Painter();
    if (IsBoardCursorShown())
        ToggleBoardCursorImage();
}

void SaveOverlayPainters(TOverlayPainterTable& Table)
{
    Table = OverlayPainters;
}

void RestoreOverlayPainters(const TOverlayPainterTable& Table)
{
    OverlayPainters = Table;
}
