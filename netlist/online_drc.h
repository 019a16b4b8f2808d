// The online rule check: each edited primitive checked against the clearance rules as it lands, the
// offenders marked with undo and redrawn, the re-check of marked primitives, Clearance Check over the
// whole board and Reset DRC Error Markers.
#pragma once

#include "model/primitives.h"

// Set while one guarded entry point runs; an entry called meanwhile returns at once.
extern bool OnlineCheckRunning;
// Limit of the re-check of marked primitives.
extern bool RecheckAreaOn;
extern TCoord RecheckAreaX1, RecheckAreaY1, RecheckAreaX2, RecheckAreaY2;

void InitOnlineDrc();

// Guarded entry points: nothing while "Online DRC" is off.
void CheckTrackOnline(TTrack* Track);
void CheckViaOnline(TVia* Via);
void CheckPadOnline(TPad* Pad);
void CheckFillOnline(TFill* Fill);
void CheckArcOnline(TArc* Arc);
void CheckStringOnline(TStringPrim* Str);
void CheckComponentOnline(TComponent* Comp);
// The same, re-checking the marked primitives first (the moved object may have freed them).
void CheckPrimitiveOnline(TVia* Via);
void CheckPadOnlineAndRecheck(TPad* Pad);
void CheckFillOnlineAndRecheck(TFill* Fill);
void CheckArcOnlineAndRecheck(TArc* Arc);
void CheckStringOnlineAndRecheck(TStringPrim* Str);
void CheckComponentOnlineAndRecheck(TComponent* Comp);

// Re-checks every marked primitive of the board, or of the area grown by the re-check margin.
void RunOnlineDrc();
void RunOnlineDrcInArea(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2);
// Twice the largest clearance of the design rules.
TCoord GetRecheckMargin();

// With "Online DRC" on, asks whether the whole board is to be checked, and checks it on Yes.
void OfferClearanceCheck();
// Command 66.
void RunClearanceCheck();
// Command 271.
void ResetDrcErrorMarkers();

// Every marked primitive, free or owned, hidden, unmarked without undo and shown; then
// ClearIndexesAndGroups.
void ClearDrcMarkersAndRedraw();
// Record Index and Group of every primitive, free and owned, set to 0.
void ClearIndexesAndGroups();
