// The change commands. Every routine copies its object, fills ChangeFields from the copy, runs the dialog,
// reads the copy back and records each field that differs from the object before writing it, so Cancel
// records nothing. A free object is taken out of its lists and put back, as its position or layer may
// have changed.
#include "edit/change_commands.h"

#include "edit/change_dialog.h"
#include "edit/connection_display.h"
#include "edit/edit_services.h"
#include "edit/global_edit.h"
#include "edit/pad_types_dialog.h"
#include "edit/point_input.h"
#include "files/component_library.h"
#include "model/angles.h"
#include "model/board.h"
#include "model/component_ownership.h"
#include "model/containers.h"
#include "model/designator_lookup.h"
#include "model/edit_transform.h"
#include "model/extents.h"
#include "model/factory.h"
#include "model/primitive_access.h"
#include "model/session_settings.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "netlist/eco_log.h"
#include "netlist/online_drc.h"
#include "netlist/plane_connections.h"
#include "resources/command_ids.h"
#include "resources/dialog_ids.h"
#include "services/confirmations.h"
#include "services/services.h"
#include "services/text_helpers.h"
#include "uikit/command_dispatch.h"
#include "view/pick_loop.h"
#include "view/redraw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// F is the one shared buffer between these routines and the dialogs: a routine fills it,
// RunChangeDialog edits it, and the routine reads it back. Its answers are still read after the
// object is written, as FinishChange and MeasureOwners look at F.ChangeAllMatched, so a second
// dialog opened in between would replace them unless the buffer is saved first.
TChangeFields& F = ChangeFields;

// The record's fields take Src's; its list links stay.
template <typename T>
void WriteRecord(T* Dest, const T& Src)
{
    // The source is a copy taken while the object was still in its list, so its links date from
    // before any unlinking. Assigning it whole would bring those old neighbours back and damage
    // the list. The current links are therefore set aside and written over the copied ones.
    TRecordLinks Links = *Dest;
    *Dest = Src;
    static_cast<TRecordLinks&>(*Dest) = Links;
}

std::string NetNameOf(const TPrimitive& P)
{
    return P.Net ? P.Net->Name : std::string();
}

// The net's place in list 172: its number after NumberNets, 0 for none.
std::int32_t NetPosition(TNet* Net)
{
    // Index is a usable number after NumberNets has run, which StartFill does before it calls
    // this. Zero stands for no net, and FindNetByNumber turns the number back into a net when the
    // dialog is read.
    return Net ? Net->Index : 0;
}

// Dialog positions are relative to the board origin, while records hold absolute ones. With an
// origin of 1000, an X of 2500 is shown as 1500, and BoardX adds the 1000 again on the way back.
// F.OriginX and F.OriginY must be set before either direction is used.
void ShowPosition(int IdX, int IdY, TCoord X, TCoord Y)
{
    F.Value(IdX) = X - F.OriginX;
    F.Value(IdY) = Y - F.OriginY;
}

TCoord BoardX(int Id)
{
    return F.Value(Id) + F.OriginX;
}
TCoord BoardY(int Id)
{
    return F.Value(Id) + F.OriginY;
}

// The common start of a fill: Match By and Copy reset, the nets numbered, the origin taken.
void StartFill(const TPrimitive& P)
{
    // The reset has to come first, because the callers set their own Match By entries after
    // StartFill returns and a later reset would wipe them.
    ResetMatchAndCopy();
    NumberNets();
    F.OriginX = GetBoardOriginX();
    F.OriginY = GetBoardOriginY();
    F.MatchBy(253) = P.Component ? mb_Any : 1;
    // Layers count from 1 in the record and from 0 in the dialog's list, so layer 1 is shown at
    // position 0. ReadCommon adds the 1 again.
    F.Value(Dlg::Change::Layer) = P.Layer - 1;
    F.Value(Dlg::Change::Net) = NetPosition(P.Net);
    // P is the caller's working copy, which carries the selection state with it. ReadCommon later
    // selects or deselects that copy, and the board's object keeps its old state until the
    // difference has been recorded.
    F.Value(Dlg::Change::Selection) = IsPrimitiveSelected(&P) ? 1 : 0;
    // The record stores the opposite of what the dialog shows: an Unlocked of 0 is a locked
    // object. ReadCommon turns it round again.
    F.Locked = P.Unlocked == 0;
}

// The common end of a read-back: layer, net, selection and lock.
void ReadCommon(TPrimitive& P, bool HasNet = true)
{
    // Positions 0 to LastLayer - 1 become layers 1 to LastLayer. A position outside that range,
    // such as -1 for no choice, leaves the layer as it was.
    if (F.Value(Dlg::Change::Layer) >= 0 && F.Value(Dlg::Change::Layer) < LastLayer)
        P.Layer = static_cast<TLayer>(F.Value(Dlg::Change::Layer) + 1);
    // The number is resolved against the numbering made in StartFill, so nets must not be
    // renumbered between the fill and this point. With HasNet false the copy keeps the net it came
    // with.
    if (HasNet)
        P.Net = FindNetByNumber(F.Value(Dlg::Change::Net));
    if (F.Value(Dlg::Change::Selection))
        SelectPrimitive(&P);
    else
        DeselectPrimitive(&P);
    P.Unlocked = F.Locked ? 0 : 1;
}

void RecordCommon(TUndoObjectKind Kind, TPrimitive* Obj, const TPrimitive& New, bool WithNet = true)
{
    // Obj must still hold its old values here, as they are read directly from it for the old side
    // of each entry. Calling this after WriteRecord would compare the new values with themselves.
    // The arguments go new value first, then old.
    RecordLockToggle(Obj, New.Unlocked, Obj->Unlocked);
    RecordSelectionChange(Kind, Obj, IsPrimitiveSelected(&New), IsPrimitiveSelected(Obj));
    RecordLayerChange(Kind, Obj, New.Layer, Obj->Layer);
    if (WithNet)
        RecordNetChange(Kind, Obj, New.Net, Obj->Net);
}

bool WantsGlobalEdit()
{
    // The test of ChangeAllMatched comes first, so a change of a single object never raises the
    // question. Without session settings the question flag is passed as false.
    return F.ChangeAllMatched && ConfirmGlobalChange(SessionSettings && SessionSettings->QuestionGlobalChange);
}

// After the object is written: the rule check of what it left marked, or the global edit and the offer
// of a whole check.
template <typename TGlobal>
void FinishChange(TGlobal Global)
{
    // A single change gets the rule check at once. With Change All Matched the check is offered
    // after the global edit instead, so that it covers the other objects that edit has changed
    // too.
    if (!F.ChangeAllMatched) {
        RunOnlineDrc();
    } else if (WantsGlobalEdit()) {
        Global();
        OfferClearanceCheck();
    }
}

// A component's box holds its primitives: the owner of the changed one is measured again, and every
// component after a global edit, which may have changed primitives of any of them.
void MeasureOwners(const TPrimitive* Changed, bool Template)
{
    // A placement template is not part of the board, so there is no owner to measure.
    if (Template)
        return;
    if (F.ChangeAllMatched)
        ForEachComponent([](TComponent* C) { UpdateComponentExtents(C); });
    else if (Changed->Component)
        UpdateComponentExtents(Changed->Component);
}

std::int16_t ShapeFromPosition(std::int32_t Position)
{
    // Shapes are numbered from 1 and list positions from 0: position 0 gives shape 1 and position
    // 2 gives shape 3. Anything outside 0 to 2, such as -1 for an empty list choice, falls back to
    // shape 1.
    return static_cast<std::int16_t>(Position >= 0 && Position <= 2 ? Position + 1 : 1);
}

} // namespace

void ChangeTrack(TTrack* Track)
{
    if (!Track)
        return;
    // Templates are recognised by their address. They go through the same dialog as board objects,
    // but recording, relinking, showing and the online check are all skipped for them.
    bool Template = Track == TrackTemplate;
    F.NetTitle = NetNameOf(*Track);
    // Two copies are needed: New collects the dialog's answers, while Old keeps the values from
    // before the change, which the global edit needs after the track itself has been overwritten.
    TTrack Old = *Track, New = *Track;
    // The track is hidden while it still has its old ends and width, because after the write there
    // would be nothing left to tell where the old picture was.
    HideTrack(Track);
    StartFill(New);
    F.MatchBy(215) = mb_Same;
    F.MatchBy(254) = mb_Any;
    ShowPosition(156, 157, New.X1, New.Y1);
    ShowPosition(158, 159, New.X2, New.Y2);
    F.Value(Dlg::Change::Width) = New.Width;
    F.Value(Dlg::Change::IncludeArcsInGlobalEdit) = IncludeArcsInGlobalEdit ? 1 : 0;
    RunChangeDialog(cd_Track);
    MarkBoardModified();
    New.X1 = BoardX(156);
    New.Y1 = BoardY(157);
    New.X2 = BoardX(158);
    New.Y2 = BoardY(159);
    New.Width = F.Value(Dlg::Change::Width);
    // This setting is a global one and not a field of the track. It is taken over before
    // FinishChange runs, so the global edit sees the choice just made in the dialog.
    IncludeArcsInGlobalEdit = F.Value(Dlg::Change::IncludeArcsInGlobalEdit) != 0;
    ReadCommon(New);
    // A track given another net drops its route connection, which was set while it was on the old
    // net. The comparison needs Track to hold the old net still, so it stands before WriteRecord.
    if (New.Net != Track->Net)
        New.RouteConnection = nullptr;

    // A template's edit is no change of the board.
    if (!Template) {
        // All entries are made while Track still has its old values. The record functions take the
        // new and the old value together, so the order is record, unlink, write, insert.
        RecordCommon(uo_Track, Track, New);
        RecordWidthChange(uo_Track, Track, New.Width, Track->Width);
        RecordFirstPointMove(uo_Track, Track, New.X1, Track->X1, New.Y1, Track->Y1);
        RecordSecondPointMove(uo_Track, Track, New.X2, Track->X2, New.Y2, Track->Y2);
    }
    // A track owned by a component is reached through that component and not through the free
    // lists, so it is written in place. A template is in no list either. Unlinking comes before
    // the write and inserting after it, so the lists are updated with the old values on the way
    // out and the new ones on the way in.
    bool Relink = !Template && Track->Component == nullptr;
    if (Relink)
        UnlinkTrack(Track);
    WriteRecord(Track, New);
    if (Relink)
        InsertTrack(Track);
    if (!Template) {
        ShowTrack(Track);
        CheckTrackOnline(Track);
    }
    // The change is matched by comparing Old with New, not by reading Track, which already holds
    // the new values. FinishChange calls this when Change All Matched was chosen and confirmed.
    FinishChange([&] { GlobalEditTracks(Old, New); });
    // This follows the global edit because that edit may alter further primitives, and boxes
    // measured before it would be out of date.
    MeasureOwners(Track, Template);
}

