// Board shapes in board units (discs, wide lines, pads, crosses, wide arcs) and their pixel helpers.
#pragma once

#include "graphics/line_procs.h"
#include "model/model_types.h"

#include <cstdint>

// Puts DrawWideLine and DrawWideLineOutline back into the two procedure variables of the line seam
// (graphics/line_procs.h, where TLineProc and ThinStrokes live).
void InitShapePainters();

// Board-unit painters.
void DrawBoardDot(TCoord X, TCoord Y);
void FillCircle(TCoord X, TCoord Y, TCoord R);
void DrawCircleOutline(TCoord X, TCoord Y, TCoord R);
void FillHalfCircle(TCoord X, TCoord Y, TCoord R, bool LeftHalf);
void DrawWideLine(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord W);
void DrawWideLineOutline(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord W);
void FillBoardRect(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2);
void DrawBoardRectOutline(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2);
void DrawBoardFocusRect(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2);
void FillBoardQuad(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord X3, TCoord Y3, TCoord X4, TCoord Y4);
void DrawBoardQuadOutline(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord X3, TCoord Y3, TCoord X4, TCoord Y4);
void FillBoardOctagon(TCoord X, TCoord Y, TCoord HX, TCoord HY, double Angle);
void DrawBoardOctagonOutline(TCoord X, TCoord Y, TCoord HX, TCoord HY, double Angle);
void FillOblong(TCoord X, TCoord Y, TCoord HX, TCoord HY);
void DrawOblongOutline(TCoord X, TCoord Y, TCoord HX, TCoord HY);
void DrawDiagonalCross(TCoord X, TCoord Y, TCoord L);
void DrawUprightCross(TCoord X, TCoord Y, TCoord L);
void DrawWideArc(TCoord CX, TCoord CY, double Start, double End, TCoord R, TCoord W);
void DrawWideArcOutline(TCoord CX, TCoord CY, double Start, double End, TCoord R, TCoord W);

// Pixel helpers: client pixels, except where the name or comment says upward pixels (offsets from the
// view's lower-left corner with Y growing upwards).
void FillScreenDisc(std::int32_t X, std::int32_t Y, std::int32_t R);
void FillScreenHalfDisc(std::int32_t X, std::int32_t Y, std::int32_t R, bool LeftHalf);
// Board units in, like DrawWideLine.
void DrawWideVerticalLine(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord W);
void DrawWideHorizontalLine(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord W);
void DrawScreenArc(double CX, double CY, double Start, double End, double R);
void DrawScreenWideArc(double CX, double CY, double Start, double End, std::int32_t R, std::int32_t W);
// Upward pixels; at least 5 and at most 500 pieces, the last ending exactly on the end point.
void DrawArcPolyline(double W, double CX, double CY, double Start, double End, double R);
void DrawScreenLineCulled(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2);
void FillArcBand(std::int32_t CX, std::int32_t CY, double Start, double End, std::int32_t RInner, std::int32_t ROuter);
int OctantOfAngle(double A);
std::uint8_t FullOctantMask(double Start, double End);
void DrawHorizontalSpan(std::int32_t X1, std::int32_t X2, std::int32_t Y);
void DrawVerticalSpan(std::int32_t X, std::int32_t Y1, std::int32_t Y2);

// Counts the lines DrawArcPolyline drew last time (the tests read it).
std::int32_t GetLastArcPolylinePieces();
