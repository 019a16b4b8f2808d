// libFuzzer target of the netlist reader: the input is read as a netlist file and loaded onto a small
// board, whose components stay (no library is open) and whose nets each load replaces.
#include "model/board.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/session_settings.h"
#include "model/settings_records.h"
#include "netlist/netlist_load.h"
#include "services/services.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void AddPart(const std::string& Designator, const std::string& Pattern, std::initializer_list<const char*> Pins)
{
    TComponent* C = AddComponent(TComponent {});
    C->Pattern = Pattern;
    TStringPrim S;
    S.Text = Designator;
    C->DesignatorString = NewString(S);
    C->CommentString = NewString(TStringPrim {});
    TCoord X = 0;
    for (const char* Pin : Pins) {
        TPad P;
        P.Designator = Pin;
        P.X = X += 100'000;
        InsertComponentPad(NewPad(P), C);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitBoardDataUnit();
    InitPrimitiveFactory();
    InitSessionSettings();
    ResetSettingsToDefaults();
    NewBoard();
    AddPart("U1", "DIP8", { "1", "2", "14" });
    AddPart("R10", "AXIAL400", { "1", "2" });
    AddPart("CONNECTOR", "HDR", { "A1" });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const std::string Text(reinterpret_cast<const char*>(Data), Size);
    TStagedNetlist Netlist;
    std::string Error;
    if (ParseNetlistText(Text, Netlist, Error))
        ApplyStagedNetlist(Netlist, "fuzz.net");
    AbortRequested = false;
    return 0;
}
