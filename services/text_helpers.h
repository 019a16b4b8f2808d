// Small text operations shared by every layer: case, padding, trimming, numbers, file-name parts and the
// designator increment.
#pragma once

#include <cstdint>
#include <string>

std::string UpperCaseText(const std::string& Text);
std::string CharString(char Ch, int Count);
std::string AppendBlanksToWidth(const std::string& Text, int Width);
std::string PadRightWith(const std::string& Text, char Ch, int Width);
std::string PadRight(const std::string& Text, int Width);
std::string PadLeftWith(const std::string& Text, char Ch, int Width);
std::string PadWithBlanks(const std::string& Text, int Width);
// Characters with codes 0..32 removed at the end (TrimRight) or at both ends (TrimBlanks).
std::string TrimRight(const std::string& Text);
std::string TrimBlanks(const std::string& Text);
std::string RemoveBlanks(const std::string& Text);
// Blanks removed and parentheses replaced by "_", for names written into other programs' files.
std::string SanitizeName(const std::string& Name);

std::string LongToText(std::int64_t N);
std::string LongIntToText(std::int64_t N);
std::string LongToDecimalText(std::int64_t N);
std::string RealToText(double X);
std::string HexWord(std::uint16_t N);
// A 16-bit integer, decimal or "$" hexadecimal; an empty text reads as 0. On failure Value is the 1-based
// position of the first character that could not be read.
bool TextToInteger(const std::string& Text, std::int32_t& Value);

// File names; a separator is "\", "/" or ":".
std::string GetFileNamePart(const std::string& Path);
std::string GetDirectoryPart(const std::string& Path);
bool FindExtensionDot(const std::string& Path, std::size_t& Pos);
std::string ChangeExtension(const std::string& Path, const std::string& Ext);

// Steps Designator on by the increment (R9 + 1 = R10, U1Z + A = U2A); nothing when either is empty.
void IncrementDesignator(std::string& Designator, const std::string& IncrementText);
