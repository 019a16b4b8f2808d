// libFuzzer target of the Binary 1.0 board reader: the first byte picks the variant ("PCB FILE 7" or
// "PCB FILE 8"), the rest is the file.
#include "files/binary10_board_reader.h"
#include "files/load_validation.h"
#include "model/board.h"
#include "model/factory.h"
#include "model/process_state.h"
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
    const int Variant = 1 + Data[0] % 2;
    TBoard* Board = NewBoard();
    if (!Board)
        return 0;
    AbortRequested = false;
    ClearIOResult();
    bool ViewRestored = false;
    ReadBinary10Bytes(std::string_view(reinterpret_cast<const char*>(Data + 1), Size - 1), Variant, ViewRestored);
    DiscardReadRepairs();
    DisposeBoard(Board);
    CurrentBoard = nullptr;
    AbortRequested = false;
    ClearIOResult();
    return 0;
}
