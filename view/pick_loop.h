// The pick loop on the board window, cursor movement by keyboard, the board cursor image and the
// coordinate readout.
#pragma once

#include "model/model_types.h"
#include "platform/messages.h"

#include <cstdint>
#include <string>

// Gives the view transform the pointer in the board window's client pixels and the readout.
void InitPickLoop();

// The key codes a turn of the loop hands back besides the letters.
constexpr std::int16_t pk_None = 0;
constexpr std::int16_t pk_Accept = 13;
constexpr std::int16_t pk_Cancel = 27;

// While the pointer sits where auto-pan scrolls, the loop waits this long between two scroll steps.
constexpr int AutoPanIntervalMs = 40;

extern TCoord LastPickX;
extern TCoord LastPickY;

// One turn of the pump: returns when the snapped cursor location moved (Key 0), on accept (13),
// cancel (27) or a key that belongs to the command. The location is kept inside the box.
void RunPickLoop(std::int16_t& Key, TCoord XMin, TCoord YMin, TCoord XMax, TCoord YMax);
// Turns of the loop over the whole board until accept or cancel.
void PickPoint(std::int16_t& Key);
// The loop's keyboard table; true ends the turn.
bool HandlePickLoopKey(std::int16_t& Key, const Message& Msg);
// The letter commands of the loop; true when a command ran.
bool RunPickLoopLetter(const Message& Msg);
// RunPickLoopLetter, else the letter hot keys of the accelerator table.
bool RunLetterHotKey(const Message& Msg);

// Set while the pick loop runs and while the program moves the pointer itself.
bool IsPickInProgress();
void SetPickInProgress(bool InProgress);
// Auto-pan may scroll; the frame clears it when an interactive command starts.
void SetAutoPanArmed(bool Armed);
bool IsAutoPanArmed();

// Sets the cursor location, pans when it lies outside the view, and puts the pointer on it.
void MoveCursorTo(TCoord X, TCoord Y);
// Moves the cursor location (unsnapped) and the pointer, and auto-pans at the view's edge.
void MoveCursorBy(TCoord DX, TCoord DY);
void MovePointerToCursor();
void AutoPanByKeyboard();
void GetLastCursorMove(TCoord& DX, TCoord& DY);

// The eight cursor commands (Up 538, Down 101, Left 172, Right 275 and their tenfold forms).
void CursorUpCommand();
void CursorDownCommand();
void CursorLeftCommand();
void CursorRightCommand();
void CursorUpFarCommand();
void CursorDownFarCommand();
void CursorLeftFarCommand();
void CursorRightFarCommand();

bool IsKeyDown(int VirtualKey);
bool IsShiftDown();
bool IsControlDown();

bool IsBoardCursorShown();
void ShowBoardCursor();
void HideBoardCursor();
// Draws the cross once more where it stands without changing the mark (painters call it in pairs).
void ToggleBoardCursorImage();
void MoveBoardCursorImage();
void DrawBoardCursorAt(TCoord X, TCoord Y);

// "X:" and "Y:" of the snapped cursor location into the coordinate pane.
void UpdateCursorReadout();
void SnapCursorAndReadout();

// The pointer as the loop knows it, in client pixels of the board window: the window system's pointer
// where it can be read and moved, else the position the last mouse message or cursor move left.
void GetPickPointer(std::int32_t& X, std::int32_t& Y);

// Shows the prompt in the status line and picks a point: true with the point on accept.
bool PickPointWithPrompt(const std::string& Prompt, TCoord& X, TCoord& Y);
