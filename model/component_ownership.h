// Component ownership links and the recomputation of component rotations from
// the component libraries.
#pragma once

#include "model/primitives.h"

#include <string>

// What the recalculation needs of the libraries, the undo journal and the view.
// Null entries: no library holds any pattern, nothing is recorded, nothing redrawn,
// and selection marks are set directly.
struct TOwnershipHooks {
    // The pattern's primitives by kind when an open library holds it.
    bool (*FindLibraryComponent)(TVia*& Vias, TPad*& Pads, TTrack*& Tracks, TFill*& Fills, TArc*& Arcs,
        TStringPrim*& Strings, const std::string& Name)
        = nullptr;
    void (*BeginUndoGroup)(const std::string& Name) = nullptr;
    void (*RecordSelection)(int Kind, TRecordLinks* Object) = nullptr;
    void (*RecordDeselection)(int Kind, TRecordLinks* Object) = nullptr;
    // A component's rotation about to change from Old to New, for the open undo group.
    void (*RecordComponentRotation)(TComponent* C, double Old, double New) = nullptr;
    void (*SelectComponentAndPrimitives)(TComponent* C) = nullptr;
    void (*DeselectComponentAndPrimitives)(TComponent* C) = nullptr;
    void (*RefreshBoardWindow)() = nullptr;
};
extern TOwnershipHooks OwnershipHooks;

// Set during a recalculation for each component whose pattern had no usable match.
extern bool RotationsUnmatched;

void SetComponentOwnership(TComponent* C);
void RebuildOwnerLinks();
// -99 when either pad is missing.
double AngleBetweenPads(const TPad* PadA, const TPad* PadB, bool Flip);
TPad* FindPadByDesignator(TPad* PadList, const std::string& Designator);
bool IsPadDesignatorUnique(TPad* PadList, const std::string& Designator);
void RecalculateComponentRotation(TComponent* C);
void RecalculateAllRotations();
// Command 255.
void RecalculateSelectedRotations();