void ChangeVia(TVia* Via)
{
    if (!Via)
        return;
    bool Template = Via == ViaTemplate;
    F.NetTitle = NetNameOf(*Via);
    TVia Old = *Via, New = *Via;
    HideVia(Via);
    StartFill(New);
    F.MatchBy(214) = mb_Same;
    F.MatchBy(216) = mb_Same;
    F.MatchBy(254) = mb_Any;
    F.Value(Dlg::Change::Diameter) = New.Diameter;
    F.Value(Dlg::Change::HoleSize) = New.HoleSize;
    F.Value(Dlg::Change::LayerPair) = New.LayerPair;
    ShowPosition(151, 152, New.X, New.Y);
    F.Value(Dlg::Change::SolderMask) = New.SolderMaskExpansion;
    F.Value(Dlg::Change::PwrGnd) = New.PlaneClearance;
    RunChangeDialog(cd_Via);
    MarkBoardModified();
    // ReadCommon would take a layer from the dialog field, but a via's span is given by its layer
    // pair. The copy's own layer is kept aside and put back after the call.
    TLayer Layer = New.Layer;
    ReadCommon(New);
    New.Layer = Layer;
    New.Diameter = F.Value(Dlg::Change::Diameter);
    New.HoleSize = F.Value(Dlg::Change::HoleSize);
    // Nine layer pair codes, 0 to 8, are accepted. A value outside them keeps the via's present
    // pair.
    if (F.Value(Dlg::Change::LayerPair) >= 0 && F.Value(Dlg::Change::LayerPair) <= 8)
        New.LayerPair = static_cast<TLayerPairCode>(F.Value(Dlg::Change::LayerPair));
    New.X = BoardX(151);
    New.Y = BoardY(152);
    New.SolderMaskExpansion = F.Value(Dlg::Change::SolderMask);
    New.PlaneClearance = F.Value(Dlg::Change::PwrGnd);
    if (New.Net != Via->Net)
        New.RouteConnection = nullptr;

    // A template's edit is no change of the board.
    if (!Template) {
        RecordMaskExpansionChange(uo_Via, Via, New.SolderMaskExpansion, Via->SolderMaskExpansion);
        RecordPlaneClearanceChange(uo_Via, Via, New.PlaneClearance, Via->PlaneClearance);
        RecordLockToggle(Via, New.Unlocked, Via->Unlocked);
        RecordMove(uo_Via, Via, New.X, Via->X, New.Y, Via->Y);
        RecordSelectionChange(uo_Via, Via, IsPrimitiveSelected(&New), IsPrimitiveSelected(Via));
        RecordHoleSizeChange(uo_Via, Via, New.HoleSize, Via->HoleSize);
        RecordSizeChange(uo_Via, Via, New.Diameter, Via->Diameter);
        RecordNetChange(uo_Via, Via, New.Net, Via->Net);
        RecordViaLayerPairChange(Via, New.LayerPair, Via->LayerPair);
    }
    bool Relink = !Template && Via->Component == nullptr;
    if (Relink)
        UnlinkVia(Via);
    WriteRecord(Via, New);
    // The notification needs the finished record, so it follows WriteRecord. For a free via it
    // also comes before the via goes back into the lists.
    if (!Template)
        NotifyViaChanged(Via);
    if (Relink)
        InsertVia(Via);
    if (!Template) {
        ShowVia(Via);
        CheckViaOnline(Via);
    }
    FinishChange([&] { GlobalEditVias(Old, New); });
    MeasureOwners(Via, Template);
}

void ChangeArc(TArc* Arc)
{
    if (!Arc)
        return;
    bool Template = Arc == ArcTemplate;
    F.NetTitle = NetNameOf(*Arc);
    TArc Old = *Arc, New = *Arc;
    HideArc(Arc);
    StartFill(New);
    F.MatchBy(215) = mb_Same;
    F.MatchBy(254) = mb_Any;
    ShowPosition(151, 152, New.CenterX, New.CenterY);
    F.Value(Dlg::Change::Radius) = New.Radius;
    // Angles and rotations travel in floating-point fields of their own, not through F.Value, so
    // no fraction is lost and an untouched angle can be recognised by exact comparison.
    F.StartAngle = New.StartAngle;
    F.EndAngle = New.EndAngle;
    F.Value(Dlg::Change::Width) = New.Width;
    RunChangeDialog(cd_Arc);
    MarkBoardModified();
    ReadCommon(New);
    New.CenterX = BoardX(151);
    New.CenterY = BoardY(152);
    New.Radius = F.Value(Dlg::Change::Radius);
    New.Width = F.Value(Dlg::Change::Width);
    // Arcs keep their angles in [0, 360); an angle left as it was stays exactly as it was.
    auto TakeAngle = [](double Typed, double& Angle) {
        // Equality means the user left the angle alone, and returning here avoids a rounding
        // difference that would be recorded as a change.
        if (Typed == Angle)
            return;
        NormalizeAngle(Typed);
        // The extra step keeps the upper bound out of the range: should the normalized angle come
        // out as 360 it is stored as 0.
        Angle = Typed >= 360 ? Typed - 360 : Typed;
    };
    TakeAngle(F.StartAngle, New.StartAngle);
    TakeAngle(F.EndAngle, New.EndAngle);
    if (New.Net != Arc->Net)
        New.RouteConnection = nullptr;

    // A template's edit is no change of the board.
    if (!Template) {
        RecordLockToggle(Arc, New.Unlocked, Arc->Unlocked);
        RecordMove(uo_Arc, Arc, New.CenterX, Arc->CenterX, New.CenterY, Arc->CenterY);
        RecordWidthChange(uo_Arc, Arc, New.Width, Arc->Width);
        RecordLayerChange(uo_Arc, Arc, New.Layer, Arc->Layer);
        RecordNetChange(uo_Arc, Arc, New.Net, Arc->Net);
        RecordRadiusChange(uo_Arc, Arc, New.Radius, Arc->Radius);
        RecordStartAngleChange(uo_Arc, Arc, New.StartAngle, Arc->StartAngle);
        RecordEndAngleChange(uo_Arc, Arc, New.EndAngle, Arc->EndAngle);
        RecordSelectionChange(uo_Arc, Arc, IsPrimitiveSelected(&New), IsPrimitiveSelected(Arc));
    }
    bool Relink = !Template && Arc->Component == nullptr;
    if (Relink)
        UnlinkArc(Arc);
    WriteRecord(Arc, New);
    // The end points depend on the centre, radius and angles just written. They are brought up to
    // date before the arc is inserted, shown and checked, so those steps don't work with the old
    // ends.
    UpdateArcEndPoints(Arc);
    if (Relink)
        InsertArc(Arc);
    if (!Template) {
        ShowArc(Arc);
        CheckArcOnline(Arc);
    }
    FinishChange([&] { GlobalEditArcs(Old, New); });
    MeasureOwners(Arc, Template);
}

void ChangeFill(TFill* Fill)
{
    if (!Fill)
        return;
    bool Template = Fill == FillTemplate;
    F.NetTitle = NetNameOf(*Fill);
    TFill Old = *Fill, New = *Fill;
    HideFill(Fill);
    StartFill(New);
    F.MatchBy(221) = mb_Same;
    F.MatchBy(254) = mb_Any;
    ShowPosition(156, 157, New.X1, New.Y1);
    ShowPosition(158, 159, New.X2, New.Y2);
    RunChangeDialog(cd_Fill);
    MarkBoardModified();
    ReadCommon(New);
    New.X1 = BoardX(156);
    New.Y1 = BoardY(157);
    New.X2 = BoardX(158);
    New.Y2 = BoardY(159);

    // A template's edit is no change of the board.
    if (!Template) {
        RecordCommon(uo_Fill, Fill, New);
        RecordFirstPointMove(uo_Fill, Fill, New.X1, Fill->X1, New.Y1, Fill->Y1);
        RecordSecondPointMove(uo_Fill, Fill, New.X2, Fill->X2, New.Y2, Fill->Y2);
    }
    bool Relink = !Template && Fill->Component == nullptr;
    if (Relink)
        UnlinkFill(Fill);
    WriteRecord(Fill, New);
    if (Relink)
        InsertFill(Fill);
    if (!Template) {
        ShowFill(Fill);
        CheckFillOnline(Fill);
    }
    FinishChange([&] { GlobalEditFills(Old, New); });
    MeasureOwners(Fill, Template);
}

