// Painters of pads and vias in every display mode.
#include "view/pad_via_painters.h"

#include "graphics/pad_outlines.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/primitive_access.h"
#include "model/session_settings.h"
#include "model/settings_records.h"
#include "model/status_word.h"
#include "services/rounding.h"
#include "services/services.h"
#include "view/drawing_layer.h"
#include "view/paint_rules.h"
#include "view/shape_painters.h"
#include "view/view_transform.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// At or below this zoom the pad and mask painters do not cull.
constexpr double FastZoom = 5e-6;

// Null without a board. The two clearances below then come out as 0, and an error outline falls on
// the edge of the shape itself.
const TDesignRules* Rules()
{
    return CurrentBoard ? CurrentBoard->DesignRules : nullptr;
}

TCoord PadClearance()
{
    return Rules() ? Rules()->PadClearance : 0;
}

TCoord ViaClearance()
{
    return Rules() ? Rules()->ViaClearance : 0;
}

TDisplayMode PadMode()
{
    return SessionDisplayMode(&TSessionSettings::PadDisplayMode);
}

TDisplayMode ViaMode()
{
    return SessionDisplayMode(&TSessionSettings::ViaDisplayMode);
}

// Also guards the session pointer: DrawPadLabels reads the settings without a test of its own and
// relies on its callers having asked this.
bool LabelsOn()
{
    return SessionSettings && (SessionSettings->ShowPadNames || SessionSettings->ShowPadNets);
}

bool Culls()
{
    return GetBoardZoom() > FastZoom;
}

// MX and MY are half extents around the centre. The arguments are 64 bits wide so that a
// coordinate near its limit plus a size does not wrap. Touching edges count as meeting: X = 100
// with MX = 20 meets a rectangle that starts at 120.
bool BoxMeetsPaint(std::int64_t X, std::int64_t Y, std::int64_t MX, std::int64_t MY)
{
    return X + MX >= GetBoardPaintX1() && X - MX <= GetBoardPaintX2() && Y + MY >= GetBoardPaintY1()
        && Y - MY <= GetBoardPaintY2();
}

// The shape and size of a pad on one side. The painters compare sides with it to see whether a
// multi-layer pad needs a separate image for its top or bottom, and a difference in one field is
// enough.
struct TPadSide {
    std::int16_t Shape;
    TCoord XSize, YSize;
    bool operator==(const TPadSide&) const = default;
};

TPadSide TopSide(const TPad* P)
{
    return { P->TopShape, P->TopXSize, P->TopYSize };
}

TPadSide MidSide(const TPad* P)
{
    return { P->MidShape, P->MidXSize, P->MidYSize };
}

TPadSide BottomSide(const TPad* P)
{
    return { P->BottomShape, P->BottomXSize, P->BottomYSize };
}

// Both limits are strict: a pad 20 pixels wide gets no label, one 21 wide and 11 high does.
bool IsPadLabelled(const TPad* Pad)
{
    return BoardToScreenLength(GetPadXSizeOnOwnLayer(Pad)) > 20 && BoardToScreenLength(GetPadYSizeOnOwnLayer(Pad)) > 10;
}

// The gates, poll and culling shared by the own-layer, hole and label painters; false: nothing to draw.
bool PassPadGates(TPad* Pad)
{
    if (!Pad || PadMode() == dm_Hidden || IsPadVirtual(Pad) || !IsLayerVisible(Pad->Layer))
        return false;
    // Polled before the culling, so a long run of pads outside the paint rectangle still polls.
    CallRepaintPoll();
    if (Culls()) {
        // The larger half size is used in both directions, so a quarter turn cannot push the pad
        // out of its box. A pad of 100 by 40 is tested with 50 each way.
        const std::int64_t M = std::max(GetPadXSizeOnOwnLayer(Pad) / 2, GetPadYSizeOnOwnLayer(Pad) / 2);
        if (!BoxMeetsPaint(Pad->X, Pad->Y, M, M))
            return false;
    }
    return true;
}

// A pad's X and Y sizes on its own layer, when the caller has them already.
struct TOwnSizes {
    TCoord X = 0, Y = 0;
};

TOwnSizes OwnSizes(const TPad* Pad)
{
    return { GetPadXSizeOnOwnLayer(Pad), GetPadYSizeOnOwnLayer(Pad) };
}

