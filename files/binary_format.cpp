// The binary board format's tables and the text form of its reals.
#include "files/binary_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

const char* const VersionNumbers[BinaryVersionCount]
    = { "1.10", "2.00", "2.10", "2.20", "2.30", "2.40", "2.50", "2.60", "2.70" };
const char* const VersionLabels[BinaryVersionCount] = { " (Binary 1.1)", " (Binary 2.0)", " (Binary 2.1)",
    " (Binary 2.2)", " (Binary 2.3)", " (Binary 2.4)", " (Binary 2.5)", " (Binary 2.6)", " (Binary)" };

constexpr std::uint32_t Bits(std::initializer_list<int> Codes)
{
    std::uint32_t Mask = 0;
    for (int C : Codes)
        Mask |= 1u << C;
    return Mask;
}

} // namespace

std::string BinaryVersionHeader(int VersionIndex)
{
    if (VersionIndex < 0 || VersionIndex >= BinaryVersionCount)
        return {};
    return std::string("PCB FILE 9 VERSION ") + VersionNumbers[VersionIndex];
}

std::string BinaryVersionLabel(int VersionIndex)
{
    if (VersionIndex < 0 || VersionIndex >= BinaryVersionCount)
        return {};
    return VersionLabels[VersionIndex];
}

bool IsLongAttribute(int Code)
{
    constexpr std::uint32_t Longs = Bits({ ba_TrackWidth, ba_ViaDiameter, ba_ViaHole, ba_PadXSize, ba_PadYSize,
        ba_PadHole, ba_PadX, ba_PadY, ba_StringHeight, ba_StringLineWidth, ba_PadTopX, ba_PadTopY, ba_PadMidX,
        ba_PadMidY, ba_PadBottomX, ba_PadBottomY });
    return Code >= 0 && Code < BinaryAttributeCount && (Longs >> Code) & 1u;
}

bool SectionAcceptsAttribute(TBinaryRecordKind Kind, int Code)
{
    if (Code < 0 || Code >= BinaryAttributeCount)
        return false;
    std::uint32_t Mask = 0;
    switch (Kind) {
    case TBinaryRecordKind::Track:
        Mask = Bits({ 0, 1, 2, 3, 4, 22, 29 });
        break;
    case TBinaryRecordKind::Arc:
    case TBinaryRecordKind::Fill:
        Mask = Bits({ 0, 1, 2, 22, 29 });
        break;
    case TBinaryRecordKind::Via:
        Mask = Bits({ 0, 2, 5, 6, 7, 8, 29 });
        break;
    case TBinaryRecordKind::Pad:
        Mask = Bits({ 0, 1, 2, 9, 10, 12, 13, 14, 15, 16, 17, 23, 24, 25, 26, 27, 28, 29 });
        break;
    case TBinaryRecordKind::String:
        Mask = Bits({ 0, 1, 18, 19, 20, 21, 29 });
        break;
    case TBinaryRecordKind::Polygon:
        Mask = Bits({ 1, 2 });
        break;
    }
    return (Mask >> Code) & 1u;
}

const char* TrackSectionTag(TTrackForm Form, bool InComponent)
{
    switch (Form) {
    case TTrackForm::Horizontal:
        return InComponent ? "th" : "TH";
    case TTrackForm::Vertical:
        return InComponent ? "tv" : "TV";
    case TTrackForm::Rising:
        return InComponent ? "t+" : "T+";
    case TTrackForm::Falling:
        return InComponent ? "t-" : "T-";
    case TTrackForm::Other:
        break;
    }
    return InComponent ? "tn" : "TN";
}

std::optional<TTrackForm> TrackFormOf(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2)
{
    if (X1 == X2 && Y1 == Y2)
        return std::nullopt;
    const std::int64_t Dx = std::int64_t(X2) - X1, Dy = std::int64_t(Y2) - Y1;
    if (Dy == 0)
        return TTrackForm::Horizontal;
    if (Dx == 0)
        return TTrackForm::Vertical;
    if (Dy == Dx)
        return TTrackForm::Rising;
    if (Dy == -Dx)
        return TTrackForm::Falling;
    return TTrackForm::Other;
}

std::string FormatBinaryReal(double Value)
{
    // A value that cannot be written as a number would make the file unreadable: it goes as 0.
    if (!std::isfinite(Value))
        Value = 0.0;
    char Mantissa[40];
    std::snprintf(Mantissa, sizeof Mantissa, "%.14E", std::fabs(Value));
    // "d.ddddddddddddddE+xx": re-form the exponent with four digits.
    std::string Text(Mantissa);
    const std::size_t E = Text.find('E');
    const int Exponent = std::atoi(Text.c_str() + E + 1);
    char Result[40];
    std::snprintf(Result, sizeof Result, "%c%sE%c%04d", std::signbit(Value) && Value != 0.0 ? '-' : ' ',
        Text.substr(0, E).c_str(), Exponent < 0 ? '-' : '+', Exponent < 0 ? -Exponent : Exponent);
    return Result;
}

std::optional<double> ParseBinaryReal(std::string_view Text)
{
    std::size_t First = 0, Last = Text.size();
    while (First < Last && static_cast<unsigned char>(Text[First]) <= ' ')
        ++First;
    while (Last > First && static_cast<unsigned char>(Text[Last - 1]) <= ' ')
        --Last;
    if (First == Last)
        return std::nullopt;
    const std::string Trimmed(Text.substr(First, Last - First));
    // Only plain decimal forms: no hexadecimal floats, no "inf" or "nan" words.
    for (char C : Trimmed)
        if (!((C >= '0' && C <= '9') || C == '+' || C == '-' || C == '.' || C == 'E' || C == 'e'))
            return std::nullopt;
    char* End = nullptr;
    const double Value = std::strtod(Trimmed.c_str(), &End);
    if (End != Trimmed.c_str() + Trimmed.size() || !std::isfinite(Value))
        return std::nullopt;
    return Value;
}
