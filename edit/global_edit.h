// The global edit: the change of one object carried over to every object of its kind that matches the
// object's old values as the change dialog's Match By column says; the attributes whose Copy box is
// ticked take the new values, each recorded in the running undo group.
#pragma once

#include "files/pad_types.h"
#include "model/primitives.h"
#include "output/gerber/aperture_table.h"

#include <string>

// "Include Arcs In Global Edit" of the track dialog.
extern bool IncludeArcsInGlobalEdit;

void GlobalEditTracks(const TTrack& Old, const TTrack& New);
void GlobalEditArcs(const TArc& Old, const TArc& New);
void GlobalEditVias(const TVia& Old, const TVia& New);
void GlobalEditFills(const TFill& Old, const TFill& New);
void GlobalEditPads(const TPad& Old, const TPad& New);
void GlobalEditStrings(const TStringPrim& Old, const TStringPrim& New);
// Components: the wildcard on the designator, then Match By; a ticked Pattern or Update gives each match
// the library's footprint. Edited, the component the dialog changed, is passed over.
void GlobalEditComponents(
    const TComponent& Old, const TComponent& New, const std::string& OldComment, const TComponent* Edited = nullptr);
// Every component's designator (comment) string; OldComp and NewComp carry the pattern and the shown
// flags compared and copied.
void GlobalEditDesignators(const TStringPrim& OldStr, const TStringPrim& NewStr, const TComponent& OldComp,
    const TComponent& NewComp, const TComponent* Edited = nullptr);
void GlobalEditComments(const TStringPrim& OldStr, const TStringPrim& NewStr, const TComponent& OldComp,
    const TComponent& NewComp, const TComponent* Edited = nullptr);
// Nets by the wildcard on their names; a copied plane layer or connection moves the net's pads to the
// new plane, each pad's code recorded.
void GlobalEditNets(const TNet& Old, const TNet& New);
// Every entry of the pad-type list, the edited one included; no undo records.
void GlobalEditPadTypes(const TPadType& Old, const TPadType& New);
// Every entry of the aperture list, the edited one included; no undo records.
void GlobalEditApertures(const TAperture& Old, const TAperture& New);

// ChangeFields.Wildcard trimmed, cut to 20 and a trailing "*" turned into "?" up to 20 characters.
void NormalizeWildcard();
// True for an empty wildcard, else when each of Name's characters equals the wildcard's at its place or
// that one is "?"; a wildcard shorter than Name never matches.
bool WildcardMatches(const std::string& Name);

// A pad's plane code made to fit its layer: on the multi-layer a tagged code becomes the relief code of
// the same plane; on a single layer a relief or direct code becomes the tagged code.
std::uint8_t AdjustPlaneCodeForLayer(std::uint8_t Code, TLayer Layer);
