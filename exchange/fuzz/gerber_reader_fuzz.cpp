// libFuzzer target of the Gerber reader: the input is one photoplot file, read onto layer 1 of a fresh
// board.
#include "exchange/gerber/gerber_import.h"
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
    BeginUndoGroup("Import Gerber");
    TGerberImport Import = BeginGerberImport();
    ReadGerberText(Import, std::string_view(reinterpret_cast<const char*>(Data), Size), 1);
    DisposeBoard(Board);
    CurrentBoard = nullptr;
    return 0;
}
