// The file name dialog over the file system listing.
#include "uikit/file_name_dialog.h"

#include "platform/controls.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "resources/dialog_ids.h"
#include "services/file_helpers.h"
#include "uikit/feedback.h"
#include "uikit/frame_access.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Lets the user walk directories and pick a file name. RunFileDialog hands the dialog a copy of
// the name, SetupWindow fills the lists from it, and the list handlers copy selections into the
// name edit or open a directory. CanClose then decides what the edit's text means: a directory or
// a pattern refills the lists and keeps the dialog open, while a plain name is stored in FilePath
// and lets it close. FillLists keeps Directory, FileSpec and the shared LastDirectory in step with
// what is listed.
constexpr int NameEdit = Dlg::FileOpen::FileName;
constexpr int PathText = Dlg::FileOpen::Path;
constexpr int FilesList = Dlg::FileOpen::Listbox102;
constexpr int DirectoriesList = Dlg::FileOpen::Listbox103;

std::string LastDirectory;

bool HasWildcard(const std::string& Text)
{
    return Text.find_first_of("*?") != std::string::npos;
}

// Compares recursively, and the pattern must cover the whole name. A "*" tries each remaining
// position, the end included: for "a.b.PCB" against "*.PCB" the first dot fails at "b" and the
// second one matches. A "?" needs one character, so it fails at the end of the name.
bool MatchFrom(const char* N, const char* P)
{
    for (; *P; ++P, ++N) {
        if (*P == '*') {
            for (const char* Rest = N;; ++Rest) {
                if (MatchFrom(Rest, P + 1))
                    return true;
                if (!*Rest)
                    return false;
            }
        }
        if (!*N)
            return false;
        if (*P != '?' && std::tolower(static_cast<unsigned char>(*P)) != std::tolower(static_cast<unsigned char>(*N)))
            return false;
    }
    return *N == 0;
}

std::string WithSlash(std::string Dir)
{
    if (Dir.empty() || Dir.back() != '/')
        Dir += '/';
    return Dir;
}

} // namespace

bool MatchesFilePattern(const std::string& Name, const std::string& Pattern)
{
    // "*.*" is every file, with an extension or not.
    if (Pattern == "*.*" || Pattern == "*")
        return true;
    return MatchFrom(Name.c_str(), Pattern.c_str());
}

std::string GetFileDialogDirectory()
{
    // The first request starts from the process's current directory; if that cannot be read,
    // WithSlash turns the empty path into "/".
    if (LastDirectory.empty()) {
        std::error_code Error;
        LastDirectory = WithSlash(fs::current_path(Error).string());
    }
    return LastDirectory;
}

void SetFileDialogDirectory(const std::string& Directory)
{
    LastDirectory = WithSlash(Directory);
}

TFileNameDialog::TFileNameDialog(
    Window* Parent, const std::string& ResourceName, std::string& Path, const std::string& TitleText)
    : TBaseDialog(Parent, ResourceName)
    , Title(TitleText)
    , Directory(GetFileDialogDirectory())
    , FilePath(Path)
{
    BindCommand(NameEdit, &TFileNameDialog::NameChanged);
    BindCommand(FilesList, &TFileNameDialog::FilesNotified);
    BindCommand(DirectoriesList, &TFileNameDialog::DirectoriesNotified);
}

std::string TFileNameDialog::Expand(const std::string& Name) const
{
    fs::path P(Name);
    if (Name.starts_with("~/"))
        if (const char* Home = std::getenv("HOME"))
            P = fs::path(Home) / Name.substr(2);
    if (P.is_relative())
        P = fs::path(Directory) / P;
    std::string Result = P.lexically_normal().string();
    // A name typed with a trailing "/" keeps it: it asks for that directory's listing.
    if (!Name.empty() && Name.back() == '/' && (Result.empty() || Result.back() != '/'))
        Result += '/';
    return Result;
}

