// libFuzzer target of the PDIF reader: the input is one PDIF board file, read into a fresh board.
#include "exchange/pdif/pdif_import.h"
#include "model/board.h"
#include "model/factory.h"
#include "model/session_settings.h"
#include "model/settings_records.h"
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
    ImportPdifText(std::string_view(reinterpret_cast<const char*>(Data), Size));
    DisposeBoard(Board);
    CurrentBoard = nullptr;
    return 0;
}
