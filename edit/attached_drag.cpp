// The attached-primitive drag: marking what touches the moved points, lifting it out of the board,
// moving it with the cursor, and recording or restoring it at the end.
#include "edit/attached_drag.h"

#include "edit/point_input.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/edit_transform.h"
#include "model/geometry.h"
#include "model/primitive_access.h"
#include "model/session_settings.h"
#include "model/shape_tests.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "netlist/clearance_shapes.h"
#include "netlist/online_drc.h"
#include "services/services.h"
#include "view/pick_loop.h"
#include "view/redraw.h"
#include "view/view_transform.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// The state of the one drag in progress. Primaries are gathered first, followers are what hangs on
// them, and the Saved lists run parallel to primaries then followers.
TDragSet DragSet;

namespace {

// Arc ends closer than two mil in X and in Y count as joined.
constexpr TCoord ArcJoinDistance = 20'000;

// True when at least one of Bits is set, not all of them. Asking for both end marks therefore
// finds a track attached at either end.
bool Marked(const TPrimitive* P, TPrimitiveStatus Bits)
{
    return (P->Status & Bits) != 0;
}
void Mark(TPrimitive* P, TPrimitiveStatus Bits)
{
    P->Status = static_cast<TPrimitiveStatus>(P->Status | Bits);
}
void Unmark(TPrimitive* P, TPrimitiveStatus Bits)
{
    P->Status = static_cast<TPrimitiveStatus>(P->Status & ~Bits);
}

bool UnlockedComponentPrimitives(const TComponent* C)
{
    return !IsComponentPrimitivesLocked(C);
}

// Next is read after the visit, so Visit may change the component's own lists but must not unlink
// the component.
template <class Proc>
void ForEachUnlockedComponent(Proc&& Visit)
{
    for (auto* C = GetBoardComponentList(); C; C = static_cast<TComponent*>(C->Next))
        if (UnlockedComponentPrimitives(C))
            Visit(C);
}

// Next is taken before the visit, because Lift unlinks the primitive being visited and its link
// cannot be relied on afterwards.
template <class T, class Proc>
void ForEachInChain(T* Head, Proc&& Visit)
{
    for (T* P = Head; P;) {
        T* Next = static_cast<T*>(P->Next);
        Visit(P);
        P = Next;
    }
}

// A single gather layer accepts itself and MultiLayer. A gather layer of MultiLayer accepts any
// signal layer as well, which is how a via joins tracks on different layers.
bool TrackLayerQualifies(TLayer Layer, TLayer GatherLayer)
{
    return Layer == GatherLayer || Layer == MultiLayer || (GatherLayer == MultiLayer && IsSignalLayer(Layer));
}

// Ends must match the point exactly, unlike arc ends, which have a tolerance. A track of zero
// length at the point gets both marks and so moves whole.
void MarkTrackEnds(TTrack* T, TCoord X, TCoord Y, TLayer GatherLayer)
{
    if (!TrackLayerQualifies(T->Layer, GatherLayer))
        return;
    if (T->X1 == X && T->Y1 == Y)
        Mark(T, ps_End1Attached);
    if (T->X2 == X && T->Y2 == Y)
        Mark(T, ps_End2Attached);
}

// Widened before subtracting, so that far apart coordinates cannot overflow. The limit itself is
// outside: 19,999 units apart is joined, 20,000 is not.
bool Near(TCoord A, TCoord B)
{
    return std::llabs(static_cast<long long>(A) - B) < ArcJoinDistance;
}

void MarkArc(TArc* A, TCoord X, TCoord Y, TLayer GatherLayer, bool WithVias);

// An arc joined at (X, Y) moves whole, and so does what is attached at its other end.
void MarkArcChain(TArc* A, TCoord X, TCoord Y, TLayer GatherLayer, bool WithVias)
{
    // An arc already marked ends the recursion here. Without this test a closed ring of arcs would
    // be followed for ever.
    if (Marked(A, ps_End2Attached) || !TrackLayerQualifies(A->Layer, GatherLayer))
        return;
    MarkArc(A, X, Y, GatherLayer, WithVias);
}

void MarkArc(TArc* A, TCoord X, TCoord Y, TLayer GatherLayer, bool WithVias)
{
    if (Near(A->StartX, X) && Near(A->StartY, Y)) {
        // Marked before going on to the other end, because the search there can come back to this
        // arc. Arcs, vias and pads use this one bit for "attached", as they have no separately
        // moving ends.
        Mark(A, ps_End2Attached);
        MarkAttachedOnLayer(A->EndX, A->EndY, GatherLayer, WithVias);
    }
    if (Near(A->EndX, X) && Near(A->EndY, Y)) {
        Mark(A, ps_End2Attached);
        MarkAttachedOnLayer(A->StartX, A->StartY, GatherLayer, WithVias);
    }
}

// Every board record of a kind, taken before the visit so that the visit may change the lists.
template <class T, class Walk>
std::vector<T*> Collect(Walk&& W)
{
    std::vector<T*> All;
    W([&](T* P) { All.push_back(P); });
    return All;
}

// Takes a marked primitive out of its list and records that as a deletion, which ReinsertDragSet
// later matches with an insertion. The primitive itself stays alive and is held by the drag set.
template <class T>
void Lift(T* P, TUndoObjectKind Kind, std::vector<TDragEntry<T>>& Into, void (*Unlink)(T*))
{
    TDragEntry<T> E;
    E.Prim = P;
    // Only the saved copy loses the end marks. They stay on the primitive, since ApplyDragDelta
    // reads them to know which ends to move.
    E.Status = static_cast<TPrimitiveStatus>(P->Status & ~(ps_End1Attached | ps_End2Attached));
    Unlink(P);
    RecordDeletion(Kind, P);
    Into.push_back(E);
}

void GatherInto(std::vector<TDragEntry<TTrack>>& Tracks, std::vector<TDragEntry<TArc>>& Arcs,
    std::vector<TDragEntry<TVia>>& Vias, std::vector<TDragEntry<TPad>>& Pads)
{
    // The lists may already hold entries, so their sizes are noted to hide just what this call
    // adds.
    const std::size_t T0 = Tracks.size(), A0 = Arcs.size(), V0 = Vias.size(), P0 = Pads.size();
    // The tracks are collected first because Lift unlinks them from the list being walked.
    for (TTrack* T : Collect<TTrack>([](auto&& V) { ForEachTrack(V); }))
        if (Marked(T, ps_End1Attached | ps_End2Attached))
            Lift(T, uo_Track, Tracks, UnlinkTrack);
    for (TArc* A : Collect<TArc>([](auto&& V) { ForEachArc(V); }))
        if (Marked(A, ps_End2Attached))
            Lift(A, uo_Arc, Arcs, UnlinkArc);
    for (TVia* V : Collect<TVia>([](auto&& Visit) { ForEachVia(Visit); }))
        if (Marked(V, ps_End2Attached))
            Lift(V, uo_Via, Vias, UnlinkVia);
    for (TPad* P : Collect<TPad>([](auto&& V) { ForEachPad(V); }))
        if (Marked(P, ps_End2Attached))
            Lift(P, uo_Pad, Pads, UnlinkPad);
    // Component pads never follow: they move with their component or not at all.
    ForEachUnlockedComponent([&](TComponent* C) {
        ForEachInChain(C->TrackList, [&](TTrack* T) {
            if (Marked(T, ps_End1Attached | ps_End2Attached))
                Lift(T, uo_Track, Tracks, UnlinkTrack);
        });
        ForEachInChain(C->ArcList, [&](TArc* A) {
            if (Marked(A, ps_End2Attached))
                Lift(A, uo_Arc, Arcs, UnlinkArc);
        });
        ForEachInChain(C->ViaList, [&](TVia* V) {
            if (Marked(V, ps_End2Attached))
                Lift(V, uo_Via, Vias, UnlinkVia);
        });
    });
    for (std::size_t I = T0; I < Tracks.size(); ++I)
        HideTrack(Tracks[I].Prim);
    for (std::size_t I = A0; I < Arcs.size(); ++I)
        HideArc(Arcs[I].Prim);
    for (std::size_t I = V0; I < Vias.size(); ++I)
        HideVia(Vias[I].Prim);
    for (std::size_t I = P0; I < Pads.size(); ++I)
        HidePad(Pads[I].Prim);
    // The window is refreshed once for the whole batch, and not at all when nothing was lifted.
    if (Tracks.size() != T0 || Arcs.size() != A0 || Vias.size() != V0 || Pads.size() != P0)
        RefreshBoardWindow();
}

// Every gathered primitive of one kind in saved-buffer order: primaries, then followers.
template <class T, class Proc>
void ForEachGathered(std::vector<TDragEntry<T>>& Primary, std::vector<TDragEntry<T>>& Follower, Proc&& Visit)
{
    // The index runs on across both lists: with three primaries and two followers, the followers
    // get 3 and 4. The Saved lists are filled and read through this walk, so the indices agree.
    std::size_t Index = 0;
    for (auto& E : Primary)
        Visit(E, Index++);
    for (auto& E : Follower)
        Visit(E, Index++);
}

// The first match in net order wins. Once it is found the inner loop stops for the remaining nets
// too, and a pad without a connection gives null.
TConnection* FirstConnectionOnPad(const TPad* Pad)
{
    TConnection* Found = nullptr;
    ForEachNet([&](TNet* Net) {
        for (auto* C = Net->ConnectionList; C && !Found; C = static_cast<TConnection*>(C->Next))
            if ((C->Node1 && C->Node1->Pad == Pad) || (C->Node2 && C->Node2->Pad == Pad))
                Found = C;
    });
    return Found;
}

// Mirrors and turns take the centre of the board view as the cursor's position.
TCoord CursorX()
{
    return GetBoardViewCenterX();
}
TCoord CursorY()
{
    return GetBoardViewCenterY();
}

// The step in degrees, 90 when there are no session settings. Holding Shift turns the other way.
double SignedRotationStep()
{
    const double Step = SessionSettings ? SessionSettings->RotationStep : 90.0;
    return IsShiftDown() ? -Step : Step;
}

} // namespace

