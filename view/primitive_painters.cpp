// Painters of tracks, arcs, fills, strings and connections.
#include "view/primitive_painters.h"

#include "graphics/line_procs.h"
#include "model/board.h"
#include "model/primitive_access.h"
#include "model/session_settings.h"
#include "model/settings_records.h"
#include "model/status_word.h"
#include "services/rounding.h"
#include "view/drawing_layer.h"
#include "view/paint_rules.h"
#include "view/shape_painters.h"
#include "view/stroke_font.h"
#include "view/view_transform.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

// Paints tracks, arcs, fills, strings and connections in the current view. Each full painter
// leaves early for a hidden display mode, a hidden layer or a box outside the paint rectangle,
// then sets draw mode and colour and picks the marked, selected or plain look. For a whole layer
// of tracks, BeginTrackPass first copies the settings into a TTrackPass, which PaintPassTrack and
// PaintPassTrackFast read instead of asking again for each track. The fast painters set neither
// mode nor colour, so the caller must have set both. Draw mode, selected colour and paint
// rectangle are state shared with the drawing layer and the view.
std::string (*SpecialStringExpander)(const std::string& Text, TLayer Layer) = nullptr;

namespace {

constexpr std::size_t ShownTextMax = 80;

// Null without a board or without rules on it. The clearance helpers then give 0, and an error
// outline falls on the edge of the object itself.
const TDesignRules* Rules()
{
    return CurrentBoard ? CurrentBoard->DesignRules : nullptr;
}

TCoord TrackClearance()
{
    return Rules() ? Rules()->TrackClearance : 0;
}

TCoord ArcClearance()
{
    return Rules() ? Rules()->ArcClearance : 0;
}

TCoord FillClearance()
{
    return Rules() ? Rules()->FillClearance : 0;
}

TCoord TextClearance()
{
    return Rules() ? Rules()->TextClearance : 0;
}

// The Polygon flag goes along with the setting, so tracks of a polygon can show in another mode
// than free ones.
TDisplayMode TrackMode(const TTrack* T)
{
    return DisplayModeOf(SessionDisplayMode(&TSessionSettings::TrackDisplayMode), T->Polygon);
}

TDisplayMode ArcMode(const TArc* A)
{
    return DisplayModeOf(SessionDisplayMode(&TSessionSettings::ArcDisplayMode), A->Polygon);
}

TDisplayMode FillMode(const TFill* F)
{
    return DisplayModeOf(SessionDisplayMode(&TSessionSettings::FillDisplayMode), F->Polygon);
}

// Without session settings the threshold is 0, so in draft mode each track or arc with a positive
// width is drawn as an outline.
TCoord DraftThreshold()
{
    return SessionSettings ? SessionSettings->DraftTrackThreshold : 0;
}

// Widths grown by twice a clearance, without wrapping on corrupt values.
TCoord Grown(TCoord W, TCoord Clearance)
{
    // Width 10 with clearance 8 gives 26. Width 2000000000 with clearance 200000000 would give
    // 2400000000, beyond 32 bits, and is held at INT32_MAX; a negative sum becomes 0.
    return static_cast<TCoord>(std::clamp<std::int64_t>(
        static_cast<std::int64_t>(W) + 2 * static_cast<std::int64_t>(Clearance), 0, INT32_MAX));
}

double DistanceTo(double X1, double Y1, double X2, double Y2)
{
    return std::hypot(X2 - X1, Y2 - Y1);
}

// DrawWideLine, with the roads it takes for a slanted line up to three pixels wide (nearly every track
// of a board seen whole) taken straight: the line ordered and clipped, drawn with a one-pixel pen, alone
// or as a band of lines side by side.
void DrawTrackLine(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord W)
{
    const TScreenTransform T = CurrentScreenTransform();
    // At least one pixel, so a track stays visible however far the view is zoomed out.
    const std::int32_t Width = std::max(ThinStrokes ? 1 : T.Length(W), 1);
    // A slanted line three pixels wide goes on below, while a level or upright one of that width
    // goes to DrawWideLine. A level line one pixel wide stays here too. Exclusive-or drawing is
    // left to DrawWideLine at every width.
    if (Width > 3 || (Width > 1 && (X1 == X2 || Y1 == Y2)) || GetDrawMode() == dm_Xor) {
        DrawWideLine(X1, Y1, X2, Y2, W);
        return;
    }
    // BoardToScreenLineOrdered with the margin of the pen.
    T.Point(X1, Y1);
    // From here on the parameters hold screen pixels. They are copies, so the track record keeps
    // its board coordinates.
    T.Point(X2, Y2);
    OrderScreenLine(X1, Y1, X2, Y2);
    SetPenWidth(1);
    const bool Steep = std::abs(Y2 - Y1) > std::abs(X2 - X1);
    // Both ends in the client rectangle (nearly every track of a whole view): the clip and the window's
    // tests would leave the line as it is.
    const TClientRect& C = BoardClientRect;
    if (std::min(X1, X2) >= C.Left && std::max(X1, X2) <= C.Right && std::min(Y1, Y2) >= C.Top
        && std::max(Y1, Y2) <= C.Bottom) {
        // The band starts at -(Width / 2) and counts Width lines: three pixels give the offsets
        // -1, 0 and 1, two pixels give -1 and 0.
        if (Width == 1)
            DrawLineInside(X1, Y1, X2, Y2);
        else
            DrawLineBandInside(X1, Y1, X2, Y2, -(Width / 2), Width, Steep);
        return;
    }
    // The pen width is added to the margin so that the outer lines of a band are not cut short at
    // the window's edge.
    if (!ClipScreenLine(X1, Y1, X2, Y2, ScreenClipMargin + Width))
        return;
    // The clip may have moved the ends, so the steepness is worked out again from the clipped
    // line.
    if (Width == 1)
        DrawLine(X1, Y1, X2, Y2);
    else
        DrawLineBand(X1, Y1, X2, Y2, -(Width / 2), Width, std::abs(Y2 - Y1) > std::abs(X2 - X1));
}

} // namespace