void ChangeString(TStringPrim* Str)
{
    if (!Str)
        return;
    bool Template = Str == StringTemplate;
    TComponent* Owner = Str->Component;
    // The designator string can be picked and changed like other text, but its text must then
    // follow the rules for component designators. The owner's pointer is what tells it from an
    // ordinary string of the component.
    bool IsDesignator = Owner && Owner->DesignatorString == Str;
    F.NetTitle = NetNameOf(*Str);
    TStringPrim Old = *Str, New = *Str;
    HideString(Str);
    StartFill(New);
    F.MatchBy(211) = mb_Same;
    F.Text(Dlg::Change::Designator) = New.Text;
    F.Value(Dlg::Change::Height) = New.Height;
    F.Value(Dlg::Change::Width) = New.LineWidth;
    F.Value(Dlg::Change::Font) = New.Font - 1;
    ShowPosition(151, 152, New.X, New.Y);
    F.Rotation = New.Rotation;
    F.Value(Dlg::Change::MirrorImage) = New.Mirrored ? 1 : 0;
    RunChangeDialog(cd_String);
    MarkBoardModified();
    ReadCommon(New);
    // The length limit is applied before the duplicate test, so the text that is tested is the
    // text that would be stored. Two long names differing past the limit count as the same.
    std::string Text = F.Text(Dlg::Change::Designator).substr(0, StringTextMax);
    if (IsDesignator) {
        // A component's designator is upper case and, unless duplicates are allowed, its own.
        Text = UpperCaseText(Text);
        // An unchanged text is not tested, since the component's own designator would then be
        // found as already used. A refused name is reported and the old text returns, while the
        // other edited fields are still taken over.
        if (Text != Old.Text && !(SessionSettings && SessionSettings->DuplicateDesignatorsAllowed)
            && IsDesignatorUsed(Text)) {
            ShowDesignatorUsedError();
            Text = Old.Text;
        }
    }
    New.Text = Text;
    New.Height = F.Value(Dlg::Change::Height);
    New.LineWidth = F.Value(Dlg::Change::Width);
    // Fonts 1 to 3 are shown at positions 0 to 2. A font outside that range shows no valid
    // position, and it is kept unless the user picks one of the three.
    New.Font = static_cast<std::int16_t>(
        F.Value(Dlg::Change::Font) >= 0 && F.Value(Dlg::Change::Font) <= 2 ? F.Value(Dlg::Change::Font) + 1 : New.Font);
    New.X = BoardX(151);
    New.Y = BoardY(152);
    New.Rotation = F.Rotation;
    New.Mirrored = F.Value(Dlg::Change::MirrorImage) ? 1 : 0;

    // A template's edit is no change of the board.
    if (!Template) {
        RecordLockToggle(Str, New.Unlocked, Str->Unlocked);
        RecordMove(uo_String, Str, New.X, Str->X, New.Y, Str->Y);
        RecordRotation(uo_String, Str, New.Rotation, Str->Rotation, New.Mirrored != 0, Str->Mirrored != 0);
        RecordSelectionChange(uo_String, Str, IsPrimitiveSelected(&New), IsPrimitiveSelected(Str));
        RecordSizeChange(uo_String, Str, New.Height, Str->Height);
        RecordWidthChange(uo_String, Str, New.LineWidth, Str->LineWidth);
        RecordFontChange(uo_String, Str, New.Font, Str->Font);
        RecordLayerChange(uo_String, Str, New.Layer, Str->Layer);
        RecordNetChange(uo_String, Str, New.Net, Str->Net);
        // The journal gets just the old text, so this must run while Str still holds it. The
        // explicit comparison keeps an unchanged string out of the journal.
        if (New.Text != Str->Text)
            RecordTextChange(uo_String, Str, Str->Text);
    }
    bool Relink = !Template && Owner == nullptr;
    if (Relink)
        UnlinkString(Str);
    WriteRecord(Str, New);
    // The extents depend on the text, height, position and rotation, so they are measured again
    // after the write and before the string is inserted and drawn.
    UpdateStringExtents(Str);
    if (Relink)
        InsertString(Str);
    if (!Template) {
        ShowString(Str);
        CheckStringOnline(Str);
    }
    FinishChange([&] { GlobalEditStrings(Old, New); });
    MeasureOwners(Str, Template);
}

void ChangePad(TPad* Pad)
{
    if (!Pad)
        return;
    bool Template = Pad == PadTemplate;
    F.NetTitle = NetNameOf(*Pad);
    TPad Old = *Pad, New = *Pad;
    HidePad(Pad);
    StartFill(New);
    F.Text(Dlg::Change::Designator) = New.Designator;
    F.Value(Dlg::Change::TopXSize) = New.TopXSize;
    F.Value(Dlg::Change::TopYSize) = New.TopYSize;
    // Shapes are shown one lower than they are stored. ShapeFromPosition does the reverse on
    // reading.
    F.Value(Dlg::Change::TopShape) = New.TopShape - 1;
    F.Value(Dlg::Change::MidXSize) = New.MidXSize;
    F.Value(Dlg::Change::MidYSize) = New.MidYSize;
    F.Value(Dlg::Change::MidShape) = New.MidShape - 1;
    F.Value(Dlg::Change::BotXSize) = New.BottomXSize;
    F.Value(Dlg::Change::BotYSize) = New.BottomYSize;
    F.Value(Dlg::Change::BotShape) = New.BottomShape - 1;
    F.Value(Dlg::Change::HoleSize) = New.HoleSize;
    F.Value(Dlg::Change::PwrGnd125) = New.PlaneConnection;
    F.Rotation = New.Rotation;
    ShowPosition(151, 152, New.X, New.Y);
    F.Value(Dlg::Change::SolderMask) = New.SolderMaskExpansion;
    F.Value(Dlg::Change::PasteMask) = New.PasteMaskExpansion;
    F.Value(Dlg::Change::ReliefWidth) = New.ReliefWidth;
    F.Value(Dlg::Change::ReliefGap) = New.ReliefGap;
    F.Value(Dlg::Change::PwrGnd) = New.PlaneClearance;
    // The dialog offers two or four relief entries. A pad with any other count is shown as 4, so
    // the stored value can differ from the displayed one; the read-back below allows for that.
    F.ReliefEntries = New.ReliefEntries == 2 ? 2 : 4;
    int Result = RunChangeDialog(cd_Pad);
    // Both dialogs work on the same field buffer, so sizes typed in the first are present in the
    // second. Change All Matched may be chosen in either one. It is collected in All, as the stack
    // dialog could otherwise end with the flag off and lose the first dialog's choice.
    bool All = F.ChangeAllMatched;
    while (Result == cr_PadStackButton) {
        Result = RunChangeDialog(cd_PadStack);
        if (F.ChangeAllMatched)
            All = true;
    }
    F.ChangeAllMatched = All;
    MarkBoardModified();
    // The net is left out, so the pad keeps the one it has whatever the dialog's net field holds.
    ReadCommon(New, false);
    New.Designator = F.Text(Dlg::Change::Designator).substr(0, PadDesignatorMax);
    New.TopXSize = F.Value(Dlg::Change::TopXSize);
    New.TopYSize = F.Value(Dlg::Change::TopYSize);
    New.TopShape = ShapeFromPosition(F.Value(Dlg::Change::TopShape));
    New.MidXSize = F.Value(Dlg::Change::MidXSize);
    New.MidYSize = F.Value(Dlg::Change::MidYSize);
    New.MidShape = ShapeFromPosition(F.Value(Dlg::Change::MidShape));
    New.BottomXSize = F.Value(Dlg::Change::BotXSize);
    New.BottomYSize = F.Value(Dlg::Change::BotYSize);
    New.BottomShape = ShapeFromPosition(F.Value(Dlg::Change::BotShape));
    New.HoleSize = F.Value(Dlg::Change::HoleSize);
    // Codes 0 to 12 are accepted for the plane connection. Other values leave the pad's own code
    // in place.
    if (F.Value(Dlg::Change::PwrGnd125) >= 0 && F.Value(Dlg::Change::PwrGnd125) <= 12)
        New.PlaneConnection = static_cast<std::uint8_t>(F.Value(Dlg::Change::PwrGnd125));
    New.Rotation = F.Rotation;
    NormalizeAngle(New.Rotation);
    New.X = BoardX(151);
    New.Y = BoardY(152);
    New.SolderMaskExpansion = F.Value(Dlg::Change::SolderMask);
    New.PasteMaskExpansion = F.Value(Dlg::Change::PasteMask);
    New.ReliefWidth = F.Value(Dlg::Change::ReliefWidth);
    New.ReliefGap = F.Value(Dlg::Change::ReliefGap);
    New.PlaneClearance = F.Value(Dlg::Change::PwrGnd);
    // The pad keeps its count of entries unless the dialog's Relief choice changed it.
    if (F.ReliefEntries != (Old.ReliefEntries == 2 ? 2 : 4))
        New.ReliefEntries = F.ReliefEntries;

    // A template's edit is no change of the board.
    if (!Template) {
        RecordPlaneClearanceChange(uo_Pad, Pad, New.PlaneClearance, Pad->PlaneClearance);
        RecordPasteExpansionChange(uo_Pad, Pad, New.PasteMaskExpansion, Pad->PasteMaskExpansion);
        RecordMaskExpansionChange(uo_Pad, Pad, New.SolderMaskExpansion, Pad->SolderMaskExpansion);
        RecordReliefWidthChange(uo_Pad, Pad, New.ReliefWidth, Pad->ReliefWidth);
        RecordReliefGapChange(uo_Pad, Pad, New.ReliefGap, Pad->ReliefGap);
        RecordReliefEntriesChange(uo_Pad, Pad, New.ReliefEntries, Pad->ReliefEntries);
        RecordLockToggle(Pad, New.Unlocked, Pad->Unlocked);
        RecordMove(uo_Pad, Pad, New.X, Pad->X, New.Y, Pad->Y);
        RecordSelectionChange(uo_Pad, Pad, IsPrimitiveSelected(&New), IsPrimitiveSelected(Pad));
        RecordHoleSizeChange(uo_Pad, Pad, New.HoleSize, Pad->HoleSize);
        RecordTopXSizeChange(uo_Pad, Pad, New.TopXSize, Pad->TopXSize);
        RecordTopYSizeChange(uo_Pad, Pad, New.TopYSize, Pad->TopYSize);
        RecordMidXSizeChange(uo_Pad, Pad, New.MidXSize, Pad->MidXSize);
        RecordMidYSizeChange(uo_Pad, Pad, New.MidYSize, Pad->MidYSize);
        RecordBottomXSizeChange(uo_Pad, Pad, New.BottomXSize, Pad->BottomXSize);
        RecordBottomYSizeChange(uo_Pad, Pad, New.BottomYSize, Pad->BottomYSize);
        RecordTopShapeChange(uo_Pad, Pad, New.TopShape, Pad->TopShape);
        RecordMidShapeChange(uo_Pad, Pad, New.MidShape, Pad->MidShape);
        RecordBottomShapeChange(uo_Pad, Pad, New.BottomShape, Pad->BottomShape);
        RecordLayerChange(uo_Pad, Pad, New.Layer, Pad->Layer);
        RecordPlaneConnectionChange(uo_Pad, Pad, New.PlaneConnection, Pad->PlaneConnection);
        // Rotation and designator are compared here before recording, so leaving them alone adds
        // no entry. Both comparisons need the pad to be unwritten still.
        if (New.Rotation != Pad->Rotation)
            RecordRotation(uo_Pad, Pad, New.Rotation, Pad->Rotation, false, false);
        if (New.Designator != Pad->Designator)
            RecordTextChange(uo_Pad, Pad, Pad->Designator);
    }
    bool Relink = !Template && Pad->Component == nullptr;
    if (Relink)
        UnlinkPad(Pad);
    WriteRecord(Pad, New);
    if (!Template)
        NotifyPadChanged(Pad);
    if (Relink)
        InsertPad(Pad);
    if (!Template) {
        ShowPad(Pad);
        CheckPadOnline(Pad);
    }
    FinishChange([&] { GlobalEditPads(Old, New); });
    if (Pad->Component && !Template)
        UpdateComponentExtents(Pad->Component);
}

