// The polygon plane commands.
#include "ui/pour/polygon_commands.h"

#include "edit/point_input.h"
#include "edit/polygon_outline.h"
#include "model/board.h"
#include "model/factory.h"
#include "model/undo_journal.h"
#include "pour/polygon_planes.h"
#include "pour/tracks_to_fills.h"
#include "services/services.h"
#include "ui/pour/move_polygon.h"
#include "ui/pour/plane_dialogs.h"
#include "ui/pour/vertex_editor.h"
#include "uikit/command_dispatch.h"
#include "view/redraw.h"

#include <vector>

namespace {

// Connects the plane command numbers with the code that carries them out. Registration fills the
// dispatch table and gives the pour its options dialog through a hook; the handlers here then
// gather an outline or loop over picked polygons, and leave the copper to the pour and undo
// functions. In both loops a pick that finds no polygon beeps and the loop goes on, until
// PickPolygon answers false.
void PlacePlaneFromOutline()
{
    TOutlineVertices Vertices;
    TOutlineArcs Arcs {};
    std::int16_t Count = 0;
    if (!EnterPolygonOutline(Vertices, Arcs, Count))
        return;
    std::vector<TOutlinePoint> Points;
    std::vector<TArc*> EdgeArcs;
    // Outline points count from 1. An arc is filed with the point that ends its edge: with four
    // points, Arcs[1] to Arcs[3] go to points 2 to 4, and point 1 gets none.
    for (int I = 1; I <= Count; ++I) {
        Points.push_back({ Vertices[std::size_t(I)].X, Vertices[std::size_t(I)].Y });
        EdgeArcs.push_back(I > 1 ? Arcs[std::size_t(I - 1)] : nullptr);
    }
    // On failure the arcs still belong to this function and are freed here; after a success they
    // must not be.
    if (!PlacePolygonPlane(Points, EdgeArcs))
        for (TArc* A : EdgeArcs)
            FreeArc(A);
    RefreshBoardWindow();
}

void RepourPickedPolygons()
{
    while (PickPolygon()) {
        if (TPolygon* P = PickCursor.Polygon)
            RepourPolygonWithUndo(P);
        else
            Beep();
        MarkBoardModified();
    }
}

void DeletePickedPolygons()
{
    // Opened once, before the first pick, and not again for each polygon.
    BeginUndoGroup("Delete Polygons");
    while (PickPolygon()) {
        if (TPolygon* P = PickCursor.Polygon) {
            DeletePolygonWithUndo(P);
            RefreshBoardWindow();
        } else
            Beep();
        MarkBoardModified();
    }
}

} // namespace

void RegisterPolygonCommands()
{
    PourHooks.EditPlaneOptions = ExecutePlaneOptionsDialog;
    SetCommandHandler(PlacePolygonPlaneDialogCommand, [](TMainFrame*) { ExecutePlacePlaneDialog(); });
    SetCommandHandler(PlacePolygonPlaneCommand, [](TMainFrame*) { PlacePlaneFromOutline(); });
    SetCommandHandler(RepourPolygonCommand, [](TMainFrame*) { RepourPickedPolygons(); });
    SetCommandHandler(DeletePolygonCommand, [](TMainFrame*) { DeletePickedPolygons(); });
    SetCommandHandler(ConvertSelectionToOutlineCommand, [](TMainFrame*) { ConvertSelectionToOutline(); });
    SetCommandHandler(PlaneOptionsCommand, [](TMainFrame*) { ExecutePlaneOptionsDialog(); });
    SetCommandHandler(TracksToFillsCommandNumber, [](TMainFrame*) { TracksToFillsCommand(); });
    RegisterMovePolygonCommand();
    RegisterVertexEditorCommand();
}
