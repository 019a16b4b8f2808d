// Dimensions and coordinate marks: the measuring line rubber-banded to the end point, the eight
// tracks and the label of a dimension, and the cross with its coordinate text.
#include "edit/dimensions.h"

#include "edit/place_options.h"
#include "edit/point_input.h"
#include "model/board.h"
#include "model/extents.h"
#include "model/factory.h"
#include "model/session_settings.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "model/units.h"
#include "services/services.h"
#include "uikit/command_dispatch.h"
#include "uikit/feedback.h"
#include "view/grid_overlay.h"
#include "view/pick_loop.h"
#include "view/redraw.h"
#include "view/shape_painters.h"
#include "view/view_transform.h"

#include <cmath>
#include <cstdint>

// Builds dimensions and coordinate marks from ordinary tracks and a string on the board.
// PlaceDimension first moves the end of an XOR line held in these four variables, then lays the
// figure out along a horizontal axis and turns it into place. The label is made before the tracks,
// because its measured size decides where the line breaks and which way the arrows point. The
// variables are shared with the overlay painter, so they may change only while the line is erased.
TCoord MeasureX1 = 0, MeasureY1 = 0, MeasureX2 = 0, MeasureY2 = 0;

namespace {

constexpr int SelectionColorSlot = 38;

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
TCoord RoundCoord(double V)
{
    return static_cast<TCoord>(std::lround(V));
}

TCoord CurrentTrackWidth()
{
    return SessionSettings ? SessionSettings->TrackWidth : 0;
}

// Drawing twice with the same ends and width erases the line. It takes no arguments so that it can
// also serve as an overlay painter.
void DrawMeasureLineXor()
{
    PaintXorOnBoard(SelectionColorSlot,
        [] { DrawWideLineOutline(MeasureX1, MeasureY1, MeasureX2, MeasureY2, CurrentTrackWidth()); });
}

// A track of the template, recorded, cleared and drawn; nil when it could not be made.
TTrack* AddMarkTrack(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
{
    TTrack* T = AddTrackFromTemplate(X1, Y1, X2, Y2);
    if (!T)
        return nullptr;
    RecordInsertion(uo_Track, T);
    ClearTrackStatus(T);
    DrawTrack(T);
    return T;
}

// A point of the figure before it is turned: X runs from the first measured point towards the
// second, Y across that line.
struct TLocalPoint {
    TCoord X = 0, Y = 0;
};

} // namespace

void RotateVector(TCoord& X, TCoord& Y, double Angle)
{
    const double C = std::cos(Angle), S = std::sin(Angle);
    // The old values are kept because X is overwritten before Y is computed. (10, 0) turned by
    // pi/2 gives (0, 10).
    const double OX = X, OY = Y;
    X = RoundCoord(OX * C - OY * S);
    Y = RoundCoord(OY * C + OX * S);
}

double VectorAngle(double DX, double DY)
{
    // The angle is found as if in the first quadrant, then moved by the signs. (-1, 1) gives pi/4
    // and then 3 pi/4; (-1, -1) gives 5 pi/4.
    const double A = std::atan(std::fabs(DY / DX));
    if (DX < 0 && DY < 0)
        return M_PI + A;
    if (DX < 0)
        return M_PI - A;
    if (DY < 0)
        return 2 * M_PI - A;
    return A;
}

// The string is not recorded for undo here, since PlaceDimension still moves and turns it; the
// caller records it once it is final.
TStringPrim* AddDimensionText(TCoord X, TCoord Y, const std::string& Text)
{
    TStringPrim S;
    CopyStringDefaults(&S);
    S.Text = Text.substr(0, 80);
    if (SessionSettings) {
        S.Font = SessionSettings->Font;
        S.Height = SessionSettings->StringSize;
    }
    S.Rotation = 0;
    S.Mirrored = 0;
    S.Layer = GetCurrentLayer();
    S.Net = nullptr;
    S.Component = nullptr;
    S.X = X;
    S.Y = Y;
    TStringPrim* Made = AddString(S);
    if (Made)
        UpdateStringExtents(Made);
    return Made;
}

void PlaceDimension()
{
    MeasureX1 = MeasureX2 = GetBoardViewCenterX();
    MeasureY1 = MeasureY2 = GetBoardViewCenterY();
    SetStatusMessage(GetStringText(370));
    DrawMeasureLineXor();
    AddOverlayPainter(DrawMeasureLineXor);
    std::int16_t Key = pk_None;
    do {
        RunPickLoop(Key, 0, 0, BoardLimit, BoardLimit);
        // The old line goes before the options can change the track width and before the end point
        // moves, as the XOR must repeat exactly what was drawn.
        DrawMeasureLineXor();
        if (Key == 9)
            TrackOptionsProc();
        MeasureX2 = GetBoardViewCenterX();
        MeasureY2 = GetBoardViewCenterY();
        DrawMeasureLineXor();
    } while (Key != pk_Accept && Key != pk_Cancel);
    // The loop leaves with the line drawn, on accept as on cancel, so it is erased once more
    // before the painters are cleared.
    DrawMeasureLineXor();
    ClearStatusMessage();
    ClearOverlayPainters();
    if (Key == pk_Cancel)
        return;

    const TCoord X1 = MeasureX1, Y1 = MeasureY1, X2 = MeasureX2, Y2 = MeasureY2;
    const TCoord L = RoundCoord(std::hypot(double(X2) - X1, double(Y2) - Y1));
    std::string Label = (X1 == X2 || Y1 == Y2) ? FormatSnappedLength(L) : LengthText(L);
    // The place is provisional. The text has to exist, unrotated, for its width and height to be
    // measured.
    TStringPrim* Text = AddDimensionText(GetBoardViewCenterX(), GetBoardViewCenterY(), Label.substr(0, 80));
    if (!Text)
        return;
    const TCoord W = Text->X2 - Text->X1, H = Text->Y2 - Text->Y1;
    const TCoord M = MilToUnits(10);
    const double g = GetSnapGrid();

    // Either the text fits between the arrows, or the line and the arrows go outside the span.
    std::int32_t G = static_cast<std::int32_t>((std::int64_t(L) - (std::int64_t(W) + M + M)) / 2);
    // G is the length of line on each side of the text. With L 1000, W 300 and M 10 it is 340.
    // With W 970 it is 5, too short for a grid of 20, and becomes -60: the stubs then lie outside
    // the span.
    if (2 * g > G)
        G = RoundCoord(-3 * g);
    const TCoord S = G >= 0 ? 1 : -1;
    const TCoord A = H;
    const TCoord Ext = RoundCoord(g);
    TLocalPoint Q[12];
    Q[1] = { G, 0 };
    Q[2] = { L - G, 0 };
    // With a broken line the text sits in the gap. Otherwise it stays inside the span if it fits
    // there with its margins, or is centred on the span and shifted across the line.
    if (G > 0)
        Q[3] = { G + M, -(H / 2) };
    else if (std::int64_t(W) + 2 * M <= L)
        Q[3] = { M, -(H / 2) };
    else
        Q[3] = { (L - W) / 2, -RoundCoord(H - g) };
    // An arrow is as long as the text is high and a third of that to each side. S turns both
    // arrows around when G is negative.
    Q[4] = { S * A, A / 3 };
    Q[5] = { S * A, -(A / 3) };
    Q[6] = { L - S * A, A / 3 };
    Q[7] = { L - S * A, -(A / 3) };
    Q[8] = { 0, Ext };
    Q[9] = { 0, -Ext };
    Q[10] = { L, Ext };
    Q[11] = { L, -Ext };

    double Theta = 0;
    // VectorAngle divides by DX, so a vertical line is handled apart. Two equal points also come
    // here and get 3 pi/2.
    if (X1 != X2)
        Theta = VectorAngle(double(X2) - X1, double(Y2) - Y1);
    else
        Theta = Y2 > Y1 ? M_PI / 2 : 3 * M_PI / 2;
    // The points turn about the first measured point at (0, 0), so the shift to the board must
    // follow the rotation.
    for (int I = 1; I <= 11; ++I) {
        RotateVector(Q[I].X, Q[I].Y, Theta);
        Q[I].X += X1;
        Q[I].Y += Y1;
    }

    AddMarkTrack(X1, Y1, Q[1].X, Q[1].Y);
    AddMarkTrack(X2, Y2, Q[2].X, Q[2].Y);
    AddMarkTrack(X1, Y1, Q[4].X, Q[4].Y);
    AddMarkTrack(X1, Y1, Q[5].X, Q[5].Y);
    AddMarkTrack(X2, Y2, Q[6].X, Q[6].Y);
    AddMarkTrack(X2, Y2, Q[7].X, Q[7].Y);
    AddMarkTrack(Q[8].X, Q[8].Y, Q[9].X, Q[9].Y);
    AddMarkTrack(Q[10].X, Q[10].Y, Q[11].X, Q[11].Y);

    Text->X = Q[3].X;
    Text->Y = Q[3].Y;
    // The angle is rounded to whole degrees for the text only; the tracks keep the exact one. The
    // extents follow from the new place and angle.
    Text->Rotation = static_cast<double>(std::lround(Theta * 180 / M_PI));
    UpdateStringExtents(Text);
    ClearStringStatus(Text);
    DrawString(Text);
    RecordInsertion(uo_String, Text);
    // Dimensions are part of the drawing: closing the board must offer to keep them.
    MarkBoardModified();
}

void PlaceCoordinateMark(TCoord X, TCoord Y)
{
    const double g = GetSnapGrid();
    if (!AddMarkTrack(RoundCoord(X - g), Y, RoundCoord(X + g), Y))
        return;
    // Marked as soon as the first track is on the board, so the change counts even if the second
    // track or the text cannot be made.
    MarkBoardModified();
    if (!AddMarkTrack(X, RoundCoord(Y - g), X, RoundCoord(Y + g)))
        return;
    const std::string Text = FormatSnappedLength(X - GetBoardOriginX()).substr(0, 80) + ","
        + FormatSnappedLength(Y - GetBoardOriginY()).substr(0, 80);
    // The text starts where the right arm ends: with X 500 and a grid of 20 the arm runs from 480
    // to 520 and the text begins at 520.
    TStringPrim* S = AddDimensionText(RoundCoord(X + g), Y, Text);
    if (!S)
        return;
    RecordInsertion(uo_String, S);
    ClearStringStatus(S);
    DrawString(S);
}

void PlaceDimensionCommand()
{
    // One group is opened for the whole run of the command, not one for each dimension placed.
    BeginUndoGroup("Place Dimension");
    while (!AbortRequested && InputPoint(SnapGridOptionsProc, GetStringText(130)))
        PlaceDimension();
}

void PlaceCoordinateCommand()
{
    BeginUndoGroup("Place Coordinate");
    while (!AbortRequested && InputPoint(nullptr, GetStringText(309)))
        PlaceCoordinateMark(GetBoardViewCenterX(), GetBoardViewCenterY());
}

void RegisterDimensionCommands()
{
    SetCommandHandler(7, [](TMainFrame*) { PlaceDimensionCommand(); });
    SetCommandHandler(230, [](TMainFrame*) { PlaceCoordinateCommand(); });
}