// Once set, this makes ReplaceComponentPattern return at once, so a run over many components stops
// after a missing footprint. It stays set until a caller clears it, as ChangeComponent does before
// its own replacement.
bool PatternReplaceFailed = false;
// Limits the message about unmatched pins to one showing in a run over several components. A call
// with Single true clears it first, so a lone replacement always reports; a call with Single false
// leaves it as it is.
bool PatternMismatchShown = false;

// Swaps the component for a new one built from the library footprint, keeping its place, side,
// rotation, texts and net connections. On success Comp points to the new record, so other pointers
// to the old one must not be used as the board's component. On failure Comp is unchanged and the
// old component stays on the board.
void ReplaceComponentPattern(TComponent*& Comp, const std::string& Pattern, bool Single)
{
    if (!Comp || PatternReplaceFailed)
        return;
    if (Single)
        PatternMismatchShown = false;
    TVia* Vias = nullptr;
    TPad* Pads = nullptr;
    TTrack* Tracks = nullptr;
    TFill* Fills = nullptr;
    TArc* Arcs = nullptr;
    TStringPrim* Strings = nullptr;
    bool Logging = IsEcoLogging();
    // Loading the footprint creates primitives that are not yet a change of the board, so the ECO
    // log is switched off for it. The former state is put back, not simply switched on, because
    // logging may have been off already.
    SetEcoLogging(false);
    bool Found = FindLibraryComponent(Vias, Pads, Tracks, Fills, Arcs, Strings, Pattern);
    SetEcoLogging(Logging);
    // Until a new component takes them over, the loaded lists belong to this function. The ways
    // out after a successful load but without a new component must call this, or the loaded
    // primitives would be left with no owner.
    auto FreeLists = [&] {
        ForEachViaInList([](TVia* V) { FreeVia(V); }, Vias);
        ForEachPadInList([](TPad* P) { FreePad(P); }, Pads);
        ForEachTrackInList([](TTrack* T) { FreeTrack(T); }, Tracks);
        ForEachFillInList([](TFill* Fl) { FreeFill(Fl); }, Fills);
        ForEachArcInList([](TArc* A) { FreeArc(A); }, Arcs);
        ForEachStringInList([](TStringPrim* S) { FreeString(S); }, Strings);
    };
    if (!Found) {
        PatternReplaceFailed = true;
        ShowErrorById(262);
        return;
    }
    std::string Designator = Comp->DesignatorString ? Comp->DesignatorString->Text : std::string();
    LogEcoChangePart(Designator, Comp->Pattern, Pattern);
    // Every pin that carries a net needs a pad of the same designator in the new footprint.
    bool Matched = true;
    // Pins are matched by designator, not by position. If the old part has nodes on pads 1, 2 and
    // 3 and the new footprint has only 1 and 2, the replacement is refused, because the node on 3
    // would have nowhere to go. Pads without a node don't matter. This is tested before anything
    // on the board is touched.
    ForEachNode([&](TNode* N) {
        if (N->Component == Comp && N->Pad && !FindPadByDesignator(Pads, N->Pad->Designator))
            Matched = false;
    });
    if (!Matched) {
        if (!PatternMismatchShown)
            ShowErrorById(75);
        PatternMismatchShown = true;
        // A mismatch concerns this component alone, so in a run over several the flag stays false
        // and the next one is still tried.
        PatternReplaceFailed = Single;
        FreeLists();
        return;
    }
    TComponent* Old = Comp;
    UnlinkComponent(Old);
    // The old component is taken off the board but not freed: the journal entry refers to it, and
    // so do the nodes until they are moved over further down.
    RecordDeletion(uo_Component, Old);
    TComponent Copy = *Old;
    // The copy carries the old component's place in the list, which the new record must not
    // inherit.
    static_cast<TRecordLinks&>(Copy) = TRecordLinks {};
    Copy.PadList = Pads;
    Copy.ViaList = Vias;
    Copy.TrackList = Tracks;
    Copy.FillList = Fills;
    Copy.ArcList = Arcs;
    Copy.StringList = Strings;
    // These pointers still refer to the old component's strings. They are cleared so that two
    // components never share a text; copies are made once the footprint is in place.
    Copy.DesignatorString = nullptr;
    Copy.CommentString = nullptr;
    Copy.Pattern = Pattern.substr(0, PatternNameMax);
    TComponent* New = NewComponent(Copy);
    if (!New) {
        FreeLists();
        // The deletion is already in the journal, so putting the component back is recorded as
        // well and the two entries balance.
        InsertComponent(Old);
        RecordInsertion(uo_Component, Old);
        return;
    }
    // A new record starts unlocked and unturned; the component keeps its own.
    New->Status = Old->Status;
    New->Unlocked = Old->Unlocked;
    New->PrimitivesLocked = Old->PrimitivesLocked;
    New->Rotation = Old->Rotation;
    New->PadList = Pads;
    New->ViaList = Vias;
    New->TrackList = Tracks;
    New->FillList = Fills;
    New->ArcList = Arcs;
    New->StringList = Strings;
    // The loaded primitives get their owner before the component is transformed and flipped. A
    // second pass follows later for the two texts, which don't exist yet.
    SetComponentOwnership(New);
    // The footprint is stored at rotation 0 about its reference point: turn it, put it at the reference
    // point, and flip it for the bottom side; the texts stay where they were.
    TCoord RefX = New->RefX, RefY = New->RefY;
    bool Bottom = New->Layer == BottomLayer;
    // The record is put into the pose of the stored footprint first: top side, reference at 0,0,
    // no rotation. The transform then starts from a known state. For a reference point of
    // 1000,2000 and a rotation of 180, a pad stored at 50,0 turns to -50,0 and lands at 950,2000.
    New->Layer = TopLayer;
    New->RefX = New->RefY = 0;
    double Rotation = New->Rotation;
    New->Rotation = 0;
    SetTransformCenter(0, 0);
    SetTransformOffset(RefX, RefY);
    SetTransformRotation(Rotation, false);
    TransformComponent(New);
    // The reference point and rotation are set outright, so they equal the old component's exactly
    // whatever the transform did to them.
    New->RefX = RefX;
    New->RefY = RefY;
    New->Rotation = Rotation;
    // The flip needs the component to be on the top side and at its final reference point, so it
    // comes last. The layer is then set from the saved side.
    if (Bottom)
        FlipComponentAtRef(New);
    New->Layer = Bottom ? BottomLayer : TopLayer;
    if (Old->DesignatorString) {
        // The text is copied after the transform, so it keeps the position, size and rotation it
        // had on the board. Its links are cleared because they describe the old string's place,
        // and its owner becomes the new component.
        TStringPrim S = *Old->DesignatorString;
        static_cast<TRecordLinks&>(S) = TRecordLinks {};
        S.Component = New;
        New->DesignatorString = NewString(S);
    }
    if (Old->CommentString) {
        TStringPrim S = *Old->CommentString;
        static_cast<TRecordLinks&>(S) = TRecordLinks {};
        S.Component = New;
        New->CommentString = NewString(S);
    }
    SetComponentOwnership(New);
    // The netlist still points to the old component and its pads. Each node is moved to the new
    // pad of the same designator, which also takes over the old pad's net. The entries are made
    // before the node is changed, as they need the old pad and component.
    ForEachNode([&](TNode* N) {
        if (N->Component != Old || !N->Pad)
            return;
        TPad* Pad = FindPadByDesignator(New->PadList, N->Pad->Designator);
        if (!Pad)
            return;
        Pad->Net = N->Pad->Net;
        RecordNodePadChange(uo_Node, N, Pad, N->Pad);
        RecordNodeComponentChange(uo_Node, N, New, Old);
        N->Pad = Pad;
        N->Component = New;
    });
    // The box is measured once all primitives and texts are in place, and before the component is
    // inserted and its insertion recorded.
    UpdateComponentExtents(New);
    InsertComponent(New);
    RecordInsertion(uo_Component, New);
    if (!Single)
        LogEcoAddPart(Designator, New->Pattern);
    Comp = New;
}

