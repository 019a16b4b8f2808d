// The router commands.
#include "ui/extrouter/router_commands.h"

#include "extrouter/design_file.h"
#include "extrouter/do_list.h"
#include "extrouter/router_export.h"
#include "extrouter/routes_import.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/load_support.h"
#include "model/session_settings.h"
#include "model/settings_records.h"
#include "model/undo_journal.h"
#include "output/statistics/board_statistics.h"
#include "services/file_helpers.h"
#include "services/regular_file.h"
#include "services/safe_file.h"
#include "services/services.h"
#include "uikit/command_dispatch.h"
#include "uikit/feedback.h"
#include "uikit/program_launch.h"
#include "uikit/service_routines.h"
#include "view/redraw.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <sstream>

namespace {

constexpr int RunBatchNumber = 301;
constexpr int RunSpecctraNumber = 305;
constexpr int ExportDesignNumber = 309;
constexpr int ImportRoutesNumber = 176;

// Returns an empty text when there are no session settings or no program is named; the callers put
// their own default in its place.
std::string ConfiguredRouter()
{
    return SessionSettings ? SessionSettings->ShapeRouterProgramName : std::string();
}

std::string DirectoryOf(const std::string& Path)
{
    std::string Dir = GetPathDirectory(Path);
    // Drops the trailing slash, since WithDirectory adds one: "/work/" becomes "/work". The root
    // "/" is kept, as it would otherwise turn into the empty text that stands for no directory.
    if (Dir.size() > 1 && Dir.back() == '/')
        Dir.pop_back();
    return Dir;
}

std::string WithDirectory(const std::string& Dir, const std::string& Name)
{
    return Dir.empty() ? Name : Dir + "/" + Name;
}

} // namespace

// Writes a family of files that differ only in extension: the design, the do file and the start
// script, and with UseDoFile also the do list as a script (ado) and in its own format (kdl).
// RunSpecctra derives the same names from the design file, so the extensions must agree in both.
void ExportShapeBasedDesign()
{
    if (!CurrentBoard)
        return;
    const TShapeRouterSetup& Setup = *GetShapeRouterSetup();
    // Has to come before the proposed name is put together, which depends on RouterDirectory.
    LocateShapeRouter(Setup, ConfiguredRouter());
    TShapeRouterFiles& R = ShapeRouterFiles;
    // Proposed in the router's directory, else beside the board.
    const std::string Design = SetFileExtension(GetPathNameAndExt(GetBoardTitle()), "dsn");
    std::string Name
        = WithDirectory(R.RouterDirectory.empty() ? DirectoryOf(GetBoardTitle()) : R.RouterDirectory, Design);
    if (!PromptSaveFile(Name, "dsn", 0))
        return;
    // Remembered only after the prompt was confirmed. RunSpecctra proposes this file when it is
    // started next.
    R.DesignFileName = Name;
    ResetPollState();
    DisableBoardWindows();
    // Duplicate net names only cause a warning; the export goes on.
    if (!NetNamesUnique())
        ShowErrorText("Net names are not unique. VU Dirod will merge them.");
    NumberRecordsForSave();
    BeginProgress("Saving PCB File : " + MapTempToBoardName(Name) + " (Shape Based design file)", true);
    // The counts must be up to date before they are added up for the progress total just below.
    // With 10 nets, 20 components, 300 tracks, 40 vias and nothing else the total is 5 + 370 =
    // 375.
    CountSignalLayerPrimitives();
    const TBoardStatistics& S = BoardStatistics;
    SetProgressTotal(
        5 + S.NetCount + S.ComponentCount + S.TrackCount + S.ViaCount + S.FillCount + S.ArcCount + S.StringCount);
    const std::string DoFile = SetFileExtension(Name, "do");
    const std::string Script = SetFileExtension(Name, "sh");
    // RunShapeRouteBatch and ImportShapeBasedRoutes both start from the directory of this script,
    // so it is kept even before the script is written.
    R.LastBatchFile = Script;
    const int Code = WriteDesignFile(Name);
    if (Code != 0)
        ShowErrorText("The design file " + Name + " could not be written.");
    ReplaceFileContent(DoFile, BuildDoFile(Setup, Name));
    if (Setup.UseDoFile) {
        // The kdl file comes from the same WriteDoList that the do-list dialog saves with, so the
        // dialog can load the list again.
        WriteDoListScript(DoList, SetFileExtension(Name, "ado"));
        std::ostringstream Steps;
        WriteDoList(Steps, DoList);
        ReplaceFileContent(SetFileExtension(Name, "kdl"), Steps.str());
    }
    ReplaceFileContent(Script, BuildRouterScript(Name));
    std::error_code Ignored;
    // Adds the execute bits and leaves the other permissions alone. A failure is ignored because
    // RunShapeRouteBatch passes the script to /bin/sh, which does not need them.
    std::filesystem::permissions(Script,
        std::filesystem::perms::owner_exec | std::filesystem::perms::group_exec | std::filesystem::perms::others_exec,
        std::filesystem::perm_options::add, Ignored);
    CheckIOResult();
    EndProgress();
    EnableBoardWindows();
    ClearStatusPanes();
    UpdateStatusLine();
}

