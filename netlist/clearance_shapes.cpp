// Clearance shapes: the clearance table, the builders per primitive kind and the overlap tests.
#include "netlist/clearance_shapes.h"

#include "model/extents.h"
#include "model/geometry.h"
#include "model/primitive_access.h"
#include "model/settings_records.h"
#include "model/shape_tests.h"

#include <algorithm>

// Turns board primitives into outlines grown by a clearance, and answers whether a primitive
// touches a given shape. Loading or zeroing ClearanceTable comes first, because a builder reads
// the table when it runs and a finished shape keeps the growth it was built with. The overlap
// tests discard a primitive by layer and by a coarse box before they build its outline and leave
// the exact answer to ShapesTouch. Tracks, arcs, fills and strings are built in the shared
// ScratchShape, so each such test overwrites the one before; pads and vias use a local shape.
TClearanceTable ClearanceTable;
TClearanceShape ScratchShape;
TClearanceShape LastConflictShape;

namespace {

// A rule of 10 gives 9, while 1, 0 and negative rules all give 0, so growth can never shrink an
// outline.
TCoord RuleLessOne(TCoord Rule)
{
    return Rule > 1 ? Rule - 1 : 0;
}

// Stores the bounds as given: the caller must pass them in order and with the clearance already
// added, since the box tests read them directly.
void SetBox(TClearanceShape& S, double XMin, double YMin, double XMax, double YMax)
{
    S.XMin = XMin, S.YMin = YMin, S.XMax = XMax, S.YMax = YMax;
}

void SetCircle(TClearanceShape& S, double X, double Y, double Radius)
{
    S.Kind = sk_Circle;
    S.Radius = Radius;
    S.X1 = X, S.Y1 = Y;
    SetBox(S, X - Radius, Y - Radius, X + Radius, Y + Radius);
}

// A segment is a centre line with round ends: every point within Radius of the line belongs to it.
// The box therefore extends by Radius past the outermost end points, whichever way the line runs.
void SetSegment(TClearanceShape& S, double X1, double Y1, double X2, double Y2, double Radius)
{
    S.Kind = sk_Segment;
    S.Radius = Radius;
    S.X1 = X1, S.Y1 = Y1, S.X2 = X2, S.Y2 = Y2;
    SetBox(
        S, std::min(X1, X2) - Radius, std::min(Y1, Y2) - Radius, std::max(X1, X2) + Radius, std::max(Y1, Y2) + Radius);
}

// Must run before a clearance is applied to the corners. With X1 = 100, X2 = 0 and a clearance of
// 9, growing unordered corners would give 91 and 9, a smaller box instead of a larger one.
void OrderFill(TFill* Fill)
{
    if (Fill->X1 > Fill->X2)
        std::swap(Fill->X1, Fill->X2);
    if (Fill->Y1 > Fill->Y2)
        std::swap(Fill->Y1, Fill->Y2);
}

// Whether the primitive's pre-test box (any corner order) overlaps the shape's box.
bool PreTest(const TClearanceShape& S, double X1, double Y1, double X2, double Y2)
{
    return BoxesOverlap(
        std::min(X1, X2), std::min(Y1, Y2), std::max(X1, X2), std::max(Y1, Y2), S.XMin, S.YMin, S.XMax, S.YMax);
}

} // namespace

// Fills a fresh table and assigns it whole, so an absent rules or placement record leaves its
// entries at 0 rather than at their former values. The component entry follows the smaller of its
// two settings: 20 and 10 give 9.
void LoadClearanceRules()
{
    const TDesignRules* Rules = GetDesignRules();
    const TPlacementSetup* Placement = GetPlacementSetup();
    TClearanceTable T;
    if (Placement)
        T.ComponentClearance
            = RuleLessOne(std::min(Placement->LargeComponentClearance, Placement->SmallComponentClearance));
    if (Rules) {
        T.ArcClearance = RuleLessOne(Rules->ArcClearance);
        T.FillClearance = RuleLessOne(Rules->FillClearance);
        T.PadClearance = RuleLessOne(Rules->PadClearance);
        T.TrackClearance = RuleLessOne(Rules->TrackClearance);
        T.TextClearance = RuleLessOne(Rules->TextClearance);
        T.ViaClearance = RuleLessOne(Rules->ViaClearance);
    }
    ClearanceTable = T;
}

