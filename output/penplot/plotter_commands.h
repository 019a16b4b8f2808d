// The two plotter languages, HP-GL and DMPL: pen-level operations turned into command text and handed
// to the plot output one command at a time, with the pen's position and state remembered so that the
// stroke geometry can leave out useless moves and lifts.
#pragma once

#include "model/model_types.h"

#include <cstdint>

constexpr std::uint8_t pl_Hpgl = 0, pl_Dmpl = 1;
// Where PlotterInit puts the pen: outside every board, so the first move is always written.
constexpr TCoord PlotterNowhere = -999'990'000;

void SetPlotterLanguage(std::uint8_t Language);
std::uint8_t GetPlotterLanguage();
bool IsPenDown();
TCoord GetPlotterX();
TCoord GetPlotterY();

void PlotterInit();
void PenDown();
void PenUp();
// PenUp only when the pen is down.
void LiftPen();
void SelectPlotterPen(int N);
// Speed in inches per second.
void SetPenVelocity(int V);
void PlotTo(TCoord X, TCoord Y);
// The arc command alone: no move, no pen-down, no position update.
void PlotterArcAbout(TCoord CX, TCoord CY, int Sweep);
// An arc whose direction does not matter, drawn from its end nearer the pen.
void PlotterArc(TCoord CX, TCoord CY, TCoord SX, TCoord SY, TCoord EX, TCoord EY, int Sweep);
void PlotterCircle(TCoord CX, TCoord CY, TCoord R);
// Pen 0, then a page eject in HP-GL when the sheets are waited for.
void PlotterEnd();

// The counter-clockwise sweep from Start to End in degrees; 360 when they are equal.
double SweepAngle(double Start, double End);
