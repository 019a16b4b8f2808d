// The frame's own commands that create, open and close board windows, end the program, start other
// programs, switch to the schematic editor, and open the modal set-up dialogs.
#pragma once

#include "model/model_types.h"

#include "uikit/program_launch.h"

#include <cstdint>
#include <string>
#include <vector>

class TMainFrame;

// The number in the title of the next new board ("PCB_1" first).
extern std::int16_t NewBoardCounter;
// The result of the polygon plane options dialog (command 254): true unless it ended with OK.
extern bool PlaneOptionsCancelled;

// Mode 0 an interactive open (placement and view zero), 2 a reopen with a saved window placement,
// window state and view rectangle. The name is kept as typed.
void OpenBoardWindow(int Mode, const std::string& FileName, int X, int Y, int W, int H, TCoord ViewX1, TCoord ViewY1,
    TCoord ViewX2, TCoord ViewY2, int WindowState, TMainFrame* Frame);

void NewBoardCommand(TMainFrame* Frame); // 110
void OpenBoardCommand(TMainFrame* Frame); // 111
void OpenCommandLineBoard(TMainFrame* Frame); // 210
void OpenAnyFileCommand(TMainFrame* Frame); // 109
void CloseBoardCommand(TMainFrame* Frame); // 107
void CloseAllBoardsCommand(TMainFrame* Frame); // 108
void ExitCommand(TMainFrame* Frame); // 112
void RunProgramCommand(TMainFrame* Frame); // 113
void SwitchToSchematicEditor(TMainFrame* Frame); // 302

// How many copies of the schematic editor run (the process lookup by default); tests replace it.
using TInstanceCounter = int (*)();
void SetSchematicEditorCounter(TInstanceCounter Counter);

void RegisterFileCommands();
