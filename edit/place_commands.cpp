// The place commands: each new object comes from its kind's template and the current sizes, follows
// the cursor in XOR until accepted, and is then inserted, recorded, given the current net, drawn and
// checked online. Every placed object is an undo step of its own.
#include "edit/place_commands.h"

#include "edit/change_commands.h"
#include "edit/change_dialog.h"
#include "edit/move_component.h"
#include "edit/pad_types_dialog.h"
#include "edit/place_options.h"
#include "edit/point_input.h"
#include "files/component_instancing.h"
#include "files/component_library.h"
#include "files/pad_types.h"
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
#include "model/units.h"
#include "netlist/clearance_kernel.h"
#include "netlist/eco_log.h"
#include "netlist/online_drc.h"
#include "resources/command_ids.h"
#include "services/confirmations.h"
#include "services/services.h"
#include "services/text_helpers.h"
#include "services/texts.h"
#include "uikit/command_dispatch.h"
#include "uikit/feedback.h"
#include "uikit/service_routines.h"
#include "view/component_painter.h"
#include "view/grid_overlay.h"
#include "view/pick_loop.h"
#include "view/redraw.h"
#include "view/value_popups.h"
#include "view/view_transform.h"

#include <algorithm>
#include <cmath>

// Interactive placement runs in two steps: a positioning loop drags an XOR image until accept or
// cancel, then a place routine adds the object to the board. The two steps talk through shared
// state: the cursor, the last pick point, the current net and the per-kind templates. The pick
// point therefore has to be written before a place routine looks up a net there. Run commands
// repeat until the abort flag or a refused prompt stops them, while the single-shot ones go
// through once. Components differ: they are inserted first, moved as existing parts, and taken out
// again on cancel.
std::string LastPlacedText;

