// Deletes, without interaction or redraw, every primitive of one kind that a test accepts: each is
// unlinked and its deletion recorded in the open undo group. The caller redraws and marks the board
// modified.
#pragma once

#include "model/primitives.h"

void DeleteTracksMatching(TFunctionRef<bool(TTrack*)> Test);
void DeleteViasMatching(TFunctionRef<bool(TVia*)> Test);
void DeletePadsMatching(TFunctionRef<bool(TPad*)> Test);
void DeleteFillsMatching(TFunctionRef<bool(TFill*)> Test);
void DeleteArcsMatching(TFunctionRef<bool(TArc*)> Test);
void DeleteStringsMatching(TFunctionRef<bool(TStringPrim*)> Test);
