// The binary board format's tables and the text form of its reals.
#include "files/binary_format.h"

#include "services/number_text.h"

#include <cmath>

namespace {

// Holds the fixed tables of the binary format: version texts, which attributes are long, which
// record kinds accept which attributes, and the section tags of tracks. It also sorts tracks into
// forms by their geometry and converts reals to and from text. The functions keep no state; an
// index or code outside its table gives an empty text or false.
const char* const VersionNumbers[BinaryVersionCount]
    = { "1.10", "2.00", "2.10", "2.20", "2.30", "2.40", "2.50", "2.60", "2.70" };
const char* const VersionLabels[BinaryVersionCount] = { " (Binary 1.1)", " (Binary 2.0)", " (Binary 2.1)",
    " (Binary 2.2)", " (Binary 2.3)", " (Binary 2.4)", " (Binary 2.5)", " (Binary 2.6)", " (Binary)" };

// Codes must lie between 0 and 31, one bit each in the 32-bit mask.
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
    // Decides whether an attribute's value takes two words or one, so moving a code in or out of
    // this list changes the file layout.
    constexpr std::uint32_t Longs = Bits({ ba_TrackWidth, ba_ViaDiameter, ba_ViaHole, ba_PadXSize, ba_PadYSize,
        ba_PadHole, ba_PadX, ba_PadY, ba_StringHeight, ba_StringLineWidth, ba_PadTopX, ba_PadTopY, ba_PadMidX,
        ba_PadMidY, ba_PadBottomX, ba_PadBottomY });
    // The range test comes first because shifting by a negative or too large count is undefined.
    return Code >= 0 && Code < BinaryAttributeCount && (Longs >> Code) & 1u;
}

bool SectionAcceptsAttribute(TBinaryRecordKind Kind, int Code)
{
    if (Code < 0 || Code >= BinaryAttributeCount)
        return false;
    // A kind without a case keeps the empty mask and accepts nothing.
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
    // Widened before subtracting: from -2,000,000,000 to 2,000,000,000 the distance is
    // 4,000,000,000, too much for 32 bits.
    const std::int64_t Dx = std::int64_t(X2) - X1, Dy = std::int64_t(Y2) - Y1;
    if (Dy == 0)
        return TTrackForm::Horizontal;
    if (Dx == 0)
        return TTrackForm::Vertical;
    // The sign of the slope decides, not the direction drawn: (0, 0) to (50, 50) and its reverse
    // are both Rising, (0, 0) to (50, -50) is Falling.
    if (Dy == Dx)
        return TTrackForm::Rising;
    if (Dy == -Dx)
        return TTrackForm::Falling;
    return TTrackForm::Other;
}

std::string FormatBinaryReal(double Value)
{
    return FormatExponentReal(Value);
}

std::optional<double> ParseBinaryReal(std::string_view Text)
{
    std::size_t First = 0, Last = Text.size();
    // Trims control characters as well as spaces. The unsigned cast keeps bytes above 0x7F from
    // counting as negative and being trimmed; a blank text reaches the parser empty.
    while (First < Last && static_cast<unsigned char>(Text[First]) <= ' ')
        ++First;
    while (Last > First && static_cast<unsigned char>(Text[Last - 1]) <= ' ')
        --Last;
    return ParseDecimalReal(Text.substr(First, Last - First));
}
