// libFuzzer target of the Tango reader: the input is one Tango board file, read into a fresh board.
#include "model/fuzz_support.h"

#include "exchange/tango/tango_import.h"

#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzModel();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    ReadIntoFreshBoard(Data, Size, [](std::string_view Text) { ImportTangoText(Text); });
    return 0;
}
