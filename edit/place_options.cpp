// The Tab procedures of the place commands and the shared XOR painting.
#include "edit/place_options.h"

#include "edit/change_commands.h"
#include "model/board.h"
#include "model/factory.h"
#include "model/session_settings.h"
#include "services/services.h"
#include "view/grid_overlay.h"
#include "view/layer_colors.h"
#include "view/paint_rules.h"
#include "view/pick_loop.h"
#include "view/redraw.h"
#include "view/value_popups.h"

namespace {

// Serves the short interruptions of a place command: editing the track width or snap grid, making
// a layer current, and bracketing XOR drawing. Both option procedures hold a cursor guard for
// their whole body, so the board cursor stays hidden under the popup and returns afterwards only
// if it was showing before.
struct TCursorHidden {
    bool WasShown = IsBoardCursorShown();
    TCursorHidden() { HideBoardCursor(); }
    ~TCursorHidden()
    {
        if (WasShown)
            ShowBoardCursor();
    }
    TCursorHidden(const TCursorHidden&) = delete;
    TCursorHidden& operator=(const TCursorHidden&) = delete;
};

} // namespace

void TrackOptionsProc()
{
    if (!SessionSettings)
        return;
    TCursorHidden Hidden;
    if (SessionSettings->TabPopsDialog && TrackTemplate) {
        TrackTemplate->Layer = GetCurrentLayer();
        TrackTemplate->Width = SessionSettings->TrackWidth;
        ChangeTrack(TrackTemplate);
        SessionSettings->TrackWidth = TrackTemplate->Width;
    } else {
        PopupTrackWidth(SessionSettings->TrackWidth);
    }
    UpdateStatusLine();
}

void SnapGridOptionsProc()
{
    TCursorHidden Hidden;
    // Painters and status text are saved before being cleared and put back after the new grid is
    // set, so the popup runs with neither.
    TOverlayPainterTable Painters;
    SaveOverlayPainters(Painters);
    ClearOverlayPainters();
    const std::string Message = GetStatusMessage();
    ClearStatusMessage();
    double Grid = GetSnapGrid();
    PopupSnapGrid(Grid);
    SetSnapGrid(Grid);
    RestoreOverlayPainters(Painters);
    SetStatusMessage(Message);
}

void MakeLayerCurrentAndVisible(TLayer Layer)
{
    if (Layer < 1 || Layer > MultiLayer)
        return;
    if (!IsLayerVisible(Layer)) {
        SetLayerVisible(Layer, true);
        RefreshBoardWindow();
    }
    SetCurrentLayer(Layer);
    UpdateStatusLine();
}

bool BeginXorPaint(int ColorSlot)
{
    const bool Took = AcquireBoardDC();
    SetDrawMode(dm_Xor);
    SelectLayerColor(ColorSlot);
    return Took;
}

// Releases the board DC only when the matching BeginXorPaint reported taking it, so the flag must
// be passed through unchanged.
void EndXorPaint(bool Took)
{
    if (Took)
        ReleaseBoardDC();
}