// Common body of the filled and outlined pad painters. Grow is added on each side of the shape;
// the mode and colour must already be set. Own saves fetching the sizes again, but is used only if
// the layer drawn is the pad's own.
void PadShape(TPad* Pad, TLayer Layer, TCoord Grow, bool Filled, const TOwnSizes* Own = nullptr)
{
    if (!Pad)
        return;
    // With the option on, a multi-layer pad takes the shape and size it has on the current signal
    // layer. This comes before the test of Own, because sizes measured on the multi-layer no
    // longer apply once the layer is replaced.
    if (Layer == MultiLayer && SessionSettings && SessionSettings->MultiLayerInCurrentColor
        && IsSignalLayer(GetCurrentLayer()))
        Layer = GetCurrentLayer();
    const bool Known = Own && Layer == Pad->Layer;
    // Halved first, then grown: a size of 60 with Grow 10 gives 40, so the drawn shape is 80
    // across. The sum is made in 64 bits and clamped back to a coordinate.
    const TCoord HX = ClampCoord((Known ? Own->X : GetPadXSizeOnLayer(Pad, Layer)) / 2 + std::int64_t { Grow });
    const TCoord HY = ClampCoord((Known ? Own->Y : GetPadYSizeOnLayer(Pad, Layer)) / 2 + std::int64_t { Grow });
    // An empty size, or a negative Grow that uses up the shape, draws nothing.
    if (HX <= 0 || HY <= 0)
        return;
    const std::int64_t X = Pad->X, Y = Pad->Y;
    if (!(X - 2 * std::int64_t { HX } < GetBoardPaintX2() && X + 2 * std::int64_t { HX } > GetBoardPaintX1()
            && Y - 2 * std::int64_t { HY } < GetBoardPaintY2() && Y + 2 * std::int64_t { HY } > GetBoardPaintY1()))
        return;
    const std::int16_t Shape = GetPadShapeOnLayer(Pad, Layer);
    const double R = GetPadRotation(Pad);
    const TCoord PX = Pad->X, PY = Pad->Y;
    // The octagon painters take the rotation themselves, so this branch ends before the split
    // between quarter turns and other angles.
    if (Shape == ShapeOctagon) {
        if (Filled)
            FillBoardOctagon(PX, PY, HX, HY, R);
        else
            DrawBoardOctagonOutline(PX, PY, HX, HY, R);
        return;
    }
    // A relief is drawn from its X size alone, passed as a full width. Filled, the Y size and the
    // rotation have no effect on it.
    if (Shape == ShapeRelief) {
        DrawReliefRing(
            PX, PY, ClampCoord(2 * std::int64_t { HX }), Pad->ReliefGap, Pad->ReliefWidth, Pad->ReliefEntries);
        return;
    }
    if (Shape != ShapeRound && Shape != ShapeRectangle)
        return;
    // At a quarter turn the pad stays parallel to the axes, and swapping the halves replaces the
    // rotation: halves of 50 and 20 at 90 degrees become 20 and 50. The comparison is exact, so an
    // angle such as 89.9 takes the general code below.
    if (R == 0 || R == 180 || R == 90 || R == 270) {
        const bool Turned = R == 90 || R == 270;
        const TCoord AX = Turned ? HY : HX, AY = Turned ? HX : HY;
        if (Shape == ShapeRectangle) {
            if (Filled)
                FillBoardRect(PX - AX, PY - AY, PX + AX, PY + AY);
            else
                DrawBoardRectOutline(PX - AX, PY - AY, PX + AX, PY + AY);
        } else if (HX == HY) {
            if (Filled)
                FillCircle(PX, PY, HX);
            else
                DrawCircleOutline(PX, PY, HX);
        } else if (Filled) {
            FillOblong(PX, PY, AX, AY);
        } else {
            DrawOblongOutline(PX, PY, AX, AY);
        }
        return;
    }
    if (Shape == ShapeRectangle) {
        TCoord CX[4], CY[4];
        // Grow is passed along because the corners are worked out from the pad again and not from
        // HX and HY.
        GetPadCorners(Pad, Layer, Grow, CX, CY);
        if (Filled)
            FillBoardQuad(CX[0], CY[0], CX[1], CY[1], CX[2], CY[2], CX[3], CY[3]);
        else
            DrawBoardQuadOutline(CX[0], CY[0], CX[1], CY[1], CX[2], CY[2], CX[3], CY[3]);
    } else if (HX == HY) {
        if (Filled)
            FillCircle(PX, PY, HX);
        else
            DrawCircleOutline(PX, PY, HX);
    } else {
        // A turned oblong is drawn as a wide line along its axis. The width grows on both sides,
        // so 40 with Grow 10 becomes 60, while the axis is fetched without Grow.
        const TCoord W = ClampCoord(GetPadAxisWidth(Pad, Layer) + 2 * std::int64_t { Grow });
        TCoord X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
        GetPadAxis(Pad, Layer, X1, Y1, X2, Y2);
        if (Filled)
            DrawWideLine(X1, Y1, X2, Y2, W);
        else
            DrawWideLineOutline(X1, Y1, X2, Y2, W);
    }
}

// The net's colour on a plane the net is assigned to, else the layer's.
void SelectPadLayerColor(const TPad* Pad, TLayer Layer)
{
    const TNet* Net = GetPrimitiveNet(Pad);
    if (Layer >= FirstPlaneLayer && Layer <= LastPlaneLayer && Net && GetNetLayer(Net) == Layer) {
        SetDrawColor(GetNetColor(Net));
        // The net's colour belongs to no slot of the colour table, so the remembered slot is
        // dropped together with it.
        ForgetLayerColorSlot();
    } else {
        SelectLayerColor(Layer);
    }
}

// The multi-layer has to be visible for vias of both kinds. A blind via also needs a visible layer
// within its own span.
bool ViaPassesGates(const TVia* Via)
{
    if (!Via || ViaMode() == dm_Hidden || !IsLayerVisible(MultiLayer))
        return false;
    return !IsViaBlind(Via) || IsAnyLayerVisible(GetViaStartLayer(Via), GetViaEndLayer(Via));
}

void SelectViaColor(const TVia* Via)
{
    if (IsPrimitiveSelected(Via))
        SelectSelectionColor();
    else
        SelectLayerColor(MultiLayer);
}

// The hole is shown only in normal mode and only with a radius over one pixel. A blind via gets
// two half discs in the colours of its start and end layers, whether or not the hole slot is
// visible; a through via gets one disc under that slot's visibility.
void DrawViaHoleImage(const TVia* Via, TDrawMode Mode)
{
    const TCoord HR = Via->HoleSize / 2;
    if (Mode != dm_Normal || BoardToScreenLength(HR) <= 1)
        return;
    if (IsViaBlind(Via)) {
        SetDrawMode(dm_Copy);
        SelectLayerColor(GetViaStartLayer(Via));
        FillHalfCircle(Via->X, Via->Y, HR, true);
        SelectLayerColor(GetViaEndLayer(Via));
        FillHalfCircle(Via->X, Via->Y, HR, false);
        // The halves were painted in copy mode, so the caller's mode is put back for what it draws
        // next.
        SetDrawMode(Mode);
    } else if (IsLayerVisible(ViaHoleSlot)) {
        SelectLayerColor(ViaHoleSlot);
        FillCircle(Via->X, Via->Y, HR);
    }
}

