// The shared file services over the standard library's file system calls.
#include "services/file_helpers.h"

#include "services/services.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The position where the file-name part starts.
std::size_t NameStart(const std::string& Path)
{
    // Without a slash the whole path is the name. A path ending in a slash has an empty name, as
    // the start equals its length.
    std::size_t Slash = Path.find_last_of('/');
    return Slash == std::string::npos ? 0 : Slash + 1;
}

// The position of the file-name part's extension dot (its last), or npos. A
// leading dot (a hidden file) belongs to the name.
std::size_t LastExtensionDot(const std::string& Path)
{
    std::size_t Start = NameStart(Path);
    std::size_t Dot = Path.find_last_of('.');
    // A dot before the name belongs to a directory: in "lib.d/part" the dot is at 3 and the name
    // starts at 6, so there is no extension.
    return Dot == std::string::npos || Dot <= Start ? std::string::npos : Dot;
}

bool EqualNoCase(const std::string& A, const std::string& B)
{
    // Sizes are compared first because std::equal takes its length from A alone and would run past
    // a shorter B.
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) {
        // tolower is undefined for negative values, so characters above 127 need the cast to
        // unsigned char.
        return std::tolower(static_cast<unsigned char>(X)) == std::tolower(static_cast<unsigned char>(Y));
    });
}

bool HasWildcard(const std::string& Name)
{
    return Name.find_first_of("*?") != std::string::npos;
}

std::string WithSlash(std::string Dir)
{
    // An empty directory stays empty, meaning the current one; adding a slash would turn it into
    // the root.
    if (!Dir.empty() && Dir.back() != '/')
        Dir += '/';
    return Dir;
}

std::string ProgramDirectory()
{
    std::error_code Error;
    // On Linux this link points to the running executable. If it cannot be read the result is
    // empty, which callers must allow for.
    fs::path Exe = fs::read_symlink("/proc/self/exe", Error);
    if (Error || Exe.empty())
        return {};
    return WithSlash(Exe.parent_path().string());
}

// Name in Dir, exactly or, failing that, ignoring case.
bool FindIn(const std::string& Dir, const std::string& Name, std::string& Found)
{
    std::string Candidate = FindFileNoCase(Dir, Name);
    // FindFileNoCase returns a path even when nothing matches, so the hit has to be confirmed.
    // Found is left alone on failure, which lets LocateFile pass its own Name as the output.
    if (!FileExists(Candidate))
        return false;
    Found = Candidate;
    return true;
}

} // namespace

std::string SetFileExtension(const std::string& Name, const std::string& Ext)
{
    // The old rule cut at the first dot, so "proj.v2.pcb" was saved as "proj.PCB"; only the
    // extension of the file-name part is replaced.
    std::size_t Dot = LastExtensionDot(Name);
    // The dot is added here, so Ext comes without one: "proj.v2.pcb" with "PCB" becomes
    // "proj.v2.PCB".
    return (Dot == std::string::npos ? Name : Name.substr(0, Dot)) + "." + Ext;
}

std::string MapTempToBoardName(const std::string& Name)
{
    // Only names of up to three characters or ending in "$$$" are changed: "board.$$$" becomes
    // "board.PCB". The length counts the whole string, directory included.
    if (Name.size() <= 3 || Name.ends_with("$$$"))
        return SetFileExtension(Name, "PCB");
    return Name;
}

std::string PrefixFileName(const std::string& Name, const std::string& Prefix)
{
    std::string Dir, Base, Ext;
    SplitFileName(Name, Dir, Base, Ext);
    // The old form kept 8 characters of the name, so long names shared one
    // prefixed name; the whole name is kept.
    return Dir + Prefix + Base + Ext;
}

void SplitFileName(const std::string& Path, std::string& Dir, std::string& Name, std::string& Ext)
{
    // Dir keeps its slash and Ext its dot, so joining the three parts gives Path back: "/a/b.c"
    // splits into "/a/", "b" and ".c".
    std::size_t Start = NameStart(Path);
    Dir = Path.substr(0, Start);
    std::size_t Dot = LastExtensionDot(Path);
    if (Dot == std::string::npos) {
        Name = Path.substr(Start);
        Ext.clear();
    } else {
        Name = Path.substr(Start, Dot - Start);
        Ext = Path.substr(Dot);
    }
}

std::string GetPathDirectory(const std::string& Path)
{
    return Path.substr(0, NameStart(Path));
}

std::string ResolveBesideFile(const std::string& Name, const std::string& File)
{
    // An empty or absolute name is returned as it is; a relative one is taken from File's
    // directory, not the current one.
    if (Name.empty() || Name.front() == '/')
        return Name;
    return GetPathDirectory(File) + Name;
}

