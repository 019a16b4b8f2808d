// The file commands and the dialog launchers of the frame.
#include "shell/file_commands.h"

#include "files/file_services.h"
#include "model/board.h"
#include "model/extents.h"
#include "model/open_boards.h"
#include "model/units.h"
#include "netlist/eco_log.h"
#include "netlist/netlist_export.h"
#include "platform/process.h"
#include "platform/system_info.h"
#include "platform/window.h"
#include "services/file_helpers.h"
#include "services/services.h"
#include "services/texts.h"
#include "shell/board_window.h"
#include "shell/main_frame.h"
#include "shell/open_boards_list.h"
#include "shell/pcb_application.h"
#include "ui/files/restore_backup.h"
#include "ui/files/save_commands.h"
#include "uikit/command_dispatch.h"
#include "uikit/service_routines.h"
#include "view/redraw.h"
#include "view/view_transform.h"
#include "view/zoom_pan.h"

#include <filesystem>
#include <system_error>

std::int16_t NewBoardCounter = 0;
bool PlaneOptionsCancelled = false;

namespace {

constexpr int CloseCommand = 107;
constexpr int MaximisedState = 1;
// The zoom a new, empty board opens at: the 0.10x of Zoom > Select.
constexpr double NewBoardPixelsPerMil = 0.1;

int RunningSchematicEditors()
{
    return CountProcessesNamed("DGM.EXE");
}
TInstanceCounter SchematicEditorCounter = RunningSchematicEditors;

// The ECO log file of a board: its name with the extension "ECO".
std::string EcoFileNameFor(const std::string& Name)
{
    std::string Base = Name;
    std::size_t Slash = Base.find_last_of('/');
    std::size_t Dot = Base.find_last_of('.');
    if (Dot != std::string::npos && (Slash == std::string::npos || Dot > Slash))
        Base.erase(Dot);
    return Base + ".ECO";
}

HWindow BoardWindowOf(TBoard* Board)
{
    return Board ? static_cast<HWindow>(Board->Window) : 0;
}

bool IsSameFile(const std::string& A, const std::string& B)
{
    if (A == B)
        return true;
    std::error_code Error;
    return std::filesystem::equivalent(A, B, Error) && !Error;
}

// The open board read from the file of that name, under whatever spelling it was opened.
TBoard* FindOpenBoardOfFile(const std::string& Name)
{
    TBoard* Found = nullptr;
    ForEachOpenBoard([&](TBoard* Board) {
        if (!Found && Board->Named && IsSameFile(Board->Title, Name))
            Found = Board;
    });
    return Found;
}

void MakeBoardCurrent(TBoard* Board)
{
    HWindow W = BoardWindowOf(Board);
    CurrentBoard = Board;
    if (!W)
        return;
    if (IsIconic(W))
        ShowWindow(W, SW_RESTORE);
    MdiActivate(MdiClientHandle, W);
    SetFocus(W);
}

} // namespace

void SetSchematicEditorCounter(TInstanceCounter Counter)
{
    SchematicEditorCounter = Counter ? Counter : RunningSchematicEditors;
}

