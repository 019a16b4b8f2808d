// Moving a component with everything it owns: the pick, the drag with its turning, mirroring and
// side-flip keys, the alignment lock it honours, and the commands that start it.
#pragma once

#include "model/primitives.h"

#include <cstdint>

// What a move locks to a master component: modes 1 TOP, 2 BOTTOM, 5 HORIZONTAL lock Y; 3 LEFT,
// 4 RIGHT, 6 VERTICAL lock X.
struct TAlignmentLock {
    bool XLocked = false;
    bool YLocked = false;
    TCoord TargetX = 0;
    TCoord TargetY = 0;
    std::int16_t Mode = 0;
};
extern TAlignmentLock AlignmentLock;

void ClearAlignmentLocks();
// Sets the mode and, with a master (AlignMasterComponent) other than Moving, the target and lock of the mode's axis.
void SetAlignmentMode(TComponent* Moving, std::int16_t Mode);

// Moves PickCursor.Component; true when the move was accepted. Records only while RecordingSwitch
// is on (a component placed from a library records its insertion instead).
bool MoveComponent();

void MoveComponentsCommand(); // 183
void MoveComponentAtCursorCommand(); // 190
void RegisterMoveComponentCommands();
