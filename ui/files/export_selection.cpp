// The Export Selection command: the selection is written as a text board file through the text writer.
#include "ui/files/export_selection.h"

#include "files/text_board_writer.h"
#include "model/board.h"
#include "model/extents.h"
#include "services/confirmations.h"
#include "services/services.h"
#include "services/texts.h"
#include "uikit/command_dispatch.h"

#include <string>

void ExportSelectionCommand()
{
    if (!CurrentBoard)
        return;
    TCoord X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    if (!GetSelectionExtents(X1, Y1, X2, Y2)) {
        ShowNothingSelectedError();
        return;
    }
    TBoard* Board = CurrentBoard;
    std::string Name = "*.PCB";
    if (!PromptExportSelectionFile(Name))
        return;
    CurrentBoard = Board;
    WriteTextSelectionFile(Name);
    AbortRequested = false;
}

void RegisterExportSelectionCommand()
{
    SetCommandHandler(47, [](TMainFrame*) { ExportSelectionCommand(); });
}
