// libFuzzer target of the step-list file: the input is a do list, read, written as a do script's text
// entry by entry, and written as a step list and read back.
#include "extrouter/commands/command_kinds.h"
#include "extrouter/do_list.h"
#include "services/services.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    ClearIOResult();
    std::istringstream File(std::string(reinterpret_cast<const char*>(Data), Size));
    TDoList List;
    ReadDoList(File, List);
    ClearIOResult();
    std::ostringstream Script;
    for (const TDoListEntry& Entry : List)
        WriteEntryDoText(Script, Entry);
    std::ostringstream Written;
    WriteDoList(Written, List);
    std::istringstream Again(Written.str());
    TDoList Back;
    ReadDoList(Again, Back);
    ResetCurrentSteps();
    ClearIOResult();
    return 0;
}
