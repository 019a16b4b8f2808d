// The editing transform and its application to points, primitives, components, the selection and the
// whole board.
#include "model/edit_transform.h"

#include "model/angles.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/extents.h"
#include "model/factory.h"
#include "model/placement_snapshot.h"
#include "model/primitive_access.h"
#include "model/redraw_hooks.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "services/rounding.h"
#include "services/services.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

TTransformHooks TransformHooks;

namespace {

struct TEditTransform {
    TCoord CenterX = 0, CenterY = 0;
    TCoord OffsetX = 0, OffsetY = 0;
    double Angle = 0.0;
    bool Mirror = false;
    bool TranslateFirst = false;
};

TEditTransform EditTransform;

TCoord Add(TCoord A, std::int64_t B)
{
    return SaturatingAdd(A, B);
}

// The angle about which points turn, in 0..360, so that a negated right angle stays exact.
double PointAngle()
{
    double A = EditTransform.Angle;
    NormalizeAngle(A);
    return A == 360 ? 0 : A;
}

// Stored rotations go into 0 up to 360, 360 itself to 0, so that a turn and its inverse give back the
// value they started from.
void NormalizeAngle360(double& Angle)
{
    NormalizeAngle(Angle);
    if (Angle == 360)
        Angle = 0;
}

// 180 - a up to 180, 540 - a above; the two angles then change places.
void MirrorArcAngles(double& Start, double& End)
{
    const auto Map = [](double A) { return A <= 180 ? 180 - A : 540 - A; };
    const double S = Map(Start), E = Map(End);
    Start = E;
    End = S;
}

template <class T, class Proc>
void ForEachInChain(T* Head, Proc&& Visit)
{
    for (T* P = Head; P;) {
        T* Next = static_cast<T*>(P->Next);
        Visit(P);
        P = Next;
    }
}

} // namespace

void SetTransformOffset(TCoord DX, TCoord DY)
{
    EditTransform.OffsetX = DX;
    EditTransform.OffsetY = DY;
}
void SetTransformCenter(TCoord X, TCoord Y)
{
    EditTransform.CenterX = X;
    EditTransform.CenterY = Y;
}
void SetTransformRotation(double Angle, bool Mirror)
{
    EditTransform.Angle = Angle;
    EditTransform.Mirror = Mirror;
}
void SetTransformOrder(bool TranslateFirst)
{
    EditTransform.TranslateFirst = TranslateFirst;
}
TCoord GetTransformOffsetX()
{
    return EditTransform.OffsetX;
}
TCoord GetTransformOffsetY()
{
    return EditTransform.OffsetY;
}
TCoord GetTransformCenterX()
{
    return EditTransform.CenterX;
}
TCoord GetTransformCenterY()
{
    return EditTransform.CenterY;
}
double GetTransformAngle()
{
    return EditTransform.Angle;
}
bool GetTransformMirror()
{
    return EditTransform.Mirror;
}
bool GetTransformOrder()
{
    return EditTransform.TranslateFirst;
}

void TransformPoint(TCoord& X, TCoord& Y)
{
    const TEditTransform& T = EditTransform;
    if (!T.TranslateFirst) {
        TCoord DX = Add(X, -std::int64_t(T.CenterX)), DY = Add(Y, -std::int64_t(T.CenterY));
        RotatePoint(DX, DY, PointAngle(), T.Mirror);
        X = Add(Add(DX, T.CenterX), T.OffsetX);
        Y = Add(Add(DY, T.CenterY), T.OffsetY);
    } else {
        TCoord DX = Add(Add(X, T.OffsetX), -std::int64_t(T.CenterX));
        TCoord DY = Add(Add(Y, T.OffsetY), -std::int64_t(T.CenterY));
        RotatePointThenMirror(DX, DY, PointAngle(), T.Mirror);
        X = Add(DX, T.CenterX);
        Y = Add(DY, T.CenterY);
    }
}

void AddTransformAngle(double& Angle)
{
    Angle += EditTransform.Angle;
    NormalizeAngle360(Angle);
}

void TransformTrack(TTrack* Track)
{
    if (!Track)
        return;
    TransformPoint(Track->X1, Track->Y1);
    TransformPoint(Track->X2, Track->Y2);
}

// A component's horizontal or vertical track runs from its lower end, as the factory and the file readers
// make it (free tracks get their order from the board's buckets).
namespace {
void TransformComponentTrack(TTrack* Track)
{
    TransformTrack(Track);
    if (Track->Y1 == Track->Y2 && Track->X1 > Track->X2)
        std::swap(Track->X1, Track->X2);
    if (Track->X1 == Track->X2 && Track->Y1 > Track->Y2)
        std::swap(Track->Y1, Track->Y2);
}
} // namespace

