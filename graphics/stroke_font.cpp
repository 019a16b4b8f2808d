// Board text in the three BGI stroked fonts: glyph walk, transform, drawing and measuring.
#include "graphics/stroke_font.h"

#include "graphics/line_procs.h"
#include "model/extents.h"
#include "resources/resource_files.h"
#include "services/rounding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

// The font header sits at 0x80 of the image: '+', the character count, the first character; the offset
// table starts 0x10 into the header, the width table follows it, the strokes follow that.
constexpr std::size_t FontHeaderAt = 0x80;
constexpr std::size_t OffsetTableAt = FontHeaderAt + 0x10;
// Limits the walk through one glyph, so stroke data without an end word cannot run on through the
// rest of the image.
constexpr int MaxStrokeWords = 201;
// Start value for the minimum of a box being measured; MeasureStrokeString also recognises by it
// that nothing was drawn.
constexpr TCoord NoMinimum = 999'990'000;

// One loaded font. Count 0 means not loaded; WidthTable and StrokeData are byte positions in
// Bytes.
struct TStrokeFontImage {
    std::vector<std::uint8_t> Bytes;
    int Count = 0;
    int First = 0;
    std::size_t WidthTable = 0;
    std::size_t StrokeData = 0;
};

// The text height divided by HeightDivisor is the size of one glyph unit: height 210,045 with
// divisor 21.0045 gives 10,000. AdvanceFactor stretches or tightens the step from character to
// character without changing the glyphs.
struct TFontSpec {
    const char* File;
    double HeightDivisor;
    double AdvanceFactor;
};

constexpr std::array<TFontSpec, 3> FontSpecs = { {
    { "fonts/LITT.CHR", 6.00194, 1.0 },
    { "fonts/SIMP.CHR", 21.0045, 1.1 },
    { "fonts/LCOM.CHR", 21.0045, 0.9 },
} };

std::array<TStrokeFontImage, 3> Fonts;
// Stays between 1 and 3, since SelectStrokeFont ignores other numbers; Fonts and FontSpecs are
// indexed with it less 1. The choice lasts beyond the call that made it.
int CurrentFont = StrokeFontDefault;

// The engine's state for one call.
struct TRenderState {
    const TStrokeFontImage* Font = nullptr;
    double Scale = 0;
    double Advance = 1;
    std::int64_t OriginX = 0, OriginY = 0;
    // The pen moves along the unrotated baseline, relative to the origin; rotation and mirroring
    // are applied to finished points only.
    std::int64_t PenX = 0;
    double Rotation = 0;
    bool Mirrored = false;
    TCoord LineWidth = 0;
    bool Measuring = false;
    std::int64_t MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
};

// Low byte first. The caller makes sure that At + 1 lies within B.
std::uint16_t Word(const std::vector<std::uint8_t>& B, std::size_t At)
{
    return static_cast<std::uint16_t>(B[At] | (B[At + 1] << 8));
}

// Reads the low seven bits as a signed number from -64 to 63: 0x05 is 5, 0x7F is -1 and 0x40 is
// -64. The eighth bit is an operation flag and is masked off.
std::int32_t SevenBit(unsigned V)
{
    V &= 0x7F;
    return (V & 0x40) ? static_cast<std::int32_t>(V) - 128 : static_cast<std::int32_t>(V);
}

// Points are computed in 64 bits and limited here, so text far out stops at the edge of the
// coordinate range instead of wrapping round.
TCoord Saturate(std::int64_t V)
{
    return static_cast<TCoord>(
        std::clamp<std::int64_t>(V, std::numeric_limits<TCoord>::min(), std::numeric_limits<TCoord>::max()));
}

void TransformGlyphPoint(const TRenderState& S, std::int64_t& X, std::int64_t& Y)
{
    // Mirroring comes before the rotation, and the order matters: at 90 degrees (10, 0) goes to
    // (0, 10), but mirrored it goes to (0, -10).
    if (S.Mirrored)
        X = -X;
    const double A = S.Rotation;
    // Quarter turns are done by exchanging coordinates, which is exact; other angles go through
    // sine and cosine and are rounded.
    if (A == 0) {
    } else if (A == 90) {
        std::int64_t T = X;
        X = -Y;
        Y = T;
    } else if (A == 180) {
        X = -X;
        Y = -Y;
    } else if (A == 270) {
        std::int64_t T = X;
        X = Y;
        Y = -T;
    } else {
        const double R = A * std::numbers::pi / 180;
        const double C = std::cos(R), N = std::sin(R);
        const double NX = static_cast<double>(X) * C - static_cast<double>(Y) * N;
        const double NY = static_cast<double>(X) * N + static_cast<double>(Y) * C;
        X = Round64(NX);
        Y = Round64(NY);
    }
    X += S.OriginX;
    Y += S.OriginY;
}