// The ring lies at the via's radius plus the clearance: 30 and 10 give 40. It leaves the error
// colour selected, and the draft outlines that follow in the via painters are drawn in it.
void DrawViaErrorRing(const TVia* Via, TCoord R)
{
    if (!IsViaDrcMarkVisible(Via))
        return;
    SelectDrcErrorColor();
    DrawCircleOutline(Via->X, Via->Y, ClampCoord(std::int64_t { R } + ViaClearance()));
}

// The shared start of the via painters: gates, poll, culling and colour; false: skip the via. The
// repaint's steps (SpanTest) also ask a through via for a visible signal layer and take the size on the
// via's own layer.
bool PrepareViaStep(TVia* Via, TDrawMode Mode, bool SpanTest, TCoord& R)
{
    if (!ViaPassesGates(Via))
        return false;
    if (SpanTest && !IsViaBlind(Via) && !IsAnyLayerVisible(TopLayer, BottomLayer))
        return false;
    CallRepaintPoll();
    // Size is a diameter, R the radius handed to the caller. Unlike the pad gates, the culling
    // that follows applies at every zoom.
    R = GetViaSizeOnLayer(Via, SpanTest ? Via->Layer : MultiLayer) / 2;
    if (!BoxMeetsPaint(Via->X, Via->Y, R, R))
        return false;
    // Mode and colour are set only for a via that passed, so a skipped one leaves the drawing
    // state as it was.
    SetDrawMode(Mode);
    SelectViaColor(Via);
    return true;
}

} // namespace

void FillPadShape(TPad* Pad, TLayer Layer, TCoord Grow)
{
    PadShape(Pad, Layer, Grow, true);
}

void OutlinePadShape(TPad* Pad, TLayer Layer, TCoord Grow)
{
    PadShape(Pad, Layer, Grow, false);
}

void DrawReliefRing(TCoord X, TCoord Y, TCoord Size, TCoord Gap, TCoord SpokeWidth, std::int32_t Entries)
{
    const std::int64_t PX = X, PY = Y, S = Size;
    if (!(PX - S < GetBoardPaintX2() && PX + S > GetBoardPaintX1() && PY - S < GetBoardPaintY2()
            && PY + S > GetBoardPaintY1()))
        return;
    const TReliefOutline Relief = ReliefOutline(Size, Gap, SpokeWidth, Entries);
    // In Final the arcs are as wide as the gap; in the other modes they are thin lines. Only the
    // ring arcs of the outline are drawn here.
    const TCoord W = PadMode() == dm_Final ? Gap : 1;
    for (const TReliefArc& A : Relief.RingArcs())
        DrawWideArc(X, Y, A.Start, A.End, static_cast<TCoord>(Relief.Radius), W);
}

namespace {

// The copy image of a pad that passed its gates, in the mode already set. Wide: the smaller half size is
// more than a pixel; Final: the pad display mode is Final.
void PaintPadOwnShape(TPad* Pad, TDrawMode Mode, bool Wide, bool Final, const TOwnSizes& Own)
{
    const TLayer Layer = Pad->Layer;
    // These two take the names of the functions outside on purpose: the calls below then reuse the
    // sizes already measured instead of fetching them again.
    auto FillPadShape = [&](TPad* P, TLayer L, TCoord Grow) { PadShape(P, L, Grow, true, &Own); };
    auto OutlinePadShape = [&](TPad* P, TLayer L, TCoord Grow) { PadShape(P, L, Grow, false, &Own); };
    // The error mark goes before the selection, so a pad that has both shows the error colour.
    // Both cases fill the pad even when the display mode is not Final.
    if (IsPadDrcMarkVisible(Pad)) {
        // A pad wide enough keeps its layer colour and gets a ring around it. On a tiny pad the
        // two could not be told apart, so the whole shape, clearance included, is filled in the
        // error colour.
        if (Wide) {
            SelectLayerColor(Layer);
            FillPadShape(Pad, Layer, 0);
            SelectDrcErrorColor();
            OutlinePadShape(Pad, Layer, PadClearance());
        } else {
            SelectDrcErrorColor();
            FillPadShape(Pad, Layer, PadClearance());
        }
    } else if (IsPrimitiveSelected(Pad)) {
        if (Wide) {
            SelectLayerColor(Layer);
            FillPadShape(Pad, Layer, 0);
            SelectSelectionColor();
            OutlinePadShape(Pad, Layer, 0);
        } else {
            SelectSelectionColor();
            FillPadShape(Pad, Layer, 0);
        }
    } else {
        SelectLayerColor(Layer);
        // Erasing a labelled pad fills its shape (grown by a unit) so the label inside goes too.
        if (Mode == dm_Erase && LabelsOn() && IsPadLabelled(Pad))
            FillPadShape(Pad, Layer, 1);
        else if (Final)
            FillPadShape(Pad, Layer, 0);
        else
            OutlinePadShape(Pad, Layer, 0);
    }
}

} // namespace

void PaintPadOnOwnLayer(TPad* Pad, TDrawMode Mode)
{
    if (!PassPadGates(Pad))
        return;
    SetDrawMode(Mode);
    const TOwnSizes Own = OwnSizes(Pad);
    const TCoord HX = Own.X / 2, HY = Own.Y / 2;
    // The smaller half decides whether the pad is wide: 60 by 10 is judged by 5, not by 30.
    PaintPadOwnShape(Pad, Mode, BoardToScreenLength(std::min(HX, HY)) > 1, PadMode() == dm_Final, Own);
}