void ZeroClearanceRules()
{
    ClearanceTable = TClearanceTable {};
}

bool LayersMeet(int LayerA, int LayerB)
{
    return LayerA == LayerB || LayerA == KeepOutLayer || LayerA == MultiLayer || LayerB == KeepOutLayer
        || LayerB == MultiLayer;
}

bool IsPadStackUniform(const TPad* Pad)
{
    return Pad->TopShape == Pad->MidShape && Pad->MidShape == Pad->BottomShape && Pad->TopXSize == Pad->MidXSize
        && Pad->MidXSize == Pad->BottomXSize && Pad->TopYSize == Pad->MidYSize && Pad->MidYSize == Pad->BottomYSize;
}

void BuildPadShape(const TPad* Pad, TClearanceShape& Shape, int Layer)
{
    // Callers reuse one shape for several layers, and the kinds fill different fields; without the
    // reset, corners of a rectangle on one layer would linger in a circle on the next.
    Shape = TClearanceShape {};
    std::int16_t Code = GetPadShapeOnLayer(Pad, Layer);
    Shape.Kind = Code;
    Shape.Layer = static_cast<std::uint8_t>(Layer);
    Shape.SubNet = Pad->Group;
    const double XE = GetPadXExtentOnLayer(Pad, Layer);
    const double YE = GetPadYExtentOnLayer(Pad, Layer);
    const double C = ClearanceTable.PadClearance;
    // Octagons and virtual pads take the round outline. The Kind stored above is then replaced by
    // circle or segment.
    if (Code == ShapeOctagon || Code == ShapeVirtual)
        Code = ShapeRound;
    // For any other code the shape keeps that code as its Kind, with layer and net number set but
    // default coordinates and box.
    if (Code != ShapeRound && Code != ShapeRectangle)
        return;
    const double X = Pad->X, Y = Pad->Y;
    const double R = Pad->Rotation;
    const bool Straight = R == 0 || R == 180;
    // At quarter turns the outline stays parallel to the axes, so swapping the extents is enough
    // and no trigonometry is needed. The comparison is exact: any other angle takes the general
    // path below.
    if (Straight || R == 90 || R == 270) {
        const double SX = Straight ? XE : YE, SY = Straight ? YE : XE;
        if (Code == ShapeRectangle) {
            // The corners stay on the bare copper and the clearance goes into Radius; only the box
            // is grown here.
            Shape.Kind = sk_ClearedRectangle;
            Shape.Radius = C;
            Shape.X1 = X - SX * 0.5, Shape.Y1 = Y - SY * 0.5;
            Shape.X2 = X + SX * 0.5, Shape.Y2 = Y + SY * 0.5;
            SetBox(Shape, Shape.X1 - C, Shape.Y1 - C, Shape.X2 + C, Shape.Y2 + C);
        } else if (SX == SY)
            SetCircle(Shape, X, Y, SX * 0.5 + C);
        else if (SX > SY) {
            // A round pad of 60 by 40 with clearance 9 gets D = 10 and radius 29. The segment then
            // reaches 10 + 29 = 39 from the centre along X, which is half the length plus the
            // clearance.
            const double D = (SX - SY) * 0.5;
            SetSegment(Shape, X - D, Y, X + D, Y, SY * 0.5 + C);
        } else {
            const double D = (SY - SX) * 0.5;
            SetSegment(Shape, X, Y - D, X, Y + D, SX * 0.5 + C);
        }
        return;
    }
    if (Code == ShapeRectangle) {
        // The corner functions receive the clearance as a margin, so the box below is taken from
        // the returned corners without adding it again.
        const TCoord M = static_cast<TCoord>(C);
        Shape.Kind = sk_Quad;
        Shape.Radius = C;
        Shape.X1 = GetPadCorner1X(Pad, Layer, M), Shape.Y1 = GetPadCorner1Y(Pad, Layer, M);
        Shape.X2 = GetPadCorner2X(Pad, Layer, M), Shape.Y2 = GetPadCorner2Y(Pad, Layer, M);
        Shape.X3 = GetPadCorner3X(Pad, Layer, M), Shape.Y3 = GetPadCorner3Y(Pad, Layer, M);
        Shape.X4 = GetPadCorner4X(Pad, Layer, M), Shape.Y4 = GetPadCorner4Y(Pad, Layer, M);
        SetBox(Shape, std::min({ Shape.X1, Shape.X2, Shape.X3, Shape.X4 }),
            std::min({ Shape.Y1, Shape.Y2, Shape.Y3, Shape.Y4 }), std::max({ Shape.X1, Shape.X2, Shape.X3, Shape.X4 }),
            std::max({ Shape.Y1, Shape.Y2, Shape.Y3, Shape.Y4 }));
    } else if (XE == YE)
        SetCircle(Shape, X, Y, XE * 0.5 + C);
    else
        SetSegment(Shape, GetPadAxisStartX(Pad, Layer), GetPadAxisStartY(Pad, Layer), GetPadAxisEndX(Pad, Layer),
            GetPadAxisEndY(Pad, Layer), GetPadAxisWidth(Pad, Layer) * 0.5 + C);
}

