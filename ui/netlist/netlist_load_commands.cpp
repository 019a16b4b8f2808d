// Netlist > Load, Export and Generate.
#include "ui/netlist/netlist_load_commands.h"

#include "files/component_instancing.h"
#include "files/component_library.h"
#include "model/board.h"
#include "model/redraw_hooks.h"
#include "model/session_settings.h"
#include "netlist/netlist_export.h"
#include "netlist/netlist_load.h"
#include "output/reports/report_format.h"
#include "platform/controls.h"
#include "services/file_helpers.h"
#include "services/services.h"
#include "services/texts.h"
#include "uikit/command_dispatch.h"
#include "uikit/frame_access.h"

#include <array>
#include <cstdint>

namespace {

// Loads a netlist into the board, and writes one out either from the board's own nets or traced
// from the copper. Loading passes through a chain of questions, each able to stop it, then reads
// the file and shows its results. The options dialog stores its choices in SessionSettings, which
// later decides on the status dialog and the report. The load obtains components through a hook
// that has to be installed at registration.
constexpr int NetlistLoadCommand = 207;
constexpr int NetlistExportCommand = 106;
constexpr int NetlistGenerateCommand = 178;
constexpr int MakeNetlistFinished = 213;
constexpr int ConfirmLoadText = 247;
constexpr int ReportFileNameCaption = 357;

// The order is that of the check boxes, whose ids count up from 101: the third entry,
// NetlistDeleteInvalidPrimitives, belongs to box 103. Pointers let the dialog both read and write
// the settings through one list.
std::array<std::uint8_t*, 5> OptionBytes()
{
    TSessionSettings* S = SessionSettings;
    return { &S->NetlistCheckPatterns, &S->NetlistDeleteUnconnectedComps, &S->NetlistDeleteInvalidPrimitives,
        &S->NetlistReportFile, &S->NetlistReportDialog };
}

// Returns null both when the pattern is not found and when the component can't be made. In the
// second case the pattern lists are already filled and are freed here; on success they are not.
TComponent* MakeFromOpenLibraries(const std::string& Pattern, const std::string& Designator, const std::string& Comment)
{
    TLibraryPatternLists Lists;
    if (!FindLibraryComponent(Lists.Vias, Lists.Pads, Lists.Tracks, Lists.Fills, Lists.Arcs, Lists.Strings, Pattern))
        return nullptr;
    TComponent* C = MakeLibraryComponent(Pattern, Designator, Comment, Lists);
    if (!C) {
        FreeLibraryPatternLists(Lists);
        return nullptr;
    }
    // A component made by a load also becomes the last placed object.
    LastPlacedObject = C;
    LastPlacedKind = PlacedComponentKind;
    return C;
}

} // namespace

TNetlistLoadDialog::TNetlistLoadDialog(Window* Parent)
    : TBaseDialog(Parent, "SETUP_NETLIST_LOAD")
{
}

void TNetlistLoadDialog::SetupWindow()
{
    TBaseDialog::SetupWindow();
    int Id = 101;
    for (std::uint8_t* Option : OptionBytes())
        CheckDlgButton(Handle(), Id++, *Option ? BST_CHECKED : BST_UNCHECKED);
}

// The settings change only here, so leaving the dialog without OK keeps the old ones. They are
// written before the base class handles OK.
void TNetlistLoadDialog::Ok(Message& Msg)
{
    int Id = 101;
    for (std::uint8_t* Option : OptionBytes())
        *Option = IsDlgButtonChecked(Handle(), Id++) == BST_CHECKED ? 1 : 0;
    TBaseDialog::Ok(Msg);
}

TNetlistStatusDialog::TNetlistStatusDialog(Window* Parent)
    : TBaseDialog(Parent, "INFO_NETS_LOADED")
{
}

void TNetlistStatusDialog::SetupWindow()
{
    TBaseDialog::SetupWindow();
    const TNetlistLoadCounters& C = NetlistLoadCounters;
    // Array order fixes the field ids: NetsLoaded stands fourth and so fills field 104.
    const std::array<std::int32_t, 7> Counts { C.ComponentsLoaded, C.MissingPatterns, C.ExistingComponents,
        C.NetsLoaded, C.MissingComponents, C.MissingPins, C.AlternativePatterns };
    int Id = 101;
    for (std::int32_t Count : Counts)
        SetDlgItemText(Handle(), Id++, std::to_string(Count));
}

void WriteNetlistLoadReport()
{
    std::string Name = ProposedReportName("REP");
    if (!PromptSaveFile(Name, "REP", ReportFileNameCaption))
        return;
    BeginBusyCursor();
    const bool Written = WriteNetlistLoadReportFile(Name);
    // The busy cursor ends before the result is tested, so that neither the error message nor the
    // viewer opens under it.
    EndBusyCursor();
    if (!Written) {
        ShowErrorText("The report could not be written:\n" + Name);
        return;
    }
    RunReportViewer(Name, false);
}

// The confirmation is asked only when the board already has nets. The options come after the file
// name and before the read, so the read runs with the choices just made.
void NetlistLoad()
{
    if (!CurrentBoard)
        return;
    if (GetBoardNetList() && MessageYesNo(ConfirmLoadText) != id_Yes)
        return;
    // The netlist usually sits beside its board, not in the folder the program was started in.
    std::string FileName = ResolveBesideFile("*.Net", GetBoardTitle());
    if (!PromptNetlistFile(FileName))
        return;
    if (RunModalDialog(new TNetlistLoadDialog(MainFrameWindow())) != IDOK)
        return;
    // The board is touched only once the whole file has been read.
    if (!ReadNetlistFile(FileName))
        return;
    // The counts are shown before the report is offered, and each depends on its own option.
    if (SessionSettings->NetlistReportDialog)
        RunModalDialog(new TNetlistStatusDialog(MainFrameWindow()));
    if (SessionSettings->NetlistReportFile)
        WriteNetlistLoadReport();
}

void NetlistExport()
{
    std::string Name = ProposedReportName("NET");
    if (!CurrentBoard || !PromptSaveNetlistFile(Name))
        return;
    BeginBusyCursor();
    const bool Written = WriteNetlistExportFile(Name);
    EndBusyCursor();
    UpdateStatusLine();
    if (!Written)
        ShowErrorText("The netlist could not be written:\n" + Name);
}

void NetlistGenerate()
{
    std::string Name = ProposedReportName("NET");
    if (!CurrentBoard || !PromptSaveNetlistFile(Name))
        return;
    const bool Made = GenerateNetlistFile(Name);
    UpdateStatusLine();
    // The window and status line are refreshed before the result is looked at, so a failed run
    // refreshes them too.
    CallRedrawHook(&TRedrawHooks::RefreshBoardWindow);
    if (!Made)
        return;
    Beep();
    ShowErrorById(MakeNetlistFinished);
    RunReportViewer(Name, false);
}

void RegisterNetlistLoadCommands()
{
    // Supplies the load with its source of library components before the command that needs it is
    // installed.
    TNetlistLoadHooks Hooks;
    Hooks.MakeLibraryComponent = MakeFromOpenLibraries;
    InstallNetlistLoadHooks(Hooks);
    SetCommandHandler(NetlistLoadCommand, [](TMainFrame*) { NetlistLoad(); });
    SetCommandHandler(NetlistExportCommand, [](TMainFrame*) { NetlistExport(); });
    SetCommandHandler(NetlistGenerateCommand, [](TMainFrame*) { NetlistGenerate(); });
}