// A visible error mark goes before the selection, so a track that is both shows only the mark. A
// track without length draws nothing.
void PaintTrack(TTrack* Track, TDrawMode Mode)
{
    if (!Track || TrackMode(Track) == dm_Hidden || !IsLayerVisible(Track->Layer))
        return;
    const TCoord X1 = Track->X1, Y1 = Track->Y1, X2 = Track->X2, Y2 = Track->Y2, W = Track->Width;
    if (X1 == X2 && Y1 == Y2)
        return;
    // Held in 64 bits so that adding it to an end, or taking it away, cannot overflow near the
    // limits of the coordinate range.
    const std::int64_t H = W / 2;
    if (std::min(X1, X2) - H > GetBoardPaintX2() || std::min(Y1, Y2) - H > GetBoardPaintY2()
        || std::max(X1, X2) + H < GetBoardPaintX1() || std::max(Y1, Y2) + H < GetBoardPaintY1())
        return;
    // The poll runs before mode and colour are chosen, so it does not come between choosing them
    // and drawing.
    CallRepaintPoll();
    SetDrawMode(Mode);
    // At one pixel or less, body and outline would fall on the same pixels. The narrow branches
    // therefore draw one solid line in the highlight colour instead of a layer-coloured body with
    // an outline round it.
    const bool Wide = BoardToScreenLength(W) > 1;
    if (IsTrackDrcMarkVisible(Track)) {
        if (Wide) {
            SelectLayerColor(Track->Layer);
            DrawTrackLine(X1, Y1, X2, Y2, W);
            SelectDrcErrorColor();
            DrawWideLineOutline(X1, Y1, X2, Y2, Grown(W, TrackClearance()));
        } else {
            SelectDrcErrorColor();
            DrawTrackLine(X1, Y1, X2, Y2, Grown(W, TrackClearance()));
        }
    } else if (IsPrimitiveSelected(Track)) {
        if (Wide) {
            SelectLayerColor(Track->Layer);
            DrawTrackLine(X1, Y1, X2, Y2, W);
            SelectSelectionColor();
            DrawWideLineOutline(X1, Y1, X2, Y2, W);
        } else {
            SelectSelectionColor();
            DrawTrackLine(X1, Y1, X2, Y2, W);
        }
    } else {
        SelectLayerColor(Track->Layer);
        // Outside final mode a track up to the threshold shrinks to its centre line, one board
        // unit wide; a wider one shows its outline.
        if (TrackMode(Track) == dm_Final)
            DrawTrackLine(X1, Y1, X2, Y2, W);
        else if (W <= DraftThreshold())
            DrawTrackLine(X1, Y1, X2, Y2, 1);
        else
            DrawWideLineOutline(X1, Y1, X2, Y2, W);
    }
}