namespace {

TCoord CursorX()
{
    return GetBoardViewCenterX();
}
TCoord CursorY()
{
    return GetBoardViewCenterY();
}

// Net and via lookups work at the last pick point, not at the live cursor, so this must run before
// them whenever no point prompt has set it.
void PickAtCursor()
{
    LastPickX = CursorX();
    LastPickY = CursorY();
}

// A true result also proves that SessionSettings exists, which ArcOptions relies on when it writes
// the width back without another check.
bool TabPopsDialog()
{
    return SessionSettings && SessionSettings->TabPopsDialog;
}

TCoord CurrentTrackWidth()
{
    return SessionSettings ? SessionSettings->TrackWidth : 0;
}

std::string NetText()
{
    TNet* Net = GetCurrentNet();
    return Net ? Net->Name : std::string("No Net");
}

// A whole-degree direction in [0, 360) of (X, Y) seen from (CX, CY).
double WholeDegrees(TCoord CX, TCoord CY, TCoord X, TCoord Y)
{
    if (X == CX && Y == CY)
        return 0;
    double A = std::atan2(double(Y) - CY, double(X) - CX) * 180 / M_PI;
    A = double(std::lround(A));
    while (A < 0)
        A += 360;
    while (A >= 360)
        A -= 360;
    return A;
}

// ---- Arcs ----

struct TArcPlacement {
    TArc Arc;
    TTrack RadiusLine;
    // Says whether the XOR image is on screen now. A second XOR draw erases the first, so a wrong
    // flag would leave a ghost or draw one.
    bool Shown = false;
};
TArcPlacement ArcPlacement;

void PaintArcPlacement()
{
    DrawArcXor(&ArcPlacement.Arc);
    DrawTrackXor(&ArcPlacement.RadiusLine);
}

void ShowArcPlacement()
{
    PaintArcPlacement();
    ArcPlacement.Shown = true;
}

// Erases by drawing the same shapes again, so it must run before the arc or the line changes;
// otherwise the old pixels stay behind. Calling it while nothing is shown does no drawing.
void HideArcPlacement()
{
    if (ArcPlacement.Shown)
        PaintArcPlacement();
    ArcPlacement.Shown = false;
}

// Puts the image back after a repaint has wiped it, leaving the flag as it is. Between hide and
// show it does nothing, so a repaint in that gap cannot add an image that the next show would
// cancel.
void RepaintArcPlacement()
{
    if (ArcPlacement.Shown)
        PaintArcPlacement();
}

void ShowArcStatus(bool WithEnd)
{
    const TArc& A = ArcPlacement.Arc;
    std::string Text = NetText() + ", Radius : " + LengthText(A.Radius) + ", Start Angle : " + RealToText(A.StartAngle);
    if (WithEnd)
        Text += ", End Angle : " + RealToText(A.EndAngle);
    SetStatusMessage(Text.substr(0, 80));
}

// Tab inside the arc phases.
void ArcOptions()
{
    TArc& A = ArcPlacement.Arc;
    if (TabPopsDialog() && ArcTemplate) {
        *ArcTemplate = A;
        ArcTemplate->Layer = GetCurrentLayer();
        ChangeArc(ArcTemplate);
        // The dialog edits the arc being placed; the phases go on from its values.
        A = *ArcTemplate;
        MakeLayerCurrentAndVisible(A.Layer);
        SessionSettings->TrackWidth = A.Width;
    } else if (SessionSettings) {
        PopupTrackWidth(SessionSettings->TrackWidth);
        A.Width = SessionSettings->TrackWidth;
    }
}

// ---- Fills ----

TFill FillBand;
bool FillBandShown = false;

void PaintFillBand()
{
    DrawFillXor(&FillBand);
}
void RepaintFillBand()
{
    if (FillBandShown)
        PaintFillBand();
}

// ---- Pads ----

TPad PadBand;
bool PadBandShown = false;

void RepaintPadBand()
{
    if (PadBandShown)
        DrawPadXor(&PadBand);
}

// Reads the designator without advancing it, so repeated calls give the same one until
// StepPadDesignator runs. An empty start value is filled once from the session settings.
std::string NextPadDesignator()
{
    if (PadPlacementStart.empty() && SessionSettings)
        PadPlacementStart = SessionSettings->PadStartValue;
    return PadPlacementStart.substr(0, PadDesignatorMax);
}

// PlacePadAt runs this only after the pad was really added, so a cancelled or failed pad does not
// use up a designator. The new value goes to the session settings as well, which keeps both copies
// in step. The increment falls back to the session's own when none was set.
void StepPadDesignator()
{
    std::string Increment = PadPlacementIncrement;
    if (Increment.empty() && SessionSettings)
        Increment = SessionSettings->PadIncrement;
    std::string Next = NextPadDesignator();
    IncrementDesignator(Next, Increment);
    PadPlacementStart = Next.substr(0, PadDesignatorMax);
    if (SessionSettings)
        SessionSettings->PadStartValue = PadPlacementStart;
}

// ---- Strings ----

TStringPrim StringBand;
bool StringBandShown = false;

void RepaintStringBand()
{
    if (StringBandShown)
        DrawStringXor(&StringBand);
}

// The new string follows the cursor with its turning and mirroring keys; true on Enter.
bool PositionNewString(TStringPrim& S)
{
    SetStatusMessage(GetStringText(230));
    TCoord OX = 0, OY = 0;
    // Cancel hands this copy back, so turns and mirrorings made while dragging do not reach the
    // caller.
    const TStringPrim Kept = S;
    S.Layer = GetCurrentLayer();
    S.X = CursorX();
    S.Y = CursorY();
    UpdateStringExtents(&S);
    StringBand = S;
    DrawStringXor(&StringBand);
    StringBandShown = true;
    AddOverlayPainter(RepaintStringBand);
    const double Step = SessionSettings ? SessionSettings->RotationStep : 90.0;
    std::int16_t Key = pk_None;
    do {
        RunPickLoop(Key, 0, 0, BoardLimit, BoardLimit);
        // Erase first, with the copy that was drawn, and only then act on the key: a popup or a
        // turn would otherwise work over a stale image.
        DrawStringXor(&StringBand);
        switch (Key) {
        case 9:
            if (TabPopsDialog()) {
                RefreshBoardWindow();
            } else if (SessionSettings) {
                HideBoardCursor();
                PopupStringHeight(SessionSettings->StringSize);
                S.Height = SessionSettings->StringSize;
            }
            break;
        case 'X':
            S.Mirrored = S.Mirrored ? 0 : 1;
            OX = -OX;
            break;
        case 'Y':
            // A mirror combined with a half turn equals a mirror across the other axis, so one
            // flag and the rotation cover both flips.
            SetStringRotation(&S, S.Rotation + 180);
            S.Mirrored = S.Mirrored ? 0 : 1;
            OY = -OY;
            break;
        case ' ':
            SetStringRotation(&S, S.Rotation + (IsShiftDown() ? -Step : Step));
            break;
        default:
            break;
        }
        S.Layer = GetCurrentLayer();
        S.X = CursorX() + OX;
        S.Y = CursorY() + OY;
        UpdateStringExtents(&S);
        StringBand = S;
        DrawStringXor(&StringBand);
    } while (Key != pk_Accept && Key != pk_Cancel);
    // The loop draws once more even on the accepting or cancelling key, so one last XOR is needed
    // to remove the image.
    DrawStringXor(&StringBand);
    StringBandShown = false;
    ClearOverlayPainters();
    ClearStatusMessage();
    if (Key == pk_Cancel) {
        S = Kept;
        return false;
    }
    return true;
}

// ---- Vias ----

bool ViaBandShown = false;

// The band is the via template itself, with no separate copy. PositionVia must therefore erase
// before it touches the template's size or position.
void RepaintViaBand()
{
    if (ViaBandShown && ViaTemplate)
        DrawViaXor(ViaTemplate);
}

// With blind vias on, the layer pair depends on the layer current at the time of the call, so a
// later layer change needs another call. With them off, the pair is cleared.
void SetViaPairByType(TVia* V)
{
    if (SessionSettings && SessionSettings->BlindVias)
        SetViaLayerPairFromLayer(V, GetCurrentLayer());
    else
        ClearViaLayerPair(V);
}

// ---- Components ----

// The next designator with the prefix that components of the same pattern carry.
std::string ProposedDesignator(const std::string& Pattern)
{
    std::string Like;
    ForEachComponent([&](TComponent* C) {
        if (Like.empty() && C->Pattern == Pattern && C->DesignatorString)
            Like = ReadStringText(C->DesignatorString);
    });
    return Like.empty() ? std::string() : NextDesignatorLike(Like);
}

bool HasOpenLibrary()
{
    return OpenLibraries != nullptr;
}

// ---- The commands ----

void PlaceComponentsCommand()
{
    if (!HasOpenLibrary()) {
        ShowErrorById(184);
        return;
    }
    BeginUndoGroup("Place Comnponents");
    // Each pass asks for a pattern and may place several components of it. The run ends when a
    // pass places nothing.
    while (HasOpenLibrary() && !AbortRequested && PlaceComponentCommand()) { }
}

// One pattern prompt, not one component: PlaceComponentCommand keeps offering further copies of
// the chosen pattern until a prompt or the positioning is cancelled.
void PlaceOneComponentCommand()
{
    if (!HasOpenLibrary()) {
        ShowErrorById(184);
        return;
    }
    BeginUndoGroup("Place Component");
    if (!AbortRequested)
        PlaceComponentCommand();
}

void PlaceArcsCommand(int Mode)
{
    BeginUndoGroup(Mode == 1 ? "Place Arcs by Center" : "Place Arcs By Edge");
    // PlaceArc reports no result, so cancelling inside an arc just drops that arc and the loop
    // asks for the next first point. Mode 1 takes that point as the centre, mode 2 as a point on
    // the edge.
    while (!AbortRequested && InputPoint(TrackOptionsProc, GetStringText(Mode == 1 ? 374 : 375)))
        PlaceArc(Mode);
}

void PlaceArcAtCursorCommand(int Mode)
{
    BeginUndoGroup(Mode == 1 ? "Place Arcs by Center" : "Place Arc by Edge");
    PickAtCursor();
    PlaceArc(Mode);
}

void PlaceFillsCommand()
{
    BeginUndoGroup("Place Fills");
    TCoord X1, Y1, X2, Y2;
    while (!AbortRequested) {
        if (!InputFillCorners(X1, Y1, X2, Y2))
            break;
        // Catches zero-width and zero-height rectangles, and also a cancelled second corner, which
        // arrives as four zeros. Both beep and go on to the next fill; cancelling the first corner
        // is what ends the run.
        if (X1 == X2 || Y1 == Y2)
            Beep();
        else
            PlaceFill(X1, Y1, X2, Y2);
    }
}

void PlaceFillOnceCommand()
{
    BeginUndoGroup("Place Fill");
    TCoord X1, Y1, X2, Y2;
    if (!InputFillCorners(X1, Y1, X2, Y2))
        return;
    if (X1 != X2 && Y1 != Y2)
        PlaceFill(X1, Y1, X2, Y2);
    else
        Beep();
}

void PlacePadsCommand()
{
    TPad Pad;
    // Checked before the undo group is opened, so having no pad type changes nothing on the board
    // or in the journal.
    if (!BuildPadToPlace(Pad)) {
        ReportNoPadTypes();
        return;
    }
    BeginUndoGroup("Place Free Pads");
    // The same Pad object serves the whole run, so a rotation set for one pad carries over to the
    // next.
    while (!AbortRequested && PositionPad(Pad))
        PlacePadAt(Pad);
}

void PlacePadAtCursorCommand()
{
    TPad Pad;
    if (!BuildPadToPlace(Pad)) {
        ReportNoPadTypes();
        return;
    }
    BeginUndoGroup("Place Pad");
    Pad.X = CursorX();
    Pad.Y = CursorY();
    PickAtCursor();
    PlacePadAt(Pad);
}

void PlaceStringsCommand()
{
    BeginUndoGroup("Place Strings");
    std::string Text;
    while (!AbortRequested && AskPlaceStringText(Text)) {
        // The prompt took the mouse away from its old place, so the cursor is set from it again
        // before the string starts to follow.
        SetCursorFromMouse();
        PlaceString(Text);
    }
}

void PlaceStringOnceCommand()
{
    std::string Text;
    if (!AskPlaceStringText(Text))
        return;
    SetCursorFromMouse();
    PlaceString(Text);
}

void PlaceViasCommand()
{
    BeginUndoGroup("Place Vias");
    while (!AbortRequested && PositionVia())
        PlaceViaAtCursor();
}

} // namespace

