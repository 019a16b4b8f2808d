// Polygon plane records and the work of the plane commands below the dialogs and picks: making a
// plane from an entered outline and pouring it, repouring one with its options, deleting one with
// its copper, and the keep-clear outlines of Convert Selected Outline.
#pragma once

#include "model/primitives.h"
#include "pour/pour_state.h"

#include <string>
#include <vector>

// The plane options dialog for a repour: edits the board's polygon setup, true on OK. Nil (headless)
// keeps the setup as it is and goes on.
struct TPourHooks {
    bool (*EditPlaneOptions)() = nullptr;
};
extern TPourHooks PourHooks;

// The most points an outline holds, the closing one included.
constexpr int OutlinePointMax = PolygonMaxVertices - 1;

// What a repour came to.
enum class TRepourResult { Poured, Cancelled, BadSettings, Aborted };

// From the polygon setup, PourNet and the outline in the work area; inserted and recorded. Nil when
// memory ran out.
TPolygon* CreatePolygonRecord();
// A new plane on the outline (closed, with its edge arcs, which the plane then owns), poured in the group
// "Place Polygon " and the net's name. Nil when the outline has fewer than 3 points or more than the
// limit, or the polygon setup's grid or track width is not positive.
TPolygon* PlacePolygonPlane(const std::vector<TOutlinePoint>& Outline, const std::vector<TArc*>& EdgeArcs);
// The plane's copper off the board, each piece recorded as deleted; the plane becomes current.
void DeletePolygonPrimitives(TPolygon* Polygon);
void SetPolygonArcsLayer(TPolygon* Polygon, TLayer Layer);
// The options dialog (PourHooks), then the old copper deleted and the plane poured again with the options
// it now has. The options, net and layer changes are recorded, so that undo restores them with the copper.
TRepourResult ChangeAndRepourPolygon(TPolygon* Polygon, bool Refresh);
TRepourResult RepourPolygon(TPolygon* Polygon);
TRepourResult RepourPastedPolygon(TPolygon* Polygon);
// In the groups "Repour Polygon " and "Delete Polygon " with the net's name.
TRepourResult RepourPolygonWithUndo(TPolygon* Polygon);
void DeletePolygonWithUndo(TPolygon* Polygon);
// The selection's keep-clear outlines in the session's track width on the current layer, in the group
// "Pour Polygon"; what was selected is selected again afterwards.
void ConvertSelectionToOutline();
// The text a plane whose grid or track width is not positive is refused with.
std::string BadPlaneSettingsText();
std::string PolygonNetName(const TPolygon* Polygon);
