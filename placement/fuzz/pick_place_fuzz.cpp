// libFuzzer target of the pick-and-place file: the input is read as the file and placed onto a fresh
// small board in one undo group.
#include "model/fuzz_support.h"
#include "placement/pick_place_file.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzModel();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    ReadIntoFreshBoard(Data, Size, [](std::string_view Input) {
        AddFuzzPart("U1", "DIP8", { "1", "2", "14" });
        AddFuzzPart("R10", "AXIAL400", { "1", "2" });
        AddFuzzPart("C1", "RAD", {});
        PlaceFromList(ParsePickPlaceText(Input));
    });
    return 0;
}
