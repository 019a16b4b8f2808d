// Locale-free number text: std::to_chars and std::from_chars never look at the C locale, which Qt
// sets from the environment (a comma-decimal desktop would otherwise write "1,5" into files).
#include "services/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

// Writes doubles as fixed, scientific or 23-character exponent text, and reads reals and integers
// back. The formatters turn non-finite values into 0, while the parsers accept the whole text or
// return nothing. ReadRealText strips leading blanks before ParseDecimalReal, so it can read the
// blank that FormatExponentReal puts before a positive number, which ParseDecimalReal alone
// refuses. No state is kept between calls.
std::string FormatExponentReal(double Value)
{
    if (!std::isfinite(Value))
        Value = 0.0;
    char Buffer[64];
    const auto Result
        = std::to_chars(Buffer, Buffer + sizeof Buffer, std::fabs(Value), std::chars_format::scientific, 14);
    // "d.ddddddddddddddE+xx": the exponent is re-formed with its sign and four digits.
    const std::string_view Text(Buffer, static_cast<std::size_t>(Result.ptr - Buffer));
    const std::size_t E = Text.find('e');
    int Exponent = 0;
    // from_chars reads a "-" but not a "+", so only the plus is stepped over.
    std::from_chars(Text.data() + E + (Text[E + 1] == '+' ? 2 : 1), Text.data() + Text.size(), Exponent);
    std::string Out;
    Out.reserve(23);
    // The digits came from the absolute value, so the sign is added here; negative zero gets the
    // blank. 1234.5 ends up as " 1.23450000000000E+0003".
    Out += std::signbit(Value) && Value != 0.0 ? '-' : ' ';
    Out += Text.substr(0, E);
    Out += 'E';
    Out += Exponent < 0 ? '-' : '+';
    const std::string Digits = std::to_string(std::abs(Exponent));
    // A double's exponent has at most three digits, so padding to four keeps the length at 23.
    Out.append(Digits.size() < 4 ? 4 - Digits.size() : 0, '0');
    Out += Digits;
    return Out;
}

std::string FormatScientificReal(double Value, int Width, int Precision)
{
    if (!std::isfinite(Value))
        Value = 0.0;
    char Buffer[64];
    const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Value, std::chars_format::scientific, Precision);
    // A Precision too large for the buffer leaves the text empty, and the padding below then
    // yields only blanks.
    std::string Text(Buffer, Result.ec == std::errc() ? Result.ptr : Buffer);
    for (char& C : Text)
        if (C == 'e')
            C = 'E';
    // Width is a minimum: longer text is never cut.
    if (Width > 0 && Text.size() < static_cast<std::size_t>(Width))
        Text.insert(0, static_cast<std::size_t>(Width) - Text.size(), ' ');
    return Text;
}

std::string FormatFixedReal(double Value, int Width, int Decimals)
{
    if (!std::isfinite(Value))
        Value = 0.0;
    // The largest doubles have 309 digits before the point, which leaves room for a sign, the
    // point and 89 decimals.
    char Buffer[400];
    const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Value, std::chars_format::fixed, Decimals);
    std::string Text(Buffer, Result.ec == std::errc() ? Result.ptr : Buffer);
    if (Width > 0 && Text.size() < static_cast<std::size_t>(Width))
        Text.insert(0, static_cast<std::size_t>(Width) - Text.size(), ' ');
    return Text;
}

// Checks the notation by hand before converting, because from_chars alone would also accept "inf"
// and "nan".
std::optional<double> ParseDecimalReal(std::string_view Text)
{
    std::size_t I = 0;
    if (I < Text.size() && (Text[I] == '+' || Text[I] == '-'))
        ++I;
    std::size_t Digits = 0;
    while (I < Text.size() && Text[I] >= '0' && Text[I] <= '9')
        ++I, ++Digits;
    if (I < Text.size() && Text[I] == '.') {
        ++I;
        while (I < Text.size() && Text[I] >= '0' && Text[I] <= '9')
            ++I, ++Digits;
    }
    // Digits on both sides of the point are counted together, so "5." and ".5" pass while "." and
    // "-" fail.
    if (Digits == 0)
        return std::nullopt;
    if (I < Text.size() && (Text[I] == 'e' || Text[I] == 'E')) {
        ++I;
        if (I < Text.size() && (Text[I] == '+' || Text[I] == '-'))
            ++I;
        std::size_t ExponentDigits = 0;
        while (I < Text.size() && Text[I] >= '0' && Text[I] <= '9')
            ++I, ++ExponentDigits;
        if (ExponentDigits == 0)
            return std::nullopt;
    }
    if (I != Text.size())
        return std::nullopt;
    // from_chars takes no "+" and no number that starts with the point.
    const bool Negative = Text[0] == '-';
    // At least one digit was found, so Text is not empty and the sign test is valid. "-.5" becomes
    // ".5", then "0.5", and gets its minus back at the end.
    std::string Plain(Text.substr(Text[0] == '+' || Negative ? 1 : 0));
    if (Plain[0] == '.')
        Plain.insert(Plain.begin(), '0');
    double Value = 0.0;
    const auto Result = std::from_chars(Plain.data(), Plain.data() + Plain.size(), Value);
    // Well-formed text can still be too large: "1e400" is refused here, not turned into infinity.
    if (Result.ec != std::errc() || Result.ptr != Plain.data() + Plain.size() || !std::isfinite(Value))
        return std::nullopt;
    return Negative ? -Value : Value;
}

std::optional<std::int64_t> ParseDecimalInteger(std::string_view Text)
{
    // from_chars handles a "-" itself but refuses a "+", so one plus is dropped first.
    if (!Text.empty() && Text[0] == '+')
        Text.remove_prefix(1);
    if (Text.empty() || Text[0] == '+')
        return std::nullopt;
    std::int64_t Value = 0;
    const auto Result = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    // Stopping early refuses "12a", and the error code refuses values beyond 64 bits such as
    // 9223372036854775808.
    if (Result.ec != std::errc() || Result.ptr != Text.data() + Text.size())
        return std::nullopt;
    return Value;
}

bool ReadRealText(const std::string& Text, double& Value)
{
    // Only spaces are skipped, not tabs, and trailing blanks still fail: " 2.5" is read, "2.5 " is
    // not.
    const std::size_t Start = Text.find_first_not_of(' ');
    if (Start == std::string::npos)
        return false;
    const auto Parsed = ParseDecimalReal(std::string_view(Text).substr(Start));
    if (!Parsed)
        return false;
    Value = *Parsed;
    return true;
}
