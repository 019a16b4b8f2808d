// The two settings blocks of text board files, read and written through the shared options layout.
#include "files/text_settings_blocks.h"

#include "files/board_options_layout.h"
#include "files/load_validation.h"
#include "files/text_board_format.h"
#include "services/file_helpers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace {

// Values per line of the OPTIONS block; a text or a colour is a line of its own (counted as one value).
constexpr std::array<int, 119> OptionsLineValues = [] {
    std::array<int, 119> Lines {};
    std::size_t L = 0;
    auto Put = [&](int Values, int Times = 1) {
        for (int I = 0; I < Times; ++I)
            Lines[L++] = Values;
    };
    Put(9);
    Put(51, 2);
    Put(1, 3); // print device, driver and output
    Put(10);
    Put(8);
    Put(1, 84); // the monochrome and colour printer layers
    Put(42, 2);
    Put(10);
    Put(16);
    Put(15);
    Put(1); // aperture file
    Put(9);
    Put(9);
    Put(16);
    Put(5);
    Put(1, 2); // router log and output files
    Put(7);
    Put(1, 2); // the two by-pass nets
    Put(6);
    Put(14);
    Put(11);
    Put(4);
    Put(4);
    Put(14);
    Put(16, 2);
    Put(7);
    Put(16, 2);
    Put(27);
    return Lines;
}();

// A text written on a line of its own must not break the file's lines.
std::string OneLine(std::string Text)
{
    for (char& C : Text)
        if (C == '\r' || C == '\n' || C == '\x1A')
            C = ' ';
    return Text;
}

class TOptionsLineWriter final : public TOptionsVisitor {
public:
    explicit TOptionsLineWriter(TTextOutput& Out)
        : Out(Out)
    {
    }
    void Byte(std::uint8_t& F) override { Put(std::to_string(F)); }
    void Word(std::int16_t& F) override { Put(std::to_string(F)); }
    void Long(std::int32_t& F) override { Put(std::to_string(F)); }
    void Real(double& F) override { Put(FormatTextReal(F, 5, 3)); }
    void ExponentReal(double& F) override { Put(FormatTextExponentReal(F)); }
    void Text(std::string& F, std::size_t Max) override
    {
        Out.Raw(OneLine(F.substr(0, Max)));
        Next();
    }
    void Color(TColorRef& F) override
    {
        Out.Value(static_cast<std::int64_t>(F & 0xFF))
            .Value(static_cast<std::int64_t>((F >> 8) & 0xFF))
            .Value(static_cast<std::int64_t>((F >> 16) & 0xFF));
        Next();
    }

private:
    void Put(const std::string& Text)
    {
        Out.Value(Text);
        Next();
    }
    void Next()
    {
        if (++InLine < OptionsLineValues[Line < OptionsLineValues.size() ? Line : OptionsLineValues.size() - 1])
            return;
        Out.EndLine();
        InLine = 0;
        ++Line;
    }

    TTextOutput& Out;
    std::size_t Line = 0;
    int InLine = 0;
};

class TOptionsLineReader final : public TOptionsVisitor {
public:
    explicit TOptionsLineReader(TTextCursor& F)
        : F(F)
    {
    }
    void Byte(std::uint8_t& Field) override { Field = static_cast<std::uint8_t>(F.Int() & 0xFF); }
    void Word(std::int16_t& Field) override { Field = static_cast<std::int16_t>(F.Int()); }
    void Long(std::int32_t& Field) override { Field = F.Int(); }
    void Real(double& Field) override { Field = F.Real(); }
    void Text(std::string& Field, std::size_t Max) override
    {
        if (!F.AtLineStart())
            F.SkipLine();
        Field = F.Line(Max);
    }
    void Color(TColorRef& Field) override
    {
        const int R = F.Int(), G = F.Int(), B = F.Int();
        Field = MakeRgb(R, G, B);
    }

private:
    TTextCursor& F;
};

TCoord MilsToUnits(std::int32_t Mils)
{
    const double V = double(Mils) * TextUnitsMil;
    return static_cast<TCoord>(std::clamp(V, -2147483648.0, 2147483647.0));
}

} // namespace

