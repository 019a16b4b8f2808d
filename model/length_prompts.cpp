// The length prompts over the one-value prompts of the services.
#include "model/length_prompts.h"

#include "model/board.h"
#include "model/units.h"
#include "services/services.h"
#include "services/value_prompts.h"

namespace {

// Shows a length as text in the board's unit and turns the edited text back into a coordinate or a
// real. Two base prompts format, ask and, only on OK, parse; the ranged prompts call one of them
// and then clamp. The limits are inclusive, and the lower one is applied first.
template <typename T>
void ClampTo(T& Value, T Min, T Max)
{
    if (Value < Min)
        Value = Min;
    if (Value > Max)
        Value = Max;
}

} // namespace

bool PromptLength(TCoord& Value, bool& IsMil, const std::string& Prompt)
{
    IsMil = IsBoardImperialUnits();
    std::string Text = IsMil ? FormatCoordMil(Value) : FormatCoordMm(Value);
    bool Ok = PromptText(Text, Prompt, GetMilDecimals() + 9, ev_Units);
    if (Ok)
        ParseLength(Text, Value, IsMil);
    return Ok;
}

bool PromptLengthExact(double& Value, bool& IsMil, const std::string& Prompt, int Extra)
{
    IsMil = IsBoardImperialUnits();
    std::string Text = IsMil ? FormatUnitsMil(Value, Extra) : FormatUnitsMm(Value, Extra);
    bool Ok = PromptText(Text, Prompt, 12, ev_Units);
    if (Ok)
        ParseLengthExact(Text, Value, IsMil);
    return Ok;
}

bool PromptLengthInRange(TCoord& Value, bool& IsMil, std::int32_t Min, std::int32_t Max, int PromptId)
{
    bool Ok = PromptLength(Value, IsMil, LoadStringText(PromptId));
    // Runs after Cancel too: with limits 10 and 100, a value of 5 comes back as 10 although the
    // answer is false.
    ClampTo(Value, Min, Max);
    return Ok;
}

bool PromptLengthExactInRange(double& Value, bool& IsMil, std::int32_t Min, std::int32_t Max, int PromptId)
{
    bool Ok = PromptLengthExact(Value, IsMil, LoadStringText(PromptId), 0);
    // ClampTo deduces one type from all three arguments, so the limits must become doubles like
    // the value.
    ClampTo(Value, static_cast<double>(Min), static_cast<double>(Max));
    return Ok;
}

bool PromptLengthFineInRange(double& Value, bool& IsMil, std::int32_t Min, std::int32_t Max, int PromptId)
{
    bool Ok = PromptLengthExact(Value, IsMil, LoadStringText(PromptId), 3);
    ClampTo(Value, static_cast<double>(Min), static_cast<double>(Max));
    return Ok;
}
