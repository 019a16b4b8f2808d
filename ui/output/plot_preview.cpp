// The preview of a plot run in the board window.
#include "ui/output/plot_preview.h"

#include "model/board.h"
#include "platform/gdi.h"
#include "platform/window.h"
#include "services/services.h"
#include "view/drawing_layer.h"
#include "view/layer_colors.h"
#include "view/paint_rules.h"
#include "view/redraw.h"
#include "view/view_transform.h"

TPlotPreview::TPlotPreview(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
    : ViewX1(GetBoardViewX1())
    , ViewY1(GetBoardViewY1())
    , ViewX2(GetBoardViewX2())
    , ViewY2(GetBoardViewY2())
    , CenterX(GetBoardViewCenterX())
    , CenterY(GetBoardViewCenterY())
    , Zoom(GetBoardZoom())
{
    ZoomToRect(X1, Y1, X2, Y2);
    Window = static_cast<HWindow>(GetBoardWindow());
    if (!Window)
        return;
    if (AcquireBoardDC())
        Context = GetDrawingContext();
    ClearBoardWindow();
    // Whatever waited to be painted (under the dialog that started the run) would draw the board over
    // the preview at the film's scale.
    ValidateRect(Window, nullptr);
}

TPlotPreview::~TPlotPreview()
{
    // A paint inside the run puts its own context in and takes it out again, ours with it.
    if (Context && GetDrawingContext() == Context)
        ReleaseBoardDC();
    else if (Context)
        ReleaseDC(Window, Context);
    SetBoardViewArea(ViewX1, ViewY1, ViewX2, ViewY2);
    SetBoardViewCenterX(CenterX);
    SetBoardViewCenterY(CenterY);
    SetBoardZoom(Zoom);
    RefreshBoardWindow();
}
