// Moving a component: lifted out of the board with what it owns, dragged at the cursor with its
// ratsnest lines, turned, mirrored or flipped to the other side by keys, and put back.
#include "edit/move_component.h"

#include "edit/attached_drag.h"
#include "edit/move_commands.h"
#include "edit/point_input.h"
#include "model/angles.h"
#include "model/board.h"
#include "model/connection_ends.h"
#include "model/containers.h"
#include "model/edit_transform.h"
#include "model/extents.h"
#include "model/primitive_access.h"
#include "model/session_settings.h"
#include "model/undo_journal.h"
#include "netlist/online_drc.h"
#include "placement/placement_state.h"
#include "services/confirmations.h"
#include "services/services.h"
#include "uikit/command_dispatch.h"
#include "view/component_painter.h"
#include "view/grid_overlay.h"
#include "view/pick_loop.h"
#include "view/redraw.h"
#include "view/view_transform.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Carries one component around the board and either journals the result or puts everything back.
// MoveComponent unlinks the component and loops on RunPickLoop, applying each key to the component
// itself and noting turns, mirrors and flips in Moving.Steps. On accept, RecordAcceptedMove
// rebuilds the result in the journal's terms; on cancel, UndoSteps walks the steps backwards.
// Either way the component is inserted again only afterwards. AlignmentLock outlives a move, so a
// lock set before a drag governs that drag too. The two commands add the pick and switch recording
// on around it.
TAlignmentLock AlignmentLock;

void ClearAlignmentLocks()
{
    AlignmentLock.XLocked = false;
    AlignmentLock.YLocked = false;
}

void SetAlignmentMode(TComponent* Moving, std::int16_t Mode)
{
    // Stored before the master check, so a mode chosen without a usable master is remembered but
    // locks no axis. MoveComponent passes it in again after each turn.
    AlignmentLock.Mode = Mode;
    TComponent* Master = AlignMasterComponent;
    if (!Master || Master == Moving || !Moving)
        return;
    // The target is the reference point that puts the moving component's edge (or centre) on the
    // master's.
    switch (Mode) {
    case 1:
        // With RefY 100, Y2 150 and a master Y2 of 400 the target is 350, which puts the moving
        // top edge at 400. The result does not depend on where the component is now, provided its
        // extents are up to date.
        AlignmentLock.TargetY = Moving->RefY + (Master->Y2 - Moving->Y2);
        AlignmentLock.YLocked = true;
        break;
    case 2:
        AlignmentLock.TargetY = Moving->RefY + (Master->Y1 - Moving->Y1);
        AlignmentLock.YLocked = true;
        break;
    case 3:
        AlignmentLock.TargetX = Moving->RefX + (Master->X1 - Moving->X1);
        AlignmentLock.XLocked = true;
        break;
    case 4:
        AlignmentLock.TargetX = Moving->RefX + (Master->X2 - Moving->X2);
        AlignmentLock.XLocked = true;
        break;
    case 5:
        // Each coordinate is halved before the addition so that the sum of two large ones cannot
        // overflow.
        AlignmentLock.TargetY = Moving->RefY + (Master->Y1 / 2 + Master->Y2 / 2 - (Moving->Y1 / 2 + Moving->Y2 / 2));
        AlignmentLock.YLocked = true;
        break;
    case 6:
        AlignmentLock.TargetX = Moving->RefX + (Master->X1 / 2 + Master->X2 / 2 - (Moving->X1 / 2 + Moving->X2 / 2));
        AlignmentLock.XLocked = true;
        break;
    default:
        break;
    }
}

