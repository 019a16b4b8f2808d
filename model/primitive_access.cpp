// Accessors that interpret or normalise board records: pad and via geometry, layer pairs, texts, angles and
// connections.
#include "model/primitive_access.h"

#include "model/containers.h"
#include "model/factory.h"
#include "model/model_hooks.h"
#include "model/undo_journal.h"
#include "services/rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

bool ReduceArcAngle(double& Angle)
{
    // NaN and infinity are refused with Angle untouched, so the setters keep the old angle.
    if (!std::isfinite(Angle))
        return false;
    // fmod keeps the results of repeated subtraction (360 stays 360, -360 gives 0) at any magnitude.
    if (Angle > 360.0) {
        double R = std::fmod(Angle, 360.0);
        // 450 becomes 90, while 720 leaves no remainder and becomes 360: a full turn stays
        // distinct from 0.
        Angle = R == 0.0 ? 360.0 : R;
    } else if (Angle < 0.0) {
        double R = std::fmod(Angle, 360.0);
        // -90 becomes 270 and -720 becomes 0.
        Angle = R < 0.0 ? R + 360.0 : 0.0;
        if (Angle >= 360.0) // a tiny negative remainder rounds up to 360 in the addition
            Angle = 0.0;
    }
    return true;
}

std::int32_t CountList(const TRecordLinks* Head)
{
    std::int32_t Count = 0;
    for (; Head; Head = Head->Next)
        ++Count;
    return Count;
}

void SetTrackPlacedMark(TTrack* T)
{
    SetTrackPlacedMark(T, 1);
}
void ClearTrackPlacedMark(TTrack* T)
{
    SetTrackPlacedMark(T, 0);
}
void SetViaPlacedMark(TVia* V)
{
    SetViaPlacedMark(V, 1);
}
void ClearViaPlacedMark(TVia* V)
{
    SetViaPlacedMark(V, 0);
}

// Codes 1 to 8 name the neighbouring layers 2 * Code - 1 and 2 * Code: code 3 is layers 5 and 6.
// Any other code, 0 included, spans the whole stack from 1 to 16.
TLayer GetPairStartLayer(int Code)
{
    return Code >= 1 && Code <= 8 ? static_cast<TLayer>(2 * Code - 1) : 1;
}
TLayer GetPairEndLayer(int Code)
{
    return Code >= 1 && Code <= 8 ? static_cast<TLayer>(2 * Code) : 16;
}
TLayer GetViaStartLayer(const TVia* V)
{
    return V ? GetPairStartLayer(V->LayerPair) : 1;
}
TLayer GetViaEndLayer(const TVia* V)
{
    return V ? GetPairEndLayer(V->LayerPair) : 16;
}

// Tells whether Layer is one of the two layers a paired via joins. A via with code 0 matches
// MultiLayer alone, so it answers false even for layers 1 and 16, although GetViaStartLayer and
// GetViaEndLayer report those for it.
bool IsLayerInViaPair(const TVia* V, int Layer)
{
    if (!V)
        return false;
    if (Layer == MultiLayer)
        return true;
    return V->LayerPair != 0 && (Layer == GetViaStartLayer(V) || Layer == GetViaEndLayer(V));
}

void SetViaLayerPairFromLayer(TVia* V, int Layer)
{
    // The inverse of GetPairStartLayer and GetPairEndLayer: layers 5 and 6 both give (Layer + 1) /
    // 2 = 3. A layer that is not a signal layer gives 0.
    if (V)
        V->LayerPair = IsSignalLayer(Layer) ? static_cast<TLayerPairCode>((Layer + 1) / 2) : 0;
}

void SetViaLayerPairFromLayers(TVia* V, int Layer1, int Layer2)
{
    if (!V)
        return;
    int Smaller = std::min(Layer1, Layer2);
    // Neighbours form a pair only when the smaller is odd: 5 and 6 give code 3 in either order,
    // but 6 and 7 straddle two pairs and give 0. Layers 17 and 18 pass this test and still end at
    // 0, because SetViaLayerPairFromLayer accepts signal layers only.
    if (std::abs(Layer1 - Layer2) == 1 && Smaller % 2 == 1)
        SetViaLayerPairFromLayer(V, Layer1);
    else
        V->LayerPair = 0;
}

void ClearViaLayerPair(TVia* V)
{
    if (V)
        V->LayerPair = 0;
}

