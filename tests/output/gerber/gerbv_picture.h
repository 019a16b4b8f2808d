// A photoplot as gerbv renders it: the dark pixels of a window of the film, read back through
// ImageMagick's ppm form, with the extent of what was exposed.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

struct TGerbvPicture {
    int Width = 0, Height = 0;
    std::vector<char> Dark; // rows from the top
    bool At(int X, int Y) const
    {
        return X >= 0 && Y >= 0 && X < Width && Y < Height && Dark[std::size_t(Y) * Width + X];
    }
    int Count() const
    {
        int N = 0;
        for (char C : Dark)
            N += C;
        return N;
    }
    // The dark pixels' columns X1..X2 and rows Y1..Y2 (rows from the top); false when nothing is dark.
    bool Extent(int& X1, int& Y1, int& X2, int& Y2) const
    {
        X1 = Width, Y1 = Height, X2 = -1, Y2 = -1;
        for (int Y = 0; Y < Height; ++Y)
            for (int X = 0; X < Width; ++X)
                if (At(X, Y)) {
                    X1 = std::min(X1, X), X2 = std::max(X2, X), Y1 = std::min(Y1, Y), Y2 = std::max(Y2, Y);
                }
        return X2 >= 0;
    }
};

inline bool GerbvCanRender()
{
    return std::system("command -v gerbv >/dev/null 2>&1 && command -v convert >/dev/null 2>&1") == 0;
}

// File rendered at Dpi in the window whose lower left corner is (OriginXMil, OriginYMil), WidthPx by
// HeightPx pixels; Scratch names the intermediate files.
inline bool RenderWithGerbv(const std::string& File, const std::string& Scratch, double OriginXMil, double OriginYMil,
    int WidthPx, int HeightPx, int Dpi, TGerbvPicture& Out)
{
    const std::string Png = Scratch + ".png", Ppm = Scratch + ".ppm";
    const std::string Command = "gerbv -x png -D " + std::to_string(Dpi) + " -B 0 -O "
        + std::to_string(OriginXMil / 1000) + "x" + std::to_string(OriginYMil / 1000) + " -w " + std::to_string(WidthPx)
        + "x" + std::to_string(HeightPx) + " -b '#ffffff' -f '#000000ff' -o '" + Png + "' '" + File
        + "' >/dev/null 2>&1 && convert '" + Png + "' ppm:- > '" + Ppm + "'";
    if (std::system(Command.c_str()) != 0)
        return false;
    std::ifstream In(Ppm, std::ios::binary);
    std::string Magic;
    int Max = 0;
    In >> Magic >> Out.Width >> Out.Height >> Max;
    In.get();
    if (Magic != "P6" || Out.Width <= 0 || Out.Height <= 0)
        return false;
    std::vector<unsigned char> Pixels(std::size_t(Out.Width) * Out.Height * 3);
    In.read(reinterpret_cast<char*>(Pixels.data()), static_cast<std::streamsize>(Pixels.size()));
    Out.Dark.assign(std::size_t(Out.Width) * Out.Height, 0);
    for (std::size_t I = 0; I < Out.Dark.size(); ++I)
        Out.Dark[I] = Pixels[I * 3] < 128;
    return bool(In);
}
