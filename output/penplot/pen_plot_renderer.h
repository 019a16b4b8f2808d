// The pen plot's output procedures: each primitive the walk hands over is filtered by the pen being
// drawn, counted, shown on the board window, moved into plot space and drawn with the pen strokes in its
// final or draft form. Pads become drill symbols, guide crosses and relief gaps on those plots.
#pragma once

#include "model/primitives.h"

// The pen mark of a primitive is the low byte of its Index (for pads the high byte is the relief pen);
// 0 matches every pen.
constexpr std::uint8_t NoPenMark = 255;

void SelectPlotPen(int N);
int GetCurrentPlotPen();
void SetPlotScales(double XScale, double YScale);
void SetPlotShift(TCoord DX, TCoord DY);
void PlotPoint(TCoord& X, TCoord& Y);
void PlotLength(TCoord& L);

bool IsOnCurrentPen(const TRecordLinks* Prim);
bool IsPadOnCurrentPen(const TPad* Pad);

// The hole positions for "Show Holes" (pads with holes and vias); no limit on their number.
void BuildHoleTable();
void FreeHoleTable();
bool IsHoleAt(TCoord X, TCoord Y);

void PenPlotArc(TArc* A);
void PenPlotFill(TFill* F);
void PenPlotPad(TPad* P);
void PenPlotString(TStringPrim* S);
void PenPlotTrack(TTrack* T);
void PenPlotVia(TVia* V);
void PenPlotConnection(TConnection* C);
