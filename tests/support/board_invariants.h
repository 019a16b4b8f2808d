// The whole-board invariant check: lists, ownership, nets, the spatial index and stored boxes, for
// any test that wants to know that a sequence of edits left the board sound.
#pragma once

#include "model/board.h"

#include <string>
#include <vector>

struct TInvariantOptions {
    // A present spatial index was built over the whole board, so every indexed primitive must have a leaf.
    bool FullSpatialIndex = true;
    // Stored boxes of components, polygons and strings must contain what they describe.
    bool CheckStoredBoxes = true;
    // Stop collecting after this many faults (a broken list repeats itself).
    std::size_t MaxFaults = 20;
};

// One line per fault found on Board (the current board's spatial index is the one checked); empty when
// the board is sound. Reads only: the board, the walk cache and the extents accumulator are as before.
std::vector<std::string> CheckBoardInvariants(const TBoard* Board, const TInvariantOptions& Options = {});

// Ends each list of Board before the first record met a second time (in that list or one walked before),
// so that the walks of a later Undo, save or close end: a test that broke a list fails rather than hangs.
// What lay past a cut is left unfreed. Answers whether anything was cut.
bool CutListCycles(TBoard* Board);

// The faults joined one per line, for an assertion message.
std::string DescribeBoardFaults(const std::vector<std::string>& Faults);
