// The values of the external router's step lists in a text file, one value a
// line: flags, integers, reals and whole-line strings.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

// None of these ends the line it writes or moves past the end of the line it
// reads (strings excepted); a failed read or write leaves io_ReadError or
// io_WriteError pending for the caller's CheckIOResult, and the value unchanged.
void ReadStepFlag(std::istream& File, bool& Flag);
void WriteStepFlag(std::ostream& File, bool Flag);
void ReadStepInteger(std::istream& File, std::int16_t& Value);
void WriteStepInteger(std::ostream& File, std::int16_t Value);
void ReadStepReal(std::istream& File, double& Value);
void WriteStepReal(std::ostream& File, double Value);
// The rest of the line (at most 255 characters kept); moves to the next line.
void ReadStepString(std::istream& File, std::string& Text);
// Text (at most 255 characters) and the line end.
void WriteStepString(std::ostream& File, const std::string& Text);
