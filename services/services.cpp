// The service hooks' state and their headless defaults.
#include "services/services.h"

#include "services/string_table.h"

#include <cerrno>
#include <cstdint>

// Sits between the program and its user interface: a request for a message, text, menu, progress
// display or cursor goes to the matching entry in one table of hooks, and when that entry is empty
// the code falls back to a fixed answer, a built-in table or no action. Apart from the hooks it
// keeps a pending I/O code, which failing operations set and the check functions later take, show
// and turn into AbortRequested. Installing or resetting hooks leaves the pending code, the status
// text and AbortRequested as they are.
bool AbortRequested = false;
std::string StatusMessage;
TApplicationHooks ApplicationHooks;

namespace {

TServiceHooks Hooks;
std::int32_t HeadlessProgressTotal = 0;
int PendingIOResult = 0;

// Max counts bytes, not characters; a text that already fits comes back whole.
std::string CutTo(const std::string& Text, std::size_t Max)
{
    return Text.size() > Max ? Text.substr(0, Max) : Text;
}

// Picks the answer that agrees to nothing: No where there is no Cancel, otherwise Cancel. The two
// notices ask nothing, so they get Ok.
int DefaultAnswer(TMessageKind Kind)
{
    switch (Kind) {
    case mk_YesNo:
        return id_No;
    case mk_YesNoCancel:
    case mk_OkCancel:
        return id_Cancel;
    case mk_OkStop:
    case mk_OkInfo:
        break;
    }
    return id_Ok;
}

int RunMessage(TMessageKind Kind, const std::string& Text)
{
    // Texts are not cut: they often end in a path.
    if (Hooks.RunMessage)
        return Hooks.RunMessage(Kind, Text);
    return DefaultAnswer(Kind);
}

} // namespace

const TServiceHooks& GetServiceHooks()
{
    return Hooks;
}
// Replaces the whole table, so an entry left empty in NewHooks goes back to its default. To change
// a single hook, start from a copy of GetServiceHooks().
void InstallServiceHooks(const TServiceHooks& NewHooks)
{
    Hooks = NewHooks;
}
void ResetServiceHooks()
{
    Hooks = TServiceHooks {};
    HeadlessProgressTotal = 0;
}

void InitApplicationHooks()
{
    ApplicationHooks = TApplicationHooks {};
}
void SetRefreshHook(void (*Hook)())
{
    ApplicationHooks.RefreshHook = Hook;
}
void SetPanRefreshHook(void (*Hook)())
{
    ApplicationHooks.PanRefreshHook = Hook;
}
void SetStatusHook(void (*Hook)())
{
    ApplicationHooks.StatusHook = Hook;
}
void SetZoomInHook(void (*Hook)())
{
    ApplicationHooks.ZoomInHook = Hook;
}
void SetZoomOutHook(void (*Hook)())
{
    ApplicationHooks.ZoomOutHook = Hook;
}
void SetIdleHook(void (*Hook)())
{
    ApplicationHooks.IdleHook = Hook;
}

// Id 0 means no text and never reaches the hook or the table. Hook texts are cut like table texts:
// 85 bytes come back as the first 79.
std::string LoadStringText(int Id)
{
    if (Id == 0)
        return {};
    std::string Text = Hooks.LoadStringText ? Hooks.LoadStringText(Id) : FindStringTableText(Id);
    // The texts were read into an 80-byte buffer.
    return CutTo(Text, 79);
}

std::string GetStringText(int Id)
{
    return LoadStringText(Id);
}

// Drops every ampersand, doubled ones too, so "A&&B" becomes "AB". Length is not limited here;
// GetMenuItemText does that.
std::string LoadMenuItemText(const std::string& MenuName, int N)
{
    std::string Text
        = Hooks.LoadMenuItemText ? Hooks.LoadMenuItemText(MenuName, N) : FindPopupMenuItemText(MenuName, N);
    std::string Plain;
    for (char C : Text)
        if (C != '&')
            Plain += C;
    return Plain;
}

std::string GetMenuItemText(const std::string& MenuName, int N)
{
    return CutTo(LoadMenuItemText(MenuName, N), 80);
}

int PickFromPopupMenu(const std::string& MenuName)
{
    return Hooks.PickFromPopupMenu ? Hooks.PickFromPopupMenu(MenuName) : 0;
}

// Choice keeps its old value unless the pick lies in 1 to 40, so without a hook, where the pick is
// 0, nothing changes.
void ChooseFromPopupMenu(int& Choice, const std::string& MenuName)
{
    int N = PickFromPopupMenu(MenuName);
    if (N >= 1 && N <= 40)
        Choice = N;
}

