// The undo journal of the current board and the recording operations every change goes through.
//
// How to record a command:
//   1. BeginUndoGroup("Move Via") before the first change (it folds the redo journal back, so every
//      state the designer has seen stays reachable by Undo). A command that acts on several objects
//      in turn opens a group for each; a group that stays empty is reused by the next command.
//   2. For each change, call the recorder of its kind with the field's new and old values, e.g.
//      RecordMove(uo_Via, Via, NewX, OldX, NewY, OldY). Recorders append nothing when no group is
//      open, when the object is nil or when the value did not change; none of them redraws or marks
//      the board modified.
//   3. Insertions and deletions: insert (or unlink) first, then RecordInsertion / RecordDeletion,
//      or use the Insert...WithUndo helpers. When RecordDeletion answers true the journal owns the
//      unlinked record: never free it; the journal frees it with the last group that can bring it
//      back. When it answers false (no group open) the caller still owns it.
// Undo and Redo (edit/undo_redo.h) replay the groups; every change here must be replayable from
// the board's records alone, so record every field you change, in the order you change it.
#pragma once

#include "model/primitives.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

using TUndoObjectKind = std::uint8_t;
constexpr TUndoObjectKind uo_Pad = 0;
constexpr TUndoObjectKind uo_Track = 1;
constexpr TUndoObjectKind uo_Via = 2;
constexpr TUndoObjectKind uo_String = 3;
constexpr TUndoObjectKind uo_Fill = 4;
constexpr TUndoObjectKind uo_Arc = 5;
constexpr TUndoObjectKind uo_Component = 6;
constexpr TUndoObjectKind uo_Connection = 7;
constexpr TUndoObjectKind uo_Node = 8;
constexpr TUndoObjectKind uo_Net = 9;
// The whole selection; the change has no object.
constexpr TUndoObjectKind uo_Selection = 10;
// The object is a TConnectionEndLink owned by the change.
constexpr TUndoObjectKind uo_ConnectionEnd = 11;
constexpr TUndoObjectKind uo_Polygon = 12;
// A primitive whose Unlocked byte was toggled.
constexpr TUndoObjectKind uo_FlagsOnly = 13;

using TUndoChangeKind = std::uint8_t;
constexpr TUndoChangeKind uc_Inserted = 0;
constexpr TUndoChangeKind uc_Deleted = 1;
constexpr TUndoChangeKind uc_Moved = 2;
constexpr TUndoChangeKind uc_FirstPointMoved = 3;
constexpr TUndoChangeKind uc_SecondPointMoved = 4;
constexpr TUndoChangeKind uc_Rotated = 5;
constexpr TUndoChangeKind uc_StartAngleChanged = 6;
constexpr TUndoChangeKind uc_EndAngleChanged = 7;
constexpr TUndoChangeKind uc_SizeChanged = 8;
constexpr TUndoChangeKind uc_WidthChanged = 9;
constexpr TUndoChangeKind uc_TopXSizeChanged = 10;
constexpr TUndoChangeKind uc_TopYSizeChanged = 11;
constexpr TUndoChangeKind uc_MidXSizeChanged = 12;
constexpr TUndoChangeKind uc_MidYSizeChanged = 13;
constexpr TUndoChangeKind uc_BottomXSizeChanged = 14;
constexpr TUndoChangeKind uc_BottomYSizeChanged = 15;
constexpr TUndoChangeKind uc_LayerChanged = 16;
constexpr TUndoChangeKind uc_HoleChanged = 17;
constexpr TUndoChangeKind uc_TopologyChanged = 18;
constexpr TUndoChangeKind uc_TopShapeChanged = 19;
constexpr TUndoChangeKind uc_MidShapeChanged = 20;
constexpr TUndoChangeKind uc_BottomShapeChanged = 21;
constexpr TUndoChangeKind uc_PlaneConnectionChanged = 22;
constexpr TUndoChangeKind uc_Selected = 23;
constexpr TUndoChangeKind uc_Deselected = 24;
constexpr TUndoChangeKind uc_XSwapped = 25;
constexpr TUndoChangeKind uc_YSwapped = 26;
constexpr TUndoChangeKind uc_Transformed = 27;
constexpr TUndoChangeKind uc_CommentShownToggled = 28;
constexpr TUndoChangeKind uc_DesignatorShownToggled = 29;
constexpr TUndoChangeKind uc_FlagByteToggled = 30;
constexpr TUndoChangeKind uc_FlagsToggled = 31;
constexpr TUndoChangeKind uc_TextReplaced = 32;
constexpr TUndoChangeKind uc_NodeComponentChanged = 33;
constexpr TUndoChangeKind uc_NodePadChanged = 34;
constexpr TUndoChangeKind uc_NetChanged = 35;
constexpr TUndoChangeKind uc_Node1Changed = 36;
constexpr TUndoChangeKind uc_Node2Changed = 37;
constexpr TUndoChangeKind uc_MarkerSet = 38;
constexpr TUndoChangeKind uc_MarkerCleared = 39;
constexpr TUndoChangeKind uc_MaskExpansionChanged = 40;
constexpr TUndoChangeKind uc_PasteExpansionChanged = 41;
constexpr TUndoChangeKind uc_PlaneClearanceChanged = 42;
constexpr TUndoChangeKind uc_ReliefWidthChanged = 43;
constexpr TUndoChangeKind uc_ReliefGapChanged = 44;
constexpr TUndoChangeKind uc_ReliefEntriesChanged = 45;
// A connection's RoutedBy; DX holds the new and DY the old code, each set as it stands.
constexpr TUndoChangeKind uc_RoutedByChanged = 46;
// A connection's flags other than the routed one; DX holds the new and DY the old byte, each set as it
// stands, so that the routed flag's replay (which sets the shown flag and clears the failed one) loses
// nothing when a change of this kind is recorded on both sides of it.
constexpr TUndoChangeKind uc_ConnectionFlagsSet = 47;
// The RouteConnection of a track, via or arc; NewRef and OldRef hold the connections.
constexpr TUndoChangeKind uc_RouteConnectionChanged = 48;
// A polygon plane's options, net, outline and edge arcs; the payload's polygon holds the other state,
// and each replay swaps the two.
constexpr TUndoChangeKind uc_PolygonStateSwapped = 49;
constexpr TUndoChangeKind LastUndoChangeKind = 49;

