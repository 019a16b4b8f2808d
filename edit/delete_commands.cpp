// The Delete commands.
#include "edit/delete_commands.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/delete_matching.h"
#include "model/extents.h"
#include "model/primitive_access.h"
#include "model/session_settings.h"
#include "model/undo_journal.h"
#include "netlist/online_drc.h"
#include "netlist/unroute.h"
#include "services/confirmations.h"
#include "services/services.h"
#include "uikit/command_dispatch.h"
#include "view/component_painter.h"
#include "view/pick_loop.h"
#include "view/redraw.h"

#include <algorithm>
#include <vector>

namespace {

// Deletes board items interactively, one at a time. The commands either loop over a pick or take
// the item at the last pick point, and hand what they find in PickCursor to the confirmed delete
// of its type. That delete opens an undo group, highlights the item by XOR while the question is
// up, and on Yes hides, unlinks and records it before the online rule check runs over the freed
// area. With the delete question switched off in SessionSettings, or with no settings at all, the
// answer counts as Yes and no highlight is drawn.
bool ConfirmDelete()
{
    if (!SessionSettings || !SessionSettings->QuestionDelete)
        return true;
    return MessageYesNo(46) == id_Yes;
}

// A primitive of a component whose primitives are locked is refused; the component is redrawn.
bool RefusedAsLocked(const TPrimitive* Prim)
{
    // A free primitive has no owning component and passes at once; only the owner's lock is looked
    // at here.
    TComponent* Comp = Prim->Component;
    if (!Comp || !IsComponentPrimitivesLocked(Comp))
        return false;
    ShowComponentPrimitivesLocked();
    ShowComponent(Comp);
    return true;
}

// The online rule check over what the deleted item covered: markers it caused may go.
void CheckFreedArea(const TTrack* T)
{
    RunOnlineDrcInArea(T->X1, T->Y1, T->X2, T->Y2);
}
// The pad's rectangle need not be centred on its X and Y, so the larger reach on each axis is used
// both ways. A pad at X 100 covering 80 to 130 reaches 20 and 30, and the check runs from 70 to
// 130.
void CheckFreedArea(const TPad* P)
{
    TCoord X1, Y1, X2, Y2;
    GetPadRectangle(P, X1, Y1, X2, Y2);
    const TCoord EX = std::max(P->X - X1, X2 - P->X), EY = std::max(P->Y - Y1, Y2 - P->Y);
    RunOnlineDrcInArea(P->X - EX, P->Y - EY, P->X + EX, P->Y + EY);
}
// The reach is the whole diameter, not half of it, which leaves a margin of one radius: a via of
// 50 at X 100 is checked from 50 to 150.
void CheckFreedArea(const TVia* V)
{
    RunOnlineDrcInArea(V->X - V->Diameter, V->Y - V->Diameter, V->X + V->Diameter, V->Y + V->Diameter);
}
// The square around the full circle is taken, so the angles of the arc play no part.
void CheckFreedArea(const TArc* A)
{
    RunOnlineDrcInArea(A->CenterX - A->Radius, A->CenterY - A->Radius, A->CenterX + A->Radius, A->CenterY + A->Radius);
}
void CheckFreedArea(const TFill* F)
{
    RunOnlineDrcInArea(F->X1, F->Y1, F->X2, F->Y2);
}
void CheckFreedArea(const TStringPrim* S)
{
    RunOnlineDrcInArea(S->X1, S->Y1, S->X2, S->Y2);
}
void CheckFreedArea(const TComponent* C)
{
    RunOnlineDrcInArea(C->X1, C->Y1, C->X2, C->Y2);
}

// The confirmed delete of one primitive: highlight, ask, then unlink, record and erase.
template <class T>
void DeleteConfirmed(T* Prim, const char* GroupName, TUndoObjectKind Kind, void (*Xor)(T*), void (*Unlink)(T*),
    void (*Hide)(T*), void (*Show)(T*))
{
    // The null test has to come first, since RefusedAsLocked reads the primitive.
    if (!Prim || RefusedAsLocked(Prim))
        return;
    BeginUndoGroup(GroupName);
    // The setting is read once so that both XOR draws happen or neither does; a single one would
    // leave the highlight on the screen.
    const bool Ask = SessionSettings && SessionSettings->QuestionDelete;
    if (Ask)
        Xor(Prim);
    const bool Yes = ConfirmDelete();
    if (Ask)
        Xor(Prim);
    if (!Yes) {
        Show(Prim);
        return;
    }
    // From here the order matters: the item is erased while it is still linked, and CheckFreedArea
    // reads its coordinates last, so unlinking and recording must leave the object alive.
    MarkBoardModified();
    Hide(Prim);
    Unlink(Prim);
    RecordDeletion(Kind, Prim);
    CheckFreedArea(Prim);
}

// The callable picks and deletes in one go and returns false to end the loop. A delete that goes
// ahead opens a group of its own after the one opened here.
template <class Pick>
void RepeatPick(const char* GroupName, Pick&& PickAndDelete)
{
    BeginUndoGroup(GroupName);
    while (PickAndDelete()) { }
}

// The single forms: the item at the last pick point, or the refusal beep.
template <class Field, class T>
void DeleteAtPick(const char* GroupName, void (*Find)(), Field* TAreaCursor::*Result, void (*Delete)(T*))
{
    BeginUndoGroup(GroupName);
    // Find has no result of its own: it leaves the item in PickCursor, and the member pointer says
    // which field to read. A null field leads to the beep.
    Find();
    if (PickCursor.*Result)
        Delete(PickCursor.*Result);
    else
        Beep();
}

} // namespace