bool PlaceLibraryComponent(
    const std::string& Pattern, const std::string& Designator, const std::string& Comment, TLibraryPatternLists& Lists)
{
    TComponent* Comp = MakeLibraryComponent(Pattern, Designator, Comment, Lists);
    if (!Comp)
        return false;
    // Remembered before the positioning, so a cancelled placement still offers this comment and
    // pattern next time.
    LastPlacedComment = Comment;
    LastPlacedPattern = Pattern;
    Comp->Rotation = 0;
    UpdateComponentExtents(Comp);
    PlaceComponentTexts(Comp);
    SetCursorFromMouse();
    // The texts are arranged around the unrotated component first and then move along with it. The
    // extents are computed again because the move changed them.
    MoveComponentTo(Comp, CursorX(), CursorY());
    UpdateComponentExtents(Comp);
    DrawComponent(Comp);
    InsertComponent(Comp);
    // MoveComponent takes no argument; the new component is handed to it as the picked one.
    PickCursor.Component = Comp;

    const std::uint8_t SavedDrag = SessionSettings ? SessionSettings->DragTracksMode : 0;
    // Switched off for this one move and put back right after it, before the result is looked at,
    // so accept and cancel both restore the user's mode.
    if (SessionSettings)
        SessionSettings->DragTracksMode = 0;
    const bool Accepted = MoveComponent();
    if (SessionSettings)
        SessionSettings->DragTracksMode = SavedDrag;
    // The move opened a group of its own and recorded nothing in it: the placement takes it over.
    BeginUndoGroup("Place Component");
    if (!Accepted) {
        // Never logged as added, so not logged as deleted either.
        const bool Logging = IsEcoLogging();
        SetEcoLogging(false);
        UnlinkComponent(Comp);
        SetEcoLogging(Logging);
        EraseComponent(Comp);
        RefreshBoardWindow();
        FreeComponentWithContents(Comp);
        // The component has just been freed, so the pick must not go on pointing at it.
        PickCursor.Component = nullptr;
        return false;
    }
    LogEcoAddPart(Designator, Pattern);
    RecordInsertion(uo_Component, Comp);
    CheckComponentOnline(Comp);
    LastPlacedObject = Comp;
    LastPlacedKind = PlacedComponentKind;
    ShowComponent(Comp);
    MarkBoardModified();
    return true;
}

