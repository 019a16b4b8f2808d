/*
 * Makes, repours and deletes polygon planes, and turns the selection's keep-clear outlines into
 * board copper. The input travels through shared state: a command fills the polygon setup,
 * PourNet, PolygonPoints and PolygonEdgeArcs, and PourPolygon runs after that. TPourCommand
 * brackets placing, repouring and converting, so the pour state is reset first and ended on each
 * return that follows. A repour keeps the plane's record, deletes its old copper and hands the
 * former options and net to the undo journal. The undo group has to be open before changes are
 * recorded, and ChangeAndRepourPolygon leaves opening it to its caller.
 */
#include "pour/polygon_planes.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/designator_lookup.h"
#include "model/extents.h"
#include "model/factory.h"
#include "model/redraw_hooks.h"
#include "model/session_settings.h"
#include "model/settings_records.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "netlist/clearance_kernel.h"
#include "netlist/clearance_shapes.h"
#include "netlist/online_drc.h"
#include "netlist/status_walks.h"
#include "pour/obstacle_surrounds.h"
#include "pour/pour_clipping.h"
#include "pour/pour_driver.h"
#include "services/services.h"

TPourHooks PourHooks;

namespace {

// Layer and net are not copied in either direction; the callers move those themselves. An option
// added here must also go into the overload below, or a repour would overwrite the plane's value
// with whatever the setup last held.
void CopyOptions(TPolygon& P, const TPolygonSetup& S)
{
    P.RemoveDeadCopper = S.RemoveDeadCopper;
    P.HatchHorizontal = S.HatchHorizontal;
    P.HatchVertical = S.HatchVertical;
    P.UseOctagons = S.UseOctagons;
    P.UseFills = S.UseFills;
    P.PourOverSameNet = S.PourOverSameNet;
    P.GridSize = S.GridSize;
    P.TrackWidth = S.TrackWidth;
}

void CopyOptions(TPolygonSetup& S, const TPolygon& P)
{
    S.RemoveDeadCopper = P.RemoveDeadCopper;
    S.HatchHorizontal = P.HatchHorizontal;
    S.HatchVertical = P.HatchVertical;
    S.UseOctagons = P.UseOctagons;
    S.UseFills = P.UseFills;
    S.PourOverSameNet = P.PourOverSameNet;
    S.GridSize = P.GridSize;
    S.TrackWidth = P.TrackWidth;
}

bool SettingsPourable(TCoord Grid, TCoord Width)
{
    return Grid > 0 && Width > 0;
}

// The board's polygon state of a command: the pour flag and the current net and polygon end with it.
class TPourCommand {
public:
    TPourCommand() { ResetPourState(); }
    // Runs on each way out of a command, a cancelled dialog included, after the return value has
    // been worked out.
    ~TPourCommand()
    {
        SetCurrentNet(nullptr);
        SetCurrentPolygon(nullptr);
        EndPourState();
        ClearStatusMessage();
    }
    TPourCommand(const TPourCommand&) = delete;
    TPourCommand& operator=(const TPourCommand&) = delete;
};

// Pieces that are already selected are passed over, so the journal gets a selection record only
// for those whose state really changes here.
void SelectPolygonWithUndo(TPolygon* Polygon)
{
    SelectPrimitive(Polygon);
    RecordSelection(uo_Polygon, Polygon);
    SetCurrentPolygon(Polygon);
    auto Take = [&](TPrimitive* P, TUndoObjectKind Kind) {
        if (!IsPrimitiveSelected(P)) {
            SelectPrimitive(P);
            RecordSelection(Kind, P);
        }
    };
    ForEachTrack([&](TTrack* T) {
        if (T->Polygon == Polygon)
            Take(T, uo_Track);
    });
    ForEachArc([&](TArc* A) {
        if (A->Polygon == Polygon)
            Take(A, uo_Arc);
    });
    ForEachFill([&](TFill* F) {
        if (F->Polygon == Polygon)
            Take(F, uo_Fill);
    });
}

} // namespace

std::string BadPlaneSettingsText()
{
    return "Polygon grid size and track width must be greater than zero";
}