namespace {

constexpr std::size_t FollowingConnectionsMax = 400;

// One key's change, kept so that Esc and the journal can take the changes back in reverse order.
struct TMoveStep {
    std::int16_t Key = 0;
    double Angle = 0; // Space: the signed step
    TCoord X = 0, Y = 0; // the cursor the change was made about
    TCoord RefX = 0, RefY = 0; // the reference point just after the change
};

// State of the one move in progress. It sits at file level because the overlay painter takes no
// arguments, and it is reset at the start and end of MoveComponent.
struct TMoveState {
    TComponent* Comp = nullptr;
    // The "Component Drag" mode of this move: the tracks that follow it.
    std::uint8_t DragMode = 0;
    std::vector<TConnection*> Connections;
    std::vector<TMoveStep> Steps;
};
TMoveState Moving;

// Drawing the same image twice erases it, so calls must pair up: once before the component, its
// lines or the drag set change, and once after. A change made between unpaired calls leaves a
// ghost on the screen.
void DrawMovingComponentXor()
{
    if (!Moving.Comp)
        return;
    DrawComponentXor(Moving.Comp);
    for (TConnection* C : Moving.Connections)
        DrawConnectionXor(C);
    if (Moving.DragMode)
        DrawDragSetXor();
}

bool EndsOnComponent(const TConnection* C, const TComponent* Comp)
{
    return (C->Node1 && C->Node1->Component == Comp) || (C->Node2 && C->Node2->Component == Comp);
}

// The shown, unrouted ratsnest lines of the component, taken off the normal display.
void GatherConnections(TComponent* Comp)
{
    Moving.Connections.clear();
    ForEachNet([&](TNet* Net) {
        for (TConnection* C = Net->ConnectionList; C; C = static_cast<TConnection*>(C->Next)) {
            // The return only leaves the lambda for this net, but the size stays at the limit, so
            // the nets that follow add nothing either.
            if (Moving.Connections.size() >= FollowingConnectionsMax)
                return;
            if (!EndsOnComponent(C, Comp) || !IsConnectionShown(C) || IsConnectionRouted(C))
                continue;
            if (!LoadConnectionEnds(C))
                continue;
            Moving.Connections.push_back(C);
        }
    });
    // From here on the gathered lines are drawn only by DrawMovingComponentXor; the N key and the
    // end of the move draw them normally again.
    for (TConnection* C : Moving.Connections)
        EraseConnection(C);
}

std::string DesignatorOf(const TComponent* Comp)
{
    return Comp->DesignatorString ? ReadStringText(Comp->DesignatorString) : std::string();
}

void ShowMovingStatus(const TComponent* Comp)
{
    // The text is cut to 80 characters before the alignment suffix is added, so a long designator
    // never pushes the suffix out.
    std::string Text = GetStringText(227) + " " + DesignatorOf(Comp);
    if (Text.size() > 80)
        Text.resize(80);
    if (AlignmentLock.XLocked || AlignmentLock.YLocked) {
        static const char* const Suffix[] = { "", " Aligned TOP", " Aligned BOTTOM", " Aligned LEFT", " Aligned RIGHT",
            " Aligned HORIZONTAL", " Aligned VERTICAL" };
        if (AlignmentLock.Mode >= 1 && AlignmentLock.Mode <= 6)
            Text += Suffix[AlignmentLock.Mode];
    }
    SetStatusMessage(Text);
}

// The box of the component and its two texts, with the cursor, kept on the board.
void MoveBounds(const TComponent* Comp, TCoord& MinX, TCoord& MinY, TCoord& MaxX, TCoord& MaxY)
{
    // The cursor is taken into the box, so MinX and MinY cannot go negative and MaxX and MaxY
    // cannot exceed BoardLimit, even when the cursor lies outside the component.
    const TCoord CX = GetBoardViewCenterX(), CY = GetBoardViewCenterY();
    TCoord X1 = std::min(Comp->X1, CX), Y1 = std::min(Comp->Y1, CY);
    TCoord X2 = std::max(Comp->X2, CX), Y2 = std::max(Comp->Y2, CY);
    for (const TStringPrim* S : { Comp->DesignatorString, Comp->CommentString }) {
        if (!S)
            continue;
        X1 = std::min(X1, S->X1), Y1 = std::min(Y1, S->Y1);
        X2 = std::max(X2, S->X2), Y2 = std::max(Y2, S->Y2);
    }
    // The distance from the cursor to each side of the box becomes the margin it must keep from
    // that board edge. With the cursor at 500 and a box from 300 to 800, X may run from 200 to
    // BoardLimit - 300.
    MinX = CX - X1;
    MinY = CY - Y1;
    MaxX = BoardLimit - (X2 - CX);
    MaxY = BoardLimit - (Y2 - CY);
}

// Turns the vector from the cursor to the reference point: (100, 0) at 90 degrees becomes (0,
// 100). Rounding to nearest matters because the computed cosine of 90 degrees is not exactly zero,
// and plain truncation could lose a unit.
void RotateOffset(TCoord& DX, TCoord& DY, double Angle)
{
    const double R = Angle * M_PI / 180.0;
    const double C = std::cos(R), S = std::sin(R);
    const double X = DX * C - DY * S, Y = DX * S + DY * C;
    DX = static_cast<TCoord>(std::lround(X));
    DY = static_cast<TCoord>(std::lround(Y));
}

// One key's change about (X, Y).
void ApplyStep(TComponent* Comp, const TMoveStep& Step, bool Inverse)
{
    // Inverse matters only for Space. X, Y and S each undo themselves when applied again about the
    // same point, so UndoSteps can simply repeat them.
    switch (Step.Key) {
    case 'X':
        RotateComponentAbout(Comp, 0, Step.X, Step.Y, true);
        break;
    case 'Y':
        // A mirror combined with a half turn is a mirror in the other direction, which is how Y
        // differs from X.
        RotateComponentAbout(Comp, 180, Step.X, Step.Y, true);
        break;
    case 'S':
        FlipComponentAbout(Comp, Step.X, Step.Y);
        break;
    case ' ':
        RotateComponentAbout(Comp, Inverse ? -Step.Angle : Step.Angle, Step.X, Step.Y, false);
        break;
    default:
        break;
    }
    UpdateComponentExtents(Comp);
}

// Takes every key's change back, newest first, and puts the reference point where it was: each
// change is undone about the very point it was made about, so the component comes back exactly.
void UndoSteps(TComponent* Comp, TCoord RefX, TCoord RefY)
{
    for (auto It = Moving.Steps.rbegin(); It != Moving.Steps.rend(); ++It) {
        // The component may have been dragged on since this change, so it first goes back to where
        // the change left it. Only then does undoing it about the stored cursor point cancel it.
        MoveComponentTo(Comp, It->RefX, It->RefY);
        ApplyStep(Comp, *It, true);
    }
    MoveComponentTo(Comp, RefX, RefY);
    UpdateComponentExtents(Comp);
}

// The journal turns and flips a component about the centre of its extent and moves it by its
// reference point. Starting from the state before the move, the accepted state is rebuilt in those
// terms (the side flip first, then one turn with mirror, then the move), each step recorded as made.
void RecordAcceptedMove(TComponent* Comp, TCoord OldRefX, TCoord OldRefY, TLayer OldLayer)
{
    // Read before UndoSteps, which moves the component back to its old place.
    const TCoord NewRefX = Comp->RefX, NewRefY = Comp->RefY;
    // The turn as R(Angle) after the mirror M, the order in which the editing transform applies them.
    double Angle = 0;
    bool Mirror = false;
    bool Flipped = false;
    // Folds the keys into a single turn and mirror. A mirror applied after a turn reverses that
    // turn: Space with a 90 degree step and then X gives Angle -90 with Mirror set, while X and
    // then Space gives +90 with Mirror set.
    for (const TMoveStep& S : Moving.Steps) {
        switch (S.Key) {
        case 'S':
            Flipped = !Flipped;
            [[fallthrough]];
        case 'X':
            Angle = -Angle;
            Mirror = !Mirror;
            break;
        case 'Y':
            Angle = 180 - Angle;
            Mirror = !Mirror;
            break;
        case ' ':
            Angle += S.Angle;
            break;
        default:
            break;
        }
        NormalizeAngle(Angle);
    }
    // The component must really be back in its old state here, because the steps below are both
    // carried out and recorded from it.
    UndoSteps(Comp, OldRefX, OldRefY);
    if (Flipped) {
        // The flip mirrors as well; the turn that follows supplies the rest.
        Mirror = !Mirror;
        FlipComponent(Comp);
        RecordLayerChange(uo_Component, Comp, OldLayer == BottomLayer ? TopLayer : BottomLayer, OldLayer);
    }
    // A lone S arrives here with Angle 0 and Mirror cleared again by the flip, so no turn is
    // recorded for it.
    if (Angle != 0 || Mirror) {
        SetTransformOffset(0, 0);
        SetTransformRotation(Angle, Mirror);
        SetTransformOrder(false);
        SetTransformCenter(Comp->X1 / 2 + Comp->X2 / 2, Comp->Y1 / 2 + Comp->Y2 / 2);
        TransformComponent(Comp);
        UpdateComponentExtents(Comp);
        RecordRotation(uo_Component, Comp, Angle, 0, Mirror, false);
    }
    // The flip and the turn above work about the extent's centre and may have shifted the
    // reference point. The recorded move therefore starts from its present place, not from OldRefX
    // and OldRefY.
    const TCoord FromX = Comp->RefX, FromY = Comp->RefY;
    MoveComponentTo(Comp, NewRefX, NewRefY);
    UpdateComponentExtents(Comp);
    RecordMove(uo_Component, Comp, NewRefX, FromX, NewRefY, FromY);
}

TCoord CursorX()
{
    return GetBoardViewCenterX();
}
TCoord CursorY()
{
    return GetBoardViewCenterY();
}

} // namespace

