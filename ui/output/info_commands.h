// The Info menu: lists of components, selected pins, nets and plane pins shown in the name list and
// dumped to a file on OK; Measure Distance and Length of Selection.
#pragma once

#include "model/primitives.h"

#include <string>

void ShowComponentsInfo(); // 142
void ShowSelectedPinsInfo(); // 143
void ShowNetsInfo(); // 145
void ShowPowerPlaneInfo(int Plane); // 146..149
void MeasureDistance(); // 179
void ShowSelectionLength(); // 180
void MeasureFromCursor(); // 181

// The first name list, three 20-character names a line, into a dump file opened in the text viewer.
void DumpNameList(const std::string& What);
// One measurement from the pointer to a picked end point, reported in an information box.
void MeasureDistanceFrom(bool SnapStart);
// An arc's length along its centre line, divided by 1000.
double GetArcLength(const TArc* Arc);
// The selected tracks and arcs, free or owned, in inches.
double SelectionLengthInches();

void RegisterInfoCommands();
