// libFuzzer target of the pad-types file: the input is loaded as the list, its current entry applied,
// and the list saved and loaded again.
#include "files/pad_types.h"
#include "model/fuzz_support.h"

namespace {
std::string ScratchName, SavedName;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzModel();
    ScratchName = FuzzScratchName("pad_types_fuzz", ".PAD");
    SavedName = FuzzScratchName("pad_types_fuzz", "_saved.PAD");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    WriteFuzzScratch(ScratchName, Data, Size);
    AbortRequested = false;
    ClearIOResult();
    ClearPadTypes();
    LoadPadTypeFile(ScratchName);
    ApplyCurrentPadType();
    AbortRequested = false;
    ClearIOResult();
    if (!NoPadTypes()) {
        SavePadTypeFile(SavedName);
        ClearIOResult();
        LoadPadTypeFile(SavedName);
    }
    ClearPadTypes();
    std::remove(ScratchName.c_str());
    std::remove(SavedName.c_str());
    AbortRequested = false;
    ClearIOResult();
    return 0;
}
