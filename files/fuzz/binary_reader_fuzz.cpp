// libFuzzer target of the binary board reader: the first byte picks the version, the rest is the file.
#include "files/binary_board_reader.h"
#include "files/binary_format.h"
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
    const int Version = Data[0] % BinaryVersionCount;
    ReadIntoFreshBoard(Data + 1, Size - 1, [Version](std::string_view Bytes) {
        bool ViewRestored = false;
        ReadBinaryBoardBytes(Bytes, Version, "FUZZ.PCB", ViewRestored);
    });
    return 0;
}
