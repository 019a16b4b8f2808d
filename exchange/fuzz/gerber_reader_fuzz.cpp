// libFuzzer target of the Gerber reader: the input is one photoplot file, read onto layer 1 of a fresh
// board.
#include "model/fuzz_support.h"

#include "exchange/gerber/gerber_import.h"
#include "model/undo_journal.h"

#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzModel();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    ReadIntoFreshBoard(Data, Size, [](std::string_view Text) {
        BeginUndoGroup("Import Gerber");
        TGerberImport Import = BeginGerberImport();
        ReadGerberText(Import, Text, 1);
    });
    return 0;
}
