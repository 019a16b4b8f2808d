// libFuzzer target of the netlist compare: the input is two netlist files, split at the first NUL byte
// (all of it the first file when there is none), compared into a report.
#include "model/fuzz_support.h"
#include "netlist/netlist_compare.h"

#include <cstring>

namespace {
std::string FirstName, SecondName, ReportName;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzModel();
    FirstName = FuzzScratchName("compare_first", ".NET");
    SecondName = FuzzScratchName("compare_second", ".NET");
    ReportName = FuzzScratchName("compare", ".REP");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const auto* Split = static_cast<const std::uint8_t*>(std::memchr(Data, 0, Size));
    const std::size_t FirstSize = Split ? static_cast<std::size_t>(Split - Data) : Size;
    WriteFuzzScratch(FirstName, Data, FirstSize);
    WriteFuzzScratch(SecondName, Data + FirstSize + (Split ? 1 : 0), Size - FirstSize - (Split ? 1 : 0));
    ClearIOResult();
    CompareNetlists(FirstName, SecondName, ReportName);
    for (const std::string* Name : { &FirstName, &SecondName, &ReportName })
        std::remove(Name->c_str());
    AbortRequested = false;
    ClearIOResult();
    return 0;
}