std::string PolygonNetName(const TPolygon* Polygon)
{
    return Polygon && Polygon->Net ? Polygon->Net->Name : std::string();
}

// PourNet, PolygonPoints and PolygonEdgeArcs must be filled beforehand. On success the plane is
// linked, recorded and current; on failure the current polygon is null and no record is left on
// the board.
TPolygon* CreatePolygonRecord()
{
    TPolygon* P = nullptr;
    if (!AllocPolygonRecord(P) || !P) {
        HandleOutOfMemory();
        SetCurrentPolygon(nullptr);
        return nullptr;
    }
    const TPolygonSetup* S = GetPolygonSetup();
    P->Net = PourNet;
    P->Next = P->Prev = nullptr;
    P->LayerMask = 0;
    P->Index = 0;
    DeselectPrimitive(P);
    P->Layer = S->Layer;
    CopyOptions(*P, *S);
    const int Count = std::min<int>(int(PolygonPoints.size()), OutlinePointMax);
    // VertexCount is the index of the last point, not the number of points: a closed square comes
    // in as 5 points, gets VertexCount 4 and fills Vertices[0] to Vertices[4]. Loops over the
    // vertices therefore run up to and including it.
    P->VertexCount = static_cast<std::int16_t>(Count - 1);
    for (int I = 0; I < Count; ++I) {
        const auto U = std::size_t(I);
        P->Vertices[U] = { PolygonPoints[U].X, PolygonPoints[U].Y };
        // Slot 0 never holds an arc, and a list of arcs shorter than the outline leaves the
        // remaining slots null.
        P->VertexArcs[U] = I && U < PolygonEdgeArcs.size() ? PolygonEdgeArcs[U] : nullptr;
    }
    UpdatePolygonExtents(P);
    // Insertion comes before recording, so a plane that could not be linked is freed without the
    // journal ever having heard of it.
    if (!InsertPolygon(P)) {
        FreePolygon(P);
        SetCurrentPolygon(nullptr);
        return nullptr;
    }
    RecordInsertion(uo_Polygon, P);
    SetCurrentPolygon(P);
    return P;
}

TPolygon* PlacePolygonPlane(const std::vector<TOutlinePoint>& Outline, const std::vector<TArc*>& EdgeArcs)
{
    const TPolygonSetup* S = GetPolygonSetup();
    // The closing point counts, so a triangle arrives as 4 points and is the smallest outline
    // accepted.
    if (Outline.size() < 4 || Outline.size() > std::size_t(OutlinePointMax))
        return nullptr;
    if (!SettingsPourable(S->GridSize, S->TrackWidth)) {
        ShowErrorText(BadPlaneSettingsText());
        return nullptr;
    }
    // Made only after the checks, so a refused outline or setup leaves the board's pour state
    // untouched.
    const TPourCommand Command;
    NumberNets();
    PourNet = FindNetByNumber(S->NetNumber);
    PolygonPoints = Outline;
    PolygonEdgeArcs = EdgeArcs;
    PolygonEdgeArcs.resize(Outline.size(), nullptr);
    BeginUndoGroup("Place Polygon " + (PourNet ? PourNet->Name : std::string()));
    TPolygon* P = CreatePolygonRecord();
    if (P)
        PourPolygon(true);
    PolygonPoints.clear();
    PolygonEdgeArcs.clear();
    return P;
}

void DeletePolygonPrimitives(TPolygon* Polygon)
{
    SetCurrentPolygon(Polygon);
    if (!Polygon)
        return;
    // The callback unlinks the record it is given and may free it, so the walk must not depend on
    // that record afterwards. The same holds for the arcs and fills below.
    ForEachTrack([&](TTrack* T) {
        if (T->Polygon != Polygon)
            return;
        CallRedrawHook(&TRedrawHooks::HideTrack, T);
        UnlinkTrack(T);
        // A piece the journal accepts has to stay allocated for undo; it is freed here only when
        // RecordDeletion returns false.
        if (!RecordDeletion(uo_Track, T))
            FreeTrack(T);
    });
    ForEachArc([&](TArc* A) {
        if (A->Polygon != Polygon)
            return;
        CallRedrawHook(&TRedrawHooks::HideArc, A);
        UnlinkArc(A);
        if (!RecordDeletion(uo_Arc, A))
            FreeArc(A);
    });
    ForEachFill([&](TFill* F) {
        if (F->Polygon != Polygon)
            return;
        CallRedrawHook(&TRedrawHooks::HideFill, F);
        UnlinkFill(F);
        if (!RecordDeletion(uo_Fill, F))
            FreeFill(F);
    });
}