// Marks left over from an earlier search would make GatherInto lift primitives that have nothing
// to do with the new drag. Lifted primitives are in no board list and so are not reached here;
// ReinsertDragSet restores their bits.
void ClearDragMarks()
{
    constexpr TPrimitiveStatus Ends = ps_End1Attached | ps_End2Attached;
    ForEachTrack([](TTrack* T) { Unmark(T, Ends); });
    ForEachArc([](TArc* A) { Unmark(A, ps_End2Attached); });
    ForEachVia([](TVia* V) { Unmark(V, ps_End2Attached); });
    ForEachPad([](TPad* P) { Unmark(P, ps_End2Attached); });
    ForEachUnlockedComponent([](TComponent* C) {
        ForEachInChain(C->TrackList, [](TTrack* T) { Unmark(T, Ends); });
        ForEachInChain(C->ArcList, [](TArc* A) { Unmark(A, ps_End2Attached); });
        ForEachInChain(C->ViaList, [](TVia* V) { Unmark(V, ps_End2Attached); });
    });
    ForEachComponentPad([](TPad* P) { Unmark(P, ps_End2Attached); });
}

// Drops the pointers without freeing or relinking anything, so lifted primitives must be back on
// the board first. The moving track and arc, the gather layer, the delta and the box keep their
// values.
void ResetDragSet()
{
    DragSet.PrimaryTracks.clear(), DragSet.FollowerTracks.clear();
    DragSet.PrimaryArcs.clear(), DragSet.FollowerArcs.clear();
    DragSet.PrimaryVias.clear(), DragSet.FollowerVias.clear();
    DragSet.PrimaryPads.clear(), DragSet.FollowerPads.clear();
    DragSet.SavedTracks.clear(), DragSet.SavedArcs.clear(), DragSet.SavedVias.clear(), DragSet.SavedPads.clear();
    DragSet.SavedConnections.clear();
}

