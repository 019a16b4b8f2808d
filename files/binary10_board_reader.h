// The oldest binary board files ("PCB FILE 7" and "PCB FILE 8"): fixed byte records in whole mils, read
// into the current board and scaled to internal units.
#pragma once

#include <string>
#include <string_view>

// Variant 1 for "PCB FILE 7", 2 for "PCB FILE 8" (the longer pattern name).
bool ReadBinary10Board(const std::string& FileName, int Variant, bool& ViewRestored);
bool ReadBinary10Bytes(std::string_view Bytes, int Variant, bool& ViewRestored);
void InstallBinary10BoardFormat();