// Gives the component, its two texts and its primitives the same selection state. It records
// nothing, so a caller has to record the change first, while the old state can still be read.
void MarkComponentSelection(TComponent* Comp, bool Selected)
{
    auto Mark = [Selected](TPrimitive* P) {
        if (Selected)
            SelectPrimitive(P);
        else
            DeselectPrimitive(P);
    };
    Mark(Comp);
    if (Comp->DesignatorString)
        Mark(Comp->DesignatorString);
    if (Comp->CommentString)
        Mark(Comp->CommentString);
    ForEachPrimitiveOfComponent(
        Comp, [&](TArc* A) { Mark(A); }, [&](TFill* Fl) { Mark(Fl); }, [&](TPad* P) { Mark(P); },
        [&](TStringPrim* S) { Mark(S); }, [&](TTrack* T) { Mark(T); }, [&](TVia* V) { Mark(V); });
}

// Brings the component to an absolute rotation. With ResetOnly the stored angle changes and the
// copper stays where it is, which redefines what counts as rotation 0; otherwise the primitives
// are turned by the difference.
void RotateComponentTo(TComponent* Comp, double NewRotation, bool ResetOnly)
{
    if (NewRotation == Comp->Rotation)
        return;
    if (ResetOnly) {
        RecordRotationAngleChange(uo_Component, Comp, NewRotation, Comp->Rotation);
    } else {
        // About the middle of the component's box, the other way round on the bottom side.
        bool Bottom = Comp->Layer == BottomLayer;
        // On the bottom side the turn has the opposite sign: going from 0 to 90 gives a turn of 90
        // on the top and -90 on the bottom.
        double Turn = Bottom ? Comp->Rotation - NewRotation : NewRotation - Comp->Rotation;
        SetTransformOffset(0, 0);
        // Each edge is halved before adding, so the sum of two large coordinates can't overflow.
        SetTransformCenter(Comp->X1 / 2 + Comp->X2 / 2, Comp->Y1 / 2 + Comp->Y2 / 2);
        SetTransformRotation(Turn, false);
        // The two angles are swapped for the bottom side, so that the first minus the second
        // equals the turn really made. From 0 to 90 on the bottom it records 0 and 90, a
        // difference of -90.
        if (Bottom)
            RecordRotation(uo_Component, Comp, Comp->Rotation, NewRotation, false, false);
        else
            RecordRotation(uo_Component, Comp, NewRotation, Comp->Rotation, false, false);
        TransformComponent(Comp);
    }
    // The angle is written last, as the turn and the journal entries above are worked out from the
    // old one.
    Comp->Rotation = NewRotation;
}

namespace {

bool DesignatorUsedByOther(const std::string& Text, const TComponent* Comp)
{
    bool Used = false;
    ForEachComponent([&](TComponent* Other) {
        // The component itself is passed over, so its own designator doesn't count as taken. The
        // comparison is exact, and the callers pass text already in upper case.
        if (Other != Comp && Other->DesignatorString && Other->DesignatorString->Text == Text)
            Used = true;
    });
    return Used && !(SessionSettings && SessionSettings->DuplicateDesignatorsAllowed);
}

// A component's designator or comment string in its own dialog, on a copy; the shown flag travels with
// it. Answers "Change All Matched".
bool EditComponentTextInDialog(TStringPrim& S, bool& Shown, bool Designator, const TComponent* Comp)
{
    // StartFill is not used here, as this dialog needs no net, selection or lock. The board origin
    // is the one ChangeComponent has already put into F, and the positions below depend on it.
    ResetMatchAndCopy();
    F.MatchBy(211) = mb_Same;
    // The two dialogs keep their text in different fields, so the same id has to serve both the
    // fill and the read-back.
    int TextId = Designator ? 101 : 103;
    F.Text(TextId) = S.Text;
    F.Value(Dlg::Change::Height) = S.Height;
    F.Value(Dlg::Change::Width) = S.LineWidth;
    F.Value(Dlg::Change::Font) = S.Font - 1;
    F.Value(Dlg::Change::Layer) = S.Layer - 1;
    ShowPosition(151, 152, S.X, S.Y);
    F.Rotation = S.Rotation;
    F.Value(Dlg::Change::MirrorImage) = S.Mirrored ? 1 : 0;
    F.Value(Dlg::Change::ShowHide) = Shown ? 1 : 0;
    RunChangeDialog(Designator ? cd_Designator : cd_Comment);
    MarkBoardModified();
    std::string Text = F.Text(TextId).substr(0, StringTextMax);
    if (Designator) {
        Text = UpperCaseText(Text);
        // S still holds the text from before the dialog, so a refused name goes back to it while
        // the rest of the edit is kept.
        if (Text != S.Text && DesignatorUsedByOther(Text, Comp)) {
            ShowDesignatorUsedError();
            Text = S.Text;
        }
    }
    S.Text = Text;
    S.Height = F.Value(Dlg::Change::Height);
    S.LineWidth = F.Value(Dlg::Change::Width);
    if (F.Value(Dlg::Change::Font) >= 0 && F.Value(Dlg::Change::Font) <= 2)
        S.Font = static_cast<std::int16_t>(F.Value(Dlg::Change::Font) + 1);
    if (F.Value(Dlg::Change::Layer) >= 0 && F.Value(Dlg::Change::Layer) < LastLayer)
        S.Layer = static_cast<TLayer>(F.Value(Dlg::Change::Layer) + 1);
    S.X = BoardX(151);
    S.Y = BoardY(152);
    S.Rotation = F.Rotation;
    S.Mirrored = F.Value(Dlg::Change::MirrorImage) ? 1 : 0;
    Shown = F.Value(Dlg::Change::ShowHide) != 0;
    // S is a working copy, but its extents must fit its new text and position before it is handed
    // to a global edit.
    UpdateStringExtents(&S);
    return F.ChangeAllMatched;
}

// The edited copy of a designator or comment string recorded against and written into the board's.
void ApplyComponentText(TComponent* Comp, TStringPrim* Str, const TStringPrim& New, bool Shown, bool Designator)
{
    if (!Str)
        return;
    // The text is recorded and a designator's rename logged while Str still has the old name. A
    // comment has no part in the ECO log.
    if (New.Text != Str->Text) {
        RecordTextChange(uo_String, Str, Str->Text);
        if (Designator)
            LogEcoRenamePart(Str->Text, New.Text);
    }
    RecordMove(uo_String, Str, New.X, Str->X, New.Y, Str->Y);
    RecordRotation(uo_String, Str, New.Rotation, Str->Rotation, New.Mirrored != 0, Str->Mirrored != 0);
    RecordSizeChange(uo_String, Str, New.Height, Str->Height);
    RecordWidthChange(uo_String, Str, New.LineWidth, Str->LineWidth);
    RecordFontChange(uo_String, Str, New.Font, Str->Font);
    RecordLayerChange(uo_String, Str, New.Layer, Str->Layer);
    // The fields are copied one by one instead of with WriteRecord, so the string's links, owner,
    // selection and lock stay those of the board's record.
    Str->Text = New.Text;
    Str->X = New.X;
    Str->Y = New.Y;
    Str->Rotation = New.Rotation;
    Str->Mirrored = New.Mirrored;
    Str->Height = New.Height;
    Str->LineWidth = New.LineWidth;
    Str->Font = New.Font;
    Str->Layer = New.Layer;
    UpdateStringExtents(Str);
    std::uint8_t& Flag = Designator ? Comp->DesignatorShown : Comp->CommentShown;
    // The stored flag is compared as true or false, so any nonzero value counts as shown and isn't
    // rewritten without a change. Flag refers into Comp, so assigning it below updates the
    // component.
    if ((Flag != 0) != Shown) {
        if (Designator)
            RecordDesignatorShownToggle(Comp, Shown, Flag != 0);
        else
            RecordCommentShownToggle(Comp, Shown, Flag != 0);
        Flag = Shown ? 1 : 0;
    }
}

} // namespace

