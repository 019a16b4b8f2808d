// libFuzzer target of the text board reader: the first byte picks the version, the rest is the file.
#include "files/load_validation.h"
#include "files/text_board_format.h"
#include "files/text_board_reader.h"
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
    if (Size < 1)
        return 0;
    const int Version = Data[0] % TextVersionCount;
    TBoard* Board = NewBoard();
    if (!Board)
        return 0;
    AbortRequested = false;
    ClearIOResult();
    bool ViewRestored = false;
    ReadTextBoardBytes(
        std::string_view(reinterpret_cast<const char*>(Data + 1), Size - 1), Version, "FUZZ.PCB", ViewRestored);
    // The repairs of one input are not the next one's.
    DiscardReadRepairs();
    DisposeBoard(Board);
    CurrentBoard = nullptr;
    AbortRequested = false;
    ClearIOResult();
    return 0;
}