bool TFileNameDialog::FillLists(const std::string& Spec)
{
    std::string Full = Expand(Spec);
    std::string Dir = GetPathDirectory(Full);
    std::string Pattern = GetPathNameAndExt(Full);
    if (Pattern.empty())
        Pattern = "*.*";
    std::error_code Error;
    if (Dir.empty() || !fs::is_directory(Dir, Error))
        return false;
    // A name without a wildcard lists only when it names nothing else than a pattern.
    std::vector<std::string> Files, Dirs;
    for (fs::directory_iterator It(Dir, Error), End; !Error && It != End; It.increment(Error)) {
        std::string Name = It->path().filename().string();
        std::error_code StatusError;
        if (It->is_directory(StatusError))
            Dirs.push_back(Name + "/");
        else if (It->is_regular_file(StatusError) && MatchesFilePattern(Name, Pattern))
            Files.push_back(Name);
    }
    // Nothing in the dialog has changed up to here, so after a failed read the old listing and
    // Directory still belong together.
    if (Error)
        return false;
    std::sort(Files.begin(), Files.end());
    std::sort(Dirs.begin(), Dirs.end());
    // Added after sorting to stay on top, and left out at the root, which has no parent.
    if (fs::path(Dir).lexically_normal() != fs::path(Dir).root_path())
        Dirs.insert(Dirs.begin(), "../");
    HWindow H = Handle();
    // The save dialog has no files list, so this part is skipped there.
    if (GetDlgItem(H, FilesList)) {
        ResetDlgItemContent(H, FilesList);
        for (const std::string& F : Files)
            AddDlgItemString(H, FilesList, F);
    }
    ResetDlgItemContent(H, DirectoriesList);
    for (const std::string& D : Dirs)
        AddDlgItemString(H, DirectoriesList, D);
    Directory = WithSlash(fs::path(Dir).lexically_normal().string());
    SetFileDialogDirectory(Directory);
    SetDlgItemText(H, PathText, Directory);
    // The edit shows the bare pattern from here on, and later directory changes reuse it through
    // FileSpec.
    FileSpec = Pattern;
    PathName = FileSpec;
    SetDlgItemText(H, NameEdit, PathName);
    SendDlgItemMessage(H, NameEdit, EM_SETSEL, 0, -1);
    return true;
}

void TFileNameDialog::SetupWindow()
{
    TBaseDialog::SetupWindow();
    SetWindowText(Handle(), Title);
    PathName = FilePath;
    std::string Name = GetPathNameAndExt(PathName);
    std::size_t Dot = Name.rfind('.');
    // The extension starts at the last dot: "*.PCB" gives ".PCB". A name without a dot, or with
    // its last dot in front as in ".profile", gives none, and ".*" is dropped below because it
    // cannot be appended to a name.
    Extension = Dot == std::string::npos || Dot == 0 ? std::string() : Name.substr(Dot);
    if (HasWildcard(Extension))
        Extension.clear();
    // An empty or unlistable starting path falls back to everything in the remembered directory.
    if (PathName.empty() || !FillLists(PathName))
        FillLists("*.*");
    HWindow Edit = GetDlgItem(Handle(), NameEdit);
    SetFocus(Edit);
    SendMessage(Edit, EM_SETSEL, 0, -1);
}

