// The jump commands (to origins, locations, components, nets, pads, strings, selections and rule
// violations) and the receivers of the schematic editor's cross-probe requests.
#pragma once

#include "model/model_types.h"

#include <string>

// Moves the cursor to a board point, scrolling only when the point lies outside the view.
void JumpTo(TCoord X, TCoord Y);

void JumpAbsoluteOrigin(); // 151
void JumpComponent(); // 152
void JumpViolation(); // 153
void JumpNewLocation(); // 154
void JumpNet(); // 155
void JumpPad(); // 156
void JumpCurrentOrigin(); // 157
void JumpSelection(); // 158
void JumpString(); // 159

// Requests 0xFF06, 0xFF0B and 0xFF07 of message 0x30D7: the names come from the scratch file.
void ShowProbedComponent();
void ShowProbedPin();
void ShowProbedNet();

// The string walk of Jump String: true when a string matched (the cursor then went to it).
bool FindAndJumpToString(const std::string& Text);
// One step of Jump Selection (Violations false) or Jump Violation; false when nothing was left.
bool JumpToNextMarked(bool Violations);

// Installs the jump commands 151..159 and 239 and the three cross-probe receivers.
void RegisterJumpCommands();
