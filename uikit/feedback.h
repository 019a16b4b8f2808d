// The designer's feedback: the nesting wait cursor, the board's mouse cursor
// kind, the beep, the three status panes with the progress percentage, and
// short texts of board lengths.
#pragma once

#include "model/model_types.h"
#include "model/session_settings.h"
#include "services/services.h"

#include <string>

// BeginBusyCursor, EndBusyCursor and Beep are the services of services/services.h;
// these are what the shell installs behind them.
void RunBeginBusyCursor();
void RunEndBusyCursor();
void RunBeep();
// How many BeginBusyCursor calls are still open.
int GetBusyDepth();
void SetCursorKind(TCursorKind Kind);
TCursorKind GetCursorKind();
void SetBoardCursorShape(std::uint8_t Shape);
std::uint8_t GetBoardCursorShape();

// Panes: 1 the coordinate pane, 2 the message pane, 3 the progress pane.
void SetStatusLeftPane(const std::string& Text);
void SetStatusRightPane(const std::string& Text);
void SetStatusMiddlePane(const std::string& Text);
void ShowStatusText(const std::string& Text);
void ClearStatusPanes();
// P with one decimal and "%" into the progress pane; nothing above 100.
void ShowPercent(double P);

// Board lengths in the board's display unit.
std::string LengthText(TCoord V);
void FormatLength(TCoord V, std::string& S);
void FormatLengthBare(TCoord V, std::string& S);
std::string FormatUnitsText(double X, bool IsMil, bool KeepUnit);
std::string FormatUnitsWithUnit(double X);
std::string FormatUnitsBare(double X);
