// The NC drill program writer.
#include "output/drill/drill_format.h"

#include "model/board.h"
#include "model/geometry.h"
#include "model/units.h"
#include "services/number_text.h"
#include "services/rounding.h"
#include "services/safe_file.h"
#include "services/services.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

// Turns tool choices and hole positions into the lines of a drill program and sends each line to
// an ASCII file and an EIA file together. All state sits in the global DrillWriter: the caller
// sets the files, units and tool table, then asks for the units code, the header, a tool select
// and holes for each tool, and the program end. Each hole is compared with the one before it, so
// the last position and the first-hole flag have to be reset for each tool.
TDrillWriter DrillWriter;
TDrillHooks DrillHooks;

namespace {

// A failed write stays with its file, which then refuses to commit.
void Put(TSafeFile* File, const char* Bytes, std::size_t N)
{
    if (File)
        File->Write(std::string_view(Bytes, N));
}

// The codes passed in leave bit 0x10 clear, so setting it always makes an even count odd: '3' is
// 0x03 with two bits and becomes 0x13, while '1' is 0x01 and stays.
std::uint8_t WithParity(std::uint8_t Code)
{
    // Odd parity over the punched channels.
    return std::popcount(Code) % 2 == 0 ? static_cast<std::uint8_t>(Code | 0x10) : Code;
}

std::string ThreeDecimals(double V)
{
    return FormatFixedReal(V, 0, 3);
}

} // namespace

std::uint8_t EiaCode(char Ch)
{
    if (Ch == '0')
        return WithParity(0x20);
    if (Ch >= '1' && Ch <= '9')
        return WithParity(static_cast<std::uint8_t>(Ch - '0'));
    if (Ch >= 'A' && Ch <= 'I')
        return WithParity(static_cast<std::uint8_t>(0x60 + (Ch - 'A' + 1)));
    if (Ch >= 'J' && Ch <= 'R')
        return WithParity(static_cast<std::uint8_t>(0x40 + (Ch - 'J' + 1)));
    // This group starts at 2, not 1: 'S' gives 0x22, which parity turns into 0x32.
    if (Ch >= 'S' && Ch <= 'Z')
        return WithParity(static_cast<std::uint8_t>(0x20 + (Ch - 'S' + 2)));
    // These codes already have an odd number of bits and bypass WithParity.
    switch (Ch) {
    case ' ':
        return 0x10;
    case '%':
        return 0x0B;
    case '+':
        return 0x70;
    case ',':
        return 0x3B;
    case '-':
        return 0x40;
    case '.':
        return 0x6B;
    case '/':
        return 0x31;
    case '\r':
        return 0x80;
    case '\t':
        return 0x3E;
    case '\b':
        return 0x7F;
    default:
        return 0;
    }
}

void EncodeEiaCharacter(char Ch)
{
    if (std::uint8_t Code = EiaCode(Ch)) {
        char Byte = static_cast<char>(Code);
        Put(DrillWriter.EiaFile, &Byte, 1);
    }
}

void WriteDrillLine(const std::string& Line)
{
    // The cut also bounds the buffer below: at most 80 codes and one end-of-block code go into its
    // 82 bytes.
    const std::string_view Text = std::string_view(Line).substr(0, 80);
    // The line's tape codes go to the file in one write, not one by one.
    char Eia[82];
    std::size_t N = 0;
    for (char Ch : Text)
        if (const std::uint8_t Code = EiaCode(Ch))
            Eia[N++] = static_cast<char>(Code);
    Eia[N++] = static_cast<char>(EiaCode('\r'));
    Put(DrillWriter.EiaFile, Eia, N);
    // The ASCII line keeps characters that have no EIA code, such as lower-case letters, so the
    // two files can differ there.
    Put(DrillWriter.AsciiFile, Text.data(), Text.size());
    Put(DrillWriter.AsciiFile, "\r\n", 2);
}