// Sets only the colour. The drawing mode is the caller's to set beforehand, and visibility is
// asked of the given layer, not of the pad's own.
void PaintPadOnLayer(TPad* Pad, TLayer Layer)
{
    if (!Pad || PadMode() == dm_Hidden || !IsLayerVisible(Layer))
        return;
    SelectPadLayerColor(Pad, Layer);
    if (PadMode() == dm_Final)
        FillPadShape(Pad, Layer, 0);
    else
        OutlinePadShape(Pad, Layer, 0);
}

// Does nothing unless the current layer is a plane. A pad with no size on that plane is left out
// before the mode is touched.
void PaintPadOnCurrentPlane(TPad* Pad, TDrawMode Mode)
{
    const TLayer Plane = GetCurrentLayer();
    if (Plane < FirstPlaneLayer || Plane > LastPlaneLayer || PadMode() == dm_Hidden || !Pad || IsPadVirtual(Pad)
        || !IsAnyPlaneVisible())
        return;
    const TCoord HX = GetPadXSizeOnLayer(Pad, Plane) / 2, HY = GetPadYSizeOnLayer(Pad, Plane) / 2;
    if (HX <= 0 || HY <= 0)
        return;
    if (Culls() && !BoxMeetsPaint(Pad->X, Pad->Y, std::max(HX, HY), std::max(HX, HY)))
        return;
    SetDrawMode(Mode);
    PaintPadOnLayer(Pad, Plane);
}

void PaintPadHole(TPad* Pad, TDrawMode Mode)
{
    if (!PassPadGates(Pad))
        return;
    // Set even if no hole follows. PaintPadHoleInPass keeps to this by taking its short way only
    // when the mode is already normal.
    SetDrawMode(Mode);
    // The limit applies to the full hole size, so a hole 5 pixels across is left out and one of 6
    // is drawn.
    if (PadMode() == dm_Final && IsLayerVisible(PadHoleSlot) && BoardToScreenLength(Pad->HoleSize) > 5
        && Mode == dm_Normal) {
        SelectLayerColor(PadHoleSlot);
        FillCircle(Pad->X, Pad->Y, Pad->HoleSize / 2);
    }
}

void PaintPadPlaneConnection(TPad* Pad)
{
    if (!Pad || Pad->PlaneConnection == 0 || Pad->PlaneConnection > 12)
        return;
    const int Code = Pad->PlaneConnection;
    // Each plane has three codes in a row, one for each kind of mark. Code 5 gives 22 + 4 / 3 + 1
    // = 24 and kind 4 % 3 + 1 = 2; code 12 gives plane 26 and kind 3. Codes outside 1..12 were
    // turned away above.
    const TLayer Plane = static_cast<TLayer>(22 + (Code - 1) / 3 + 1);
    const int Kind = (Code - 1) % 3 + 1;
    if (!IsLayerVisible(Plane))
        return;
    if (GetCurrentLayer() == Plane) {
        SetDrawColor(GetNetColor(GetPrimitiveNet(Pad)));
        ForgetLayerColorSlot();
    } else {
        SelectLayerColor(Plane);
    }
    // Half the hole and relief gap together, plus the clearance: a hole of 30, a gap of 10 and a
    // clearance of 12 give 20 + 12 = 32. The sum is made in 64 bits and held between 0 and
    // BoardLimit.
    const TCoord R = static_cast<TCoord>(std::clamp<std::int64_t>(
        (std::int64_t { Pad->HoleSize } + Pad->ReliefGap) / 2 + Pad->PlaneClearance, 0, BoardLimit));
    // A mark wholly outside the paint rectangle cannot reach the part of the window being painted (a few
    // pixels of margin cover the rounding of both to pixels); it leaves the pen as drawing it would.
    const double Zoom = GetBoardZoom();
    // Four pixels are turned into board units by dividing by the zoom: at 0.01 the margin is 401
    // units. The zoom must be above 0 for that division, otherwise the mark is simply drawn.
    if (Zoom > 0
        && !BoxMeetsPaint(
            Pad->X, Pad->Y, std::int64_t { R } + Trunc(4 / Zoom) + 1, std::int64_t { R } + Trunc(4 / Zoom) + 1)) {
        // Follows the choice of mark below: kind 2 and kind 1 with a hole are crosses and set the
        // pen at any size, while a circle does so only with a radius over one pixel.
        const bool Cross = Kind == 2 || (Kind == 1 && Pad->HoleSize > 0);
        if (Cross || BoardToScreenLength(R) > 1)
            SetPenWidth(1);
        return;
    }
    if (Kind == 1) {
        if (Pad->HoleSize > 0)
            DrawUprightCross(Pad->X, Pad->Y, R);
        else
            DrawCircleOutline(Pad->X, Pad->Y, R);
    } else if (Kind == 2) {
        DrawDiagonalCross(Pad->X, Pad->Y, R);
    } else {
        DrawCircleOutline(Pad->X, Pad->Y, R);
    }
}

void PaintPadLabels(TPad* Pad, TDrawMode Mode)
{
    if (!PassPadGates(Pad))
        return;
    SetDrawMode(Mode);
    // Labels are drawn only in copy and normal mode. Erasing needs no text, because
    // PaintPadOwnShape then fills the labelled pad.
    if (!LabelsOn() || (Mode != dm_Copy && Mode != dm_Normal) || !IsPadLabelled(Pad))
        return;
    DrawPadLabels(Pad);
}