bool IsDragSetEmpty()
{
    return DragSet.PrimaryTracks.empty() && DragSet.FollowerTracks.empty() && DragSet.PrimaryArcs.empty()
        && DragSet.FollowerArcs.empty() && DragSet.PrimaryVias.empty() && DragSet.FollowerVias.empty()
        && DragSet.PrimaryPads.empty() && DragSet.FollowerPads.empty();
}

// Finds out what lies at the point, derives the gather layer from it, and then marks all that is
// joined there. Nothing is lifted until GatherMarked.
void MarkAttachedAt(TCoord X, TCoord Y)
{
    BeginBusyCursor();
    // MultiLayer here means that no single layer is known, either because nothing is being moved
    // or because the moved primitive is itself on MultiLayer.
    TLayer L = MultiLayer;
    if (DragSet.MovingTrack)
        L = DragSet.MovingTrack->Layer;
    else if (DragSet.MovingArc)
        L = DragSet.MovingArc->Layer;
    if (L != MultiLayer)
        DragSet.GatherLayer = L;
    // The searches only tell whether anything lies at the point; the pick record and the layers of
    // the running command stay as they were.
    const TAreaCursor SavedPick = PickCursor;
    const TLayer SavedPickLayer = PickLayer;
    const TLayer SavedLayer = GetCurrentLayer();
    FindTrackAtPoint(X, Y);
    // Each result is kept as a flag at once, since all the searches report through the same pick
    // record.
    const bool Track = PickCursor.Track != nullptr;
    FindArcAtPoint(X, Y);
    const bool Arc = PickCursor.Arc != nullptr;
    // The via and pad searches run with the moving primitive's layer as the current one. Without
    // such a layer the user's own current layer decides.
    SetCurrentLayer(L != MultiLayer ? L : SavedLayer);
    const TLayer Current = GetCurrentLayer();
    bool Via = false, Pad = false, PadOnMulti = false;
    if (IsSignalLayer(Current)) {
        FindViaAtPoint(X, Y);
        Via = PickCursor.Via != nullptr;
        FindPadAtPoint(X, Y);
        Pad = PickCursor.Pad != nullptr;
        PadOnMulti = Pad && PickCursor.Pad->Layer == MultiLayer;
    }
    PickCursor = SavedPick;
    PickLayer = SavedPickLayer;
    SetCurrentLayer(SavedLayer);
    if (Track || Arc || Via || Pad) {
        // A via or a multi-layer pad joins layers, so the search widens: moving a track on layer 1
        // that ends on a via also marks a track on layer 16 ending there. Otherwise it stays on
        // the one layer. Current is used because the real current layer has been restored by now.
        DragSet.GatherLayer = Via || PadOnMulti ? MultiLayer : Current;
        MarkAttachedOnLayer(X, Y, DragSet.GatherLayer, IsSignalLayer(Current));
    }
    EndBusyCursor();
}