// Works in two stages: the first loop asks until a pattern is found in a library, the second
// places copies of it. True means at least one was placed, even if the last attempt was cancelled,
// and that keeps PlaceComponentsCommand running.
bool PlaceComponentCommand()
{
    std::string Pattern = LastPlacedPattern;
    TLibraryPatternLists Lists;
    for (;;) {
        if (!PromptNameInLibrary(Pattern))
            return false;
        Pattern = Pattern.substr(0, PatternNameMax);
        if (Pattern.empty())
            return false;
        // A question mark opens the library browser instead. The command is posted and this one
        // gives up, so the user starts placing again afterwards.
        if (Pattern == "?") {
            PostCommand(Cmd::LibraryComponents);
            return false;
        }
        if (FindLibraryComponent(Lists.Vias, Lists.Pads, Lists.Tracks, Lists.Fills, Lists.Arcs, Lists.Strings, Pattern))
            break;
        ShowErrorById(262);
    }
    bool Placed = false;
    for (;;) {
        std::string Designator = ProposedDesignator(Pattern);
        std::string Comment = LastPlacedComment;
        if (!AskDesignator(Designator) || !AskComment(Comment))
            break;
        // The component takes the lists over, and a cancelled positioning frees them with it.
        if (!PlaceLibraryComponent(Pattern, Designator, Comment, Lists))
            break;
        Placed = true;
        BeginUndoGroup("Place Component");
        // The previous component took the lists with it, so they have to be loaded afresh for the
        // next copy.
        if (!FindLibraryComponent(
                Lists.Vias, Lists.Pads, Lists.Tracks, Lists.Fills, Lists.Arcs, Lists.Strings, Pattern))
            break;
    }
    // A prompt cancelled after loading leaves lists that no component took over; they are released
    // here.
    FreeLibraryPatternLists(Lists);
    return Placed;
}