std::string GetPathName(const std::string& Path)
{
    std::string Dir, Name, Ext;
    SplitFileName(Path, Dir, Name, Ext);
    return Name;
}

std::string GetPathNameAndExt(const std::string& Path)
{
    return Path.substr(NameStart(Path));
}

std::string ProgramDirFileName(const std::string& Name)
{
    // Any directory in Name is dropped. If the program directory is unknown, the bare file name
    // remains.
    return ProgramDirectory() + GetPathNameAndExt(Name);
}

std::string GetWindowsDirectoryPath()
{
    std::string Dir;
    // The first variable that is set and not empty wins. KDX_HOME is used as given, while the
    // other two get a kdx subdirectory.
    if (const char* Home = std::getenv("KDX_HOME"); Home && *Home)
        Dir = Home;
    else if (const char* Config = std::getenv("XDG_CONFIG_HOME"); Config && *Config)
        Dir = std::string(Config) + "/kdx";
    else if (const char* User = std::getenv("HOME"); User && *User)
        Dir = std::string(User) + "/.config/kdx";
    else
        Dir = ".";
    std::error_code Error;
    // The directory is created on demand. A failure does not throw, and the path is returned
    // regardless.
    fs::create_directories(Dir, Error);
    return WithSlash(Dir);
}

std::string FindFileNoCase(const std::string& Dir, const std::string& Name)
{
    std::string Base = WithSlash(Dir);
    std::error_code Error;
    // An exact match is preferred, since a case-sensitive file system can hold several spellings
    // of one name.
    if (fs::exists(Base + Name, Error))
        return Base + Name;
    // The error_code forms end the loop on an unreadable directory, where a plain ++ could throw.
    for (fs::directory_iterator It(Dir.empty() ? "." : Dir, Error), End; !Error && It != End; It.increment(Error)) {
        std::string Entry = It->path().filename().string();
        if (EqualNoCase(Entry, Name))
            return Base + Entry;
    }
    // With no match the requested spelling is returned, so a caller can use it to create the file.
    return Base + Name;
}

std::string GetSettingsFileName()
{
    return FindFileNoCase(GetWindowsDirectoryPath(), "KDX.INI");
}

bool FileExists(const std::string& Name)
{
    if (Name.empty())
        return false;
    std::error_code Error;
    // status follows symbolic links, so a link to a directory is rejected and a dangling link does
    // not count as a file.
    auto Status = fs::status(Name, Error);
    // A file that cannot be opened for reading is still there.
    return !Error && fs::exists(Status) && !fs::is_directory(Status);
}

bool LocateFile(std::string& Name)
{
    if (FileExists(Name))
        return true;
    std::string Dir = ProgramDirectory();
    // The program directory is tried after the name as given and before the wider search. Name
    // changes only on a hit, so the next step still sees the original.
    if (!Dir.empty() && FindIn(Dir, GetPathNameAndExt(Name), Name))
        return true;
    return SearchPathForFile(Name);
}

bool SearchPathForFile(std::string& Name)
{
    if (Name.empty())
        return false;
    std::string Plain = GetPathNameAndExt(Name);
    // A name with a directory is looked for only there, ignoring case; the search list below is
    // for bare names.
    if (Name.find('/') != std::string::npos) {
        std::string Found;
        if (FindIn(GetPathDirectory(Name), Plain, Found)) {
            Name = fs::absolute(Found).lexically_normal().string();
            return true;
        }
        return false;
    }
    // The order sets the precedence: settings directory, program directory, its shared data
    // directory, then the PATH entries.
    std::vector<std::string> Dirs { GetWindowsDirectoryPath() };
    if (std::string Program = ProgramDirectory(); !Program.empty()) {
        Dirs.push_back(Program);
        Dirs.push_back(Program + "../share/kdx/");
    }
    if (const char* Path = std::getenv("PATH")) {
        std::string List = Path;
        std::size_t Start = 0;
        // Using <= lets a trailing colon yield one last empty entry: "/bin:" gives "/bin/" and
        // then "./", the current directory.
        while (Start <= List.size()) {
            std::size_t End = List.find(':', Start);
            std::string Entry = List.substr(Start, End == std::string::npos ? std::string::npos : End - Start);
            Dirs.push_back(Entry.empty() ? "./" : WithSlash(Entry));
            if (End == std::string::npos)
                break;
            Start = End + 1;
        }
    }
    for (const std::string& Dir : Dirs) {
        std::string Found;
        if (FindIn(Dir, Plain, Found)) {
            // The absolute form stays valid if the current directory changes later, and
            // normalising removes the "../" of the shared data entry.
            Name = fs::absolute(Found).lexically_normal().string();
            return true;
        }
    }
    return false;
}

