// Start-up, the application object, the main loop and shutdown.
#include "shell/pcb_application.h"

#include "files/file_services.h"
#include "model/board.h"
#include "model/factory.h"
#include "model/model_hooks.h"
#include "model/session_settings.h"
#include "model/settings_records.h"
#include "platform/accelerators.h"
#include "platform/dialog.h"
#include "platform/input.h"
#include "platform/menu.h"
#include "platform/message_box.h"
#include "platform/platform_init.h"
#include "services/services.h"
#include "shell/main_frame.h"
#include "shell/memory_monitor.h"
#include "shell/settings_file.h"
#include "shell/shell_services.h"
#include "uikit/service_routines.h"
#include "view/color_tables.h"
#include "view/drawing_layer.h"
#include "view/layer_colors.h"
#include "view/pick_loop.h"
#include "view/redraw.h"
#include "view/renderer.h"
#include "view/shape_painters.h"
#include "view/stroke_font.h"

#include <cfenv>
#include <cstdlib>
#include <ctime>

std::vector<std::string> ProgramArguments;
bool MainWindowCreated = false;
void (*SettingsReader)(TMainFrame* Frame) = nullptr;
void (*SettingsWriter)() = nullptr;

namespace {

constexpr const char* StartupCaption = "Kestra Design System";
constexpr const char* AbortedCaption = "Aborted Kestra Design System";
constexpr const char* NoResourcesText = "Not Enough System Resource Space";
constexpr const char* NoMemoryText = "Not Enough Memory To Start KDX";

std::fenv_t SavedFloatingPointState;
bool FloatingPointInstalled = false;

void StartupStop(const char* Text, const char* Caption)
{
    RunMessageBox(0, mbk_OkStop, Text, Caption, true);
}

// The main loop's last resort: the designer hears of a fault a command did not catch, and the boards stay open.
void ReportUnexpectedError(const std::string& What)
{
    RunMessageBox(0, mbk_OkStop, "Unexpected error: " + What, StartupCaption);
}

TWindowHandle FrameHandleForModel()
{
    return FrameWindowHandle;
}
void SetCaptionForModel(TWindowHandle Window, const std::string& Text)
{
    SetWindowText(static_cast<HWindow>(Window), Text);
}

// A cleared board starts drawing on layer 1 in copy mode.
void ResetDrawingStateForModel()
{
    SelectLayerColor(1);
    SetDrawColor(0);
    SetDrawMode(dm_Copy);
}

} // namespace

void InitFloatingPointUnit()
{
    InstallFloatingPointHandler();
}

// Every exception stays masked, so an operation answers its IEEE result (an infinity, a NaN) and the
// computation goes on; nothing can trap.
void InstallFloatingPointHandler()
{
    if (!FloatingPointInstalled) {
        std::fegetenv(&SavedFloatingPointState);
        FloatingPointInstalled = true;
    }
    // Non-stop mode: the flags are cleared and every exception is masked.
    std::fenv_t Held;
    std::feholdexcept(&Held);
}

void FloatingPointExceptionHandler()
{
    std::feclearexcept(FE_ALL_EXCEPT);
}

void FloatingPointExitProc()
{
    if (FloatingPointInstalled) {
        std::fesetenv(&SavedFloatingPointState);
        FloatingPointInstalled = false;
    }
}

bool InitModules()
{
    InitApplicationHooks();
    SetUnexpectedErrorHook(ReportUnexpectedError);
    ModelHooks.FrameWindow = FrameHandleForModel;
    ModelHooks.SetWindowCaption = SetCaptionForModel;
    if (!ModelHooks.ResetDrawingState)
        ModelHooks.ResetDrawingState = ResetDrawingStateForModel;
    if (!ModelHooks.LayerColor)
        ModelHooks.LayerColor = GetLayerColor;
    InitDrawingLayer();
    StatusMessage.clear();
    InitShapePainters();
    InitPickLoop();
    InitMemoryMonitor();
    InitRenderer();
    InstallRedrawHooks();
    // A font that does not load draws nothing; the program still runs.
    InitStrokeFonts();
    InitLayerColorTable();
    InitColorTables();
    if (!InitPrimitiveFactory()) {
        StartupStop(NoMemoryText, StartupCaption);
        return false;
    }
    if (!InitBoardDataUnit() || !InitSessionSettings()) {
        StartupStop(NoMemoryText, StartupCaption);
        return false;
    }
    InstallFileServices();
    InstallShellServices();
    InstallShellServices();
    // The start-up picture stays up until the frame has been made.
    ShowStartupPicture();
    InitFloatingPointUnit();
    return true;
}

TPcbApplication::TPcbApplication(const std::string& Name)
    : Application(Name)
{
}

void TPcbApplication::InitMainWindow()
{
    MainWindowCreated = false;
    StartupFailure = 0;
    Accelerators = LoadAcceleratorTable("HotKeys1");
    FullMenu = LoadMenuResource(1);
    NoBoardMenu = LoadMenuResource(2);
    PlacementWindowMenu = LoadMenuResource(3);
    HIcon MinimisedIcon = LoadIcon(std::string("PCB_MIN"));
    HIcon FrameIcon = LoadIcon(std::string("PCB"));
    if (Accelerators && FullMenu && NoBoardMenu && PlacementWindowMenu && MinimisedIcon && FrameIcon) {
        CurrentMenu = NoBoardMenu;
        MainWindow = new TMainFrame(ApplicationTitle, NoBoardMenu);
        MainWindowCreated = true;
        ResetAutoBackupClock();
        SettingsReader = ReadSettingsFile;
        SettingsWriter = WriteSettingsFile;
        HideStartupPicture();
        return;
    }
    for (HMenu* Menu : { &FullMenu, &NoBoardMenu, &PlacementWindowMenu }) {
        if (*Menu)
            DestroyMenu(*Menu);
        *Menu = 0;
    }
    if (Accelerators)
        DestroyAcceleratorTable(Accelerators);
    Accelerators = 0;
    HideStartupPicture();
    StartupFailure = ExitNoResources;
    StartupStop(NoResourcesText, AbortedCaption);
}

bool TPcbApplication::ProcessAppMsg(Message& Msg)
{
    bool Handled = Application::ProcessAppMsg(Msg);
    // A pump inside a command never backs up boards whose primitives may be unlinked.
    if (!IsCommandRunning())
        AutoBackupIfDue();
    AnswerWaitingProbe();
    return Handled;
}

void TPcbApplication::Done()
{
    Application::Done();
    if (Accelerators)
        DestroyAcceleratorTable(Accelerators);
    Accelerators = 0;
    // The frame destroyed the menus it did not show; the one it showed goes now.
    for (HMenu* Menu : { &FullMenu, &NoBoardMenu, &PlacementWindowMenu }) {
        if (*Menu && IsMenu(*Menu))
            DestroyMenu(*Menu);
        *Menu = 0;
    }
    CurrentMenu = 0;
    MainWindowCreated = false;
}

int MainProgram(int argc, char** argv)
{
    InitPlatform(argc, argv);
    ProgramArguments.assign(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (!InitModules())
        return ExitNoMemory;
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    ClearIOResult();
    TPcbApplication App(ApplicationTitle);
    bool Shown = App.InitInstance();
    if (!MainWindowCreated)
        return App.StartupFailure ? App.StartupFailure : ExitNoFrame;
    if (!Shown) {
        App.Done();
        return ExitNoFrame;
    }
    int Code = App.MessageLoop();
    App.Done();
    FloatingPointExitProc();
    return Code;
}
