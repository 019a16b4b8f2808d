// libFuzzer target of the component library reader: the input is a library file, opened, listed and
// every pattern read.
#include "files/component_library.h"
#include "model/fuzz_support.h"
#include "services/name_lists.h"

namespace {
std::string ScratchName;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzModel();
    ScratchName = FuzzScratchName("library_fuzz", ".LIB");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    WriteFuzzScratch(ScratchName, Data, Size);
    AbortRequested = false;
    ClearIOResult();
    if (TComponentLibrary* L = OpenComponentLibrary(ScratchName)) {
        for (int Slot = 1; Slot <= L->Capacity; ++Slot) {
            TLibraryIndexEntry E = GetLibraryEntry(L, Slot);
            // A name read by a person opens its first entry; later entries of the same name are never read.
            if (!IsLibrarySlotUsed(E) || FindLibraryEntry(L, E.Name) != Slot)
                continue;
            TLibraryPatternLists Lists;
            if (ReadLibraryComponent(
                    L, Lists.Vias, Lists.Pads, Lists.Tracks, Lists.Fills, Lists.Arcs, Lists.Strings, E.Name))
                FreeLibraryPatternLists(Lists);
        }
        ListLibraryComponents(L);
    }
    CloseAllComponentLibraries();
    std::remove(ScratchName.c_str());
    AbortRequested = false;
    ClearIOResult();
    return 0;
}
