// libFuzzer target of the settings-file reader: the input is the text of a KDX.INI, read without a
// frame (the open-boards list is parsed, nothing is opened) after the model has been started afresh.
#include "model/fuzz_support.h"
#include "shell/settings_file.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzModel();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    if (!ResetProcessState())
        return 0;
    ClearIOResult();
    ReadSettingsText(std::string(reinterpret_cast<const char*>(Data), Size), nullptr);
    // What was read must write back out whole.
    (void)BuildSettingsText();
    AbortRequested = false;
    ClearIOResult();
    return 0;
}