void SetPolygonArcsLayer(TPolygon* Polygon, TLayer Layer)
{
    if (!Polygon)
        return;
    for (int I = 0; I <= Polygon->VertexCount && I < PolygonMaxVertices; ++I)
        if (TPrimitive* A = Polygon->VertexArcs[std::size_t(I)])
            A->Layer = Layer;
}

TRepourResult ChangeAndRepourPolygon(TPolygon* Polygon, bool Refresh)
{
    if (!Polygon)
        return TRepourResult::Cancelled;
    // Selecting happens before TPourCommand resets the pour state, because SelectPolygonWithUndo
    // also sets the current polygon.
    if (!IsPrimitiveSelected(Polygon))
        SelectPolygonWithUndo(Polygon);
    const TPourCommand Command;
    TPolygonSetup* S = GetPolygonSetup();
    // A cancelled or refused dialog leaves the designer's plane settings as they were.
    const TPolygonSetup Kept = *S;
    CopyOptions(*S, *Polygon);
    S->Layer = Polygon->Layer;
    NumberNets();
    // The net passes through the dialog as a number, with 0 for a plane without a net, and is
    // looked up again by that number once the settings are accepted.
    S->NetNumber = Polygon->Net ? Polygon->Net->Index : 0;
    S->ConnectToNet = Polygon->Net != nullptr;
    if (PourHooks.EditPlaneOptions && !PourHooks.EditPlaneOptions()) {
        *S = Kept;
        return TRepourResult::Cancelled;
    }
    if (!SettingsPourable(S->GridSize, S->TrackWidth)) {
        // A loaded plane may carry a grid or width no pour can step by: said, and the old copper stays.
        *S = Kept;
        ShowErrorText(BadPlaneSettingsText());
        return TRepourResult::BadSettings;
    }
    // The options and net are recorded with the copper, so that undo restores both.
    std::shared_ptr<TPolygon> Before = TakePolygonState(Polygon);
    // Before was taken ahead of this line and is recorded only after the net is set as well, so
    // one state record covers both changes.
    CopyOptions(*Polygon, *S);
    DeletePolygonPrimitives(Polygon);
    Polygon->Net = FindNetByNumber(S->NetNumber);
    RecordPolygonState(Polygon, std::move(Before));
    // A layer change is recorded as a deletion on the old layer followed by an insertion on the
    // new one. The plane is unlinked before Layer changes, and its edge arcs move along with it.
    if (Polygon->Layer != S->Layer) {
        SetPolygonArcsLayer(Polygon, S->Layer);
        UnlinkPolygon(Polygon);
        RecordDeletion(uo_Polygon, Polygon);
        Polygon->Layer = S->Layer;
        InsertPolygon(Polygon);
        RecordInsertion(uo_Polygon, Polygon);
    }
    SetCurrentLayer(Polygon->Layer);
    LoadPolygonOutline(Polygon);
    PourNet = Polygon->Net;
    SetCurrentPolygon(Polygon);
    const bool Poured = PourPolygon(Refresh);
    PolygonPoints.clear();
    PolygonEdgeArcs.clear();
    DeselectPrimitive(Polygon);
    RunOnlineDrc();
    return Poured ? TRepourResult::Poured : TRepourResult::Aborted;
}

TRepourResult RepourPolygon(TPolygon* Polygon)
{
    return ChangeAndRepourPolygon(Polygon, true);
}

TRepourResult RepourPastedPolygon(TPolygon* Polygon)
{
    return ChangeAndRepourPolygon(Polygon, false);
}

