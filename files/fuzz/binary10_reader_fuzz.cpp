// libFuzzer target of the Binary 1.0 board reader: the first byte picks the variant ("PCB FILE 7" or
// "PCB FILE 8"), the rest is the file.
#include "files/binary10_board_reader.h"
#include "files/load_validation.h"
#include "model/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzModel();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    if (Size < 1)
        return 0;
    const int Variant = 1 + Data[0] % 2;
    ReadIntoFreshBoard(Data + 1, Size - 1, [Variant](std::string_view Bytes) {
        bool ViewRestored = false;
        ReadBinary10Bytes(Bytes, Variant, ViewRestored);
        DiscardReadRepairs();
    });
    return 0;
}
