// libFuzzer target of the design-rule check's netlist reading: the input after its first byte is the
// netlist file, checked against a small board with a track between two pads, every check on; the
// first byte's bit 0 picks the spatial index and bit 1 the report file.
#include "model/board.h"
#include "model/extents.h"
#include "model/fuzz_support.h"
#include "model/settings_records.h"
#include "model/units.h"
#include "netlist/design_rule_check.h"

namespace {

std::string NetlistName, ReportName;

void AddBoard()
{
    AddFuzzPart("U1", "DIP8", { "1", "2", "14" });
    AddFuzzPart("R10", "AXIAL400", { "1", "2" });
    AddFuzzPart("R10", "AXIAL400", { "1" });
    for (TComponent* C = GetBoardComponentList(); C; C = static_cast<TComponent*>(C->Next)) {
        for (TPad* P = C->PadList; P; P = static_cast<TPad*>(P->Next)) {
            P->Layer = MultiLayer;
            P->TopXSize = P->TopYSize = P->MidXSize = P->MidYSize = P->BottomXSize = P->BottomYSize = MilToUnits(60);
            P->HoleSize = MilToUnits(30);
        }
        UpdateComponentExtents(C);
        C->Layer = TopLayer;
    }
    TTrack T;
    T.Layer = TopLayer;
    T.X1 = 100'000, T.X2 = 200'000, T.Width = MilToUnits(10);
    AddTrack(T);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzModel();
    NetlistName = FuzzScratchName("drc_netlist", ".NET");
    ReportName = FuzzScratchName("drc_netlist", ".DRC");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    if (Size < 1)
        return 0;
    const bool UseIndex = Data[0] & 1;
    const bool Report = (Data[0] & 2) != 0;
    WriteFuzzScratch(NetlistName, Data + 1, Size - 1);
    RunOnFreshBoard([&] {
        AddBoard();
        TDesignRules* R = GetDesignRules();
        R->GenerateReportFile = Report;
        R->GenerateMarkers = 1;
        R->CheckMissingComponents = R->CheckExtraUnnamedPins = R->CheckMissingPins = R->CheckExtraPins = 1;
        R->CheckSplitNets = R->CheckClearances = R->CheckExtraNets = R->CheckExtraComponents = 1;
        R->CheckPatterns = R->CheckComponentClearances = R->SplitNetDetails = R->CheckValues = 1;
        RunDesignRuleCheckOn(NetlistName, ReportName, UseIndex);
    });
    std::remove(NetlistName.c_str());
    std::remove(ReportName.c_str());
    return 0;
}
