// Solid board shapes as pen strokes: outlines inset by half a pen width so the ink ends at the shape's
// edge, nested outlines stepped inward until the shape is covered (leaving a drill hole open where
// asked), and the one-outline draft forms of composite plots. Plot coordinates, board units.
#pragma once

#include "model/model_types.h"

#include <string_view>

// For the selected pen: its width, the inset (at least 2 mil) and the step between outlines (at least
// 2 mil).
void SetPlotterPenWidth(TCoord Width);
TCoord GetPlotterPenWidth();
TCoord GetPenHalfWidth();
TCoord GetPenStep();

void PenMoveTo(TCoord X, TCoord Y);
void PenLineTo(TCoord X, TCoord Y);
void StrokeSegment(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2);
void StrokeCircle(TCoord CX, TCoord CY, TCoord R);
void StrokeCentreArc(TCoord CX, TCoord CY, double StartAngle, double EndAngle, TCoord Radius);

void StadiumOutline(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord Width);
void ThickArcOutline(TCoord CX, TCoord CY, TCoord Radius, TCoord Width, double StartAngle, double EndAngle);

void FillRect(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord R);
void FillRectAbout(TCoord CX, TCoord CY, TCoord HX, TCoord HY, TCoord R);
void OutlineRect(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2);
void FillOval(TCoord CX, TCoord CY, TCoord HX, TCoord HY, TCoord R);
void OutlineOval(TCoord CX, TCoord CY, TCoord HX, TCoord HY);
void FillOctagon(TCoord CX, TCoord CY, TCoord HX, TCoord HY, TCoord R, double Angle);
void OutlineOctagon(TCoord CX, TCoord CY, TCoord HX, TCoord HY, double Angle);
void FillHoleRing(TCoord CX, TCoord CY, TCoord HX, TCoord HY, TCoord R);
void FillTrack(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord Width);
void OutlineTrack(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord Width);
void FillArc(TCoord CX, TCoord CY, double StartAngle, double EndAngle, TCoord Radius, TCoord Width);
void OutlineArc(TCoord CX, TCoord CY, double StartAngle, double EndAngle, TCoord Radius, TCoord Width);
void StrokeStringFinal(std::string_view Text, TCoord X, TCoord Y, TCoord Height, TCoord LineWidth, double Rotation,
    bool Mirrored, int Font);
void StrokeStringDraft(std::string_view Text, TCoord X, TCoord Y, TCoord Height, TCoord LineWidth, double Rotation,
    bool Mirrored, int Font);

void RotatePlotPoint(TCoord& X, TCoord& Y, double Angle);
