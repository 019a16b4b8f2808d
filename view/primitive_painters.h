// The painters of tracks, arcs, fills, strings and connections in a drawing mode.
#pragma once

#include "model/primitives.h"
#include "model/session_settings.h"
#include "view/layer_colors.h"

#include <cstdint>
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

// What the layer pass works out once for all tracks of its layer: whether the layer shows, the display
// modes, the draft threshold and the paint rectangle.
struct TTrackPass {
    TLayer Layer = 0;
    bool LayerVisible = false;
    bool DrcMarksVisible = false;
    TDisplayMode FreeMode = dm_Final, PolygonMode = dm_Final;
    TCoord DraftThreshold = 0;
    std::int64_t PaintX1 = 0, PaintY1 = 0, PaintX2 = 0, PaintY2 = 0;
    // The fast path's cull: how far beyond its own box and width a track's pixels may reach at most.
    std::int64_t FastMargin = 0;
    // The same for any track of the pass, an error mark's clearance ring included: tracks whose line
    // stays farther than this plus their width from the paint rectangle draw nothing in it.
    TCoord WalkMargin = 0;
};
TTrackPass BeginTrackPass(TLayer Layer);
// PaintTrack(Track, dm_Normal) for a track of the pass's layer: a plain track is drawn without looking
// up again what the pass holds; any other goes through PaintTrack.
void PaintPassTrack(const TTrackPass& Pass, TTrack* Track);
// PaintTrackFast for a track of the pass's layer that the caller has found neither error-marked nor
// selected, with the display modes the pass holds.
void PaintPassTrackFast(const TTrackPass& Pass, TTrack* Track);
// Whether any pixel the fast path would draw for Track can lie in the paint rectangle.
bool TrackReachesPaint(const TTrackPass& Pass, const TTrack* Track);

// The expansion of special strings, installed by the output subsystem; without it a string shows its
// own text. Either way at most 80 characters are drawn.
extern std::string (*SpecialStringExpander)(const std::string& Text, TLayer Layer);
