// The drawing mode, the drawing colour and the layer colour table over the drawing layer.
#pragma once

#include "model/model_types.h"

#include <cstdint>
#include <string_view>

using TDrawMode = std::uint8_t;
constexpr TDrawMode dm_Copy = 0;
constexpr TDrawMode dm_Erase = 1;
constexpr TDrawMode dm_Normal = 2;
constexpr TDrawMode dm_Xor = 3;
constexpr TDrawMode dm_Opaque = 4;
constexpr TDrawMode dm_None = 255;

constexpr TLayer BackgroundSlot = 35;
constexpr TLayer SelectionSlot = 38;
constexpr TLayer Grid1Slot = 39;
constexpr TLayer Grid2Slot = 40;
constexpr TLayer PadHoleSlot = 41;
constexpr TLayer ViaHoleSlot = 42;

// Fills the colour table with the factory colours and forgets the mode and slot.
void InitLayerColorTable();
TColorRef GetDefaultLayerColor(int Slot);

void SetDrawMode(TDrawMode Mode);
TDrawMode GetDrawMode();
void SetDrawColor(TColorRef Color);
TColorRef GetDrawColor();

void SelectLayerColor(int Slot);
// 0 outside 1..42.
TColorRef GetLayerColor(int Slot);
// Ignored outside 1..42.
void SetLayerColor(int Slot, TColorRef Color);
void ForgetLayerColorSlot();
void InvalidateDrawCache();

void ClearBoardWindow();
// The board window's erase colour (what the window shows before the first paint).
void SetBoardWindowBackground(TColorRef Color);
// The brush of that colour for the board window's class (0 before the first SetBoardWindowBackground).
std::uint32_t GetBoardWindowBackground();
void FillScreenRect(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2);
// At most 80 characters, centred on the board point.
void DrawBoardLabel(std::string_view Text, TCoord X, TCoord Y);