// Starts the router on a design file that exists already. Nothing is exported here, so changes
// made to the board since the last export are not in it.
void RunSpecctra()
{
    TShapeRouterFiles& R = ShapeRouterFiles;
    std::string Name = R.DesignFileName.empty() ? std::string("*.dsn") : R.DesignFileName;
    if (!PromptExistingFile(Name, "dsn", 0))
        return;
    R.DesignFileName = Name;
    std::string Program = ConfiguredRouter().empty() ? std::string("SPECCTRA.EXE") : ConfiguredRouter();
    // Each argument is an element of its own, so a path with blanks stays in one piece without
    // quoting.
    std::vector<std::string> Arguments { SetFileExtension(Name, "dsn"), "-do", SetFileExtension(Name, "do"), "-noclean",
        "-did", SetFileExtension(Name, "did") };
    // The sp.pas option is given only when the program is found, as its path is formed from the
    // program's directory.
    if (SearchPathForFile(Program)) {
        Arguments.push_back("-p");
        Arguments.push_back(WithDirectory(DirectoryOf(Program), "sp.pas"));
    }
    if (GetShapeRouterSetup()->QuitWhenDone)
        Arguments.push_back("-quit");
    // The started router keeps the focus.
    if (LaunchProgramIn(Program, Arguments, DirectoryOf(Name)))
        ProgramLaunched = true;
}

void RunShapeRouteBatch()
{
    TShapeRouterFiles& R = ShapeRouterFiles;
    // The pattern points to the directory of the last script, or has no directory when none was
    // exported or chosen yet.
    std::string Name
        = R.LastBatchFile.empty() ? std::string("*.sh") : WithDirectory(DirectoryOf(R.LastBatchFile), "*.sh");
    if (!PromptExistingFile(Name, "sh", 0))
        return;
    R.LastBatchFile = Name;
    // Running the chosen script is the job; it is one argument of the shell, never parsed by it.
    LaunchProgramIn("/bin/sh", { Name }, DirectoryOf(Name));
}

void ImportShapeBasedRoutes()
{
    if (!CurrentBoard)
        return;
    // The directory of the last script is preferred, since the export put the design there. Only
    // without one is the router's own directory tried, and if that is not found either the pattern
    // carries no directory.
    std::string Dir = DirectoryOf(ShapeRouterFiles.LastBatchFile);
    if (Dir.empty()) {
        std::string Router = ConfiguredRouter().empty() ? std::string("sp10.exe") : ConfiguredRouter();
        if (SearchPathForFile(Router))
            Dir = DirectoryOf(Router);
    }
    std::string Name = WithDirectory(Dir, "*.rte");
    if (!PromptExistingFile(Name, "rte", 0))
        return;
    std::string Text;
    // The whole file is read before the progress, the undo group and the board are touched, so a
    // file that cannot be read changes nothing.
    if (ReadRegularFile(Name, Text, MaxTextFileBytes) != 0) {
        ShowErrorText("The routes file " + Name + " could not be read.");
        return;
    }
    BeginBusyCursor();
    BeginProgress("Loading " + Name + " (Shape Based Routes)", true);
    // Progress is counted in lines: three line ends make a total of 4, as the last line may have
    // none. The cap keeps the count within 32 bits.
    SetProgressTotal(
        static_cast<std::int32_t>(std::min<std::ptrdiff_t>(std::count(Text.begin(), Text.end(), '\n') + 1, INT32_MAX)));
    // Opened before the import, so that its changes belong to one group that a single Undo takes
    // back.
    BeginUndoGroup("Import Shape Based Routes");
    const TRoutesImportResult Result = ImportShapeBasedRoutesText(Text);
    EndBusyCursor();
    EndProgress();
    MarkBoardModified();
    if (Result.NotAllMatched)
        ShowMessageBox("Not all primitives were successfully matched to connections", "Shape Based Load", mb_OkStop);
    if (Result.BadValues > 0)
        ShowInfoText(std::to_string(Result.BadValues)
            + " statements of the routes file held values out of range; their copper was left out.");
    if (Result.ZeroLength > 0)
        ShowInfoText("Wire segments of no length left out of the routes file: " + std::to_string(Result.ZeroLength));
    // The whole window, background and all, once the boxes are gone: the removed copper was drawn there.
    RefreshBoardWindow();
}

void RegisterShapeRouterCommands()
{
    SetCommandHandler(ExportDesignNumber, [](TMainFrame*) { ExportShapeBasedDesign(); });
    SetCommandHandler(RunSpecctraNumber, [](TMainFrame*) { RunSpecctra(); });
    SetCommandHandler(RunBatchNumber, [](TMainFrame*) { RunShapeRouteBatch(); });
    SetCommandHandler(ImportRoutesNumber, [](TMainFrame*) { ImportShapeBasedRoutes(); });
}
