// Conversions between internal units (1/10,000 mil) and mil or millimetres, reading typed lengths and
// writing them as text, and the scroll-bar mapping.
#pragma once

#include "model/model_types.h"
#include "services/number_text.h"

#include <cstdint>
#include <string>

constexpr double MmPerMil = 0.0254;

// Results beyond the 32-bit range saturate at its ends.
TCoord MilToUnits(double Mil);
TCoord MmToUnits(double Mm);
double MilToUnitsExact(double Mil);
double MmToUnitsExact(double Mm);
double UnitsToMil(TCoord U);
double UnitsToMm(TCoord U);
std::int32_t UnitsToWholeMil(TCoord U);
std::int32_t UnitsToWholeMm(TCoord U);
double UnitsToMilExact(double X);
double UnitsToMmExact(double X);
std::int16_t UnitsToScrollPos(TCoord U);
TCoord ScrollPosToUnits(std::int16_t P);
std::int16_t GetMilDecimals();
std::int16_t GetMmDecimals();

// Typed reals are read by ReadRealText (services/number_text.h).

// Removes a "MM" or "MIL" suffix (any case); true for millimetres. Without a suffix, the board's unit.
bool TakeUnitSuffix(std::string& Text);
// False, with Value and IsMil unchanged, when the text is not a length that fits the 32-bit range.
bool ParseLength(const std::string& Text, TCoord& Value, bool& IsMil);
// The same into a real number of units. An explicit "mil" or "mm" after a blank is honoured.
bool ParseLengthExact(const std::string& Text, double& Value, bool& IsMil);

std::string FormatCoordMil(TCoord U);
std::string FormatCoordMm(TCoord U);
std::string FormatCoordIn(TCoord U, bool IsMil);
std::string FormatCoord(TCoord U);
std::string FormatUnitsMil(double X, int Extra);
std::string FormatUnitsMm(double X, int Extra);
std::string FormatUnitsIn(double X, bool IsMil);
std::string FormatUnitsFineIn(double X, bool IsMil);
std::string StripTrailingZeros(const std::string& Text);