void ChangeComponent(TComponent* Comp)
{
    if (!Comp)
        return;
    F.NetTitle.clear();
    TStringPrim* Designator = Comp->DesignatorString;
    TStringPrim* Comment = Comp->CommentString;
    HideComponent(Comp);
    const TComponent Old = *Comp;
    // The texts are edited in working copies, so the string dialogs can be opened repeatedly
    // before anything is recorded. A missing string gets a blank copy, which ApplyComponentText
    // later ignores because there is no board string to write to.
    TStringPrim NewDesignator = Designator ? *Designator : TStringPrim {};
    TStringPrim NewComment = Comment ? *Comment : TStringPrim {};
    // Kept for the global edit at the end. The copy in Old has just a pointer to the comment
    // string, and by then that string holds the new text.
    const TStringPrim OldComment = NewComment;
    bool DesignatorShown = Comp->DesignatorShown != 0, CommentShown = Comp->CommentShown != 0;
    // The component dialog, and the string dialogs its Designator and Comment buttons open, until it
    // closes another way.
    for (;;) {
        // The fields are filled afresh in each round, as the string dialogs use the same buffer.
        // The texts come from the working copies, so an edit made in a string dialog appears in
        // the component dialog.
        ResetMatchAndCopy();
        F.OriginX = GetBoardOriginX();
        F.OriginY = GetBoardOriginY();
        F.MatchBy(202) = mb_Same;
        F.Wildcard.clear();
        F.Text(Dlg::Change::Designator) = NewDesignator.Text;
        F.Text(Dlg::Change::Comment) = NewComment.Text;
        F.Text(Dlg::Change::Pattern) = Comp->Pattern;
        F.Value(Dlg::Change::Selection) = IsPrimitiveSelected(Comp) ? 1 : 0;
        F.Value(Dlg::Change::Layer133) = Comp->Layer == BottomLayer ? 1 : 0;
        ShowPosition(151, 152, Comp->RefX, Comp->RefY);
        F.Rotation = Comp->Rotation;
        F.PrimitivesLocked = Comp->PrimitivesLocked != 0;
        F.Locked = Comp->Unlocked == 0;
        int Result = RunChangeDialog(cd_Component);
        MarkBoardModified();
        NormalizeWildcard();
        if (Result != cr_DesignatorButton && Result != cr_CommentButton)
            break;
        bool IsDesignator = Result == cr_DesignatorButton;
        // A button for a string the component doesn't have opens nothing, and the component dialog
        // comes up again.
        if (!(IsDesignator ? Designator : Comment))
            continue;
        TChangeFieldsBuffer Saved;
        SaveChangeFields(Saved);
        TStringPrim& Text = IsDesignator ? NewDesignator : NewComment;
        bool& Shown = IsDesignator ? DesignatorShown : CommentShown;
        const TStringPrim Before = Text;
        TComponent OldShown = *Comp, NewShown = *Comp;
        OldShown.DesignatorShown = OldShown.CommentShown = 0;
        (IsDesignator ? OldShown.DesignatorShown : OldShown.CommentShown) = Shown ? 1 : 0;
        // The string dialog runs first, and the confirmation is asked only if it answered Change
        // All Matched. Shown is passed by reference, so OldShown took its value before the dialog
        // and NewShown takes it after.
        if (EditComponentTextInDialog(Text, Shown, IsDesignator, Comp) && WantsGlobalEdit()) {
            (IsDesignator ? NewShown.DesignatorShown : NewShown.CommentShown) = Shown ? 1 : 0;
            if (IsDesignator)
                GlobalEditDesignators(Before, Text, OldShown, NewShown, Comp);
            else
                GlobalEditComments(Before, Text, OldShown, NewShown, Comp);
        }
        RestoreChangeFields(Saved);
    }

    // The designator stays the component's own unless duplicates are allowed.
    std::string TypedDesignator = UpperCaseText(F.Text(Dlg::Change::Designator).substr(0, StringTextMax));
    // The comparison is with the working copy, which a string dialog may have changed and tested
    // already. A refused name leaves that copy's text in place.
    if (TypedDesignator != NewDesignator.Text) {
        if (DesignatorUsedByOther(TypedDesignator, Comp))
            ShowDesignatorUsedError();
        else
            NewDesignator.Text = TypedDesignator;
    }
    NewComment.Text = F.Text(Dlg::Change::Comment).substr(0, StringTextMax);
    // The texts are written before the component is moved, flipped and turned, so these steps
    // start from the edited strings.
    ApplyComponentText(Comp, Designator, NewDesignator, DesignatorShown, true);
    ApplyComponentText(Comp, Comment, NewComment, CommentShown, false);
    std::uint8_t Unlocked = F.Locked ? 0 : 1;
    RecordLockToggle(Comp, Unlocked, Comp->Unlocked);
    Comp->Unlocked = Unlocked;
    Comp->PrimitivesLocked = F.PrimitivesLocked ? 1 : 0;
    bool Selected = F.Value(Dlg::Change::Selection) != 0;
    // Recorded before MarkComponentSelection, which overwrites the state being compared.
    RecordSelectionChange(uo_Component, Comp, Selected, IsPrimitiveSelected(Comp));
    MarkComponentSelection(Comp, Selected);

    TCoord NewX = BoardX(151), NewY = BoardY(152);
    // Move, flip and turn are recorded one by one, just ahead of being carried out, so the journal
    // holds them in the order they happened. An unchanged position or side makes no entry.
    if (NewX != Comp->RefX || NewY != Comp->RefY) {
        RecordMove(uo_Component, Comp, NewX, Comp->RefX, NewY, Comp->RefY);
        MoveComponentTo(Comp, NewX, NewY);
    }
    // Position 1 in this list is the bottom side, and any other value is taken as the top.
    TLayer NewSide = F.Value(Dlg::Change::Layer133) == 1 ? BottomLayer : TopLayer;
    if (NewSide != Comp->Layer) {
        RecordLayerChange(uo_Component, Comp, NewSide, Comp->Layer);
        FlipComponent(Comp);
    }
    // This follows the flip, so the direction of the turn is chosen by the side the component ends
    // up on.
    RotateComponentTo(Comp, F.Rotation, F.ResetRotation);
    std::string NewPattern = TrimBlanks(F.Text(Dlg::Change::Pattern)).substr(0, PatternNameMax);
    // An update from the library reloads the footprint even under the same name, and an empty name
    // then means the present pattern. Without that option an empty or unchanged name leaves the
    // footprint alone.
    if (F.UpdateFromLibrary || (!NewPattern.empty() && NewPattern != Comp->Pattern)) {
        // Cleared so that a failure in an earlier replacement doesn't make this one return at
        // once. The connections are erased with the old pads and drawn again afterwards, when Comp
        // may already be the new component.
        PatternReplaceFailed = false;
        EraseComponentConnections(Comp);
        ReplaceComponentPattern(Comp, NewPattern.empty() ? Comp->Pattern : NewPattern, true);
        DrawComponentConnections(Comp);
    }
    UpdateComponentExtents(Comp);
    ShowComponent(Comp);
    CheckComponentOnline(Comp);
    if (!F.ChangeAllMatched) {
        RunOnlineDrc();
    } else if (WantsGlobalEdit()) {
        // Old holds the component's values from before the dialog, while Comp is the changed or
        // replaced one. The old comment is passed separately because the string Old points to has
        // been edited.
        GlobalEditComponents(Old, *Comp, OldComment.Text, Comp);
        OfferClearanceCheck();
    }
}