bool MoveComponent()
{
    TComponent* Comp = PickCursor.Component;
    if (Comp && IsComponentLocked(Comp)) {
        ShowComponentIsLocked();
        return false;
    }
    SetInteractionBusy();
    if (!Comp) {
        ClearInteractionBusy();
        return false;
    }
    BeginUndoGroup("Move " + DesignatorOf(Comp));
    const bool Logging = IsEcoLogging();
    // Lifting the component out is only temporary, so ECO logging is off around it. The earlier
    // setting is put back rather than logging being switched on.
    SetEcoLogging(false);
    UnlinkComponent(Comp);
    SetEcoLogging(Logging);
    BeginBusyCursor();

    TCoord OffsetX = 0, OffsetY = 0;
    // Either the cursor jumps to the reference point and the offset stays zero, or the cursor
    // stays and the offset keeps the component at the same distance from it.
    if (SessionSettings && SessionSettings->SnapToCentre)
        MoveCursorTo(Comp->RefX, Comp->RefY);
    else
        OffsetX = Comp->RefX - CursorX(), OffsetY = Comp->RefY - CursorY();
    const TCoord OldRefX = Comp->RefX, OldRefY = Comp->RefY;
    const TLayer OldLayer = Comp->Layer;
    HideComponent(Comp);
    RefreshBoardWindow();

    Moving = TMoveState {};
    Moving.Comp = Comp;
    // Without settings, or with a mode above 2, no tracks follow the component.
    Moving.DragMode = SessionSettings && SessionSettings->DragTracksMode <= 2 ? SessionSettings->DragTracksMode : 0;
    if (Moving.DragMode) {
        ClearDragMarks();
        ResetDragSet();
        DragSet.MovingTrack = nullptr;
        DragSet.MovingArc = nullptr;
        GatherComponentDrag(Comp, Moving.DragMode);
    }
    GatherConnections(Comp);
    EndBusyCursor();
    ShowMovingStatus(Comp);
    DrawMovingComponentXor();
    AddOverlayPainter(DrawMovingComponentXor);

    TCoord MinX, MinY, MaxX, MaxY;
    MoveBounds(Comp, MinX, MinY, MaxX, MaxY);
    const double Step = SessionSettings ? SessionSettings->RotationStep : 90.0;
    std::int16_t Key = 0;
    for (;;) {
        RunPickLoop(Key, MinX, MinY, MaxX, MaxY);
        if (Key == pk_Accept || Key == pk_Cancel)
            break;
        TCoord DX = 0, DY = 0;
        GetLastCursorMove(DX, DY);
        // Says whether the picture will differ after this pass. The erase below and the redraw at
        // the end of the pass both test this one value, so they always pair up.
        const bool Changes = (DX != 0 && !AlignmentLock.XLocked) || (DY != 0 && !AlignmentLock.YLocked) || Key == ' '
            || Key == 'B' || Key == 'H' || Key == 'L' || Key == 'N' || Key == 'R' || Key == 'S' || Key == 'T'
            || Key == 'V' || Key == 'X' || Key == 'Y' || (Moving.DragMode && (DX != 0 || DY != 0));
        if (Changes)
            DrawMovingComponentXor();
        TMoveStep S;
        S.X = CursorX(), S.Y = CursorY();
        bool Turned = false;
        switch (Key) {
        case 'X':
        case 'S':
            S.Key = Key;
            // The offset is mirrored along with the component, so the point held under the cursor
            // stays under it. S does the same because a side flip also mirrors.
            OffsetX = -OffsetX;
            Turned = true;
            break;
        case 'Y':
            S.Key = Key;
            OffsetY = -OffsetY;
            Turned = true;
            break;
        case ' ':
            S.Key = Key;
            S.Angle = IsShiftDown() ? -Step : Step;
            RotateOffset(OffsetX, OffsetY, S.Angle);
            Turned = S.Angle != 0;
            break;
        case 'T':
        case 'B':
        case 'L':
        case 'R':
        case 'H':
        case 'V': {
            static const char Letters[] = "TBLRHV";
            // The position in the string plus one is the mode: L is at index 2 and gives mode 3.
            SetAlignmentMode(Comp, static_cast<std::int16_t>(std::string(Letters).find(char(Key)) + 1));
            break;
        }
        case 'N':
            // The old lines return to the normal display before a new set is gathered, since
            // gathering clears the list and they would otherwise stay erased.
            for (TConnection* C : Moving.Connections)
                DrawConnection(C);
            GatherConnections(Comp);
            break;
        default:
            break;
        }
        if (Turned) {
            ApplyStep(Comp, S, false);
            // Noted before the component follows the cursor below, because UndoSteps needs the
            // place it had right after the turn.
            S.RefX = Comp->RefX, S.RefY = Comp->RefY;
            Moving.Steps.push_back(S);
            // A turn changes the distance from the reference point to the edges, so the old target
            // no longer lines up and is worked out again from the new extents.
            if (AlignmentLock.Mode)
                SetAlignmentMode(Comp, AlignmentLock.Mode);
        }
        ShowMovingStatus(Comp);
        if (Moving.DragMode) {
            DragSet.DeltaX = DX, DragSet.DeltaY = DY, DragSet.LastKey = Key;
            ApplyComponentDragDelta();
        }
        const TCoord NewX = AlignmentLock.XLocked ? AlignmentLock.TargetX : CursorX() + OffsetX;
        const TCoord NewY
            = !AlignmentLock.XLocked && AlignmentLock.YLocked ? AlignmentLock.TargetY : CursorY() + OffsetY;
        // Keeps the reference point on the board even when an alignment target or a turned offset
        // falls outside it.
        MoveComponentTo(Comp, std::clamp<TCoord>(NewX, 0, BoardLimit), std::clamp<TCoord>(NewY, 0, BoardLimit));
        UpdateComponentExtents(Comp);
        // The cursor's limits come from the box around it. That box changes shape only in a turn,
        // so a plain drag can keep the old limits.
        if (Turned)
            MoveBounds(Comp, MinX, MinY, MaxX, MaxY);
        if (Changes)
            DrawMovingComponentXor();
    }

    // Erases the last image before the component is changed again by the recording or the undoing
    // below.
    DrawMovingComponentXor();
    ClearOverlayPainters();
    ClearStatusMessage();
    const bool Accepted = Key == pk_Accept;
    if (Accepted) {
        // With recording off there is nothing to rebuild: the component already stands in its
        // accepted state.
        if (RecordingSwitch) {
            RecordAcceptedMove(Comp, OldRefX, OldRefY, OldLayer);
            if (Moving.DragMode)
                RecordDragMoves();
        }
        MarkBoardModified();
    } else {
        UndoSteps(Comp, OldRefX, OldRefY);
        if (Moving.DragMode)
            RestoreDragPositions();
    }
    // Comes after the recording or the restoring, so the followers go back into the board at their
    // final positions.
    if (Moving.DragMode)
        ReinsertDragSet();
    InsertComponent(Comp);
    ShowComponent(Comp);
    if (Accepted)
        CheckComponentOnlineAndRecheck(Comp);
    for (TConnection* C : Moving.Connections)
        DrawConnection(C);
    Moving = TMoveState {};
    ClearInteractionBusy();
    return Accepted;
}

void MoveComponentsCommand()
{
    BeginUndoGroup("Move Components");
    const bool Was = RecordingSwitch;
    RecordingSwitch = true;
    // Each accepted or cancelled move leads to the next pick; the loop ends when PickComponent
    // returns false.
    while (PickComponent()) {
        if (PickCursor.Component)
            MoveComponent();
    }
    RecordingSwitch = Was;
}

void MoveComponentAtCursorCommand()
{
    // The pick point must be set from the mouse first, because FindComponentAtPick searches there.
    SnapCursorToMouseGrid();
    FindComponentAtPick();
    if (!PickCursor.Component) {
        Beep();
        return;
    }
    const bool Was = RecordingSwitch;
    RecordingSwitch = true;
    MoveComponent();
    RecordingSwitch = Was;
}

void RegisterMoveComponentCommands()
{
    SetCommandHandler(183, [](TMainFrame*) { MoveComponentsCommand(); });
    SetCommandHandler(190, [](TMainFrame*) { MoveComponentAtCursorCommand(); });
}
