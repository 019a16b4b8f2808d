// Basic value types and limits shared by every record of the board model.
#pragma once

#include <cstdint>

// Board coordinate or length in 1/10,000 mil.
using TCoord = std::int32_t;
// Layer number 1..34; 35..42 are the display slots.
using TLayer = std::int16_t;
// 32-bit RGB colour, red in the low byte.
using TColorRef = std::uint32_t;
// Window handle as the shell hands it to the model (the model only stores it).
using TWindowHandle = std::uintptr_t;

constexpr TCoord BoardLimit = 999'990'000;
constexpr TCoord UnitsPerMil = 10'000;

constexpr TLayer FirstLayer = 1;
constexpr TLayer LastLayer = 34;
constexpr TLayer LastSignalLayer = 16;
constexpr TLayer LastDisplaySlot = 42;

constexpr TLayer TopLayer = 1;
constexpr TLayer BottomLayer = 16;
constexpr TLayer TopOverlayLayer = 17;
constexpr TLayer BottomOverlayLayer = 18;
constexpr TLayer TopPasteLayer = 19;
constexpr TLayer BottomPasteLayer = 20;
constexpr TLayer TopSolderLayer = 21;
constexpr TLayer BottomSolderLayer = 22;
constexpr TLayer FirstPlaneLayer = 23;
constexpr TLayer LastPlaneLayer = 26;
constexpr TLayer DrillGuideLayer = 27;
constexpr TLayer KeepOutLayer = 28;
constexpr TLayer FirstMechLayer = 29;
constexpr TLayer LastMechLayer = 32;
constexpr TLayer DrillDrawingLayer = 33;
constexpr TLayer MultiLayer = 34;
constexpr TLayer RatsnestSlot = 36;
constexpr TLayer DrcErrorSlot = 37;

inline constexpr bool IsBoardLayer(int Layer)
{
    return Layer >= FirstLayer && Layer <= LastLayer;
}
inline constexpr bool IsSignalLayer(int Layer)
{
    return Layer >= FirstLayer && Layer <= LastSignalLayer;
}
inline constexpr bool IsDisplaySlot(int Slot)
{
    return Slot >= FirstLayer && Slot <= LastDisplaySlot;
}

inline constexpr TColorRef MakeRgb(int R, int G, int B)
{
    return static_cast<TColorRef>((R & 0xFF) | ((G & 0xFF) << 8) | ((B & 0xFF) << 16));
}