// Draws the full width in draft mode as well, so choosing between this and PaintTrackOutlineFast
// is up to the caller. Layer visibility is not tested here either.
void PaintTrackFast(TTrack* Track)
{
    if (!Track || TrackMode(Track) == dm_Hidden || IsTrackDrcMarkVisible(Track) || IsPrimitiveSelected(Track))
        return;
    CallRepaintPoll();
    DrawTrackLine(Track->X1, Track->Y1, Track->X2, Track->Y2, Track->Width);
}

// Track must not be null, as it is read without a test.
void PaintPassTrackFast(const TTrackPass& Pass, TTrack* Track)
{
    if ((Track->Polygon ? Pass.PolygonMode : Pass.FreeMode) == dm_Hidden)
        return;
    CallRepaintPoll();
    DrawTrackLine(Track->X1, Track->Y1, Track->X2, Track->Y2, Track->Width);
}

void PaintTrackOutlineFast(TTrack* Track)
{
    if (!Track || TrackMode(Track) == dm_Hidden || IsTrackDrcMarkVisible(Track) || IsPrimitiveSelected(Track))
        return;
    CallRepaintPoll();
    DrawWideLineOutline(Track->X1, Track->Y1, Track->X2, Track->Y2, Track->Width);
}

// Takes just the tracks that the fast painters leave out for their mark or selection, so a caller
// running both draws no track twice. Hidden ones still drop out in PaintTrack.
void PaintHighlightedTrack(TTrack* Track)
{
    if (IsTrackDrcMarkVisible(Track) || IsPrimitiveSelected(Track))
        PaintTrack(Track, dm_Normal);
}

// The result is a snapshot: it holds only as long as settings, zoom and paint rectangle stay the
// same, and must be made anew for another layer.
TTrackPass BeginTrackPass(TLayer Layer)
{
    TTrackPass P;
    P.Layer = Layer;
    P.LayerVisible = IsLayerVisible(Layer);
    P.DrcMarksVisible = IsLayerVisible(DrcErrorSlot);
    P.FreeMode = SessionDisplayMode(&TSessionSettings::TrackDisplayMode);
    P.PolygonMode = SessionDisplayMode(&TSessionSettings::PolygonDisplayMode);
    P.DraftThreshold = DraftThreshold();
    P.PaintX1 = GetBoardPaintX1();
    P.PaintY1 = GetBoardPaintY1();
    P.PaintX2 = GetBoardPaintX2();
    P.PaintY2 = GetBoardPaintY2();
    // Three pixels cover the rounding of the ends and the one-pixel pens beside a line.
    const double Zoom = GetBoardZoom();
    // Three pixels turned into board units and rounded up: at a zoom of 0.4 pixels per unit, 3 /
    // 0.4 = 7.5 gives 8. Without a usable zoom it is 3 units.
    P.FastMargin = Zoom > 0 ? static_cast<std::int64_t>(std::ceil(3 / Zoom)) : 3;
    // The cap keeps the sum within TCoord. A FastMargin of 8 and a clearance of 10 give 18.
    P.WalkMargin = static_cast<TCoord>(
        std::min<std::int64_t>(P.FastMargin + std::llabs(static_cast<long long>(TrackClearance())), BoardLimit));
    return P;
}

void PaintPassTrack(const TTrackPass& Pass, TTrack* Track)
{
    // Null, a foreign layer, a visible mark or a selection all go to PaintTrack, which makes its
    // own tests. The status bits are read only when marks can show at all.
    if (!Track || Track->Layer != Pass.Layer || (Pass.DrcMarksVisible && TestStatusBits(Track, ps_DrcError))
        || IsPrimitiveSelected(Track)) {
        PaintTrack(Track, dm_Normal);
        return;
    }
    const TDisplayMode Mode = Track->Polygon ? Pass.PolygonMode : Pass.FreeMode;
    if (Mode == dm_Hidden || !Pass.LayerVisible)
        return;
    const TCoord X1 = Track->X1, Y1 = Track->Y1, X2 = Track->X2, Y2 = Track->Y2, W = Track->Width;
    if (X1 == X2 && Y1 == Y2)
        return;
    // A plain track reaches half its width beyond its line: with width 10 and a right end at 200
    // it reaches 205, so it is skipped once the paint rectangle starts at 206.
    const std::int64_t H = W / 2;
    if (std::min(X1, X2) - H > Pass.PaintX2 || std::min(Y1, Y2) - H > Pass.PaintY2
        || std::max(X1, X2) + H < Pass.PaintX1 || std::max(Y1, Y2) + H < Pass.PaintY1)
        return;
    CallRepaintPoll();
    SetDrawMode(dm_Normal);
    SelectLayerColor(Pass.Layer);
    if (Mode == dm_Final)
        DrawTrackLine(X1, Y1, X2, Y2, W);
    else if (W <= Pass.DraftThreshold)
        DrawTrackLine(X1, Y1, X2, Y2, 1);
    else
        DrawWideLineOutline(X1, Y1, X2, Y2, W);
}

