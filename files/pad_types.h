// The process-wide pad-type list (named pad stacks), the current pad type and the pad-type files
// (*.PAD) it is loaded from and saved to.
#pragma once

#include "model/model_types.h"

#include <cstdint>
#include <string>

struct TPadType {
    std::string Name; // up to PadTypeNameMax characters
    TCoord XSize[3] {}; // top, mid, bottom
    TCoord YSize[3] {};
    std::int16_t Shape[3] { 1, 1, 1 };
    std::int16_t LayerType = 1; // 1: through-hole (multi-layer), else a single-layer pad
    TCoord HoleSize = 0;
};

constexpr int PadTypeListMax = 200;
constexpr std::size_t PadTypeNameMax = 10;

// Entries 1..PadTypeCount are PadTypes[0..PadTypeCount - 1]; CurrentPadTypeIndex is 1-based, 0 = none.
extern TPadType* PadTypes;
extern int PadTypeCount;
extern int CurrentPadTypeIndex;
// The next designator Place Pad gives and its increment (at most 4 characters each).
extern std::string PadPlacementStart;
extern std::string PadPlacementIncrement;

// The session's pad-type name and, with a current entry, the pad template take the current entry.
void ApplyCurrentPadType();
// Replaces the list by the file's entries; the first becomes current. A file without a known first
// line leaves the list as it was.
void LoadPadTypeFile(const std::string& FileName);
// Writes the whole list as "PADTYPEFILE 3.0"; failures are reported through CheckIOResult.
void SavePadTypeFile(const std::string& FileName);
// Asks for a file and a name, and appends the first entry of that name in the file.
void MergePadType();
// Appends an entry; the caller makes sure there is room.
void AddPadType(const std::string& Name, std::int16_t ShapeTop, std::int16_t ShapeMid, std::int16_t ShapeBottom,
    TCoord XTop, TCoord XMid, TCoord XBottom, TCoord YTop, TCoord YMid, TCoord YBottom, std::int16_t LayerType,
    TCoord HoleSize);
bool PadTypeExists(const std::string& Name);
// The last entry of that name becomes current (none: the current entry stays).
void SelectPadType(const std::string& Name);
// Removes entry Index (1-based) and keeps the current index on the same entry, or on none.
void DeletePadType(int Index);
// Empties the list; no entry is current.
void ClearPadTypes();
// The index (1-based) of the first entry named Name, 0 for none.
int FindPadType(const std::string& Name);
// The stop box and true when the list is empty / full.
bool NoPadTypes();
bool PadTypeListFull();

// What Place Pad places: with "Tab Pops Dialog" on, "Global Pad" and the pad template's values
// (LayerTypeOrLayer being its layer); else the current entry (LayerTypeOrLayer its LayerType); with
// neither, Name empty and nothing else set.
struct TPadToPlace {
    TCoord XSize[3] {}, YSize[3] {};
    std::int16_t Shape[3] {};
    TCoord HoleSize = 0;
    std::int16_t LayerTypeOrLayer = 0;
};
void PadToPlace(std::string& Name, TPadToPlace& Values);