void WidenBox(TRenderState& S, std::int64_t X, std::int64_t Y)
{
    const std::int64_t W2 = S.LineWidth / 2;
    S.MinX = std::min(S.MinX, X - W2);
    S.MinY = std::min(S.MinY, Y - W2);
    S.MaxX = std::max(S.MaxX, X + W2);
    S.MaxY = std::max(S.MaxY, Y + W2);
}

void RenderGlyph(TRenderState& S, unsigned char C)
{
    const TStrokeFontImage& F = *S.Font;
    // A space, and a byte the font has no glyph for, advance by the width of E and draw nothing.
    bool Blank = C == ' ';
    int I = static_cast<int>(C) - F.First;
    if (Blank || I < 0 || I >= F.Count) {
        Blank = true;
        // A font without an E leaves the pen where it is for such a character.
        I = 'E' - F.First;
        if (I < 0 || I >= F.Count)
            return;
    }
    if (!Blank) {
        std::size_t At = F.StrokeData + Word(F.Bytes, OffsetTableAt + 2 * static_cast<std::size_t>(I));
        std::int64_t CX = S.PenX, CY = 0;
        for (int N = 0; N < MaxStrokeWords && At + 2 <= F.Bytes.size(); ++N, At += 2) {
            // The two top bits of the bytes select the operation: neither ends the glyph, the high
            // byte's bit draws a line to the new point, and the low byte's bit alone moves there
            // without drawing.
            const std::uint16_t W = Word(F.Bytes, At);
            const bool Op1 = W & 0x0080, Op2 = W & 0x8000;
            if (!Op1 && !Op2)
                break;
            // Glyph coordinates count from the glyph's own origin and not from the previous point,
            // so rounding errors do not add up along a glyph.
            const std::int64_t NX = S.PenX + Round64(S.Scale * SevenBit(W));
            const std::int64_t NY = Round64(S.Scale * SevenBit(W >> 8));
            if (Op2) {
                std::int64_t AX = CX, AY = CY, BX = NX, BY = NY;
                TransformGlyphPoint(S, AX, AY);
                TransformGlyphPoint(S, BX, BY);
                if (S.Measuring) {
                    WidenBox(S, AX, AY);
                    WidenBox(S, BX, BY);
                } else {
                    StrokeLineProc(Saturate(AX), Saturate(AY), Saturate(BX), Saturate(BY), S.LineWidth);
                }
            }
            CX = NX;
            CY = NY;
        }
    }
    // Width 10 at scale 100 with factor 1.1 moves the pen by 1100. The index is below Count and
    // the loader checked that the width table lies inside the image, so the read stays in range.
    S.PenX += Round64(S.Scale * S.Advance * F.Bytes[F.WidthTable + static_cast<std::size_t>(I)]);
}

void RenderStrokeString(TRenderState& S, std::string_view Text, TCoord X, TCoord Y, TCoord Height, int Font)
{
    // A font number outside 1 to 3 leaves the font of the previous call in use.
    SelectStrokeFont(Font);
    const TStrokeFontImage& F = Fonts[static_cast<std::size_t>(CurrentFont - 1)];
    const TFontSpec& Spec = FontSpecs[static_cast<std::size_t>(CurrentFont - 1)];
    S.Font = &F;
    S.Scale = Height * 1.0 / Spec.HeightDivisor;
    S.Advance = Spec.AdvanceFactor;
    S.OriginX = X;
    S.OriginY = Y;
    S.PenX = 0;
    // Without a loaded font nothing is drawn or measured. Characters after the 255th are ignored.
    if (F.Count > 0)
        for (char C : Text.substr(0, 255))
            RenderGlyph(S, static_cast<unsigned char>(C));
    // WidenBox has already added half a line width round each point; this adds another half to the
    // whole box. MeasureStrokeString undoes this step when it tests for an empty box.
    if (S.Measuring) {
        const std::int64_t H = S.LineWidth / 2;
        S.MinX -= H;
        S.MinY -= H;
        S.MaxX += H;
        S.MaxY += H;
    }
}

} // namespace

