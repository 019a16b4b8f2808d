// Start-up shared by the benchmark programs: the model alone, or the model with the
// graphics stack and a generated board drawn into an off-screen 1920 x 1080 buffer.
#pragma once

#include "model/board.h"
#include "model/factory.h"
#include "model/session_settings.h"
#include "model/settings_records.h"
#include "platform/gdi.h"
#include "platform/platform_init.h"
#include "tests/support/board_generator.h"
#include "view/drawing_layer.h"
#include "view/layer_colors.h"
#include "view/shape_painters.h"
#include "view/stroke_font.h"

constexpr int BenchScreenWidth = 1920, BenchScreenHeight = 1080;

inline void StartBenchModel()
{
    static bool Started = false;
    if (Started)
        return;
    InitBoardDataUnit();
    InitPrimitiveFactory();
    InitSessionSettings();
    ResetSettingsToDefaults();
    Started = true;
}

// Brings up the platform and the painters, makes the generated 100,000-primitive board
// current with every layer shown, and answers a context on an off-screen screen-sized buffer.
inline HDc StartBenchGraphicsBoard()
{
    static int Argc = 1;
    static char Name[] = "kdx_bench";
    static char* Argv[] = { Name, nullptr };
    InitPlatform(Argc, Argv);
    InitSessionSettings();
    ResetSessionSettingsToDefaults();
    InitDrawingLayer();
    InitLayerColorTable();
    InitShapePainters();
    InitStrokeFonts();
    NewBoard();
    GenerateBoard(20'241'226, BoardShapeOfSize(100'000));
    for (int Slot = 1; Slot <= LastDisplaySlot; ++Slot)
        SetLayerVisible(Slot, true);
    HDc Dc = CreateCompatibleDC(0);
    SelectObject(Dc, CreateCompatibleBitmap(Dc, BenchScreenWidth, BenchScreenHeight));
    BoardClientRect = { 0, 0, BenchScreenWidth, BenchScreenHeight };
    return Dc;
}