// Marks what is joined at the point, and recurses through MarkArc to whatever hangs on the far end
// of each joined arc. Component pads are not marked.
void MarkAttachedOnLayer(TCoord X, TCoord Y, TLayer GatherLayer, bool WithVias)
{
    DragSet.AttachX = X, DragSet.AttachY = Y;
    ForEachTrack([&](TTrack* T) { MarkTrackEnds(T, X, Y, GatherLayer); });
    for (TArc* A : Collect<TArc>([](auto&& V) { ForEachArc(V); }))
        MarkArcChain(A, X, Y, GatherLayer, WithVias);
    ForEachUnlockedComponent([&](TComponent* C) {
        ForEachInChain(C->TrackList, [&](TTrack* T) { MarkTrackEnds(T, X, Y, GatherLayer); });
        ForEachInChain(C->ArcList, [&](TArc* A) { MarkArcChain(A, X, Y, GatherLayer, WithVias); });
        if (WithVias)
            ForEachInChain(C->ViaList, [&](TVia* V) {
                if (V->X == X && V->Y == Y)
                    Mark(V, ps_End2Attached);
            });
    });
    if (!WithVias)
        return;
    // Vias and pads are matched by exact position alone. GatherLayer is not consulted, so a caller
    // that wants a single layer passes WithVias as false.
    ForEachVia([&](TVia* V) {
        if (V->X == X && V->Y == Y)
            Mark(V, ps_End2Attached);
    });
    ForEachPad([&](TPad* P) {
        if (P->X == X && P->Y == Y)
            Mark(P, ps_End2Attached);
    });
}

void GatherMarked()
{
    GatherInto(DragSet.PrimaryTracks, DragSet.PrimaryArcs, DragSet.PrimaryVias, DragSet.PrimaryPads);
}

// Runs after GatherMarked and a second round of marking. The primaries are already out of the
// board's lists, so they cannot be gathered again as followers.
void GatherFollowers()
{
    GatherInto(DragSet.FollowerTracks, DragSet.FollowerArcs, DragSet.FollowerVias, DragSet.FollowerPads);
}

// Has to follow the last gathering, because a primitive added later would shift the indices or
// have no saved position. For arcs the centre is enough, as the end points are recomputed from it.
void SaveDragPositions()
{
    TDragSet& S = DragSet;
    S.SavedTracks.clear(), S.SavedArcs.clear(), S.SavedVias.clear(), S.SavedPads.clear();
    S.SavedConnections.clear();
    ForEachGathered(S.PrimaryTracks, S.FollowerTracks, [&](auto& E, std::size_t) {
        S.SavedTracks.push_back({ E.Prim->X1, E.Prim->Y1, E.Prim->X2, E.Prim->Y2 });
    });
    ForEachGathered(S.PrimaryArcs, S.FollowerArcs, [&](auto& E, std::size_t) {
        S.SavedArcs.push_back({ E.Prim->CenterX, E.Prim->CenterY });
    });
    ForEachGathered(S.PrimaryVias, S.FollowerVias, [&](auto& E, std::size_t) {
        S.SavedVias.push_back({ E.Prim->X, E.Prim->Y });
    });
    ForEachGathered(S.PrimaryPads, S.FollowerPads, [&](auto& E, std::size_t) {
        S.SavedPads.push_back({ E.Prim->X, E.Prim->Y });
        if (TConnection* C = FirstConnectionOnPad(E.Prim))
            S.SavedConnections.push_back(C);
    });
}

// With XOR drawing, a second call at unchanged positions removes the picture. It is therefore
// called before and after each change of position.
void DrawDragSetXor()
{
    TDragSet& S = DragSet;
    ForEachGathered(S.PrimaryTracks, S.FollowerTracks, [](auto& E, std::size_t) { DrawTrackXor(E.Prim); });
    ForEachGathered(S.PrimaryArcs, S.FollowerArcs, [](auto& E, std::size_t) { DrawArcXor(E.Prim); });
    ForEachGathered(S.PrimaryVias, S.FollowerVias, [](auto& E, std::size_t) { DrawViaXor(E.Prim); });
    ForEachGathered(S.PrimaryPads, S.FollowerPads, [](auto& E, std::size_t) { DrawPadXor(E.Prim); });
    for (TConnection* C : S.SavedConnections)
        DrawConnectionXor(C);
}

// The delta is added to the present coordinates, not to the saved ones, so it must be the step
// since the last call. Two calls with a delta of 100 move the set by 200.
void ApplyDragDelta()
{
    TDragSet& S = DragSet;
    const TCoord DX = S.DeltaX, DY = S.DeltaY;
    ForEachGathered(S.PrimaryTracks, S.FollowerTracks, [&](auto& E, std::size_t) {
        TTrack* T = E.Prim;
        // A track with one marked end stretches, because its other end stays. With both ends
        // marked it moves whole.
        if (Marked(T, ps_End1Attached))
            T->X1 += DX, T->Y1 += DY;
        if (Marked(T, ps_End2Attached))
            T->X2 += DX, T->Y2 += DY;
    });
    ForEachGathered(S.PrimaryArcs, S.FollowerArcs, [&](auto& E, std::size_t) {
        E.Prim->CenterX += DX, E.Prim->CenterY += DY;
        UpdateArcEndPoints(E.Prim);
    });
    ForEachGathered(S.PrimaryVias, S.FollowerVias, [&](auto& E, std::size_t) { E.Prim->X += DX, E.Prim->Y += DY; });
    ForEachGathered(S.PrimaryPads, S.FollowerPads, [&](auto& E, std::size_t) { E.Prim->X += DX, E.Prim->Y += DY; });
}

