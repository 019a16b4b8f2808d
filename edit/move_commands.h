// The Move menu's single-primitive moves (via, pad, fill, string, arc, track), their at-cursor
// forms, and Move Item and Move Items, which move whatever lies under the cursor.
#pragma once

#include "edit/point_input.h"
#include "model/primitives.h"

#include <cstdint>

// The board cursor (and the pick point) on the last mouse position over the board, rounded to the
// nearest snap-grid point.
void SnapCursorToMouseGrid();

// Each moves the primitive of its kind in PickCursor, as one undo step of its own.
void MoveVia();
void MovePad();
void MoveFill();
void MoveString();
void MoveArc();
void MoveTrack();
// The drag of a string's insertion point with its turning and mirroring keys (also the positioning
// step of Place String); true when accepted.
bool DragString(TStringPrim* Str);
// The move of what FindPrimitiveAtPick found.
void MoveItemOfKind(TPickKind Kind);

// Refuses a locked primitive or one of a component whose primitives are locked (the component is
// redrawn); true when refused.
bool RefusedAsLockedForMove(TPrimitive* Prim);
// "<net or No Net>, <owner's designator or Free Primitive>, <text>" in the status line.
void ShowMoveStatus(const TPrimitive* Prim, int TextId);
// The drag of the gathered copper (DragSet) with the cursor kept in (MinX, MinY)-(MaxX, MaxY): on
// accept it is recorded and the board marked modified, on cancel put back. Key ends as the last key.
void DragGatheredCopper(
    const TPrimitive* Prim, int TextId, TCoord MinX, TCoord MinY, TCoord MaxX, TCoord MaxY, std::int16_t& Key);
// The cursor box that keeps the box (X1, Y1, X2, Y2) on the board while it follows the cursor.
void BoundsKeepingBoxOnBoard(
    TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord& MinX, TCoord& MinY, TCoord& MaxX, TCoord& MaxY);

// Arc 182, Fill 186, Pad 187, String 197, Track 199, Via 200 and Move Items 198 (pick, move, pick
// again); at the cursor Arc 189, Fill 191, Pad 192, String 193, Item 194, Track 195, Via 196.
void RegisterMoveCommands();
// The Ctrl click: the item under the board cursor.
void MoveItemAtBoardCursor();
