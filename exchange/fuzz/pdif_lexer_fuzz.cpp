// libFuzzer target of the PDIF lexer: the input is read with every kind of read in turn, chosen by
// the input's own bytes, until its end.
#include "exchange/pdif/pdif_lexer.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    TPdifLexer L(std::string_view(reinterpret_cast<const char*>(Data), Size));
    for (std::size_t Step = 0; !L.AtEnd() && Step < 4 * Size + 16; ++Step) {
        switch ((Size > 0 ? Data[Step % Size] : 0) % 9) {
        case 0:
            ReadPdifToken(L, PdifBlockDelims(), true);
            break;
        case 1:
            ReadPdifToken(L, PdifKeywordDelims(), true);
            break;
        case 2:
            ReadPdifString(L);
            break;
        case 3:
            ReadPdifInteger(L);
            break;
        case 4:
            ReadPdifReal(L);
            break;
        case 5:
            SkipPdifBlock(L);
            break;
        case 6:
            SkipToCloseBracket(L);
            break;
        case 7:
            SkipPdifLine(L);
            break;
        default:
            ReadPdifToken(L, PdifNonBlankDelims(), false);
            break;
        }
    }
    return 0;
}
