// The one way the system replaces a file: temporary file, checked writes, rename.
#include "services/safe_file.h"

#include "services/services.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace {

TSafeFileFault PendingFault = TSafeFileFault::None;
TSafeFileStep KillStep = TSafeFileStep::None;

bool TakeFault(TSafeFileFault Step)
{
    if (PendingFault != Step)
        return false;
    PendingFault = TSafeFileFault::None;
    return true;
}

void Reached(TSafeFileStep Step)
{
    if (KillStep == Step)
        std::_Exit(SafeFileKilledExitCode);
}

std::string TemporaryNameFor(const std::string& Path)
{
    static std::atomic<unsigned> Counter { 0 };
    std::filesystem::path Target(Path);
    for (;;) {
        std::filesystem::path Candidate = Target;
        Candidate += ".kdx-tmp" + std::to_string(Counter++);
        std::error_code Error;
        if (!std::filesystem::exists(std::filesystem::symlink_status(Candidate, Error)))
            return Candidate.string();
    }
}

// The file a chain of symbolic links ends at (which need not exist yet); Path itself when it is no link.
std::string FollowLinks(const std::string& Path)
{
    namespace fs = std::filesystem;
    fs::path Current(Path);
    for (int Hop = 0; Hop < 40; ++Hop) {
        std::error_code Error;
        if (!fs::is_symlink(fs::symlink_status(Current, Error)))
            break;
        fs::path Next = fs::read_symlink(Current, Error);
        if (Error)
            break;
        Current = Next.is_absolute() ? Next : Current.parent_path() / Next;
    }
    return Current.string();
}

std::string DirectoryOf(const std::string& Path)
{
    const std::filesystem::path Parent = std::filesystem::path(Path).parent_path();
    return Parent.empty() ? std::string(".") : Parent.string();
}