void TransformVia(TVia* Via)
{
    if (Via)
        TransformPoint(Via->X, Via->Y);
}

void TransformPad(TPad* Pad)
{
    if (!Pad)
        return;
    TransformPoint(Pad->X, Pad->Y);
    // The inverse order mirrors first, so that it undoes the forward form; turning first in both
    // forms would leave a mirrored pad turned by twice the angle.
    if (EditTransform.Mirror && EditTransform.TranslateFirst)
        Pad->Rotation = 180 - Pad->Rotation;
    AddTransformAngle(Pad->Rotation);
    if (EditTransform.Mirror && !EditTransform.TranslateFirst)
        Pad->Rotation = 180 - Pad->Rotation;
    NormalizeAngle360(Pad->Rotation);
}

void TransformArc(TArc* Arc)
{
    if (!Arc)
        return;
    TransformPoint(Arc->CenterX, Arc->CenterY);
    TransformPoint(Arc->StartX, Arc->StartY);
    TransformPoint(Arc->EndX, Arc->EndY);
    // A full circle keeps its angles.
    if (Arc->StartAngle == Arc->EndAngle || std::fabs(Arc->StartAngle - Arc->EndAngle) == 360)
        return;
    if (!EditTransform.TranslateFirst) {
        if (EditTransform.Mirror)
            MirrorArcAngles(Arc->StartAngle, Arc->EndAngle);
        AddTransformAngle(Arc->StartAngle);
        AddTransformAngle(Arc->EndAngle);
    } else {
        AddTransformAngle(Arc->StartAngle);
        AddTransformAngle(Arc->EndAngle);
        if (EditTransform.Mirror)
            MirrorArcAngles(Arc->StartAngle, Arc->EndAngle);
    }
    // An arc ends at 360 rather than 0, as the factory and the file readers store it: one value for each
    // end keeps a transform and its inverse exact and a reopened arc the same record.
    if (Arc->EndAngle == 0)
        Arc->EndAngle = 360;
}

void TransformFill(TFill* Fill)
{
    if (!Fill)
        return;
    TransformPoint(Fill->X1, Fill->Y1);
    TransformPoint(Fill->X2, Fill->Y2);
    if (Fill->X1 > Fill->X2)
        std::swap(Fill->X1, Fill->X2);
    if (Fill->Y1 > Fill->Y2)
        std::swap(Fill->Y1, Fill->Y2);
}

void TransformString(TStringPrim* Str)
{
    if (!Str)
        return;
    TransformPoint(Str->X, Str->Y);
    const auto MirrorText = [Str] {
        if (EditTransform.Mirror) {
            Str->Mirrored = Str->Mirrored ? 0 : 1;
            Str->Rotation = 360 - Str->Rotation;
        }
    };
    if (!EditTransform.TranslateFirst) {
        MirrorText();
        AddTransformAngle(Str->Rotation);
    } else {
        AddTransformAngle(Str->Rotation);
        MirrorText();
    }
    NormalizeAngle360(Str->Rotation);
    UpdateStringExtents(Str);
}

void TransformComponent(TComponent* Comp)
{
    if (!Comp)
        return;
    TStringPrim* Designator = Comp->DesignatorString;
    TStringPrim* Comment = Comp->CommentString;
    TransformString(Designator);
    if (Comment != Designator)
        TransformString(Comment);
    // Walked here rather than through the board walks, which stop on an abort: a component is never
    // left half transformed.
    ForEachInChain(Comp->StringList, [&](TStringPrim* S) {
        if (S != Designator && S != Comment)
            TransformString(S);
    });
    ForEachInChain(Comp->TrackList, TransformComponentTrack);
    ForEachInChain(Comp->ArcList, TransformArc);
    ForEachInChain(Comp->FillList, TransformFill);
    ForEachInChain(Comp->ViaList, TransformVia);
    ForEachInChain(Comp->PadList, TransformPad);
    TransformPoint(Comp->RefX, Comp->RefY);
    if (Comp->Layer == TopLayer)
        Comp->Rotation += EditTransform.Angle;
    else
        Comp->Rotation -= EditTransform.Angle;
    if (EditTransform.Mirror)
        Comp->Rotation = 180 - Comp->Rotation;
    NormalizeAngle360(Comp->Rotation);
    UpdateComponentExtents(Comp);
}

void TransformPolygon(TPolygon* Polygon)
{
    if (!Polygon)
        return;
    const int Last = std::min<int>(Polygon->VertexCount, PolygonMaxVertices - 1);
    for (int I = 0; I <= Last; ++I)
        TransformPoint(Polygon->Vertices[I].X, Polygon->Vertices[I].Y);
    // The box of the turned vertices: turned corners are no box but at whole turns.
    UpdatePolygonExtents(Polygon);
}