void ChangeNetAttributes(TNet* Net)
{
    if (!Net)
        return;
    F.NetTitle.clear();
    // The connection lines are erased before the colour, nodes or plane of the net change and
    // drawn again at the end, with the new values.
    EraseNetConnections(Net);
    const TNet Old = *Net;
    TNet New = *Net;
    F.Wildcard.clear();
    // A net without end nodes is offered the first node of its list as source and the second as
    // terminal. With a single node the terminal stays empty. This fills the copy, not the net.
    if (!New.SourceNode)
        New.SourceNode = New.NodeList;
    if (!New.TerminalNode && New.NodeList)
        New.TerminalNode = static_cast<TNode*>(New.NodeList->Next);
    F.SourceNode = GetNodeDesignatorPin(New.SourceNode);
    F.TerminalNode = GetNodeDesignatorPin(New.TerminalNode);
    ResetMatchAndCopy();
    F.MatchBy(215) = mb_Same;
    F.MatchBy(214) = mb_Same;
    F.OriginX = F.OriginY = 0;
    F.Text(Dlg::Change::Designator) = New.Name;
    F.Value(Dlg::Change::Width) = New.TrackWidth;
    F.Value(Dlg::Change::Diameter) = New.ViaDiameter;
    F.Value(Dlg::Change::RoutingPriority) = New.Priority;
    F.Value(Dlg::Change::OptimizeMethod) = New.Topology;
    F.Value(Dlg::Change::ClassNumber) = New.Class;
    F.Value(Dlg::Change::Color) = static_cast<std::int32_t>(New.Color);
    F.Value(Dlg::Change::Connection) = New.PlaneConnection;
    F.Value(Dlg::Change::Layer182) = New.Layer;
    RunChangeDialog(cd_Net);
    MarkBoardModified();
    NormalizeWildcard();
    // Names are trimmed and cut to 20 characters. A blank one is ignored, so the net can't lose
    // its name here.
    std::string Name = TrimBlanks(F.Text(Dlg::Change::Designator)).substr(0, 20);
    if (!Name.empty())
        New.Name = Name;
    if (New.Name != Net->Name)
        LogEcoRenameNet(Net->Name, New.Name);
    New.TrackWidth = F.Value(Dlg::Change::Width);
    New.ViaDiameter = F.Value(Dlg::Change::Diameter);
    if (F.Value(Dlg::Change::RoutingPriority) >= 0 && F.Value(Dlg::Change::RoutingPriority) <= 4)
        New.Priority = static_cast<std::uint8_t>(F.Value(Dlg::Change::RoutingPriority));
    if (F.Value(Dlg::Change::OptimizeMethod) >= 0 && F.Value(Dlg::Change::OptimizeMethod) <= 7)
        New.Topology = static_cast<TNetTopology>(F.Value(Dlg::Change::OptimizeMethod));
    New.Class = static_cast<std::int16_t>(F.Value(Dlg::Change::ClassNumber));
    if (F.Value(Dlg::Change::Connection) >= 0 && F.Value(Dlg::Change::Connection) <= 2)
        New.PlaneConnection = static_cast<std::uint8_t>(F.Value(Dlg::Change::Connection));
    // The multilayer value and layers 23 to 26 are accepted. With anything else the net stays on
    // its present layer.
    if (F.Value(Dlg::Change::Layer182) == MultiLayer
        || (F.Value(Dlg::Change::Layer182) >= 23 && F.Value(Dlg::Change::Layer182) <= 26))
        New.Layer = static_cast<TLayer>(F.Value(Dlg::Change::Layer182));
    New.Color = static_cast<TColorRef>(F.Value(Dlg::Change::Color));
    // The end nodes are found again from the typed pin names, searching for this net. An empty
    // field clears the node.
    New.SourceNode = F.SourceNode.empty() ? nullptr : FindNodeByPinName(F.SourceNode, Net);
    New.TerminalNode = F.TerminalNode.empty() ? nullptr : FindNodeByPinName(F.TerminalNode, Net);

    RecordWidthChange(uo_Net, Net, New.TrackWidth, Net->TrackWidth);
    RecordSizeChange(uo_Net, Net, New.ViaDiameter, Net->ViaDiameter);
    if (New.Name != Net->Name)
        RecordTextChange(uo_Net, Net, Net->Name);
    RecordEndNodeChange(uo_Net, Net, New.SourceNode, Net->SourceNode, true);
    RecordEndNodeChange(uo_Net, Net, New.TerminalNode, Net->TerminalNode, false);
    RecordNetClassChange(uo_Net, Net, New.Class, Net->Class);
    RecordNetColorChange(uo_Net, Net, static_cast<std::int32_t>(New.Color), static_cast<std::int32_t>(Net->Color));
    RecordNetTopologyChange(uo_Net, Net, New.Topology, Net->Topology);
    RecordNetPriorityChange(uo_Net, Net, New.Priority, Net->Priority);
    // The plane layer and connection are recorded as the pads move.
    TLayer Layer = New.Layer;
    std::uint8_t Connection = New.PlaneConnection;
    // The copy gets the old layer and connection back, so the write leaves the net on its old
    // plane. MoveNetToPlane needs that: it looks at the net's present layer to decide whether
    // there is a plane to release.
    New.Layer = Net->Layer;
    New.PlaneConnection = Net->PlaneConnection;
    WriteRecord(Net, New);
    if (Layer != Net->Layer || Connection != Net->PlaneConnection)
        MoveNetToPlane(Net, Layer, Connection);
    DrawNetConnections(Net);
    // The net itself is passed as the new state, so the plane and connection set by MoveNetToPlane
    // are part of what is compared.
    if (WantsGlobalEdit())
        GlobalEditNets(Old, *Net);
}

// Releases the net from its old plane, records and sets the new layer and connection, and then
// applies them. The order matters: the release needs the old layer, and the application needs the
// new one.
void MoveNetToPlane(TNet* Net, TLayer Layer, std::uint8_t Connection)
{
    if (!Net)
        return;
    // Recording is forced on for the move, whatever the caller had set, and the caller's setting
    // returns at the end. An early return added in between would leave it on.
    bool WasRecording = RecordingSwitch;
    RecordingSwitch = true;
    if (Net->Layer != MultiLayer)
        ReleaseNetFromPlane(Net);
    // Recorded after the release, which records the net's way to layer 34; the journal keeps changes.
    RecordLayerChange(uo_Net, Net, Layer, Net->Layer);
    RecordPlaneConnectionChange(uo_Net, Net, Connection, Net->PlaneConnection);
    Net->Layer = Layer;
    Net->PlaneConnection = Connection;
    if (Layer != MultiLayer)
        ApplyNetPlaneConnection(Net);
    RecordingSwitch = WasRecording;
}

void ChangePadTypeEntry(TPadType& Entry)
{
    F.NetTitle.clear();
    TPadType Old = Entry, New = Entry;
    ResetMatchAndCopy();
    F.OriginX = 0;
    F.OriginY = 0;
    F.Text(Dlg::Change::Designator) = New.Name;
    // The three groups use consecutive field ids, three to a group: 163 to 165 for G = 0, 166 to
    // 168 for 1 and 169 to 171 for 2. Within a group the order is X size, Y size, shape.
    for (int G = 0; G < 3; ++G) {
        F.Value(163 + 3 * G) = New.XSize[G];
        F.Value(164 + 3 * G) = New.YSize[G];
        F.Value(165 + 3 * G) = New.Shape[G] - 1;
    }
    F.Value(Dlg::Change::HoleSize) = New.HoleSize;
    F.Value(Dlg::Change::LayerType) = New.LayerType == 1 ? 0 : 1;
    RunChangeDialog(cd_PadType);
    MarkBoardModified();
    New.Name = TrimBlanks(F.Text(Dlg::Change::Designator)).substr(0, PadTypeNameMax);
    // An entry always keeps a name; blank input returns the old one.
    if (New.Name.empty())
        New.Name = Old.Name;
    for (int G = 0; G < 3; ++G) {
        New.XSize[G] = F.Value(163 + 3 * G);
        New.YSize[G] = F.Value(164 + 3 * G);
        New.Shape[G] = ShapeFromPosition(F.Value(165 + 3 * G));
    }
    New.HoleSize = F.Value(Dlg::Change::HoleSize);
    // Any value but 1 is a single-layer type; an unchanged choice keeps the entry's own value.
    if ((Old.LayerType == 1) != (F.Value(Dlg::Change::LayerType) == 0))
        New.LayerType = F.Value(Dlg::Change::LayerType) == 0 ? 1 : 0;
    // The global edit gets both versions before the entry is written. The assignment after it
    // makes the typed values stand for this entry, whatever the global edit did to it.
    if (WantsGlobalEdit())
        GlobalEditPadTypes(Old, New);
    Entry = New;
}

void ChangeApertureEntry(TAperture& Entry)
{
    F.NetTitle.clear();
    TAperture Old = Entry, New = Entry;
    ResetMatchAndCopy();
    for (int Id : { 212, 213, 223, 286, 287, 288 })
        F.MatchBy(Id) = mb_Same;
    F.OriginX = 0;
    F.OriginY = 0;
    F.Value(Dlg::Change::XSize) = New.XSize;
    F.Value(Dlg::Change::YSize) = New.YSize;
    F.Value(Dlg::Change::HoleSize) = New.HoleSize;
    F.Value(Dlg::Change::Shape) = New.Shape - 1;
    F.Value(Dlg::Change::UseFor) = New.Use - 1;
    F.Value(Dlg::Change::ReliefWidth186) = New.ReliefWidth;
    F.Value(Dlg::Change::ReliefAirGap) = New.ReliefGap;
    F.Value(Dlg::Change::Edit188) = New.ReliefEntries;
    RunChangeDialog(cd_Aperture);
    MarkBoardModified();
    New.XSize = F.Value(Dlg::Change::XSize);
    New.YSize = F.Value(Dlg::Change::YSize);
    New.HoleSize = F.Value(Dlg::Change::HoleSize);
    // Four shapes and three uses are stored from 1 and shown from 0. A position outside the range
    // keeps the old value.
    if (F.Value(Dlg::Change::Shape) >= 0 && F.Value(Dlg::Change::Shape) <= 3)
        New.Shape = static_cast<std::int16_t>(F.Value(Dlg::Change::Shape) + 1);
    if (F.Value(Dlg::Change::UseFor) >= 0 && F.Value(Dlg::Change::UseFor) <= 2)
        New.Use = static_cast<std::uint8_t>(F.Value(Dlg::Change::UseFor) + 1);
    New.ReliefWidth = F.Value(Dlg::Change::ReliefWidth186);
    New.ReliefGap = F.Value(Dlg::Change::ReliefAirGap);
    // An entry that had no count of entries keeps it unless the radios changed it.
    if (F.Value(Dlg::Change::Edit188) != (Old.ReliefEntries == 2 ? 2 : 4))
        New.ReliefEntries = static_cast<std::int16_t>(F.Value(Dlg::Change::Edit188));
    if (WantsGlobalEdit())
        GlobalEditApertures(Old, New);
    Entry = New;
}

