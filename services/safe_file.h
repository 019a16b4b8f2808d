// Replacing a file safely: the new content goes to a temporary file beside the
// target, every write and the close are checked, the file is synced to disk, and
// only a complete file is renamed over the old one in one step, so neither a
// failed save nor a crash ever leaves the target missing or half written.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// Where a test makes the next replacement fail.
enum class TSafeFileFault {
    None,
    Open, // the temporary file cannot be created
    Write, // a write fails
    Flush, // the flush or close fails
    Rename, // the final rename fails
};

// The next TSafeFile that reaches the step fails there (as a full disk or a
// vanished directory would), once; tests use it to prove the old file survives.
void InjectSafeFileFault(TSafeFileFault Fault);

// The points of a commit between which a crash can fall.
enum class TSafeFileStep {
    None,
    Written, // the temporary file holds the data, not yet synced
    Synced, // the temporary file is on disk and closed
    BackupMade, // the old file also has its new backup name (a hard link or a copy)
    Replaced, // the temporary file has been renamed over the target
    BackupRenewed, // the new backup has replaced the old backup
    DirectorySynced, // the renames are on disk
};
// The process ends at once (std::_Exit(SafeFileKilledExitCode)) when a commit
// reaches Step, as a crash or a kill would end it there. Tests run it in a child.
constexpr int SafeFileKilledExitCode = 86;
void InjectSafeFileKill(TSafeFileStep Step);

class TSafeFile {
public:
    TSafeFile() = default;
    explicit TSafeFile(const std::string& Path) { Open(Path); }
    ~TSafeFile(); // abandons an uncommitted file
    TSafeFile(const TSafeFile&) = delete;
    TSafeFile& operator=(const TSafeFile&) = delete;

    // Creates the temporary file beside Path, or beside the file Path links to:
    // a symbolic link stays a link and its target gets the content. False (with
    // the I/O code) on failure.
    bool Open(const std::string& Path);
    // Writes fail silently once one has failed; Commit then reports it.
    bool Write(std::string_view Data);
    bool WriteLine(std::string_view Line); // Line followed by CR LF
    bool Put(char C) { return Write(std::string_view(&C, 1)); }
    // Flushes, syncs, closes and renames the temporary file over the target.
    // When BackupPath is not empty the previous target becomes the backup: it
    // gets the backup name as a second link (or a copy) before the rename, so the
    // target is never missing, and the old backup is replaced only after the new
    // file is in place. False when the new file is not in place: the target and
    // any old backup are then as they were (a backup name that is a directory is
    // refused this way). True with IOCode() set when only the backup could not be
    // renewed.
    bool Commit(const std::string& BackupPath = {});
    // Deletes the temporary file; the target is untouched.
    void Abandon();

    bool IsOpen() const { return File != nullptr; }
    bool Failed() const { return ErrorCode != 0; }
    // The I/O result code of the first failure (see services/services.h), or 0.
    int IOCode() const { return ErrorCode; }
    const std::string& TargetPath() const { return Target; } // with links followed
    const std::string& TemporaryPath() const { return Temporary; }

private:
    void Fail(int Code);

    std::FILE* File = nullptr;
    std::string Target;
    std::string Temporary;
    int ErrorCode = 0;
};

// Replaces Path by Content in one step. On failure the I/O code is also left
// pending for CheckIOResult.
bool ReplaceFileContent(const std::string& Path, std::string_view Content);