void ReadTextDefaultsBlock(TTextCursor& F, int Version, const std::string& FileName, TBoardViewState& View)
{
    const bool InMils = Version <= tv_11;
    const bool WasBad = F.Bad;
    F.Bad = false;
    // Each group of lines is taken only when it read cleanly; a damaged one ends the block.
    auto Group = [&](auto&& Read) {
        if (F.Bad)
            return;
        Read();
        if (!F.AtLineStart())
            F.SkipLine();
    };
    TBoardViewState V = View;
    Group([&] {
        const std::int32_t X = F.Int(), Y = F.Int();
        if (!F.Bad) {
            V.OriginX = InMils ? MilsToUnits(X) : X;
            V.OriginY = InMils ? MilsToUnits(Y) : Y;
        }
    });
    Group([&] {
        const std::int32_t X = F.Int(), Y = F.Int();
        if (!F.Bad) {
            V.ViewCenterX = InMils ? MilsToUnits(X) : X;
            V.ViewCenterY = InMils ? MilsToUnits(Y) : Y;
        }
    });
    Group([&] {
        const bool Shown = F.Int() != 0;
        if (!F.Bad)
            V.ScrollBarsShown = Shown;
    });
    Group([&] {
        const bool Snap = F.Int() != 0, Grid2 = F.Int() != 0, Grid1 = F.Int() != 0;
        if (!F.Bad) {
            // The display units follow the snap grid's.
            V.SnapGridImperial = V.ImperialUnits = Snap;
            V.VisibleGrid2Imperial = Grid2;
            V.VisibleGrid1Imperial = Grid1;
        }
    });
    Group([&] {
        std::array<double, 4> Grids {};
        for (double& G : Grids)
            G = F.Real() * (InMils ? double(TextUnitsMil) : 1.0);
        if (!F.Bad) {
            V.VisibleGrid2 = Grids[0];
            V.VisibleGrid1 = Grids[1];
            V.ComponentGrid = Grids[2];
            V.SnapGrid = Grids[3];
        }
    });
    Group([&] {
        const std::int32_t Layer = F.Int();
        double Zoom = F.Real();
        if (Version == tv_10 && Zoom != 0.0)
            Zoom = 4.0 / Zoom;
        if (!F.Bad) {
            // A current layer out of range becomes 32, as the clamp makes it in every format; one past 16 bits
            // must not wrap round into a layer.
            std::int64_t Current = Layer;
            ApplyValueRule(vr_Layer, Current);
            V.CurrentLayer = static_cast<TLayer>(Current);
            V.Zoom = Zoom;
        }
    });
    Group([&] {
        std::array<std::uint8_t, LastDisplaySlot + 1> Visible = V.Visible;
        for (std::size_t I = 1; I <= LastDisplaySlot; ++I)
            Visible[I] = F.Int() != 0 ? 1 : 0;
        if (!F.Bad)
            V.Visible = Visible;
    });
    if (Version >= tv_220) {
        Group([&] {
            const bool Logging = F.Int() != 0;
            if (F.Bad)
                return;
            std::string Name = F.Line(256);
            // One blank separates the name from the flag; it is not part of the name.
            if (!Name.empty() && Name.front() == ' ')
                Name.erase(0, 1);
            V.EcoLogging = Logging;
            V.EcoFileName = Name.substr(0, 255);
        });
    } else {
        V.EcoLogging = 1;
        V.EcoFileName = SetFileExtension(FileName, "ECO");
    }
    View = V;
    F.Bad = WasBad;
}

void ReadTextOptionsBlock(TTextCursor& F, TBoard& Board)
{
    TOptionsLineReader Reader(F);
    VisitBoardOptions(Board, Reader);
    if (!F.AtLineStart())
        F.SkipLine();
}

void WriteTextDefaultsBlock(TTextOutput& Out, const TBoardViewState& V)
{
    Out.Line("DEFAULTS");
    Out.Value(V.OriginX).Value(V.OriginY).EndLine();
    Out.Value(V.ViewCenterX).Value(V.ViewCenterY).EndLine();
    Out.Value(V.ScrollBarsShown ? 1 : 0).EndLine();
    Out.Value(V.SnapGridImperial ? 1 : 0).Value(V.VisibleGrid2Imperial ? 1 : 0).Value(V.VisibleGrid1Imperial ? 1 : 0);
    Out.EndLine();
    for (double G : { V.VisibleGrid2, V.VisibleGrid1, V.ComponentGrid, V.SnapGrid })
        Out.Value(FormatTextExponentReal(G));
    Out.EndLine();
    // Zooms are far below one pixel per unit: three decimals alone would write most of them as 0.000.
    Out.Value(V.CurrentLayer).Value(FormatTextRealOrExponent(V.Zoom, 6, 3)).EndLine();
    for (std::size_t I = 1; I <= LastDisplaySlot; ++I)
        Out.Value(V.Visible[I] ? 1 : 0).EndLine();
    Out.Value(V.EcoLogging ? 1 : 0).Raw(" ").Raw(OneLine(V.EcoFileName.substr(0, 255))).EndLine();
}

void WriteTextOptionsBlock(TTextOutput& Out, TBoard& Board)
{
    Out.Line("OPTIONS");
    TOptionsLineWriter Writer(Out);
    VisitBoardOptions(Board, Writer);
}
