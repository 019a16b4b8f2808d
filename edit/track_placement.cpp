// Track placement: the leg loop with its rubber band, corner modes, layer changes and automatic vias,
// and the back-step list that lets the designer take legs back while the loop runs.
#include "edit/track_placement.h"

#include "edit/change_commands.h"
#include "edit/place_commands.h"
#include "edit/place_options.h"
#include "edit/point_input.h"
#include "files/component_instancing.h"
#include "model/back_steps.h"
#include "model/board.h"
#include "model/connection_ends.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/primitive_access.h"
#include "model/session_settings.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "netlist/clearance_kernel.h"
#include "netlist/online_drc.h"
#include "resources/command_ids.h"
#include "services/services.h"
#include "uikit/command_dispatch.h"
#include "uikit/feedback.h"
#include "view/grid_overlay.h"
#include "view/pick_loop.h"
#include "view/redraw.h"
#include "view/shape_painters.h"
#include "view/value_popups.h"

#include <cmath>
#include <cstdint>

namespace {

// Lays tracks leg by leg from a start point to the cursor. PlaceTrackLoop takes the start from
// SessionSettings->TrackCorner, which the caller must set, shows a rubber band while the pick loop
// runs, and on each accept adds one track or arc that ends where the next leg begins. Every leg,
// via and pad it adds is recorded in the undo journal and also pushed on a back-step list that
// lives only as long as the loop. Loop holds what the band's painters and the retargeting share
// with it, so only one placement can run at a time.
constexpr int RatsnestColorSlot = 36;
// A place off the board that stands for no target; the tests for it look at TargetX alone.
constexpr TCoord NoTarget = -BoardLimit;

// A snapshot of the band as it was drawn. Erasing repaints this copy, so the settings, layer and
// corner may change while the band is on screen.
struct TBand {
    TTrackCorner Corner;
    TCoord CursorX = 0, CursorY = 0;
    TLayer Layer = 1;
    TCoord Width = 0;
    TTrackMode Mode = tm_Direct;
    bool Shown = false;
};

// State of the running placement, reset at each start. Conn is null for a free track; TargetX and
// TargetY are where the connection line from the cursor ends.
struct TLoopState {
    TConnection* Conn = nullptr;
    TCoord TargetX = NoTarget, TargetY = NoTarget;
    TNode* TargetNode = nullptr;
    TBand Band;
};
TLoopState Loop;

TCoord CursorX()
{
    return GetBoardViewCenterX();
}
TCoord CursorY()
{
    return GetBoardViewCenterY();
}

// Works in double, so the differences and their squares cannot overflow, and rounds to the nearest
// unit: (0, 0) to (300, 400) gives 500.
TCoord Distance(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
{
    return static_cast<TCoord>(std::lround(std::hypot(double(X2) - X1, double(Y2) - Y1)));
}

TTrackMode Mode()
{
    return SessionSettings->PlaceTrackMode;
}

// Paints from the snapshot alone and in XOR, so a second call with the same snapshot removes the
// band.
void PaintBand()
{
    const TBand& B = Loop.Band;
    const TTrackCorner& K = B.Corner;
    if (Loop.Conn && Loop.TargetX != NoTarget) {
        PaintXorOnBoard(
            RatsnestColorSlot, [&] { DrawWideLineOutline(B.CursorX, B.CursorY, Loop.TargetX, Loop.TargetY, 0); });
    }
    PaintXorOnBoard(B.Layer, [&] {
        switch (B.Mode) {
        case tm_Direct:
            DrawWideLineOutline(K.StartX, K.StartY, B.CursorX, B.CursorY, B.Width);
            break;
        case tm_ArcCorner:
            // A radius of 0 means no arc fits or none is computed yet; the corner is then drawn as
            // two straight lines.
            if (K.ArcRadius > 0) {
                DrawWideArcOutline(K.ArcCenterX, K.ArcCenterY, K.ArcStartAngle, K.ArcEndAngle, K.ArcRadius, B.Width);
                DrawWideLineOutline(K.CornerX, K.CornerY, B.CursorX, B.CursorY, B.Width);
                break;
            }
            [[fallthrough]];
        default:
            DrawWideLineOutline(K.StartX, K.StartY, K.CornerX, K.CornerY, B.Width);
            DrawWideLineOutline(K.CornerX, K.CornerY, B.CursorX, B.CursorY, B.Width);
            break;
        }
    });
}

// Takes a new snapshot and paints it. A band still on screen must be erased first, since its
// snapshot is overwritten here and could no longer be removed.
void DrawBand()
{
    Loop.Band.Corner = SessionSettings->TrackCorner;
    Loop.Band.CursorX = CursorX();
    Loop.Band.CursorY = CursorY();
    Loop.Band.Layer = GetCurrentLayer();
    Loop.Band.Width = SessionSettings->TrackWidth;
    Loop.Band.Mode = Mode();
    SessionSettings->DrawnTrackCorner = Loop.Band.Corner;
    PaintBand();
    Loop.Band.Shown = true;
}

// Does nothing when no band is shown, so a repeated call cannot paint the band back.
void EraseBand()
{
    if (Loop.Band.Shown)
        PaintBand();
    Loop.Band.Shown = false;
}

// The overlay painter: it repaints the band without touching Shown, and stays quiet while the band
// is erased.
void RepaintBand()
{
    if (Loop.Band.Shown)
        PaintBand();
}

bool IsSignal(TLayer L)
{
    return L >= TopLayer && L <= BottomLayer;
}

// The first length is the pending leg, the one in brackets adds the legs already laid: a leg of
// 300 after 500 shows 300 and 800. The text is cut at 80 characters.
void ShowLengthStatus(TCoord Leg, TCoord Total)
{
    TNet* Net = GetCurrentNet();
    const std::string Text = (Net ? Net->Name : std::string("No Net")) + ", Place Track Length : " + LengthText(Leg)
        + " (" + LengthText(Leg + Total) + ")";
    SetStatusMessage(Text.substr(0, 80));
}

// A via from the template at (X, Y), its pair from the two layers when vias are blind.
TVia* PlaceLoopVia(TBackStep*& Steps, TCoord X, TCoord Y, TLayer PrevLayer)
{
    TVia* V = AddViaFromTemplate(X, Y);
    if (!V)
        return nullptr;
    PushBackStep(Steps, bs_Via, X, Y, PrevLayer, V);
    RecordInsertion(uo_Via, V);
    ClearStatusMessage();
    V->Net = GetCurrentNet();
    V->RouteConnection = Loop.Conn;
    if (SessionSettings->BlindVias) {
        // Without a previous leg the via spans the pair that holds the current layer.
        if (PrevLayer == -1)
            SetViaLayerPairFromLayer(V, GetCurrentLayer());
        else
            SetViaLayerPairFromLayers(V, PrevLayer, GetCurrentLayer());
    }
    DrawVia(V);
    CheckViaOnline(V);
    return V;
}

void PlaceLoopPad(TBackStep*& Steps, TCoord X, TCoord Y, TLayer Layer)
{
    TPad* P = AddPadFromTemplate(X, Y);
    if (!P)
        return;
    PushBackStep(Steps, bs_Pad, X, Y, Layer, P);
    RecordInsertion(uo_Pad, P);
    ClearStatusMessage();
    // The net must be set before the plane test below reads it. Net layers 23, 24, 25 and 26 give
    // the values 1, 4, 7 and 10.
    P->Net = GetCurrentNet();
    // A pad of a plane net gets the relief connection to its plane.
    if (P->Net && P->Net->Layer >= 23 && P->Net->Layer <= 26)
        P->PlaneConnection = static_cast<std::uint8_t>(3 * (P->Net->Layer - 23) + 1);
    DrawPad(P);
    CheckPadOnline(P);
}

// Puts a via at a leg's start when the leg is on another signal layer than the one before, unless
// a drilled pad through all layers already lies within ViaSize. A PrevLayer of -1 means there is
// no layer to come from, so no via is needed.
void AutoVia(TBackStep*& Steps, TCoord X, TCoord Y, TLayer PrevLayer)
{
    const TLayer L = GetCurrentLayer();
    if (PrevLayer != -1 && L != PrevLayer && IsSignal(L) && SessionSettings->AutoVia
        && NeedsViaAt(X, Y, SessionSettings->ViaSize))
        PlaceLoopVia(Steps, X, Y, PrevLayer);
}

// Takes new track options during placement, with the board cursor hidden meanwhile and brought
// back only if it was shown. The dialog edits the track template, so layer and width are copied in
// before it and back out after it; otherwise only the width is asked for.
void TrackTabOptions()
{
    const bool Shown = IsBoardCursorShown();
    HideBoardCursor();
    if (SessionSettings->TabPopsDialog && TrackTemplate) {
        TrackTemplate->Layer = GetCurrentLayer();
        TrackTemplate->Width = SessionSettings->TrackWidth;
        PickCursor.Track = TrackTemplate;
        ChangeTrack(TrackTemplate);
        PickCursor.Track = nullptr;
        MakeLayerCurrentAndVisible(TrackTemplate->Layer);
        SessionSettings->TrackWidth = TrackTemplate->Width;
    } else {
        PopupTrackWidth(SessionSettings->TrackWidth);
    }
    if (Shown)
        ShowBoardCursor();
}

// Follows a virtual pad through its node to the pad it stands for. At most 8 hops are made, so a
// ring of virtual pads cannot hang the loop; the answer can be null, or still virtual when the
// trail ends.
TPad* RealPad(TPad* P)
{
    for (int Guard = 0; P && IsPadVirtual(P) && Guard < 8; ++Guard) {
        TNode* N = GetVirtualPadNode(P);
        if (!N || !N->Pad || N->Pad == P)
            break;
        P = N->Pad;
    }
    return P;
}

} // namespace

// A hook for routing the rest of a connection; while it is null the C key routes nothing.
void (*RouteRestOfConnection)(TConnection* Conn) = nullptr;

void MoveConnectionEndWithUndo(TConnection* Conn, TNet* Net, TLayer Layer, TCoord X, TCoord Y, bool FirstEnd)
{
    // A reference to the connection's own pointer, so that after the move End names the new node
    // if it was replaced.
    TNode* const& End = FirstEnd ? Conn->Node1 : Conn->Node2;
    TPad* const Before = End ? End->Pad : nullptr;
    // Saved before the move, because the same pad may be changed in place and its old position
    // would be lost to the undo record.
    const TCoord OldX = Before ? Before->X : 0, OldY = Before ? Before->Y : 0;
    const TLayer OldLayer = Before ? Before->Layer : Layer;
    MoveConnectionEnd(X, Y, Layer, Net, Conn, FirstEnd);
    TPad* const After = End ? End->Pad : nullptr;
    if (!After)
        return;
    if (After == Before) {
        RecordMove(uo_Pad, After, After->X, OldX, After->Y, OldY);
        RecordLayerChange(uo_Pad, After, After->Layer, OldLayer);
    } else {
        // The virtual pad and its node are recorded too, so that Undo takes them off the board again.
        RecordInsertion(uo_Pad, After);
        RecordInsertion(uo_Node, End);
        RecordConnectionEndLinkInsertion(Conn, End, After, FirstEnd);
    }
}

// True when no drilled multi-layer pad lies within Reach of the point. Component pads are walked
// only when the first walk finds nothing.
bool NeedsViaAt(TCoord X, TCoord Y, TCoord Reach)
{
    bool Found = false;
    const auto Test = [&](TPad* P) {
        if (Found || P->Layer != MultiLayer || P->HoleSize == 0)
            return;
        if (std::hypot(double(P->X) - X, double(P->Y) - Y) <= Reach)
            Found = true;
    };
    ForEachPad(Test);
    if (!Found)
        ForEachComponentPad(Test);
    return !Found;
}

// Turns the connection's second end to the node of its net nearest the cursor. When an end or the
// net is missing, neither the target nor the connection changes.
void RetargetConnectionEnd(TConnection* Conn, TCoord& TargetX, TCoord& TargetY)
{
    if (!Conn || !Conn->Node1 || !Conn->Node1->Pad || !Conn->Node2 || !Conn->Node2->Pad)
        return;
    TPad* End1 = RealPad(Conn->Node1->Pad);
    TNet* Net = End1 ? End1->Net : nullptr;
    if (!Net)
        return;
    const TCoord CX = CursorX(), CY = CursorY();
    // Distance along the axes, in 64 bits against overflow. From (0, 0) a pad at (600, 0) counts
    // 600 and beats one at (300, 400), which counts 700 though it is nearer in a straight line.
    const auto Manhattan
        = [&](const TPad* P) { return std::llabs(std::int64_t(P->X) - CX) + std::llabs(std::int64_t(P->Y) - CY); };
    TNode* Best = Conn->Node2;
    std::int64_t D = Manhattan(Best->Pad);
    for (TNode* N = Net->NodeList; N; N = static_cast<TNode*>(N->Next)) {
        // Nodes that lead to the first end's own pad are passed over, or the connection could end
        // where it begins.
        if (!N->Pad || N == Best || RealPad(N->Pad) == End1)
            continue;
        // Virtual pads are no targets, except the one at the end the placement started out for.
        if (IsPadVirtual(N->Pad) && N != Loop.TargetNode)
            continue;
        const std::int64_t ND = Manhattan(N->Pad);
        // Only a strictly nearer node wins, so on a tie the present end stays and the line does
        // not jump.
        if (ND < D) {
            Best = N;
            D = ND;
        }
    }
    TargetX = Best->Pad->X;
    TargetY = Best->Pad->Y;
    if (Best != Conn->Node2) {
        // Hidden while Node2 still names the old end, so that the line is taken off where it was
        // drawn.
        HideConnection(Conn);
        Conn->Node2 = Best;
        ShowConnection(Conn);
    }
}

// True when at least one leg was placed or the C key completed the connection. With OwnGroup false
// no undo group is opened here, and the records fall to whatever the caller has set up.
bool PlaceTrackLoop(TConnection* Conn, bool OwnGroup)
{
    if (!SessionSettings || !CurrentBoard)
        return false;
    if (OwnGroup)
        BeginUndoGroup("Place Tracks");
    SetCurrentConnection(Conn);
    Loop = TLoopState {};
    Loop.Conn = Conn;
    TLayer PrevLayer = -1;
    if (Conn && LoadConnectionEndsUnordered(Conn)) {
        Loop.TargetX = ConnectionEnds.X2;
        Loop.TargetY = ConnectionEnds.Y2;
        Loop.TargetNode = Conn->Node2;
        // A first end on all layers can be left on any of them, so there is no previous layer and
        // the first leg gets no automatic via.
        PrevLayer = ConnectionEnds.Layer1 == MultiLayer ? TLayer(-1) : ConnectionEnds.Layer1;
    } else {
        LastPickX = CursorX();
        LastPickY = CursorY();
        SetCurrentNet(GetNetAtPick(true));
    }
    // A reference into the session settings: what ComputeTrackCorner works out and the start the
    // caller set are read through it, and the end of the last leg stays there after the loop.
    TTrackCorner& K = SessionSettings->TrackCorner;
    TBackStep* Steps = nullptr;
    TCoord LegLength = 0, Total = 0;
    bool Placed = false;
    std::int16_t Key = pk_None;
    do {
        K.CornerX = CursorX();
        K.CornerY = CursorY();
        K.ArcRadius = 0;
        K.ArcStartAngle = K.ArcEndAngle = 0;
        K.ArcCenterX = K.CornerX;
        K.ArcCenterY = K.CornerY;
        DrawBand();
        AddOverlayPainter(RepaintBand);
        for (;;) {
            // In the corner modes an accept lays only the stretch from start to corner, so only
            // that is counted: start (0, 0), corner (300, 0) and cursor (500, 200) give 300.
            LegLength = Mode() == tm_Direct ? Distance(K.StartX, K.StartY, CursorX(), CursorY())
                                            : Distance(K.StartX, K.StartY, K.CornerX, K.CornerY);
            ShowLengthStatus(LegLength, Total);
            const TCoord W = SessionSettings->TrackWidth;
            // Half a width is kept free at each edge so that the track's copper stays on the
            // board; a width of 100 lets the cursor go down to 50.
            RunPickLoop(Key, W / 2, W / 2, BoardLimit - W / 2, BoardLimit - W / 2);
            if (Key == pk_Accept || Key == pk_Cancel)
                break;
            switch (Key) {
            case 9:
                EraseBand();
                TrackTabOptions();
                ComputeTrackCorner();
                DrawBand();
                break;
            case ' ':
                EraseBand();
                SessionSettings->PlaceTrackMode = NextTrackMode(Mode());
                ComputeTrackCorner();
                DrawBand();
                break;
            case 8: {
                EraseBand();
                // Backspace first brings the cursor back to the start of the pending leg; with no
                // steps left that is all it does.
                MoveCursorTo(K.StartX, K.StartY);
                if (Steps) {
                    const TCoord OldX = K.StartX, OldY = K.StartY;
                    TCoord X = OldX, Y = OldY;
                    TLayer L = PrevLayer;
                    PopBackStep(Steps, X, Y, L);
                    K.StartX = X;
                    K.StartY = Y;
                    PrevLayer = L;
                    // Total drops by the distance between the two starts. A via or pad step was
                    // pushed at the start itself, so taking one back subtracts 0.
                    LegLength = Distance(X, Y, OldX, OldY);
                    Total -= LegLength;
                    LegLength = 0;
                    RemoveOverlayPainter(RepaintBand);
                    RunOnlineDrcInArea(std::min(K.StartX, K.CornerX), std::min(K.StartY, K.CornerY),
                        std::max(K.StartX, K.CornerX), std::max(K.StartY, K.CornerY));
                    AddOverlayPainter(RepaintBand);
                }
                ComputeTrackCorner();
                DrawBand();
                break;
            }
            case 'V':
                EraseBand();
                // The via goes at the start of the pending leg, not at the cursor.
                PlaceLoopVia(Steps, K.StartX, K.StartY, PrevLayer);
                DrawBand();
                break;
            case 'P':
                EraseBand();
                PlaceLoopPad(Steps, K.StartX, K.StartY, PrevLayer);
                DrawBand();
                break;
            case 'C':
                if (!Conn || IsConnectionRouted(Conn) || !RouteRestOfConnection || Loop.TargetX == NoTarget)
                    break;
                EraseBand();
                // Without a leg on a signal layer the connection still begins at its own first end.
                if (PrevLayer != -1)
                    MoveConnectionEndWithUndo(Conn, GetCurrentNet(), PrevLayer, K.StartX, K.StartY, true);
                RouteRestOfConnection(Conn);
                if (IsConnectionRouted(Conn)) {
                    ClearStatusMessage();
                    ClearOverlayPainters();
                    // The start moves to the target, as if the last leg had been laid by hand, and
                    // the step list is freed because this return skips the clean-up at the end.
                    K.StartX = Loop.TargetX;
                    K.StartY = Loop.TargetY;
                    SetCurrentConnection(nullptr);
                    FreeBackSteps(Steps);
                    return true;
                }
                SetCurrentConnection(Conn);
                DrawBand();
                break;
            default:
                ComputeTrackCorner();
                break;
            }
            EraseBand();
            if (SessionSettings->DynamicReconnect && Conn) {
                RetargetConnectionEnd(Conn, Loop.TargetX, Loop.TargetY);
                ComputeTrackCorner();
            }
            DrawBand();
        }
        EraseBand();
        ClearStatusMessage();
        ClearOverlayPainters();
        // An accept with the corner still on the start lays nothing, and the loop goes on.
        if (Key == pk_Accept && (K.CornerX != K.StartX || K.CornerY != K.StartY)) {
            MarkBoardModified();
            const TLayer Layer = GetCurrentLayer();
            const TCoord W = SessionSettings->TrackWidth;
            // A horizontal or vertical leg is laid as a track even in arc corner mode.
            const bool Straight = K.CornerX == K.StartX || K.CornerY == K.StartY;
            TPrimitive* Made = nullptr;
            TBackStepKind Kind = bs_Track;
            if (!Straight && Mode() == tm_ArcCorner) {
                TArc R;
                CopyArcDefaults(&R);
                R.CenterX = K.ArcCenterX;
                R.CenterY = K.ArcCenterY;
                R.Radius = K.ArcRadius;
                R.StartAngle = K.ArcStartAngle;
                R.EndAngle = K.ArcEndAngle;
                R.Width = W;
                R.Layer = Layer;
                TArc* A = AddArc(R);
                if (A) {
                    UpdateArcEndPoints(A);
                    Placed = true;
                    ClearStatusMessage();
                    A->Net = GetCurrentNet();
                    A->RouteConnection = Conn;
                    DrawArc(A);
                    RecordInsertion(uo_Arc, A);
                    CheckArcOnline(A);
                    LastPlacedObject = A;
                    LastPlacedKind = PlacedArcKind;
                    Made = A;
                    Kind = bs_Arc;
                }
            } else {
                // A leg ending less than one width from the target on both axes is the last: with
                // W at 100, 99 off ends the loop and 100 does not. The leg itself is still placed
                // below.
                if (std::llabs(std::int64_t(K.CornerX) - Loop.TargetX) < W
                    && std::llabs(std::int64_t(K.CornerY) - Loop.TargetY) < W)
                    Key = pk_Cancel;
                TTrack* T = AddTrackFromTemplate(K.StartX, K.StartY, K.CornerX, K.CornerY);
                if (T) {
                    Placed = true;
                    ClearStatusMessage();
                    T->Net = GetCurrentNet();
                    T->RouteConnection = Conn;
                    SetTrackPlacedMark(T);
                    RecordInsertion(uo_Track, T);
                    DrawTrack(T);
                    CheckTrackOnline(T);
                    LastPlacedObject = T;
                    LastPlacedKind = PlacedTrackKind;
                    Made = T;
                }
            }
            if (Made) {
                MarkBoardModified();
                // Uses the old PrevLayer and start, so it must come before both are updated; the
                // via enters the step list ahead of its leg.
                AutoVia(Steps, K.StartX, K.StartY, PrevLayer);
                PushBackStep(Steps, Kind, K.StartX, K.StartY, Layer, Made);
                // A leg off the signal layers leaves no previous layer, so the leg after it gets
                // no automatic via.
                PrevLayer = IsSignal(Layer) ? Layer : TLayer(-1);
                K.StartX = K.CornerX;
                K.StartY = K.CornerY;
            } else {
                // The leg could not be added, so the loop ends instead of going on from a corner
                // that nothing reaches.
                Key = pk_Cancel;
            }
        }
        Total += LegLength;
    } while (Key != pk_Cancel && !AbortRequested);
    RunOnlineDrc();
    SetCurrentConnection(nullptr);
    // Frees the back-step list; the placed objects stay on the board, and their undo records are
    // separate.
    FreeBackSteps(Steps);
    return Placed;
}

// Asks for a new start point after each finished run until the point is cancelled or an abort is
// requested.
void PlaceTracksCommand()
{
    if (!SessionSettings)
        return;
    while (!AbortRequested && InputPoint(TrackOptionsProc, GetStringText(410))) {
        SessionSettings->TrackCorner.StartX = CursorX();
        SessionSettings->TrackCorner.StartY = CursorY();
        PlaceTrackLoop(nullptr);
    }
}

void RegisterTrackPlacementCommands()
{
    SetCommandHandler(Cmd::EditPlaceTrack, [](TMainFrame*) { PlaceTracksCommand(); });
}
