// Route All and the maze-only run.
#include "autoroute/route_all.h"

#include "autoroute/pass_driver.h"
#include "model/board.h"
#include "model/undo_journal.h"
#include "services/confirmations.h"
#include "services/file_helpers.h"
#include "services/texts.h"

std::string ProposeRouteResultsName(const std::string& BoardTitle)
{
    return PrefixFileName(BoardTitle, "R");
}

void RouteAll()
{
    std::string Name = ProposeRouteResultsName(GetBoardTitle());
    if (!PromptRouterResultsFile(Name))
        return;
    // Asked only when there is something to lose. Both prompts come before the first change made
    // here, so refusing either keeps the undo lists and the stored output name.
    if ((!IsUndoListEmpty() || !IsRedoListEmpty()) && !ConfirmRouterClearsUndo())
        return;
    ClearUndoList();
    ClearRedoList();
    GetRouterSetup()->OutputFileName = Name;
    SetBoardBusy();
    ClearRouteScope();
    RunAutorouterPasses();
    ClearBoardBusy();
}

void RouteMazeOnly()
{
    // No results file is asked for here, so OutputFileName keeps its earlier value.
    ClearUndoList();
    ClearRedoList();
    SetBoardBusy();
    ClearRouteScope();
    RunMazePassAlone();
    ClearBoardBusy();
}
