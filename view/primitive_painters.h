// The painters of tracks, arcs, fills, strings and connections in a drawing mode.
#pragma once

#include "model/primitives.h"
#include "view/layer_colors.h"

#include <string>

void PaintTrack(TTrack* Track, TDrawMode Mode);
void PaintArc(TArc* Arc, TDrawMode Mode);
void PaintFill(TFill* Fill, TDrawMode Mode);
void PaintString(TStringPrim* String, TDrawMode Mode);
void PaintConnection(TConnection* Connection, TDrawMode Mode);

// The fast track path of the layer pass at low zoom: no culling, in the mode and colour already set;
// error-marked, selected and hidden tracks are left to PaintTrack.
void PaintTrackFast(TTrack* Track);
void PaintTrackOutlineFast(TTrack* Track);
// PaintTrack in dm_Normal for an error-marked or selected track, else nothing.
void PaintHighlightedTrack(TTrack* Track);

// The expansion of special strings, installed by the output subsystem; without it a string shows its
// own text. Either way at most 80 characters are drawn.
extern std::string (*SpecialStringExpander)(const std::string& Text, TLayer Layer);