namespace {

// The settings the hole and label painters test for every pad, read once for a pass: none of them changes
// while a repaint runs. A pixel threshold on a length becomes the smallest length over it, since the
// conversion to pixels never decreases with the length.
struct TPadPassSettings {
    bool Shown = false;
    bool Culls = false;
    std::array<bool, LastDisplaySlot + 1> Visible {};
    TCoord PX1 = 0, PY1 = 0, PX2 = 0, PY2 = 0;
    bool HolesDrawn = false;
    // Meaningful only while HolesDrawn is set; BeginPadPass leaves it at 0 otherwise. The label
    // limits depend on Labels in the same way.
    std::int64_t MinHole = 0;
    bool Labels = false;
    std::int64_t MinLabelX = 0, MinLabelY = 0;
    bool Final = false;
    std::int64_t MinWide = 0;
    TLayer Current = 0;
};

// Shared by the painters whose names end in InPass. BeginPadPass must fill it before the first of
// them runs, and again once the zoom, the paint rectangle, the current layer, a display option or
// a visibility has changed.
TPadPassSettings PassSettings;

// The smallest length whose pixel length exceeds Pixels; beyond every length when none does.
std::int64_t SmallestLengthOver(std::int32_t Pixels)
{
    // One more than the largest coordinate, so that no length passes a test of the form length >=
    // limit.
    if (BoardToScreenLength(std::numeric_limits<TCoord>::max()) <= Pixels)
        return std::int64_t { std::numeric_limits<TCoord>::max() } + 1;
    std::int64_t Lo = std::numeric_limits<TCoord>::min(), Hi = std::numeric_limits<TCoord>::max();
    if (BoardToScreenLength(static_cast<TCoord>(Lo)) > Pixels)
        return Lo;
    // Bisection that keeps Lo at a length not over the limit and Hi at one over it. If lengths
    // from 60 up exceed the limit, it ends with Lo = 59 and Hi = 60 and returns 60. The bounds are
    // 64 bits wide because their distance can exceed the coordinate type.
    while (Hi - Lo > 1) {
        const std::int64_t Mid = Lo + (Hi - Lo) / 2;
        if (BoardToScreenLength(static_cast<TCoord>(Mid)) > Pixels)
            Hi = Mid;
        else
            Lo = Mid;
    }
    return Hi;
}

// PassPadGates with the pass's settings; Own: the pad's own-layer sizes when culling took them.
// The gates before the culling, and the poll; false: nothing to draw.
bool PassPadGatesBeforeCull(const TPad* Pad)
{
    const TPadPassSettings& S = PassSettings;
    // IsDisplaySlot comes before the array access and keeps the index within Visible. Shown is not
    // tested here; the callers do that.
    if (!Pad || IsPadVirtual(Pad) || !IsDisplaySlot(Pad->Layer) || !S.Visible[static_cast<std::size_t>(Pad->Layer)])
        return false;
    CallRepaintPoll();
    return true;
}

// Own is filled only when culling is on. A caller that needs the sizes with culling off has to
// fetch them itself, or it would work with zeros.
bool PassPadGatesInPass(const TPad* Pad, TOwnSizes& Own)
{
    const TPadPassSettings& S = PassSettings;
    if (!PassPadGatesBeforeCull(Pad))
        return false;
    if (!S.Culls)
        return true;
    Own = OwnSizes(Pad);
    const std::int64_t M = std::max(Own.X / 2, Own.Y / 2);
    return Pad->X + M >= S.PX1 && Pad->X - M <= S.PX2 && Pad->Y + M >= S.PY1 && Pad->Y - M <= S.PY2;
}

} // namespace

// Takes the snapshot that the pass painters read in place of live settings. The pixel limits are
// found once here by search, which makes the tests for each pad plain comparisons.
void BeginPadPass()
{
    TPadPassSettings& S = PassSettings;
    S.Shown = PadMode() != dm_Hidden;
    S.Culls = Culls();
    for (int Slot = 0; Slot <= LastDisplaySlot; ++Slot)
        S.Visible[static_cast<std::size_t>(Slot)] = IsLayerVisible(Slot);
    S.PX1 = GetBoardPaintX1();
    S.PY1 = GetBoardPaintY1();
    S.PX2 = GetBoardPaintX2();
    S.PY2 = GetBoardPaintY2();
    S.HolesDrawn = PadMode() == dm_Final && IsLayerVisible(PadHoleSlot);
    // The searches for the hole and label limits are skipped when nothing would use their result.
    S.MinHole = S.HolesDrawn ? SmallestLengthOver(5) : 0;
    S.Labels = LabelsOn();
    S.MinLabelX = S.Labels ? SmallestLengthOver(20) : 0;
    S.MinLabelY = S.Labels ? SmallestLengthOver(10) : 0;
    S.Final = PadMode() == dm_Final;
    // Compared with the smaller half size, this answers the same question as the test for more
    // than one pixel in PaintPadOnOwnLayer.
    S.MinWide = SmallestLengthOver(1);
    S.Current = GetCurrentLayer();
}

void PaintPadOnOwnLayerInPass(TPad* Pad)
{
    TOwnSizes Own;
    if (!PassSettings.Shown || !PassPadGatesInPass(Pad, Own))
        return;
    SetDrawMode(dm_Normal);
    // The gates left the sizes empty because culling was off.
    if (!PassSettings.Culls)
        Own = OwnSizes(Pad);
    const TCoord HX = Own.X / 2, HY = Own.Y / 2;
    PaintPadOwnShape(Pad, dm_Normal, std::min(HX, HY) >= PassSettings.MinWide, PassSettings.Final, Own);
}

// Paints bottom layer pads, and multi-layer pads whose bottom differs from their middle. When top
// and bottom are alike, the image is painted by this function or by PaintTopSidePadsInPass but not
// both: here unless the top layer is current, there if it is.
void PaintBottomSidePadsInPass(TPad* Pad)
{
    if (!Pad)
        return;
    SetDrawMode(dm_Normal);
    if (Pad->Layer == BottomLayer) {
        PaintPadOnOwnLayerInPass(Pad);
    } else if (Pad->Layer == MultiLayer && PassSettings.Visible[BottomLayer]) {
        const TPadSide Bottom = BottomSide(Pad);
        if (!(Bottom == MidSide(Pad)) && (PassSettings.Current != TopLayer || !(Bottom == TopSide(Pad))))
            PaintPadOnLayer(Pad, BottomLayer);
    }
}

