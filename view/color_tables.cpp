// The colour list, the board palette and the custom swatches.
#include "view/color_tables.h"

#include "platform/gdi.h"
#include "view/layer_colors.h"

#include <algorithm>
#include <vector>

// Builds the numbered colour list and a palette table with the same colours, makes the board
// palette from that table, and loads the custom swatches from the layer colours. Both tables start
// with the same fixed entries and then take the standard colours in step, so an index means the
// same colour in each. BoardPalette also serves as the flag for palette use: while it is 0,
// PaletteColor returns plain colours and IsPaletteColor finds nothing. InitColorTables has to run
// before the tables are read.
std::array<TColorRef, 37> CustomColors {};
std::array<TColorRef, ColorTableSize> ColorListTable {};
std::int16_t ColorListCount = 0;
std::array<TColorRef, ColorTableSize> PaletteTable {};
std::int16_t PaletteCount = 0;
HGdiObj BoardPalette = 0;

namespace {

// Holds the palette handle between SuspendPalette and ResumePalette, while BoardPalette reads 0.
HGdiObj KeptPalette = 0;
constexpr TColorRef White = MakeRgb(255, 255, 255);

struct TRgb {
    int R, G, B;
};

// The process colours that open the list.
constexpr TRgb ProcessColors[] = { { 253, 241, 1 }, { 218, 36, 103 }, { 0, 156, 202 }, { 0, 0, 0 }, { 253, 131, 0 },
    { 238, 14, 34 }, { 17, 3, 127 }, { 255, 238, 0 }, { 222, 79, 22 }, { 161, 0, 106 }, { 197, 0, 142 },
    { 125, 0, 137 }, { 48, 0, 123 }, { 12, 0, 135 }, { 0, 117, 173 }, { 0, 163, 110 }, { 8, 13, 2 } };

constexpr TRgb StandardColors[StandardColorCount]
    = { { 192, 192, 192 }, { 255, 255, 232 }, { 255, 255, 176 }, { 255, 255, 128 }, { 128, 128, 128 }, { 128, 0, 0 },
          { 0, 128, 0 }, { 0, 0, 128 }, { 128, 128, 0 }, { 0, 128, 128 }, { 128, 0, 128 }, { 255, 0, 0 }, { 0, 255, 0 },
          { 0, 0, 255 }, { 255, 255, 0 }, { 255, 0, 255 }, { 0, 255, 255 }, { 255, 255, 255 } };

// One family of the list: Count shades running through the anchors in order.
struct TFamily {
    // The counts of all families must add up to 197: with the 17 process colours they fill the 214
    // entries of FixedColorCount, where the standard colours begin.
    int Count;
    std::vector<TRgb> Anchors;
};

// Entries 17..213, family by family: warm and cool greys, yellows and oranges, reds, pinks and
// purples, blues and greens, then greys, browns, mauves, blue-greys and olives.
const std::vector<TFamily>& Families()
{
    static const std::vector<TFamily> List = {
        { 11, { { 242, 238, 230 }, { 90, 82, 72 } } },
        { 11, { { 232, 238, 242 }, { 70, 78, 88 } } },
        { 25, { { 255, 250, 180 }, { 255, 220, 0 }, { 250, 160, 20 }, { 200, 90, 0 } } },
        { 33,
            { { 255, 190, 180 }, { 230, 30, 40 }, { 150, 10, 30 }, { 240, 120, 190 }, { 150, 30, 150 },
                { 70, 20, 110 } } },
        { 43,
            { { 190, 220, 250 }, { 30, 100, 210 }, { 10, 40, 110 }, { 40, 170, 190 }, { 150, 230, 160 },
                { 20, 150, 60 }, { 10, 70, 30 } } },
        { 74,
            { { 200, 200, 200 }, { 60, 60, 60 }, { 200, 160, 120 }, { 110, 60, 30 }, { 210, 170, 200 },
                { 110, 60, 100 }, { 170, 190, 210 }, { 60, 80, 110 }, { 120, 120, 50 }, { 218, 215, 163 } } },
    };
    return List;
}

// Linear step from A to B for T in 0..1. Adding 0.5 before the cast rounds to nearest, which holds
// because channels are never negative: Mix(255, 250, 0.5) gives 253.
int Mix(int A, int B, double T)
{
    return static_cast<int>(A + (B - A) * T + 0.5);
}

void FillFixedList()
{
    int N = 0;
    for (const TRgb& C : ProcessColors)
        ColorListTable[N++] = MakeRgb(C.R, C.G, C.B);
    for (const TFamily& F : Families()) {
        int Spans = static_cast<int>(F.Anchors.size()) - 1;
        for (int I = 0; I < F.Count; ++I) {
            // Spreads the shades evenly over the spans between anchors. With 25 shades and 4
            // anchors there are 3 spans, so shade 8 lands at 1.0, exactly on the second anchor.
            double Position = F.Count > 1 ? static_cast<double>(I) * Spans / (F.Count - 1) : 0.0;
            // The last shade's position equals Spans, so it is held in the last span with T = 1;
            // otherwise Span + 1 would read past the anchors.
            int Span = std::min(static_cast<int>(Position), Spans - 1);
            double T = Position - Span;
            const TRgb& A = F.Anchors[static_cast<std::size_t>(Span)];
            const TRgb& B = F.Anchors[static_cast<std::size_t>(Span + 1)];
            ColorListTable[N++] = MakeRgb(Mix(A.R, B.R, T), Mix(A.G, B.G, T), Mix(A.B, B.B, T));
        }
    }
}

void AddStandardColor(TColorRef Color)
{
    if (ColorListCount < ColorTableSize)
        ColorListTable[static_cast<std::size_t>(ColorListCount++)] = Color;
    if (PaletteCount < ColorTableSize)
        PaletteTable[static_cast<std::size_t>(PaletteCount++)] = Color;
}

} // namespace

