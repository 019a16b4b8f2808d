// The Delete commands: one primitive or component at a time, picked again and again or taken at the
// last pick point, each deletion its own undo step; and the silent deletes of every primitive of a kind
// that a test accepts.
#pragma once

#include "edit/point_input.h"
#include "model/primitives.h"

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

// Takes the component's pads out of their nets, with the connections that end on it (unrouted first)
// and nets left without connections; every removal is recorded.
void RemoveComponentFromNets(TComponent* Comp);
// Deletes the tracks, vias and arcs routed for the connection, recording each.
void UnrouteConnection(TConnection* Conn);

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

// Without interaction or redraw; the caller redraws and marks the board modified.
void DeleteTracksMatching(TFunctionRef<bool(TTrack*)> Test);
void DeleteViasMatching(TFunctionRef<bool(TVia*)> Test);
void DeletePadsMatching(TFunctionRef<bool(TPad*)> Test);
void DeleteFillsMatching(TFunctionRef<bool(TFill*)> Test);
void DeleteArcsMatching(TFunctionRef<bool(TArc*)> Test);
void DeleteStringsMatching(TFunctionRef<bool(TStringPrim*)> Test);
void DeleteComponentsMatching(TFunctionRef<bool(TComponent*)> Test);

void RegisterDeleteCommands();