// Runs each primitive through the online check and records its move from the saved position. It
// must come before ReinsertDragSet, which empties both the set and the saved positions.
void RecordDragMoves()
{
    TDragSet& S = DragSet;
    ForEachGathered(S.PrimaryTracks, S.FollowerTracks, [&](auto& E, std::size_t I) {
        TTrack* T = E.Prim;
        const TSavedTrackEnds& Old = S.SavedTracks[I];
        CheckTrackOnline(T);
        // Each track end has its own record, written only if that end moved, so a stretched track
        // gets one and a track moved whole gets two.
        if (T->X1 != Old.X1 || T->Y1 != Old.Y1)
            RecordFirstPointMove(uo_Track, T, T->X1, Old.X1, T->Y1, Old.Y1);
        if (T->X2 != Old.X2 || T->Y2 != Old.Y2)
            RecordSecondPointMove(uo_Track, T, T->X2, Old.X2, T->Y2, Old.Y2);
    });
    ForEachGathered(S.PrimaryVias, S.FollowerVias, [&](auto& E, std::size_t I) {
        CheckViaOnline(E.Prim);
        RecordMove(uo_Via, E.Prim, E.Prim->X, S.SavedVias[I].X, E.Prim->Y, S.SavedVias[I].Y);
    });
    ForEachGathered(S.PrimaryArcs, S.FollowerArcs, [&](auto& E, std::size_t I) {
        CheckArcOnline(E.Prim);
        RecordMove(uo_Arc, E.Prim, E.Prim->CenterX, S.SavedArcs[I].X, E.Prim->CenterY, S.SavedArcs[I].Y);
    });
    ForEachGathered(S.PrimaryPads, S.FollowerPads, [&](auto& E, std::size_t I) {
        CheckPadOnline(E.Prim);
        RecordMove(uo_Pad, E.Prim, E.Prim->X, S.SavedPads[I].X, E.Prim->Y, S.SavedPads[I].Y);
    });
}

// Puts the saved coordinates back and shows the primitives, but does not link them into the board
// again. ReinsertDragSet does that.
void RestoreDragPositions()
{
    TDragSet& S = DragSet;
    ForEachGathered(S.PrimaryTracks, S.FollowerTracks, [&](auto& E, std::size_t I) {
        const TSavedTrackEnds& Old = S.SavedTracks[I];
        E.Prim->X1 = Old.X1, E.Prim->Y1 = Old.Y1, E.Prim->X2 = Old.X2, E.Prim->Y2 = Old.Y2;
        ShowTrack(E.Prim);
    });
    ForEachGathered(S.PrimaryArcs, S.FollowerArcs, [&](auto& E, std::size_t I) {
        E.Prim->CenterX = S.SavedArcs[I].X, E.Prim->CenterY = S.SavedArcs[I].Y;
        UpdateArcEndPoints(E.Prim);
        ShowArc(E.Prim);
    });
    ForEachGathered(S.PrimaryVias, S.FollowerVias, [&](auto& E, std::size_t I) {
        E.Prim->X = S.SavedVias[I].X, E.Prim->Y = S.SavedVias[I].Y;
        ShowVia(E.Prim);
    });
    ForEachGathered(S.PrimaryPads, S.FollowerPads, [&](auto& E, std::size_t I) {
        E.Prim->X = S.SavedPads[I].X, E.Prim->Y = S.SavedPads[I].Y;
        ShowPad(E.Prim);
    });
}

void ReinsertDragSet()
{
    TDragSet& S = DragSet;
    // The drag's own marks go; the rest of the status word (rule-check markers) stays.
    const auto PutBack = [](TPrimitive* P, TPrimitiveStatus Before) {
        // Bits outside DragStatusBits come from the present status, so markers set during the drag
        // survive. Bits inside it come from the status saved by Lift.
        P->Status = static_cast<TPrimitiveStatus>((P->Status & ~DragStatusBits) | (Before & DragStatusBits));
    };
    ForEachGathered(S.PrimaryTracks, S.FollowerTracks, [&](auto& E, std::size_t) {
        TTrack* T = E.Prim;
        PutBack(T, E.Status);
        ShowTrack(T);
        // A component's track goes back into that component's own list, with its insertion
        // recorded here. A free track takes the ordered insertion, which handles undo itself.
        if (T->Component) {
            InsertComponentTrack(T, T->Component);
            RecordInsertion(uo_Track, T);
        } else {
            InsertOrderedTrackWithUndo(T);
        }
    });
    ForEachGathered(S.PrimaryArcs, S.FollowerArcs, [&](auto& E, std::size_t) {
        PutBack(E.Prim, E.Status);
        UpdateArcEndPoints(E.Prim);
        ShowArc(E.Prim);
        InsertArcWithUndo(E.Prim);
    });
    ForEachGathered(S.PrimaryVias, S.FollowerVias, [&](auto& E, std::size_t) {
        PutBack(E.Prim, E.Status);
        ShowVia(E.Prim);
        InsertViaWithUndo(E.Prim);
    });
    ForEachGathered(S.PrimaryPads, S.FollowerPads, [&](auto& E, std::size_t) {
        PutBack(E.Prim, E.Status);
        ShowPad(E.Prim);
        InsertPadWithUndo(E.Prim);
    });
    // Last, because the walks above still need the lists.
    ResetDragSet();
    DragSet.MovingTrack = nullptr;
    DragSet.MovingArc = nullptr;
}