// The diameter counts only on copper between the via's two end layers, and a solder mask opening
// exists only on a side the via reaches. A via with code 1 (layers 1 and 2) has a top opening but
// none at the bottom; one with code 3 has neither. Zero means nothing on that layer.
TCoord GetViaSizeOnLayer(const TVia* V, int Layer)
{
    if (!V)
        return 0;
    if (Layer == MultiLayer || (IsSignalLayer(Layer) && Layer >= GetViaStartLayer(V) && Layer <= GetViaEndLayer(V)))
        return V->Diameter;
    if (Layer == TopSolderLayer && GetViaStartLayer(V) == TopLayer)
        return GrownSize(V->Diameter, V->SolderMaskExpansion);
    if (Layer == BottomSolderLayer && GetViaEndLayer(V) == BottomLayer)
        return GrownSize(V->Diameter, V->SolderMaskExpansion);
    // A plane is cleared around the hole, not the diameter, so a via without a hole has nothing
    // there.
    if (Layer >= FirstPlaneLayer && Layer <= LastPlaneLayer)
        return V->HoleSize == 0 ? 0 : GrownSize(V->HoleSize, V->PlaneClearance);
    if (Layer == DrillGuideLayer || Layer == DrillDrawingLayer)
        return V->HoleSize;
    return 0;
}

void NotifyViaChanged(TVia*) { }
void NotifyPadChanged(TPad*) { }

void SetPadTopShape(TPad* P, std::int16_t Shape)
{
    if (P)
        P->TopShape = Shape;
}
void SetPadMidShape(TPad* P, std::int16_t Shape)
{
    if (P)
        P->MidShape = Shape;
}
void SetPadBottomShape(TPad* P, std::int16_t Shape)
{
    if (P)
        P->BottomShape = Shape;
}

void SetPadRotation(TPad* P, double Angle)
{
    if (!P || !ReduceArcAngle(Angle))
        return;
    // ReduceArcAngle lets 360 stand for the sake of arcs; a pad stores it as 0 so that an unturned
    // pad has one form. An angle of 720 is reduced to 360 and stored as 0.
    P->Rotation = Angle == 360.0 ? 0.0 : Angle;
}

std::string GetPadDesignator(const TPad* P)
{
    return P ? P->Designator : std::string();
}

void SetPadDesignator(TPad* P, const std::string& Text)
{
    // Longer text is cut to PadDesignatorMax characters, not refused.
    if (P)
        P->Designator = Text.substr(0, PadDesignatorMax);
}

void SetVirtualPadNode(TPad* P, TNode* Node)
{
    if (!P)
        return;
    // The pad gives up its designator when it takes a node. GetVirtualPadNode hands the node back
    // only while IsPadVirtual holds for the pad.
    P->Designator.clear();
    P->VirtualNode = Node;
}

TNode* GetVirtualPadNode(const TPad* P)
{
    return IsPadVirtual(P) ? P->VirtualNode : nullptr;
}

namespace {

struct TPadLayerSize {
    TCoord Size; // 0 where the pad has nothing on the layer
    std::int16_t Shape;
};

// One selection drives the X size, the Y size and the shape, so the three always agree.
TPadLayerSize PadOnLayer(const TPad* P, int L, bool YSize)
{
    if (!P)
        return { 0, ShapeRound };
    const TCoord Top = YSize ? P->TopYSize : P->TopXSize;
    const TCoord Mid = YSize ? P->MidYSize : P->MidXSize;
    const TCoord Bottom = YSize ? P->BottomYSize : P->BottomXSize;
    const int Own = P->Layer;
    auto None = TPadLayerSize { 0, ShapeRound };
    // A keep-out pad counts on each signal layer with its middle size. This must come before the
    // switch, whose cases for 1 to 16 would find nothing for it.
    if (Own == KeepOutLayer && IsSignalLayer(L))
        return { Mid, P->MidShape };
    switch (L) {
    case 1:
        return Own == 1 || Own == MultiLayer ? TPadLayerSize { Top, P->TopShape } : None;
    case 16:
        return Own == 16 || Own == MultiLayer ? TPadLayerSize { Bottom, P->BottomShape } : None;
    case 17:
        return Own == 17 ? TPadLayerSize { Top, P->TopShape } : None;
    case 18:
        return Own == 18 ? TPadLayerSize { Bottom, P->BottomShape } : None;
    case 19:
        // Paste belongs to pads on the outer layer itself or on the paste layer: unlike the solder
        // mask cases below, a MultiLayer pad gets none.
        return Own == 1 || Own == 19 ? TPadLayerSize { GrownSize(Top, P->PasteMaskExpansion), P->TopShape } : None;
    case 20:
        return Own == 16 || Own == 20 ? TPadLayerSize { GrownSize(Bottom, P->PasteMaskExpansion), P->BottomShape }
                                      : None;
    case 21:
        return Own == 1 || Own == 21 || Own == MultiLayer
            ? TPadLayerSize { GrownSize(Top, P->SolderMaskExpansion), P->TopShape }
            : None;
    case 22:
        return Own == 16 || Own == 22 || Own == MultiLayer
            ? TPadLayerSize { GrownSize(Bottom, P->SolderMaskExpansion), P->BottomShape }
            : None;
    case 23:
    case 24:
    case 25:
    case 26: {
        // A pad placed on the plane layer itself uses its own middle size; pads from other layers
        // reach the plane only through their hole.
        if (Own == L)
            return { GrownSize(Mid, P->PlaneClearance), P->MidShape };
        if (P->HoleSize == 0)
            return None;
        // PlaneConnection packs a plane number and a style in steps of three. Layer 24 is plane 2,
        // so code 4 gives ShapeRelief there and code 5 gives nothing, while both leave ShapeRound
        // on the other three planes. Code 0 is ShapeRound on all four, and a code above 12 gives
        // nothing on any of them.
        const int Plane = L - 22;
        const int Code = P->PlaneConnection;
        if (Code > 12 || Code == 3 * (Plane - 1) + 2)
            return None;
        const std::int16_t Shape = Code == 3 * (Plane - 1) + 1 ? ShapeRelief : ShapeRound;
        return { GrownSize(P->HoleSize, P->PlaneClearance), Shape };
    }
    case 27:
    case 33:
        // The drill layers show the hole of a pad from elsewhere, but the middle size of a pad
        // that lies on that drill layer.
        return Own == L ? TPadLayerSize { Mid, P->MidShape } : TPadLayerSize { P->HoleSize, P->MidShape };
    case 28:
    case 29:
    case 30:
    case 31:
    case 32:
    case 34:
        return Own == L ? TPadLayerSize { Mid, P->MidShape } : None;
    default:
        // Inner copper uses the middle size. Layer numbers outside 1 to 34 also arrive here and
        // get nothing.
        if (L >= 2 && L <= 15)
            return Own == L || Own == MultiLayer ? TPadLayerSize { Mid, P->MidShape } : None;
        return None;
    }
}

} // namespace