// The layer is set to the multi-layer even for a blind via. Callers that must tell the difference,
// such as ForEachViaShape and ViaOverlapsShape, overwrite Layer afterwards.
void BuildViaShape(const TVia* Via, TClearanceShape& Shape)
{
    Shape = TClearanceShape {};
    Shape.Layer = MultiLayer;
    Shape.SubNet = Via->Group;
    SetCircle(Shape, Via->X, Via->Y, Via->Diameter * 0.5 + ClearanceTable.ViaClearance);
}

// A uniform stack falls through to the single build at the end, with the multi-layer itself as the
// layer. Otherwise the walk ends at the first layer for which Visit answers true, and later layers
// are not built.
bool ForEachPadShape(const TPad* Pad, TFunctionRef<bool(TClearanceShape&)> Visit)
{
    TClearanceShape S;
    if (Pad->Layer == MultiLayer && !IsPadStackUniform(Pad)) {
        for (int L = FirstLayer; L <= LastSignalLayer; ++L) {
            BuildPadShape(Pad, S, L);
            if (Visit(S))
                return true;
        }
        return false;
    }
    BuildPadShape(Pad, S, Pad->Layer);
    return Visit(S);
}

bool ForEachViaShape(const TVia* Via, TFunctionRef<bool(TClearanceShape&)> Visit)
{
    TClearanceShape S;
    BuildViaShape(Via, S);
    if (!IsViaBlind(Via))
        return Visit(S);
    // The circle is the same at both ends of the via, so it is built once and only Layer changes
    // between the two visits.
    S.Layer = static_cast<std::uint8_t>(GetViaStartLayer(Via));
    if (Visit(S))
        return true;
    S.Layer = static_cast<std::uint8_t>(GetViaEndLayer(Via));
    return Visit(S);
}

void BuildTrackShape(const TTrack* Track, TClearanceShape& Shape)
{
    Shape = TClearanceShape {};
    Shape.Layer = static_cast<std::uint8_t>(Track->Layer);
    Shape.SubNet = Track->Group;
    // Halving in floating point keeps the half unit of odd widths: width 11 with clearance 9 gives
    // a radius of 14.5.
    SetSegment(Shape, Track->X1, Track->Y1, Track->X2, Track->Y2, Track->Width * 0.5 + ClearanceTable.TrackClearance);
}

