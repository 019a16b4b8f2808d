// Where the selected objects lie and how they are turned, taken before and after a selection
// transform, so that Undo and Redo put every one of them back exactly: the inverse of a turn by an
// odd angle rounds, and would leave ends a unit off.
#pragma once

#include "model/primitives.h"

#include <cstdint>
#include <memory>
#include <vector>

struct TPlacementSnapshot {
    struct TObject {
        std::uint8_t Kind = 0; // a TUndoObjectKind: uo_Track .. uo_Component, uo_Polygon
        TRecordLinks* Obj = nullptr;
    };
    std::vector<TObject> Objects;
    // The placement fields of the objects in turn (coordinates, angles, mirror flags, counts).
    std::vector<double> Values;
};

// The placement of every selected object that TransformSelection moves, in its order; nil when no
// memory is left.
std::shared_ptr<TPlacementSnapshot> CaptureSelectionPlacement();
// Puts every object of the snapshot back where the snapshot has it, and re-indexes tracks and vias.
void RestorePlacement(const TPlacementSnapshot& Snapshot);
