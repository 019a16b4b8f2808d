// The File menu's save commands: Save (114), Save All (115), Save As (116) and Save Copy As (117).
#pragma once

// Save As (KeepName) or Save Copy As: true when a name was chosen (the save then ran, successful or
// not), false when the dialog was cancelled.
bool SaveBoardAs(bool KeepName);

void SaveCommand();
void SaveAllCommand();
void SaveAsCommand();
void SaveCopyAsCommand();
