// The tables of the text board format ("PCB FILE 6"): the versions, their headers, labels and file units,
// and the text forms of numbers that reader and writer share.
#pragma once

#include "model/model_types.h"

#include <cstdint>
#include <string>

constexpr int TextVersionCount = 10;
// Text version indexes 0 (1.0) to 9 (2.70).
constexpr int tv_10 = 0, tv_11 = 1, tv_200 = 2, tv_210 = 3, tv_220 = 4, tv_230 = 5, tv_240 = 6, tv_250 = 7, tv_260 = 8,
              tv_270 = 9;

// "PCB FILE 6" (1.0), "PCB FILE 6 VERSION 1.10" .. "PCB FILE 6 VERSION 2.70".
std::string TextVersionHeader(int VersionIndex);
// The progress label: " (Text 1.0)" .. " (Text 2.6)", " (Text)".
std::string TextVersionLabel(int VersionIndex);

// Internal units per file unit: whole mils in 1.0 and 1.1 (and the 1.10 export), 1/1,000 mil from 2.00.
constexpr TCoord TextUnitsMil = 10'000;
constexpr TCoord TextUnitsFine = 10;
inline constexpr TCoord TextFileUnit(int VersionIndex)
{
    return VersionIndex <= tv_11 ? TextUnitsMil : TextUnitsFine;
}

// A real in the fixed form w:d: right-aligned in at least Width characters with Decimals decimals ("90.000"
// for 90 written 4:3, " 0.000" for 0 written 6:3).
std::string FormatTextReal(double Value, int Width, int Decimals);
// The fixed form w:d when it gives the same value back, otherwise the exponent form of width 23: for the
// zoom, which three decimals would write as 0.000 at almost every scale.
std::string FormatTextRealOrExponent(double Value, int Width, int Decimals);
// The exponent form of width 23 (" 1.25000000000000E+0001").
std::string FormatTextExponentReal(double Value);