void TransformSelection()
{
    if (!CurrentBoard)
        return;
    const bool Recording = RecordingSwitch;
    // A free track whose ends the turn rounds to one point would be refused by its bucket and lost. Recorded,
    // it leaves into the journal before the placement is taken (Undo brings it back where it was); in a
    // replay it stays untouched.
    std::vector<TTrack*> Collapsing;
    ForEachTrack([&](TTrack* T) {
        if (!IsPrimitiveSelected(T))
            return;
        TTrack Moved = *T;
        TransformTrack(&Moved);
        if (Moved.X1 == Moved.X2 && Moved.Y1 == Moved.Y2)
            Collapsing.push_back(T);
    });
    std::shared_ptr<const TPlacementSnapshot> Before;
    if (Recording) {
        BeginUndoGroup("Rotate Selection");
        for (TTrack* T : Collapsing) {
            CallRedrawHook(&TRedrawHooks::HideTrack, T);
            UnlinkTrack(T);
            if (!RecordDeletion(uo_Track, T))
                FreeTrack(T);
        }
        Collapsing.clear();
        Before = CaptureSelectionPlacement();
    }
    ForEachString([](TStringPrim* S) {
        if (IsPrimitiveSelected(S))
            TransformString(S);
    });
    ForEachTrack([&](TTrack* T) {
        if (IsPrimitiveSelected(T) && std::find(Collapsing.begin(), Collapsing.end(), T) == Collapsing.end())
            TransformTrack(T);
    });
    ForEachFill([](TFill* F) {
        if (IsPrimitiveSelected(F))
            TransformFill(F);
    });
    ForEachArc([](TArc* A) {
        if (IsPrimitiveSelected(A))
            TransformArc(A);
    });
    ForEachViaAnyLayer([](TVia* V) {
        if (IsPrimitiveSelected(V))
            TransformVia(V);
    });
    ForEachPad([](TPad* P) {
        if (IsPrimitiveSelected(P))
            TransformPad(P);
    });
    ForEachComponent([](TComponent* C) {
        if (IsPrimitiveSelected(C))
            TransformComponent(C);
    });
    ForEachPolygon([](TPolygon* P) {
        if (IsPrimitiveSelected(P))
            TransformPolygon(P);
    });
    ReindexTracksAndVias();
    if (Recording)
        RecordTransform(uo_Selection, nullptr, Before, Before ? CaptureSelectionPlacement() : nullptr);
}

namespace {
void TransformHeldRecord(TUndoObjectKind Kind, TRecordLinks* Obj)
{
    switch (Kind) {
    case uo_Track:
        TransformTrack(static_cast<TTrack*>(Obj));
        break;
    case uo_Via:
        TransformVia(static_cast<TVia*>(Obj));
        break;
    case uo_Pad:
        TransformPad(static_cast<TPad*>(Obj));
        break;
    case uo_Arc:
        TransformArc(static_cast<TArc*>(Obj));
        break;
    case uo_Fill:
        TransformFill(static_cast<TFill*>(Obj));
        break;
    case uo_String:
        TransformString(static_cast<TStringPrim*>(Obj));
        break;
    case uo_Component:
        TransformComponent(static_cast<TComponent*>(Obj));
        break;
    case uo_Polygon:
        TransformPolygon(static_cast<TPolygon*>(Obj));
        break;
    default:
        break;
    }
}
} // namespace

void TransformBoard()
{
    if (!CurrentBoard)
        return;
    BeginProgress("Relocating Board", true);
    SetProgressTotal(9);
    StepProgress();
    ForEachString(TransformString);
    StepProgress();
    ForEachTrack(TransformTrack);
    StepProgress();
    ForEachFill(TransformFill);
    StepProgress();
    ForEachArc(TransformArc);
    StepProgress();
    ForEachViaAnyLayer(TransformVia);
    StepProgress();
    ForEachPad(TransformPad);
    StepProgress();
    ForEachComponent(TransformComponent);
    StepProgress();
    ForEachPolygon(TransformPolygon);
    // Undo puts a record back where the journal holds it, so what the journal holds goes with the board:
    // a route run that shifts the board onto its grid and back would leave what it took off shifted.
    ForEachRecordHeldOffBoard(TransformHeldRecord);
    StepProgress();
    ReindexTracksAndVias();
    TBoard& B = *CurrentBoard;
    TransformPoint(B.View.OriginX, B.View.OriginY);
    TransformPoint(B.View.ViewCenterX, B.View.ViewCenterY);
    TransformPoint(B.ViewX1, B.ViewY1);
    TransformPoint(B.ViewX2, B.ViewY2);
    EndProgress();
}