void PaintTopSidePadsInPass(TPad* Pad)
{
    if (!Pad)
        return;
    SetDrawMode(dm_Normal);
    if (Pad->Layer == TopLayer) {
        PaintPadOnOwnLayerInPass(Pad);
    } else if (Pad->Layer == MultiLayer && PassSettings.Visible[TopLayer]) {
        const TPadSide Top = TopSide(Pad);
        // Mirror of the bottom test: a top equal to the bottom is painted here only while the top
        // layer is current.
        if (!(Top == MidSide(Pad)) && (PassSettings.Current == TopLayer || !(Top == BottomSide(Pad))))
            PaintPadOnLayer(Pad, TopLayer);
    }
}

// Leaves top and bottom layer pads to the two side painters, so a pad's image on its own layer
// comes from just one of the three.
void PaintOtherPadsInPass(TPad* Pad)
{
    if (!Pad)
        return;
    if ((Pad->Layer == MultiLayer && PassSettings.Visible[MultiLayer])
        || (Pad->Layer != MultiLayer && Pad->Layer != TopLayer && Pad->Layer != BottomLayer))
        PaintPadOnOwnLayerInPass(Pad);
}

void PaintPadHoleInPass(TPad* Pad)
{
    // A hole too small to draw, with the mode already normal: the culling could change nothing, only the
    // poll remains.
    if (!(PassSettings.HolesDrawn && Pad && Pad->HoleSize >= PassSettings.MinHole) && GetDrawMode() == dm_Normal) {
        if (PassSettings.Shown)
            PassPadGatesBeforeCull(Pad);
        return;
    }
    TOwnSizes Own;
    // The full way is also taken for a hole too small to draw when the mode is not normal yet,
    // since a pad that passes the gates has to leave normal mode behind.
    if (!PassSettings.Shown || !PassPadGatesInPass(Pad, Own))
        return;
    SetDrawMode(dm_Normal);
    if (PassSettings.HolesDrawn && Pad->HoleSize >= PassSettings.MinHole) {
        SelectLayerColor(PadHoleSlot);
        FillCircle(Pad->X, Pad->Y, Pad->HoleSize / 2);
    }
}

void PaintPadLabelsInPass(TPad* Pad)
{
    TOwnSizes Own;
    if (!PassSettings.Shown || !PassPadGatesInPass(Pad, Own))
        return;
    SetDrawMode(dm_Normal);
    // With labels off the sizes are never looked at, so they are fetched only when needed.
    if (PassSettings.Labels && !PassSettings.Culls)
        Own = OwnSizes(Pad);
    if (PassSettings.Labels && Own.X >= PassSettings.MinLabelX && Own.Y >= PassSettings.MinLabelY)
        DrawPadLabels(Pad);
}

// Expects SessionSettings to exist and the pad to be large enough for text; both callers check
// this first.
void DrawPadLabels(TPad* Pad)
{
    const TNet* Net = GetPrimitiveNet(Pad);
    TCoord NameY = Pad->Y, NetY = Pad->Y;
    const double Zoom = GetBoardZoom();
    // With both labels on, each moves 9 pixels from the centre, in opposite directions: at a zoom
    // of 0.01 that is 900 board units. A pad without a net keeps its name centred, as there is no
    // second label to make room for.
    if (SessionSettings->ShowPadNames && SessionSettings->ShowPadNets && Net && Zoom > 0) {
        NameY = Pad->Y - Round(9 / Zoom);
        NetY = Pad->Y + Round(9 / Zoom);
    }
    // The labels take the colour the preceding painter left current.
    SetTextColors(GetDrawColor(), true);
    if (SessionSettings->ShowPadNames)
        DrawBoardLabel(GetPadDesignator(Pad), Pad->X, NameY);
    if (SessionSettings->ShowPadNets && Net)
        DrawBoardLabel(GetNetName(Net), Pad->X, NetY);
}

// Paints one pad completely, from back to front: differing sides, own layer, current plane, hole,
// mask, plane connection and labels. The labels come last so that nothing covers them, and they
// use the colour the earlier steps left. Each step applies its own gates.
void PaintPad(TPad* Pad, TDrawMode Mode)
{
    if (!Pad)
        return;
    const TLayer Current = GetCurrentLayer();
    if (Pad->Layer == MultiLayer && Mode == dm_Normal) {
        const TPadSide Top = TopSide(Pad), Mid = MidSide(Pad), Bottom = BottomSide(Pad);
        // A side equal to the middle gets no image of its own. When top and bottom are alike but
        // differ from the middle, a side is painted only if its layer is the current one.
        if (IsLayerVisible(TopLayer)
            && ((Current == TopLayer && !(Top == Mid)) || (Current != TopLayer && !(Top == Mid) && !(Top == Bottom))))
            PaintPadOnLayer(Pad, TopLayer);
        if (IsLayerVisible(BottomLayer)
            && ((Current == BottomLayer && !(Bottom == Mid))
                || (Current != BottomLayer && !(Bottom == Mid) && !(Bottom == Top))))
            PaintPadOnLayer(Pad, BottomLayer);
    }
    PaintPadOnOwnLayer(Pad, Mode);
    PaintPadOnCurrentPlane(Pad, Mode);
    PaintPadHole(Pad, Mode);
    if (Current >= TopPasteLayer && Current <= BottomSolderLayer)
        PaintPadOnLayer(Pad, Current);
    if (Mode == dm_Normal)
        PaintPadPlaneConnection(Pad);
    PaintPadLabels(Pad, Mode);
}

