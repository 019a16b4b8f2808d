// The editor's own clipboard: Copy and Cut of the selection, Paste, Paste on Current Layer and
// Paste Array. It lives for the whole run and is shared by every board window.
#pragma once

#include "model/primitives.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct TClipboard {
    TComponent* Components = nullptr;
    TTrack* Tracks = nullptr;
    TPad* Pads = nullptr;
    TVia* Vias = nullptr;
    TFill* Fills = nullptr;
    TArc* Arcs = nullptr;
    TStringPrim* Strings = nullptr;
    TPolygon* Polygons = nullptr;
    TCoord RefX = 0, RefY = 0;
    TCoord X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    bool HasContent = false;
    // The net of each copied polygon by its name: the clipboard outlives the boards and their nets, and a
    // pasted plane takes the net of that name on the board it is pasted into.
    std::vector<std::pair<const TPolygon*, std::string>> PolygonNets;
};
extern TClipboard Clipboard;

// -1, or the layer that Paste on Current Layer puts everything on.
extern std::int16_t PasteLayer;
// 0 for a single paste, 1..Count for the items of an array.
extern std::int16_t PasteItemNumber;
// On during Paste Array: free pads step their designators on as they are copied back.
extern bool IncrementPadDesignators;
extern bool CopyingComponent;

bool ClipboardHasContent();
// Frees the copied records.
void ClearClipboard();
// Asks for the reference point and copies every selected object; false when cancelled.
bool CopySelectionToClipboard();
// Inserts a copy of the clipboard through the editing transform; the clipboard keeps its content.
void InsertClipboardCopy();
// Pushes a copy of the polygon, with copies of its edge arcs, at the head of List; the copy keeps the net.
void DuplicatePolygon(TPolygon* Poly, TPolygon*& List);
// Gives a pasted component a designator that is free on the board (by the array's text increment).
void RenumberPastedComponent(TComponent* Comp);

void CopyCommand();
void CutCommand();
void PasteCommand();
void PasteOnCurrentLayerCommand();
void PasteArrayCommand();

void RegisterClipboardCommands();
