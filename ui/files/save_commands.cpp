// The save commands. The board's modified flags and the ECO log's "saved as" change only after the file
// was written: a failed save leaves the board marked as changed.
#include "ui/files/save_commands.h"

#include "edit/edit_services.h"
#include "files/component_library.h"
#include "files/file_services.h"
#include "model/board.h"
#include "model/open_boards.h"
#include "netlist/eco_log.h"
#include "services/file_helpers.h"
#include "services/services.h"

namespace {

void ClearStatusPanes()
{
    ClearStatusMessage();
    UpdateStatusLine();
}

// A pattern opened from a library for editing goes back into its library or nowhere: its title names
// the library, and a board file written under it would replace the board beside the library.
bool IsLibraryPatternBoard()
{
    std::string LibraryFileName, Name;
    return SplitLibraryBoardTitle(GetBoardTitle(), LibraryFileName, Name);
}

} // namespace

bool SaveBoard()
{
    if (!CurrentBoard)
        return false;
    // A failed write into the library has said why; the board stays modified.
    if (IsLibraryPatternBoard())
        return SaveLibraryComponentIfEditing();
    if (!IsBoardNamed())
        return SaveBoardAs(true) && !AbortRequested;
    const std::string Title = GetBoardTitle();
    const bool Saved = SaveBoardFile(Title, bsf_Binary);
    if (Saved) {
        LogEcoFileClosed(Title);
        ClearBoardModified();
    }
    ClearStatusPanes();
    return Saved;
}

bool SaveBoardAs(bool KeepName)
{
    TBoard* Board = CurrentBoard;
    if (!Board)
        return false;
    // A pattern edited as a board goes back into its library.
    if (SaveLibraryComponentIfEditing())
        return true;
    std::string Name = SetFileExtension(GetBoardTitle(), "pcb");
    std::uint8_t Format = bsf_Binary;
    if (!PromptSavePcbFile(Name, Format))
        return false;
    CurrentBoard = Board;
    // A board named for the first time keeps its ECO log from now on, beside its file; the file saved
    // names it already, so a save with no edit between writes the same file again.
    const bool NamesEcoLog = KeepName && GetEcoFileName().empty();
    if (NamesEcoLog)
        SetEcoFileName(SetFileExtension(GetPathNameAndExt(Name), "ECO"));
    const bool Saved = SaveBoardFile(Name, Format);
    if (!Saved && NamesEcoLog)
        SetEcoFileName("");
    if (Saved) {
        // A log named just now has nothing before it to close.
        if (!NamesEcoLog)
            LogEcoFileClosed(Name);
        if (KeepName) {
            SetBoardTitle(Name);
            ClearBoardModified();
            MarkBoardNamed();
        }
        ClearUndoList();
        ClearRedoList();
    }
    ClearStatusPanes();
    return true;
}

void SaveCommand()
{
    SaveBoard();
}

void SaveAllCommand()
{
    TBoard* Previous = CurrentBoard;
    ForEachOpenBoard([](TBoard* Board) {
        CurrentBoard = Board;
        if (IsLibraryPatternBoard()) {
            SaveLibraryComponentIfEditing();
            return;
        }
        const std::string Title = GetBoardTitle();
        if (!Title.empty() && SaveBoardFile(Title, bsf_Binary))
            ClearBoardModified();
    });
    CurrentBoard = Previous;
    ClearStatusPanes();
}

void SaveAsCommand()
{
    SaveBoardAs(true);
}

void SaveCopyAsCommand()
{
    SaveBoardAs(false);
}