// The component form.

void GatherComponentDrag(TComponent* Comp, std::uint8_t Mode)
{
    TDragSet& S = DragSet;
    // The box is copied so that later tests use the component's place at the start of the drag.
    S.BoxX1 = Comp->X1, S.BoxY1 = Comp->Y1, S.BoxX2 = Comp->X2, S.BoxY2 = Comp->Y2;
    S.GatherLayer = MultiLayer;
    const auto InBox = [&](TCoord X, TCoord Y) { return IsPointInBox(X, Y, S.BoxX1, S.BoxY1, S.BoxX2, S.BoxY2); };
    // On the bare copper of one of the component's pads, on the track's layer.
    const auto OnPad = [&](TCoord X, TCoord Y, TLayer Layer) {
        // With the clearance rules zeroed, the pad shape is the bare copper. The loop below has no
        // return, so the saved table is put back on each path.
        const TClearanceTable Saved = ClearanceTable;
        ZeroClearanceRules();
        bool On = false;
        for (TPad* P = Comp->PadList; P && !On; P = static_cast<TPad*>(P->Next)) {
            // A quick test before the shape is built. The largest full size is more than the half
            // diagonal, so no pad is wrongly skipped at any rotation: for 60 by 100 the half
            // diagonal is about 58, the reach 100.
            const TCoord Reach = std::max(
                { P->TopXSize, P->TopYSize, P->MidXSize, P->MidYSize, P->BottomXSize, P->BottomYSize, P->HoleSize });
            if (std::llabs(static_cast<long long>(X) - P->X) > Reach
                || std::llabs(static_cast<long long>(Y) - P->Y) > Reach)
                continue;
            // Pad and track miss each other only when both are on single layers and these differ.
            if (P->Layer != MultiLayer && Layer != MultiLayer && P->Layer != Layer)
                continue;
            TClearanceShape Shape;
            BuildPadShape(P, Shape, Layer);
            // The point itself, not the one-unit probe of IsPointOnShape: an end beside the copper
            // is not on it.
            TClearanceShape Point;
            // A rectangle with no width or height stands for the point.
            Point.Kind = sk_Rectangle;
            Point.Layer = Shape.Layer;
            Point.X1 = Point.XMin = Point.X2 = Point.XMax = X;
            Point.Y1 = Point.YMin = Point.Y2 = Point.YMax = Y;
            On = ShapesTouch(Shape, Point);
        }
        ClearanceTable = Saved;
        return On;
    };
    // Mode 1 takes track ends inside the component's box, other modes those on its pads' copper.
    // Pads below are tested against the box in either mode.
    const auto Qualifies
        = [&](TCoord X, TCoord Y, TLayer Layer) { return Mode == 1 ? InBox(X, Y) : OnPad(X, Y, Layer); };
    ForEachTrack([&](TTrack* T) {
        if (!IsSignalLayer(T->Layer) && T->Layer != MultiLayer)
            return;
        if (Qualifies(T->X1, T->Y1, T->Layer))
            Mark(T, ps_End1Attached);
        if (Qualifies(T->X2, T->Y2, T->Layer))
            Mark(T, ps_End2Attached);
    });
    ForEachPad([&](TPad* P) {
        if (InBox(P->X, P->Y))
            Mark(P, ps_End2Attached);
    });
    GatherMarked();
    // What hangs on the primary tracks' ends: through a via on every signal layer, else on the
    // track's own layer.
    for (const auto& E : S.PrimaryTracks) {
        const TTrack* T = E.Prim;
        // Both ends are searched, the free one too, so a track hanging on the far end of a primary
        // becomes a follower.
        for (int End = 1; End <= 2; ++End) {
            const TCoord X = End == 1 ? T->X1 : T->X2, Y = End == 1 ? T->Y1 : T->Y2;
            const TAreaCursor SavedPick = PickCursor;
            FindViaAtPoint(X, Y);
            const bool Via = PickCursor.Via != nullptr;
            PickCursor = SavedPick;
            if (Via)
                MarkAttachedOnLayer(X, Y, MultiLayer, true);
            else
                MarkAttachedOnLayer(X, Y, T->Layer, false);
        }
    }
    GatherFollowers();
    // The order matters: saving needs the complete lists, and linking and directions need the
    // coordinates as they were before the first move.
    SaveDragPositions();
    LinkFollowers();
    RecordTrackDirections();
}

