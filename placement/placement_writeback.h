// Writing a global placement back to its board: every model component onto the board component it
// stands for, the ratsnest rebuilt, and at the end of a run the board saved under the results name.
#pragma once

#include "placement/annealer.h"

#include <string>

struct TBoard;

// Whether Board is still one of the open boards.
bool IsPlacementBoardOpen(const TBoard* Board);
// Update PCB: the capacitors put beside their hosts, then every component turned and moved to its model
// place plus the run's alignment shift (Dx, Dy), recorded in the undo group "Update Board"; the model's
// turns are then spent. Nothing when Board is no longer open. CurrentBoard is restored afterwards.
bool UpdateBoardFromPlacement(TPlacementModel& Model, TBoard* Board, double Dx, double Dy);
// The end of a finished run: sums recomputed, the board updated and, with a results name, saved under it
// in the binary format and retitled. False when the board is gone or the save failed.
bool FinishAutoPlace(TAnnealer& A, TBoard* Board, double Dx, double Dy, const std::string& ResultsFileName);
