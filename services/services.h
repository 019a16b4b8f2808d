// The services through which the board model and the engines reach the shell
// (messages, progress, abort polling): hook tables that the shell fills at
// start-up and tests fill with fakes, so no engine needs a window to run.
#pragma once

#include <cstdint>
#include <string>

// The one global abort flag: every walk and long operation stops when it is set.
extern bool AbortRequested;

// The ids of the buttons that end a message dialog or box.
enum : int {
    id_Ok = 1,
    id_Cancel = 2,
    id_Yes = 6,
    id_No = 7,
};

// The five message dialogs: YES_NO, YES_NO_CANCEL, OK_CANCEL, OK_STOP, OK_INFO.
enum TMessageKind : std::uint8_t {
    mk_YesNo,
    mk_YesNoCancel,
    mk_OkCancel,
    mk_OkStop,
    mk_OkInfo,
};

// The standard message box (not one of the five dialogs): its buttons and icon.
enum TMessageBoxStyle : std::uint8_t {
    mb_YesNoQuestion, // answers id_Yes or id_No
    mb_OkQuestion,
    mb_OkStop, // the system-modal notice form
};

// What the shell installs. A null slot gives the headless behaviour noted beside
// it, so engines run and test without a display.
struct TServiceHooks {
    // One of the five message dialogs with its text; answers the button id.
    // Headless: the default answer (No, Cancel, Cancel, OK, OK).
    int (*RunMessage)(TMessageKind Kind, const std::string& Text) = nullptr;
    // The standard box with a caption. Headless: No, or OK.
    int (*RunMessageBox)(const std::string& Text, const std::string& Caption, TMessageBoxStyle Style) = nullptr;
    // String-table text by id. Headless: the embedded string table is read directly.
    std::string (*LoadStringText)(int Id) = nullptr;
    // Item N (1-based, ampersands removed) of the named popup menu. Headless: the
    // embedded menu resources are read directly.
    std::string (*LoadMenuItemText)(const std::string& MenuName, int N) = nullptr;
    // Shows the popup at the mouse; the chosen index 1..40 or 0. Headless: 0.
    int (*PickFromPopupMenu)(const std::string& MenuName) = nullptr;

    // Headless: nothing (the progress total is still kept for GetProgressTotal).
    void (*BeginProgress)(const std::string& Title, bool NoPoll) = nullptr;
    void (*ChangeProgressTitle)(const std::string& Title) = nullptr;
    void (*SetProgressTotal)(std::int32_t Total) = nullptr;
    std::int32_t (*GetProgressTotal)() = nullptr;
    void (*StepProgress)() = nullptr;
    void (*EndProgress)() = nullptr;
    // The short message pump of long operations. Headless: nothing.
    void (*PollAbort)() = nullptr;
    // Headless: AbortRequested is set (no message can be shown).
    void (*HandleOutOfMemory)() = nullptr;

    // Rebuilds the status window's panes from StatusMessage. Headless: nothing.
    void (*UpdateStatusLine)() = nullptr;
    // Headless: nothing.
    void (*BeginBusyCursor)() = nullptr;
    void (*EndBusyCursor)() = nullptr;
    void (*Beep)() = nullptr;
    // Redraws the board cursor after a box (the pick loop's cursor). Headless: nothing.
    void (*RefreshBoardCursor)() = nullptr;

    // The one-line entry dialog: Kind 1 ENTER_UNIT, 0 ENTER_UCASE_STR; on OK Text
    // holds the typed text and the answer is true. Headless: false, Text unchanged.
    bool (*EnterValue)(std::string& Text, const std::string& Prompt, int MaxLength, int Kind) = nullptr;
    // The file name dialogs (FILE_OPEN, GET_SAVE_AS_FILENAME): on OK FileName is
    // the chosen path. Headless: false.
    bool (*RunFileOpenDialog)(std::string& FileName, const std::string& Title) = nullptr;
    bool (*RunSaveAsDialog)(std::string& FileName, const std::string& Title) = nullptr;
    // SAVE_PCB_FILE_AS: on OK FileName is the path with "." + Ext; Format is the
    // board format code (0 binary, 1 text, 2 older format, 3 text 1.1). Headless: false.
    bool (*RunSaveBoardAs)(std::string& FileName, const std::string& Ext, std::uint8_t& Format) = nullptr;
    // The name list dialog (INFO, or INFO_DOUBLE when Double) over the name lists;
    // the chosen 1-based index or 0. Headless: 0.
    int (*RunNameList)(bool Double) = nullptr;
};

// The installed table. Install replaces it whole; Reset returns to headless.
const TServiceHooks& GetServiceHooks();
void InstallServiceHooks(const TServiceHooks& Hooks);
void ResetServiceHooks();