// Two drag phases share one arc. The first sets the radius, and in mode 2 the centre too; the
// second sets the angles. PX, PY is the first point: the centre in mode 1, the arc's start in mode
// 2. Nothing is inserted until both phases are accepted, so cancelling either leaves the board
// unchanged.
void PlaceArc(int Mode)
{
    TArc& A = ArcPlacement.Arc;
    TTrack& R = ArcPlacement.RadiusLine;
    CopyArcDefaults(&A);
    CopyTrackDefaults(&R);
    const TCoord PX = CursorX(), PY = CursorY();
    A.Layer = R.Layer = GetCurrentLayer();
    A.Radius = 0;
    A.StartAngle = 0;
    A.EndAngle = 360;
    A.Width = CurrentTrackWidth();
    A.CenterX = PX;
    A.CenterY = PY;
    R.X1 = R.X2 = PX;
    R.Y1 = R.Y2 = PY;
    R.Width = MilToUnits(1);
    // By edge, the first point already lies on the arc, so its net is looked up now. By centre,
    // the lookup waits until the radius has been accepted.
    if (Mode == 2)
        SetCurrentNet(GetNetAtPick(true));
    ShowArcPlacement();
    AddOverlayPainter(RepaintArcPlacement);

    // One snap step is the smallest radius. With a grid of 20, a cursor still on the first point
    // gives radius 20 instead of 0, while one 30 across and 40 up gives 50.
    const TCoord MinRadius = static_cast<TCoord>(std::lround(GetSnapGrid()));
    std::int16_t Key = pk_None;
    do {
        ShowArcStatus(false);
        // Keeps the cursor half a track width inside the board: a width of 10 allows 5 to
        // BoardLimit - 5. Worked out on each turn because Tab can change the width.
        const TCoord Lo = A.Width / 2, Hi = BoardLimit - A.Width / 2;
        RunPickLoop(Key, Lo, Lo, Hi, Hi);
        HideArcPlacement();
        if (Key == 9)
            ArcOptions();
        A.Layer = R.Layer = GetCurrentLayer();
        R.X2 = CursorX();
        R.Y2 = CursorY();
        A.Radius = std::max<TCoord>(
            static_cast<TCoord>(std::lround(std::hypot(double(CursorX()) - PX, double(CursorY()) - PY))), MinRadius);
        if (Mode == 2) {
            A.CenterX = CursorX();
            A.CenterY = CursorY();
        }
        ShowArcPlacement();
    } while (Key != pk_Accept && Key != pk_Cancel);
    if (Key == pk_Cancel) {
        HideArcPlacement();
        ClearOverlayPainters();
        ClearStatusMessage();
        return;
    }

    HideArcPlacement();
    if (Mode == 2) {
        // In mode 2 the cursor sits on the centre by now. The start angle points from there back
        // to the first point, and the cursor returns to that point so the sweep begins at zero.
        // This has to come before the radius line's end is read from the cursor.
        A.StartAngle = WholeDegrees(A.CenterX, A.CenterY, PX, PY);
        MoveCursorTo(PX, PY);
    } else {
        A.StartAngle = WholeDegrees(A.CenterX, A.CenterY, CursorX(), CursorY());
        SetCurrentNet(GetNetAtPick(true));
    }
    const double FirstAngle = A.StartAngle;
    A.EndAngle = A.StartAngle;
    // The line was anchored at the first point until now, which in mode 2 is the edge. From here
    // on it runs from the centre to the cursor.
    R.X1 = A.CenterX;
    R.Y1 = A.CenterY;
    R.X2 = CursorX();
    R.Y2 = CursorY();
    ShowArcPlacement();
    bool MovingEnd = true;
    do {
        ShowArcStatus(true);
        const TCoord Lo = A.Width / 2, Hi = BoardLimit - A.Width / 2;
        RunPickLoop(Key, Lo, Lo, Hi, Hi);
        HideArcPlacement();
        if (Key == 9)
            ArcOptions();
        // Space swaps which end follows the cursor, and so which side of the circle is kept. With
        // a first angle of 90 and the cursor at 30, the arc runs from 90 to 30; after Space it
        // runs from 30 to 90.
        if (Key == ' ')
            MovingEnd = !MovingEnd;
        A.Layer = R.Layer = GetCurrentLayer();
        const double Angle = WholeDegrees(A.CenterX, A.CenterY, CursorX(), CursorY());
        if (MovingEnd) {
            A.EndAngle = Angle;
        } else {
            A.StartAngle = Angle;
            A.EndAngle = FirstAngle;
        }
        R.X2 = CursorX();
        R.Y2 = CursorY();
        ShowArcPlacement();
    } while (Key != pk_Accept && Key != pk_Cancel);
    HideArcPlacement();
    ClearOverlayPainters();
    ClearStatusMessage();
    if (Key == pk_Cancel)
        return;

    // Accepting without moving away from the start leaves both angles equal, which is taken as a
    // full circle, not an empty arc.
    if (A.StartAngle == A.EndAngle) {
        A.StartAngle = 0;
        A.EndAngle = 360;
    }
    // Each arc of a run is an undo step of its own; the run's empty group is reused for the first.
    BeginUndoGroup("Place Arc");
    A.Layer = GetCurrentLayer();
    A.Net = nullptr;
    A.Component = nullptr;
    TArc* Made = AddArc(A);
    if (!Made)
        return;
    UpdateArcEndPoints(Made);
    RecordInsertion(uo_Arc, Made);
    ClearStatusMessage();
    DrawArc(Made);
    // The net must be on the inserted arc before the online check, which would otherwise judge it
    // as having none.
    Made->Net = GetCurrentNet();
    Made->RouteConnection = GetCurrentConnection();
    CheckArcOnline(Made);
    LastPlacedObject = Made;
    LastPlacedKind = PlacedArcKind;
    MarkBoardModified();
}

