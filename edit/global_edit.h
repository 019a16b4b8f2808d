// The global edit: the change of one object carried over to every object of its kind that matches the
// object's old values as the change dialog's Match By column says; the attributes whose Copy box is
// ticked take the new values, each recorded in the running undo group.
#pragma once

#include "files/pad_types.h"
#include "model/primitives.h"

#include <string>

// "Include Arcs In Global Edit" of the track dialog.
extern bool IncludeArcsInGlobalEdit;

void GlobalEditTracks(const TTrack& Old, const TTrack& New);
void GlobalEditArcs(const TArc& Old, const TArc& New);
void GlobalEditVias(const TVia& Old, const TVia& New);
void GlobalEditFills(const TFill& Old, const TFill& New);
void GlobalEditPads(const TPad& Old, const TPad& New);
void GlobalEditStrings(const TStringPrim& Old, const TStringPrim& New);
// Every entry of the pad-type list, the edited one included; no undo records.
void GlobalEditPadTypes(const TPadType& Old, const TPadType& New);

// ChangeFields.Wildcard trimmed, cut to 20 and a trailing "*" turned into "?" up to 20 characters.
void NormalizeWildcard();
// True for an empty wildcard, else when each of Name's characters equals the wildcard's at its place or
// that one is "?"; a wildcard shorter than Name never matches.
bool WildcardMatches(const std::string& Name);

// A pad's plane code made to fit its layer: on the multi-layer a tagged code becomes the relief code of
// the same plane; on a single layer a relief or direct code becomes the tagged code.
std::uint8_t AdjustPlaneCodeForLayer(std::uint8_t Code, TLayer Layer);