void CreateBoardPalette()
{
    BoardPalette = 0;
    ColorListTable.fill(White);
    FillFixedList();
    // Copied before the standard colours are added, because AddStandardColor appends them to both
    // tables itself.
    PaletteTable = ColorListTable;
    ColorListCount = PaletteCount = FixedColorCount;
    for (const TRgb& C : StandardColors)
        AddStandardColor(MakeRgb(C.R, C.G, C.B));
    // One entry more than the colours, left white, as the palette has always been built.
    std::vector<PaletteEntry> Entries(static_cast<std::size_t>(PaletteCount) + 1);
    // 214 fixed and 18 standard colours make 232, so the palette gets 233 entries.
    for (std::size_t I = 0; I < Entries.size(); ++I) {
        TColorRef C = I < static_cast<std::size_t>(PaletteCount) ? PaletteTable[I] : White;
        Entries[I] = { static_cast<std::uint8_t>(GetRValue(C)), static_cast<std::uint8_t>(GetGValue(C)),
            static_cast<std::uint8_t>(GetBValue(C)), 0 };
    }
    BoardPalette = CreatePalette(Entries.data(), static_cast<int>(Entries.size()));
}

void InitColorTables()
{
    CreateBoardPalette();
    KeptPalette = 0;
    for (int Slot = 1; Slot <= 36; ++Slot)
        CustomColors[static_cast<std::size_t>(Slot)] = GetLayerColor(Slot);
}

void DeleteBoardPalette()
{
    if (BoardPalette)
        DeleteObject(BoardPalette);
    // Cleared so that a second call deletes nothing and the colour functions stop treating the
    // palette as in use.
    BoardPalette = 0;
}

void SelectBoardPalette(HDc Dc)
{
    if (!Dc)
        return;
    if (!(GetDeviceCaps(Dc, RASTERCAPS) & RC_PALETTE))
        BoardPalette = 0;
    if (BoardPalette) {
        // The palette must be selected before RealizePalette, which maps the entries of the
        // context's current palette.
        SelectPalette(Dc, BoardPalette, false);
        RealizePalette(Dc);
    }
}

bool IsPaletteInUse()
{
    return BoardPalette != 0;
}

bool IsPaletteColor(TColorRef Color)
{
    if (!IsPaletteInUse())
        return false;
    // Only the filled part is searched; the white filler behind it would otherwise count as a
    // match by itself.
    auto End = PaletteTable.begin() + std::clamp<int>(PaletteCount, 0, ColorTableSize);
    return std::find(PaletteTable.begin(), End, Color) != End;
}

// The pair does not nest: a second suspend before the resume would keep 0 in place of the palette.
void SuspendPalette()
{
    KeptPalette = BoardPalette;
    BoardPalette = 0;
}

void ResumePalette()
{
    BoardPalette = KeptPalette;
}

TColorRef PaletteColor(TColorRef Color)
{
    // Setting the bit with OR leaves a colour that already carries it unchanged: 0x000000FF
    // becomes 0x020000FF, and stays so on a second call.
    return IsPaletteInUse() ? (Color | PaletteRelativeBit) : Color;
}