bool TFileNameDialog::CanClose()
{
    HWindow H = Handle();
    std::string Typed = GetDlgItemText(H, NameEdit, 4096);
    if (Typed.empty())
        return false;
    PathName = Expand(Typed);
    // With the focus in the directory list, OK means opening a directory, not accepting a file
    // name.
    bool InDirectories = GetFocus() == GetDlgItem(H, DirectoriesList);
    if (PathName.back() != '/' && !HasWildcard(PathName) && !InDirectories) {
        std::error_code Error;
        if (fs::is_directory(PathName, Error) && FillLists(PathName + "/" + FileSpec))
            return false;
        std::string Chosen = PathName;
        // Only a name without a dot gets the default extension: with ".PCB", "main" becomes
        // "main.PCB" and "main.old" stays.
        if (GetPathNameAndExt(Chosen).find('.') == std::string::npos)
            Chosen += Extension;
        FilePath = Chosen;
        return TBaseDialog::CanClose();
    }
    std::string Spec = PathName;
    // The edit holds no pattern here, so the path is built from the selected entry: "/a/" + "lib/"
    // + "*.PCB".
    if (InDirectories && !HasWildcard(Spec) && Spec.back() != '/') {
        int Sel = GetDlgItemCurSel(H, DirectoriesList);
        if (Sel >= 0)
            Spec = Directory + GetDlgItemString(H, DirectoriesList, Sel) + FileSpec;
    } else if (Spec.back() == '/') {
        Spec += FileSpec;
    }
    if (!FillLists(Spec)) {
        RunBeep();
        SetFocus(GetDlgItem(H, NameEdit));
        SendDlgItemMessage(H, NameEdit, EM_SETSEL, 0, -1);
    }
    // Listing a directory or failing to do so both keep the dialog open.
    return false;
}

void TFileNameDialog::NameChanged(Message& Msg)
{
    // Keeps OK disabled while the edit is empty, the same case that CanClose refuses.
    if (HiWord(Msg.wparam) == EN_CHANGE)
        EnableWindow(GetDlgItem(Handle(), IDOK), !GetDlgItemText(Handle(), NameEdit, 4096).empty());
}

void TFileNameDialog::FilesNotified(Message& Msg)
{
    HWindow H = Handle();
    int Code = HiWord(Msg.wparam);
    int Sel = GetDlgItemCurSel(H, FilesList);
    if (Code == LBN_KILLFOCUS) {
        SetDlgItemCurSel(H, FilesList, -1);
    } else if (Code == LBN_SELCHANGE && Sel >= 0) {
        PathName = GetDlgItemString(H, FilesList, Sel);
        SetDlgItemText(H, NameEdit, PathName);
    } else if (Code == LBN_DBLCLK && Sel >= 0) {
        // CanClose takes the name from the edit, not from the list, so the edit must be filled
        // before Ok runs.
        SetDlgItemText(H, NameEdit, GetDlgItemString(H, FilesList, Sel));
        Ok(Msg);
    }
}

void TFileNameDialog::DirectoriesNotified(Message& Msg)
{
    HWindow H = Handle();
    int Code = HiWord(Msg.wparam);
    int Sel = GetDlgItemCurSel(H, DirectoriesList);
    if (Code == LBN_KILLFOCUS) {
        SetDlgItemCurSel(H, DirectoriesList, -1);
        return;
    }
    if (Sel < 0)
        return;
    std::string Entry = GetDlgItemString(H, DirectoriesList, Sel);
    if (Code == LBN_SELCHANGE) {
        SetDlgItemText(H, NameEdit, Entry + FileSpec);
    } else if (Code == LBN_DBLCLK) {
        if (!FillLists(Directory + Entry + FileSpec))
            RunBeep();
    }
}

namespace {

bool RunFileDialog(const char* Resource, std::string& FileName, const std::string& Title)
{
    // The dialog writes through a reference to this copy, so FileName changes on IDOK alone.
    std::string Buffer = FileName;
    if (RunModalDialog(new TFileNameDialog(MainFrameWindow(), Resource, Buffer, Title)) != IDOK)
        return false;
    FileName = Buffer;
    return true;
}

} // namespace

bool RunFileOpenDialog(std::string& FileName, const std::string& Title)
{
    return RunFileDialog("FILE_OPEN", FileName, Title);
}

bool RunSaveAsDialog(std::string& FileName, const std::string& Title)
{
    return RunFileDialog("GET_SAVE_AS_FILENAME", FileName, Title);
}