std::int32_t GetFileSize(const std::string& Name)
{
    std::error_code Error;
    auto Size = fs::file_size(Name, Error);
    // Called before the error test, so it runs on both outcomes.
    ClearIOResult();
    if (Error)
        return 0;
    // Sizes beyond the 32-bit range are reported as 2147483647. A result of 0 can mean an empty
    // file or one whose size could not be read.
    return Size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<std::int32_t>(Size);
}

void DeleteFileIfExists(const std::string& Name)
{
    // FileExists rejects directories, which matters because fs::remove would delete an empty one.
    // A failed removal is not reported to the caller.
    if (FileExists(Name)) {
        std::error_code Error;
        fs::remove(Name, Error);
    }
    ClearIOResult();
}

bool PromptOpenFileById(std::string& FileName, int TitleId)
{
    const auto& Hooks = GetServiceHooks();
    // Without an installed dialog the answer is false, the same as a cancel.
    return Hooks.RunFileOpenDialog && Hooks.RunFileOpenDialog(FileName, LoadStringText(TitleId));
}

bool PromptSaveFileById(std::string& FileName, int TitleId)
{
    const auto& Hooks = GetServiceHooks();
    return Hooks.RunSaveAsDialog && Hooks.RunSaveAsDialog(FileName, LoadStringText(TitleId));
}

bool PromptExistingFile(std::string& Name, const std::string& DefExt, int TitleId)
{
    // Only three characters of the extension are used, both for the starting pattern and for
    // completing a name.
    std::string Ext = DefExt.substr(0, 3);
    std::string Working = Name.empty() ? "*." + Ext : Name;
    for (;;) {
        if (!PromptOpenFileById(Working, TitleId))
            return false;
        // A name typed without a dot is completed before the existence test: "board" with "PCB" is
        // looked up as "board.PCB".
        if (!Ext.empty() && GetPathNameAndExt(Working).find('.') == std::string::npos)
            Working += "." + Ext;
        if (FileExists(Working)) {
            Name = Working;
            return true;
        }
        // After the message the dialog opens again with the failed name still in Working; only a
        // cancel or an existing file ends the loop.
        ShowErrorById(126);
    }
}

bool PromptSaveFile(std::string& Name, const std::string& DefExt, int TitleId)
{
    std::string Working = Name;
    for (;;) {
        if (!PromptSaveFileById(Working, TitleId))
            return false;
        std::string Plain = GetPathNameAndExt(Working);
        // A pattern such as "*.PCB" or a bare directory is no file to save to, so the dialog
        // simply opens again.
        if (Plain.empty() || HasWildcard(Plain))
            continue;
        std::string Chosen = Working;
        // The extension is settled before the overwrite check, so the question concerns the file
        // that will really be written. An empty DefExt strips the extension: "list.txt" becomes
        // "list".
        if (!DefExt.empty())
            Chosen = SetFileExtension(Chosen, DefExt);
        else if (std::size_t Dot = LastExtensionDot(Chosen); Dot != std::string::npos)
            Chosen = Chosen.substr(0, Dot);
        if (!FileExists(Chosen)) {
            Name = Chosen;
            return true;
        }
        int Answer = AskOverwrite(Chosen);
        if (Answer == id_Yes) {
            Name = Chosen;
            return true;
        }
        if (Answer == id_Cancel)
            return false;
        // Reached on No: the dialog returns with the adjusted name so the user can choose another.
        Working = Chosen;
    }
}

bool PromptSavePcbFile(std::string& Name, std::uint8_t& Format)
{
    const auto& Hooks = GetServiceHooks();
    if (!Hooks.RunSaveBoardAs)
        return false;
    std::string Working = Name;
    for (;;) {
        if (!Hooks.RunSaveBoardAs(Working, "PCB", Format))
            return false;
        if (!FileExists(Working)) {
            Name = Working;
            return true;
        }
        // Yes accepts the existing file, Cancel gives up with Name unchanged, and No goes round to
        // the dialog again.
        int Answer = AskOverwrite(Working);
        if (Answer == id_Yes) {
            Name = Working;
            return true;
        }
        if (Answer == id_Cancel)
            return false;
    }
}

int AskOverwrite(const std::string& Name)
{
    // The raw id is returned because the save loops treat Yes, No and Cancel differently.
    return MessageYesNoCancelWithText(64, Name);
}

void ReportReadOnlyFile(const std::string& Name)
{
    Beep();
    // The file name goes on a line of its own below string 336.
    ShowStopMessage(LoadStringText(336) + "\n" + Name);
}

void ReportDuplicateNodes(const std::string& NetName)
{
    Beep();
    ShowStopMessage(LoadStringText(111) + "\n" + NetName);
}
