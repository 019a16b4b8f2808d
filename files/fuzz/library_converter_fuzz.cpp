// libFuzzer target of the old-library converters: the input is an old library, converted by the
// converter its first byte picks, and the converted library opened and every pattern read.
#include "files/component_library.h"
#include "files/library_converters.h"
#include "model/board.h"
#include "model/factory.h"
#include "model/session_settings.h"
#include "model/settings_records.h"
#include "services/services.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::string ScratchName, ConvertedName;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitBoardDataUnit();
    InitPrimitiveFactory();
    InitSessionSettings();
    ResetSettingsToDefaults();
    // A folder of its own: the converter's scratch file goes beside the converted library.
    const std::string Dir = "/tmp/kdx_converter_fuzz_" + std::to_string(::getpid());
    ::mkdir(Dir.c_str(), 0700);
    ScratchName = Dir + "/OLD.LIB";
    ConvertedName = Dir + "/NEW.LIB";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    if (Size == 0)
        return 0;
    if (std::FILE* F = std::fopen(ScratchName.c_str(), "wb")) {
        std::fwrite(Data + 1, 1, Size - 1, F);
        std::fclose(F);
    }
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
