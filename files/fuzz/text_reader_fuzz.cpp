// libFuzzer target of the text board reader: the first byte picks the version, the rest is the file.
#include "files/load_validation.h"
#include "files/text_board_format.h"
#include "files/text_board_reader.h"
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
    const int Version = Data[0] % TextVersionCount;
    ReadIntoFreshBoard(Data + 1, Size - 1, [Version](std::string_view Bytes) {
        bool ViewRestored = false;
        ReadTextBoardBytes(Bytes, Version, "FUZZ.PCB", ViewRestored);
        // The repairs of one input are not the next one's.
        DiscardReadRepairs();
    });
    return 0;
}
