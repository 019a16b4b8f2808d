// libFuzzer target of the earlier program's board format reader: the input is the whole file.
#include "files/load_validation.h"
#include "files/quillbed_board_format.h"
#include "model/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzModel();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    ReadIntoFreshBoard(Data, Size, [](std::string_view Bytes) {
        ReadQuillbedBytes(std::string(Bytes));
        DiscardReadRepairs();
    });
    return 0;
}
