// The exchange commands of the File menu: DXF export and import, HyperLynx export, and the BetaSoft
// command, which tells that the format is not supported.
#pragma once

#include <string>

void RegisterExchangeCommands();

// File > Export > DXF (104).
void ExportDxfCommand();
// File > Import > DXF... (140): one undo group "Import DXF" holds every insertion.
void ImportDxfCommand();
void ImportGerberCommand();
void ImportBatchGerberCommand();
// File > Export > HyperLynx... (105).
void ExportHyperLynxCommand();
// The BetaSoft command (103).
void BetaSoftCommand();
