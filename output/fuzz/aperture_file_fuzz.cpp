// libFuzzer target of the aperture file: the input is an aperture file, loaded into the table, looked up
// in by every aperture's own size, embedded into a photoplot in both units, saved and loaded again.
#include "model/board.h"
#include "model/factory.h"
#include "model/session_settings.h"
#include "model/settings_records.h"
#include "output/gerber/aperture_table.h"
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
    ScratchName = "/tmp/kdx_aperture_fuzz_" + std::to_string(::getpid()) + ".APT";
    SavedName = "/tmp/kdx_aperture_fuzz_" + std::to_string(::getpid()) + "_saved.APT";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    if (std::FILE* F = std::fopen(ScratchName.c_str(), "wb")) {
        std::fwrite(Data, 1, Size, F);
        std::fclose(F);
    }
    TBoard* Board = NewBoard();
    if (!Board)
        return 0;
    AbortRequested = false;
    ClearIOResult();
    ApertureSpaceWarned = false;
    LoadApertureFile(ScratchName);
    AbortRequested = false;
    for (const TAperture A : ApertureTable) {
        std::int32_t DCode = 0;
        TCoord X = A.XSize, Y = A.YSize;
        FindApertureWithinTolerance(
            DCode, X, Y, A.Shape, A.ReliefGap, A.ReliefWidth, A.ReliefEntries, A.Use, UnitsPerMil, UnitsPerMil);
    }
    for (const bool Imperial : { true, false }) {
        SetBoardImperialUnits(Imperial);
        EmbeddedApertureText();
    }
    if (SaveApertureFile(SavedName))
        LoadApertureFile(SavedName);
    ClearApertureTable();
    DisposeBoard(Board);
    CurrentBoard = nullptr;
    std::remove(ScratchName.c_str());
    std::remove(SavedName.c_str());
    AbortRequested = false;
    ClearIOResult();
    return 0;
}
