// The one way the system replaces a file: temporary file, checked writes, rename.
#include "services/safe_file.h"

#include "services/services.h"

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace {

TSafeFileFault PendingFault = TSafeFileFault::None;

bool TakeFault(TSafeFileFault Step)
{
    if (PendingFault != Step)
        return false;
    PendingFault = TSafeFileFault::None;
    return true;
}

std::string TemporaryNameFor(const std::string& Path)
{
    static std::atomic<unsigned> Counter { 0 };
    std::filesystem::path Target(Path);
    for (;;) {
        std::filesystem::path Candidate = Target;
        Candidate += ".kdx-tmp" + std::to_string(Counter++);
        std::error_code Error;
        if (!std::filesystem::exists(Candidate, Error))
            return Candidate.string();
    }
}

} // namespace

void InjectSafeFileFault(TSafeFileFault Fault)
{
    PendingFault = Fault;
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
    Target = Path;
    ErrorCode = 0;
    if (Path.empty()) {
        Fail(io_FileNotFound);
        return false;
    }
    Temporary = TemporaryNameFor(Path);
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
    errno = 0;
    bool Flushed = std::fflush(File) == 0 && !std::ferror(File);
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

    std::error_code Error;
    // The new file keeps the old one's permissions.
    auto Status = std::filesystem::status(Target, Error);
    if (!Error && std::filesystem::is_regular_file(Status))
        std::filesystem::permissions(Temporary, Status.permissions(), Error);

    bool HadTarget = std::filesystem::exists(Target, Error);
    bool MovedToBackup = false;
    std::string OldBackup;
    if (!BackupPath.empty() && HadTarget) {
        // The old backup is only set aside until the new file is in place.
        if (std::filesystem::exists(BackupPath, Error)) {
            OldBackup = TemporaryNameFor(BackupPath);
            errno = 0;
            if (std::rename(BackupPath.c_str(), OldBackup.c_str()) != 0) {
                Fail(IOResultFromErrno(errno));
                Abandon();
                return false;
            }
        }
        errno = 0;
        if (std::rename(Target.c_str(), BackupPath.c_str()) != 0) {
            Fail(IOResultFromErrno(errno));
            if (!OldBackup.empty())
                std::rename(OldBackup.c_str(), BackupPath.c_str());
            Abandon();
            return false;
        }
        MovedToBackup = true;
    }
    errno = 0;
    bool Renamed = !TakeFault(TSafeFileFault::Rename) && std::rename(Temporary.c_str(), Target.c_str()) == 0;
    if (!Renamed) {
        Fail(errno ? IOResultFromErrno(errno) : io_AccessDenied);
        if (MovedToBackup)
            std::rename(BackupPath.c_str(), Target.c_str());
        if (!OldBackup.empty())
            std::rename(OldBackup.c_str(), BackupPath.c_str());
        Abandon();
        return false;
    }
    if (!OldBackup.empty())
        std::remove(OldBackup.c_str());
    Temporary.clear();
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
