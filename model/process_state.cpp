// The one reset of the process-wide engine state.
#include "model/process_state.h"

#include "model/area_cursor.h"
#include "model/board.h"
#include "model/component_ownership.h"
#include "model/extents.h"
#include "model/factory.h"
#include "model/load_support.h"
#include "model/model_hooks.h"
#include "model/open_boards.h"
#include "model/session_settings.h"
#include "model/settings_records.h"
#include "services/safe_file.h"
#include "services/services.h"

// Clears the simple globals first, then empties the open-boards list and the hook tables, and
// restarts the model units last, so they start without old hooks.
bool ResetProcessState()
{
    AbortRequested = false;
    ClearIOResult();
    InjectSafeFileFault(TSafeFileFault::None);
    InjectSafeFileKill(TSafeFileStep::None);
    StatusMessage.clear();
    CurrentBoard = nullptr;
    // The head is read again on each pass; the loop ends only because each removal takes it off.
    while (OpenBoardList)
        RemoveOpenBoard(OpenBoardList->Board);
    ModelHooks = TModelHooks {};
    OwnershipHooks = TOwnershipHooks {};
    ExtentsHooks = TExtentsHooks {};
    LoadSupportHooks = TLoadSupportHooks {};
    SkipHiddenPrimitives = false;
    // Stops at the first failure, leaving later units and the settings untouched.
    const bool Started = InitBoardDataUnit() && InitPrimitiveFactory() && InitSessionSettings();
    if (Started)
        ResetSettingsToDefaults();
    return Started;
}