// Ties each follower to the primary track end it lies on, by exact coordinates, so it must run
// before anything moves. The first match in list order wins. A follower without a match gets no
// parent here, and FollowParent then leaves it in place.
void LinkFollowers()
{
    TDragSet& S = DragSet;
    const auto FindParent = [&](TCoord X, TCoord Y, auto&& LayerOk, TTrack*& Parent, bool& First) {
        for (const auto& P : S.PrimaryTracks) {
            const TTrack* U = P.Prim;
            if (!LayerOk(U->Layer))
                continue;
            if (U->X1 == X && U->Y1 == Y) {
                Parent = P.Prim, First = true;
                return;
            }
            if (U->X2 == X && U->Y2 == Y) {
                Parent = P.Prim, First = false;
                return;
            }
        }
    };
    for (auto& E : S.FollowerTracks) {
        const TTrack* T = E.Prim;
        // When both ends are marked, end 1 is the one linked, the same choice
        // ApplyComponentDragDelta makes.
        const bool End1 = Marked(T, ps_End1Attached);
        FindParent(
            End1 ? T->X1 : T->X2, End1 ? T->Y1 : T->Y2, [](TLayer) { return true; }, E.Parent, E.ParentFirstEnd);
    }
    for (auto& E : S.FollowerVias) {
        // Any layer within the via's span will do: a via from layer 1 to 16 can follow a track on
        // layer 2.
        const int First = GetViaStartLayer(E.Prim), Last = GetViaEndLayer(E.Prim);
        FindParent(
            E.Prim->X, E.Prim->Y, [&](TLayer L) { return L >= First && L <= Last; }, E.Parent, E.ParentFirstEnd);
    }
    for (auto& E : S.FollowerPads) {
        const TLayer Layer = E.Prim->Layer;
        FindParent(
            E.Prim->X, E.Prim->Y, [&](TLayer L) { return L == Layer; }, E.Parent, E.ParentFirstEnd);
    }
}

// Notes each track's direction while it is still undisturbed, since a stretched track no longer
// shows it. KeepDirection and FollowerAt read these marks.
void RecordTrackDirections()
{
    TDragSet& S = DragSet;
    ForEachGathered(S.PrimaryTracks, S.FollowerTracks, [](auto& E, std::size_t) {
        TTrack* T = E.Prim;
        Unmark(T, ps_WasHorizontal | ps_WasVertical | ps_WasDiagonal);
        if (T->X1 == T->X2)
            Mark(T, ps_WasVertical);
        if (T->Y1 == T->Y2)
            Mark(T, ps_WasHorizontal);
        // Diagonal means exactly 45 degrees: from (0,0) to (300,-300) both differences in the
        // second test are -300. A zero-length track gets all three marks.
        if (T->Y2 - T->Y1 == T->X2 - T->X1 || T->Y2 - T->Y1 == T->X1 - T->X2)
            Mark(T, ps_WasDiagonal);
    });
}

// Applies the step first and then the last key's mirror or turn about the cursor. LastKey is not
// cleared here, so while it stays set each further call mirrors or turns again.
void TransformDragPoint(TCoord& X, TCoord& Y)
{
    X += DragSet.DeltaX;
    Y += DragSet.DeltaY;
    switch (DragSet.LastKey) {
    case 'X':
    case 'S':
        // With the cursor at 1000, an X of 700 becomes 1300.
        X = 2 * CursorX() - X;
        break;
    case 'Y':
        Y = 2 * CursorY() - Y;
        break;
    case ' ':
        // The offset is zero because the delta has already been added above.
        SetTransformOffset(0, 0);
        SetTransformCenter(CursorX(), CursorY());
        SetTransformRotation(SignedRotationStep(), false);
        SetTransformOrder(false);
        TransformPoint(X, Y);
        break;
    default:
        break;
    }
}

// Turns an offset rather than a position, so no centre is involved. At 90 degrees (100, 0) becomes
// (0, 100), and with Shift (0, -100).
void RotateOffsetByStep(TCoord& DX, TCoord& DY)
{
    const double R = SignedRotationStep() * M_PI / 180.0;
    const double C = std::cos(R), Sn = std::sin(R);
    const double X = DX * C - DY * Sn, Y = DX * Sn + DY * C;
    // Rounding removes the tiny remainder that the cosine of 90 degrees leaves in floating point.
    DX = static_cast<TCoord>(std::lround(X));
    DY = static_cast<TCoord>(std::lround(Y));
}

// Finds the corner F between P and Q where one leg is straight and the other runs at 45 degrees;
// Diagonal says that the leg at P is the slanted one. For P (0,0) and Q (100,30) the corner is
// (70,0) without Diagonal and (30,30) with it.
void MeetAtDirectedCorner(TCoord PX, TCoord PY, TCoord QX, TCoord QY, bool Diagonal, TCoord& FX, TCoord& FY)
{
    const long long DX = static_cast<long long>(QX) - PX, DY = static_cast<long long>(QY) - PY;
    // Multiplying by Sgn gives the shorter difference the sign of the longer one, so the formulas
    // hold in all four quadrants. For Q (100,-30), Sgn is -1 and the straight corner is again at X
    // 70.
    const long long Sgn = (DX < 0 ? -1 : 1) * (DY < 0 ? -1 : 1);
    const bool Horizontal = std::llabs(DY) < std::llabs(DX);
    if (!Diagonal) {
        if (Horizontal)
            FX = static_cast<TCoord>(QX - Sgn * DY), FY = PY;
        else
            FX = PX, FY = static_cast<TCoord>(QY - Sgn * DX);
    } else {
        if (Horizontal)
            FX = static_cast<TCoord>(PX + Sgn * DY), FY = QY;
        else
            FX = QX, FY = static_cast<TCoord>(PY + Sgn * DX);
    }
}

