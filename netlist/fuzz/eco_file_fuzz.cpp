// libFuzzer target of the engineering-change file: the input is run against a fresh small board in one
// undo group, which is undone again before the board is thrown away.
#include "model/board.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/session_settings.h"
#include "model/settings_records.h"
#include "model/undo_journal.h"
#include "netlist/eco_run.h"
#include "services/services.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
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
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    TBoard* Board = NewBoard();
    if (!Board)
        return 0;
    AddPart("U1", "DIP8", { "1", "2", "14" });
    AddPart("R10", "AXIAL400", { "1", "2" });
    AbortRequested = false;
    const std::string Text(reinterpret_cast<const char*>(Data), Size);
    std::istringstream In(Text);
    BeginUndoGroup("Run ECO");
    RunEcoRecords(In, static_cast<std::int32_t>(std::count(Text.begin(), Text.end(), '\n') + 1));
    DisposeBoard(Board);
    CurrentBoard = nullptr;
    AbortRequested = false;
    ClearIOResult();
    return 0;
}