// Same choice as PaintBottomSidePadsInPass, but with live settings, so it needs no BeginPadPass
// before it.
void PaintBottomSidePads(TPad* Pad)
{
    if (!Pad)
        return;
    SetDrawMode(dm_Normal);
    if (Pad->Layer == BottomLayer) {
        PaintPadOnOwnLayer(Pad, dm_Normal);
    } else if (Pad->Layer == MultiLayer && IsLayerVisible(BottomLayer)) {
        const TPadSide Bottom = BottomSide(Pad);
        if (!(Bottom == MidSide(Pad)) && (GetCurrentLayer() != TopLayer || !(Bottom == TopSide(Pad))))
            PaintPadOnLayer(Pad, BottomLayer);
    }
}

// Same choice as PaintTopSidePadsInPass, again with live settings.
void PaintTopSidePads(TPad* Pad)
{
    if (!Pad)
        return;
    SetDrawMode(dm_Normal);
    if (Pad->Layer == TopLayer) {
        PaintPadOnOwnLayer(Pad, dm_Normal);
    } else if (Pad->Layer == MultiLayer && IsLayerVisible(TopLayer)) {
        const TPadSide Top = TopSide(Pad);
        if (!(Top == MidSide(Pad)) && (GetCurrentLayer() == TopLayer || !(Top == BottomSide(Pad))))
            PaintPadOnLayer(Pad, TopLayer);
    }
}

void PaintOtherPads(TPad* Pad)
{
    if (!Pad)
        return;
    if ((Pad->Layer == MultiLayer && IsLayerVisible(MultiLayer))
        || (Pad->Layer != MultiLayer && Pad->Layer != TopLayer && Pad->Layer != BottomLayer))
        PaintPadOnOwnLayer(Pad, dm_Normal);
}

// Solder masks take pads of their side, of the mask layer itself and of the multi-layer. Paste
// masks leave the multi-layer pads out. With another layer current nothing qualifies and the mode
// stays untouched.
void PaintPadOnCurrentMask(TPad* Pad)
{
    if (!Pad)
        return;
    const TLayer Current = GetCurrentLayer(), L = Pad->Layer;
    bool Qualifies = false;
    if (Current == TopSolderLayer)
        Qualifies = L == TopLayer || L == TopSolderLayer || L == MultiLayer;
    else if (Current == BottomSolderLayer)
        Qualifies = L == BottomLayer || L == BottomSolderLayer || L == MultiLayer;
    else if (Current == TopPasteLayer)
        Qualifies = L == TopLayer || L == TopPasteLayer;
    else if (Current == BottomPasteLayer)
        Qualifies = L == BottomLayer || L == BottomPasteLayer;
    if (!Qualifies)
        return;
    SetDrawMode(dm_Normal);
    PaintPadOnLayer(Pad, Current);
}

void PaintVia(TVia* Via, TDrawMode Mode)
{
    TCoord R = 0;
    if (!PrepareViaStep(Via, Mode, false, R))
        return;
    const TCoord HR = Via->HoleSize / 2;
    const bool Marked = IsViaDrcMarkVisible(Via);
    // A marked or selected via is filled in draft as well, so that its state shows as an area and
    // not only as a line.
    if (ViaMode() == dm_Final || Marked || IsPrimitiveSelected(Via)) {
        FillCircle(Via->X, Via->Y, R);
        DrawViaHoleImage(Via, Mode);
        DrawViaErrorRing(Via, R);
    }
    if (ViaMode() == dm_Final)
        return;
    // Draft: the outlines in the colour last selected.
    DrawCircleOutline(Via->X, Via->Y, R);
    if (Marked)
        DrawCircleOutline(Via->X, Via->Y, ClampCoord(std::int64_t { R } + ViaClearance()));
    if (BoardToScreenLength(HR) > 1)
        DrawCircleOutline(Via->X, Via->Y, HR);
}

// The disc half of PaintVia. PaintVias walks all discs before the holes, so the disc of a later
// via cannot cover the hole of an earlier one.
void PaintViaDisc(TVia* Via, TDrawMode Mode)
{
    TCoord R = 0;
    if (!PrepareViaStep(Via, Mode, true, R))
        return;
    if (ViaMode() == dm_Final || IsViaDrcMarkVisible(Via) || IsPrimitiveSelected(Via)) {
        FillCircle(Via->X, Via->Y, R);
        DrawViaErrorRing(Via, R);
    }
    if (ViaMode() != dm_Final)
        DrawCircleOutline(Via->X, Via->Y, R);
}

void PaintViaHole(TVia* Via, TDrawMode Mode)
{
    TCoord R = 0;
    if (!PrepareViaStep(Via, Mode, true, R))
        return;
    const TCoord HR = Via->HoleSize / 2;
    if (ViaMode() == dm_Final || IsViaDrcMarkVisible(Via) || IsPrimitiveSelected(Via)) {
        DrawViaHoleImage(Via, Mode);
        // Drawn again here, after the hole image, so that the error colour is also the one left
        // for the draft outline below.
        DrawViaErrorRing(Via, R);
    }
    if (ViaMode() != dm_Final && BoardToScreenLength(HR) > 1)
        DrawCircleOutline(Via->X, Via->Y, HR);
}

// Sets the colour but not the drawing mode, which has to be set by the caller; PaintVias does it
// before its walks.
void PaintViaOnMask(TLayer Layer, TVia* Via)
{
    if (!Via || !IsLayerVisible(Layer) || ViaMode() == dm_Hidden)
        return;
    CallRepaintPoll();
    const TCoord R = GetViaSizeOnLayer(Via, Layer) / 2;
    if (Culls() && !BoxMeetsPaint(Via->X, Via->Y, R, R))
        return;
    SelectLayerColor(Layer);
    if (ViaMode() == dm_Final)
        FillCircle(Via->X, Via->Y, R);
    else
        DrawCircleOutline(Via->X, Via->Y, R);
}

