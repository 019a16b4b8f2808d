// libFuzzer target of the routes import: the input is a routes file, read into a fresh board, whose
// design file is then written from what was read.
#include "extrouter/design_file.h"
#include "extrouter/routes_import.h"
#include "model/board.h"
#include "model/factory.h"
#include "model/session_settings.h"
#include "model/settings_records.h"
#include "model/undo_journal.h"
#include "services/services.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitBoardDataUnit();
    InitPrimitiveFactory();
    InitSessionSettings();
    ResetSettingsToDefaults();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    TBoard* Board = NewBoard();
    if (!Board)
        return 0;
    AbortRequested = false;
    BeginUndoGroup("Import Routes");
    ImportShapeBasedRoutesText(std::string_view(reinterpret_cast<const char*>(Data), Size));
    AbortRequested = false;
    BuildDesignFile();
    DisposeBoard(Board);
    CurrentBoard = nullptr;
    AbortRequested = false;
    ClearIOResult();
    return 0;
}