void BuildArcShape(const TArc* Arc, TClearanceShape& Shape)
{
    Shape = TClearanceShape {};
    Shape.Kind = sk_Arc;
    Shape.Layer = static_cast<std::uint8_t>(Arc->Layer);
    Shape.SubNet = Arc->Group;
    Shape.Radius = Arc->Radius;
    Shape.X1 = Arc->CenterX, Shape.Y1 = Arc->CenterY;
    // For an arc X2 and Y2 hold the start and end angles, not a point, and Radius is that of the
    // centre line. The clearance goes into HalfWidth, so code that handles shapes in general must
    // check Kind before it reads these fields.
    Shape.X2 = Arc->StartAngle, Shape.Y2 = Arc->EndAngle;
    Shape.HalfWidth = Arc->Width * 0.5 + ClearanceTable.ArcClearance;
    double XMin, YMin, XMax, YMax;
    ArcBounds(Arc->CenterX, Arc->CenterY, Arc->Radius, Arc->StartAngle, Arc->EndAngle, XMin, YMin, XMax, YMax);
    const double H = Shape.HalfWidth;
    SetBox(Shape, XMin - H, YMin - H, XMax + H, YMax + H);
}

// Grows the corners themselves, so the result is a plain larger rectangle with square corners. A
// fill from 0 to 100 with clearance 9 becomes -9 to 109.
void BuildFillShape(TFill* Fill, TClearanceShape& Shape)
{
    OrderFill(Fill);
    Shape = TClearanceShape {};
    Shape.Kind = sk_Rectangle;
    Shape.Layer = static_cast<std::uint8_t>(Fill->Layer);
    Shape.SubNet = Fill->Group;
    const double C = ClearanceTable.FillClearance;
    Shape.X1 = Fill->X1 - C, Shape.Y1 = Fill->Y1 - C, Shape.X2 = Fill->X2 + C, Shape.Y2 = Fill->Y2 + C;
    SetBox(Shape, Shape.X1, Shape.Y1, Shape.X2, Shape.Y2);
}

// Keeps the corners on the copper and carries the clearance in Radius. The same fill stays 0 to
// 100 with Radius 9, while its box is -9 to 109 as in BuildFillShape.
void BuildFillClearedShape(TFill* Fill, TClearanceShape& Shape)
{
    OrderFill(Fill);
    Shape = TClearanceShape {};
    Shape.Kind = sk_ClearedRectangle;
    Shape.Layer = static_cast<std::uint8_t>(Fill->Layer);
    Shape.SubNet = Fill->Group;
    const double C = ClearanceTable.FillClearance;
    Shape.Radius = C;
    Shape.X1 = Fill->X1, Shape.Y1 = Fill->Y1, Shape.X2 = Fill->X2, Shape.Y2 = Fill->Y2;
    SetBox(Shape, Shape.X1 - C, Shape.Y1 - C, Shape.X2 + C, Shape.Y2 + C);
}

// Unlike the fill builders this one does not order the corners, so it relies on X1 and Y1 being
// the lower ones; otherwise the clearance would shrink the rectangle.
void BuildStringShape(const TStringPrim* Str, TClearanceShape& Shape)
{
    Shape = TClearanceShape {};
    Shape.Kind = sk_Rectangle;
    Shape.Layer = static_cast<std::uint8_t>(Str->Layer);
    Shape.SubNet = Str->Group;
    const double C = ClearanceTable.TextClearance;
    Shape.X1 = Str->X1 - C, Shape.Y1 = Str->Y1 - C, Shape.X2 = Str->X2 + C, Shape.Y2 = Str->Y2 + C;
    SetBox(Shape, Shape.X1, Shape.Y1, Shape.X2, Shape.Y2);
}

