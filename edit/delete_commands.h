// The Delete commands: one primitive or component at a time, picked again and again or taken at the
// last pick point, each deletion its own undo step; and the silent deletes of every primitive of a kind
// that a test accepts.
#pragma once

#include "edit/point_input.h"
#include "model/delete_matching.h"
#include "model/primitives.h"
#include "netlist/unroute.h"

// Each asks "Confirm Delete Item" when the preference is on, refuses primitives of a component whose
// primitives are locked, and records the deletion in a group of its own.
void DeleteTrackConfirmed(TTrack* Track);
void DeleteViaConfirmed(TVia* Via);
void DeletePadConfirmed(TPad* Pad);
void DeleteFillConfirmed(TFill* Fill);
void DeleteArcConfirmed(TArc* Arc);
// A component's designator or comment is hidden rather than deleted.
void DeleteStringConfirmed(TStringPrim* Str);
void DeleteComponentConfirmed(TComponent* Comp);
void DeleteItemOfKind(TPickKind Kind);

void DeleteTracksCommand();
void DeleteViasCommand();
void DeletePadsCommand();
void DeleteFillsCommand();
void DeleteStringsCommand();
void DeleteArcsCommand();
void DeleteComponentsCommand();
void DeleteItemAtPick();
void DeleteItemsCommand();
bool PickItemToDelete(TPickKind& Kind);

void RegisterDeleteCommands();
