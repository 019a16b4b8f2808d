// libFuzzer target of the binary board reader: the first byte picks the version, the rest is the file.
#include "files/binary_board_reader.h"
#include "files/binary_format.h"
#include "model/board.h"
#include "model/factory.h"
#include "model/process_state.h"
#include "model/session_settings.h"
#include "model/settings_records.h"
#include "services/services.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ResetProcessState();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    if (Size < 1)
        return 0;
    const int Version = Data[0] % BinaryVersionCount;
    TBoard* Board = NewBoard();
    if (!Board)
        return 0;
    AbortRequested = false;
    ClearIOResult();
    bool ViewRestored = false;
    ReadBinaryBoardBytes(
        std::string_view(reinterpret_cast<const char*>(Data + 1), Size - 1), Version, "FUZZ.PCB", ViewRestored);
    DisposeBoard(Board);
    CurrentBoard = nullptr;
    AbortRequested = false;
    ClearIOResult();
    return 0;
}
