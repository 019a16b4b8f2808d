// The fields each kind's transform changes, visited in one order for taking and for giving back.
#include "model/placement_snapshot.h"

#include "model/containers.h"
#include "model/model_hooks.h"
#include "model/status_word.h"
#include "model/undo_journal.h"

#include <algorithm>
#include <new>

namespace {

// Stores the placement of selected objects as one flat run of numbers and later writes it back.
// The VisitPlace overloads fix which fields count for each kind and in what order;
// CaptureSelectionPlacement drives them with a TTaker that appends, RestorePlacement with a TGiver
// that reads. The numbers carry no labels, so both passes must visit identical fields in identical
// sequence, and the objects, held by plain pointer, must still exist at restore with the same
// parts.
template <class T, class Visit>
void ForEachInChain(T* Head, Visit&& V)
{
    for (T* P = Head; P; P = static_cast<T*>(P->Next))
        V(P);
}

template <class V>
void VisitPlace(TTrack* T, V& Field)
{
    Field(T->X1), Field(T->Y1), Field(T->X2), Field(T->Y2);
}
template <class V>
void VisitPlace(TVia* P, V& Field)
{
    Field(P->X), Field(P->Y);
}
template <class V>
void VisitPlace(TPad* P, V& Field)
{
    Field(P->X), Field(P->Y), Field(P->Rotation);
}
template <class V>
void VisitPlace(TArc* A, V& Field)
{
    Field(A->CenterX), Field(A->CenterY), Field(A->StartX), Field(A->StartY), Field(A->EndX), Field(A->EndY);
    Field(A->StartAngle), Field(A->EndAngle);
}
template <class V>
void VisitPlace(TFill* F, V& Field)
{
    Field(F->X1), Field(F->Y1), Field(F->X2), Field(F->Y2);
}
template <class V>
void VisitPlace(TStringPrim* S, V& Field)
{
    Field(S->X), Field(S->Y), Field(S->X1), Field(S->Y1), Field(S->X2), Field(S->Y2);
    Field(S->Rotation), Field(S->Mirrored);
}
template <class V>
void VisitPlace(TComponent* C, V& Field)
{
    // The two named strings are visited directly and then skipped in StringList, so each
    // contributes its fields once whether or not the list also holds it.
    TStringPrim* Designator = C->DesignatorString;
    TStringPrim* Comment = C->CommentString;
    if (Designator)
        VisitPlace(Designator, Field);
    if (Comment && Comment != Designator)
        VisitPlace(Comment, Field);
    ForEachInChain(C->StringList, [&](TStringPrim* S) {
        if (S != Designator && S != Comment)
            VisitPlace(S, Field);
    });
    ForEachInChain(C->TrackList, [&](TTrack* T) { VisitPlace(T, Field); });
    ForEachInChain(C->ArcList, [&](TArc* A) { VisitPlace(A, Field); });
    ForEachInChain(C->FillList, [&](TFill* F) { VisitPlace(F, Field); });
    ForEachInChain(C->ViaList, [&](TVia* P) { VisitPlace(P, Field); });
    ForEachInChain(C->PadList, [&](TPad* P) { VisitPlace(P, Field); });
    Field(C->RefX), Field(C->RefY), Field(C->X1), Field(C->Y1), Field(C->X2), Field(C->Y2), Field(C->Rotation);
}
template <class V>
void VisitPlace(TPolygon* P, V& Field)
{
    // The count goes first so that giving back restores it before Last is computed. A count of 5
    // recorded 1 + 12 + 4 numbers; with a present count of 3 the loop would otherwise take only 8
    // of the 12 and shift every later field.
    Field(P->VertexCount);
    const int Last = std::min<int>(P->VertexCount, PolygonMaxVertices - 1);
    for (int I = 0; I <= Last; ++I)
        Field(P->Vertices[I].X), Field(P->Vertices[I].Y);
    Field(P->X1), Field(P->Y1), Field(P->X2), Field(P->Y2);
}

// Every field fits a double exactly: 32-bit coordinates, 16-bit counts, flags and the angles themselves.
struct TTaker {
    std::vector<double>& Values;
    template <class F>
    void operator()(F& Value)
    {
        Values.push_back(static_cast<double>(Value));
    }
};
struct TGiver {
    const std::vector<double>& Values;
    std::size_t At = 0;
    template <class F>
    void operator()(F& Value)
    {
        // When the numbers run out, the remaining fields keep what they have.
        if (At < Values.size())
            Value = static_cast<F>(Values[At++]);
    }
};

template <class V>
void VisitByKind(std::uint8_t Kind, TRecordLinks* Obj, V& Field)
{
    switch (Kind) {
    case uo_Track:
        VisitPlace(static_cast<TTrack*>(Obj), Field);
        break;
    case uo_Via:
        VisitPlace(static_cast<TVia*>(Obj), Field);
        break;
    case uo_Pad:
        VisitPlace(static_cast<TPad*>(Obj), Field);
        break;
    case uo_Arc:
        VisitPlace(static_cast<TArc*>(Obj), Field);
        break;
    case uo_Fill:
        VisitPlace(static_cast<TFill*>(Obj), Field);
        break;
    case uo_String:
        VisitPlace(static_cast<TStringPrim*>(Obj), Field);
        break;
    case uo_Component:
        VisitPlace(static_cast<TComponent*>(Obj), Field);
        break;
    case uo_Polygon:
        VisitPlace(static_cast<TPolygon*>(Obj), Field);
        break;
    default:
        break;
    }
}

} // namespace

std::shared_ptr<TPlacementSnapshot> CaptureSelectionPlacement()
{
    try {
        auto Snapshot = std::make_shared<TPlacementSnapshot>();
        TTaker Take { Snapshot->Values };
        const auto Add = [&](std::uint8_t Kind, TPrimitive* P) {
            // An unselected object adds neither an entry nor numbers, which keeps Objects and
            // Values in step.
            if (!IsPrimitiveSelected(P))
                return;
            Snapshot->Objects.push_back({ Kind, P });
            VisitByKind(Kind, P, Take);
        };
        // The kinds in the order TransformSelection walks them.
        ForEachString([&](TStringPrim* P) { Add(uo_String, P); });
        ForEachTrack([&](TTrack* P) { Add(uo_Track, P); });
        ForEachFill([&](TFill* P) { Add(uo_Fill, P); });
        ForEachArc([&](TArc* P) { Add(uo_Arc, P); });
        ForEachViaAnyLayer([&](TVia* P) { Add(uo_Via, P); });
        ForEachPad([&](TPad* P) { Add(uo_Pad, P); });
        ForEachComponent([&](TComponent* P) { Add(uo_Component, P); });
        ForEachPolygon([&](TPolygon* P) { Add(uo_Polygon, P); });
        return Snapshot;
    } catch (const std::bad_alloc&) {
        // A partly filled snapshot is dropped, as restoring it would move only some of the
        // objects.
        ModelOutOfMemory();
        return nullptr;
    }
}

void RestorePlacement(const TPlacementSnapshot& Snapshot)
{
    // One giver serves the whole loop, as its position carries over from object to object: a
    // string uses numbers 0 to 7, a track after it 8 to 11.
    TGiver Give { Snapshot.Values };
    for (const TPlacementSnapshot::TObject& O : Snapshot.Objects)
        VisitByKind(O.Kind, O.Obj, Give);
    // The coordinates were written straight into the records, so the track and via index must be
    // brought up to date afterwards.
    ReindexTracksAndVias();
}
