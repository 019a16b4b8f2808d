// Ownership links of component primitives and Recalculate Rotations.
//
// A component whose pattern no library holds, or whose pattern lacks one of the
// two pads the angle is taken from, keeps its rotation (it used to be reset to 0,
// or turned by the -99 of a missing pad) and stays selected for the designer. The
// new rotations are recorded in the "Recalculate Rotations" undo group.
#include "model/component_ownership.h"

#include "model/angles.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/geometry.h"
#include "model/primitive_fields.h"
#include "model/status_word.h"
#include "services/confirmations.h"
#include "services/services.h"

// Recomputes component rotations by comparing the direction between two uniquely named pads on the
// board with the direction between the same pads in the library pattern, and maintains the
// Component links of primitives. The two batch commands clear RotationsUnmatched, walk the
// components through RecalculateComponentRotation and report an error at the end if the flag was
// set. A component is deselected before its recalculation and selected again if it has no match,
// so the remaining selection shows what failed. Libraries, undo and view are reached through
// OwnershipHooks, whose entries are tested for null before use.
TOwnershipHooks OwnershipHooks;
bool RotationsUnmatched = false;

namespace {

constexpr int ComponentObjectKind = 6;
constexpr double MissingPadAngle = -99;

// The designator and comment strings are marked through their own pointers because they need not
// be in StringList; one that is in both places is simply marked twice.
void MarkComponent(TComponent* C, bool Select)
{
    auto Mark = [Select](TPrimitive* P) {
        if (!P)
            return;
        if (Select)
            SelectPrimitive(P);
        else
            DeselectPrimitive(P);
    };
    Mark(C);
    Mark(C->DesignatorString);
    Mark(C->CommentString);
    ForEachPrimitiveOfComponent(
        C, [&](TArc* A) { Mark(A); }, [&](TFill* F) { Mark(F); }, [&](TPad* P) { Mark(P); },
        [&](TStringPrim* S) { Mark(S); }, [&](TTrack* T) { Mark(T); }, [&](TVia* V) { Mark(V); });
}

void SelectWithPrimitives(TComponent* C)
{
    if (OwnershipHooks.SelectComponentAndPrimitives)
        OwnershipHooks.SelectComponentAndPrimitives(C);
    else
        MarkComponent(C, true);
    if (OwnershipHooks.RecordSelection)
        OwnershipHooks.RecordSelection(ComponentObjectKind, C);
}

void DeselectWithPrimitives(TComponent* C)
{
    if (OwnershipHooks.DeselectComponentAndPrimitives)
        OwnershipHooks.DeselectComponentAndPrimitives(C);
    else
        MarkComponent(C, false);
    if (OwnershipHooks.RecordDeselection)
        OwnershipHooks.RecordDeselection(ComponentObjectKind, C);
}

void BeginUndo()
{
    if (OwnershipHooks.BeginUndoGroup)
        OwnershipHooks.BeginUndoGroup("Recalculate Rotations");
}

void Refresh()
{
    if (OwnershipHooks.RefreshBoardWindow)
        OwnershipHooks.RefreshBoardWindow();
}

std::string DesignatorOf(const TPad* P)
{
    return P ? P->Designator : std::string();
}

TPad* NextPad(TPad* P)
{
    return P ? static_cast<TPad*>(P->Next) : nullptr;
}

// The flag stays set until the next batch starts, so one failure among many components is still
// reported after the walk.
void Unmatched(TComponent* C)
{
    RotationsUnmatched = true;
    SelectWithPrimitives(C);
}

} // namespace

// Walks the lists directly, without the abort test of the ForEach walks, so a component's links
// are set completely or not at all. It changes back pointers only and files nothing.
void SetComponentOwnership(TComponent* C)
{
    if (!C)
        return;
    for (TTrack* T = C->TrackList; T; T = static_cast<TTrack*>(T->Next))
        T->Component = C;
    for (TPad* P = C->PadList; P; P = static_cast<TPad*>(P->Next))
        P->Component = C;
    for (TArc* A = C->ArcList; A; A = static_cast<TArc*>(A->Next))
        A->Component = C;
    for (TVia* V = C->ViaList; V; V = static_cast<TVia*>(V->Next))
        V->Component = C;
    for (TFill* F = C->FillList; F; F = static_cast<TFill*>(F->Next))
        F->Component = C;
    for (TStringPrim* S = C->StringList; S; S = static_cast<TStringPrim*>(S->Next))
        S->Component = C;
    if (C->DesignatorString)
        C->DesignatorString->Component = C;
    if (C->CommentString)
        C->CommentString->Component = C;
}

// The first six walks reach primitives filed on the board itself, not those in component lists.
// The component walk comes last so that a component's claim on a primitive overrides the clearing.
void RebuildOwnerLinks()
{
    ForEachTrack([](TTrack* T) { T->Component = nullptr; });
    ForEachPad([](TPad* P) { P->Component = nullptr; });
    ForEachArc([](TArc* A) { A->Component = nullptr; });
    ForEachVia([](TVia* V) { V->Component = nullptr; });
    ForEachFill([](TFill* F) { F->Component = nullptr; });
    ForEachString([](TStringPrim* S) { S->Component = nullptr; });
    ForEachComponent([](TComponent* C) { SetComponentOwnership(C); });
}

