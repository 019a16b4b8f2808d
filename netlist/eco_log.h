// The ECO log: netlist and component changes appended, while logging is on, to the board's ECO file.
#pragma once

#include "model/primitives.h"

#include <string>

// Fills the model's ECO hooks with the functions below; the frame calls it once at start-up.
void InstallEcoLog();

// Pin added to a net (InsertNode calls it; also known as LogEcoNetNode).
void LogEcoNetPin(TPad* Pad, TComponent* Component, TNet* Net);
void LogEcoDeletePin(TPad* Pad, TComponent* Component, TNet* Net);
void LogEcoDeletePart(const std::string& Designator, const std::string& Pattern);
void LogEcoRenameNet(const std::string& OldName, const std::string& NewName);
void LogEcoAddPart(const std::string& Designator, const std::string& Pattern);
void LogEcoRenamePart(const std::string& OldDesignator, const std::string& NewDesignator);
void LogEcoChangePart(const std::string& Designator, const std::string& OldPattern, const std::string& NewPattern);
void LogEcoFileOpened(const std::string& Name);
void LogEcoFileClosed(const std::string& SavedAs);
