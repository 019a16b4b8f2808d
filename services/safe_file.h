// Replacing a file safely: the new content goes to a temporary file beside the
// target, every write and the close are checked, the file is synced to disk, and
// only a complete file is renamed over the old one in one step, so neither a
// failed save nor a crash ever leaves the target missing or half written.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
// With Skip, that many files pass the step first (a batch takes the flush and
// rename steps file by file in the order its files were handed over).
void InjectSafeFileFault(TSafeFileFault Fault, int Skip = 0);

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
    friend class TSafeFileBatch;
    friend struct TSafeFileSyncPool;
    void Fail(int Code);
    // Flushes, syncs and closes the temporary file; false (with the code kept) on failure.
    bool SyncAndClose();
    // Open, with the injected fault already taken (or not) on the caller's thread.
    bool OpenTemporary(const std::string& Path, bool Faulted);

    std::FILE* File = nullptr;
    std::string Target;
    std::string Temporary;
    int ErrorCode = 0;
};

// Several replacements that stand or fall together. Each file handed over is
// flushed and synced at once on a worker thread (the workers serve every batch and
// last as long as the program), so the syncs overlap each other and the caller's
// further work. Commit waits for them and, only when every file
// is complete, renames each over its target in the order handed over; when a
// rename fails, the targets already replaced get their old files back (a target
// that did not exist is removed again). So after a failed commit every target is
// as it was and Failures() says which files failed.
class TSafeFileBatch {
public:
    struct TFailure {
        std::string Path; // the target (TargetPath)
        int IOCode = 0;
    };
    TSafeFileBatch();
    ~TSafeFileBatch(); // abandons every file not committed
    TSafeFileBatch(const TSafeFileBatch&) = delete;
    TSafeFileBatch& operator=(const TSafeFileBatch&) = delete;

    // Takes over an open file, and Content to write into it after what it holds already; the write
    // and the sync happen on a worker (a failure of either, or an earlier one, fails the commit).
    void Add(std::unique_ptr<TSafeFile> File, std::string Content = {});
    // Content for a file that replaces Path; the temporary file is made on a worker too, so a file
    // that cannot be made fails the commit. CheckCreatable answers beforehand whether the directory
    // Path names (links followed) takes new files: 0 or the I/O code.
    void Add(const std::string& Path, std::string Content);
    // From now on the files handed over by name wait in memory and are made only by Commit, so nothing of
    // the batch lies in their directories before then.
    void HoldUntilCommit() { Holding = true; }
    static int CheckCreatable(const std::string& Path);
    std::size_t Size() const;
    // True when every file is in place; the batch is then empty again.
    bool Commit();
    // Deletes every temporary file; the targets are untouched.
    void Abandon();
    // The files that failed in the last commit, in the order they were handed over.
    const std::vector<TFailure>& Failures() const { return FailureList; }

private:
    friend struct TSafeFileSyncPool;
    struct TEntry {
        std::unique_ptr<TSafeFile> File;
        std::string Content;
        std::string Path; // to open on the worker; empty when the file came open
        bool TargetIsFile = false; // the target was a regular file when the worker synced
        int OldFile = -1; // the old target held open, so removing its last name does not free it yet
    };
    void WaitForSyncs();
    std::vector<std::unique_ptr<TEntry>> Files;
    std::size_t Pending = 0; // jobs handed to the workers and not yet done
    bool Holding = false;
    std::vector<TEntry*> Held; // handed over while holding, not yet given to the workers
    std::vector<TFailure> FailureList;
};

// Replaces Path by Content in one step. On failure the I/O code is also left
// pending for CheckIOResult.
bool ReplaceFileContent(const std::string& Path, std::string_view Content);
