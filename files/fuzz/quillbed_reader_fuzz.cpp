// libFuzzer target of the earlier program's board format reader: the input is the whole file.
#include "files/load_validation.h"
#include "files/quillbed_board_format.h"
#include "model/board.h"
#include "model/factory.h"
#include "model/session_settings.h"
#include "model/settings_records.h"
#include "services/services.h"

#include <cstddef>
#include <cstdint>
#include <string>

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
    ClearIOResult();
    ReadQuillbedBytes(std::string(reinterpret_cast<const char*>(Data), Size));
    DiscardReadRepairs();
    DisposeBoard(Board);
    CurrentBoard = nullptr;
    AbortRequested = false;
    ClearIOResult();
    return 0;
}
