// The change commands: one object at a time is edited in its change dialog, every attribute that changed
// is recorded in the undo journal, and "Change All Matched" carries the change over to the objects that
// match (edit/global_edit.h).
#pragma once

#include "edit/point_input.h"
#include "files/pad_types.h"
#include "model/primitives.h"
#include "output/gerber/aperture_table.h"

// Each changes one object; nil does nothing. A placement template is edited in place and never
// inserted into the board.
void ChangeTrack(TTrack* Track);
void ChangeVia(TVia* Via);
void ChangeArc(TArc* Arc);
void ChangeFill(TFill* Fill);
void ChangeString(TStringPrim* Str);
void ChangePad(TPad* Pad);
// Texts, side, position, rotation, locks, selection and a new pattern from the open libraries.
void ChangeComponent(TComponent* Comp);
// Gives the component the library's footprint of Pattern: each pin keeps its net on the pad of the same
// designator. Comp becomes the new record. A pattern not found sets PatternReplaceFailed, which stops
// later replacements until the next change of a component clears it.
void ReplaceComponentPattern(TComponent*& Comp, const std::string& Pattern, bool Single);
extern bool PatternReplaceFailed;
// A net's name, routing widths, priority, topology, class, plane layer and connection and end nodes;
// the plane itself is not re-poured here.
void ChangeNetAttributes(TNet* Net);
// Puts a net on Layer (23..26 a plane, 34 none) with Connection (0 none, 1 relief, 2 direct): its pads
// leave the old plane and take the new plane's codes; the net's layer and connection and every pad's
// code are recorded as they change.
void MoveNetToPlane(TNet* Net, TLayer Layer, std::uint8_t Connection);
// One entry of the pad-type list; no undo records.
void ChangePadTypeEntry(TPadType& Entry);
// One entry of the aperture list; no undo records.
void ChangeApertureEntry(TAperture& Entry);

// What Tab runs inside the place commands with "Tab Pops Dialog" on: the change dialog of the kind
// (pk_Track, pk_Arc, pk_Fill, pk_Pad, pk_Via or pk_String) on its placement template, pointed at
// through PickCursor. The template is never inserted into the board and its edit is not recorded.
void ChangePlacementTemplate(TPickKind Kind);

// Selects or de-selects a component with its strings and primitives, without records.
void MarkComponentSelection(TComponent* Comp, bool Selected);
// Turns a component to NewRotation about the middle of its box, recorded; ResetOnly changes only the
// stored angle.
void RotateComponentTo(TComponent* Comp, double NewRotation, bool ResetOnly);

// Edit/Change: Arc 50, Component 51, Fill 52, Pad 53, String 62, Track 64, Via 65 (pick, change, pick again); at the
// cursor 54, 55, 56, 57, 58, 60, 61; the item at the cursor 59 (also the board's double click); Change Items
// 63; the Pad Types dialog 228.
void RegisterChangeCommands();