// A rename is durable only once its directory is synced; file systems that cannot sync a directory
// are left to their own guarantees.
void SyncDirectory(const std::string& Path)
{
    const int Dir = ::open(DirectoryOf(Path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Dir < 0)
        return;
    ::fsync(Dir);
    ::close(Dir);
}

// Copies From to a new file To, synced; 0 or the I/O code. For file systems without hard links.
int CopyWhole(const std::string& From, const std::string& To)
{
    const int In = ::open(From.c_str(), O_RDONLY | O_CLOEXEC);
    if (In < 0)
        return IOResultFromErrno(errno);
    const int Out = ::open(To.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (Out < 0) {
        const int Code = IOResultFromErrno(errno);
        ::close(In);
        return Code;
    }
    int Code = 0;
    char Buffer[65536];
    for (;;) {
        const ssize_t Got = ::read(In, Buffer, sizeof Buffer);
        if (Got == 0)
            break;
        if (Got < 0) {
            if (errno == EINTR)
                continue;
            Code = IOResultFromErrno(errno);
            break;
        }
        for (ssize_t Done = 0; Done < Got;) {
            const ssize_t Put = ::write(Out, Buffer + Done, static_cast<std::size_t>(Got - Done));
            if (Put < 0 && errno == EINTR)
                continue;
            if (Put <= 0) {
                Code = Put < 0 ? IOResultFromErrno(errno) : io_WriteError;
                break;
            }
            Done += Put;
        }
        if (Code)
            break;
    }
    if (!Code && ::fsync(Out) != 0)
        Code = IOResultFromErrno(errno);
    if (::close(Out) != 0 && !Code)
        Code = IOResultFromErrno(errno);
    ::close(In);
    if (Code)
        ::unlink(To.c_str());
    return Code;
}

} // namespace

void InjectSafeFileFault(TSafeFileFault Fault)
{
    PendingFault = Fault;
}

void InjectSafeFileKill(TSafeFileStep Step)
{
    KillStep = Step;
}

TSafeFile::~TSafeFile()
{
    if (File || !Temporary.empty())
        Abandon();
}

void TSafeFile::Fail(int Code)
{
    if (ErrorCode == 0)
        ErrorCode = Code ? Code : io_WriteError;
}

bool TSafeFile::Open(const std::string& Path)
{
    if (File || !Temporary.empty())
        Abandon();
    // Renaming over a symbolic link would replace the link and leave the file it names old.
    Target = Path.empty() ? Path : FollowLinks(Path);
    ErrorCode = 0;
    if (Path.empty()) {
        Fail(io_FileNotFound);
        return false;
    }
    Temporary = TemporaryNameFor(Target);
    if (TakeFault(TSafeFileFault::Open)) {
        Fail(io_PathNotFound);
        Temporary.clear();
        return false;
    }
    errno = 0;
    File = std::fopen(Temporary.c_str(), "wbx");
    if (!File) {
        Fail(IOResultFromErrno(errno));
        Temporary.clear();
        return false;
    }
    return true;
}

bool TSafeFile::Write(std::string_view Data)
{
    if (!File || ErrorCode)
        return false;
    if (TakeFault(TSafeFileFault::Write)) {
        Fail(io_WriteError);
        return false;
    }
    errno = 0;
    if (!Data.empty() && std::fwrite(Data.data(), 1, Data.size(), File) != Data.size()) {
        Fail(IOResultFromErrno(errno));
        return false;
    }
    return true;
}

bool TSafeFile::WriteLine(std::string_view Line)
{
    return Write(Line) && Write("\r\n");
}

bool TSafeFile::Commit(const std::string& BackupPath)
{
    if (!File) {
        Fail(io_FileNotOpen);
        return false;
    }
    Reached(TSafeFileStep::Written);
    errno = 0;
    bool Flushed = std::fflush(File) == 0 && !std::ferror(File);
    // A file system that cannot sync (EINVAL) keeps its own guarantees; any other failure is the disk's.
    if (Flushed && ::fsync(::fileno(File)) != 0 && errno != EINVAL)
        Flushed = false;
    if (!Flushed)
        Fail(IOResultFromErrno(errno));
    errno = 0;
    bool Closed = std::fclose(File) == 0;
    File = nullptr;
    if (!Closed)
        Fail(IOResultFromErrno(errno));
    if (TakeFault(TSafeFileFault::Flush))
        Fail(io_WriteError);
    if (ErrorCode) {
        Abandon();
        return false;
    }
    Reached(TSafeFileStep::Synced);

    namespace fs = std::filesystem;
    std::error_code Error;
    // The new file keeps the old one's permissions.
    const auto Status = fs::status(Target, Error);
    const bool HadTarget = !Error && fs::is_regular_file(Status);
    if (HadTarget)
        fs::permissions(Temporary, Status.permissions(), Error);

    // The old file takes its backup name under a temporary name first: the target keeps its name
    // until the rename below, and the old backup stays until the new file is in place.
    std::string NewBackup;
    if (!BackupPath.empty() && HadTarget) {
        const auto BackupStatus = fs::status(BackupPath, Error);
        if (fs::exists(BackupStatus) && !fs::is_regular_file(BackupStatus)) {
            Fail(io_AccessDenied);
            Abandon();
            return false;
        }
        NewBackup = TemporaryNameFor(BackupPath);
        if (::link(Target.c_str(), NewBackup.c_str()) != 0) {
            if (const int Code = CopyWhole(Target, NewBackup)) {
                Fail(Code);
                Abandon();
                return false;
            }
        }
        Reached(TSafeFileStep::BackupMade);
    }
    errno = 0;
    const bool Renamed = !TakeFault(TSafeFileFault::Rename) && std::rename(Temporary.c_str(), Target.c_str()) == 0;
    if (!Renamed) {
        Fail(errno ? IOResultFromErrno(errno) : io_AccessDenied);
        if (!NewBackup.empty())
            ::unlink(NewBackup.c_str());
        Abandon();
        return false;
    }
    Temporary.clear();
    Reached(TSafeFileStep::Replaced);
    if (!NewBackup.empty()) {
        errno = 0;
        if (std::rename(NewBackup.c_str(), BackupPath.c_str()) != 0) {
            Fail(IOResultFromErrno(errno));
            ::unlink(NewBackup.c_str());
        }
        Reached(TSafeFileStep::BackupRenewed);
    }
    SyncDirectory(Target);
    if (!BackupPath.empty() && DirectoryOf(BackupPath) != DirectoryOf(Target))
        SyncDirectory(BackupPath);
    Reached(TSafeFileStep::DirectorySynced);
    return true;
}

void TSafeFile::Abandon()
{
    if (File) {
        std::fclose(File);
        File = nullptr;
    }
    if (!Temporary.empty()) {
        std::remove(Temporary.c_str());
        Temporary.clear();
    }
}

bool ReplaceFileContent(const std::string& Path, std::string_view Content)
{
    TSafeFile File;
    if (File.Open(Path) && File.Write(Content) && File.Commit())
        return true;
    SetIOResult(File.IOCode());
    return false;
}