// A snapshot of the editing transform, as recorded (TranslateFirst 0).
struct TTransform {
    std::int32_t CenterX = 0, CenterY = 0;
    std::int32_t OffsetX = 0, OffsetY = 0;
    double Angle = 0.0;
    std::uint8_t Mirror = 0;
    std::uint8_t TranslateFirst = 0;
};

// One end of a connection that a virtual pad stood for.
struct TConnectionEndLink : TRecordLinks {
    TConnection* Conn = nullptr;
    TNode* Node = nullptr;
    TPad* Pad = nullptr;
    std::uint8_t FirstEnd = 0;
};

struct TPlacementSnapshot; // model/placement_snapshot.h

// What a few change kinds own: the transform snapshot, the texts, the connection-end link.
struct TUndoPayload {
    TTransform Transform;
    // A selection transform: where its objects lay before and after it; the replay puts them back
    // rather than transform again (nil when they could not be taken).
    std::shared_ptr<const TPlacementSnapshot> PlacedBefore, PlacedAfter;
    std::string OldText;
    // The text after the change, taken from the object when the change is first undone.
    std::string NewText;
    bool NewTextKnown = false;
    TConnectionEndLink EndLink;
    // uc_PolygonStateSwapped: owns its edge arcs.
    std::shared_ptr<TPolygon> PolygonState;
};

// One recorded change, always kept in its forward sense; the replay inverts it as it goes.
struct TUndoChange {
    TRecordLinks* Obj = nullptr;
    TUndoObjectKind ObjectKind = 0;
    TUndoChangeKind ChangeKind = 0;
    // MirrorToggle of kind 5; Mask (old xor new) of kinds 28 to 31.
    std::uint8_t Mask = 0;
    // DX, DY of kinds 2 to 4; DX is the Delta of kinds 8 to 22 and 40 to 45 (new minus old, wrapping).
    std::int32_t DX = 0, DY = 0;
    // Kinds 5 to 7: new minus old, degrees; kinds 6 and 7 also keep both values, so that a replay
    // gives back the very angle it replaced.
    double AngleDelta = 0.0;
    double NewAngle = 0.0, OldAngle = 0.0;
    // Kinds 33 to 37 and 48: the references after and before the change.
    TRecordLinks* NewRef = nullptr;
    TRecordLinks* OldRef = nullptr;
    // Kinds 27 and 32, and uo_ConnectionEnd (Obj then points into it).
    std::unique_ptr<TUndoPayload> Payload;
};

// The changes of one command in the order they were recorded. A block may be shared by a group and
// its re-inverted copy, which is what keeps the journal linear in the number of changes.
struct TUndoChangeBlock {
    std::vector<TUndoChange> Changes;
};

