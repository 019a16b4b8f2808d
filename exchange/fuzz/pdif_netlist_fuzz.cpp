// libFuzzer target of the PDIF reader with its netlist converted: the input is one PDIF board file, read
// into a fresh board with "Yes" to the question whether its nets are traced through the copper.
#include "model/fuzz_support.h"

#include "exchange/pdif/pdif_import.h"

#include <string_view>

namespace {

int AnswerYes(const std::string&, const std::string&, TMessageBoxStyle Style)
{
    return Style == mb_YesNoQuestion ? id_Yes : id_Ok;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzModel();
    TServiceHooks Hooks;
    Hooks.RunMessageBox = AnswerYes;
    InstallServiceHooks(Hooks);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    ReadIntoFreshBoard(Data, Size, [](std::string_view Text) {
        if (IsPdifText(Text))
            ImportPdifText(Text);
    });
    return 0;
}
