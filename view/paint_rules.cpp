// The rules every primitive painter shares.
#include "view/paint_rules.h"

#include "model/board.h"
#include "model/status_word.h"
#include "platform/gdi.h"
#include "view/drawing_layer.h"
#include "view/layer_colors.h"

// Supplies the painters with a board window context outside a paint, highlight colours that turn
// into the background colour while erasing, and the tests for error marks and display modes. The
// mark test for each kind of primitive passes through one shared check, so a change there reaches
// them all.
void (*RepaintPollHook)() = nullptr;

namespace {
HWindow BoardDCWindow = 0;
}

bool AcquireBoardDC()
{
    if (HasDrawingContext())
        return false;
    // Kept because ReleaseDC needs the same window that GetDC was given.
    BoardDCWindow = static_cast<HWindow>(GetBoardWindow());
    HDc Context = GetDC(BoardDCWindow);
    if (!Context)
        return false;
    InstallDrawingContext(Context);
    InvalidateDrawCache();
    return true;
}

void ReleaseBoardDC()
{
    // Fetched before the drawing layer lets go of it, since the handle is still needed for
    // ReleaseDC.
    HDc Context = GetDrawingContext();
    RemoveDrawingContext();
    if (Context)
        ReleaseDC(BoardDCWindow, Context);
    BoardDCWindow = 0;
    InvalidateDrawCache();
}

void SelectSelectionColor()
{
    SelectLayerColor(GetDrawMode() == dm_Erase ? BackgroundSlot : SelectionSlot);
}

void SelectDrcErrorColor()
{
    SelectLayerColor(GetDrawMode() == dm_Erase ? BackgroundSlot : DrcErrorSlot);
}

bool IsAnyPlaneVisible()
{
    return IsAnyLayerVisible(FirstPlaneLayer, LastPlaneLayer);
}

bool IsPrimitiveDrcMarkVisible(const TPrimitive* P)
{
    return TestStatusBits(P, ps_DrcError) && IsLayerVisible(DrcErrorSlot);
}

bool IsTrackDrcMarkVisible(const TTrack* T)
{
    return IsPrimitiveDrcMarkVisible(T);
}

bool IsPadDrcMarkVisible(const TPad* P)
{
    return IsPrimitiveDrcMarkVisible(P);
}

bool IsViaDrcMarkVisible(const TVia* V)
{
    return IsPrimitiveDrcMarkVisible(V);
}

bool IsFillDrcMarkVisible(const TFill* F)
{
    return IsPrimitiveDrcMarkVisible(F);
}

bool IsArcDrcMarkVisible(const TArc* A)
{
    return IsPrimitiveDrcMarkVisible(A);
}

bool IsStringDrcMarkVisible(const TStringPrim* S)
{
    return IsPrimitiveDrcMarkVisible(S);
}

TDisplayMode SessionDisplayMode(TDisplayMode TSessionSettings::*Field)
{
    return SessionSettings ? SessionSettings->*Field : dm_Final;
}

TDisplayMode DisplayModeOf(TDisplayMode KindMode, const TPolygon* Owner)
{
    // Ownership outranks the kind: a track that a polygon owns follows the polygon mode, whatever
    // KindMode says.
    return Owner ? SessionDisplayMode(&TSessionSettings::PolygonDisplayMode) : KindMode;
}
