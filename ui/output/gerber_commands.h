// The photoplot commands: generating the photoplots (221) and building the aperture table from the
// board (67).
#pragma once

#include <string>

void RegisterGerberCommands();
// The aperture file the settings name, loaded as they are read: a failure is reported and start-up
// goes on.
void LoadApertureFileOfSettings(const std::string& Name);

// Generate (221): asks for the output name, writes the photoplots and says whether they are complete;
// when some shape has no aperture, opens the match report instead.
void PhotoplotCommand();
