// libFuzzer target of the cross-reference reader and the node-text resolution: the input is read as a
// cross-reference file, then each of its lines is looked up and resolved as a node text on a small board.
#include "model/fuzz_support.h"
#include "netlist/cross_reference.h"
#include "netlist/designator_index.h"

namespace {

void AddPart(const std::string& Designator, const std::string& Pin)
{
    TComponent* C = AddComponent(TComponent {});
    TStringPrim S;
    S.Text = Designator;
    C->DesignatorString = NewString(S);
    TPad P;
    P.Designator = Pin;
    InsertComponentPad(NewPad(P), C);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzModel();
    NewBoard();
    AddPart("U1", "14");
    AddPart("R10", "1");
    AddPart("CONNECTOR", "A1");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const std::string Text(reinterpret_cast<const char*>(Data), Size);
    LoadCrossReferenceText(Text);
    BuildDesignatorIndex();
    std::size_t Start = 0;
    while (Start <= Text.size()) {
        std::size_t End = Text.find('\n', Start);
        if (End == std::string::npos)
            End = Text.size();
        std::string Line = Text.substr(Start, End - Start);
        std::string Name = Line;
        LookupCrossReference(Name);
        std::string Designator, Pin;
        TComponent* Comp = nullptr;
        TPad* Pad = nullptr;
        ResolveNodeText(Line, Designator, Pin, Comp, Pad);
        Start = End + 1;
    }
    FreeDesignatorIndex();
    FreeCrossReference();
    AbortRequested = false;
    return 0;
}
