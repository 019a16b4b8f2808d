// The schematic editor's side of the link: a net, component or pin picked on the board is written to the
// scratch file and announced to the other program; the schematic editor is started on request.
#pragma once

#include "model/primitives.h"

#include <string>
#include <vector>

// The scratch file's lines for a probe.
std::vector<std::string> NetProbeLines(const TNet* Net);
std::vector<std::string> ComponentProbeLines(const TComponent* Component);
std::vector<std::string> PinProbeLines(const TComponent* Component, const TPad* Pad);
// Rewrites the scratch file and announces it with Code; false when the file could not be written.
bool SendCrossProbe(const std::vector<std::string>& Lines, unsigned Code);

void CrossProbeNet(); // 68
void CrossProbeComponent(); // 69
void CrossProbePin(); // 70
void LaunchSchematicEditor(); // 283
void RegisterSchematicLinkCommands();
