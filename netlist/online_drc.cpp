// The online rule check, the re-check of marked primitives, Clearance Check and the marker resets.
#include "netlist/online_drc.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/primitive_access.h"
#include "model/redraw_hooks.h"
#include "model/session_settings.h"
#include "model/settings_records.h"
#include "model/spatial_index.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "netlist/board_primitive_walk.h"
#include "netlist/clearance_kernel.h"
#include "netlist/clearance_shapes.h"
#include "netlist/connected_copper.h"
#include "netlist/copper_hooks.h"
#include "netlist/status_walks.h"
#include "services/confirmations.h"
#include "services/services.h"

#include <algorithm>

// Set while a check is at work. Guarded then turns away any further check instead of queueing it,
// and RecheckMarkedPrimitives skips its walks.
bool OnlineCheckRunning = false;
// Limits the re-check to the rectangle below. It stays on after RunOnlineDrcInArea until
// RunOnlineDrc or InitOnlineDrc turns it off.
bool RecheckAreaOn = false;
TCoord RecheckAreaX1 = 0, RecheckAreaY1 = 0, RecheckAreaX2 = 0, RecheckAreaY2 = 0;

namespace {

constexpr TLayer StringParkingLayer = 29;
constexpr int NoNetsLoadedText = 272;

// The index Clearance Check built for itself. Only from it do clean primitives leave: an index that
// the pour or the router holds while it calls in must keep every primitive.
TSpatialIndex* OwnIndex = nullptr;

// Missing settings count as switched off, so the checks can be called before a session is set up.
bool OnlineOn()
{
    return SessionSettings && SessionSettings->OnlineDrc;
}

// Layers whose primitives take part in the check. Vias are let through by the worker without this
// test.
bool OnCheckedLayer(int Layer)
{
    return IsSignalLayer(Layer) || Layer == KeepOutLayer || Layer == MultiLayer;
}

TSpatialKind SpatialKindOf(int Kind)
{
    switch (Kind) {
    case co_Pad:
        return sx_Pad;
    case co_Via:
        return sx_Via;
    case co_Track:
        return sx_Track;
    case co_Fill:
        return sx_Fill;
    case co_String:
        return sx_String;
    default:
        return sx_Arc;
    }
}

// A pad can offend in two ways: its shapes come too close to other copper, or its hole meets a
// plane region of another net. IgnoreKeepOut is a shared switch and is on only for the shape test.
bool CheckPadShapeAndPlane(TPad* Pad)
{
    IgnoreKeepOut = true;
    const bool Hit = ForEachPadShape(Pad, [](TClearanceShape& S) { return CheckShapeClearance(S, false); });
    IgnoreKeepOut = false;
    if (Hit)
        return true;
    const int Code = Pad->PlaneConnection;
    // Decides whether the plane test applies at all. Counting from 0, the codes 1, 2, 4, 5, 7, 8,
    // 10 and 11 go on; 0, multiples of 3 such as 6, and 12 upwards stop here, as does a pad
    // without a hole.
    if (Code == 0 || Code % 3 == 0 || Code > 11 || Pad->HoleSize <= 0)
        return false;
    TNet* Region = GetPlaneRegionNet(Pad->X, Pad->Y, Code);
    // No region at this point, or one of the pad's own net, is no offence.
    if (!Region || Region == Pad->Net)
        return false;
    // Offending through the plane alone: there is no offender to mark.
    ConflictKind = ck_None;
    return true;
}

bool ViaOffends(TVia* Via)
{
    return ForEachViaShape(Via, [](TClearanceShape& S) { return CheckShapeClearance(S, false); });
}

// The shape is built while the string still has its own layer; only then is the string parked on
// another layer for the duration of the search. A return added between the two layer assignments
// would leave it parked.
bool StringOffends(TStringPrim* Str)
{
    TClearanceShape S;
    BuildStringShape(Str, S);
    const TLayer Own = Str->Layer;
    Str->Layer = StringParkingLayer;
    const bool Hit = CheckShapeClearance(S, false);
    Str->Layer = Own;
    return Hit;
}

bool PrimitiveOffends(int Kind, TPrimitive* P)
{
    TClearanceShape S;
    switch (Kind) {
    case co_Track:
        BuildTrackShape(static_cast<TTrack*>(P), S);
        return CheckShapeClearance(S, false);
    case co_Via:
        return ViaOffends(static_cast<TVia*>(P));
    case co_Pad:
        return CheckPadShapeAndPlane(static_cast<TPad*>(P));
    case co_Fill:
        BuildFillClearedShape(static_cast<TFill*>(P), S);
        return CheckShapeClearance(S, false);
    case co_Arc:
        BuildArcShape(static_cast<TArc*>(P), S);
        return CheckShapeClearance(S, false);
    default:
        return StringOffends(static_cast<TStringPrim*>(P));
    }
}

// Marks the other party of the conflict just found. It reads the Conflict variables left by the
// last clearance test, so it must run before another test overwrites them.
void MarkOffenderOnline()
{
    if (!OnlineOn())
        return;
    TPrimitive* P = nullptr;
    int Kind = 0;
    switch (ConflictKind) {
    case ck_Fill:
        P = ConflictFill, Kind = co_Fill;
        break;
    case ck_Pad:
        P = ConflictPad, Kind = co_Pad;
        break;
    case ck_Via:
        P = ConflictVia, Kind = co_Via;
        break;
    case ck_Track:
        P = ConflictTrack, Kind = co_Track;
        break;
    case ck_String:
        P = ConflictString, Kind = co_String;
        break;
    case ck_Arc:
        P = ConflictArc, Kind = co_Arc;
        break;
    default:
        return;
    }
    // An offender that already has its mark needs no second marker or undo record.
    if (!P || HasPrimitiveDrcError(P))
        return;
    HideCopper(Kind, P);
    // The visited flag makes RunClearanceCheck pass over the offender later, since its error is
    // already known.
    MarkPrimitiveVisited(P);
    // The cast relies on the co_ and uo_ constants having the same values for the same kinds.
    SetErrorMarkerWithUndo(static_cast<TUndoObjectKind>(Kind), P);
    ShowCopper(Kind, P);
}

// Tests one primitive and brings its error mark in line with the result, with redraw and undo
// record only where the mark really changes. Callers hold the guard, so a check set off from
// inside does not start a second one.
void CheckOnlineWorker(int Kind, TPrimitive* P, bool RecheckFirst)
{
    if (!OnlineOn() || !P)
        return;
    if (Kind != co_Via && !OnCheckedLayer(P->Layer))
        return;
    StepProgress();
    // The mark is taken off for the test and its earlier state remembered. Each branch below puts
    // it back first if the primitive had one.
    const bool WasMarked = HasPrimitiveDrcError(P);
    ClearPrimitiveDrcError(P);
    if (Kind == co_Pad && IsPadVirtual(static_cast<TPad*>(P)))
        return;
    if (RecheckFirst)
        RunOnlineDrc();
    TNet* SavedNet = GetCurrentNet();
    TConnection* SavedConnection = GetCurrentConnection();
    // The test runs with the primitive's own net as the current net; the user's current net or
    // connection is put back at the end.
    SetCurrentNet(P->Net);
    if (PrimitiveOffends(Kind, P)) {
        // Still offending: the flag simply returns, with nothing to redraw or undo.
        if (WasMarked)
            SetPrimitiveDrcError(P);
        else {
            HideCopper(Kind, P);
            SetErrorMarkerWithUndo(static_cast<TUndoObjectKind>(Kind), P);
            ShowCopper(Kind, P);
        }
        MarkOffenderOnline();
    } else {
        // A primitive found without conflict has been tested against everything still in the
        // index, so later ones need not meet it again. The comparison makes sure that only
        // Clearance Check's own index shrinks.
        if (OwnIndex && GetCurrentSpatialIndex() == OwnIndex)
            RemoveFromSpatialIndex(SpatialKindOf(Kind), P);
        if (WasMarked) {
            // The mark goes back on before hiding, so that the erase and the undo record both
            // start from the marked state that ClearErrorMarkerWithUndo then ends.
            SetPrimitiveDrcError(P);
            HideCopper(Kind, P);
            ClearErrorMarkerWithUndo(static_cast<TUndoObjectKind>(Kind), P);
            ShowCopper(Kind, P);
        }
    }
    // Only one of the two is restored: the connection if there was one, otherwise the net.
    if (SavedConnection)
        SetCurrentConnection(SavedConnection);
    else
        SetCurrentNet(SavedNet);
}

// Runs Work unless a check is already running, in which case the call does nothing. The flag is
// dropped afterwards, so Work must not rely on the guard outlasting it.
template <class F>
void Guarded(F&& Work)
{
    if (OnlineCheckRunning)
        return;
    OnlineCheckRunning = true;
    Work();
    OnlineCheckRunning = false;
}

void GuardedWorker(int Kind, TPrimitive* P, bool RecheckFirst)
{
    Guarded([&] { CheckOnlineWorker(Kind, P, RecheckFirst); });
}

// Every primitive the component owns, in the order arcs, fills, pads, strings, tracks, vias.
template <class F>
void ForEachOwnedInCheckOrder(TComponent* C, F&& Visit)
{
    ForEachRecordInList(C->ArcList, [&](TArc* P) { Visit(co_Arc, static_cast<TPrimitive*>(P)); });
    ForEachRecordInList(C->FillList, [&](TFill* P) { Visit(co_Fill, static_cast<TPrimitive*>(P)); });
    ForEachRecordInList(C->PadList, [&](TPad* P) { Visit(co_Pad, static_cast<TPrimitive*>(P)); });
    ForEachRecordInList(C->StringList, [&](TStringPrim* P) { Visit(co_String, static_cast<TPrimitive*>(P)); });
    // The designator and comment strings hang on their own pointers and either may be missing, so
    // they are visited separately.
    if (C->DesignatorString)
        Visit(co_String, static_cast<TPrimitive*>(C->DesignatorString));
    if (C->CommentString)
        Visit(co_String, static_cast<TPrimitive*>(C->CommentString));
    ForEachRecordInList(C->TrackList, [&](TTrack* P) { Visit(co_Track, static_cast<TPrimitive*>(P)); });
    ForEachRecordInList(C->ViaList, [&](TVia* P) { Visit(co_Via, static_cast<TPrimitive*>(P)); });
}

// A placed or moved component has its own copper checked: the walk holds the guard and runs the
// workers itself, so the re-check walks started from inside stay out.
void CheckComponentWalk(TComponent* C, bool RecheckAfter)
{
    if (!OnlineOn() || !C)
        return;
    Guarded([&] {
        ForEachOwnedInCheckOrder(C, [](int Kind, TPrimitive* P) {
            // After an abort the walk still passes over the remaining primitives but no longer
            // checks them.
            if (!AbortRequested)
                CheckOnlineWorker(Kind, P, false);
        });
    });
    // Must stay outside the guarded part: with the flag still set, RecheckMarkedPrimitives would
    // skip its walks.
    if (RecheckAfter)
        RunOnlineDrc();
}

// The box corners may come in any order, but the area's must already be sorted, as
// RunOnlineDrcInArea stores them. Touching counts: with an area from 100 to 200, a box starting at
// 200 meets it and one starting at 201 does not.
bool BoxMeetsArea(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
{
    if (!RecheckAreaOn)
        return true;
    return std::min(X1, X2) <= RecheckAreaX2 && std::max(X1, X2) >= RecheckAreaX1 && std::min(Y1, Y2) <= RecheckAreaY2
        && std::max(Y1, Y2) >= RecheckAreaY1;
}

// Tests the box around a primitive, not its exact outline. An arc counts with its full circle
// however short its sweep.
bool InRecheckArea(int Kind, const TPrimitive* P)
{
    if (!RecheckAreaOn)
        return true;
    switch (Kind) {
    case co_Track: {
        auto* T = static_cast<const TTrack*>(P);
        return BoxMeetsArea(T->X1, T->Y1, T->X2, T->Y2);
    }
    case co_Via: {
        auto* V = static_cast<const TVia*>(P);
        // The box reaches a full diameter to each side: a via at 500 with diameter 50 covers 450
        // to 550. It is wider than the via and can only let more vias into the re-check.
        return BoxMeetsArea(V->X - V->Diameter, V->Y - V->Diameter, V->X + V->Diameter, V->Y + V->Diameter);
    }
    case co_Pad: {
        auto* D = static_cast<const TPad*>(P);
        const TCoord XE = GetPadXExtent(D), YE = GetPadYExtent(D);
        return BoxMeetsArea(D->X - XE, D->Y - YE, D->X + XE, D->Y + YE);
    }
    case co_Fill: {
        auto* F = static_cast<const TFill*>(P);
        return BoxMeetsArea(F->X1, F->Y1, F->X2, F->Y2);
    }
    case co_Arc: {
        auto* A = static_cast<const TArc*>(P);
        return BoxMeetsArea(
            A->CenterX - A->Radius, A->CenterY - A->Radius, A->CenterX + A->Radius, A->CenterY + A->Radius);
    }
    default: {
        auto* S = static_cast<const TStringPrim*>(P);
        return BoxMeetsArea(S->X1, S->Y1, S->X2, S->Y2);
    }
    }
}

// Unmarked primitives are left alone, so a re-check can remove old errors but does not go looking
// for new ones on its own.
void RecheckOne(int Kind, TPrimitive* P)
{
    if (AbortRequested || !HasPrimitiveDrcError(P) || !InRecheckArea(Kind, P))
        return;
    GuardedWorker(Kind, P, false);
    // The worker clears the mark of a virtual pad and returns without redrawing; the redraw here
    // shows it unmarked.
    if (!HasPrimitiveDrcError(P))
        ShowCopper(Kind, P);
}

// Used only as the total of the progress display. The worker's steps need not add up to it
// exactly, as a re-check tests marked primitives only.
std::int32_t CountCheckedPrimitives()
{
    std::int32_t N = 0;
    ForEachBoardPrimitive([&](int Kind, TPrimitive* P) {
        if (Kind == co_Via || IsSignalLayer(P->Layer) || (Kind == co_Pad && P->Layer == MultiLayer))
            ++N;
    });
    return N;
}

void RecheckMarkedPrimitives()
{
    if (!OnlineOn() || !CurrentBoard)
        return;
    BeginProgress("Clearance Check", false);
    SetProgressTotal(CountCheckedPrimitives());
    // Marks on keep-out primitives are wiped without a test and without an undo record; only the
    // marked ones are redrawn.
    const auto KeepOutCleanup = [](int Kind, TPrimitive* P) {
        if (P->Layer != KeepOutLayer || !HasPrimitiveDrcError(P))
            return;
        HideCopper(Kind, P);
        ClearPrimitiveDrcError(P);
        ShowCopper(Kind, P);
    };
    ForEachTrackOnLayer([&](TTrack* P) { KeepOutCleanup(co_Track, P); }, KeepOutLayer);
    ForEachFillOnLayer([&](TFill* P) { KeepOutCleanup(co_Fill, P); }, KeepOutLayer);
    ForEachArcOnLayer([&](TArc* P) { KeepOutCleanup(co_Arc, P); }, KeepOutLayer);
    ForEachStringOnLayer([&](TStringPrim* P) { KeepOutCleanup(co_String, P); }, KeepOutLayer);
    // Inside a running check only the keep-out marks are cleared, because the guard would turn
    // away every RecheckOne anyway.
    if (!OnlineCheckRunning) {
        ForEachSignalTrack([](TTrack* P) { RecheckOne(co_Track, P); });
        ForEachVia([](TVia* P) { RecheckOne(co_Via, P); });
        ForEachSignalFill([](TFill* P) { RecheckOne(co_Fill, P); });
        ForEachSignalArc([](TArc* P) { RecheckOne(co_Arc, P); });
        ForEachSignalString([](TStringPrim* P) { RecheckOne(co_String, P); });
        ForEachPad([](TPad* P) { RecheckOne(co_Pad, P); });
        ForEachTrackOnLayer([](TTrack* P) { RecheckOne(co_Track, P); }, MultiLayer);
        ForEachFillOnLayer([](TFill* P) { RecheckOne(co_Fill, P); }, MultiLayer);
        ForEachArcOnLayer([](TArc* P) { RecheckOne(co_Arc, P); }, MultiLayer);
        ForEachStringOnLayer([](TStringPrim* P) { RecheckOne(co_String, P); }, MultiLayer);
        ForEachComponent([](TComponent* C) {
            // A component outside the area is skipped as a whole; inside it, RecheckOne still
            // tests each primitive's own box.
            if (!BoxMeetsArea(C->X1, C->Y1, C->X2, C->Y2))
                return;
            ForEachOwnedInCheckOrder(C, [](int Kind, TPrimitive* P) { RecheckOne(Kind, P); });
        });
    }
    EndProgress();
}

} // namespace

void InitOnlineDrc()
{
    OnlineCheckRunning = false;
    RecheckAreaOn = false;
    RecheckAreaX1 = RecheckAreaY1 = RecheckAreaX2 = RecheckAreaY2 = 0;
    OwnIndex = nullptr;
}

void CheckTrackOnline(TTrack* Track)
{
    GuardedWorker(co_Track, Track, false);
}
void CheckViaOnline(TVia* Via)
{
    GuardedWorker(co_Via, Via, false);
}
void CheckPadOnline(TPad* Pad)
{
    GuardedWorker(co_Pad, Pad, false);
}
void CheckFillOnline(TFill* Fill)
{
    GuardedWorker(co_Fill, Fill, false);
}
void CheckArcOnline(TArc* Arc)
{
    GuardedWorker(co_Arc, Arc, false);
}
void CheckStringOnline(TStringPrim* Str)
{
    GuardedWorker(co_String, Str, false);
}
void CheckComponentOnline(TComponent* Comp)
{
    CheckComponentWalk(Comp, false);
}
// Takes a via, like CheckViaOnline, but asks the worker for the re-check as well.
void CheckPrimitiveOnline(TVia* Via)
{
    GuardedWorker(co_Via, Via, true);
}
void CheckPadOnlineAndRecheck(TPad* Pad)
{
    GuardedWorker(co_Pad, Pad, true);
}
void CheckFillOnlineAndRecheck(TFill* Fill)
{
    GuardedWorker(co_Fill, Fill, true);
}
void CheckArcOnlineAndRecheck(TArc* Arc)
{
    GuardedWorker(co_Arc, Arc, true);
}
void CheckStringOnlineAndRecheck(TStringPrim* Str)
{
    GuardedWorker(co_String, Str, true);
}
void CheckComponentOnlineAndRecheck(TComponent* Comp)
{
    CheckComponentWalk(Comp, true);
}

// The area must be switched off explicitly, since an earlier RunOnlineDrcInArea leaves it on.
void RunOnlineDrc()
{
    RecheckAreaOn = false;
    RecheckMarkedPrimitives();
}

// Twice the largest of the six clearances, with a negative result raised to 0. If the largest is
// 12, the margin is 24.
TCoord GetRecheckMargin()
{
    const TDesignRules* R = GetDesignRules();
    const TCoord Largest = std::max(
        { R->ArcClearance, R->FillClearance, R->PadClearance, R->TrackClearance, R->TextClearance, R->ViaClearance });
    return 2 * std::max<TCoord>(Largest, 0);
}

// Accepts the corners in any order and stores them sorted and widened by the margin. X values 500
// and 300 with a margin of 24 give an area from 276 to 524.
void RunOnlineDrcInArea(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
{
    const TCoord M = GetRecheckMargin();
    RecheckAreaX1 = std::min(X1, X2) - M, RecheckAreaY1 = std::min(Y1, Y2) - M;
    RecheckAreaX2 = std::max(X1, X2) + M, RecheckAreaY2 = std::max(Y1, Y2) + M;
    RecheckAreaOn = true;
    RecheckMarkedPrimitives();
}

void OfferClearanceCheck()
{
    if (OnlineOn() && AskClearanceCheck())
        RunClearanceCheck();
}

// Checks the whole board afresh against an index of its own, with the old markers wiped first.
// Settings and index in use before are put back at the end, also when the index can't be built and
// nothing is checked.
void RunClearanceCheck()
{
    if (!CurrentBoard || !SessionSettings)
        return;
    if (!HasBoardNets()) {
        ShowErrorById(NoNetsLoadedText);
        return;
    }
    BeginUndoGroup("Clearance Check");
    const std::uint8_t SavedOnline = SessionSettings->OnlineDrc;
    // The worker returns at once while online checking is off, so it is switched on for the run
    // and the user's choice restored afterwards.
    SessionSettings->OnlineDrc = 1;
    SetLayerVisible(DrcErrorSlot, true);
    BeginBusyCursor();
    ClearSelectionFlags();
    LoadClearanceRules();
    // Another operation may have an index in use; it is set aside here and made current again
    // after the run.
    TSpatialIndex* const SavedIndex = GetCurrentSpatialIndex();
    const bool SavedBuilt = IsSpatialIndexBuilt();
    if (BuildSpatialIndex(false, 0, 0, 0, 0)) {
        // From here on the worker may take primitives without a conflict out of the index.
        OwnIndex = GetCurrentSpatialIndex();
        GrowSpatialIndexByClearance();
        BeginProgress("Clearance Check", false);
        SetProgressTotal(CountCheckedPrimitives());
        // Visited flags mean already dealt with during the run, so leftovers from earlier work
        // would make Check skip primitives.
        ClearAllVisitedFlags();
        // With the old marks gone, every error found counts as new and gets a marker with an undo
        // record.
        ClearDrcMarkersAndRedraw();
        const auto Check = [](int Kind, TPrimitive* P) {
            // Skips what MarkOffenderOnline has already marked as the other side of an earlier
            // conflict.
            if (AbortRequested || IsPrimitiveVisited(P))
                return;
            if (Kind == co_Pad && IsPadVirtual(static_cast<TPad*>(P))) {
                MarkPrimitiveVisited(P);
                return;
            }
            GuardedWorker(Kind, P, false);
        };
        ForEachSignalTrack([&](TTrack* P) { Check(co_Track, P); });
        ForEachVia([&](TVia* P) { Check(co_Via, P); });
        ForEachSignalFill([&](TFill* P) { Check(co_Fill, P); });
        ForEachSignalArc([&](TArc* P) { Check(co_Arc, P); });
        ForEachSignalString([&](TStringPrim* P) { Check(co_String, P); });
        ForEachPad([&](TPad* P) { Check(co_Pad, P); });
        ForEachComponent([&](TComponent* C) { ForEachOwnedInCheckOrder(C, Check); });
        ClearAllVisitedFlags();
        ClearPrimitiveIndexes();
        EndProgress();
        FreeSpatialIndex();
        // Reset once the index is freed, so that a later index at the same address is not mistaken
        // for this one and emptied.
        OwnIndex = nullptr;
    }
    SetCurrentSpatialIndex(SavedIndex);
    // The built flag is restored only if there was an index to go with it.
    SetSpatialIndexBuilt(SavedIndex && SavedBuilt);
    EndBusyCursor();
    SessionSettings->OnlineDrc = SavedOnline;
}

void ClearIndexesAndGroups()
{
    ForEachBoardPrimitive([](int, TPrimitive* P) {
        P->Index = 0;
        P->Group = 0;
    });
}

// Redraws each marked primitive by itself and writes no undo record, whereas ResetDrcErrorMarkers
// clears all flags silently and refreshes the whole window once.
void ClearDrcMarkersAndRedraw()
{
    ForEachBoardPrimitive([](int Kind, TPrimitive* P) {
        if (!HasPrimitiveDrcError(P))
            return;
        HideCopper(Kind, P);
        ClearPrimitiveDrcError(P);
        ShowCopper(Kind, P);
    });
    ClearIndexesAndGroups();
}

void ResetDrcErrorMarkers()
{
    if (!CurrentBoard)
        return;
    ForEachBoardPrimitive([](int, TPrimitive* P) { ClearPrimitiveDrcError(P); });
    ClearIndexesAndGroups();
    CallRedrawHook(&TRedrawHooks::RefreshBoardWindow);
}
