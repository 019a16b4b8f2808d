// File/Restore Backup (command 273): the current board takes the contents of its newest auto-backup.
#pragma once

void RestoreBackupCommand();
