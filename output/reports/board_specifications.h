// The board specifications: size, a component-density figure, the component count, primitives per layer
// with each signal layer's routing direction, vias per layer pair, and pads and vias per hole size.
#pragma once

#include <cstdint>
#include <string>

// A board dimension for the density figure: inches on a board shown in mil, millimetres rounded to the
// nearest 0.025 on one shown in mm.
double BoardDimensionForDensity(std::int32_t Mils);
// A signal layer's router direction, cut to Width - 2 in the column layout; "-" for any other layer.
std::string RouteDirectionText(int Width, int Layer, bool Csv);
bool WriteBoardSpecifications(const std::string& FileName, bool Csv);