namespace {

// The follower whose attached end is at (X, Y) and whose direction at the start has one of Bits.
const TTrack* FollowerAt(TCoord X, TCoord Y, TPrimitiveStatus Bits)
{
    // The ends are compared as they stand, so this finds a follower only while it is still at the
    // primary's old free end. Null means none with such a direction is there.
    for (const auto& F : DragSet.FollowerTracks) {
        const TTrack* T = F.Prim;
        if (!Marked(T, Bits))
            continue;
        const bool End1 = Marked(T, ps_End1Attached);
        if ((End1 ? T->X1 : T->X2) == X && (End1 ? T->Y1 : T->Y2) == Y)
            return T;
    }
    return nullptr;
}

// A primary track with one attached end A (moved already) keeps its direction at the free end B.
void KeepDirection(TTrack* T, TCoord AX, TCoord AY, TCoord& BX, TCoord& BY)
{
    const TCoord DX = DragSet.DeltaX, DY = DragSet.DeltaY;
    const bool Straight = Marked(T, ps_WasHorizontal | ps_WasVertical);
    if (Straight) {
        // With a diagonal follower at B, the corner slides so that both tracks keep their
        // directions. The follower's far end stays fixed.
        if (const TTrack* F = FollowerAt(BX, BY, ps_WasDiagonal)) {
            const bool End1 = Marked(F, ps_End1Attached);
            MeetAtDirectedCorner(AX, AY, End1 ? F->X2 : F->X1, End1 ? F->Y2 : F->Y1, false, BX, BY);
        } else if (Marked(T, ps_WasHorizontal)) {
            // Without one, B takes just the sideways part of the step: for a delta of (50, 20) a
            // horizontal track's free end moves 20 in Y and the track changes length.
            BY += DY;
        } else {
            BX += DX;
        }
    } else if (Marked(T, ps_WasDiagonal)) {
        // A diagonal track keeps its angle only if a straight follower can take up the change.
        // Otherwise B stays where it is and the track tilts.
        if (const TTrack* F = FollowerAt(BX, BY, ps_WasHorizontal | ps_WasVertical)) {
            const bool End1 = Marked(F, ps_End1Attached);
            MeetAtDirectedCorner(AX, AY, End1 ? F->X2 : F->X1, End1 ? F->Y2 : F->Y1, true, BX, BY);
        }
    }
}

template <class T>
void FollowParent(TDragEntry<T>& E, TCoord& X, TCoord& Y)
{
    if (!E.Parent)
        return;
    // Copies the parent's present end, so the primary tracks must have been moved already.
    X = E.ParentFirstEnd ? E.Parent->X1 : E.Parent->X2;
    Y = E.ParentFirstEnd ? E.Parent->Y1 : E.Parent->Y2;
}

} // namespace

// One step of the component drag. Primary tracks go first: KeepDirection needs the followers still
// at their old ends, and the followers then copy the new ends from their parents.
void ApplyComponentDragDelta()
{
    TDragSet& S = DragSet;
    for (auto& E : S.PrimaryTracks) {
        TTrack* T = E.Prim;
        const bool A1 = Marked(T, ps_End1Attached), A2 = Marked(T, ps_End2Attached);
        // With both ends attached the track goes through the same transform at each end, so there
        // is no free end to correct.
        if (A1 && A2) {
            TransformDragPoint(T->X1, T->Y1);
            TransformDragPoint(T->X2, T->Y2);
        } else if (A1) {
            TransformDragPoint(T->X1, T->Y1);
            KeepDirection(T, T->X1, T->Y1, T->X2, T->Y2);
        } else if (A2) {
            TransformDragPoint(T->X2, T->Y2);
            KeepDirection(T, T->X2, T->Y2, T->X1, T->Y1);
        }
    }
    for (auto& E : S.FollowerTracks) {
        TTrack* T = E.Prim;
        if (Marked(T, ps_End1Attached))
            FollowParent(E, T->X1, T->Y1);
        else
            FollowParent(E, T->X2, T->Y2);
    }
    // Arcs have no parent track to follow, so primaries and followers alike take the transform at
    // their centres.
    ForEachGathered(S.PrimaryArcs, S.FollowerArcs, [](auto& E, std::size_t) {
        TransformDragPoint(E.Prim->CenterX, E.Prim->CenterY);
        UpdateArcEndPoints(E.Prim);
    });
    for (auto& E : S.PrimaryVias)
        TransformDragPoint(E.Prim->X, E.Prim->Y);
    for (auto& E : S.FollowerVias)
        FollowParent(E, E.Prim->X, E.Prim->Y);
    for (auto& E : S.PrimaryPads)
        TransformDragPoint(E.Prim->X, E.Prim->Y);
    for (auto& E : S.FollowerPads)
        FollowParent(E, E.Prim->X, E.Prim->Y);
}
