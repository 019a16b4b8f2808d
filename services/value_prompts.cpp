// The value prompts over the one-line entry dialog.
#include "services/value_prompts.h"

#include "services/number_text.h"
#include "services/services.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace {

// Asks for one value through the entry dialog and turns the answer into text, an integer or a
// real. The numeric prompts write the current value as the starting text, run the dialog, take the
// first word of the answer and parse it. The caller's variable is thus both the default and the
// result. The ranged forms add a clamp after that.
std::string CutBeforeBlank(const std::string& Text)
{
    std::size_t Start = Text.find_first_not_of(' ');
    if (Start == std::string::npos)
        return {};
    return Text.substr(Start, Text.find(' ', Start) - Start);
}

template <typename T>
void ClampTo(T& Value, T Min, T Max)
{
    if (Value < Min)
        Value = Min;
    if (Value > Max)
        Value = Max;
}

} // namespace

// Characters after the digits, a trailing blank included, make the whole text invalid, so
// PromptInteger cuts its text first. The sign comes before "$": "-$1F" gives -31. Value is written
// only on success.
bool ReadIntegerText(const std::string& Text, std::int64_t& Value)
{
    std::size_t I = Text.find_first_not_of(' ');
    if (I == std::string::npos)
        return false;
    bool Negative = false;
    if (Text[I] == '+' || Text[I] == '-')
        Negative = Text[I++] == '-';
    int Base = 10;
    if (I < Text.size() && Text[I] == '$') {
        Base = 16;
        ++I;
    }
    if (I >= Text.size())
        return false;
    std::int64_t Result = 0;
    for (; I < Text.size(); ++I) {
        unsigned char C = static_cast<unsigned char>(Text[I]);
        int Digit;
        if (std::isdigit(C))
            Digit = C - '0';
        else if (Base == 16 && std::isxdigit(C))
            Digit = std::tolower(C) - 'a' + 10;
        else
            return false;
        Result = Result * Base + Digit;
        // Tested after each digit, so the next multiplication starts from at most 2^40 and cannot
        // overflow 64 bits.
        if (Result > (std::int64_t(1) << 40))
            return false;
    }
    Value = Negative ? -Result : Result;
    return true;
}

std::string FormatFixed(double Value, int Width, int Decimals)
{
    return FormatFixedReal(Value, Width, Decimals);
}

bool EnterValueText(std::string& Text, const std::string& Prompt, int MaxLength, int Kind)
{
    if (EnterValue(Text, Prompt, MaxLength, Kind))
        return true;
    Text.clear();
    return false;
}

bool PromptText(std::string& Text, const std::string& Prompt, int MaxLength, int Kind)
{
    return EnterValueText(Text, Prompt, MaxLength, Kind);
}

bool PromptTextById(std::string& Text, int PromptId, int MaxLength, int Kind)
{
    // A negative MaxLength means no cut; cast to an unsigned size it would become a huge length.
    if (MaxLength >= 0 && Text.size() > static_cast<std::size_t>(MaxLength))
        Text.resize(static_cast<std::size_t>(MaxLength));
    return PromptText(Text, LoadStringText(PromptId), MaxLength, Kind);
}

bool PromptInteger(std::int16_t& Value, const std::string& Prompt)
{
    std::string Text = std::to_string(Value);
    // The old prompt read Cancel as 0 and bad text as the position of the bad
    // character; both now keep the value.
    if (!PromptText(Text, Prompt, 5, ev_Units))
        return false;
    std::int64_t Number = 0;
    if (ReadIntegerText(CutBeforeBlank(Text), Number)) {
        // Clamped while still 64 bits wide: 40000 becomes 32767, where a direct cast would wrap to
        // -25536.
        ClampTo<std::int64_t>(
            Number, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max());
        Value = static_cast<std::int16_t>(Number);
    }
    return true;
}

bool PromptReal(double& Value, const std::string& Prompt)
{
    std::string Text = FormatFixed(Value, 1, 5);
    bool Ok = PromptText(Text, Prompt, 9, ev_Units);
    if (Ok)
        ReadRealText(CutBeforeBlank(Text), Value);
    return Ok;
}

bool PromptIntegerInRange(std::int16_t& Value, std::int16_t Min, std::int16_t Max, int PromptId)
{
    bool Ok = PromptInteger(Value, LoadStringText(PromptId));
    // Runs after Cancel too: with a range of 1 to 20, a value of 50 comes back as 20 although the
    // answer is false.
    ClampTo(Value, Min, Max);
    return Ok;
}

bool PromptRealInRange(double& Value, double Min, double Max, int PromptId)
{
    bool Ok = PromptReal(Value, LoadStringText(PromptId));
    ClampTo(Value, Min, Max);
    return Ok;
}
