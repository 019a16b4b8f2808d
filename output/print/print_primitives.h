// The print procedures the print job installs in the output walk: how each primitive looks on paper
// (composite Final, Draft or Hidden in the layer's colour; final artwork in black), with the pad shapes,
// thermal reliefs, drill-drawing symbols and drill-guide crosses, and the ratsnest of composite prints.
#pragma once

#include "model/model_types.h"
#include "model/primitives.h"

#include <string>

void PrintArc(TArc* A);
void PrintFill(TFill* F);
void PrintPad(TPad* P);
void PrintString(TStringPrim* S);
void PrintTrack(TTrack* T);
void PrintVia(TVia* V);
void PrintConnection(TConnection* C);

void DrawPadShape(TCoord X, TCoord Y, int Shape, TCoord XSize, TCoord YSize, TCoord HoleSize, double Angle);
void DrawReliefPad(TCoord X, TCoord Y, TCoord Size, TCoord Gap, TCoord Width, int Entries);
void PrintDrillGuideCross(TCoord X, TCoord Y, TCoord H);
void PrintHoleSymbol(TCoord X, TCoord Y, TCoord HoleSize);
void PrintDrillSymbol(int Row, TCoord X, TCoord Y);
void PrintSymbolText(const std::string& Text, TCoord X, TCoord Y);
// A mirrored arc's angles: each becomes 180 - a (a <= 180) or 540 - a, and the two change places.
void MirrorPrintArcAngles(double& Start, double& End);