void RelocateBoard(TCoord DX, TCoord DY, bool Redraw)
{
    if (!CurrentBoard)
        return;
    // An Esc pressed before would stop the walks half way and tear the board apart.
    AbortRequested = false;
    BeginBusyCursor();
    SetTransformOffset(DX, DY);
    SetTransformCenter(0, 0);
    SetTransformRotation(0, false);
    SetTransformOrder(false);
    TransformBoard();
    MarkBoardModified();
    if (Redraw && TransformHooks.ZoomToBoardExtents)
        TransformHooks.ZoomToBoardExtents();
    EndBusyCursor();
}

namespace {

// At most this many grid steps are tried in search of a shift that is a whole number of units; a
// grid that is no whole number of units (every metric grid) would otherwise never end the search.
constexpr int AlignSearchSteps = 100;

double AlignedShift(TCoord Extent, TCoord Origin, double G)
{
    double D = double(Extent) - double(Origin);
    D = Round64(D / G) * G - G;
    const double First = D;
    int Steps = 0;
    while (std::fabs(std::trunc(D) - D) > 0.01 && Steps < AlignSearchSteps) {
        D -= G;
        ++Steps;
    }
    if (Steps == AlignSearchSteps)
        D = First;
    return double(Round64(double(Origin) + D - 10 * G));
}

} // namespace

void AlignBoardToGrid(double Grid, double& DX, double& DY)
{
    DX = DY = 0;
    if (!CurrentBoard || !std::isfinite(Grid) || Grid <= 0)
        return;
    UpdateBoardExtents();
    DX = AlignedShift(GetBoardExtentX1(), GetBoardOriginX(), Grid);
    DY = AlignedShift(GetBoardExtentY1(), GetBoardOriginY(), Grid);
    RelocateBoard(-Round(DX), -Round(DY), false);
    UpdateBoardExtents();
}

void RestoreBoardAlignment(double& DX, double& DY)
{
    RelocateBoard(Round(DX), Round(DY), false);
    UpdateBoardExtents();
}

void MoveComponentTo(TComponent* Comp, TCoord X, TCoord Y)
{
    if (!Comp)
        return;
    SetTransformRotation(0, false);
    SetTransformCenter(0, 0);
    SetTransformOrder(false);
    SetTransformOffset(Add(X, -std::int64_t(Comp->RefX)), Add(Y, -std::int64_t(Comp->RefY)));
    TransformComponent(Comp);
}

void FlipComponentAbout(TComponent* Comp, TCoord X, TCoord Y)
{
    if (!Comp)
        return;
    SetTransformRotation(0, true);
    SetTransformOffset(0, 0);
    SetTransformCenter(X, Y);
    SetTransformOrder(false);
    TStringPrim* Designator = Comp->DesignatorString;
    TStringPrim* Comment = Comp->CommentString;
    FlipStringSide(Designator);
    if (Comment != Designator)
        FlipStringSide(Comment);
    ForEachInChain(Comp->StringList, [&](TStringPrim* S) {
        if (S != Designator && S != Comment)
            FlipStringSide(S);
    });
    ForEachInChain(Comp->TrackList, FlipTrackSide);
    ForEachInChain(Comp->ArcList, FlipArcSide);
    ForEachInChain(Comp->FillList, FlipFillSide);
    ForEachInChain(Comp->PadList, FlipPadSide);
    TransformComponent(Comp);
    // TransformComponent mirrored the rotation; the flip keeps the value the component had.
    Comp->Rotation = 180 - Comp->Rotation;
    NormalizeAngle360(Comp->Rotation);
    UpdateComponentExtents(Comp);
}

void FlipComponent(TComponent* Comp)
{
    if (Comp)
        FlipComponentAbout(Comp, Comp->X1 / 2 + Comp->X2 / 2, Comp->Y1 / 2 + Comp->Y2 / 2);
}

void FlipComponentAboutReference(TComponent* Comp)
{
    if (Comp)
        FlipComponentAbout(Comp, Comp->RefX, Comp->RefY);
}

void RotateComponentAbout(TComponent* Comp, double Angle, TCoord X, TCoord Y, bool Mirror)
{
    if (!Comp)
        return;
    NormalizeAngle360(Angle);
    if ((Angle == 0 || Angle == 360) && !Mirror)
        return;
    SetTransformRotation(Angle, Mirror);
    SetTransformCenter(X, Y);
    SetTransformOffset(0, 0);
    SetTransformOrder(false);
    TransformComponent(Comp);
}