// False comes only from cancelling the first corner. Cancelling the second returns true with four
// zeros, and the callers reject that as an empty fill, so a run can continue. The net is taken at
// the first corner.
bool InputFillCorners(TCoord& X1, TCoord& Y1, TCoord& X2, TCoord& Y2)
{
    SetStatusMessage(GetStringText(129));
    std::int16_t Key = pk_None;
    PickPoint(Key);
    ClearStatusMessage();
    if (Key == pk_Cancel)
        return false;
    X1 = CursorX();
    Y1 = CursorY();
    LastPickX = X1;
    LastPickY = Y1;
    SetCurrentNet(GetNetAtPick(true));

    SetStatusMessage(GetStringText(369));
    if (FillTemplate)
        FillBand = *FillTemplate;
    FillBand.Layer = GetCurrentLayer();
    FillBand.X1 = FillBand.X2 = X1;
    FillBand.Y1 = FillBand.Y2 = Y1;
    PaintFillBand();
    FillBandShown = true;
    AddOverlayPainter(RepaintFillBand);
    do {
        RunPickLoop(Key, 0, 0, BoardLimit, BoardLimit);
        PaintFillBand();
        if (Key == 9 && TabPopsDialog() && FillTemplate) {
            HideBoardCursor();
            FillTemplate->Layer = GetCurrentLayer();
            // The dialog edits the template, not the band being dragged; the band takes on just
            // the layer here. PlaceFill builds from the template, so the edits show in the placed
            // fill.
            ChangeFill(FillTemplate);
            MakeLayerCurrentAndVisible(FillTemplate->Layer);
        }
        FillBand.Layer = GetCurrentLayer();
        FillBand.X1 = X1;
        FillBand.Y1 = Y1;
        FillBand.X2 = CursorX();
        FillBand.Y2 = CursorY();
        PaintFillBand();
    } while (Key != pk_Accept && Key != pk_Cancel);
    PaintFillBand();
    FillBandShown = false;
    ClearOverlayPainters();
    ClearStatusMessage();
    if (Key == pk_Cancel) {
        X1 = Y1 = X2 = Y2 = 0;
        return true;
    }
    X2 = CursorX();
    Y2 = CursorY();
    return true;
}

