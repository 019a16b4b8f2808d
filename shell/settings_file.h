// The settings file KDX.INI: the reader restores every setting and reopens the listed boards, the
// writer records them with the list of open boards.
#pragma once

#include "model/model_types.h"

#include <array>
#include <cstdint>
#include <string>

class TMainFrame;

// The version text of the header line, "DEFAULT FILE " + this.
constexpr const char* SettingsVersionText = "Version 2.5.4";

void ReadSettingsFile(TMainFrame* Frame);
// Reads the named file; what ReadSettingsFile does with GetSettingsFileName().
void ReadSettingsFileFrom(const std::string& Path, TMainFrame* Frame);
// Writes when "Save Defaults" is on; a failure keeps the previous file and shows one message.
void WriteSettingsFile();
// The whole file's text as the writer makes it, and the reader over a text; for tests and the above.
std::string BuildSettingsText();
void ReadSettingsText(const std::string& Text, TMainFrame* Frame);

// Old files hold lengths in mils.
void ConvertMilLength(std::int32_t& Value);
void ConvertMilGrid(double& Grid);
void ConvertMilSnapGrid(double& Grid);

// Module settings of subsystems that keep them in this file.
// The shove depth of the placement tools.
extern std::int16_t ShoveDepth;
