// libFuzzer target of the PCB 3.12 (integer-headed) board reader: the input is the whole file.
#include "files/load_validation.h"
#include "files/pcb312_board_reader.h"
#include "model/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzModel();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    ReadIntoFreshBoard(Data, Size, [](std::string_view Bytes) {
        ReadPcb312Bytes(std::string(Bytes));
        DiscardReadRepairs();
    });
    return 0;
}
