// The text board format's versions and number forms.
#include "files/text_board_format.h"

#include "files/binary_format.h"

#include <charconv>
#include <cmath>

namespace {

// Turns a version index into the header line and progress label of a text board through one table
// indexed by version, and turns doubles into the text forms that boards use. Indexes outside the
// table are clamped to its first or last row. The fixed form falls back to the exponent form when
// its buffer is too small, and one variant parses its own output to choose between the two.
struct TTextVersionRow {
    // Null for 1.0, whose header carries no version number.
    const char* Version;
    const char* Label;
};

constexpr TTextVersionRow TextVersions[TextVersionCount] = {
    { nullptr, " (Text 1.0)" },
    { "1.10", " (Text 1.1)" },
    { "2.00", " (Text 2.0)" },
    { "2.10", " (Text 2.1)" },
    { "2.20", " (Text 2.2)" },
    { "2.30", " (Text 2.3)" },
    { "2.40", " (Text 2.4)" },
    { "2.50", " (Text 2.5)" },
    { "2.60", " (Text 2.6)" },
    { "2.70", " (Text)" },
};

int Clamped(int VersionIndex)
{
    return VersionIndex < 0 ? 0 : VersionIndex >= TextVersionCount ? TextVersionCount - 1 : VersionIndex;
}

} // namespace

std::string TextVersionHeader(int VersionIndex)
{
    const TTextVersionRow& Row = TextVersions[Clamped(VersionIndex)];
    return Row.Version ? std::string("PCB FILE 6 VERSION ") + Row.Version : std::string("PCB FILE 6");
}

std::string TextVersionLabel(int VersionIndex)
{
    return TextVersions[Clamped(VersionIndex)].Label;
}

std::string FormatTextExponentReal(double Value)
{
    return FormatBinaryReal(Value);
}

std::string FormatTextReal(double Value, int Width, int Decimals)
{
    if (!std::isfinite(Value))
        Value = 0.0;
    // A negative zero is written as zero.
    Value += 0.0;
    // to_chars ignores the locale: a board file reads the same wherever it was written.
    char Digits[400];
    // The largest double has 309 digits before the point, so 400 characters run out only with a
    // very large Decimals.
    const auto [End, Error] = std::to_chars(Digits, Digits + sizeof Digits, Value, std::chars_format::fixed, Decimals);
    if (Error != std::errc())
        return FormatTextExponentReal(Value);
    std::string Text(Digits, End);
    if (Text.size() < std::size_t(Width))
        Text.insert(0, std::size_t(Width) - Text.size(), ' ');
    return Text;
}

std::string FormatTextRealOrExponent(double Value, int Width, int Decimals)
{
    const std::string Text = FormatTextReal(Value, Width, Decimals);
    // For example, 0.0004 with three decimals gives 0.000, which differs from Value, so the
    // exponent form is returned.
    const std::optional<double> Back = ParseBinaryReal(Text);
    if (Back && *Back == Value)
        return Text;
    return FormatTextExponentReal(Value);
}
