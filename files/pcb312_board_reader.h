// The integer-headed older board format: an entity table of six small numbers a line, free texts, and
// components that own ranges of the table; sizes come from style tables in mils. Read only.
#pragma once

#include <string>

bool ReadPcb312BoardFile(const std::string& FileName);
bool ReadPcb312Bytes(const std::string& Bytes);
void InstallPcb312BoardFormat();
