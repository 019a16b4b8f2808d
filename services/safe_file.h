// Replacing a file safely: the new content goes to a temporary file beside the
// target, every write and the close are checked, and only a complete file is
// renamed over the old one, so a failed save never destroys the previous file.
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

class TSafeFile {
public:
    TSafeFile() = default;
    explicit TSafeFile(const std::string& Path) { Open(Path); }
    ~TSafeFile(); // abandons an uncommitted file
    TSafeFile(const TSafeFile&) = delete;
    TSafeFile& operator=(const TSafeFile&) = delete;

    // Creates the temporary file beside Path. False (with the I/O code) on failure.
    bool Open(const std::string& Path);
    // Writes fail silently once one has failed; Commit then reports it.
    bool Write(std::string_view Data);
    bool WriteLine(std::string_view Line); // Line followed by CR LF
    bool Put(char C) { return Write(std::string_view(&C, 1)); }
    // Flushes, closes and renames the temporary file over the target. When
    // BackupPath is not empty the previous target is first renamed to it, and
    // only once the new file is complete. False when anything failed: the
    // target (and any old backup) is then left as it was.
    bool Commit(const std::string& BackupPath = {});
    // Deletes the temporary file; the target is untouched.
    void Abandon();

    bool IsOpen() const { return File != nullptr; }
    bool Failed() const { return ErrorCode != 0; }
    // The I/O result code of the first failure (see services/services.h), or 0.
    int IOCode() const { return ErrorCode; }
    const std::string& TargetPath() const { return Target; }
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