TCoord GetPadXSizeOnLayer(const TPad* P, int Layer)
{
    return PadOnLayer(P, Layer, false).Size;
}
TCoord GetPadYSizeOnLayer(const TPad* P, int Layer)
{
    return PadOnLayer(P, Layer, true).Size;
}

std::int16_t GetPadShapeOnLayer(const TPad* P, int Layer)
{
    TPadLayerSize S = PadOnLayer(P, Layer, false);
    // The X size alone decides whether the pad is present. Where it is zero the shape is reported
    // as ShapeRound, even on a drill layer, where PadOnLayer hands out MidShape for a pad without
    // a hole.
    return S.Size == 0 ? ShapeRound : S.Shape;
}

TCoord GetPadXSizeOnOwnLayer(const TPad* P)
{
    return P ? GetPadXSizeOnLayer(P, P->Layer) : 0;
}
TCoord GetPadYSizeOnOwnLayer(const TPad* P)
{
    return P ? GetPadYSizeOnLayer(P, P->Layer) : 0;
}
std::int16_t GetPadShapeOnOwnLayer(const TPad* P)
{
    return P ? GetPadShapeOnLayer(P, P->Layer) : ShapeRound;
}

// The extent is never below the hole size, even on a layer where the pad has no size: a 300,000
// unit hole (30 mil) still takes 300,000 there.
TCoord GetPadXExtentOnLayer(const TPad* P, int Layer)
{
    return P ? std::max(GetPadXSizeOnLayer(P, Layer), P->HoleSize) : 0;
}
TCoord GetPadYExtentOnLayer(const TPad* P, int Layer)
{
    return P ? std::max(GetPadYSizeOnLayer(P, Layer), P->HoleSize) : 0;
}

namespace {

enum class TSidePick { Smallest, Largest };

// Gives the stored size for the side the pad lies on, without the mask and clearance growth that
// PadOnLayer applies. Pick matters only for MultiLayer pads: with 600,000 top, 500,000 middle and
// 700,000 bottom, Smallest gives 500,000 and Largest 700,000. P must not be null; the callers
// check it.
TCoord SizeOnOwnSide(const TPad* P, bool YSize, TSidePick Pick)
{
    const TCoord Top = YSize ? P->TopYSize : P->TopXSize;
    const TCoord Mid = YSize ? P->MidYSize : P->MidXSize;
    const TCoord Bottom = YSize ? P->BottomYSize : P->BottomXSize;
    switch (P->Layer) {
    case 1:
    case 17:
    case 19:
    case 21:
        return Top;
    case 16:
    case 18:
    case 20:
    case 22:
        return Bottom;
    case MultiLayer:
        return Pick == TSidePick::Smallest ? std::min({ Top, Mid, Bottom }) : std::max({ Top, Mid, Bottom });
    default:
        return Mid;
    }
}

} // namespace