// Flip mirrors the direction left to right: 30 degrees becomes 150, and 270 becomes -90, so the
// caller has to normalise the result.
double AngleBetweenPads(const TPad* PadA, const TPad* PadB, bool Flip)
{
    if (!PadA || !PadB)
        return MissingPadAngle;
    const double Angle = GetLineAngle(PadA->X, PadA->Y, PadB->X, PadB->Y);
    return Flip ? 180 - Angle : Angle;
}

// Returns the first match in list order. The wanted name is cut to PadDesignatorMax characters
// before an exact comparison.
TPad* FindPadByDesignator(TPad* PadList, const std::string& Designator)
{
    const std::string Name = Designator.substr(0, PadDesignatorMax);
    for (TPad* P = PadList; P; P = static_cast<TPad*>(P->Next))
        if (P->Designator == Name)
            return P;
    return nullptr;
}

// No match counts as not unique, just like several matches.
bool IsPadDesignatorUnique(TPad* PadList, const std::string& Designator)
{
    int Count = 0;
    for (TPad* P = PadList; P; P = static_cast<TPad*>(P->Next))
        if (P->Designator == Designator)
            ++Count;
    return Count == 1;
}

// The new rotation is the board angle minus the library angle: pads lying at 90 degrees on the
// board and at 0 in the pattern give 90. The old rotation plays no part in the result.
void RecalculateComponentRotation(TComponent* C)
{
    if (!C)
        return;
    StepProgress();
    DeselectWithPrimitives(C);
    TPad* First = C->PadList;
    TPad* Second = NextPad(First);
    std::string D1 = DesignatorOf(First), D2 = DesignatorOf(Second);
    auto Unique = [&] { return IsPadDesignatorUnique(C->PadList, D1) && IsPadDesignatorUnique(C->PadList, D2); };
    // Pads are tried in separate pairs, first and second, then third and fourth. With pads A, A,
    // B, C the first pair fails on its duplicate name and B with C is used. The loop also ends
    // when a pair has no second pad.
    while (!Unique() && Second) {
        First = NextPad(Second);
        Second = NextPad(First);
        D1 = DesignatorOf(First);
        D2 = DesignatorOf(Second);
    }
    // Tested again because the loop may have ended by running out of pads.
    const bool PairFound = Unique();
    // Without a usable pair the designator string's rotation stands in for the board angle, and
    // LibraryAngle stays 0, so that value becomes the component's rotation.
    double BoardAngle = 0;
    if (PairFound)
        BoardAngle = AngleBetweenPads(
            FindPadByDesignator(C->PadList, D1), FindPadByDesignator(C->PadList, D2), C->Layer != TopLayer);
    else
        BoardAngle = C->DesignatorString ? C->DesignatorString->Rotation : 0;
    NormalizeAngle(BoardAngle);

    TVia* Vias = nullptr;
    TPad* Pads = nullptr;
    TTrack* Tracks = nullptr;
    TFill* Fills = nullptr;
    TArc* Arcs = nullptr;
    TStringPrim* Strings = nullptr;
    if (!OwnershipHooks.FindLibraryComponent
        || !OwnershipHooks.FindLibraryComponent(Vias, Pads, Tracks, Fills, Arcs, Strings, C->Pattern)) {
        Unmatched(C);
        return;
    }
    double LibraryAngle = 0;
    // Library pads are looked up by the board pads' names. Mirroring is applied to the board side
    // alone; the pattern's angle is taken as drawn.
    if (PairFound) {
        TPad* L1 = FindPadByDesignator(Pads, D1);
        TPad* L2 = FindPadByDesignator(Pads, D2);
        if (!L1 || !L2) {
            Unmatched(C);
            return;
        }
        LibraryAngle = AngleBetweenPads(L1, L2, false);
    }
    // The difference can leave the usual range, as 10 - 350 = -340 does, and is therefore
    // normalised again.
    double Rotation = BoardAngle - LibraryAngle;
    NormalizeAngle(Rotation);
    // Recorded before the assignment, while C->Rotation still holds the old value.
    if (OwnershipHooks.RecordComponentRotation)
        OwnershipHooks.RecordComponentRotation(C, C->Rotation, Rotation);
    C->Rotation = Rotation;
}

// The undo group is opened first so that the selection and rotation records of the walk fall into
// it.
void RecalculateAllRotations()
{
    BeginUndo();
    BeginProgress("Calculating Component Rotations From Current Libraries", false);
    SetProgressTotal(CountList(GetBoardComponentList()));
    RotationsUnmatched = false;
    ForEachComponent([](TComponent* C) { RecalculateComponentRotation(C); });
    if (RotationsUnmatched)
        ShowUnmatchedSelectionError();
    Refresh();
    EndProgress();
}

void RecalculateSelectedRotations()
{
    if (!GetBoardComponentList())
        return;
    BeginUndo();
    if (!ConfirmRecalculateRotations())
        return;
    BeginProgress("Calculating Selected Component Rotations From Current Libraries", false);
    SetProgressTotal(CountList(GetBoardComponentList()));
    RotationsUnmatched = false;
    // Skipped components step the progress too, because the total counts the whole component list.
    ForEachComponent([](TComponent* C) {
        if (IsComponentSelected(C))
            RecalculateComponentRotation(C);
        else
            StepProgress();
    });
    EndProgress();
    if (RotationsUnmatched)
        ShowUnmatchedSelectionError();
    Refresh();
    MarkBoardModified();
}