bool LoadStrokeFontImage(int Font, std::span<const std::uint8_t> Image)
{
    if (Font < 1 || Font > 3 || Image.size() < OffsetTableAt || Image[FontHeaderAt] != '+')
        return false;
    // The size test above already covers the header bytes read here.
    const int Count = Image[FontHeaderAt + 1] | (Image[FontHeaderAt + 2] << 8);
    // A character takes three table bytes, two for its offset and one for its width: 100
    // characters put the strokes 300 bytes after OffsetTableAt. A rejected image leaves the font
    // loaded before it unchanged.
    const std::size_t StrokeData = OffsetTableAt + 3 * static_cast<std::size_t>(Count);
    if (Count <= 0 || StrokeData > Image.size())
        return false;
    TStrokeFontImage& F = Fonts[static_cast<std::size_t>(Font - 1)];
    // The bytes are copied, so the caller's image need not outlive the call.
    F.Bytes.assign(Image.begin(), Image.end());
    F.Count = Count;
    F.First = Image[FontHeaderAt + 4];
    F.WidthTable = OffsetTableAt + 2 * static_cast<std::size_t>(Count);
    F.StrokeData = StrokeData;
    return true;
}

bool InitStrokeFonts()
{
    bool AllLoaded = true;
    // The load stands to the left of &&, so the remaining fonts are still tried after one has
    // failed.
    for (int Font = 1; Font <= 3; ++Font)
        AllLoaded = LoadStrokeFontImage(Font, FindResourceFile(FontSpecs[static_cast<std::size_t>(Font - 1)].File))
            && AllLoaded;
    CurrentFont = StrokeFontDefault;
    // The model's string boxes (spatial index, board extents, picks) measure through the fonts.
    ExtentsHooks.MeasureStrokeString = MeasureStrokeString;
    return AllLoaded;
}

bool IsStrokeFontLoaded(int Font)
{
    return Font >= 1 && Font <= 3 && Fonts[static_cast<std::size_t>(Font - 1)].Count > 0;
}

void SelectStrokeFont(int Font)
{
    if (Font >= 1 && Font <= 3)
        CurrentFont = Font;
}

int GetStrokeFont()
{
    return CurrentFont;
}

void DrawStrokeString(std::string_view Text, TCoord X, TCoord Y, TCoord Height, TCoord LineWidth, double Rotation,
    bool Mirrored, int Font)
{
    ThinStrokes = false;
    TRenderState S;
    S.Rotation = Rotation;
    S.Mirrored = Mirrored;
    S.LineWidth = LineWidth;
    RenderStrokeString(S, Text, X, Y, Height, Font);
}

void DrawStrokeStringThin(std::string_view Text, TCoord X, TCoord Y, TCoord Height, TCoord LineWidth, double Rotation,
    bool Mirrored, int Font)
{
    TRenderState S;
    S.Rotation = Rotation;
    S.Mirrored = Mirrored;
    S.LineWidth = LineWidth;
    // The flag is set only while the string is drawn and ends as false, whatever it was before the
    // call.
    ThinStrokes = true;
    RenderStrokeString(S, Text, X, Y, Height, Font);
    ThinStrokes = false;
}

void MeasureStrokeString(std::string_view Text, TCoord X, TCoord Y, TCoord Height, TCoord LineWidth, double Rotation,
    bool Mirrored, int Font, TCoord& X1, TCoord& Y1, TCoord& X2, TCoord& Y2)
{
    TRenderState S;
    S.Rotation = Rotation;
    S.Mirrored = Mirrored;
    S.LineWidth = LineWidth;
    S.Measuring = true;
    S.MinX = S.MinY = NoMinimum;
    S.MaxX = S.MaxY = 0;
    RenderStrokeString(S, Text, X, Y, Height, Font);
    // Without a stroke the box stays at its start values, but the final widening moved them.
    const std::int64_t H = LineWidth / 2;
    // With LineWidth 100 an untouched minimum has moved from 999,990,000 to 999,989,950; adding
    // the 50 back reveals it, and the text position is returned in its place.
    X1 = S.MinX + H == NoMinimum ? X : Saturate(S.MinX);
    Y1 = S.MinY + H == NoMinimum ? Y : Saturate(S.MinY);
    X2 = S.MaxX - H == 0 ? X : Saturate(S.MaxX);
    Y2 = S.MaxY - H == 0 ? Y : Saturate(S.MaxY);
}

// Takes a tenth of the height and raises thin results. Heights up to 30 mils give 6 mils; 45 gives
// 4.5 and so 6 + 1.5 x 2 / 3 = 7; 60 gives 6, which is lifted to 8; 100 gives 10 unchanged.
TCoord GetStringStrokeWidth(TCoord Height, int Font)
{
    const TCoord V = Round(Height * 0.1);
    constexpr TCoord Mil = UnitsPerMil;
    if (V <= 3 * Mil)
        return 6 * Mil;
    if (V < 6 * Mil)
        return 6 * Mil + Round((V - 3 * Mil) * 2.0 / 3.0);
    if (V < 8 * Mil)
        return 8 * Mil;
    return V;
}