TCoord GetPadXSizeOnOwnSide(const TPad* P)
{
    return P ? SizeOnOwnSide(P, false, TSidePick::Smallest) : 0;
}
TCoord GetPadYSizeOnOwnSide(const TPad* P)
{
    return P ? SizeOnOwnSide(P, true, TSidePick::Smallest) : 0;
}
// Takes the largest of the sizes, where GetPadXSizeOnOwnSide takes the smallest, so the result
// covers the pad on each of its copper layers and its hole as well.
TCoord GetPadXExtent(const TPad* P)
{
    return P ? std::max(SizeOnOwnSide(P, false, TSidePick::Largest), P->HoleSize) : 0;
}
TCoord GetPadYExtent(const TPad* P)
{
    return P ? std::max(SizeOnOwnSide(P, true, TSidePick::Largest), P->HoleSize) : 0;
}

namespace {

constexpr double DegToRad = 0.017453292519943295;

struct TAxis {
    TCoord X1, Y1, X2, Y2;
};

// Gives the centre line that, drawn with round ends at GetPadAxisWidth, fills the pad's length. A
// 1,000,000 by 600,000 pad has halves of 500,000 and 300,000, so its ends lie 200,000 either side
// of the centre; 400,000 of line plus a width of 600,000 makes 1,000,000.
TAxis PadAxis(const TPad* P, int Layer)
{
    if (!P)
        return { 0, 0, 0, 0 };
    const TCoord Hx = GetPadXSizeOnLayer(P, Layer) / 2;
    const TCoord Hy = GetPadYSizeOnLayer(P, Layer) / 2;
    const double D = std::abs(double(Hx) - double(Hy));
    const double R = P->Rotation * DegToRad;
    // Equal sides, or no size at all on the layer, shrink the axis to the centre point.
    if (Hx == Hy)
        return { P->X, P->Y, P->X, P->Y };
    // The ends saturate: a damaged pad far out with a huge size must not overflow.
    const auto Add = [](TCoord A, TCoord B) { return SaturatingAdd(A, B); };
    if (Hx > Hy) {
        const TCoord Dx = Round(D * std::cos(R)), Dy = Round(D * std::sin(R));
        return { Add(P->X, -Dx), Add(P->Y, -Dy), Add(P->X, Dx), Add(P->Y, Dy) };
    }
    // The long side now runs along Y, so the angle is measured from that axis. At rotation 0 this
    // gives Dx = 0 and Dy = D: the axis starts above the centre and ends below it, seen with Y
    // pointing up.
    const double U = (90.0 - P->Rotation) * DegToRad;
    const TCoord Dx = Round(D * std::cos(U)), Dy = Round(D * std::sin(U));
    return { Add(P->X, -Dx), Add(P->Y, Dy), Add(P->X, Dx), Add(P->Y, -Dy) };
}

} // namespace

TCoord GetPadAxisStartX(const TPad* P, int Layer)
{
    return PadAxis(P, Layer).X1;
}
TCoord GetPadAxisStartY(const TPad* P, int Layer)
{
    return PadAxis(P, Layer).Y1;
}
TCoord GetPadAxisEndX(const TPad* P, int Layer)
{
    return PadAxis(P, Layer).X2;
}
TCoord GetPadAxisEndY(const TPad* P, int Layer)
{
    return PadAxis(P, Layer).Y2;
}
// Works the axis out once for all four values; the single getters each run PadAxis again.
void GetPadAxis(const TPad* P, int Layer, TCoord& X1, TCoord& Y1, TCoord& X2, TCoord& Y2)
{
    const TAxis A = PadAxis(P, Layer);
    X1 = A.X1;
    Y1 = A.Y1;
    X2 = A.X2;
    Y2 = A.Y2;
}
TCoord GetPadAxisWidth(const TPad* P, int Layer)
{
    return P ? std::min(GetPadXSizeOnLayer(P, Layer), GetPadYSizeOnLayer(P, Layer)) : 0;
}

namespace {

// R is half the pad's diagonal and A the angle between that diagonal and the height. T and U are
// the turned reference angles from which corners 1 and 3, and corners 2 and 4, are measured.
// Angles are in radians.
struct TCornerTerms {
    double R, A, T, U;
};

// Margin is added on both sides, so each dimension grows by twice its value. P must not be null;
// the corner getters check it first.
TCornerTerms CornerTerms(const TPad* P, int Layer, TCoord Margin)
{
    const double W = double(GetPadXSizeOnLayer(P, Layer)) + 2.0 * Margin;
    const double H = double(GetPadYSizeOnLayer(P, Layer)) + 2.0 * Margin;
    const double R = std::sqrt((W / 2) * (W / 2) + (H / 2) * (H / 2));
    // A pad without height would divide by zero; 90 degrees is the angle atan(W / H) approaches as
    // H shrinks to 0.
    const double A = H == 0.0 ? 90.0 * DegToRad : std::atan(W / H);
    return { R, A, -P->Rotation * DegToRad, (90.0 - P->Rotation) * DegToRad };
}

} // namespace

