// Point input and picking: the prompted point loop, the remembered pick record, the hit test of each
// kind, the searches at a point with their layer order, and the prompted picks the editing commands use.
#pragma once

#include "model/area_cursor.h"
#include "model/primitives.h"

#include <cstdint>
#include <string>

// What FindPrimitiveAtPick found.
using TPickKind = std::int16_t;
constexpr TPickKind pk_Nothing = 0;
constexpr TPickKind pk_Track = 1;
constexpr TPickKind pk_Fill = 2;
constexpr TPickKind pk_Pad = 3;
constexpr TPickKind pk_Via = 4;
constexpr TPickKind pk_TrackMiddle = 5;
constexpr TPickKind pk_String = 6;
constexpr TPickKind pk_Arc = 7;
constexpr TPickKind pk_Component = 8;

using TAlignmentKind = std::int16_t;
constexpr TAlignmentKind al_Top = 1;
constexpr TAlignmentKind al_Bottom = 2;
constexpr TAlignmentKind al_Left = 3;
constexpr TAlignmentKind al_Right = 4;
constexpr TAlignmentKind al_Horizontal = 5;
constexpr TAlignmentKind al_Vertical = 6;

constexpr int PickCandidatesMax = 32;

// The layer the running hit tests accept (MultiLayer: any).
extern TLayer PickLayer;
// After a search, the primitive found of each kind (nil for none).
extern TAreaCursor PickCursor;
extern TComponent* PickCandidates[PickCandidatesMax];
extern std::int16_t PickCandidateCount;
extern bool AlignmentKeysOn;
extern TAlignmentKind AlignmentKind;

using TOptionsProc = void (*)();

// Prompts in the status line and runs the pick loop until accept or cancel; Tab runs OptionsProc.
// LastPickX, LastPickY get the cursor location. True on accept.
bool InputPoint(TOptionsProc OptionsProc, const std::string& Prompt);

// Hit tests against the search point.
void SetPickPoint(TCoord X, TCoord Y);
bool IsPointOnTrackExactly(const TTrack* Track);
bool IsPointNearTrack(const TTrack* Track);
bool IsPointOnPad(const TPad* Pad);
bool IsPointOnVia(const TVia* Via);
bool IsPointInFill(const TFill* Fill);
bool IsPointOnArc(const TArc* Arc);
bool IsPointInString(const TStringPrim* Str);
bool IsPickPointInComponent(const TComponent* Comp);
// The component whose designator or comment the string is; nil for any other string.
TComponent* ComponentOfText(const TStringPrim* Str);

// Searches at a point; the result is left in PickCursor.
void FindTrackAtPoint(TCoord X, TCoord Y);
void FindTrackAtPointOnLayer(TCoord X, TCoord Y);
void FindTrackNearPoint(TCoord X, TCoord Y);
void FindTrackOnPoint(TCoord X, TCoord Y);
void FindTrackAtPointThroughVia(TCoord X, TCoord Y, bool ThroughVia);
void FindPadAtPoint(TCoord X, TCoord Y);
void FindPadAtPointOnLayer(TCoord X, TCoord Y);
void FindComponentPadAtPoint(TCoord X, TCoord Y);
void FindAnyPadAtPoint(TCoord X, TCoord Y);
void FindViaAtPoint(TCoord X, TCoord Y);
void FindViaAtPointOnLayer(TCoord X, TCoord Y);
void FindFillAtPoint(TCoord X, TCoord Y);
void FindFillAtPointOnLayer(TCoord X, TCoord Y);
void FindArcAtPoint(TCoord X, TCoord Y);
void FindArcAtPointOnLayer(TCoord X, TCoord Y);
void FindStringAtPoint(TCoord X, TCoord Y);
void FindTextAtPoint(TCoord X, TCoord Y);
void FindPolygonAtPoint(TCoord X, TCoord Y);
void FindComponentAtPoint(TCoord X, TCoord Y);

// The same at (LastPickX, LastPickY).
void FindTrackAtPick();
void FindTrackAtPickThroughVia(bool ThroughVia);
void FindPadAtPick();
void FindAnyPadAtPick();
void FindViaAtPick();
void FindArcAtPick();
void FindFillAtPick();
void FindStringAtPick();
void FindTextAtPick();
void FindComponentAtPick();

// Prompted picks: true when the point was accepted, whatever was found; nothing found beeps.
bool PickTrack();
bool PickTrackNoViaSearch();
bool PickVia();
bool PickPadWithBeep();
bool PickFill();
bool PickArc();
bool PickString();
bool PickText();
bool PickPolygon();
// No beep; an empty prompt asks "Select Pad".
bool PickPad(const std::string& Prompt);
bool PickComponentWithPrompt(const std::string& Prompt);
bool PickComponent();
bool PickMasterComponent();
bool PickComponentToAlign();
bool PickConnection(TNet*& Net, TConnection*& Conn);
bool PickNet(TNet*& Net);

// The nearest shown, unrouted connection within 20 pixels of the pick point.
void FindNearestConnection(TNet*& Net, TConnection*& Conn);
// The first kind under the pick point (Mode 0 change, 1 select, 2 move and delete).
void FindPrimitiveAtPick(TPickKind& Kind, int Mode);
TNet* GetNetAtPick(bool AtPickPoint);
// The distance from the pick point to the nearest edge of the component's extent box.
TCoord DistanceToComponentOutline(const TComponent* Comp);

// Click to Identify (command 205).
void IdentifyCommand();
void RegisterPointInputCommands();