void DeleteTrackConfirmed(TTrack* Track)
{
    DeleteConfirmed(Track, "Delete Track", uo_Track, DrawTrackXor, UnlinkTrack, HideTrack, ShowTrack);
}
void DeleteViaConfirmed(TVia* Via)
{
    DeleteConfirmed(Via, "Delete Via", uo_Via, DrawViaXor, UnlinkVia, HideVia, ShowVia);
}
void DeletePadConfirmed(TPad* Pad)
{
    DeleteConfirmed(Pad, "Delete Pad", uo_Pad, DrawPadXor, UnlinkPad, HidePad, ShowPad);
}
void DeleteFillConfirmed(TFill* Fill)
{
    DeleteConfirmed(Fill, "Delete Fill", uo_Fill, DrawFillXor, UnlinkFill, HideFill, ShowFill);
}
void DeleteArcConfirmed(TArc* Arc)
{
    DeleteConfirmed(Arc, "Delete Arc", uo_Arc, DrawArcXor, UnlinkArc, HideArc, ShowArc);
}

// Written out instead of using DeleteConfirmed because the group name carries the text itself and
// because a component's designator and comment take another path after the Yes.
void DeleteStringConfirmed(TStringPrim* Str)
{
    if (!Str || RefusedAsLocked(Str))
        return;
    BeginUndoGroup(("Delete String " + Str->Text).substr(0, UndoGroupNameMax));
    const bool Ask = SessionSettings && SessionSettings->QuestionDelete;
    if (Ask)
        DrawStringXor(Str);
    const bool Yes = ConfirmDelete();
    if (Ask)
        DrawStringXor(Str);
    if (!Yes) {
        ShowString(Str);
        return;
    }
    // A component's own texts are hidden, not deleted.
    if (TComponent* Comp = ComponentOfText(Str)) {
        // The toggle is recorded with the old shown value before the field is cleared. The return
        // keeps the string linked, so the component's pointer to it stays good and the text can be
        // shown again.
        if (Str == Comp->DesignatorString) {
            RecordDesignatorShownToggle(Comp, false, Comp->DesignatorShown);
            HideString(Str);
            Comp->DesignatorShown = 0;
            return;
        }
        if (Str == Comp->CommentString) {
            RecordCommentShownToggle(Comp, false, Comp->CommentShown);
            HideString(Str);
            Comp->CommentShown = 0;
            return;
        }
    }
    MarkBoardModified();
    HideString(Str);
    UnlinkString(Str);
    RecordDeletion(uo_String, Str);
    CheckFreedArea(Str);
}

// The lock on a component's primitives does not stop the delete of the whole component. Every path
// after BeginBusyCursor must reach EndBusyCursor, so an early return may not be added in between.
void DeleteComponentConfirmed(TComponent* Comp)
{
    if (!Comp)
        return;
    BeginUndoGroup(("Delete " + GetComponentDesignator(Comp)).substr(0, UndoGroupNameMax));
    BeginBusyCursor();
    const bool Ask = SessionSettings && SessionSettings->QuestionDelete;
    if (Ask)
        DrawComponentXor(Comp);
    const bool Yes = ConfirmDelete();
    if (Ask)
        DrawComponentXor(Comp);
    if (Yes) {
        MarkBoardModified();
        HideComponent(Comp);
        // The component leaves its nets while it is still linked; unlinking and the deletion
        // record follow.
        RemoveComponentFromNets(Comp);
        UnlinkComponent(Comp);
        RecordDeletion(uo_Component, Comp);
        CheckFreedArea(Comp);
    } else
        ShowComponent(Comp);
    EndBusyCursor();
}

// Relies on PickCursor having been filled by the same search that gave Kind. pk_Nothing has no
// case of its own and ends in the beep.
void DeleteItemOfKind(TPickKind Kind)
{
    switch (Kind) {
    case pk_Track:
    case pk_TrackMiddle:
        DeleteTrackConfirmed(PickCursor.Track);
        break;
    case pk_Fill:
        DeleteFillConfirmed(PickCursor.Fill);
        break;
    case pk_Pad:
        DeletePadConfirmed(PickCursor.Pad);
        break;
    case pk_Via:
        DeleteViaConfirmed(PickCursor.Via);
        break;
    case pk_String:
        DeleteStringConfirmed(PickCursor.Str);
        break;
    case pk_Arc:
        DeleteArcConfirmed(PickCursor.Arc);
        break;
    case pk_Component:
        DeleteComponentConfirmed(PickCursor.Component);
        break;
    default:
        Beep();
        break;
    }
}

