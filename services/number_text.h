// Numbers as text in files and fields. Every form here uses the point and the digits of the
// files' own notation, whatever locale the process runs under: a board or KDX.INI written on
// one desktop must read back on any other.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The exponent form of the board and settings files, 23 characters: a blank (or "-"), one
// digit, ".", 14 digits, "E", the exponent's sign and four digits. A value that is not a
// number is written as 0, so that the file stays readable.
std::string FormatExponentReal(double Value);
// Exponent notation with Precision digits after the point, "E", the exponent's sign and at least two
// digits, right-aligned in at least Width characters ("%*.*E").
std::string FormatScientificReal(double Value, int Width, int Precision);
// Fixed point with Decimals decimals, right-aligned in at least Width characters ("%*.*f").
std::string FormatFixedReal(double Value, int Width, int Decimals);

// A whole text that is a finite decimal real: an optional sign, digits with an optional point
// (".5" and "2." too), an optional exponent. No blanks, hexadecimal, "inf" or "nan".
std::optional<double> ParseDecimalReal(std::string_view Text);
// A whole text that is a decimal integer with an optional sign.
std::optional<std::int64_t> ParseDecimalInteger(std::string_view Text);

// Typed real text: leading blanks, then as ParseDecimalReal. Value is changed only on success.
bool ReadRealText(const std::string& Text, double& Value);
