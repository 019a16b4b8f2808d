// libFuzzer target of the pad-types file: the input is loaded as the list, its current entry applied,
// and the list saved and loaded again.
#include "files/pad_types.h"
#include "model/board.h"
#include "model/factory.h"
#include "model/session_settings.h"
#include "model/settings_records.h"
#include "services/services.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {
std::string ScratchName, SavedName;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitBoardDataUnit();
    InitPrimitiveFactory();
    InitSessionSettings();
    ResetSettingsToDefaults();
    ScratchName = "/tmp/kdx_pad_types_fuzz_" + std::to_string(::getpid()) + ".PAD";
    SavedName = "/tmp/kdx_pad_types_fuzz_" + std::to_string(::getpid()) + "_saved.PAD";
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