void PlaceFill(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
{
    BeginUndoGroup("Place Fill");
    TFill* F = AddFillFromTemplate(X1, Y1, X2, Y2);
    if (!F)
        return;
    RecordInsertion(uo_Fill, F);
    ClearStatusMessage();
    DrawFill(F);
    F->Net = GetCurrentNet();
    CheckFillOnline(F);
    LastPlacedObject = F;
    LastPlacedKind = PlacedFillKind;
    MarkBoardModified();
}

// Returns false, with Pad untouched, when there is no current pad type. PositionPad counts on this
// after Tab and simply keeps the old pad.
bool BuildPadToPlace(TPad& Pad)
{
    std::string Name;
    TPadToPlace V;
    PadToPlace(Name, V);
    if (Name.empty())
        return false;
    // The assignments below overwrite the whole pad. Position and rotation are saved and put back
    // so that a pad rebuilt in mid-drag stays where it is and keeps its turn.
    const TCoord X = Pad.X, Y = Pad.Y;
    const double Rotation = Pad.Rotation;
    if (TabPopsDialog() && PadTemplate)
        Pad = *PadTemplate;
    else
        CopyPadDefaults(&Pad);
    Pad.TopXSize = V.XSize[0], Pad.MidXSize = V.XSize[1], Pad.BottomXSize = V.XSize[2];
    Pad.TopYSize = V.YSize[0], Pad.MidYSize = V.YSize[1], Pad.BottomYSize = V.YSize[2];
    Pad.TopShape = V.Shape[0], Pad.MidShape = V.Shape[1], Pad.BottomShape = V.Shape[2];
    Pad.HoleSize = V.HoleSize;
    // The field is coded in two ways: in dialog mode it holds a layer, compared with MultiLayer,
    // and otherwise a type, where 1 means through-hole. A pad that is not through-hole goes on the
    // current layer.
    const bool ThroughHole = TabPopsDialog() ? V.LayerTypeOrLayer == MultiLayer : V.LayerTypeOrLayer == 1;
    Pad.Layer = ThroughHole ? MultiLayer : GetCurrentLayer();
    Pad.Designator = NextPadDesignator();
    Pad.PlaneConnection = 0;
    Pad.Net = nullptr;
    Pad.Component = nullptr;
    Pad.X = X;
    Pad.Y = Y;
    Pad.Rotation = Rotation;
    return true;
}

bool PositionPad(TPad& Pad)
{
    SetStatusMessage(GetStringText(313));
    Pad.X = CursorX();
    Pad.Y = CursorY();
    if (Pad.Layer != MultiLayer)
        Pad.Layer = GetCurrentLayer();
    PadBand = Pad;
    DrawPadXor(&PadBand);
    PadBandShown = true;
    AddOverlayPainter(RepaintPadBand);
    const double Step = SessionSettings ? SessionSettings->RotationStep : 90.0;
    std::int16_t Key = pk_None;
    do {
        // Half the pad's size on each side keeps it wholly on the board: an extent of 60 keeps the
        // cursor at least 30 from the edge. Tab and Space can change the extent, so it is measured
        // on each turn.
        const TCoord EX = GetPadXExtent(&Pad) / 2, EY = GetPadYExtent(&Pad) / 2;
        RunPickLoop(Key, EX, EY, BoardLimit - EX, BoardLimit - EY);
        DrawPadXor(&PadBand);
        if (Key == 9) {
            HideBoardCursor();
            if (TabPopsDialog() && PadTemplate) {
                ChangePad(PadTemplate);
                if (PadTemplate->Layer != MultiLayer)
                    MakeLayerCurrentAndVisible(PadTemplate->Layer);
            } else {
                RunPadLibraryDialog();
            }
            BuildPadToPlace(Pad);
        } else if (Key == ' ') {
            SetPadRotation(&Pad, Pad.Rotation + (IsShiftDown() ? -Step : Step));
        }
        Pad.X = CursorX();
        Pad.Y = CursorY();
        // Single-layer pads follow a layer change made while dragging; through-hole pads stay on
        // MultiLayer.
        if (Pad.Layer != MultiLayer)
            Pad.Layer = GetCurrentLayer();
        PadBand = Pad;
        DrawPadXor(&PadBand);
    } while (Key != pk_Accept && Key != pk_Cancel);
    DrawPadXor(&PadBand);
    PadBandShown = false;
    ClearOverlayPainters();
    ClearStatusMessage();
    // Leaves the accepted position as the pick point, where PlacePadAt then looks for the net.
    PickAtCursor();
    return Key == pk_Accept;
}

void PlacePadAt(TPad& Pad)
{
    BeginUndoGroup("Place Pad");
    // A single-layer pad passes true, as arcs and fills do; a through-hole pad passes false, as
    // vias do.
    SetCurrentNet(GetNetAtPick(Pad.Layer != MultiLayer));
    Pad.Designator = NextPadDesignator();
    Pad.PlaneConnection = 0;
    Pad.Net = nullptr;
    TPad* Made = AddPad(Pad);
    if (!Made)
        return;
    RecordInsertion(uo_Pad, Made);
    ClearStatusMessage();
    SetPadRotation(Made, Made->Rotation);
    NotifyPadChanged(Made);
    DrawPad(Made);
    Made->Net = GetCurrentNet();
    CheckPadOnline(Made);
    LastPlacedObject = Made;
    LastPlacedKind = PlacedPadKind;
    MarkBoardModified();
    StepPadDesignator();
    // Gives the caller's pad the stepped designator, so the next image of a run already shows the
    // coming one.
    Pad.Designator = NextPadDesignator();
}

// In dialog mode the answer stays in the string template as well as in Text, and PlaceString then
// reads it from the template. Otherwise Text alone carries it.
bool AskPlaceStringText(std::string& Text)
{
    Text = LastPlacedText;
    if (TabPopsDialog() && StringTemplate) {
        StringTemplate->Text = Text;
        StringTemplate->Layer = GetCurrentLayer();
        ChangeString(StringTemplate);
        MakeLayerCurrentAndVisible(StringTemplate->Layer);
        if (SessionSettings)
            SessionSettings->StringSize = StringTemplate->Height;
        Text = StringTemplate->Text;
        return ChangeFields.OkPressed;
    }
    return PromptPlaceString(Text);
}

void PlaceString(const std::string& Text)
{
    BeginUndoGroup(("Place String \"" + Text + "\"").substr(0, 40));
    TStringPrim S;
    CopyStringDefaults(&S);
    if (StringTemplate)
        S = *StringTemplate;
    // Strings do not take a net from the pick point as the other kinds do; the current net is
    // cleared instead.
    SetCurrentNet(nullptr);
    if (!TabPopsDialog())
        S.Text = Text.substr(0, StringTextMax);
    if (SessionSettings) {
        S.Font = SessionSettings->Font;
        S.Height = SessionSettings->StringSize;
    }
    S.Rotation = 0;
    S.Mirrored = 0;
    S.Net = nullptr;
    S.Component = nullptr;
    if (!PositionNewString(S))
        return;
    LastPlacedKind = PlacedStringKind;
    MarkBoardModified();
    // Offered as the starting text by the next AskPlaceStringText. A cancelled string returns
    // earlier and leaves the old text in place.
    LastPlacedText = S.Text;
    TStringPrim* Made = AddString(S);
    if (!Made)
        return;
    UpdateStringExtents(Made);
    RecordInsertion(uo_String, Made);
    Made->Net = GetCurrentNet();
    CheckStringOnline(Made);
    DrawString(Made);
    LastPlacedObject = Made;
}

// Drags the shared template itself, so size changes made here are what the next via starts from.
// Without a template or settings it returns false, which ends the run.
bool PositionVia()
{
    if (!ViaTemplate || !SessionSettings)
        return false;
    SetStatusMessage(GetStringText(316));
    TVia& V = *ViaTemplate;
    V.Diameter = SessionSettings->ViaSize;
    V.HoleSize = SessionSettings->ViaHoleSize;
    V.X = CursorX();
    V.Y = CursorY();
    SetViaPairByType(&V);
    DrawViaXor(&V);
    ViaBandShown = true;
    AddOverlayPainter(RepaintViaBand);
    std::int16_t Key = pk_None;
    do {
        const TCoord Half = V.Diameter / 2;
        RunPickLoop(Key, Half, Half, BoardLimit - Half, BoardLimit - Half);
        // Must come before the Tab handling: the image is drawn from V, and once its diameter
        // changes the old circle could no longer be erased.
        DrawViaXor(&V);
        if (Key == 9) {
            HideBoardCursor();
            if (TabPopsDialog()) {
                ChangeVia(&V);
                if (!IsLayerInViaPair(&V, GetCurrentLayer()))
                    MakeLayerCurrentAndVisible(GetViaStartLayer(&V));
                // Either way, the session sizes and the template end up equal. PlaceViaAtCursor
                // depends on that, since it resizes an existing via from the session sizes.
                SessionSettings->ViaSize = V.Diameter;
                SessionSettings->ViaHoleSize = V.HoleSize;
            } else {
                PopupViaSize(SessionSettings->ViaSize);
                PopupViaHoleSize(SessionSettings->ViaHoleSize);
                V.Diameter = SessionSettings->ViaSize;
                V.HoleSize = SessionSettings->ViaHoleSize;
            }
        }
        V.X = CursorX();
        V.Y = CursorY();
        DrawViaXor(&V);
    } while (Key != pk_Accept && Key != pk_Cancel);
    DrawViaXor(&V);
    ViaBandShown = false;
    ClearOverlayPainters();
    ClearStatusMessage();
    PickAtCursor();
    return Key == pk_Accept;
}

// Expects the pick point to be set, by PositionVia or by the caller. A via found there is updated
// and keeps its net and place; otherwise a new one is added at the cursor.
void PlaceViaAtCursor()
{
    BeginUndoGroup("Place Via");
    if (!SessionSettings)
        return;
    SetCurrentNet(GetNetAtPick(false));
    FindViaAtPick();
    if (TVia* Old = PickCursor.Via) {
        // A via already there takes the current size instead of a second one stacked on it.
        HideVia(Old);
        // Old values are kept so that only real changes are recorded. If size and layer pair
        // already match and the hole goes from 28 to 30, the undo step holds a single hole-size
        // change.
        const TCoord OldD = Old->Diameter, OldH = Old->HoleSize;
        const TLayerPairCode OldPair = Old->LayerPair;
        Old->Diameter = SessionSettings->ViaSize;
        Old->HoleSize = SessionSettings->ViaHoleSize;
        SetViaPairByType(Old);
        if (Old->Diameter != OldD)
            RecordSizeChange(uo_Via, Old, Old->Diameter, OldD);
        if (Old->HoleSize != OldH)
            RecordHoleSizeChange(uo_Via, Old, Old->HoleSize, OldH);
        if (Old->LayerPair != OldPair)
            RecordViaLayerPairChange(Old, Old->LayerPair, OldPair);
        // A component's via is held by its box, as Undo and Redo of the size measure it.
        if (Old->Component)
            UpdateComponentExtents(Old->Component);
        NotifyViaChanged(Old);
        MarkBoardModified();
        CheckViaOnline(Old);
        ShowVia(Old);
        return;
    }
    TVia* V = AddViaFromTemplate(CursorX(), CursorY());
    if (!V)
        return;
    RecordInsertion(uo_Via, V);
    ClearStatusMessage();
    // PositionVia set the pair when the drag began; the layer may have changed since, so the pair
    // is derived again for the placed via.
    SetViaPairByType(V);
    V->Net = GetCurrentNet();
    CheckViaOnline(V);
    DrawVia(V);
    LastPlacedObject = V;
    LastPlacedKind = PlacedViaKind;
    MarkBoardModified();
}

// Connects the command ids to the routines above; the handlers ignore the frame they are given.
// For arcs, 1 means by centre and 2 by edge.
void RegisterPlaceCommands()
{
    SetCommandHandler(Cmd::EditPlaceComponent, [](TMainFrame*) { PlaceComponentsCommand(); });
    SetCommandHandler(Cmd::PlaceComponentOnce, [](TMainFrame*) { PlaceOneComponentCommand(); });
    SetCommandHandler(Cmd::EditPlaceArcCenter, [](TMainFrame*) { PlaceArcsCommand(1); });
    SetCommandHandler(Cmd::EditPlaceArcEdge, [](TMainFrame*) { PlaceArcsCommand(2); });
    SetCommandHandler(Cmd::PlaceArcAtCursorByCentre, [](TMainFrame*) { PlaceArcAtCursorCommand(1); });
    SetCommandHandler(Cmd::PlaceArcAtCursorByEdge, [](TMainFrame*) { PlaceArcAtCursorCommand(2); });
    SetCommandHandler(Cmd::EditPlaceFill, [](TMainFrame*) { PlaceFillsCommand(); });
    SetCommandHandler(Cmd::PlaceFillOnce, [](TMainFrame*) { PlaceFillOnceCommand(); });
    SetCommandHandler(Cmd::EditPlacePad, [](TMainFrame*) { PlacePadsCommand(); });
    SetCommandHandler(Cmd::PlacePadAtCursor, [](TMainFrame*) { PlacePadAtCursorCommand(); });
    SetCommandHandler(Cmd::EditPlaceString, [](TMainFrame*) { PlaceStringsCommand(); });
    SetCommandHandler(Cmd::PlaceStringOnce, [](TMainFrame*) { PlaceStringOnceCommand(); });
    SetCommandHandler(Cmd::EditPlaceVia, [](TMainFrame*) { PlaceViasCommand(); });
    SetCommandHandler(Cmd::PlaceViaAtCursor, [](TMainFrame*) {
        // No positioning loop runs for this command, so the pick point is set here before the net
        // and any existing via are looked up.
        PickAtCursor();
        PlaceViaAtCursor();
    });
}
