// libFuzzer target of the PCB 3.12 (integer-headed) board reader: the input is the whole file.
#include "files/load_validation.h"
#include "files/pcb312_board_reader.h"
#include "model/board.h"
#include "model/factory.h"
#include "model/process_state.h"
#include "services/services.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ResetProcessState();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    TBoard* Board = NewBoard();
    if (!Board)
        return 0;
    AbortRequested = false;
    ClearIOResult();
    ReadPcb312Bytes(std::string(reinterpret_cast<const char*>(Data), Size));
    DiscardReadRepairs();
    DisposeBoard(Board);
    CurrentBoard = nullptr;
    AbortRequested = false;
    ClearIOResult();
    return 0;
}
