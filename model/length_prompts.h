// The length prompts: a length shown and read in the current board's unit, optionally clamped
// to a range, with the question taken from the string table.
#pragma once

#include "model/model_types.h"

#include <cstdint>
#include <string>

// Each answers true for OK. IsMil becomes the board's unit first, then the unit typed. Cancel,
// or a text that is not a length, leaves the value as it was; the clamped forms clamp after the
// dialog in every case.
bool PromptLength(TCoord& Value, bool& IsMil, const std::string& Prompt);
bool PromptLengthExact(double& Value, bool& IsMil, const std::string& Prompt, int Extra);
bool PromptLengthInRange(TCoord& Value, bool& IsMil, std::int32_t Min, std::int32_t Max, int PromptId);
bool PromptLengthExactInRange(double& Value, bool& IsMil, std::int32_t Min, std::int32_t Max, int PromptId);
bool PromptLengthFineInRange(double& Value, bool& IsMil, std::int32_t Min, std::int32_t Max, int PromptId);
