// Undo and Redo through the frame: every change kind goes back and forth to the very board it came
// from, the redo fold keeps every state reachable, and the Edit menu names the groups.
#include "tests/edit/board_dump.h"
#include "tests/shell/frame_fixture.h"
#include "tests/support/board_invariants.h"

#include "edit/undo_redo.h"
#include "model/containers.h"
#include "model/edit_transform.h"
#include "model/extents.h"
#include "model/factory.h"
#include "model/primitive_access.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "netlist/unroute.h"
#include "platform/gdi.h"
#include "platform/menu.h"
#include "shell/menu_state.h"
#include "view/redraw.h"
#include "view/view_transform.h"

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A small board holding one record of every kind, all of them reachable from its containers.
struct TFixtureBoard {
    TTrack* Track = nullptr;
    TVia* Via = nullptr;
    TPad* Pad = nullptr;
    TArc* Arc = nullptr;
    TFill* Fill = nullptr;
    TStringPrim* String = nullptr;
    TPolygon* Polygon = nullptr;
    TComponent* Comp = nullptr;
    // Comp owns this pad, while Pad above is a free one; the net joins the two.
    TPad* CompPad = nullptr;
    TNet* Net = nullptr;
    TNode* Node1 = nullptr;
    TNode* Node2 = nullptr;
    TConnection* Conn = nullptr;
};

// Free primitives come first, then the component with its two strings and a pad, then the net,
// because the net's nodes and connection point at pads that must already exist. The result holds
// pointers to the live records, so the change cases edit the board itself through them.
TFixtureBoard MakeFixtureBoard()
{
    TFixtureBoard B;
    TTrack T;
    T.X1 = 1'000'000, T.Y1 = 1'000'000, T.X2 = 3'000'000, T.Y2 = 1'000'000, T.Width = 100'000;
    B.Track = AddTrack(T);
    TVia V;
    V.X = 5'000'000, V.Y = 5'000'000, V.Diameter = 500'000, V.HoleSize = 280'000;
    B.Via = AddVia(V);
    TPad P;
    P.Layer = MultiLayer, P.X = 2'000'000, P.Y = 4'000'000, P.TopXSize = P.TopYSize = 600'000;
    P.MidXSize = P.MidYSize = P.BottomXSize = P.BottomYSize = 600'000, P.HoleSize = 300'000, P.Designator = "1";
    B.Pad = AddPad(P);
    TArc A;
    A.CenterX = 6'000'000, A.CenterY = 2'000'000, A.Radius = 500'000, A.StartAngle = 0, A.EndAngle = 90,
    A.Width = 100'000;
    B.Arc = AddArc(A);
    TFill F;
    F.X1 = 7'000'000, F.Y1 = 7'000'000, F.X2 = 8'000'000, F.Y2 = 7'600'000;
    B.Fill = AddFill(F);
    TStringPrim S;
    S.Layer = TopOverlayLayer, S.X = 1'000'000, S.Y = 8'000'000, S.Height = 600'000, S.Text = "LABEL";
    B.String = AddString(S);
    // The polygon is filled in place: its layer, vertices and extents are set before InsertPolygon
    // puts it on the board.
    AllocPolygonRecord(B.Polygon);
    // VertexCount is 3 but four vertices are written: index 3 repeats index 0 to close the
    // outline. Code that moves the polygon has to run to index VertexCount inclusive, as the
    // MovedPolygon case does.
    B.Polygon->Layer = TopLayer, B.Polygon->VertexCount = 3;
    B.Polygon->Vertices[0] = { 9'000'000, 1'000'000 }, B.Polygon->Vertices[1] = { 9'800'000, 1'000'000 };
    B.Polygon->Vertices[2] = { 9'800'000, 1'800'000 }, B.Polygon->Vertices[3] = { 9'000'000, 1'000'000 };
    UpdatePolygonExtents(B.Polygon);
    InsertPolygon(B.Polygon);

    TComponent C;
    C.RefX = 4'000'000, C.RefY = 6'000'000, C.Pattern = "DIP2", C.DesignatorShown = 1, C.CommentShown = 1;
    B.Comp = AddComponent(C);
    // Copied from the free string, so the overlay layer and the height of 600'000 carry over. The
    // comment text is then put at Y 7'600'000, one text height above the designator at 7'000'000.
    TStringPrim D = S;
    D.Text = "U1", D.X = 4'000'000, D.Y = 7'000'000, D.Component = B.Comp;
    // The two texts are made with NewString and held by the component's own pointers, where the
    // free label above went in through AddString.
    B.Comp->DesignatorString = NewString(D);
    D.Text = "DIP2", D.Y = 7'600'000;
    B.Comp->CommentString = NewString(D);
    TPad CP = P;
    CP.X = 4'000'000, CP.Y = 6'000'000, CP.Designator = "1", CP.Component = B.Comp;
    B.CompPad = NewPad(CP);
    // A component's pad needs both links: its Component field, set in the template, and its place
    // in the owner's pad list, made here.
    InsertComponentPad(B.CompPad, B.Comp);
    UpdateStringExtents(B.String);
    UpdateStringExtents(B.Comp->DesignatorString);
    UpdateStringExtents(B.Comp->CommentString);
    // Comes after the pad and both strings are in place and measured. The RotatedComponent case
    // takes its centre from the component's X1 to Y2, so stale extents would turn it about the
    // wrong point.
    UpdateComponentExtents(B.Comp);

    B.Net = AddNet();
    B.Net->Name = "GND";
    B.Pad->Net = B.CompPad->Net = B.Net;
    B.Node1 = AddNodeToList(B.Net->NodeList);
    // Node1 stands for a free pad, so its Component stays unset; Node2 names both the pad and its
    // owner. The References case later changes this very field of Node1.
    B.Node1->Pad = B.Pad;
    B.Node2 = AddNodeToList(B.Net->NodeList);
    B.Node2->Pad = B.CompPad, B.Node2->Component = B.Comp;
    B.Conn = AddConnectionToList(B.Net->ConnectionList);
    // The flags are written whole: the connection starts shown and not routed, which the routing
    // cases build on.
    B.Conn->Node1 = B.Node1, B.Conn->Node2 = B.Node2, B.Conn->Flags = cf_Shown;
    return B;
}

