// Timed auto-backups of the modified open boards into numbered files beside them (base name + ".AB0" ..).
#pragma once

#include <string>

// Backup number n of a board known as Title: its base name + ".AB" + n.
std::string AutoBackupName(const std::string& Title, int Number);
// The number to write next: the first free one of the first min(10, AutoBackupFiles), else the oldest.
int PickAutoBackupSlot(const std::string& Title);
// The newest existing backup of the ten, or "" when there is none.
std::string NewestAutoBackup(const std::string& Title);
// Writes a backup of the current board under its next name; false (reported) when the write failed.
bool WriteAutoBackup();
