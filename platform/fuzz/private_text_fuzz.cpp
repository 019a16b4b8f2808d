// libFuzzer target of the cross-probe scratch file another program writes: the input is written to a
// private file and read back as the probe receivers read it, three lines of at most 80 characters.
#include "platform/cross_app_messages.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
std::string ScratchName;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* Dir = std::getenv("TMPDIR");
    ScratchName = std::string(Dir && *Dir ? Dir : "/tmp") + "/kdx-private-text-" + std::to_string(getpid()) + ".$$$";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    if (std::FILE* F = std::fopen(ScratchName.c_str(), "wb")) {
        std::fwrite(Data, 1, Size, F);
        std::fclose(F);
    }
    std::vector<std::string> Lines;
    if (ReadPrivateTextLines(ScratchName, 3, 80, Lines)
        && (Lines.size() > 3 || (!Lines.empty() && Lines[0].size() > 80)))
        __builtin_trap();
    std::remove(ScratchName.c_str());
    return 0;
}
