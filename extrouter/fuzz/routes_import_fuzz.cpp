// libFuzzer target of the routes import: the input is a routes file, read into a fresh board, whose
// design file is then written from what was read.
#include "extrouter/design_file.h"
#include "extrouter/routes_import.h"
#include "model/fuzz_support.h"
#include "model/undo_journal.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzModel();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    ReadIntoFreshBoard(Data, Size, [](std::string_view Text) {
        BeginUndoGroup("Import Routes");
        ImportShapeBasedRoutesText(Text);
        AbortRequested = false;
        BuildDesignFile();
    });
    return 0;
}