// One undo step, named after its command. Inverted: the group has been replayed an odd number of
// times, so its next replay performs its changes forwards, oldest first; otherwise its next replay
// reverts them, newest first.
struct TUndoGroup {
    std::string Name; // at most 40 characters
    TUndoGroup* Next = nullptr;
    std::shared_ptr<TUndoChangeBlock> Changes;
    bool Inverted = false;
};

constexpr std::size_t UndoGroupNameMax = 40;

// Tells the routines that record only on request (the routed-state helpers, TransformSelection, net
// plane changes, string and component moves) to record as well as act. False at start-up; the
// replay leaves it false.
extern bool RecordingSwitch;
// The autorouter's name for the same switch.
inline bool& UndoRecording = RecordingSwitch;

// Groups and lists.
void BeginUndoGroup(const std::string& Name);
void ClearUndoList();
void ClearRedoList();
bool IsUndoListEmpty();
bool IsRedoListEmpty();
// The name of a group; "" for none.
std::string GetUndoGroupName(const TUndoGroup* Group);
std::size_t UndoGroupChangeCount(const TUndoGroup* Group);
bool IsUndoGroupEmpty(const TUndoGroup* Group);
std::size_t UndoListLength(const TUndoGroup* Head);
// Frees a chain of groups and the unlinked records only they kept (both journals are looked at).
void FreeUndoGroups(TUndoGroup* Head);
// The opposite kind of an insertion, deletion, selection or marker change; any other kind itself.
TUndoChangeKind OppositeUndoChangeKind(TUndoChangeKind Kind);
// Whether a change of the chain names one of Records: as its object, a reference, an end link or a
// placement.
bool UndoGroupsReferTo(const TUndoGroup* Head, std::initializer_list<const TRecordLinks*> Records);
// Visits once, with its kind, every record that either journal holds off the board: one that the next
// Undo or Redo to reach it puts back on the board.
void ForEachRecordHeldOffBoard(const std::function<void(TUndoObjectKind, TRecordLinks*)>& Visit);

// Recording. Kind is the object kind; New and Old the field's values after and before the change.
// Each answers whether a change was appended.
bool RecordInsertion(TUndoObjectKind Kind, TRecordLinks* Obj);
bool RecordDeletion(TUndoObjectKind Kind, TRecordLinks* Obj);
bool RecordSelection(TUndoObjectKind Kind, TRecordLinks* Obj);
bool RecordDeselection(TUndoObjectKind Kind, TRecordLinks* Obj);
bool RecordSelectionChange(TUndoObjectKind Kind, TRecordLinks* Obj, bool NewSelected, bool OldSelected);
bool RecordXSwap(TUndoObjectKind Kind, TRecordLinks* Obj);
bool RecordYSwap(TUndoObjectKind Kind, TRecordLinks* Obj);
bool RecordMove(TUndoObjectKind Kind, TRecordLinks* Obj, TCoord NewX, TCoord OldX, TCoord NewY, TCoord OldY);
bool RecordFirstPointMove(TUndoObjectKind Kind, TRecordLinks* Obj, TCoord NewX, TCoord OldX, TCoord NewY, TCoord OldY);
bool RecordSecondPointMove(TUndoObjectKind Kind, TRecordLinks* Obj, TCoord NewX, TCoord OldX, TCoord NewY, TCoord OldY);
bool RecordRotation(
    TUndoObjectKind Kind, TRecordLinks* Obj, double NewAngle, double OldAngle, bool NewMirror, bool OldMirror);