// Name serves as the undo group's name and as the trace shown when a check fails. Change must both
// alter the board and record the alteration; Prepare runs before the first dump, so what it does
// is part of the state Undo must return to.
struct TChangeCase {
    const char* Name;
    std::function<void(TFixtureBoard&)> Change;
    // What the board holds before the command, when the fixture lacks it.
    std::function<void(TFixtureBoard&)> Prepare = nullptr;
};

// Each case makes one kind of change as a command would and records it.
std::vector<TChangeCase> ChangeCases()
{
    return {
        { "Inserted",
            [](TFixtureBoard&) {
                TTrack T;
                T.X1 = 9'000'000, T.Y1 = 9'000'000, T.X2 = 9'500'000, T.Y2 = 9'200'000, T.Width = 80'000;
                // One call both links the track and records the insertion, so this case has no
                // separate Record call.
                InsertOrderedTrackWithUndo(NewTrack(T));
            } },
        { "InsertedWithEndsExchanged",
            [](TFixtureBoard&) {
                TTrack T;
                // The upper right point is given first, the reverse of the case above, so an
                // insertion that puts the ends in order has something to exchange. Redo must then
                // give the ends as the insertion left them.
                T.X1 = 9'500'000, T.Y1 = 9'600'000, T.X2 = 9'000'000, T.Y2 = 9'000'000, T.Width = 80'000;
                InsertOrderedTrackWithUndo(NewTrack(T));
            } },
        { "Deleted",
            [](TFixtureBoard& B) {
                // Unlinked but not freed: the journal gets the pointer, and Undo has to link this
                // same record back into the board.
                UnlinkVia(B.Via);
                RecordDeletion(uo_Via, B.Via);
            } },
        { "DeletedComponent",
            [](TFixtureBoard& B) {
                UnlinkComponent(B.Comp);
                RecordDeletion(uo_Component, B.Comp);
            } },
        { "MovedPad",
            [](TFixtureBoard& B) {
                // The recorders take the new value before the old one, here for X and then for Y:
                // 2'050'000 from 2'000'000 and 3'930'000 from 4'000'000. The old values are read
                // from the pad, so the call has to come before the assignment.
                RecordMove(uo_Pad, B.Pad, B.Pad->X + 50'000, B.Pad->X, B.Pad->Y - 70'000, B.Pad->Y);
                B.Pad->X += 50'000, B.Pad->Y -= 70'000;
            } },
        { "MovedTrackAcrossBuckets",
            [](TFixtureBoard& B) {
                // Just the difference of each pair counts: the track stands at Y 1'000'000, yet
                // 4'000'000 and 0 are passed. Redo must bring it to 5'000'000 and Undo back to
                // 1'000'000, not to 0.
                RecordMove(uo_Track, B.Track, 0, 0, 4'000'000, 0);
                // A track is filed by its position, so it leaves its bucket while the old Y still
                // names that bucket and is inserted again once the new Y is set.
                UnlinkTrack(B.Track);
                B.Track->Y1 += 4'000'000, B.Track->Y2 += 4'000'000;
                InsertTrack(B.Track);
            } },
        { "MovedComponent",
            [](TFixtureBoard& B) {
                RecordMove(uo_Component, B.Comp, B.Comp->RefX + 200'000, B.Comp->RefX, B.Comp->RefY, B.Comp->RefY);
                MoveComponentTo(B.Comp, B.Comp->RefX + 200'000, B.Comp->RefY);
            } },
        { "MovedPolygon",
            [](TFixtureBoard& B) {
                RecordMove(uo_Polygon, B.Polygon, 1, 0, 2, 0);
                // Inclusive bound: with VertexCount 3 the closing vertex at index 3 moves too, or
                // the outline would no longer close.
                for (int I = 0; I <= B.Polygon->VertexCount; ++I)
                    B.Polygon->Vertices[I].X += 1, B.Polygon->Vertices[I].Y += 2;
                UpdatePolygonExtents(B.Polygon);
            } },
        { "FirstPointMoved",
            [](TFixtureBoard& B) {
                // Equal new and old Y values mean no shift in Y, so X1 alone changes and the
                // opposite corner stays put.
                RecordFirstPointMove(uo_Fill, B.Fill, B.Fill->X1 - 10, B.Fill->X1, B.Fill->Y1, B.Fill->Y1);
                B.Fill->X1 -= 10;
            } },
        { "SecondPointMoved",
            [](TFixtureBoard& B) {
                RecordSecondPointMove(uo_Track, B.Track, B.Track->X2 + 10, B.Track->X2, B.Track->Y2, B.Track->Y2);
                B.Track->X2 += 10;
            } },
        { "RotatedPad",
            [](TFixtureBoard& B) {
                // Setting the field before recording does no harm here, since the angles are
                // passed as plain numbers and not read from the pad.
                B.Pad->Rotation = 30;
                RecordRotation(uo_Pad, B.Pad, 30, 0, false, false);
            } },
        { "RotatedAndMirroredPad",
            [](TFixtureBoard& B) {
                RecordRotation(uo_Pad, B.Pad, 90, 0, true, false);
                // Mirroring reflects the turned angle: the old 0 plus 90 gives 90, and 180 - 90
                // leaves 90. The replay has to reach the same value from the angle and the mirror
                // flag.
                B.Pad->Rotation = 180 - (0 + 90);
            } },
        { "RotatedArc",
            [](TFixtureBoard& B) {
                RecordRotation(uo_Arc, B.Arc, 90, 0, false, false);
                B.Arc->StartAngle = 90, B.Arc->EndAngle = 180;
                // The end points are derived from the centre, radius and angles, so they are
                // worked out again after each change to one of these.
                UpdateArcEndPoints(B.Arc);
            } },
        { "RotatedComponent",
            [](TFixtureBoard& B) {
                TComponent* C = B.Comp;
                RecordRotation(uo_Component, C, 90, 0, false, false);
                // RecordRotation is given no centre, so the replay must find it from the
                // component. The case has to turn about the same point, or Redo would not match
                // the dump. Halving before adding keeps the sum of two large coordinates from
                // overflowing.
                RotateComponentAbout(C, 90, C->X1 / 2 + C->X2 / 2, C->Y1 / 2 + C->Y2 / 2, false);
            } },
        { "RotatedFill",
            [](TFixtureBoard& B) {
                TFill* F = B.Fill;
                RecordRotation(uo_Fill, F, 90, 0, false, false);
                // The transform settings are shared state that outlives a case, so offset,
                // rotation and centre are all set before TransformFill. The centre here is
                // (7'500'000, 7'300'000); the fill of 1'000'000 by 600'000 becomes 600'000 by
                // 1'000'000 about it.
                SetTransformOffset(0, 0);
                SetTransformRotation(90, false);
                SetTransformCenter(F->X1 / 2 + F->X2 / 2, F->Y1 / 2 + F->Y2 / 2);
                TransformFill(F);
            } },
        { "RotatedTrack",
            [](TFixtureBoard& B) {
                TTrack* T = B.Track;
                RecordRotation(uo_Track, T, 90, 0, false, false);
                UnlinkTrack(T);
                SetTransformOffset(0, 0);
                SetTransformRotation(90, false);
                // The centre is the track's first end, unlike the middle used for fills and
                // components: (1'000'000, 1'000'000) stays and the second end swings round it. The
                // track is off its list meanwhile because its bucket depends on its position.
                SetTransformCenter(T->X1, T->Y1);
                TransformTrack(T);
                InsertTrack(T);
            } },
        { "MovedThenDeletedInOneCommand",
            [](TFixtureBoard& B) {
                TTrack* T = B.Track;
                // Two changes to one record in one group check the order of replay. Undo has to
                // link the track back first and then move it from Y 4'000'000 to 1'000'000; the
                // other way round it would try to move a track that is on no list.
                RecordMove(uo_Track, T, T->X1, T->X1, T->Y1 + 3'000'000, T->Y1);
                UnlinkTrack(T);
                T->Y1 += 3'000'000, T->Y2 += 3'000'000;
                InsertTrack(T);
                UnlinkTrack(T);
                RecordDeletion(uo_Track, T);
            } },
        { "RotatedString",
            [](TFixtureBoard& B) {
                RecordRotation(uo_String, B.String, 90, 0, true, false);
                B.String->Rotation = 90, B.String->Mirrored = 1;
                UpdateStringExtents(B.String);
            } },
        { "StartAngleChanged",
            [](TFixtureBoard& B) {
                // Unlike a rotation, this records the angle itself, new and old, so a fraction
                // such as 12.3 goes back without any arithmetic.
                RecordStartAngleChange(uo_Arc, B.Arc, 12.3, B.Arc->StartAngle);
                B.Arc->StartAngle = 12.3;
                UpdateArcEndPoints(B.Arc);
            } },
        { "ComponentRotationValue",
            [](TFixtureBoard& B) {
                // Changes the stored angle alone; the pads and texts do not turn, as they do in
                // RotatedComponent.
                RecordRotationAngleChange(uo_Component, B.Comp, 0.7, B.Comp->Rotation);
                B.Comp->Rotation = 0.7;
            } },
        { "EndAngleChanged",
            [](TFixtureBoard& B) {
                RecordEndAngleChange(uo_Arc, B.Arc, 271.1, B.Arc->EndAngle);
                B.Arc->EndAngle = 271.1;
                UpdateArcEndPoints(B.Arc);
            } },
        { "SizesAndWidths",
            [](TFixtureBoard& B) {
                RecordRadiusChange(uo_Arc, B.Arc, 700'000, B.Arc->Radius);
                B.Arc->Radius = 700'000;
                UpdateArcEndPoints(B.Arc);
                RecordWidthChange(uo_Track, B.Track, 1, B.Track->Width);
                // A width of 1 keeps the track among the narrow ones, so it needs no unlinking
                // here; the test of wide tracks further down covers a change of list.
                B.Track->Width = 1;
                // The record kind decides which field a recorder means: for a net the size is
                // ViaDiameter, and in NetFields the width is TrackWidth.
                RecordSizeChange(uo_Net, B.Net, 123, B.Net->ViaDiameter);
                B.Net->ViaDiameter = 123;
                RecordFontChange(uo_String, B.String, 3, B.String->Font);
                B.String->Font = 3;
                UpdateStringExtents(B.String);
            } },
        { "PadSizesShapesAndHole",
            [](TFixtureBoard& B) {
                TPad& P = *B.Pad;
                // The comma runs the recorder first, so the old size is read before it is
                // overwritten. The sizes get six different values, 1 to 6, so that a replay
                // writing to a neighbouring field shows in the dump.
                RecordTopXSizeChange(uo_Pad, &P, 1, P.TopXSize), P.TopXSize = 1;
                RecordTopYSizeChange(uo_Pad, &P, 2, P.TopYSize), P.TopYSize = 2;
                RecordMidXSizeChange(uo_Pad, &P, 3, P.MidXSize), P.MidXSize = 3;
                RecordMidYSizeChange(uo_Pad, &P, 4, P.MidYSize), P.MidYSize = 4;
                RecordBottomXSizeChange(uo_Pad, &P, 5, P.BottomXSize), P.BottomXSize = 5;
                RecordBottomYSizeChange(uo_Pad, &P, 6, P.BottomYSize), P.BottomYSize = 6;
                RecordHoleSizeChange(uo_Pad, &P, 0, P.HoleSize), P.HoleSize = 0;
                RecordTopShapeChange(uo_Pad, &P, ShapeRectangle, P.TopShape), P.TopShape = ShapeRectangle;
                RecordMidShapeChange(uo_Pad, &P, ShapeOctagon, P.MidShape), P.MidShape = ShapeOctagon;
                RecordBottomShapeChange(uo_Pad, &P, ShapeRectangle, P.BottomShape), P.BottomShape = ShapeRectangle;
                RecordPlaneConnectionChange(uo_Pad, &P, 5, P.PlaneConnection), P.PlaneConnection = 5;
            } },
        { "PadExpansionsAndReliefs",
            [](TFixtureBoard& B) {
                TPad& P = *B.Pad;
                // A negative expansion checks that the sign survives the journal.
                RecordMaskExpansionChange(uo_Pad, &P, -40, P.SolderMaskExpansion), P.SolderMaskExpansion = -40;
                RecordPasteExpansionChange(uo_Pad, &P, 41, P.PasteMaskExpansion), P.PasteMaskExpansion = 41;
                RecordPlaneClearanceChange(uo_Pad, &P, 42, P.PlaneClearance), P.PlaneClearance = 42;
                RecordReliefWidthChange(uo_Pad, &P, 43, P.ReliefWidth), P.ReliefWidth = 43;
                RecordReliefGapChange(uo_Pad, &P, 44, P.ReliefGap), P.ReliefGap = 44;
                RecordReliefEntriesChange(uo_Pad, &P, 2, P.ReliefEntries), P.ReliefEntries = 2;
                RecordMaskExpansionChange(uo_Via, B.Via, 7, B.Via->SolderMaskExpansion), B.Via->SolderMaskExpansion = 7;
            } },
        { "LayersAndViaPair",
            [](TFixtureBoard& B) {
                RecordLayerChange(uo_Track, B.Track, BottomLayer, B.Track->Layer);
                UnlinkTrack(B.Track);
                B.Track->Layer = BottomLayer;
                InsertTrack(B.Track);
                // The setter turns two layers into a pair code, so the new code is known only
                // afterwards; the old one must be saved first, and the recording comes last.
                const TLayerPairCode Old = B.Via->LayerPair;
                SetViaLayerPairFromLayers(B.Via, 1, 2);
                RecordViaLayerPairChange(B.Via, B.Via->LayerPair, Old);
            } },
        { "ComponentFlipped",
            [](TFixtureBoard& B) {
                // Recorded as a plain layer change, yet FlipComponent does more than set the layer
                // field, so the replay for a component has to flip it as a whole.
                RecordLayerChange(uo_Component, B.Comp, BottomLayer, B.Comp->Layer);
                FlipComponent(B.Comp);
            } },
        { "NetFields",
            [](TFixtureBoard& B) {
                TNet& N = *B.Net;
                RecordNetTopologyChange(uo_Net, &N, nt_StarPoint, N.Topology), N.Topology = nt_StarPoint;
                RecordNetPriorityChange(uo_Net, &N, 4, N.Priority), N.Priority = 4;
                RecordNetColorChange(uo_Net, &N, 0xFF00FF, int(N.Color)), N.Color = 0xFF00FF;
                RecordNetClassChange(uo_Net, &N, 3, N.Class), N.Class = 3;
                RecordWidthChange(uo_Net, &N, 99, N.TrackWidth), N.TrackWidth = 99;
                RecordPlaneConnectionChange(uo_Net, &N, 2, N.PlaneConnection), N.PlaneConnection = 2;
                RecordLayerChange(uo_Net, &N, 24, N.Layer), N.Layer = 24;
            } },
        { "SelectedAndDeselected",
            [](TFixtureBoard& B) {
                SelectPrimitive(B.Comp);
                SelectPrimitive(B.Comp->DesignatorString);
                SelectPrimitive(B.Comp->CommentString);
                SelectPrimitive(B.CompPad);
                // One record for the component stands for the four selections above it: Undo has
                // to deselect its pad and both texts as well.
                RecordSelection(uo_Component, B.Comp);
                SelectPrimitive(B.Via);
                // The via is selected and deselected again through two different recorders, so the
                // net effect is nothing. Undo passes through the selected state on its way back.
                RecordSelectionChange(uo_Via, B.Via, true, false);
                DeselectPrimitive(B.Via);
                RecordDeselection(uo_Via, B.Via);
            } },
        { "SwappedEnds",
            [](TFixtureBoard& B) {
                // A swap undoes itself, so its recorders take no values and may be called after
                // the exchange.
                std::swap(B.String->X1, B.String->X2);
                RecordXSwap(uo_String, B.String);
                std::swap(B.Fill->Y1, B.Fill->Y2);
                RecordYSwap(uo_Fill, B.Fill);
                std::swap(B.Conn->Node1, B.Conn->Node2);
                RecordConnectionEndsSwap(uo_Connection, B.Conn);
            } },
        { "SelectionTransformed",
            [](TFixtureBoard&) {
                SetTransformCenter(5'000'000, 5'000'000);
                SetTransformOffset(300'000, -200'000);
                SetTransformRotation(90, true);
                SetTransformOrder(false);
                // TransformSelection records while this switch is on. It is turned off again at
                // once so that later work on the board, the replay included, records nothing.
                RecordingSwitch = true;
                // Opens a group of its own, as the rotated selection test at the end shows. The
                // group begun by the loop is still empty and gives way to it, so a single Undo
                // takes the whole transform back.
                TransformSelection();
                RecordingSwitch = false;
            },
            [](TFixtureBoard& B) {
                SelectPrimitive(B.Track);
                SelectPrimitive(B.Fill);
                SelectPrimitive(B.Arc);
                SelectPrimitive(B.String);
                SelectPrimitive(B.Polygon);
            } },
        { "ShownTogglesAndLock",
            [](TFixtureBoard& B) {
                RecordCommentShownToggle(B.Comp, false, true), B.Comp->CommentShown = 0;
                RecordDesignatorShownToggle(B.Comp, false, true), B.Comp->DesignatorShown = 0;
                // The values are those of Unlocked, so going from 1 to 0 locks the pad.
                RecordLockToggle(B.Pad, 0, 1), B.Pad->Unlocked = 0;
            } },
        { "ConnectionRouted",
            [](TFixtureBoard& B) {
                RecordingSwitch = true;
                MarkConnectionRoutedWithUndo(B.Conn, 0);
                RecordingSwitch = false;
                // Hiding the line is not recorded. The dump after Redo still has to match, so
                // replaying the routed mark must hide the connection and undoing it must show it
                // again.
                ClearConnectionShown(B.Conn);
            } },
        // The flag's replay hides a routed connection: one routed but still shown gets its flag back.
        { "RoutedAndShownConnectionUnrouted",
            [](TFixtureBoard& B) {
                RecordingSwitch = true;
                MarkConnectionUnroutedWithUndo(B.Conn);
                RecordingSwitch = false;
            },
            [](TFixtureBoard& B) { B.Conn->Flags = cf_Routed | cf_Shown; } },
        { "VirtualEndsRemovedWhenRouted",
            [](TFixtureBoard& B) {
                RecordingSwitch = true;
                // The calls are those of ConnectionRouted, but Prepare has moved one end to a
                // virtual pad at (2'500'000, 4'000'000). Routing removes that pad too, and Undo
                // has to bring it back.
                MarkConnectionRoutedWithUndo(B.Conn, 0);
                RecordingSwitch = false;
                ClearConnectionShown(B.Conn);
            },
            // A partly routed connection ends on a virtual pad.
            [](TFixtureBoard& B) { MoveConnectionEnd(2'500'000, 4'000'000, TopLayer, B.Net, B.Conn, true); } },
        // A routed connection may show its line too (Show Connections shows every one); Un-Route Net shows it.
        { "RoutedAndShownConnectionUnrouted", [](TFixtureBoard& B) { UnrouteNet(B.Net); },
            [](TFixtureBoard& B) { MarkConnectionRouted(B.Conn, 3), SetConnectionShown(B.Conn); } },
        // The net edits take a node's connections off this way.
        { "RoutedAndShownConnectionUnroutedByANetEdit", [](TFixtureBoard& B) { UnrouteAndRedrawConnection(B.Conn); },
            [](TFixtureBoard& B) { MarkConnectionRouted(B.Conn, 3), SetConnectionShown(B.Conn); } },
        { "TextsReplaced",
            [](TFixtureBoard& B) {
                // Only the old text is passed, and the new one is not yet on the record. Redo's
                // text must therefore be picked up when Undo runs.
                RecordTextChange(uo_String, B.String, B.String->Text);
                // 103 characters, with a tail that differs from the rest so that a cut-off text
                // would be noticed.
                B.String->Text = std::string(100, 'x') + "END";
                UpdateStringExtents(B.String);
                RecordTextChange(uo_Pad, B.Pad, B.Pad->Designator), B.Pad->Designator = "A2";
                RecordTextChange(uo_Net, B.Net, B.Net->Name), B.Net->Name = "VCC";
            } },
        { "References",
            [](TFixtureBoard& B) {
                RecordNodeComponentChange(uo_Node, B.Node1, B.Comp, B.Node1->Component), B.Node1->Component = B.Comp;
                RecordNodePadChange(uo_Node, B.Node1, B.CompPad, B.Node1->Pad), B.Node1->Pad = B.CompPad;
                RecordNetChange(uo_Track, B.Track, B.Net, B.Track->Net), B.Track->Net = B.Net;
                // The last argument picks the end: false means Node2 of the connection, and in the
                // next line true means SourceNode of the net.
                RecordEndNodeChange(uo_Connection, B.Conn, B.Node1, B.Conn->Node2, false), B.Conn->Node2 = B.Node1;
                RecordEndNodeChange(uo_Net, B.Net, B.Node2, B.Net->SourceNode, true), B.Net->SourceNode = B.Node2;
            } },
        { "Markers",
            [](TFixtureBoard& B) {
                // These calls record without RecordingSwitch being on. Prepare gives the fill an
                // error mark first, so that clearing it is a real change.
                SetErrorMarkerWithUndo(uo_Track, B.Track);
                ClearErrorMarkerWithUndo(uo_Fill, B.Fill);
            },
            [](TFixtureBoard& B) { SetPrimitiveDrcError(B.Fill); } },
    };
}

// Commands are posted to the frame and pumped, so a test goes through the same dispatch as a menu
// choice and can look at the board, the menu and the window pixels afterwards.
class UndoRedoTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        Window = OpenBoardWindow("UNDO.PCB", 0, 0, 400, 300);
    }
    // The Undo and Redo items get their text and grey state while this message is handled, so it
    // has to be sent again after each change before the menu is read. SendMessage returns once it
    // is done.
    void InitMenu() { SendMessage(FrameWindowHandle, WM_INITMENU, static_cast<WParam>(CurrentMenu)); }
    void Undo()
    {
        PostCommand(99);
        Pump();
    }
    void Redo()
    {
        PostCommand(98);
        Pump();
    }
    // Whether the via colour (anything but the black background) shows at a board point.
    bool ViaDrawnAt(TCoord X, TCoord Y)
    {
        // The conversion overwrites its arguments, so it works on copies of the board point.
        std::int32_t SX = X, SY = Y;
        BoardToScreenPoint(SX, SY);
        return GetWindowPixel(static_cast<HWindow>(GetBoardWindow()), SX, SY) != RGB(0, 0, 0);
    }
    TBoardWindow* Window = nullptr;
};

// Runs Undo, Redo and Undo for each case, comparing full dumps. The second Undo matters because it
// replays what Redo put back on the undo list, not what the command recorded.
TEST_F(UndoRedoTest, EveryChangeKindGoesBackAndForthToTheSameBoard)
{
    for (const TChangeCase& Case : ChangeCases()) {
        SCOPED_TRACE(Case.Name);
        ClearBoard();
        TFixtureBoard B = MakeFixtureBoard();
        if (Case.Prepare)
            Case.Prepare(B);
        // Taken after Prepare and before the change: this is the exact state both Undos must
        // restore.
        const std::string Before = DumpBoard();
        BeginUndoGroup(Case.Name);
        Case.Change(B);
        const std::string After = DumpBoard();
        // Guards against a case that passes because nothing happened. As an ASSERT it ends the
        // whole test, so the cases after it do not run.
        ASSERT_NE(Before, After) << "the case changes nothing";
        Undo();
        EXPECT_EQ(DumpBoard(), Before);
        Redo();
        EXPECT_EQ(DumpBoard(), After);
        Undo();
        EXPECT_EQ(DumpBoard(), Before);
        // The journal's entries point at records of this board, so both lists are emptied before
        // the next round clears it and builds new ones.
        ClearUndoList();
        ClearRedoList();
    }
}

TEST_F(UndoRedoTest, TrackMovedAcrossBucketsIsFoundInItsNewBucketAfterUndo)
{
    TFixtureBoard B = MakeFixtureBoard();
    BeginUndoGroup("Move Track");
    RecordMove(uo_Track, B.Track, 0, 0, 40'000'000, 0);
    UnlinkTrack(B.Track);
    B.Track->Y1 += 40'000'000, B.Track->Y2 += 40'000'000;
    InsertTrack(B.Track);
    Undo();
    int Found = 0;
    // The window holds the track's old place, Y 1'000'000, and not the moved one at 41'000'000.
    // Exactly one hit means that Undo filed the track there again, and did so once.
    ForEachTrackInWindow([&](TTrack* T) { Found += T == B.Track; }, 0, 0, 4'000'000, 2'000'000, TopLayer);
    EXPECT_EQ(Found, 1);
}

// A free track's width chooses its list (a wide one is not bucketed): Undo and Redo of a width change file it
// again, as the change did.
TEST_F(UndoRedoTest, AWidthChangeUndoneAndRedoneLeavesTheTrackInTheListOfItsWidth)
{
    TFixtureBoard B = MakeFixtureBoard();
    // Filters the invariant report by wording: the messages about a track in the wrong list
    // contain "belongs in", so a change to that text in the checker must be made here too.
    const auto Misfiled = [] {
        std::string Found;
        for (const std::string& F : CheckBoardInvariants(CurrentBoard))
            if (F.find("belongs in") != std::string::npos)
                Found += F + '\n';
        return Found;
    };
    BeginUndoGroup("Change Track");
    RecordWidthChange(uo_Track, B.Track, 2 * MaxBucketedTrackWidth, B.Track->Width);
    // Unlinked while the width still names the old list, widened, then inserted by the new width.
    UnlinkTrack(B.Track);
    B.Track->Width = 2 * MaxBucketedTrackWidth;
    InsertTrack(B.Track);
    // Checks the setup first, so that a later failure can be blamed on Undo or Redo.
    ASSERT_EQ(Misfiled(), "");
    Undo();
    EXPECT_EQ(B.Track->Width, 100'000);
    EXPECT_EQ(Misfiled(), "");
    Redo();
    EXPECT_EQ(B.Track->Width, 2 * MaxBucketedTrackWidth);
    EXPECT_EQ(Misfiled(), "");
}

// Three moves, two Undos and then a new change: where a plain journal would lose B and C, the fold
// turns the undone groups into further undo steps, so no state seen so far is lost.
TEST_F(UndoRedoTest, RedoFoldKeepsEveryStateReachableWithoutCopyingChanges)
{
    TFixtureBoard B = MakeFixtureBoard();
    std::vector<std::string> States { DumpBoard() };
    const std::vector<std::string> Names { "A", "B", "C" };
    for (const std::string& Name : Names) {
        BeginUndoGroup(Name);
        RecordMove(uo_Via, B.Via, B.Via->X + 1000, B.Via->X, B.Via->Y, B.Via->Y);
        B.Via->X += 1000;
        States.push_back(DumpBoard());
    }
    Undo();
    Undo();
    ASSERT_EQ(DumpBoard(), States[1]);
    // Starting a group while B and C are on the redo list triggers the fold.
    BeginUndoGroup("D");
    RecordWidthChange(uo_Track, B.Track, 7, B.Track->Width);
    B.Track->Width = 7;
    const std::string AfterD = DumpBoard();

    std::vector<std::string> Order;
    std::size_t Changes = 0;
    for (TUndoGroup* G = CurrentBoard->UndoList; G; G = G->Next) {
        Order.push_back(G->Name);
        Changes += UndoGroupChangeCount(G);
    }
    // Newest first. Read from the end it tells the history: A, B and C were done, then C and B
    // were undone, each as a copy of its group, and D came last.
    EXPECT_EQ(Order, (std::vector<std::string> { "D", "B", "C", "C", "B", "A" }));
    EXPECT_TRUE(IsRedoListEmpty());
    // A copy reads its original's changes the other way round; the fold itself copies none.
    EXPECT_EQ(CurrentBoard->UndoList->Next->Changes, CurrentBoard->UndoList->Next->Next->Next->Next->Changes);

    // Undo walks back through every state seen: after D, then B and C redone, then undone, then A.
    const std::vector<std::string> Expected { States[1], States[2], States[3], States[2], States[1], States[0] };
    // Six groups, so six steps: undoing D gives States[1], undoing the two copies redoes B and C
    // up to States[3], and the originals then lead down to States[0].
    for (const std::string& State : Expected) {
        Undo();
        EXPECT_EQ(DumpBoard(), State);
    }
    EXPECT_TRUE(IsUndoListEmpty());
    for (int I = 0; I < 6; ++I)
        Redo();
    EXPECT_EQ(DumpBoard(), AfterD);
}

TEST_F(UndoRedoTest, UndoAndRedoAreReachedFromTheMenuAndTheHotKeyAndNameTheirGroups)
{
    TFixtureBoard B = MakeFixtureBoard();
    // Puts the via's old and new places, X 5'000'000 and 7'000'000, inside the window so that
    // their pixels can be read.
    ZoomToRect(0, 0, 10'000'000, 10'000'000);
    Pump();
    InitMenu();
    EXPECT_EQ(GetMenuString(CurrentMenu, 99, MF_BYCOMMAND), "&Undo\tAlt+BkSp");
    EXPECT_TRUE(GetMenuState(CurrentMenu, 99, MF_BYCOMMAND) & MF_GRAYED);
    const std::string Long = "Move Via With A Name Longer Than Forty Characters";
    BeginUndoGroup(Long);
    // The via is hidden while its coordinates still say where it is drawn; moved first, its old
    // image would stay on the screen.
    HideVia(B.Via);
    RecordMove(uo_Via, B.Via, B.Via->X + 2'000'000, B.Via->X, B.Via->Y, B.Via->Y);
    B.Via->X += 2'000'000;
    ShowVia(B.Via);
    Pump();
    InitMenu();
    // The name has 49 characters and the menu shows the first 40, ending in "Forty C". The group
    // itself keeps the full name.
    EXPECT_EQ(GetMenuString(CurrentMenu, 99, MF_BYCOMMAND), "&Undo " + Long.substr(0, 40) + "\tAlt+BkSp");
    EXPECT_FALSE(GetMenuState(CurrentMenu, 99, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(ViaDrawnAt(7'000'000, 5'000'000));
    EXPECT_FALSE(ViaDrawnAt(5'000'000, 5'000'000));

    // Alt+Backspace, as a person presses it: the via goes back, on the board and on the screen.
    PostMessage(FrameWindowHandle, WM_SYSKEYDOWN, VK_BACK, 0);
    Pump();
    EXPECT_EQ(B.Via->X, 5'000'000);
    EXPECT_TRUE(ViaDrawnAt(5'000'000, 5'000'000));
    EXPECT_FALSE(ViaDrawnAt(7'000'000, 5'000'000));
    EXPECT_TRUE(IsBoardModified());
    InitMenu();
    EXPECT_EQ(GetMenuString(CurrentMenu, 99, MF_BYCOMMAND), "&Undo\tAlt+BkSp");
    // Undo passes the name on to the Redo item, cut the same way; this item shows no hot key.
    EXPECT_EQ(GetMenuString(CurrentMenu, 98, MF_BYCOMMAND), "&Redo " + Long.substr(0, 40));
    EXPECT_FALSE(GetMenuState(CurrentMenu, 98, MF_BYCOMMAND) & MF_GRAYED);
    // Edit > Redo.
    Redo();
    EXPECT_EQ(B.Via->X, 7'000'000);
    EXPECT_TRUE(ViaDrawnAt(7'000'000, 5'000'000));
    EXPECT_FALSE(IsListedAsNotBuilt(98));
    EXPECT_FALSE(IsListedAsNotBuilt(99));
}

TEST_F(UndoRedoTest, UndoWithOnlyEmptyGroupsDropsThemAndBeeps)
{
    BeginUndoGroup("Move Via");
    BeginUndoGroup("Place Via");
    // The second group replaces the first, which is still empty, so commands that end up changing
    // nothing do not pile up in the list.
    EXPECT_EQ(UndoListLength(CurrentBoard->UndoList), 1u);
    EXPECT_EQ(CurrentBoard->UndoList->Name, "Place Via");
    Undo();
    EXPECT_TRUE(IsUndoListEmpty());
    // An empty group is dropped and not handed to the redo list, so Undo leaves nothing to redo
    // either.
    EXPECT_TRUE(IsRedoListEmpty());
    EXPECT_NE(GetCommandHandler(99), CommandNotBuilt);
    EXPECT_NE(GetCommandHandler(98), CommandNotBuilt);
}

TEST_F(UndoRedoTest, UndoOfARotatedSelectionRecordsNothing)
{
    TFixtureBoard B = MakeFixtureBoard();
    SelectPrimitive(B.Pad);
    const std::string Before = DumpBoard();
    // Turning the pad at (2'000'000, 4'000'000) by 30 degrees about the origin gives coordinates
    // that are not whole, for instance X near -267'949.2. Undo must still restore the exact start,
    // with no rounding left over.
    SetTransformCenter(0, 0);
    SetTransformOffset(0, 0);
    SetTransformRotation(30, false);
    RecordingSwitch = true;
    TransformSelection();
    RecordingSwitch = false;
    EXPECT_EQ(CurrentBoard->UndoList->Name, "Rotate Selection");
    Undo();
    EXPECT_EQ(DumpBoard(), Before);
    // The replay must not record itself: the undo list ends empty, the redo list holds the one
    // change, and the switch is still off.
    EXPECT_TRUE(IsUndoListEmpty());
    EXPECT_EQ(UndoGroupChangeCount(CurrentBoard->RedoList), 1u);
    EXPECT_FALSE(RecordingSwitch);
}

} // namespace
