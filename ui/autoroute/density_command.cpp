// The density display.
#include "ui/autoroute/density_command.h"

#include "autoroute/density_map.h"
#include "model/board.h"
#include "model/session_settings.h"
#include "platform/gdi.h"
#include "uikit/command_dispatch.h"
#include "view/color_tables.h"
#include "view/drawing_layer.h"
#include "view/layer_colors.h"
#include "view/paint_rules.h"
#include "view/shape_painters.h"

#include <algorithm>

namespace {

// Paints the board's density map straight onto the board window. ShowDensityMap builds the map,
// prepares its colours, acquires the drawing context and has PaintDensityCells fill one rectangle
// for each cell in view, then frees the map. Both work on the shared Density record, so painting
// belongs between the build and the free.
int ClampDensityCell(int C)
{
    return std::clamp(C, 0, DensityLastCell);
}

void PaintDensityCells()
{
    const TCoord Size = Density.CellSize;
    const TCoord X0 = GetBoardExtentX1(), Y0 = GetBoardExtentY1();
    const int I1 = ClampDensityCell(DensityCellX(X0)), I2 = ClampDensityCell(DensityCellX(GetBoardExtentX2()));
    const int J1 = ClampDensityCell(DensityCellY(Y0)), J2 = ClampDensityCell(DensityCellY(GetBoardExtentY2()));
    const TCoord VX1 = GetBoardViewX1(), VY1 = GetBoardViewY1(), VX2 = GetBoardViewX2(), VY2 = GetBoardViewY2();
    for (int I = I1; I <= I2; ++I) {
        for (int J = J1; J <= J2; ++J) {
            // Corners are computed in 64 bits because origin plus index times cell size can exceed
            // a TCoord; ClampCoord narrows them only for drawing.
            const std::int64_t X1 = std::int64_t(X0) + std::int64_t(I) * Size, X2 = X1 + Size;
            const std::int64_t Y1 = std::int64_t(Y0) + std::int64_t(J) * Size, Y2 = Y1 + Size;
            if (X2 < VX1 || X1 > VX2 || Y2 < VY1 || Y1 > VY2)
                continue;
            SetDrawColor(Density.Ramp[std::min<std::uint8_t>(DensityAt(I, J), DensityDisplayLimit)]);
            SetDrawMode(dm_Copy);
            FillBoardRect(ClampCoord(X1), ClampCoord(Y1), ClampCoord(X2), ClampCoord(Y2));
        }
    }
}

} // namespace

void ShowDensityMap()
{
    if (!CurrentBoard || !BuildFullDensityMap())
        return;
    PrepareDensityDisplay();
    // The user's setting is kept and put back after painting, which runs with dithered colours
    // forced on.
    const std::uint8_t Dithered = SessionSettings ? SessionSettings->DitheredColors : 0;
    if (SessionSettings)
        SessionSettings->DitheredColors = 1;
    const bool Taken = AcquireBoardDC();
    if (HasDrawingContext()) {
        SelectBoardPalette(GetDrawingContext());
        PaintDensityCells();
        FlushLineBatch();
    }
    // A context that was already held before this call stays with its holder.
    if (Taken)
        ReleaseBoardDC();
    if (SessionSettings)
        SessionSettings->DitheredColors = Dithered;
    FreeDensityMap();
}

void RegisterDensityCommand()
{
    SetCommandHandler(DensityCommand, [](TMainFrame*) { ShowDensityMap(); });
}