// A component's Rotation value.
bool RecordRotationAngleChange(TUndoObjectKind Kind, TRecordLinks* Obj, double NewAngle, double OldAngle);
bool RecordStartAngleChange(TUndoObjectKind Kind, TRecordLinks* Obj, double NewAngle, double OldAngle);
bool RecordEndAngleChange(TUndoObjectKind Kind, TRecordLinks* Obj, double NewAngle, double OldAngle);
bool RecordSizeChange(TUndoObjectKind Kind, TRecordLinks* Obj, std::int32_t New, std::int32_t Old);
bool RecordRadiusChange(TUndoObjectKind Kind, TRecordLinks* Obj, std::int32_t New, std::int32_t Old);
bool RecordWidthChange(TUndoObjectKind Kind, TRecordLinks* Obj, std::int32_t New, std::int32_t Old);
bool RecordTopXSizeChange(TUndoObjectKind Kind, TRecordLinks* Obj, std::int32_t New, std::int32_t Old);
bool RecordTopYSizeChange(TUndoObjectKind Kind, TRecordLinks* Obj, std::int32_t New, std::int32_t Old);
bool RecordFontChange(TUndoObjectKind Kind, TRecordLinks* Obj, std::int16_t New, std::int16_t Old);
bool RecordMidXSizeChange(TUndoObjectKind Kind, TRecordLinks* Obj, std::int32_t New, std::int32_t Old);
bool RecordMidYSizeChange(TUndoObjectKind Kind, TRecordLinks* Obj, std::int32_t New, std::int32_t Old);
bool RecordBottomXSizeChange(TUndoObjectKind Kind, TRecordLinks* Obj, std::int32_t New, std::int32_t Old);
bool RecordBottomYSizeChange(TUndoObjectKind Kind, TRecordLinks* Obj, std::int32_t New, std::int32_t Old);
// Primitives and nets; a component's flip is recorded as any layer change of the component.
bool RecordLayerChange(TUndoObjectKind Kind, TRecordLinks* Obj, std::int16_t New, std::int16_t Old);
bool RecordViaLayerPairChange(TVia* Via, std::uint8_t New, std::uint8_t Old);
bool RecordHoleSizeChange(TUndoObjectKind Kind, TRecordLinks* Obj, std::int32_t New, std::int32_t Old);
bool RecordNetPriorityChange(TUndoObjectKind Kind, TRecordLinks* Obj, std::uint8_t New, std::uint8_t Old);
bool RecordNetTopologyChange(TUndoObjectKind Kind, TRecordLinks* Obj, std::uint8_t New, std::uint8_t Old);
bool RecordTopShapeChange(TUndoObjectKind Kind, TRecordLinks* Obj, std::int16_t New, std::int16_t Old);
bool RecordMidShapeChange(TUndoObjectKind Kind, TRecordLinks* Obj, std::int16_t New, std::int16_t Old);
bool RecordBottomShapeChange(TUndoObjectKind Kind, TRecordLinks* Obj, std::int16_t New, std::int16_t Old);
bool RecordPlaneConnectionChange(TUndoObjectKind Kind, TRecordLinks* Obj, std::uint8_t New, std::uint8_t Old);
bool RecordCommentShownToggle(TComponent* Comp, bool New, bool Old);
bool RecordDesignatorShownToggle(TComponent* Comp, bool New, bool Old);
bool RecordLockToggle(TPrimitive* Prim, std::uint8_t New, std::uint8_t Old);
bool RecordConnectionFlagsToggle(TConnection* Conn, std::uint8_t New, std::uint8_t Old);
bool RecordRoutedByChange(TConnection* Conn, TRoutedBy New, TRoutedBy Old);
// Recorded even when New equals Old: its replay sets the flags back after the routed flag's replay.
bool RecordConnectionFlagsSet(TConnection* Conn, std::uint8_t New, std::uint8_t Old);
// The routed flag and RoutedBy that a connection is about to take, recorded in the order that lets
// the flag's replay (which resets RoutedBy) run first in either direction. The caller then marks it.
void RecordRoutedStateChange(TConnection* Conn, bool NewRouted, TRoutedBy NewRoutedBy);
// A snapshot of the editing transform (model/edit_transform.h), with the placements it went between
// when they were taken; Obj may be nil.
bool RecordTransform(TUndoObjectKind Kind, TRecordLinks* Obj, std::shared_ptr<const TPlacementSnapshot> Before = {},
    std::shared_ptr<const TPlacementSnapshot> After = {});
// The polygon's state before a change (a copy with copies of its edge arcs, taken by TakePolygonState);
// nothing is recorded when it equals the polygon's state now.
bool RecordPolygonState(TPolygon* Polygon, std::shared_ptr<TPolygon> Before);
// A copy of the options, net, outline, box and edge arcs (the arcs copied); nil when memory runs out.
std::shared_ptr<TPolygon> TakePolygonState(const TPolygon* Polygon);
// Exchanges options, net, outline, box and edge arcs (the layer and links stay).
void SwapPolygonState(TPolygon& A, TPolygon& B);

