// What every primitive painter shares: repaint poll, context on demand, highlight colours, gates.
#pragma once

#include "model/primitives.h"
#include "model/session_settings.h"

#include <cstdint>

// Every primitive painter calls this before it draws; the renderer installs its interruption poll
// (which looks at the queue on every 51st call) in RepaintPollHook. Without a hook nothing happens.
extern void (*RepaintPollHook)();
inline void CallRepaintPoll()
{
    if (RepaintPollHook)
        RepaintPollHook();
}

// A sum of record values (a size grown by a clearance, say) kept inside the coordinate range, so corrupt
// values from a file cannot overflow.
inline TCoord ClampCoord(std::int64_t V)
{
    return static_cast<TCoord>(V < -2'000'000'000 ? -2'000'000'000 : V > 2'000'000'000 ? 2'000'000'000 : V);
}

// Takes the board window's context when the drawing layer holds none (outside a paint) and answers true;
// false when a context is already held. ReleaseBoardDC only after a true answer.
bool AcquireBoardDC();
void ReleaseBoardDC();

// The selection and error colours, or the background colour while erasing.
void SelectSelectionColor();
void SelectDrcErrorColor();

bool IsAnyPlaneVisible();
// Error-marked: the status word carries ps_DrcError and slot 37 is visible.
bool IsPrimitiveDrcMarkVisible(const TPrimitive* P);
bool IsTrackDrcMarkVisible(const TTrack* T);
bool IsPadDrcMarkVisible(const TPad* P);
bool IsViaDrcMarkVisible(const TVia* V);
bool IsFillDrcMarkVisible(const TFill* F);
bool IsArcDrcMarkVisible(const TArc* A);
bool IsStringDrcMarkVisible(const TStringPrim* S);

// The display mode of a kind, or the polygon mode for a record a polygon owns; Final without settings.
TDisplayMode DisplayModeOf(TDisplayMode KindMode, const TPolygon* Owner);
TDisplayMode SessionDisplayMode(TDisplayMode TSessionSettings::*Field);