void DeleteTracksCommand()
{
    RepeatPick("Delete Tracks", [] {
        const bool Go = PickTrack();
        if (Go)
            DeleteTrackConfirmed(PickCursor.Track);
        // The result says only that something was picked. After a No, or a refusal because of the
        // lock, it is still true and the next pick is asked for.
        return Go;
    });
}
void DeleteViasCommand()
{
    RepeatPick("Delete Vias", [] {
        const bool Go = PickVia();
        if (Go)
            DeleteViaConfirmed(PickCursor.Via);
        return Go;
    });
}
void DeletePadsCommand()
{
    RepeatPick("Delete Pads", [] {
        const bool Go = PickPadWithBeep();
        if (Go)
            DeletePadConfirmed(PickCursor.Pad);
        return Go;
    });
}
void DeleteFillsCommand()
{
    RepeatPick("Delete Fills", [] {
        const bool Go = PickFill();
        if (Go)
            DeleteFillConfirmed(PickCursor.Fill);
        return Go;
    });
}
void DeleteStringsCommand()
{
    RepeatPick("Delete Strings", [] {
        const bool Go = PickString();
        if (Go)
            DeleteStringConfirmed(PickCursor.Str);
        return Go;
    });
}
void DeleteArcsCommand()
{
    RepeatPick("Delete Arcs", [] {
        const bool Go = PickArc();
        if (Go)
            DeleteArcConfirmed(PickCursor.Arc);
        return Go;
    });
}
void DeleteComponentsCommand()
{
    RepeatPick("Delete Components", [] {
        const bool Go = PickComponent();
        if (Go)
            DeleteComponentConfirmed(PickCursor.Component);
        return Go;
    });
}

// Works from the last pick point without asking for one, so a caller such as DeleteItemUnderCursor
// sets LastPickX and LastPickY first. Kind starts as pk_Nothing.
void DeleteItemAtPick()
{
    BeginUndoGroup("Delete Item");
    TPickKind Kind = pk_Nothing;
    FindPrimitiveAtPick(Kind, 2);
    DeleteItemOfKind(Kind);
}

// False means that the point input was cancelled. True promises a point but not an item: with Kind
// still pk_Nothing, DeleteItemsCommand beeps and goes on asking.
bool PickItemToDelete(TPickKind& Kind)
{
    Kind = pk_Nothing;
    if (!InputPoint(nullptr, GetStringText(383)))
        return false;
    FindPrimitiveAtPick(Kind, 2);
    return true;
}

void DeleteItemsCommand()
{
    RepeatPick("Delete Items", [] {
        TPickKind Kind = pk_Nothing;
        const bool Go = PickItemToDelete(Kind);
        if (Go)
            DeleteItemOfKind(Kind);
        return Go;
    });
}

// The numbers of the repeating and the single forms do not run in parallel: tracks are 79 and 88,
// nine apart, but strings are 78 and 86. Look each one up rather than computing it.
void RegisterDeleteCommands()
{
    SetCommandHandler(79, [](TMainFrame*) { DeleteTracksCommand(); });
    SetCommandHandler(80, [](TMainFrame*) { DeleteViasCommand(); });
    SetCommandHandler(76, [](TMainFrame*) { DeletePadsCommand(); });
    SetCommandHandler(75, [](TMainFrame*) { DeleteFillsCommand(); });
    SetCommandHandler(78, [](TMainFrame*) { DeleteStringsCommand(); });
    SetCommandHandler(73, [](TMainFrame*) { DeleteArcsCommand(); });
    SetCommandHandler(74, [](TMainFrame*) { DeleteComponentsCommand(); });
    SetCommandHandler(88,
        [](TMainFrame*) { DeleteAtPick("Delete Track", FindTrackAtPick, &TAreaCursor::Track, DeleteTrackConfirmed); });
    SetCommandHandler(
        89, [](TMainFrame*) { DeleteAtPick("Delete Via", FindViaAtPick, &TAreaCursor::Via, DeleteViaConfirmed); });
    SetCommandHandler(
        85, [](TMainFrame*) { DeleteAtPick("Delete Pad", FindPadAtPick, &TAreaCursor::Pad, DeletePadConfirmed); });
    SetCommandHandler(
        84, [](TMainFrame*) { DeleteAtPick("Delete Fill", FindFillAtPick, &TAreaCursor::Fill, DeleteFillConfirmed); });
    SetCommandHandler(86,
        [](TMainFrame*) { DeleteAtPick("Delete String", FindStringAtPick, &TAreaCursor::Str, DeleteStringConfirmed); });
    SetCommandHandler(
        82, [](TMainFrame*) { DeleteAtPick("Delete Arc", FindArcAtPick, &TAreaCursor::Arc, DeleteArcConfirmed); });
    SetCommandHandler(83, [](TMainFrame*) {
        DeleteAtPick("Delete Component", FindComponentAtPick, &TAreaCursor::Component, DeleteComponentConfirmed);
    });
    SetCommandHandler(87, [](TMainFrame*) { DeleteItemAtPick(); });
    SetCommandHandler(90, [](TMainFrame*) { DeleteItemsCommand(); });
}