// The corners run round the pad. Unrotated and without margin, a 600,000 by 800,000 pad has R =
// 500,000, and corner 1 lies at X - 300,000, Y - 400,000; corner 2 at X - 300,000, Y + 400,000;
// corners 3 and 4 lie opposite corners 1 and 2.
TCoord GetPadCorner1X(const TPad* P, int Layer, TCoord Margin)
{
    if (!P)
        return 0;
    auto C = CornerTerms(P, Layer, Margin);
    // The offset is widened to 64 bits before the minus sign, because the lowest 32-bit value has
    // no 32-bit negative; SaturatingAdd then keeps the sum within a coordinate.
    return SaturatingAdd(P->X, -std::int64_t(Round(C.R * std::sin(C.T + C.A))));
}
TCoord GetPadCorner1Y(const TPad* P, int Layer, TCoord Margin)
{
    if (!P)
        return 0;
    auto C = CornerTerms(P, Layer, Margin);
    return SaturatingAdd(P->Y, -std::int64_t(Round(C.R * std::cos(C.T + C.A))));
}
TCoord GetPadCorner2X(const TPad* P, int Layer, TCoord Margin)
{
    if (!P)
        return 0;
    auto C = CornerTerms(P, Layer, Margin);
    return SaturatingAdd(P->X, -std::int64_t(Round(C.R * std::cos(C.U - C.A))));
}
TCoord GetPadCorner2Y(const TPad* P, int Layer, TCoord Margin)
{
    if (!P)
        return 0;
    auto C = CornerTerms(P, Layer, Margin);
    return SaturatingAdd(P->Y, std::int64_t(Round(C.R * std::sin(C.U - C.A))));
}
// Corner 3 uses the offsets of corner 1 with both signs reversed, which mirrors it through the
// pad's centre.
TCoord GetPadCorner3X(const TPad* P, int Layer, TCoord Margin)
{
    if (!P)
        return 0;
    auto C = CornerTerms(P, Layer, Margin);
    return SaturatingAdd(P->X, std::int64_t(Round(C.R * std::sin(C.T + C.A))));
}
TCoord GetPadCorner3Y(const TPad* P, int Layer, TCoord Margin)
{
    if (!P)
        return 0;
    auto C = CornerTerms(P, Layer, Margin);
    return SaturatingAdd(P->Y, std::int64_t(Round(C.R * std::cos(C.T + C.A))));
}
// Mirrors corner 2 through the centre in the same way.
TCoord GetPadCorner4X(const TPad* P, int Layer, TCoord Margin)
{
    if (!P)
        return 0;
    auto C = CornerTerms(P, Layer, Margin);
    return SaturatingAdd(P->X, std::int64_t(Round(C.R * std::cos(C.U - C.A))));
}
TCoord GetPadCorner4Y(const TPad* P, int Layer, TCoord Margin)
{
    if (!P)
        return 0;
    auto C = CornerTerms(P, Layer, Margin);
    return SaturatingAdd(P->Y, -std::int64_t(Round(C.R * std::sin(C.U - C.A))));
}

// Index 0 holds corner 1 and index 3 corner 4, with the same values the single getters give. A
// null pad fills both arrays with zeros.
void GetPadCorners(const TPad* P, int Layer, TCoord Margin, TCoord (&X)[4], TCoord (&Y)[4])
{
    if (!P) {
        std::fill(std::begin(X), std::end(X), 0);
        std::fill(std::begin(Y), std::end(Y), 0);
        return;
    }
    // One set of terms and each sine and cosine once; the corners pair up as opposite points.
    const auto C = CornerTerms(P, Layer, Margin);
    const std::int64_t S1 = Round(C.R * std::sin(C.T + C.A)), C1 = Round(C.R * std::cos(C.T + C.A));
    const std::int64_t C2 = Round(C.R * std::cos(C.U - C.A)), S2 = Round(C.R * std::sin(C.U - C.A));
    X[0] = SaturatingAdd(P->X, -S1);
    Y[0] = SaturatingAdd(P->Y, -C1);
    X[1] = SaturatingAdd(P->X, -C2);
    Y[1] = SaturatingAdd(P->Y, S2);
    X[2] = SaturatingAdd(P->X, S1);
    Y[2] = SaturatingAdd(P->Y, C1);
    X[3] = SaturatingAdd(P->X, C2);
    Y[3] = SaturatingAdd(P->Y, -S2);
}

