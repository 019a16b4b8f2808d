// Restore Backup: the board keeps its title and becomes modified, since it no longer matches its file.
#include "ui/files/restore_backup.h"

#include "edit/edit_services.h"
#include "files/auto_backup.h"
#include "files/file_services.h"
#include "model/board.h"
#include "services/confirmations.h"
#include "services/services.h"

void RestoreBackupCommand()
{
    if (!CurrentBoard)
        return;
    const std::string Name = NewestAutoBackup(GetBoardTitle());
    if (Name.empty())
        return;
    if (IsBoardModified() && !ConfirmRestoreBackup(Name))
        return;
    // The backup is read into a board of its own, so one that cannot be read leaves this board alone.
    bool ViewRestored = false;
    if (LoadBoardFile(Name, ViewRestored) == lr_Failed) {
        AbortRequested = false;
        return;
    }
    ClearUndoList();
    ClearRedoList();
    MarkBoardModified();
    CallHook(ApplicationHooks.RefreshHook);
}
