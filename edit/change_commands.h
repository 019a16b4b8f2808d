// The change commands: one object at a time is edited in its change dialog, every attribute that changed
// is recorded in the undo journal, and "Change All Matched" carries the change over to the objects that
// match (edit/global_edit.h).
#pragma once

#include "files/pad_types.h"
#include "model/primitives.h"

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
// One entry of the pad-type list; no undo records.
void ChangePadTypeEntry(TPadType& Entry);

// Edit/Change: Arc 50, Component 51, Fill 52, Pad 53, String 62, Track 64, Via 65 (pick, change, pick again); at the
// cursor 54, 55, 56, 57, 58, 60, 61; the item at the cursor 59 (also the board's double click); Change Items
// 63; the Pad Types dialog 228.
void RegisterChangeCommands();