// Pads (Designator), strings (Text), nets (Name); the whole text is kept.
bool RecordTextChange(TUndoObjectKind Kind, TRecordLinks* Obj, const std::string& OldText);
bool RecordNodeComponentChange(TUndoObjectKind Kind, TRecordLinks* Obj, TComponent* New, TComponent* Old);
bool RecordNodePadChange(TUndoObjectKind Kind, TRecordLinks* Obj, TPad* New, TPad* Old);
bool RecordNetChange(TUndoObjectKind Kind, TRecordLinks* Obj, TNet* New, TNet* Old);
// Tracks, vias and arcs.
bool RecordRouteConnectionChange(TUndoObjectKind Kind, TRecordLinks* Obj, TConnection* New, TConnection* Old);
// Connections: Node1 (First) or Node2; nets: SourceNode (First) or TerminalNode.
bool RecordEndNodeChange(TUndoObjectKind Kind, TRecordLinks* Obj, TNode* New, TNode* Old, bool First);
bool RecordMaskExpansionChange(TUndoObjectKind Kind, TRecordLinks* Obj, std::int32_t New, std::int32_t Old);
bool RecordPasteExpansionChange(TUndoObjectKind Kind, TRecordLinks* Obj, std::int32_t New, std::int32_t Old);
bool RecordPlaneClearanceChange(TUndoObjectKind Kind, TRecordLinks* Obj, std::int32_t New, std::int32_t Old);
bool RecordReliefWidthChange(TUndoObjectKind Kind, TRecordLinks* Obj, std::int32_t New, std::int32_t Old);
bool RecordReliefGapChange(TUndoObjectKind Kind, TRecordLinks* Obj, std::int32_t New, std::int32_t Old);
bool RecordReliefEntriesChange(TUndoObjectKind Kind, TRecordLinks* Obj, std::int32_t New, std::int32_t Old);
bool RecordNetColorChange(TUndoObjectKind Kind, TRecordLinks* Obj, std::int32_t New, std::int32_t Old);
bool RecordNetClassChange(TUndoObjectKind Kind, TRecordLinks* Obj, std::int16_t New, std::int16_t Old);
// Set (clear) the primitive's rule-check marker and record it when it changed.
bool SetErrorMarkerWithUndo(TUndoObjectKind Kind, TRecordLinks* Obj);
bool ClearErrorMarkerWithUndo(TUndoObjectKind Kind, TRecordLinks* Obj);

// The autorouter's names for two of the recorders.
inline bool RecordConnectionEndsSwap(TUndoObjectKind Kind, TConnection* Conn)
{
    return RecordXSwap(Kind, Conn);
}
inline bool RecordConnectionNodeChange(TUndoObjectKind Kind, TConnection* Conn, TNode* New, TNode* Old, bool First)
{
    return RecordEndNodeChange(Kind, Conn, New, Old, First);
}

// Insert into the board (or the owning component's sublist), then record the insertion; each answers
// whether the record was linked.
bool InsertTrackWithUndo(TTrack* Track);
bool InsertArcWithUndo(TArc* Arc);
bool InsertFillWithUndo(TFill* Fill);
bool InsertViaWithUndo(TVia* Via);
bool InsertPadWithUndo(TPad* Pad);
bool InsertStringWithUndo(TStringPrim* Str);
bool InsertComponentWithUndo(TComponent* Comp);
bool InsertPolygonWithUndo(TPolygon* Polygon);
// The insertion may exchange the ends (corners); the exchange is recorded before the insertion.
bool InsertOrderedTrackWithUndo(TTrack* Track);
bool InsertOrderedFillWithUndo(TFill* Fill);

// Connection ends held by virtual pads.
bool RecordConnectionEndLink(TConnection* Conn, TNode* Node, TPad* Pad, bool FirstEnd);
inline bool RecordConnectionEndLinkInsertion(TConnection* Conn, TNode* Node, TPad* Pad, bool FirstEnd)
{
    return RecordConnectionEndLink(Conn, Node, Pad, FirstEnd);
}
void RemoveConnectionEndWithUndo(TConnection* Conn, TNode* Node, TPad* Pad, bool FirstEnd);
void RemoveVirtualConnectionEndsWithUndo(TConnection* Conn);
// A virtual end's node and pad, just taken off the board with nothing recorded. Freed when no journal
// names them; when the undo journal does, their deletion goes into its open group (which then owns
// them); when only the redo journal does, its steps could no longer be replayed over the board, so it
// goes first.
void SettleUnrecordedConnectionEnd(TConnection* Conn, TNode* Node, TPad* Pad, bool FirstEnd);
void MarkConnectionRoutedWithUndo(TConnection* Conn, TRoutedBy RoutedBy);
void MarkConnectionUnroutedWithUndo(TConnection* Conn);

// Walks every change of a group in the order its next replay takes them, with the sense it will
// give each one (Inverse: the change is reverted).
template <class Proc>
void ForEachUndoStepChange(TUndoGroup* Group, Proc&& Visit)
{
    if (!Group || !Group->Changes)
        return;
    auto& Changes = Group->Changes->Changes;
    if (Group->Inverted) {
        for (TUndoChange& C : Changes)
            Visit(C, false);
    } else {
        for (auto It = Changes.rbegin(); It != Changes.rend(); ++It)
            Visit(*It, true);
    }
}