bool TrackReachesPaint(const TTrackPass& Pass, const TTrack* Track)
{
    // The whole width on each side, not half: outlines and round pens may reach a little further.
    const std::int64_t M = std::int64_t { Track->Width < 0 ? 0 : Track->Width } + Pass.FastMargin;
    // A box that only touches the rectangle counts as reaching it. Width 10 and FastMargin 8 make
    // M 18, so a track ending at X 100 is kept for a rectangle starting at 118 and dropped for one
    // starting at 119.
    return std::min(Track->X1, Track->X2) - M <= Pass.PaintX2 && std::min(Track->Y1, Track->Y2) - M <= Pass.PaintY2
        && std::max(Track->X1, Track->X2) + M >= Pass.PaintX1 && std::max(Track->Y1, Track->Y2) + M >= Pass.PaintY1;
}

void PaintArc(TArc* Arc, TDrawMode Mode)
{
    if (!Arc || ArcMode(Arc) == dm_Hidden || !IsLayerVisible(Arc->Layer))
        return;
    const std::int64_t H = Arc->Width / 2;
    // Outer and inner edge of the ring: radius 100 and width 20 give 110 and 90.
    const std::int64_t RO = Arc->Radius + H, RI = Arc->Radius - H;
    const std::int64_t CX = Arc->CenterX, CY = Arc->CenterY;
    // The box is that of the full circle whatever the angles, so an arc whose own sweep lies
    // outside can still get past this test.
    if (CX + RO < GetBoardPaintX1() || CX - RO > GetBoardPaintX2() || CY + RO < GetBoardPaintY1()
        || CY - RO > GetBoardPaintY2())
        return;
    // A ring seen from inside: the paint rectangle lies wholly within the inner circle.
    const double PX1 = GetBoardPaintX1(), PY1 = GetBoardPaintY1(), PX2 = GetBoardPaintX2(), PY2 = GetBoardPaintY2();
    const double Far = std::max({ DistanceTo(CX, CY, PX1, PY1), DistanceTo(CX, CY, PX1, PY2),
        DistanceTo(CX, CY, PX2, PY1), DistanceTo(CX, CY, PX2, PY2) });
    // A circle is convex, so if even the farthest corner is inside the inner edge, the whole
    // rectangle lies in the hole. With an inner edge of 90 and the farthest corner 85 away,
    // nothing is drawn.
    if (RI > Far)
        return;
    // True only if this call took the context. One already held by a caller is left alone at the
    // end, and the early returns above come before there is anything to release.
    const bool TookContext = AcquireBoardDC();
    CallRepaintPoll();
    SetDrawMode(Mode);
    const TCoord R = Arc->Radius, W = Arc->Width;
    const double S = Arc->StartAngle, E = Arc->EndAngle;
    const bool Wide = BoardToScreenLength(W) > 1;
    if (IsArcDrcMarkVisible(Arc)) {
        if (Wide) {
            SelectLayerColor(Arc->Layer);
            DrawWideArc(Arc->CenterX, Arc->CenterY, S, E, R, W);
            SelectDrcErrorColor();
            DrawWideArcOutline(Arc->CenterX, Arc->CenterY, S, E, R, Grown(W, ArcClearance()));
        } else {
            SelectDrcErrorColor();
            DrawWideArc(Arc->CenterX, Arc->CenterY, S, E, R, Grown(W, ArcClearance()));
        }
    } else if (IsPrimitiveSelected(Arc)) {
        if (Wide) {
            SelectLayerColor(Arc->Layer);
            DrawWideArc(Arc->CenterX, Arc->CenterY, S, E, R, W);
            SelectSelectionColor();
            DrawWideArcOutline(Arc->CenterX, Arc->CenterY, S, E, R, W);
        } else {
            SelectSelectionColor();
            DrawWideArc(Arc->CenterX, Arc->CenterY, S, E, R, W);
        }
    } else {
        SelectLayerColor(Arc->Layer);
        if (ArcMode(Arc) == dm_Final)
            DrawWideArc(Arc->CenterX, Arc->CenterY, S, E, R, W);
        else if (W <= DraftThreshold())
            DrawWideArc(Arc->CenterX, Arc->CenterY, S, E, R, 1);
        else
            DrawWideArcOutline(Arc->CenterX, Arc->CenterY, S, E, R, W);
    }
    if (TookContext)
        ReleaseBoardDC();
}

