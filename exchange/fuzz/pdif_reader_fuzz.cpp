// libFuzzer target of the PDIF reader: the input is one PDIF board file, read into a fresh board.
#include "model/fuzz_support.h"

#include "exchange/pdif/pdif_import.h"

#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzModel();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    ReadIntoFreshBoard(Data, Size, [](std::string_view Text) { ImportPdifText(Text); });
    return 0;
}
