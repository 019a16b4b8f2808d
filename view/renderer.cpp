// Least form of the renderer until the layer passes land: the window's black background is the whole
// picture; the overlay table and the interruption switch are complete.
#include "view/renderer.h"

#include "model/board.h"
#include "platform/window.h"
#include "view/pick_loop.h"

bool RepaintInterruptEnabled = true;

namespace {
TOverlayPainterTable OverlayPainters {};
}

void RepaintBoard() { }

void RefreshBoardWindow()
{
    if (!CurrentBoard)
        return;
    HWindow Window = static_cast<HWindow>(GetBoardWindow());
    InvalidateRect(Window, nullptr, true);
    UpdateWindow(Window);
}

void EnableRepaintInterrupt()
{
    RepaintInterruptEnabled = true;
}
void DisableRepaintInterrupt()
{
    RepaintInterruptEnabled = false;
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
    for (TOverlayPainter Painter : OverlayPainters)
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