void PaintFill(TFill* Fill, TDrawMode Mode)
{
    if (!Fill || FillMode(Fill) == dm_Hidden || !IsLayerVisible(Fill->Layer))
        return;
    const TCoord X1 = Fill->X1, Y1 = Fill->Y1, X2 = Fill->X2, Y2 = Fill->Y2;
    if (std::max(Y1, Y2) < GetBoardPaintY1() || std::max(X1, X2) < GetBoardPaintX1()
        || std::min(Y1, Y2) > GetBoardPaintY2() || std::min(X1, X2) > GetBoardPaintX2())
        return;
    CallRepaintPoll();
    SetDrawMode(Mode);
    // The shorter side decides whether there is room for a body and an outline, so a long sliver
    // less than a pixel thick counts as narrow. The differences are taken in 64 bits because
    // opposite ends of the range would overflow.
    const TCoord Side = static_cast<TCoord>(
        std::min(std::llabs(static_cast<long long>(X2) - X1), std::llabs(static_cast<long long>(Y2) - Y1)));
    const bool Wide = BoardToScreenLength(Side) > 1;
    const TCoord C = FillClearance();
    if (IsFillDrcMarkVisible(Fill)) {
        if (Wide) {
            SelectLayerColor(Fill->Layer);
            FillBoardRect(X1, Y1, X2, Y2);
            SelectDrcErrorColor();
            // Sums are made in 64 bits and clamped, so a fill at the edge of the coordinate range
            // does not wrap round to the other side.
            DrawBoardRectOutline(ClampCoord(std::int64_t { X1 } - C), ClampCoord(std::int64_t { Y1 } - C),
                ClampCoord(std::int64_t { X2 } + C), ClampCoord(std::int64_t { Y2 } + C));
        } else {
            SelectDrcErrorColor();
            FillBoardRect(ClampCoord(std::int64_t { X1 } - C), ClampCoord(std::int64_t { Y1 } - C),
                ClampCoord(std::int64_t { X2 } + C), ClampCoord(std::int64_t { Y2 } + C));
        }
    } else if (IsPrimitiveSelected(Fill)) {
        if (Wide) {
            SelectLayerColor(Fill->Layer);
            FillBoardRect(X1, Y1, X2, Y2);
            SelectSelectionColor();
            DrawBoardRectOutline(X1, Y1, X2, Y2);
        } else {
            SelectSelectionColor();
            FillBoardRect(X1, Y1, X2, Y2);
        }
    } else {
        SelectLayerColor(Fill->Layer);
        // Unlike tracks and arcs, fills have no draft threshold: outside final mode each shows as
        // an outline.
        if (FillMode(Fill) == dm_Final)
            FillBoardRect(X1, Y1, X2, Y2);
        else
            DrawBoardRectOutline(X1, Y1, X2, Y2);
    }
}

