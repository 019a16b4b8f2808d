// libFuzzer target of the old-library converters: the input is an old library, converted by the
// converter its first byte picks, and the converted library opened and every pattern read.
#include "files/component_library.h"
#include "files/library_converters.h"
#include "model/fuzz_support.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::string Dir, ScratchName, ConvertedName;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzModel();
    // A folder of its own: the converter's scratch file goes beside the converted library.
    Dir = FuzzScratchName("converter_fuzz", "");
    ::mkdir(Dir.c_str(), 0700);
    // Every input's files are removed after it; the folder goes when the run ends (each job of a forked
    // run is a process of its own).
    std::atexit([] { ::rmdir(Dir.c_str()); });
    ScratchName = Dir + "/OLD.LIB";
    ConvertedName = Dir + "/NEW.LIB";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    if (Size == 0)
        return 0;
    WriteFuzzScratch(ScratchName, Data + 1, Size - 1);
    AbortRequested = false;
    ClearIOResult();
    const bool Converted = (Data[0] & 1) ? ConvertPcb4Library(ScratchName, ConvertedName)
                                         : ConvertVersion10Library(ScratchName, ConvertedName);
    AbortRequested = false;
    ClearIOResult();
    if (Converted) {
        if (TComponentLibrary* L = OpenComponentLibrary(ConvertedName)) {
            for (int Slot = 1; Slot <= L->Capacity; ++Slot) {
                TLibraryIndexEntry E = GetLibraryEntry(L, Slot);
                if (!IsLibrarySlotUsed(E))
                    continue;
                TLibraryPatternLists Lists;
                if (ReadLibraryComponent(
                        L, Lists.Vias, Lists.Pads, Lists.Tracks, Lists.Fills, Lists.Arcs, Lists.Strings, E.Name))
                    FreeLibraryPatternLists(Lists);
            }
        }
        CloseAllComponentLibraries();
    }
    std::remove(ScratchName.c_str());
    std::remove(ConvertedName.c_str());
    AbortRequested = false;
    ClearIOResult();
    return 0;
}