void ChangePlacementTemplate(TPickKind Kind)
{
    // Templates belong to no component, so one left from an earlier pick is cleared. The matching
    // cursor field then points to the template, and the change routine recognises it by address
    // and leaves the board alone. Kinds without a template here do nothing.
    PickCursor.Component = nullptr;
    switch (Kind) {
    case pk_Track:
    case pk_TrackMiddle:
        PickCursor.Track = TrackTemplate;
        ChangeTrack(PickCursor.Track);
        break;
    case pk_Arc:
        PickCursor.Arc = ArcTemplate;
        ChangeArc(PickCursor.Arc);
        break;
    case pk_Fill:
        PickCursor.Fill = FillTemplate;
        ChangeFill(PickCursor.Fill);
        break;
    case pk_Pad:
        PickCursor.Pad = PadTemplate;
        ChangePad(PickCursor.Pad);
        break;
    case pk_Via:
        PickCursor.Via = ViaTemplate;
        ChangeVia(PickCursor.Via);
        break;
    case pk_String:
        PickCursor.Str = StringTemplate;
        ChangeString(PickCursor.Str);
        break;
    default:
        break;
    }
}

namespace {

// Pick, then change what was hit in its own undo group, until the pick is cancelled (a miss beeps).
template <typename T>
void PickAndChangeLoop(bool (*Pick)(), T* TAreaCursor::*Field, void (*Change)(T*), std::string (*GroupName)(T*))
{
    while (Pick()) {
        T* Hit = PickCursor.*Field;
        // A pick that succeeds without leaving an object is passed over before an undo group is
        // begun, and the loop asks again.
        if (!Hit)
            continue;
        BeginUndoGroup(GroupName(Hit));
        Change(Hit);
    }
}

// The hot-key forms look at the board cursor.
void PickAtCursor()
{
    // The Find routines take no position, so the place to search is left in LastPickX and
    // LastPickY before they are called.
    LastPickX = GetBoardViewCenterX();
    LastPickY = GetBoardViewCenterY();
}

template <typename T>
void ChangeAtCursor(const char* Group, void (*Find)(), T* TAreaCursor::*Field, void (*Change)(T*))
{
    PickAtCursor();
    BeginUndoGroup(Group);
    Find();
    // When nothing was found the field may be null, and the change routine then returns without
    // opening its dialog.
    Change(PickCursor.*Field);
}

std::string StringGroupName(TStringPrim* S)
{
    // The opening words and first quote take 15 of the 40 characters. A text of up to 24
    // characters still fits with its closing quote, and a longer one is cut.
    return ("Change String \"" + S->Text + "\"").substr(0, 40);
}

std::string PadGroupName(TPad* P)
{
    // Pad 3 of U1 gives "Change Pad U1-3". A free pad, or one whose component has no designator
    // string, has nothing before the dash.
    std::string Designator = P->Component && P->Component->DesignatorString ? P->Component->DesignatorString->Text : "";
    return ("Change Pad " + Designator + "-" + P->Designator).substr(0, 40);
}

// The change of the kind that FindPrimitiveAtPick reported.
void ChangeItemOfKind(TPickKind Kind)
{
    BeginUndoGroup("Change Item");
    switch (Kind) {
    case pk_Track:
    case pk_TrackMiddle:
        ChangeTrack(PickCursor.Track);
        break;
    case pk_Fill:
        ChangeFill(PickCursor.Fill);
        break;
    case pk_Pad:
        ChangePad(PickCursor.Pad);
        break;
    case pk_Via:
        ChangeVia(PickCursor.Via);
        break;
    case pk_String:
        ChangeString(PickCursor.Str);
        break;
    case pk_Arc:
        ChangeArc(PickCursor.Arc);
        break;
    case pk_Component:
        ChangeComponent(PickCursor.Component);
        break;
    default:
        break;
    }
}

void ChangeItemAtPick()
{
    // Starting from pk_Nothing sends a search that reports no kind to the default case, where
    // nothing is changed.
    TPickKind Kind = pk_Nothing;
    FindPrimitiveAtPick(Kind, 0);
    ChangeItemOfKind(Kind);
}

} // namespace

void ChangeItemUnderCursor()
{
    PickAtCursor();
    ChangeItemAtPick();
}

void RegisterChangeCommands()
{
    // The Edit Change commands keep asking for another object until the pick is cancelled. The
    // cursor forms below change one object, at the cursor's place, and finish.
    SetCommandHandler(Cmd::EditChangeArc, [](TMainFrame*) {
        PickAndChangeLoop<TArc>(PickArc, &TAreaCursor::Arc, ChangeArc, [](TArc*) { return std::string("Change Arc"); });
    });
    SetCommandHandler(Cmd::EditChangeFill, [](TMainFrame*) {
        PickAndChangeLoop<TFill>(
            PickFill, &TAreaCursor::Fill, ChangeFill, [](TFill*) { return std::string("Change Fill"); });
    });
    SetCommandHandler(Cmd::EditChangePad, [](TMainFrame*) {
        // PickPad takes an argument, while the loop expects a plain function without one. A lambda
        // without captures converts to such a pointer.
        PickAndChangeLoop<TPad>(
            [] { return PickPad(""); }, &TAreaCursor::Pad, ChangePad, [](TPad*) { return std::string("Change Pad"); });
    });
    SetCommandHandler(Cmd::EditChangeString, [](TMainFrame*) {
        PickAndChangeLoop<TStringPrim>(PickString, &TAreaCursor::Str, ChangeString, StringGroupName);
    });
    SetCommandHandler(Cmd::EditChangeTrack, [](TMainFrame*) {
        PickAndChangeLoop<TTrack>(
            PickTrack, &TAreaCursor::Track, ChangeTrack, [](TTrack*) { return std::string("Change Track"); });
    });
    SetCommandHandler(Cmd::EditChangeVia, [](TMainFrame*) {
        PickAndChangeLoop<TVia>(PickVia, &TAreaCursor::Via, ChangeVia, [](TVia*) { return std::string("Change Via"); });
    });
    SetCommandHandler(Cmd::ChangeTheArcUnderTheCursor,
        [](TMainFrame*) { ChangeAtCursor<TArc>("Change Arc", FindArcAtPick, &TAreaCursor::Arc, ChangeArc); });
    SetCommandHandler(Cmd::ChangeFillAtCursor,
        [](TMainFrame*) { ChangeAtCursor<TFill>("Change Fill", FindFillAtPick, &TAreaCursor::Fill, ChangeFill); });
    // Written out instead of using ChangeAtCursor, because the group's name depends on the pad
    // found, so the search has to come before BeginUndoGroup. ChangePad itself handles the case of
    // no pad.
    SetCommandHandler(Cmd::ChangePadAtCursor, [](TMainFrame*) {
        PickAtCursor();
        FindAnyPadAtPick();
        TPad* P = PickCursor.Pad;
        BeginUndoGroup(P ? PadGroupName(P) : std::string("Change Pad"));
        ChangePad(P);
    });
    SetCommandHandler(Cmd::ChangeStringAtCursor, [](TMainFrame*) {
        ChangeAtCursor<TStringPrim>("Change String", FindStringAtPick, &TAreaCursor::Str, ChangeString);
    });
    SetCommandHandler(Cmd::ChangeTrackAtCursor,
        [](TMainFrame*) { ChangeAtCursor<TTrack>("Change Track", FindTrackAtPick, &TAreaCursor::Track, ChangeTrack); });
    SetCommandHandler(Cmd::ChangeViaAtCursor,
        [](TMainFrame*) { ChangeAtCursor<TVia>("Change Via", FindViaAtPick, &TAreaCursor::Via, ChangeVia); });
    SetCommandHandler(Cmd::ChangeItemAtCursor, [](TMainFrame*) { ChangeItemUnderCursor(); });
    SetCommandHandler(Cmd::ChangeTheItemUnderTheCursor, [](TMainFrame*) {
        // Every point entered makes its own undo group, begun in ChangeItemOfKind, so the changes
        // of one run can be undone one at a time. The loop ends when no point is given.
        while (InputPoint(nullptr, GetStringText(382)))
            ChangeItemAtPick();
    });
    SetCommandHandler(Cmd::EditChangeComponent, [](TMainFrame*) {
        while (PickComponent()) {
            TComponent* C = PickCursor.Component;
            if (!C)
                continue;
            // The group is named after the component before the dialog opens, so a rename made in
            // it is listed under the old designator.
            BeginUndoGroup(
                ("Change " + (C->DesignatorString ? C->DesignatorString->Text : std::string())).substr(0, 40));
            ChangeComponent(C);
        }
    });
    SetCommandHandler(Cmd::ChangeComponentAtCursor, [](TMainFrame*) {
        PickAtCursor();
        BeginUndoGroup("Change Component");
        FindComponentAtPick();
        ChangeComponent(PickCursor.Component);
    });
    SetCommandHandler(Cmd::LibraryPadTypes, [](TMainFrame*) { RunPadLibraryDialog(); });
}
