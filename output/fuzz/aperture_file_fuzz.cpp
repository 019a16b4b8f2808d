// libFuzzer target of the aperture file: the input is an aperture file, loaded into the table, looked up
// in by every aperture's own size, embedded into a photoplot in both units, saved and loaded again.
#include "model/fuzz_support.h"
#include "output/gerber/aperture_table.h"

namespace {
std::string ScratchName, SavedName;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzModel();
    ScratchName = FuzzScratchName("aperture_fuzz", ".APT");
    SavedName = FuzzScratchName("aperture_fuzz", "_saved.APT");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    WriteFuzzScratch(ScratchName, Data, Size);
    RunOnFreshBoard([] {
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
    });
    std::remove(ScratchName.c_str());
    std::remove(SavedName.c_str());
    return 0;
}
