// libFuzzer target of the engineering-change file: the input is run against a fresh small board in one
// undo group, which is undone again before the board is thrown away.
#include "model/fuzz_support.h"
#include "model/undo_journal.h"
#include "netlist/eco_run.h"

#include <algorithm>
#include <sstream>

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
        const std::string Text(Input);
        std::istringstream In(Text);
        BeginUndoGroup("Run ECO");
        RunEcoRecords(In, static_cast<std::int32_t>(std::count(Text.begin(), Text.end(), '\n') + 1));
    });
    return 0;
}
