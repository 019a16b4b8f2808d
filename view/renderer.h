// The board renderer: repaint of the current board into the paint context, its interruption switch,
// whole-window refresh and the overlay painters that redraw a running command's XOR images.
#pragma once

#include <array>

// Draws the current board's paint rectangle into the installed drawing context.
void RepaintBoard();
// Repaints the whole board window of the current board.
void RefreshBoardWindow();

// True at start-up; while false a repaint cannot be interrupted (the exposed strip of a scroll).
extern bool RepaintInterruptEnabled;
void EnableRepaintInterrupt();
void DisableRepaintInterrupt();

using TOverlayPainter = void (*)();
constexpr int OverlayPainterSlots = 16;
using TOverlayPainterTable = std::array<TOverlayPainter, OverlayPainterSlots>;

void ClearOverlayPainters();
// Takes the first empty slot; nothing when all 16 are taken.
void AddOverlayPainter(TOverlayPainter Painter);
void RemoveOverlayPainter(TOverlayPainter Painter);
// Calls every filled slot in order, then redraws the board cursor when it is shown.
void RunOverlayPainters();
void SaveOverlayPainters(TOverlayPainterTable& Table);
void RestoreOverlayPainters(const TOverlayPainterTable& Table);
