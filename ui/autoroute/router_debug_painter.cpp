// The router's debug view on the board window.
#include "ui/autoroute/router_debug_painter.h"

#include "autoroute/cell_map.h"
#include "autoroute/maze_tables.h"
#include "autoroute/route_run.h"
#include "autoroute/router_debug_view.h"
#include "model/board.h"
#include "services/services.h"
#include "ui/autoroute/route_status_dialog.h"
#include "view/drawing_layer.h"
#include "view/layer_colors.h"
#include "view/paint_rules.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace {

constexpr int PumpGuard = 1000;

int CellDepth = 0;
bool CellContextTaken = false;

bool IsViewKeyDown(const Message& Msg)
{
    return Msg.id == WM_KEYDOWN && IsDebugKey(static_cast<int>(Msg.wparam));
}

bool IsInput(const Message& Msg)
{
    return (Msg.id >= WM_KEYFIRST && Msg.id <= WM_KEYLAST) || (Msg.id >= WM_MOUSEFIRST && Msg.id <= WM_MOUSELAST);
}

// While the status window is open the view's keys come first; the abort poll then takes Esc, painting,
// timers and the status window's own messages, and leaves commands and clicks for after the run.
void PumpRouterMessagesWithView()
{
    if (AbortRequested)
        return;
    Message Msg;
    for (int Guard = 0; RouteStatusHandle && Guard < PumpGuard && PeekMessageIf(Msg, IsViewKeyDown); ++Guard)
        HandleDebugKey(Msg);
    PollAbort();
}

// While a map is drawn the pointer and the keys other than the view's are lost; paint, timers and posted
// messages stay queued for the router's pump.
void PumpDebugMessages()
{
    Message Msg;
    for (int Guard = 0; !AbortRequested && Guard < PumpGuard && PeekMessageIf(Msg, IsInput); ++Guard)
        HandleDebugKey(Msg);
}

void BeginCells()
{
    if (CellDepth++ > 0)
        return;
    CellContextTaken = AcquireBoardDC();
    BeginLineBatch();
}

void EndCells()
{
    if (CellDepth == 0 || --CellDepth > 0)
        return;
    EndLineBatch();
    if (CellContextTaken)
        ReleaseBoardDC();
    CellContextTaken = false;
}

// The cell's centre on the screen and half its side in pixels; false when it lies off the window.
bool CellOnScreen(std::int32_t X, std::int32_t Y, std::int32_t& SX, std::int32_t& SY, std::int32_t& Half)
{
    if (!HasDrawingContext())
        return false;
    const TScreenTransform T = CurrentScreenTransform();
    SX = CellToCoord(X);
    SY = CellToCoord(Y);
    T.Point(SX, SY);
    Half = T.Length(static_cast<TCoord>(CellMapGrid() / 2));
    return SX + Half >= GetClientLeft() && SX - Half <= GetClientRight() && SY + Half >= GetClientTop()
        && SY - Half <= GetClientBottom();
}

void SelectCellColor(int Slot)
{
    SetDrawMode(dm_Normal);
    SelectLayerColor(Slot);
    SetPenWidth(1);
}

void DrawCellCode(std::int32_t X, std::int32_t Y, std::uint8_t Code, int Layer)
{
    const TCellGlyph Glyph = CellGlyphOf(Code);
    std::int32_t SX, SY, D;
    if (Glyph == TCellGlyph::None || !CellOnScreen(X, Y, SX, SY, D))
        return;
    SelectCellColor(CellColorSlot(Code, Layer));
    if (D <= 0) {
        DrawPixel(SX, SY);
        return;
    }
    switch (Glyph) {
    case TCellGlyph::Arrow:
        // Quarters of the cell, Y up on the board and down on the screen.
        for (const TGlyphStroke& S : ArrowStrokes(Code))
            DrawLine(SX + S.X1 * D / 2, SY - S.Y1 * D / 2, SX + S.X2 * D / 2, SY - S.Y2 * D / 2);
        break;
    case TCellGlyph::DiagonalCross:
        DrawLine(SX - D, SY - D, SX + D, SY + D);
        DrawLine(SX - D, SY + D, SX + D, SY - D);
        break;
    case TCellGlyph::UprightCross:
        DrawLine(SX - D, SY, SX + D, SY);
        DrawLine(SX, SY - D, SX, SY + D);
        break;
    default:
        for (std::int32_t PX = SX - D; PX < SX + D; ++PX)
            DrawVerticalLine(PX, SY - D, SY + D);
        break;
    }
}

void DrawCellBox(std::int32_t X, std::int32_t Y, int Layer)
{
    std::int32_t SX, SY, D;
    if (!CellOnScreen(X, Y, SX, SY, D))
        return;
    SelectCellColor(Layer);
    DrawRectOutline(SX - D, SY - D, SX + D, SY + D);
}

void DrawPrimitiveXor(std::uint8_t Kind, TPrimitive* P)
{
    switch (Kind) {
    case bk_Pad:
        DrawPadXor(static_cast<TPad*>(P));
        break;
    case bk_Track:
        DrawTrackXor(static_cast<TTrack*>(P));
        break;
    case bk_Via:
        DrawViaXor(static_cast<TVia*>(P));
        break;
    case bk_Arc:
        DrawArcXor(static_cast<TArc*>(P));
        break;
    case bk_Fill:
        DrawFillXor(static_cast<TFill*>(P));
        break;
    case bk_String:
        DrawStringXor(static_cast<TStringPrim*>(P));
        break;
    default:
        break;
    }
}

void ZoomBoardWindowToBox(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
{
    if (!CurrentBoard)
        return;
    ZoomToRect(X1, Y1, X2, Y2);
    RefreshBoardWindow();
}

} // namespace

bool HandleDebugKey(const Message& Msg)
{
    return IsViewKeyDown(Msg) && ApplyDebugKey(static_cast<int>(Msg.wparam));
}

void InstallRouterDebugView()
{
    TRouterDebugHooks& H = RouterDebugHooks;
    H.DrawCellCode = DrawCellCode;
    H.DrawCellBox = DrawCellBox;
    H.BeginCells = BeginCells;
    H.EndCells = EndCells;
    H.DrawPrimitiveXor = DrawPrimitiveXor;
    H.ZoomToBox = ZoomBoardWindowToBox;
    H.PumpDebugMessages = PumpDebugMessages;
    RouterHooks.PumpMessages = PumpRouterMessagesWithView;
}
