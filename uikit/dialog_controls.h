// Dialog fields as typed values: lengths with their unit, measures, reals,
// integers, strings and check boxes. Every reader leaves the value unchanged
// when the text is not a valid number.
#pragma once

#include "model/model_types.h"
#include "platform/handles.h"

#include <cstdint>
#include <string>

// Text lengths (buffer sizes, one more than the characters accepted) of the field kinds.
enum : int {
    tl_LengthEdit = 99,
    tl_MeasureEdit = 99,
    tl_ParamTextEdit = 256,
    tl_ChoiceCombo = 255,
};

// Makes the edit accept TextLength - 1 characters.
void LimitEditField(HWindow Dialog, int Id, int TextLength);

void GetEditLength(HWindow Dialog, int Id, TCoord& Value);
void SetEditLength(HWindow Dialog, int Id, TCoord Value, bool IsMil);
void GetMeasureValue(HWindow Dialog, int Id, double& Value, bool& IsMil);
void SetMeasureText(HWindow Dialog, int Id, double Value, bool IsMil);
void SetMeasureTextFine(HWindow Dialog, int Id, double Value, bool IsMil);

void GetRealValue(HWindow Dialog, int Id, double& Value);
void SetRealValue(HWindow Dialog, int Id, double Value);
// A valid integer is clamped to the 16-bit field's range.
void GetEditInteger(HWindow Dialog, int Id, std::int16_t& Value);
void SetEditInteger(HWindow Dialog, int Id, std::int16_t Value);
void GetEditLongint(HWindow Dialog, int Id, std::int32_t& Value);
void SetEditLongint(HWindow Dialog, int Id, std::int32_t Value);
void SetCounterValue(HWindow Dialog, int Id, std::int32_t Value);

void GetParamCheck(HWindow Dialog, int Id, bool& Flag);
void SetParamCheck(HWindow Dialog, int Id, bool Flag);
void GetEditString(HWindow Dialog, int Id, std::string& Text);
void SetEditString(HWindow Dialog, int Id, const std::string& Text);
void GetParamString(HWindow Dialog, int Id, std::string& Text);
void SetParamString(HWindow Dialog, int Id, const std::string& Text);
// A valid integer is clamped to -32,000..32,000.
void GetParamInteger(HWindow Dialog, int Id, std::int16_t& Value);
void SetParamInteger(HWindow Dialog, int Id, std::int16_t Value);
void GetParamReal(HWindow Dialog, int Id, double& Value);
void SetParamReal(HWindow Dialog, int Id, double Value);

// The callback of interactive commands that does nothing.
void EmptyProcedure();
