// libFuzzer target of the DXF reader: the input is the drawing, read into a fresh board.
#include "model/fuzz_support.h"

#include "exchange/dxf/dxf_import.h"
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
        BeginUndoGroup("Import DXF");
        ReadDxfText(Text);
    });
    return 0;
}