TRepourResult RepourPolygonWithUndo(TPolygon* Polygon)
{
    // Opened first so that the selection, the deleted copper and the new copper all fall into one
    // undo step; RepourPolygon opens no group of its own.
    BeginUndoGroup("Repour Polygon " + PolygonNetName(Polygon));
    const TRepourResult R = RepourPolygon(Polygon);
    MarkBoardModified();
    return R;
}

// The caller's pointer must not be used afterwards: the plane then belongs to the journal or has
// been freed.
void DeletePolygonWithUndo(TPolygon* Polygon)
{
    if (!Polygon)
        return;
    BeginUndoGroup("Delete Polygon " + PolygonNetName(Polygon));
    DeletePolygonPrimitives(Polygon);
    UnlinkPolygon(Polygon);
    if (!RecordDeletion(uo_Polygon, Polygon))
        FreePolygon(Polygon);
    SetCurrentPolygon(nullptr);
    MarkBoardModified();
}

void ConvertSelectionToOutline()
{
    const TPourCommand Command;
    const TLentRouterSetup Lent(SessionSettings->TrackWidth, TCoord(GetRouterSetup()->RoutingGrid));
    BeginBusyCursor();
    TakeSelectionAsObstacles();
    DeselectObstacles();
    TPolygonSetup* S = GetPolygonSetup();
    const TLayer SavedLayer = S->Layer;
    S->Layer = GetCurrentLayer();
    const TLayer Layer = S->Layer;
    StringStandInTracks = nullptr;
    PrepareOutlinePieces(sm_Outline, Layer);
    TTrack* None = nullptr;
    TTrack* NoneH = nullptr;
    TTrack* NoneV = nullptr;
    // No net is passed as the own one, so copper of every net counts as an obstacle.
    ObstacleIndex = BuildObstacleIndex(Layer, 0, 0, 0, 0, nullptr);
    if (!AbortRequested && ObstacleIndex) {
        OutlineIndex = BuildOutlineIndex(Layer);
        BeginUndoGroup("Pour Polygon");
        if (OutlineTracks && !AbortRequested) {
            BeginProgress("Pour Outline Tracks", false);
            SetProgressTotal(ListLength(OutlineTracks));
            // There is no polygon to stay inside, hence cm_Anywhere. The surrounds are cut against
            // one another through OutlineIndex, which holds copies because the pouring deletes the
            // records it takes from the list.
            PourTrackList(cm_Anywhere, OutlineTracks, OutlineIndex, ObstacleIndex);
            EndProgress();
        }
        if (OutlineArcs && !AbortRequested) {
            BeginProgress("Pour Outline Arcs", false);
            SetProgressTotal(ListLength(OutlineArcs));
            PourArcList(cm_Anywhere, OutlineArcs, OutlineIndex, ObstacleIndex);
            EndProgress();
        }
        if (!AbortRequested) {
            // The head moves on before the commit, since the record belongs to the board from then
            // on and its links may change. After these loops both lists are empty.
            while (OutlineTracks) {
                TTrack* T = OutlineTracks;
                OutlineTracks = static_cast<TTrack*>(T->Next);
                CommitPourTrack(T);
            }
            while (OutlineArcs) {
                TArc* A = OutlineArcs;
                OutlineArcs = static_cast<TArc*>(A->Next);
                CommitPourArc(A);
            }
        }
        FreePourIndex(OutlineIndex);
    }
    FreePourIndex(ObstacleIndex);
    // Comes before ReleasePourWork because the obstacles to be selected again are part of the
    // pour's work.
    SelectObstacles();
    ReleasePourWork(None, NoneH, NoneV);
    // These two lists still hold records only when an abort or a missing index kept them from
    // being committed.
    FreeTrackList(OutlineTracks);
    FreeArcList(OutlineArcs);
    FreeTrackList(StringStandInTracks);
    S->Layer = SavedLayer;
    MarkBoardModified();
    ZeroClearanceRules();
    EndBusyCursor();
    CallRedrawHook(&TRedrawHooks::RefreshBoardWindow);
}
