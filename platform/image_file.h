// Pictures read from image files (PNG and the other formats the window system reads), as rows of
// 0x00RRGGBB pixels from the top left.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TImagePixels {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels;
    std::uint32_t At(int X, int Y) const { return Pixels[static_cast<std::size_t>(Y) * Width + X]; }
};

// False when the file is missing or not a picture.
bool ReadImageFile(const std::string& Path, TImagePixels& Image);