void PaintString(TStringPrim* String, TDrawMode Mode)
{
    const TDisplayMode StringMode = SessionDisplayMode(&TSessionSettings::StringDisplayMode);
    if (!String || StringMode == dm_Hidden || !IsLayerVisible(String->Layer))
        return;
    // Relies on the box stored in the string, as does the rectangle drawn for small text, so the
    // box must be up to date whenever text, place, height or rotation has changed.
    if (GetBoardPaintX2() < String->X1 || GetBoardPaintY2() < String->Y1 || GetBoardPaintX1() > String->X2
        || GetBoardPaintY1() > String->Y2)
        return;
    const bool TookContext = AcquireBoardDC();
    CallRepaintPoll();
    SetDrawMode(Mode);
    SelectLayerColor(String->Layer);
    const bool Selected = IsPrimitiveSelected(String);
    const bool Marked = IsStringDrcMarkVisible(String);
    const int Threshold = SessionSettings ? SessionSettings->TextAsRectangleThreshold : 0;
    // The stored box is parallel to the axes and matches the text only at right angles, so text
    // turned by 45 degrees is drawn in strokes however small it is. With a threshold of 8, text 5
    // pixels high at 90 degrees becomes a rectangle. Without session settings the threshold is 0
    // and strokes are used.
    if (Threshold > BoardToScreenLength(String->Height) && Round(String->Rotation) % 90 == 0) {
        if (Selected)
            SelectSelectionColor();
        DrawBoardRectOutline(String->X1, String->Y1, String->X2, String->Y2);
    } else {
        std::string Text = String->Text.substr(0, ShownTextMax);
        // The expander gets the whole text and only its result is cut, so the limit cannot split a
        // special string before it is expanded.
        if (SessionSettings && SessionSettings->DisplaySpecialStrings && SpecialStringExpander)
            Text = SpecialStringExpander(String->Text, String->Layer).substr(0, ShownTextMax);
        const bool Mirrored = String->Mirrored != 0;
        // Marked and selected strings get their full strokes even in draft mode, as a base for the
        // thin highlight strokes that follow.
        if (Marked || Selected || StringMode == dm_Final)
            DrawStrokeString(Text, String->X, String->Y, String->Height, String->LineWidth, String->Rotation, Mirrored,
                String->Font);
        // Here the selection goes before the error mark, the other way round from tracks, arcs and
        // fills.
        if (Selected) {
            SelectSelectionColor();
            DrawStrokeStringThin(Text, String->X, String->Y, String->Height, String->LineWidth, String->Rotation,
                Mirrored, String->Font);
        } else if (Marked) {
            SelectDrcErrorColor();
            DrawStrokeStringThin(Text, String->X, String->Y, String->Height, String->LineWidth, String->Rotation,
                Mirrored, String->Font);
            const TCoord C = TextClearance();
            DrawBoardRectOutline(ClampCoord(std::int64_t { String->X1 } - C),
                ClampCoord(std::int64_t { String->Y1 } - C), ClampCoord(std::int64_t { String->X2 } + C),
                ClampCoord(std::int64_t { String->Y2 } + C));
        } else if (StringMode == dm_Draft) {
            DrawStrokeStringThin(Text, String->X, String->Y, String->Height, String->LineWidth, String->Rotation,
                Mirrored, String->Font);
        }
    }
    if (TookContext)
        ReleaseBoardDC();
}

void PaintConnection(TConnection* Connection, TDrawMode Mode)
{
    if (!Connection || !IsLayerVisible(RatsnestSlot) || !IsConnectionShown(Connection)
        || IsConnectionRouted(Connection))
        return;
    // The two ends are the positions of the pads of the connection's nodes; a missing one draws nothing.
    const TPad* Pad1 = GetConnectionPad1(Connection);
    const TPad* Pad2 = GetConnectionPad2(Connection);
    if (!Pad1 || !Pad2)
        return;
    CallRepaintPoll();
    const TCoord X1 = Pad1->X, Y1 = Pad1->Y, X2 = Pad2->X, Y2 = Pad2->Y;
    // Skips a line only when both ends lie beyond the same side. One that passes a corner
    // diagonally is still drawn.
    if ((X1 < GetBoardPaintX1() && X2 < GetBoardPaintX1()) || (X1 > GetBoardPaintX2() && X2 > GetBoardPaintX2())
        || (Y1 < GetBoardPaintY1() && Y2 < GetBoardPaintY1()) || (Y1 > GetBoardPaintY2() && Y2 > GetBoardPaintY2()))
        return;
    SetDrawMode(Mode);
    SetDrawColor(GetNetColor(GetConnectionNet(Connection)));
    // The net colour was set without going through SelectLayerColor. The remembered slot is
    // dropped so that a later layer colour is not taken as still selected.
    ForgetLayerColorSlot();
    DrawWideLineOutline(X1, Y1, X2, Y2, 1);
    // Two pixels in board units, so the squares marking the two ends keep about the same size on
    // the screen at any zoom.
    const TCoord D = ScreenToBoardLength(2);
    FillBoardRect(X1 - D, Y1 - D, X1 + D, Y1 + D);
    FillBoardRect(X2 - D, Y2 - D, X2 + D, Y2 + D);
}
