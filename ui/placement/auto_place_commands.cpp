// Auto Place and the placement window's menu commands.
#include "ui/placement/auto_place_commands.h"

#include "model/board.h"
#include "model/edit_transform.h"
#include "model/settings_records.h"
#include "placement/cluster_placer.h"
#include "placement/global_placement_run.h"
#include "platform/mdi.h"
#include "resources/command_ids.h"
#include "services/date_time.h"
#include "services/services.h"
#include "services/texts.h"
#include "ui/placement/auto_place_dialog.h"
#include "ui/placement/auto_place_window.h"
#include "uikit/command_dispatch.h"
#include "uikit/dialog_base.h"
#include "uikit/frame_access.h"

namespace {

// Starts a placement run on the current board and passes the placement menu's commands to the
// active placement window. RunAutoPlace branches on the board's setup: global placement asks for a
// results file and opens a window that anneals on its own later, while local placement runs within
// the call. RegisterAutoPlaceCommands connects both the run and the window commands to their
// numbers.
MdiClient* FrameClient()
{
    auto* Frame = dynamic_cast<FrameWindow*>(MainFrameWindow());
    return Frame ? Frame->ClientWindow() : nullptr;
}

// Takes a pointer to a window method, so one test of ActivePlacementWindow serves the whole menu;
// with no active window the command does nothing.
void OnActiveWindow(void (TAutoPlaceWindow::*Command)())
{
    if (ActivePlacementWindow)
        (ActivePlacementWindow->*Command)();
}

void OpenPlacementWindow(double Dx, double Dy, const std::string& ResultsName)
{
    MdiClient* Client = FrameClient();
    if (!Client || !CurrentBoard)
        return;
    TBoard* Board = CurrentBoard;
    auto* W = new TAutoPlaceWindow(
        Client, "Auto-Place : " + GetBoardTitle(), Board, Dx, Dy, static_cast<std::uint32_t>(ClockNow()));
    if (!W->Create())
        return;
    // The results name has to be in place before the posted start command is handled. Posting lets
    // this call return before the annealing begins.
    W->Run.ResultsFileName = ResultsName;
    PostMessage(W->Handle(), WM_COMMAND, static_cast<WParam>(StartAnnealerCommand));
    SetBoardPlacing();
}

} // namespace

void RunAutoPlace()
{
    if (!CurrentBoard)
        return;
    double Dx = 0.0, Dy = 0.0;
    // Once this succeeds, each path below reaches RestoreBoardAlignment with the same Dx and Dy, a
    // cancelled file prompt included. A new early return after this point would skip that step.
    if (!BeginAutoPlace(Dx, Dy))
        return;
    if (GetPlacementSetup()->UseGlobalPlacement) {
        std::string Name = DefaultPlaceResultsName(GetBoardTitle());
        if (PromptPlaceResultsFile(Name)) {
            BeginBusyCursor();
            // Comes before the window opens, because creating the window already starts the run on
            // the board.
            PrepareGlobalGroups();
            OpenPlacementWindow(Dx, Dy, Name);
            EndBusyCursor();
        }
    } else {
        BeginBusyCursor();
        RunLocalPlacement();
        EndBusyCursor();
    }
    // In the global case the annealing is still only posted at this point; the window has received
    // its own Dx and Dy.
    RestoreBoardAlignment(Dx, Dy);
}

void RegisterAutoPlaceCommands()
{
    SetCommandHandler(
        AutoPlaceDialogCommand, [](TMainFrame*) { RunModalDialog(new TAutoPlaceDialog(MainFrameWindow())); });
    SetCommandHandler(RunAutoPlaceCommand, [](TMainFrame*) { RunAutoPlace(); });
    SetCommandHandler(OptimizePlacementCommand, [](TMainFrame*) { OnActiveWindow(&TAutoPlaceWindow::Optimize); });
    SetCommandHandler(ClosePlacementCommand, [](TMainFrame*) { OnActiveWindow(&TAutoPlaceWindow::AskClose); });
    SetCommandHandler(
        ToggleComponentBoxesCommand, [](TMainFrame*) { OnActiveWindow(&TAutoPlaceWindow::ToggleComponents); });
    SetCommandHandler(RepaintPlacementCommand, [](TMainFrame*) { OnActiveWindow(&TAutoPlaceWindow::Repaint); });
    SetCommandHandler(ToggleKeepOutsCommand, [](TMainFrame*) { OnActiveWindow(&TAutoPlaceWindow::ToggleKeepOuts); });
    SetCommandHandler(ToggleRatsNestCommand, [](TMainFrame*) { OnActiveWindow(&TAutoPlaceWindow::ToggleRatsNest); });
    SetCommandHandler(
        ToggleStatisticsCommand, [](TMainFrame*) { OnActiveWindow(&TAutoPlaceWindow::ToggleStatistics); });
    SetCommandHandler(UpdatePcbCommand, [](TMainFrame*) { OnActiveWindow(&TAutoPlaceWindow::UpdatePcb); });
    // Calls the local placement directly, without the alignment steps of RunAutoPlace, and so
    // needs its own test for a board.
    SetCommandHandler(Cmd::RunLocalPlacement, [](TMainFrame*) {
        if (CurrentBoard)
            RunLocalPlacement();
    });
}