void PaintViaTopMask(TVia* Via)
{
    // LayerPair 0 and 1 qualify for the top mask, 0 and 8 for the bottom one. Vias with other
    // values get no mask image.
    if (Via && GetCurrentLayer() == TopSolderLayer && IsLayerVisible(TopSolderLayer)
        && (Via->LayerPair == 0 || Via->LayerPair == 1))
        PaintViaOnMask(TopSolderLayer, Via);
}

void PaintViaBottomMask(TVia* Via)
{
    if (Via && GetCurrentLayer() == BottomSolderLayer && IsLayerVisible(BottomSolderLayer)
        && (Via->LayerPair == 0 || Via->LayerPair == 8))
        PaintViaOnMask(BottomSolderLayer, Via);
}

void PaintViaPlaneClearance(TVia* Via)
{
    const TLayer Plane = GetCurrentLayer();
    if (!Via || Plane < FirstPlaneLayer || Plane > LastPlaneLayer || Via->HoleSize == 0)
        return;
    // Chosen before the window test, so a via outside the paint rectangle also leaves the plane's
    // colour selected.
    SelectLayerColor(Plane);
    const std::int64_t X = Via->X, Y = Via->Y, H = Via->HoleSize;
    if (!(X - H < GetBoardPaintX2() && X + H > GetBoardPaintX1() && Y - H < GetBoardPaintY2()
            && Y + H > GetBoardPaintY1()))
        return;
    // Hole radius plus clearance: a hole of 40 with a clearance of 15 gives 35. The result is held
    // between 0 and BoardLimit.
    const TCoord R = static_cast<TCoord>(std::clamp<std::int64_t>(H / 2 + Via->PlaneClearance, 0, BoardLimit));
    if (ViaMode() == dm_Final)
        FillCircle(Via->X, Via->Y, R);
    else
        DrawCircleOutline(Via->X, Via->Y, R);
}

namespace {

// What the hole walk tests for every via, read once: none of it changes while the walk runs.
struct TViaPassSettings {
    bool Final = false, ThroughSpanVisible = false;
    std::int64_t MinHoleRadius = 0;
};

// Filled by PaintVias just before the hole walk, and valid only during it.
TViaPassSettings ViaPass;

// PaintViaHole(Via, dm_Normal) for the walk. In Final, a via without an error mark whose hole is too small
// to draw, met with the mode already normal, shows nothing: only its gates and poll remain.
void PaintViaHoleInPass(TVia* Via)
{
    // A via with an error mark is excluded because its ring is drawn however small the hole is. If
    // the mode is not normal, PaintViaHole has to run to set it.
    if (ViaPass.Final && Via && Via->HoleSize / 2 < ViaPass.MinHoleRadius && !IsViaDrcMarkVisible(Via)
        && GetDrawMode() == dm_Normal) {
        // The same gates as in PrepareViaStep, so the poll is called for the same vias as on the
        // full way.
        if (IsLayerVisible(MultiLayer)
            && (IsViaBlind(Via) ? IsAnyLayerVisible(GetViaStartLayer(Via), GetViaEndLayer(Via))
                                : ViaPass.ThroughSpanVisible))
            CallRepaintPoll();
        return;
    }
    PaintViaHole(Via, dm_Normal);
}

} // namespace

void PaintVias()
{
    if (AbortRequested || ViaMode() == dm_Hidden)
        return;
    // The vias' small shapes go to the window system together.
    struct TBatchScope {
        // The destructor closes the batch however the function is left, which keeps BeginLineBatch
        // and EndLineBatch paired.
        TBatchScope() { BeginLineBatch(); }
        ~TBatchScope() { EndLineBatch(); }
    } const Batch;
    SetDrawMode(dm_Normal);
    const TCoord X1 = GetBoardPaintX1(), Y1 = GetBoardPaintY1(), X2 = GetBoardPaintX2(), Y2 = GetBoardPaintY2();
    auto Walk = [&](auto&& Painter) {
        // Checked before each walk, so an abort raised during one of them skips those that remain.
        if (!AbortRequested)
            ForEachViaInWindow([&](TVia* V) { Painter(V); }, X1, Y1, X2, Y2, MultiLayer);
    };
    Walk([](TVia* V) { PaintViaDisc(V, dm_Normal); });
    // The plane and top-mask painters neither draw nor poll away from their layers: no walk there.
    const TLayer Current = GetCurrentLayer();
    if (Current >= FirstPlaneLayer && Current <= LastPlaneLayer)
        Walk([](TVia* V) { PaintViaPlaneClearance(V); });
    if (Current == TopSolderLayer && IsLayerVisible(TopSolderLayer))
        Walk([](TVia* V) { PaintViaTopMask(V); });
    if (GetCurrentLayer() == BottomSolderLayer && IsLayerVisible(BottomSolderLayer))
        Walk([](TVia* V) { PaintViaBottomMask(V); });
    // Without the hole slot the whole walk is dropped, including the two-coloured halves of blind
    // vias. The discs and their error rings have been painted by then.
    if (IsLayerVisible(ViaHoleSlot)) {
        ViaPass.Final = ViaMode() == dm_Final;
        ViaPass.ThroughSpanVisible = IsAnyLayerVisible(TopLayer, BottomLayer);
        // The limit is for a radius and matches the one-pixel test in DrawViaHoleImage, so the
        // short way skips only holes that function would not draw.
        ViaPass.MinHoleRadius = SmallestLengthOver(1);
        Walk(PaintViaHoleInPass);
    }
}
