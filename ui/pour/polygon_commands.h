// The polygon plane commands: place a plane (its dialog, then the outline), repour, delete, the
// selection's keep-clear outline, tracks to fills, and the options dialog a repour asks.
#pragma once

constexpr int PlacePolygonPlaneDialogCommand = 490;
constexpr int PlacePolygonPlaneCommand = 229;
constexpr int RepourPolygonCommand = 269;
constexpr int DeletePolygonCommand = 77;
constexpr int ConvertSelectionToOutlineCommand = 240;
constexpr int PlaneOptionsCommand = 254;
constexpr int TracksToFillsCommandNumber = 530;

void RegisterPolygonCommands();
