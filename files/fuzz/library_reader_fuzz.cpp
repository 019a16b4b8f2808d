// libFuzzer target of the component library reader: the input is a library file, opened, listed and
// every pattern read.
#include "files/component_library.h"
#include "model/board.h"
#include "model/factory.h"
#include "model/session_settings.h"
#include "model/settings_records.h"
#include "services/name_lists.h"
#include "services/services.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {
std::string ScratchName;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitBoardDataUnit();
    InitPrimitiveFactory();
    InitSessionSettings();
    ResetSettingsToDefaults();
    ScratchName = "/tmp/kdx_library_fuzz_" + std::to_string(::getpid()) + ".LIB";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    if (std::FILE* F = std::fopen(ScratchName.c_str(), "wb")) {
        std::fwrite(Data, 1, Size, F);
        std::fclose(F);
    }
    AbortRequested = false;
    ClearIOResult();
    if (TComponentLibrary* L = OpenComponentLibrary(ScratchName)) {
        for (int Slot = 1; Slot <= L->Capacity; ++Slot) {
            TLibraryIndexEntry E = GetLibraryEntry(L, Slot);
            if (!IsLibrarySlotUsed(E))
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
