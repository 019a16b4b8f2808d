// The one-value prompts: text, integer and real, each optionally clamped to a
// range, with the question taken from the string table. Lengths in the board's
// unit are asked by model/length_prompts.h.
#pragma once

#include <cstdint>
#include <string>

// Kinds of the entry dialog.
enum : int {
    ev_UpperCase = 0, // ENTER_UCASE_STR
    ev_Units = 1, // ENTER_UNIT
};

// EnterValue, and on Cancel Text := "".
bool EnterValueText(std::string& Text, const std::string& Prompt, int MaxLength, int Kind);
bool PromptText(std::string& Text, const std::string& Prompt, int MaxLength, int Kind);
// Text is first cut to MaxLength.
bool PromptTextById(std::string& Text, int PromptId, int MaxLength, int Kind);

// Each answers true for OK. Cancel, or a text that is not a number, leaves the
// value as it was; the clamped forms clamp after the dialog in every case.
bool PromptInteger(std::int16_t& Value, const std::string& Prompt);
bool PromptReal(double& Value, const std::string& Prompt);
bool PromptIntegerInRange(std::int16_t& Value, std::int16_t Min, std::int16_t Max, int PromptId);
bool PromptRealInRange(double& Value, double Min, double Max, int PromptId);

// The number readers of the prompts and dialog fields. Integer text: leading
// blanks, an optional sign and decimal digits, or "$" and hexadecimal digits.
// Real text: ReadRealText of services/number_text.h.
bool ReadIntegerText(const std::string& Text, std::int64_t& Value);
// The real in fixed point with Decimals decimals, at least Width wide.
std::string FormatFixed(double Value, int Width, int Decimals);
