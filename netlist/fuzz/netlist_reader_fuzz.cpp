// libFuzzer target of the netlist reader: the input is read as a netlist file and loaded onto a small
// board, whose components stay (no library is open) and whose nets each load replaces.
#include "model/fuzz_support.h"
#include "netlist/netlist_load.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzModel();
    NewBoard();
    AddFuzzPart("U1", "DIP8", { "1", "2", "14" });
    AddFuzzPart("R10", "AXIAL400", { "1", "2" });
    AddFuzzPart("CONNECTOR", "HDR", { "A1" });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const std::string Text(reinterpret_cast<const char*>(Data), Size);
    TStagedNetlist Netlist;
    std::string Error;
    if (ParseNetlistText(Text, Netlist, Error))
        ApplyStagedNetlist(Netlist, "fuzz.net");
    AbortRequested = false;
    return 0;
}