// The six application hooks through which modules below the shell call it; the
// frame fills them when it is constructed. Null slots do nothing.
struct TApplicationHooks {
    void (*RefreshHook)() = nullptr;
    void (*PanRefreshHook)() = nullptr;
    void (*StatusHook)() = nullptr;
    void (*ZoomInHook)() = nullptr;
    void (*ZoomOutHook)() = nullptr;
    void (*IdleHook)() = nullptr;
};
extern TApplicationHooks ApplicationHooks;
void InitApplicationHooks();
void SetRefreshHook(void (*Hook)());
void SetPanRefreshHook(void (*Hook)());
void SetStatusHook(void (*Hook)());
void SetZoomInHook(void (*Hook)());
void SetZoomOutHook(void (*Hook)());
void SetIdleHook(void (*Hook)());
// Calls a hook slot when it is filled.
inline void CallHook(void (*Hook)())
{
    if (Hook)
        Hook();
}

// Texts by string-table id: at most 79 characters; id 0 and missing ids give "".
std::string LoadStringText(int Id);
std::string GetStringText(int Id);
// Item N (1-based) of the named popup menu, without ampersands; "" when missing.
std::string LoadMenuItemText(const std::string& MenuName, int N);
std::string GetMenuItemText(const std::string& MenuName, int N);
int PickFromPopupMenu(const std::string& MenuName);
// The chosen item's index into Choice; a dismissed menu leaves Choice as it was.
void ChooseFromPopupMenu(int& Choice, const std::string& MenuName);

// The message dialogs; each answers the id of the button that ended it.
int MessageYesNo(int Id);
int MessageYesNoCancel(int Id);
int MessageOkCancel(int Id);
int MessageYesNoWithText(int Id, const std::string& Extra); // text Id, then Extra
int MessageYesNoCancelWithText(int Id, const std::string& Extra); // Extra, then text Id
void ShowStopMessage(const std::string& Text);
void ShowInfoMessage(const std::string& Text);
int AskYesNo(int Id);
int AskYesNoCancel(int Id);
// Beep, then the stop box with string-table text Id.
void ShowErrorById(int Id);
void ShowErrorText(const std::string& Text);
void ShowInfoText(const std::string& Text);
// The standard box with its caption; answers the button id.
int ShowMessageBox(const std::string& Text, const std::string& Caption, TMessageBoxStyle Style);

// The progress meter: BeginProgress, SetProgressTotal, StepProgress per item
// (which polls for Esc unless NoPoll), EndProgress also after an abort.
void BeginProgress(const std::string& Title, bool NoPoll);
void ChangeProgressTitle(const std::string& Title);
void SetProgressTotal(std::int32_t Total);
std::int32_t GetProgressTotal();
void StepProgress();
void EndProgress();
// Lets the windows repaint and the designer stop with Esc ("Confirm Abort
// Process"); during a long operation nothing else gets through.
void PollAbort();
// The out-of-memory emergency: "Out Of Memory" once, then AbortRequested.
void HandleOutOfMemory();

// The status line: when StatusMessage is not empty the message pane shows it
// in place of the default status line. At most 80 characters.
extern std::string StatusMessage;
void SetStatusMessage(const std::string& Text);
std::string GetStatusMessage();
void ClearStatusMessage();
void UpdateStatusLine();

void BeginBusyCursor();
void EndBusyCursor();
void Beep();
void RefreshBoardCursor();

// The one-line value entry (see TServiceHooks::EnterValue).
bool EnterValue(std::string& Text, const std::string& Prompt, int MaxLength, int Kind);

// The pending file-error code (0: none), as the file operations leave it: the
// first failure stays pending until it is read, and reading clears it.
enum : int {
    io_FileNotFound = 2,
    io_PathNotFound = 3,
    io_TooManyFiles = 4,
    io_AccessDenied = 5,
    io_InvalidAccess = 12,
    io_InvalidDrive = 15,
    io_ReadError = 100,
    io_WriteError = 101,
    io_FileNotOpen = 103,
    io_CorruptData = 106,
    io_ReadOnlyMedium = 150,
    io_DriveNotReady = 152,
    io_SeekError = 156,
    io_SectorNotFound = 158,
};
void SetIOResult(int Code);
// The code for a C library errno value (0 for 0).
int IOResultFromErrno(int Errno);
void SetIOResultFromErrno(int Errno);
int IOResult(); // reads and clears
int PeekIOResult();
void ClearIOResult();
// Reports a pending code in the stop box and sets AbortRequested; silent while
// the flag is already set. IgnoreDenied passes access-denied (5) silently.
void ReportIOError(bool IgnoreDenied);
void CheckIOResult();
void CheckIOResultIgnoreDenied();
// The message the reporter shows for a code ("" for 0).
std::string IOErrorText(int Code);
