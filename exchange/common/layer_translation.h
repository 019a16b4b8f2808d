// Translation of foreign layer numbers and names to board layers: the PADS layer map of the session
// settings and the PDIF layer table that each PDIF import fills from the file's layer list.
#pragma once

#include "model/model_types.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// A PDIF target that is no board layer: pad-stack shapes drawn on it give hole sizes.
constexpr TLayer HoleLayer = 35;
// What a PDIF layer that the table does not hold becomes (Top Overlay).
constexpr TLayer PdifUnknownLayer = 17;
constexpr std::size_t PdifLayerNameMax = 10;
constexpr int PdifLayerTableSize = 257;
constexpr int PadsLayerCount = 30;

struct TPdifLayerEntry {
    std::string Name; // as the file spells it, cut to PdifLayerNameMax
    std::int16_t TargetLayer = PdifUnknownLayer; // 1..34 or HoleLayer
    std::int16_t PdifNumber = 0;
    std::int16_t PhysicalA = 0, PhysicalB = 0;
};

struct TPdifLayerTable {
    std::array<TPdifLayerEntry, PdifLayerTableSize> Entries {};
    std::int16_t LastIndex = -1; // -1: empty

    void Clear();
    // Appends Name (cut) with its default target; false when the table is full.
    bool Add(std::string_view Name, std::int16_t PdifNumber);
    // The entry at Index, nil outside the filled part.
    TPdifLayerEntry* At(long Index);
};

// Refilled by every PDIF import.
extern TPdifLayerTable PdifLayerTable;

// The default board layer of a PDIF layer name (the name is cut to 10 characters first).
TLayer DefaultPdifLayerFor(std::string_view Name);
// The target of the first entry named Name (cut like the stored names); PdifUnknownLayer when none.
TLayer FindPdifLayer(std::string_view Name);
TLayer FindPdifLayer(const TPdifLayerTable& Table, std::string_view Name);

// The board layer of PADS layer PadsLayer (1..30) through the session's map; 0 when the number lies
// outside 1..30 or its map entry holds no board layer, so that the caller can report and skip.
TLayer TranslatePadsLayer(long PadsLayer);

// The translation dialogs, installed by the user interface. The PDIF pages answer false when one was
// not confirmed; without a user interface the defaults stand and the answer is true.
extern bool (*RunPdifLayersDialogsHook)(TPdifLayerTable& Table);
bool RunPdifLayersDialogs(TPdifLayerTable& Table);