void SetArcStartAngle(TArc* A, double Angle)
{
    // Only the angle is stored: StartX and StartY keep their old values until UpdateArcEndPoints
    // runs. An arc from 0 to 360 keeps its two distinct angles, as ReduceArcAngle does not fold
    // 360 to 0.
    if (A && ReduceArcAngle(Angle))
        A->StartAngle = Angle;
}

void SetArcEndAngle(TArc* A, double Angle)
{
    if (A && ReduceArcAngle(Angle))
        A->EndAngle = Angle;
}

// Recomputes the end points from centre, radius and angles, so it has to follow a change to any of
// them. With the centre at 0, 0, a radius of 1,000,000 and angles 0 and 90, the start is
// 1,000,000, 0 and the end 0, 1,000,000. The reduced angles are written back to the record.
void UpdateArcEndPoints(TArc* A)
{
    if (!A)
        return;
    // An angle that cannot be reduced (written whole into the record) is taken as 0.
    if (!ReduceArcAngle(A->StartAngle))
        A->StartAngle = 0.0;
    if (!ReduceArcAngle(A->EndAngle))
        A->EndAngle = 0.0;
    const double R = A->Radius;
    const double S = A->StartAngle * DegToRad, E = A->EndAngle * DegToRad;
    // The sum is formed in double and saturated last, so an arc near the edge of the coordinate
    // range stops at the limit instead of wrapping round.
    A->StartX = SaturateToInt32(double(A->CenterX) + Round(ToReal48(std::cos(S)) * R));
    A->StartY = SaturateToInt32(double(A->CenterY) + Round(ToReal48(std::sin(S)) * R));
    A->EndX = SaturateToInt32(double(A->CenterX) + Round(ToReal48(std::cos(E)) * R));
    A->EndY = SaturateToInt32(double(A->CenterY) + Round(ToReal48(std::sin(E)) * R));
}

