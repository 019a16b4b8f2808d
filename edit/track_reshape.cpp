// Drag End, Break Track, Re-Route and Un-Route: track edits that reshape copper where it lies.
#include "edit/track_reshape.h"

#include "edit/attached_drag.h"
#include "edit/move_commands.h"
#include "edit/point_input.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/primitive_access.h"
#include "model/session_settings.h"
#include "model/undo_journal.h"
#include "netlist/online_drc.h"
#include "resources/command_ids.h"
#include "services/services.h"
#include "services/texts.h"
#include "uikit/command_dispatch.h"
#include "view/grid_overlay.h"
#include "view/pick_loop.h"
#include "view/redraw.h"
#include "view/view_transform.h"

#include <cmath>

namespace {

TCoord CursorX()
{
    return GetBoardViewCenterX();
}
TCoord CursorY()
{
    return GetBoardViewCenterY();
}

bool EndsTheMove(std::int16_t Key)
{
    return Key == pk_Accept || Key == pk_Cancel;
}

double Distance(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
{
    return std::hypot(double(X1) - X2, double(Y1) - Y2);
}

bool CursorNearerEnd1(const TTrack* T)
{
    return Distance(CursorX(), CursorY(), T->X1, T->Y1) < Distance(CursorX(), CursorY(), T->X2, T->Y2);
}

// The cursor keeps a track of width W wholly on the board.
void WidthBounds(TCoord W, TCoord& Min, TCoord& Max)
{
    Min = W / 2;
    Max = BoardLimit - W / 2;
}

void ReinsertTrackRecorded(TTrack* T)
{
    if (T->Component) {
        InsertComponentTrack(T, T->Component);
        RecordInsertion(uo_Track, T);
    } else {
        InsertOrderedTrackWithUndo(T);
    }
}

// The two halves of a break while the break point is dragged.
TTrack* BreakA = nullptr;
TTrack* BreakB = nullptr;
void DrawBreakXor()
{
    if (BreakA)
        DrawTrackXor(BreakA);
    if (BreakB)
        DrawTrackXor(BreakB);
}

} // namespace

void DragTrackEnd()
{
    TTrack* Track = PickCursor.Track;
    if (RefusedAsLockedForMove(Track))
        return;
    BeginUndoGroup("Drag End");
    SetInteractionBusy();
    if (!Track) {
        ClearInteractionBusy();
        return;
    }
    HideTrack(Track);
    const bool End1 = CursorNearerEnd1(Track);
    const TCoord PX = End1 ? Track->X1 : Track->X2, PY = End1 ? Track->Y1 : Track->Y2;
    MoveCursorTo(PX, PY);
    TCoord Min, Max;
    WidthBounds(Track->Width, Min, Max);
    ClearDragMarks();
    ResetDragSet();
    DragSet.MovingTrack = Track;
    DragSet.MovingArc = nullptr;
    MarkAttachedAt(PX, PY);
    GatherMarked();
    SaveDragPositions();
    if (SessionSettings && SessionSettings->SnapToCentre) {
        SnapCursorToGrid();
        DragSet.DeltaX = CursorX() - PX, DragSet.DeltaY = CursorY() - PY;
        if (DragSet.DeltaX != 0 || DragSet.DeltaY != 0)
            ApplyDragDelta();
    }
    std::int16_t Key = 0;
    DragGatheredCopper(Track, 82, Min, Min, Max, Max, Key);
    ShowTrack(Track);
    if (Key == pk_Accept) {
        CheckTrackOnline(Track);
        RunOnlineDrc();
    }
    ClearInteractionBusy();
}

bool BreakTrack(TTrack* Track)
{
    if (!Track || RefusedAsLockedForMove(Track))
        return false;
    BeginUndoGroup("Break Track");
    SetInteractionBusy();
    HideTrack(Track);
    UnlinkTrack(Track);
    RecordDeletion(uo_Track, Track);
    const TTrack Saved = *Track;
    // A keeps the end the cursor is not nearer to; B is the other half, outside the board for now.
    TTrack B = Saved;
    B.Next = B.Prev = nullptr;
    const bool AFromCursor = CursorNearerEnd1(Track);
    const TCoord CX = CursorX(), CY = CursorY();
    if (AFromCursor) {
        Track->X1 = CX, Track->Y1 = CY;
        B.X2 = CX, B.Y2 = CY;
    } else {
        Track->X2 = CX, Track->Y2 = CY;
        B.X1 = CX, B.Y1 = CY;
    }
    TCoord Min, Max;
    WidthBounds(Track->Width, Min, Max);
    ShowMoveStatus(Track, 81);
    BreakA = Track;
    BreakB = &B;
    DrawBreakXor();
    AddOverlayPainter(DrawBreakXor);
    std::int16_t Key = 0;
    do {
        RunPickLoop(Key, Min, Min, Max, Max);
        TCoord DX = 0, DY = 0;
        GetLastCursorMove(DX, DY);
        DrawBreakXor();
        TCoord& AX = AFromCursor ? Track->X1 : Track->X2;
        TCoord& AY = AFromCursor ? Track->Y1 : Track->Y2;
        TCoord& BX = AFromCursor ? B.X2 : B.X1;
        TCoord& BY = AFromCursor ? B.Y2 : B.Y1;
        AX += DX, AY += DY, BX += DX, BY += DY;
        DrawBreakXor();
    } while (!EndsTheMove(Key));
    ClearStatusMessage();
    ClearOverlayPainters();
    DrawBreakXor();
    BreakA = BreakB = nullptr;
    const bool Accepted = Key == pk_Accept;
    if (Accepted) {
        // The break point is where the cursor stands.
        if (AFromCursor) {
            B.X2 = CursorX(), B.Y2 = CursorY();
            Track->X1 = CursorX(), Track->Y1 = CursorY();
        } else {
            B.X1 = CursorX(), B.Y1 = CursorY();
            Track->X2 = CursorX(), Track->Y2 = CursorY();
        }
        TTrack* New = nullptr;
        if (Saved.Component) {
            New = NewTrack(B);
            if (New && !InsertComponentTrack(New, Saved.Component)) {
                FreeTrack(New);
                New = nullptr;
            }
        } else {
            New = AddTrack(B);
        }
        if (New) {
            New->Net = Saved.Net;
            New->RouteConnection = Saved.RouteConnection;
            RecordInsertion(uo_Track, New);
            SetTrackPlacedMark(New);
            ShowTrack(New);
            CheckTrackOnline(New);
        }
        if (AFromCursor)
            RecordFirstPointMove(uo_Track, Track, Track->X1, Saved.X1, Track->Y1, Saved.Y1);
        else
            RecordSecondPointMove(uo_Track, Track, Track->X2, Saved.X2, Track->Y2, Saved.Y2);
        MarkBoardModified();
    } else {
        *Track = Saved;
    }
    ReinsertTrackRecorded(Track);
    ShowTrack(Track);
    if (Accepted) {
        CheckTrackOnline(Track);
        RunOnlineDrc();
    }
    ClearInteractionBusy();
    return Accepted;
}

void RerouteTrack(TTrack* Track)
{
    while (BreakTrack(Track)) { }
}

namespace {

bool VirtualAt(const TPad* P, TCoord X, TCoord Y)
{
    return IsPadVirtual(P) && P->X == X && P->Y == Y;
}

// The via laid for the connection at a virtual end, taken out with the track.
void RemoveRouteVia(const TPad* End, TConnection* C)
{
    const TAreaCursor SavedPick = PickCursor;
    FindViaAtPoint(End->X, End->Y);
    TVia* Found = PickCursor.Via;
    PickCursor = SavedPick;
    if (!Found || Found->RouteConnection != C) {
        Found = nullptr;
        ForEachVia([&](TVia* V) {
            if (!Found && V->X == End->X && V->Y == End->Y && V->RouteConnection == C)
                Found = V;
        });
    }
    if (!Found)
        return;
    UnlinkVia(Found);
    RecordDeletion(uo_Via, Found);
    HideVia(Found);
}

// The connection's end goes to (X, Y) on the layer; a new virtual end is journaled as a link, an
// existing one as the move of its pad.
void MoveEndRecorded(TConnection* C, bool First, TCoord X, TCoord Y, TLayer Layer, TNet* Net)
{
    TNode* Before = First ? C->Node1 : C->Node2;
    TPad* Pad = Before ? Before->Pad : nullptr;
    if (IsPadVirtual(Pad)) {
        RecordMove(uo_Pad, Pad, X, Pad->X, Y, Pad->Y);
        RecordLayerChange(uo_Pad, Pad, Layer, Pad->Layer);
    }
    MoveConnectionEnd(X, Y, Layer, Net, C, First);
    TNode* After = First ? C->Node1 : C->Node2;
    if (After != Before && After) {
        // The new end's pad and node are records of the board too: Redo puts them back in the net.
        RecordInsertion(uo_Pad, After->Pad);
        RecordInsertion(uo_Node, After);
        RecordConnectionEndLink(C, After, After->Pad, First);
    }
}

// The net whose list holds the connection; the track's own when none does.
TNet* NetHolding(const TConnection* C, TNet* Otherwise)
{
    TNet* Found = nullptr;
    ForEachNet([&](TNet* N) {
        for (const TConnection* K = N->ConnectionList; K && !Found; K = static_cast<const TConnection*>(K->Next))
            if (K == C)
                Found = N;
    });
    return Found ? Found : Otherwise;
}

} // namespace

void UnrouteTrack(TTrack* Track)
{
    if (!Track)
        return;
    TConnection* C = Track->RouteConnection;
    if (!C) {
        ShowNoConnectionInTrack();
        return;
    }
    // A pin swap leaves copper on its old net: the ends given back join the connection's own net.
    TNet* Net = NetHolding(C, Track->Net);
    TPad* P1 = C->Node1 ? C->Node1->Pad : nullptr;
    TPad* P2 = C->Node2 ? C->Node2->Pad : nullptr;
    if (!IsConnectionRouted(C)) {
        const bool A1 = VirtualAt(P1, Track->X1, Track->Y1), A2 = VirtualAt(P1, Track->X2, Track->Y2);
        const bool B1 = VirtualAt(P2, Track->X1, Track->Y1), B2 = VirtualAt(P2, Track->X2, Track->Y2);
        if (!A1 && !A2 && !B1 && !B2) {
            ShowConnectionAlreadyBroken();
            return;
        }
        EraseConnection(C);
        if ((A1 || A2) && Track->Layer != P1->Layer)
            RemoveRouteVia(P1, C);
        else if (!A1 && !A2 && Track->Layer != P2->Layer)
            RemoveRouteVia(P2, C);
        // The touched end goes back to the track's far end.
        if (A1)
            MoveEndRecorded(C, true, Track->X2, Track->Y2, Track->Layer, Net);
        else if (A2)
            MoveEndRecorded(C, true, Track->X1, Track->Y1, Track->Layer, Net);
        else if (B1)
            MoveEndRecorded(C, false, Track->X2, Track->Y2, Track->Layer, Net);
        else
            MoveEndRecorded(C, false, Track->X1, Track->Y1, Track->Layer, Net);
    } else if (P1) {
        // Unrouted first: the routed flag's undo takes virtual ends off the connection, which must come
        // after the new ends' own records are undone, and their redo after it. The journal keeps the flags
        // the connection had, so it is shown only after.
        const bool Was = RecordingSwitch;
        RecordingSwitch = true;
        MarkConnectionUnroutedWithUndo(C);
        RecordingSwitch = Was;
        SetConnectionShown(C);
        const double D1 = Distance(Track->X1, Track->Y1, P1->X, P1->Y);
        const double D2 = Distance(Track->X2, Track->Y2, P1->X, P1->Y);
        if (D2 >= D1) {
            MoveEndRecorded(C, true, Track->X1, Track->Y1, Track->Layer, Net);
            MoveEndRecorded(C, false, Track->X2, Track->Y2, Track->Layer, Net);
        } else {
            MoveEndRecorded(C, false, Track->X1, Track->Y1, Track->Layer, Net);
            MoveEndRecorded(C, true, Track->X2, Track->Y2, Track->Layer, Net);
        }
    }
    UnlinkTrack(Track);
    RecordDeletion(uo_Track, Track);
    HideTrack(Track);
    // The journal's routed-state change shows and hides the line itself on replay; shown only once it is
    // recorded, so that Undo gives back the flags the connection had.
    const bool Was = RecordingSwitch;
    RecordingSwitch = true;
    MarkConnectionUnroutedWithUndo(C);
    RecordingSwitch = Was;
    SetConnectionShown(C);
    MarkBoardModified();
    DrawConnection(C);
}

void BreakTrackAtBoardCursor()
{
    LastPickX = CursorX();
    LastPickY = CursorY();
    FindTrackAtPick();
    if (!PickCursor.Track) {
        Beep();
        return;
    }
    BeginUndoGroup("Break Track");
    BreakTrack(PickCursor.Track);
}

namespace {

template <class Act>
void RepeatOnTracks(const char* Group, bool (*Pick)(), Act&& Action)
{
    BeginUndoGroup(Group);
    while (Pick()) {
        if (PickCursor.Track)
            Action(PickCursor.Track);
    }
}

template <class Act>
void AtPickTrack(const char* Group, Act&& Action)
{
    FindTrackAtPick();
    if (!PickCursor.Track) {
        Beep();
        return;
    }
    BeginUndoGroup(Group);
    Action(PickCursor.Track);
}

} // namespace

void RegisterTrackReshapeCommands()
{
    SetCommandHandler(Cmd::EditMoveDragEnd,
        [](TMainFrame*) { RepeatOnTracks("Drag Ends", PickTrackNoViaSearch, [](TTrack*) { DragTrackEnd(); }); });
    SetCommandHandler(Cmd::DragTheTrackEndUnderTheCursor, [](TMainFrame*) {
        SnapCursorToMouseGrid();
        FindTrackAtPickThroughVia(true);
        if (!PickCursor.Track) {
            Beep();
            return;
        }
        BeginUndoGroup("Drag End");
        DragTrackEnd();
    });
    SetCommandHandler(
        Cmd::EditMoveBreakTrack, [](TMainFrame*) { RepeatOnTracks("Break Tracks", PickTrack, BreakTrack); });
    // The at-cursor forms act at the last pick point and leave the cursor where it is.
    SetCommandHandler(Cmd::BreakTrackAtCursor, [](TMainFrame*) { AtPickTrack("Break Track", BreakTrack); });
    SetCommandHandler(
        Cmd::EditMoveReRoute, [](TMainFrame*) { RepeatOnTracks("ReRoute Track", PickTrack, RerouteTrack); });
    SetCommandHandler(Cmd::RerouteTrackAtCursor, [](TMainFrame*) { AtPickTrack("Reroute Track", RerouteTrack); });
    SetCommandHandler(
        Cmd::AutoUnRouteTrack, [](TMainFrame*) { RepeatOnTracks("Unroute Tracks", PickTrack, UnrouteTrack); });
}
