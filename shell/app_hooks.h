// The procedures the frame installs in the six application hooks, through which modules below the
// shell refresh the board window, pan, rebuild the status line, zoom and idle.
#pragma once

// Recentres the view on the board cursor and repaints the board window.
void PanAndRefresh();
// The idle hook: nothing to do between the sort steps of the name lists.
void EmptyIdleProc();
// The zoom commands (541 in, 540 out) run through the frame's command table.
void ZoomInByHook();
void ZoomOutByHook();

// Fills the six hooks, and the ownership hooks; the frame's constructor calls it.
void InstallApplicationHooks();
// Recalculate Rotations: the open libraries, an undo group on the current board, the window refreshed.
void InstallOwnershipHooks();