void GetComponentCopperBox(const TComponent* C, TCoord& X1, TCoord& Y1, TCoord& X2, TCoord& Y2)
{
    // Starting from the stored box, whose corners may come in any order, means the result is never
    // smaller than it, and a component with empty lists gets just that box. No clearance is added
    // here.
    X1 = std::min(C->X1, C->X2), Y1 = std::min(C->Y1, C->Y2), X2 = std::max(C->X1, C->X2), Y2 = std::max(C->Y1, C->Y2);
    const auto Add = [&](TCoord A1, TCoord B1, TCoord A2, TCoord B2) {
        X1 = std::min(X1, A1), Y1 = std::min(Y1, B1), X2 = std::max(X2, A2), Y2 = std::max(Y2, B2);
    };
    TCoord A1, B1, A2, B2;
    for (const TPad* P = C->PadList; P; P = static_cast<const TPad*>(P->Next))
        GetPadRectangle(P, A1, B1, A2, B2), Add(A1, B1, A2, B2);
    for (const TTrack* T = C->TrackList; T; T = static_cast<const TTrack*>(T->Next))
        GetTrackRectangle(T, A1, B1, A2, B2), Add(A1, B1, A2, B2);
    for (const TFill* F = C->FillList; F; F = static_cast<const TFill*>(F->Next))
        GetFillRectangle(F, A1, B1, A2, B2), Add(A1, B1, A2, B2);
    for (const TVia* V = C->ViaList; V; V = static_cast<const TVia*>(V->Next))
        GetViaRectangle(V, A1, B1, A2, B2), Add(A1, B1, A2, B2);
    for (const TArc* A = C->ArcList; A; A = static_cast<const TArc*>(A->Next))
        GetArcRectangle(A, A1, B1, A2, B2), Add(A1, B1, A2, B2);
    for (const TStringPrim* S = C->StringList; S; S = static_cast<const TStringPrim*>(S->Next))
        GetStringRectangle(S, A1, B1, A2, B2), Add(A1, B1, A2, B2);
}

// Shape comes by value, here and in the other overlap tests, so a caller may pass one of the
// shared shapes even though the test overwrites it.
bool PadOverlapsShape(const TPad* Pad, TClearanceShape Shape)
{
    // LayersMeet would let a keep-out shape through, so it is refused separately: such a shape
    // never overlaps a pad.
    if (!LayersMeet(Shape.Layer, Pad->Layer) || Shape.Layer == KeepOutLayer)
        return false;
    const double C = ClearanceTable.PadClearance;
    double HX, HY;
    if (Shape.Layer == MultiLayer)
        HX = GetPadXExtent(Pad) * 0.5 + C, HY = GetPadYExtent(Pad) * 0.5 + C;
    else
        HX = GetPadXExtentOnLayer(Pad, Shape.Layer) * 0.5 + C, HY = GetPadYExtentOnLayer(Pad, Shape.Layer) * 0.5 + C;
    // The pad may be turned, and a corner then reaches at most about 1.42 times the larger half
    // extent from the centre. Twice that extent covers every angle: half extents 39 and 29 give M
    // = 78, while the corner lies about 49 away.
    const double M = 2 * std::max(HX, HY);
    if (!PreTest(Shape, Pad->X - M, Pad->Y - M, Pad->X + M, Pad->Y + M))
        return false;
    TClearanceShape Own;
    const auto Touches = [&](int Layer) {
        BuildPadShape(Pad, Own, Layer);
        if (!ShapesTouch(Shape, Own))
            return false;
        // Written only on a hit, and with the layer that hit. FloodPad copies it into
        // PadStopShapes right after a successful test, so a failed test must leave it alone.
        LastConflictShape = Own;
        return true;
    };
    if (Pad->Layer == MultiLayer && !IsPadStackUniform(Pad)) {
        // With differing layers, a shape on one layer is compared only with the pad's outline
        // there. A multi-layer shape tries each signal layer in rising order and stops at the
        // first touch.
        if (Shape.Layer != MultiLayer)
            return Touches(Shape.Layer);
        for (int L = FirstLayer; L <= LastSignalLayer; ++L)
            if (Touches(L))
                return true;
        return false;
    }
    return Touches(Pad->Layer);
}