int MessageYesNo(int Id)
{
    return RunMessage(mk_YesNo, LoadStringText(Id));
}
int MessageYesNoCancel(int Id)
{
    return RunMessage(mk_YesNoCancel, LoadStringText(Id));
}
int MessageOkCancel(int Id)
{
    return RunMessage(mk_OkCancel, LoadStringText(Id));
}
int MessageYesNoWithText(int Id, const std::string& Extra)
{
    return RunMessage(mk_YesNo, LoadStringText(Id) + Extra);
}
// Extra comes before the loaded text here, but after it in MessageYesNoWithText. In both only the
// loaded part is cut to 79 bytes.
int MessageYesNoCancelWithText(int Id, const std::string& Extra)
{
    return RunMessage(mk_YesNoCancel, Extra + LoadStringText(Id));
}
void ShowStopMessage(const std::string& Text)
{
    RunMessage(mk_OkStop, Text);
}
void ShowInfoMessage(const std::string& Text)
{
    RunMessage(mk_OkInfo, Text);
}
int AskYesNo(int Id)
{
    return MessageYesNo(Id);
}
int AskYesNoCancel(int Id)
{
    return MessageYesNoCancel(Id);
}

void ShowErrorById(int Id)
{
    Beep();
    ShowErrorText(LoadStringText(Id));
}

void ShowErrorText(const std::string& Text)
{
    ShowStopMessage(Text);
}
void ShowInfoText(const std::string& Text)
{
    ShowInfoMessage(Text);
}

int ShowMessageBox(const std::string& Text, const std::string& Caption, TMessageBoxStyle Style)
{
    if (Hooks.RunMessageBox)
        return Hooks.RunMessageBox(Text, Caption, Style);
    return Style == mb_YesNoQuestion ? id_No : id_Ok;
}

void BeginProgress(const std::string& Title, bool NoPoll)
{
    if (Hooks.BeginProgress)
        Hooks.BeginProgress(CutTo(Title, 80), NoPoll);
}

void ChangeProgressTitle(const std::string& Title)
{
    if (Hooks.ChangeProgressTitle)
        Hooks.ChangeProgressTitle(CutTo(Title, 80));
}

void SetProgressTotal(std::int32_t Total)
{
    // Stored even when a hook takes the total, so GetProgressTotal still has the right value if
    // the installed table sets totals but has no entry to read them.
    HeadlessProgressTotal = Total;
    if (Hooks.SetProgressTotal)
        Hooks.SetProgressTotal(Total);
}

std::int32_t GetProgressTotal()
{
    return Hooks.GetProgressTotal ? Hooks.GetProgressTotal() : HeadlessProgressTotal;
}

void StepProgress()
{
    if (Hooks.StepProgress)
        Hooks.StepProgress();
}

void EndProgress()
{
    if (Hooks.EndProgress)
        Hooks.EndProgress();
}

void PollAbort()
{
    if (Hooks.PollAbort)
        Hooks.PollAbort();
}

// An installed hook replaces the default entirely, so raising AbortRequested is then up to the
// hook.
void HandleOutOfMemory()
{
    if (Hooks.HandleOutOfMemory)
        Hooks.HandleOutOfMemory();
    else
        AbortRequested = true;
}

void SetStatusMessage(const std::string& Text)
{
    // Stored before the update because the hook gets no text and has to fetch it from here.
    StatusMessage = CutTo(Text, 80);
    UpdateStatusLine();
}

std::string GetStatusMessage()
{
    return StatusMessage;
}

void ClearStatusMessage()
{
    StatusMessage.clear();
    UpdateStatusLine();
}

void UpdateStatusLine()
{
    if (Hooks.UpdateStatusLine)
        Hooks.UpdateStatusLine();
}

void BeginBusyCursor()
{
    if (Hooks.BeginBusyCursor)
        Hooks.BeginBusyCursor();
}

void EndBusyCursor()
{
    if (Hooks.EndBusyCursor)
        Hooks.EndBusyCursor();
}

void Beep()
{
    if (Hooks.Beep)
        Hooks.Beep();
}

void RefreshBoardCursor()
{
    if (Hooks.RefreshBoardCursor)
        Hooks.RefreshBoardCursor();
}

