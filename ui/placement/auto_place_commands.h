// Auto Place: its options dialog, the run it starts, and the commands of the global placement
// window's menu.
#pragma once

constexpr int AutoPlaceDialogCommand = 489;
constexpr int RunAutoPlaceCommand = 285;
constexpr int OptimizePlacementCommand = 14;
constexpr int ClosePlacementCommand = 15;
constexpr int ToggleComponentBoxesCommand = 23;
constexpr int RepaintPlacementCommand = 24;
constexpr int ToggleKeepOutsCommand = 25;
constexpr int ToggleRatsNestCommand = 26;
constexpr int ToggleStatisticsCommand = 27;
constexpr int UpdatePcbCommand = 28;

// The run on the current board: global placement opens its window; local placement is not built yet
// and beeps.
void RunAutoPlace();
void RegisterAutoPlaceCommands();
