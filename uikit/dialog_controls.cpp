// The typed field readers and writers.
#include "uikit/dialog_controls.h"

#include "model/units.h"
#include "platform/controls.h"
#include "services/value_prompts.h"

#include <algorithm>
#include <cmath>

namespace {

// Moves values between dialog fields and typed variables: the Get functions turn a field's text or
// check state into a value stored by reference, and the Set functions write one back. No state is
// kept between calls. Lengths and 16-bit integers are parsed into a wider type and then narrowed,
// so too large an entry becomes the limit instead of a wrapped number. The length limit,
// 999,990,000 either way, fits a signed 32-bit integer.
constexpr double LengthLimit = 999'990'000.0;

std::string FieldText(HWindow Dialog, int Id, int Chars)
{
    return GetDlgItemText(Dialog, Id, Chars);
}

// Without a blank, find gives npos and the whole text stays. "10 mil" becomes "10", and a leading
// blank leaves nothing.
std::string BeforeBlank(const std::string& Text)
{
    return Text.substr(0, Text.find(' '));
}

template <typename T>
T Clamp(T Value, T Min, T Max)
{
    return std::min(std::max(Value, Min), Max);
}

} // namespace

void LimitEditField(HWindow Dialog, int Id, int TextLength)
{
    LimitDlgItemText(Dialog, Id, TextLength - 1);
}

void GetEditLength(HWindow Dialog, int Id, TCoord& Value)
{
    std::string Text = BeforeBlank(FieldText(Dialog, Id, 19));
    // Read wide, then clamp: 200000mil must not wrap past the 32-bit range.
    double Exact = 0;
    bool IsMil = true;
    // The probe works on its own copy, so the second parse below still sees the text as typed.
    std::string Probe = Text;
    if (!ParseLengthExact(Probe, Exact, IsMil))
        return;
    TCoord Parsed = 0;
    // A number at or past the limit does not reach ParseLength: an Exact of 2,000,000,000 becomes
    // 999,990,000, and -2,000,000,000 becomes -999,990,000.
    if (std::abs(Exact) < LengthLimit) {
        if (!ParseLength(Text, Parsed, IsMil))
            return;
    } else {
        Parsed = static_cast<TCoord>(Exact < 0 ? -LengthLimit : LengthLimit);
    }
    Value = Clamp<TCoord>(Parsed, -999'990'000, 999'990'000);
}

void SetEditLength(HWindow Dialog, int Id, TCoord Value, bool IsMil)
{
    SetDlgItemText(Dialog, Id, FormatCoordIn(Value, IsMil));
}

// Unlike GetEditLength, this passes on the whole text, blanks included, and hands the unit back to
// the caller through IsMil.
void GetMeasureValue(HWindow Dialog, int Id, double& Value, bool& IsMil)
{
    ParseLengthExact(FieldText(Dialog, Id, 19), Value, IsMil);
    Value = Clamp(Value, -LengthLimit, LengthLimit);
}

void SetMeasureText(HWindow Dialog, int Id, double Value, bool IsMil)
{
    SetDlgItemText(Dialog, Id, FormatUnitsIn(Value, IsMil));
}

void SetMeasureTextFine(HWindow Dialog, int Id, double Value, bool IsMil)
{
    SetDlgItemText(Dialog, Id, FormatUnitsFineIn(Value, IsMil));
}

void GetRealValue(HWindow Dialog, int Id, double& Value)
{
    ReadRealText(FieldText(Dialog, Id, 19), Value);
}

void SetRealValue(HWindow Dialog, int Id, double Value)
{
    SetDlgItemText(Dialog, Id, FormatFixed(Value, 6, 3));
}

void GetEditInteger(HWindow Dialog, int Id, std::int16_t& Value)
{
    std::int64_t Number = 0;
    // The old reader kept the number modulo 32,767; a clamp keeps its meaning.
    if (ReadIntegerText(FieldText(Dialog, Id, 19), Number))
        Value = static_cast<std::int16_t>(Clamp<std::int64_t>(Number, -32768, 32767));
}

void SetEditInteger(HWindow Dialog, int Id, std::int16_t Value)
{
    SetDlgItemText(Dialog, Id, std::to_string(Value));
}

void GetEditLongint(HWindow Dialog, int Id, std::int32_t& Value)
{
    std::int64_t Number = 0;
    // No clamp is needed before the cast: seven characters hold at most 9,999,999 in decimal, well
    // inside 32 bits. A longer read would need one.
    if (ReadIntegerText(FieldText(Dialog, Id, 7), Number))
        Value = static_cast<std::int32_t>(Number);
}

void SetEditLongint(HWindow Dialog, int Id, std::int32_t Value)
{
    SetDlgItemText(Dialog, Id, std::to_string(Value));
}
void SetCounterValue(HWindow Dialog, int Id, std::int32_t Value)
{
    SetEditLongint(Dialog, Id, Value);
}

void GetParamCheck(HWindow Dialog, int Id, bool& Flag)
{
    // A three-state box in its indeterminate state counts as not checked.
    Flag = IsDlgButtonChecked(Dialog, Id) == BST_CHECKED;
}
void SetParamCheck(HWindow Dialog, int Id, bool Flag)
{
    CheckDlgButton(Dialog, Id, Flag ? BST_CHECKED : BST_UNCHECKED);
}

void GetEditString(HWindow Dialog, int Id, std::string& Text)
{
    Text = FieldText(Dialog, Id, 255);
}
void SetEditString(HWindow Dialog, int Id, const std::string& Text)
{
    // Cut to the same 255 characters that GetEditString reads back.
    SetDlgItemText(Dialog, Id, Text.size() > 255 ? Text.substr(0, 255) : Text);
}
void GetParamString(HWindow Dialog, int Id, std::string& Text)
{
    GetEditString(Dialog, Id, Text);
}
void SetParamString(HWindow Dialog, int Id, const std::string& Text)
{
    SetEditString(Dialog, Id, Text);
}

// The range is narrower than in GetEditInteger: 32500 becomes 32000 here but stays 32500 there.
void GetParamInteger(HWindow Dialog, int Id, std::int16_t& Value)
{
    std::int64_t Number = 0;
    if (ReadIntegerText(FieldText(Dialog, Id, 255), Number))
        Value = static_cast<std::int16_t>(Clamp<std::int64_t>(Number, -32000, 32000));
}

void SetParamInteger(HWindow Dialog, int Id, std::int16_t Value)
{
    SetDlgItemText(Dialog, Id, std::to_string(Value));
}
void GetParamReal(HWindow Dialog, int Id, double& Value)
{
    ReadRealText(FieldText(Dialog, Id, 255), Value);
}
void SetParamReal(HWindow Dialog, int Id, double Value)
{
    SetDlgItemText(Dialog, Id, FormatFixed(Value, 6, 3));
}

void EmptyProcedure() { }