bool EnterValue(std::string& Text, const std::string& Prompt, int MaxLength, int Kind)
{
    if (!Hooks.EnterValue)
        return false;
    // The hook edits a copy, so Text stays unchanged when the entry is refused.
    std::string Buffer = Text;
    if (!Hooks.EnterValue(Buffer, CutTo(Prompt, 255), MaxLength, Kind))
        return false;
    // A negative MaxLength must become 0 first: cast directly, -1 would turn into a huge size and
    // nothing would be cut.
    Text = CutTo(Buffer, MaxLength < 0 ? 0 : static_cast<std::size_t>(MaxLength));
    return true;
}

// The first failure wins: later codes are dropped until IOResult or ClearIOResult empties the
// slot, so follow-on errors cannot hide the cause. Code 0 does not clear a pending failure.
void SetIOResult(int Code)
{
    if (PendingIOResult == 0)
        PendingIOResult = Code;
}

int IOResultFromErrno(int Errno)
{
    switch (Errno) {
    case 0:
        return 0;
    case ENOENT:
        return io_FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return io_PathNotFound;
    case EMFILE:
    case ENFILE:
        return io_TooManyFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EEXIST:
    case EBUSY:
        return io_AccessDenied;
    case EINVAL:
    case EBADF:
        return io_InvalidAccess;
    case ENODEV:
    case ENXIO:
        return io_InvalidDrive;
    case EROFS:
        return io_ReadOnlyMedium;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
        return io_WriteError;
    case ESPIPE:
        return io_SeekError;
    case EIO:
        return io_ReadError;
    // An errno not listed still gives a nonzero code, so no failure passes for success.
    default:
        return io_WriteError;
    }
}

void SetIOResultFromErrno(int Errno)
{
    SetIOResult(IOResultFromErrno(Errno));
}

// Taking the code also clears it, so a second call returns 0; PeekIOResult looks without clearing.
int IOResult()
{
    int Code = PendingIOResult;
    PendingIOResult = 0;
    return Code;
}

int PeekIOResult()
{
    return PendingIOResult;
}
void ClearIOResult()
{
    PendingIOResult = 0;
}

namespace {

struct TIOErrorRow {
    int Code;
    int StringId; // 0: the text below is shown without a beep
    // Must be set when StringId is 0, since IOErrorText then builds a std::string from it, which a
    // null pointer does not allow.
    const char* Literal;
};

constexpr TIOErrorRow IOErrorRows[] = {
    { io_FileNotFound, 126, nullptr },
    { io_PathNotFound, 304, nullptr },
    { io_TooManyFiles, 407, nullptr },
    { io_AccessDenied, 0, "Attempted to Write or Delete a protected file or directory" },
    { io_InvalidAccess, 168, nullptr },
    { io_InvalidDrive, 167, nullptr },
    { io_ReadError, 18, nullptr },
    { io_WriteError, 20, nullptr },
    { io_FileNotOpen, 127, nullptr },
    { io_CorruptData, 124, nullptr },
    { io_ReadOnlyMedium, 416, nullptr },
    { io_DriveNotReady, 106, nullptr },
    { io_SeekError, 19, nullptr },
    { io_SectorNotFound, 372, nullptr },
};

const TIOErrorRow* FindIOErrorRow(int Code)
{
    for (const TIOErrorRow& Row : IOErrorRows)
        if (Row.Code == Code)
            return &Row;
    return nullptr;
}

} // namespace

// A code without a row gets string 412 and its number, so 999 ends in " #999".
std::string IOErrorText(int Code)
{
    if (Code == 0)
        return {};
    if (const TIOErrorRow* Row = FindIOErrorRow(Code))
        return Row->StringId ? LoadStringText(Row->StringId) : Row->Literal;
    return LoadStringText(412) + " #" + std::to_string(Code);
}

void ReportIOError(bool IgnoreDenied)
{
    // Taken before the tests below, so the code is used up even when nothing is shown. The denied
    // test looks only at the low byte, so higher bits do not matter there.
    int Code = IOResult();
    if (AbortRequested || Code == 0 || (IgnoreDenied && (Code & 0xFF) == io_AccessDenied))
        return;
    const TIOErrorRow* Row = FindIOErrorRow(Code);
    if (!Row || Row->StringId)
        Beep();
    ShowErrorText(IOErrorText(Code));
    // Further errors stay silent while this is set, so one failure does not bring up a series of
    // messages.
    AbortRequested = true;
}

void CheckIOResult()
{
    ReportIOError(false);
}
void CheckIOResultIgnoreDenied()
{
    ReportIOError(true);
}
