// Board text in the three BGI stroked fonts: drawing, measuring and the default stroke width.
#pragma once

#include "model/model_types.h"

#include <cstdint>
#include <span>
#include <string_view>

constexpr int StrokeFontDefault = 1; // "Default", LITT.CHR
constexpr int StrokeFontSansSerif = 2; // "Sans Serif", SIMP.CHR
constexpr int StrokeFontSerif = 3; // "Serif", LCOM.CHR

// Loads the three embedded fonts; false when one is missing or malformed (that font then draws nothing).
bool InitStrokeFonts();
// Installs a font image (copied); false, leaving the font as it was, when the image is malformed.
bool LoadStrokeFontImage(int Font, std::span<const std::uint8_t> Image);
bool IsStrokeFontLoaded(int Font);

// 1, 2 or 3; other numbers leave the current font unchanged.
void SelectStrokeFont(int Font);
int GetStrokeFont();

void DrawStrokeString(std::string_view Text, TCoord X, TCoord Y, TCoord Height, TCoord LineWidth, double Rotation,
    bool Mirrored, int Font);
// The same in one-pixel strokes.
void DrawStrokeStringThin(std::string_view Text, TCoord X, TCoord Y, TCoord Height, TCoord LineWidth, double Rotation,
    bool Mirrored, int Font);
// The box of the strokes grown by the line width; a text without strokes measures as (X, Y).
void MeasureStrokeString(std::string_view Text, TCoord X, TCoord Y, TCoord Height, TCoord LineWidth, double Rotation,
    bool Mirrored, int Font, TCoord& X1, TCoord& Y1, TCoord& X2, TCoord& Y2);
TCoord GetStringStrokeWidth(TCoord Height, int Font);