void SetFillCorners(TFill* F, TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
{
    if (!F)
        return;
    // Any two opposite corners will do: 5, 9 and 2, 4 are stored as 2, 4 and 5, 9, which keeps X1
    // <= X2 and Y1 <= Y2.
    F->X1 = std::min(X1, X2);
    F->X2 = std::max(X1, X2);
    F->Y1 = std::min(Y1, Y2);
    F->Y2 = std::max(Y1, Y2);
}

void SetStringFont(TStringPrim* S, std::int16_t Font)
{
    if (S)
        S->Font = Font;
}

void SetStringRotation(TStringPrim* S, double Angle)
{
    // Unlike a pad, a string keeps 360 as it is; an angle that is not finite leaves the old
    // rotation.
    if (S && ReduceArcAngle(Angle))
        S->Rotation = Angle;
}

void ReadStringText(const TStringPrim* S, std::string& Text)
{
    Text = S ? S->Text : std::string();
}
std::string ReadStringText(const TStringPrim* S)
{
    return S ? S->Text : std::string();
}

void WriteStringText(TStringPrim* S, const std::string& Text)
{
    if (S)
        S->Text = Text.substr(0, StringTextMax);
}

void SetComponentLayer(TComponent* C, TLayer Layer)
{
    if (!C)
        return;
    // A component given an overlay layer is stored on the copper layer of the same side: 17
    // becomes 1 and 18 becomes 16. Other layers go in unchanged.
    if (Layer == TopOverlayLayer)
        Layer = TopLayer;
    else if (Layer == BottomOverlayLayer)
        Layer = BottomLayer;
    C->Layer = Layer;
}

void LockComponent(TComponent* C)
{
    // The field holds the opposite sense: 0 means locked.
    if (C)
        C->Unlocked = 0;
}
void UnlockComponent(TComponent* C)
{
    if (C)
        C->Unlocked = 1;
}
void ShowComponentDesignator(TComponent* C)
{
    SetComponentDesignatorShown(C, 1);
}
void HideComponentDesignator(TComponent* C)
{
    SetComponentDesignatorShown(C, 0);
}
void ShowComponentComment(TComponent* C)
{
    SetComponentCommentShown(C, 1);
}
void HideComponentComment(TComponent* C)
{
    SetComponentCommentShown(C, 0);
}

void GetComponentDesignator(const TComponent* C, std::string& Text)
{
    // At most 80 characters are returned. A component without a designator string gives empty
    // text, the same as a null component.
    Text = C && C->DesignatorString ? C->DesignatorString->Text.substr(0, 80) : std::string();
}

std::string GetComponentDesignator(const TComponent* C)
{
    std::string Text;
    GetComponentDesignator(C, Text);
    return Text;
}

std::string GetComponentPattern(const TComponent* C)
{
    return C ? C->Pattern : std::string();
}

void SetComponentPattern(TComponent* C, const std::string& Text)
{
    if (C)
        C->Pattern = Text.substr(0, PatternNameMax);
}

void SetComponentRotation(TComponent* C, double Angle)
{
    if (C && ReduceArcAngle(Angle))
        C->Rotation = Angle;
}

// The index is checked against the array size, not VertexCount, so slots past the outline can be
// read too. The -1 for a bad index is also a possible coordinate, so callers should check the
// index rather than the result.
TCoord GetPolygonVertexX(const TPolygon* P, int I)
{
    return P && I >= 0 && I < PolygonMaxVertices ? P->Vertices[static_cast<std::size_t>(I)].X : -1;
}
TCoord GetPolygonVertexY(const TPolygon* P, int I)
{
    return P && I >= 0 && I < PolygonMaxVertices ? P->Vertices[static_cast<std::size_t>(I)].Y : -1;
}
// Writes the one vertex and nothing else: VertexCount and the box X1 to Y2 stay as they were, and
// IsPointInPolygon rejects points by that box. An index outside the array is ignored.
void SetPolygonVertex(TPolygon* P, int I, TCoord X, TCoord Y)
{
    if (P && I >= 0 && I < PolygonMaxVertices)
        P->Vertices[static_cast<std::size_t>(I)] = { X, Y };
}

std::string GetNetName(const TNet* N)
{
    return N ? N->Name : std::string();
}

void SetNetName(TNet* N, const std::string& Text)
{
    if (N)
        N->Name = Text.substr(0, NetNameMax);
}

TColorRef GetNetColor(const TNet* N)
{
    // Without a net the colour of the ratsnest slot is used, which ModelLayerColor turns into
    // white when no colour hook is set.
    return N ? N->Color : ModelLayerColor(RatsnestSlot);
}

void SetNetConnectionsShown(TNet* N)
{
    for (TConnection* C = GetNetConnectionList(N); C; C = static_cast<TConnection*>(C->Next))
        SetConnectionShown(C);
}

void ClearNetConnectionsShown(TNet* N)
{
    for (TConnection* C = GetNetConnectionList(N); C; C = static_cast<TConnection*>(C->Next))
        ClearConnectionShown(C);
}

bool HasNetShownConnection(const TNet* N)
{
    for (const TConnection* C = GetNetConnectionList(N); C; C = static_cast<const TConnection*>(C->Next))
        if (IsConnectionShown(C))
            return true;
    return false;
}

TPad* GetNodeRealPad(const TNode* N)
{
    if (!N || !N->Pad)
        return nullptr;
    if (IsPadVirtual(N->Pad)) {
        // A virtual pad stands for a node elsewhere, and that node's pad is the answer. Only one
        // step is followed; a virtual pad without a node gives nil.
        const TNode* Real = N->Pad->VirtualNode;
        return Real ? Real->Pad : nullptr;
    }
    return N->Pad;
}

TNet* GetNodeNet(const TNode* N)
{
    return N && N->Pad ? N->Pad->Net : nullptr;
}

// Returns the pad the node holds, virtual or not; GetConnectionRealPad1 looks through a virtual
// pad to the pin behind it.
TPad* GetConnectionPad1(const TConnection* C)
{
    return C && C->Node1 ? C->Node1->Pad : nullptr;
}
TPad* GetConnectionPad2(const TConnection* C)
{
    return C && C->Node2 ? C->Node2->Pad : nullptr;
}
TPad* GetConnectionRealPad1(const TConnection* C)
{
    return C ? GetNodeRealPad(C->Node1) : nullptr;
}
TPad* GetConnectionRealPad2(const TConnection* C)
{
    return C ? GetNodeRealPad(C->Node2) : nullptr;
}
TComponent* GetConnectionComponent1(const TConnection* C)
{
    return C && C->Node1 ? C->Node1->Component : nullptr;
}
TComponent* GetConnectionComponent2(const TConnection* C)
{
    return C && C->Node2 ? C->Node2->Component : nullptr;
}
TNet* GetConnectionNet(const TConnection* C)
{
    // Only the first end is asked; the net of the second end is not compared.
    return GetPadNet(GetConnectionPad1(C));
}

std::int32_t GetConnectionManhattanLength(const TConnection* C)
{
    const TPad* A = GetConnectionPad1(C);
    const TPad* B = GetConnectionPad2(C);
    if (!A || !B)
        return 0;
    // The differences are taken in double because two 32-bit coordinates can lie further apart
    // than 32 bits hold. Pads at 0, 0 and 999,990,000, 999,990,000 give 1,999,980,000, which still
    // fits; longer sums saturate.
    return SaturateToInt32(std::abs(double(B->Y) - A->Y) + std::abs(double(B->X) - A->X));
}

// Adds the lowest X and the lowest Y of the two pads, which may come from different pads: 10, 50
// and 40, 20 give 10 + 20 = 30. A missing pad gives 0, which a real pair can give as well.
std::int32_t GetConnectionCornerSum(const TConnection* C)
{
    const TPad* A = GetConnectionPad1(C);
    const TPad* B = GetConnectionPad2(C);
    if (!A || !B)
        return 0;
    return SaturateToInt32(double(std::min(A->Y, B->Y)) + std::min(A->X, B->X));
}

bool IsConnectionVertical(const TConnection* C)
{
    const TPad* A = GetConnectionPad1(C);
    const TPad* B = GetConnectionPad2(C);
    // The match is exact, to the unit. Two pads on the same spot count as both vertical and
    // horizontal.
    return A && B && A->X == B->X;
}

bool IsConnectionHorizontal(const TConnection* C)
{
    const TPad* A = GetConnectionPad1(C);
    const TPad* B = GetConnectionPad2(C);
    return A && B && A->Y == B->Y;
}

bool IsConnectionOnComponent(const TConnection* C, const TComponent* Comp)
{
    // The test on Comp matters: a null Comp would otherwise match an end that has no component.
    if (!C || !Comp)
        return false;
    return GetConnectionComponent1(C) == Comp || GetConnectionComponent2(C) == Comp;
}

void SetConnectionFlag(TConnection* C, std::uint8_t Bits, bool On)
{
    if (!C)
        return;
    // Other flags are kept: clearing 4 in 5 leaves 1. The cast brings the result back to a byte,
    // since the operators work in int.
    C->Flags = static_cast<std::uint8_t>(On ? (C->Flags | Bits) : (C->Flags & ~Bits));
}

void SetConnectionShown(TConnection* C)
{
    SetConnectionFlag(C, cf_Shown, true);
}
void ClearConnectionShown(TConnection* C)
{
    SetConnectionFlag(C, cf_Shown, false);
}
void SetConnectionMemoryTried(TConnection* C)
{
    SetConnectionFlag(C, cf_MemoryTried, true);
}
void ClearConnectionMemoryTried(TConnection* C)
{
    SetConnectionFlag(C, cf_MemoryTried, false);
}
void ClearConnectionFailed(TConnection* C)
{
    SetConnectionFlag(C, cf_Failed, false);
}

// Failed and routed exclude each other here and in MarkConnectionRouted, so each sets its own flag
// and clears the other.
void MarkConnectionFailed(TConnection* C)
{
    SetConnectionFlag(C, cf_Failed, true);
    SetConnectionFlag(C, cf_Routed, false);
}

void MarkConnectionRouted(TConnection* C, TRoutedBy By)
{
    if (!C)
        return;
    SetConnectionFlag(C, cf_Routed, true);
    SetConnectionFlag(C, cf_Failed, false);
    C->RoutedBy = By;
    // A routed connection no longer needs its virtual ends, so they are replaced by the nodes they
    // stood for. This may change Node1 and Node2, and pointers to the old nodes or pads should not
    // be used after the call.
    RemoveVirtualConnectionEnds(C);
}

// Leaves cf_Failed as it is; ClearConnectionFailed is the separate step for that.
void MarkConnectionUnrouted(TConnection* C)
{
    if (!C)
        return;
    SetConnectionFlag(C, cf_Routed, false);
    C->RoutedBy = 0;
}

namespace {

void RemoveVirtualEnd(TConnection* C, bool First)
{
    // A reference to the connection's own field, so assigning End below changes Node1 or Node2
    // itself. Node keeps the old value, which is still needed after that.
    TNode*& End = First ? C->Node1 : C->Node2;
    TNode* Node = End;
    // A real end is left alone, so a second call on the same end changes nothing.
    if (!Node || !IsPadVirtual(Node->Pad))
        return;
    TPad* Virtual = Node->Pad;
    // A virtual node is the model's own working record, not a pin of the design: no ECO log entry.
    UnlinkNodeQuietly(Node);
    UnlinkPad(Virtual);
    // Virtual is read after it has been unlinked, and both old records are still passed on to the
    // settling call, so neither may be freed before that.
    End = Virtual->VirtualNode;
    SettleUnrecordedConnectionEnd(C, Node, Virtual, First);
}

} // namespace

void RemoveVirtualConnectionEnds(TConnection* C)
{
    if (!C)
        return;
    // The ends are treated separately, so a connection with one virtual end keeps its real one.
    RemoveVirtualEnd(C, true);
    RemoveVirtualEnd(C, false);
}
