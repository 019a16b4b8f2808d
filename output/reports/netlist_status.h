// The nets report: each net with its plane and routed length, and each of its connections with its end
// pins, whether it is routed, and which router pass routed it.
#pragma once

#include "model/primitives.h"

#include <string>

std::string GetNetPlaneText(const TNet* Net);
std::string GetNetLengthText(const TNet* Net);
std::string RoutedByLabel(int Code);
// Sorts the nets by name (the order stays) and writes the report; Esc marks the run stopped but the
// file is completed. False when the file could not be written.
bool WriteNetlistStatus(const std::string& FileName, bool Csv);