namespace {

// The coordinate's text after what Out holds, made in place: holes are many.
void AppendDrillCoordinate(std::string& Out, TCoord Value)
{
    const bool Negative = Value < 0;
    // Negating INT32_MIN would overflow, so it is taken as INT32_MAX.
    const TCoord Magnitude = Negative ? (Value == INT32_MIN ? INT32_MAX : -Value) : Value;
    std::int64_t Whole = DrillWriter.Imperial ? Round64(UnitsToMil(Magnitude)) : Round64(UnitsToMm(Magnitude) * 1000.0);
    char Digits[24];
    const std::size_t N = static_cast<std::size_t>(std::to_chars(Digits, Digits + sizeof Digits, Whole).ptr - Digits);
    // Leading zeros are worked out from the full digit count, before trailing zeros go: 1500 mil
    // with MinDigits 5 is 01500 and comes out as 015.
    const std::size_t Lead
        = N < static_cast<std::size_t>(DrillWriter.MinDigits) ? static_cast<std::size_t>(DrillWriter.MinDigits) - N : 0;
    // Trailing zeros go; a zero is all zeros, so nothing is left of it.
    std::size_t Kept = N;
    while (Kept > 0 && Digits[Kept - 1] == '0')
        --Kept;
    if (Negative)
        Out += '-';
    if (Kept > 0) {
        Out.append(Lead, '0');
        Out.append(Digits, Kept);
    }
}

} // namespace

std::string FormatDrillCoordinate(TCoord Value)
{
    std::string Text;
    AppendDrillCoordinate(Text, Value);
    return Text;
}

void WriteUnitsCode()
{
    WriteDrillLine(DrillWriter.Imperial ? "M72" : "M71");
}

void WriteDrillHeader(int Pair)
{
    WriteDrillLine("M48");
    for (int Size = 1; Size <= DrillMaxToolMil; ++Size) {
        const TDrillTool& T = DrillWriter.Tools[static_cast<std::size_t>(Size)];
        // The range test on Pair stands before the array access, so a pair outside 0 to 8 gives a
        // header without tools.
        if (T.HoleCount == 0 || Pair < 0 || Pair > 8 || !T.UsedInPair[static_cast<std::size_t>(Pair)])
            continue;
        const double Diameter = DrillWriter.Imperial ? Size / 1000.0 : Size * MmPerMil;
        WriteDrillLine("T" + std::to_string(T.ToolNumber) + "F00S00C" + ThreeDecimals(Diameter));
    }
    WriteDrillLine("%");
}

void WriteToolSelect(int ToolNumber)
{
    std::string Number = std::to_string(ToolNumber);
    if (Number.size() < 2)
        Number.insert(Number.begin(), '0');
    WriteDrillLine("T" + Number);
}

void WriteDrillHole(TCoord X, TCoord Y)
{
    TDrillWriter& W = DrillWriter;
    // Kept between calls so that its storage is reused for the next hole.
    static thread_local std::string Line;
    Line.clear();
    const auto Coordinate = [](char Axis, TCoord V) {
        Line += Axis;
        AppendDrillCoordinate(Line, V);
    };
    // Without this case a tool's first hole at (0, 0) would look like a repeat of the reset
    // position and be dropped.
    if (W.FirstHoleOfTool) {
        Coordinate('X', X), Coordinate('Y', Y);
        W.FirstHoleOfTool = false;
    } else if (X != W.LastX && Y != W.LastY) {
        Coordinate('X', X), Coordinate('Y', Y);
    } else if (Y != W.LastY) {
        // Going from (100, 200) to (100, 300) writes the Y coordinate alone.
        Coordinate('Y', Y);
    } else if (X != W.LastX) {
        Coordinate('X', X);
    } else {
        // Line stays empty here, so a repeated hole is neither written nor added to the travel and
        // hole counts.
        if (W.Duplicates.size() < static_cast<std::size_t>(DrillMaxDuplicates))
            W.Duplicates.push_back({ X, Y });
        ++W.DuplicateCount;
    }
    if (!Line.empty()) {
        WriteDrillLine(Line);
        if (DrillHooks.MarkHole)
            DrillHooks.MarkHole(static_cast<TCoord>(std::int64_t(X) + GetBoardOriginX()),
                static_cast<TCoord>(std::int64_t(Y) + GetBoardOriginY()));
        // Measured from the previous position, so this has to come before LastX and LastY are
        // updated.
        W.ToolTravel += std::nearbyint(PointDistance(W.LastX, W.LastY, X, Y));
        ++W.ToolHoleCount;
        ++W.LayerPairHoleCount;
        StepProgress();
    }
    W.LastX = X;
    W.LastY = Y;
}

void WriteProgramEnd()
{
    WriteDrillLine("M30");
}