void NewBoardCommand(TMainFrame* Frame)
{
    ++NewBoardCounter;
    std::string Title = "PCB_" + std::to_string(NewBoardCounter);
    auto* Window = new TBoardWindow(Frame, Title);
    if (!Window->Document || !Window->Create())
        return;
    CurrentBoard = Window->Document;
    SetBoardViewReady();
    ClearBoardModified();
    ClearBoardModifiedSinceBackup();
    // A new board has no file and so no ECO log (its title would put one in whatever directory the
    // program runs in); it gets one with its first file name.
    SetBoardTitle(Title);
    UpdateBoardExtents();
    SetBoardViewCenterX(MilToUnits(16'000));
    SetBoardViewCenterY(MilToUnits(16'000));
    SnapCursorToGrid();
    // The extents of an empty board are the whole coordinate range, where a via is smaller than a
    // pixel: it opens around the cursor at a zoom of the Zoom > Select list instead, where a board of
    // several inches fills the window and a via is a few pixels across.
    if (GetBoardExtentX1() == 0 && GetBoardExtentY1() == 0 && GetBoardExtentX2() == BoardLimit
        && GetBoardExtentY2() == BoardLimit) {
        SetBoardZoom(NewBoardPixelsPerMil / UnitsPerMil);
        CenterViewOnCursor();
        RefreshBoardWindow();
    } else {
        ZoomToBoardExtents();
    }
}

void OpenBoardWindow(int Mode, const std::string& FileName, int X, int Y, int W, int H, TCoord ViewX1, TCoord ViewY1,
    TCoord ViewX2, TCoord ViewY2, int WindowState, TMainFrame* Frame)
{
    // The name is kept whole: a path cut at 80 characters would name another file or none.
    const std::string& Name = FileName;
    // A board is read once: opening it again, from the list, the command line or File Open, shows it.
    if (TBoard* Open = FindOpenBoardOfFile(Name)) {
        MakeBoardCurrent(Open);
        return;
    }
    auto Low = [](int V) { return static_cast<int>(static_cast<std::int16_t>(V & 0xFFFF)); };
    auto* Window = new TBoardWindow(Frame, Name, Low(X), Low(Y), Low(W), Low(H), WindowState);
    if (!Window->Document || !Window->Create())
        return;
    if (WindowState == MaximisedState)
        ShowWindow(Window->Handle(), SW_MAXIMIZE);
    HWindow Handle = Window->Handle();
    CurrentBoard = Window->Document;
    MarkBoardNamed();
    ClearBoardModified();
    ClearBoardModifiedSinceBackup();
    SetBoardTitle(Name);
    SetEcoFileName(EcoFileNameFor(Name));
    SetBoardZoom(0);
    DisableBoardWindows();
    GreyMenuBar();
    bool ViewRestored = false;
    std::uint8_t Result = LoadBoardFile(Name, ViewRestored);
    if (Result == lr_Failed) {
        // The reader has told why; the empty window goes again, and leaves no ECO log beside a file it
        // never held.
        SetEcoFileName("");
        PostMessage(Handle, WM_CLOSE);
    } else {
        LogEcoFileOpened(Name);
        if (!IsBoardScrollBarsShown() && Window->ScrollBarsShown)
            SendMessage(Handle, WM_TOGGLE_SCROLLBARS);
        // The damaged netlist is not kept; its dump shows the designer what was lost.
        if (Result == lr_NetlistDamaged) {
            WriteDamagedNetlistDump();
            ClearBoardNetList();
        }
        UpdateBoardExtents();
        // The view is placed in this window's client area, whatever window was current before.
        Window->StoreClientRect();
        if (Mode == 2 && ViewX2 <= BoardLimit && ViewY2 <= BoardLimit && ViewX1 > 0 && ViewY1 >= 0) {
            // The listed view wins over the file's own, so a restart shows what was shown at exit.
            ZoomToRect(ViewX1, ViewY1, ViewX2, ViewY2);
            SetBoardViewCenterX(ViewX2 / 2 + ViewX1 / 2);
            SetBoardViewCenterY(ViewY2 / 2 + ViewY1 / 2);
            SnapCursorToGrid();
            FlushMessages();
            SetBoardViewReady();
            ZoomRedraw();
        } else {
            // A file with a view of its own keeps its cursor; the window is zoomed to the board either way.
            if (!ViewRestored) {
                SetBoardViewCenterX(GetBoardExtentX2() / 2 + GetBoardExtentX1() / 2);
                SetBoardViewCenterY(GetBoardExtentY2() / 2 + GetBoardExtentY1() / 2);
                SnapCursorToGrid();
            }
            FlushMessages();
            SetBoardViewReady();
            ZoomToBoardExtents();
        }
    }
    RestoreFrameMenu();
    EnableBoardWindows();
    EnableMenuBar();
}

void OpenBoardCommand(TMainFrame* Frame)
{
    // Beside the current board, not in the folder the program was started in.
    std::string Name = CurrentBoard ? ResolveBesideFile("*.PCB", GetBoardTitle()) : "*.PCB";
    if (PromptPcbFile(Name))
        OpenBoardWindow(0, Name, 0, 0, 0, 0, 0, 0, 0, 0, 0, Frame);
}

void OpenCommandLineBoard(TMainFrame* Frame)
{
    if (ProgramArguments.empty())
        return;
    std::string Name = ProgramArguments.front();
    if (LocateFile(Name))
        OpenBoardWindow(0, Name, 0, 0, 0, 0, 0, 0, 0, 0, 0, Frame);
}

void OpenAnyFileCommand(TMainFrame*)
{
    std::string Name = "*.*";
    PromptLoadFileName(Name);
}

void CloseBoardCommand(TMainFrame*)
{
    if (HWindow W = BoardWindowOf(CurrentBoard); W && W != FrameWindowHandle)
        PostMessage(W, WM_CLOSE);
}

void CloseAllBoardsCommand(TMainFrame*)
{
    TBoard* Current = CurrentBoard;
    ForEachOpenBoard([&](TBoard* Board) {
        if (Board == Current)
            return;
        CurrentBoard = Board;
        if (HWindow W = BoardWindowOf(Board))
            SendMessage(W, WM_CLOSE);
    });
    // A board whose close was refused is still listed; the current one is left only if it exists.
    bool CurrentOpen = false;
    ForEachOpenBoard([&](TBoard* Board) { CurrentOpen = CurrentOpen || Board == Current; });
    CurrentBoard = CurrentOpen ? Current : nullptr;
    if (CurrentOpen)
        if (HWindow W = BoardWindowOf(Current))
            PostMessage(W, WM_CLOSE);
}

void ExitCommand(TMainFrame* Frame)
{
    // Through the same close as the system menu, after the command has ended.
    if (Frame)
        PostMessage(Frame->Handle(), WM_CLOSE);
}

void RunProgramCommand(TMainFrame*)
{
    std::string Name = "*";
    if (!PromptExistingFile(Name, "", 0))
        return;
    if (LaunchProgram(Name, {}))
        ProgramLaunched = true;
}

void SwitchToSchematicEditor(TMainFrame*)
{
    int Count = SchematicEditorCounter();
    if (Count == 0) {
        std::string Name = "DGM.EXE";
        if (!SearchPathForFile(Name))
            Name = "DGM.EXE";
        if (LaunchProgram(Name, {}))
            ProgramLaunched = true;
    } else if (Count == 1) {
        BroadcastCrossProbe(1000, 1035);
        if (ActiveBoardWindow)
            SetFocus(ActiveBoardWindow->Handle());
    } else {
        ShowStopMessage("Cannot Switch To Target Application\rMultiple Copies of Application Running");
    }
}

void RegisterFileCommands()
{
    SetCommandHandler(110, NewBoardCommand);
    SetCommandHandler(111, OpenBoardCommand);
    SetCommandHandler(210, OpenCommandLineBoard);
    SetCommandHandler(109, OpenAnyFileCommand);
    SetCommandHandler(CloseCommand, CloseBoardCommand);
    SetCommandHandler(108, CloseAllBoardsCommand);
    SetCommandHandler(112, ExitCommand);
    SetCommandHandler(113, RunProgramCommand);
    SetCommandHandler(302, SwitchToSchematicEditor);
    // The board file commands of the files layer.
    SetCommandHandler(114, [](TMainFrame*) { SaveCommand(); });
    SetCommandHandler(115, [](TMainFrame*) { SaveAllCommand(); });
    SetCommandHandler(116, [](TMainFrame*) { SaveAsCommand(); });
    SetCommandHandler(117, [](TMainFrame*) { SaveCopyAsCommand(); });
    SetCommandHandler(273, [](TMainFrame*) { RestoreBackupCommand(); });
    OpenBoardWindowProc = OpenBoardWindow;
}
