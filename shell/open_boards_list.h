// The last section of the settings file, "[Current Boards List]": the open boards with their window
// placement and view, written at exit and opened again at the next start.
#pragma once

#include "model/model_types.h"

#include <string>

class TMainFrame;
class TSettingsIn;
class TSettingsOut;

// What one entry holds.
struct TListedBoard {
    std::string Title;
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int State = 0; // 0 normal, 1 maximised, 2 minimised
    TCoord ViewX1 = 0, ViewY1 = 0, ViewX2 = 0, ViewY2 = 0;
};

void WriteOpenBoardsList(TSettingsOut& File);
void ReopenListedBoards(TSettingsIn& File, TMainFrame* Frame);

// Brings a stored window rectangle into a client area of W x H pixels.
void FitListedRect(TListedBoard& Entry, int W, int H);

// The open with a saved placement (the file commands' OpenBoardWindow, mode 2); tests may replace it.
using TOpenBoardWindowProc = void (*)(int Mode, const std::string& FileName, int X, int Y, int W, int H, TCoord ViewX1,
    TCoord ViewY1, TCoord ViewX2, TCoord ViewY2, int State, TMainFrame* Frame);
extern TOpenBoardWindowProc OpenBoardWindowProc;