bool ViaOverlapsShape(const TVia* Via, TClearanceShape Shape)
{
    const double R = Via->Diameter * 0.5 + ClearanceTable.ViaClearance;
    if (!PreTest(Shape, Via->X - R, Via->Y - R, Via->X + R, Via->Y + R))
        return false;
    // The span is compared by layer number and includes both ends: a via from 1 to 4 admits a
    // shape on 3 and refuses one on 6. This needs the start number not to exceed the end number.
    if (Shape.Layer != KeepOutLayer && Shape.Layer != MultiLayer
        && (Shape.Layer < GetViaStartLayer(Via) || Shape.Layer > GetViaEndLayer(Via)))
        return false;
    TClearanceShape Own;
    BuildViaShape(Via, Own);
    if (!IsViaBlind(Via))
        return ShapesTouch(Shape, Own);
    Own.Layer = static_cast<std::uint8_t>(GetViaStartLayer(Via));
    if (ShapesTouch(Shape, Own))
        return true;
    Own.Layer = static_cast<std::uint8_t>(GetViaEndLayer(Via));
    return ShapesTouch(Shape, Own);
}

bool TrackOverlapsShape(const TTrack* Track, TClearanceShape Shape)
{
    if (!LayersMeet(Shape.Layer, Track->Layer))
        return false;
    const double R = Track->Width * 0.5 + ClearanceTable.TrackClearance;
    const double XL = std::min(Track->X1, Track->X2), XH = std::max(Track->X1, Track->X2);
    const double YL = std::min(Track->Y1, Track->Y2), YH = std::max(Track->Y1, Track->Y2);
    // The comparisons are strict, so boxes that only share an edge go on to the exact test.
    if (XL - R > Shape.XMax || XH + R < Shape.XMin || YL - R > Shape.YMax || YH + R < Shape.YMin)
        return false;
    BuildTrackShape(Track, ScratchShape);
    return ShapesTouch(Shape, ScratchShape);
}

bool ArcOverlapsShape(const TArc* Arc, TClearanceShape Shape)
{
    if (!LayersMeet(Shape.Layer, Arc->Layer))
        return false;
    // The box of the full circle is used here because it needs no angle work. A shape beside the
    // open part of the arc can pass it and is settled by ShapesTouch.
    const double R = Arc->Radius + Arc->Width * 0.5 + ClearanceTable.ArcClearance;
    if (!PreTest(Shape, Arc->CenterX - R, Arc->CenterY - R, Arc->CenterX + R, Arc->CenterY + R))
        return false;
    BuildArcShape(Arc, ScratchShape);
    return ShapesTouch(Shape, ScratchShape);
}

bool FillOverlapsShape(TFill* Fill, TClearanceShape Shape)
{
    if (!LayersMeet(Shape.Layer, Fill->Layer))
        return false;
    const double C = ClearanceTable.FillClearance;
    // The record may still be unordered at this point. Its corners are put in order only when the
    // box test passes and the builder runs.
    const double XL = std::min(Fill->X1, Fill->X2), XH = std::max(Fill->X1, Fill->X2);
    const double YL = std::min(Fill->Y1, Fill->Y2), YH = std::max(Fill->Y1, Fill->Y2);
    if (!PreTest(Shape, XL - C, YL - C, XH + C, YH + C))
        return false;
    BuildFillClearedShape(Fill, ScratchShape);
    return ShapesTouch(Shape, ScratchShape);
}

bool StringOverlapsShape(const TStringPrim* Str, TClearanceShape Shape)
{
    // Narrower than LayersMeet: only the shape's keep-out or multi-layer opens the test, not the
    // string's. A string on the multi-layer is therefore not met by a shape on a single signal
    // layer.
    if (Shape.Layer != Str->Layer && Shape.Layer != KeepOutLayer && Shape.Layer != MultiLayer)
        return false;
    if (!PreTest(Shape, Str->X1, Str->Y1, Str->X2, Str->Y2))
        return false;
    BuildStringShape(Str, ScratchShape);
    return ShapesTouch(Shape, ScratchShape);
}
