// Opening a file to read it without ever waiting on the open: only a regular file is opened, so a named
// pipe, a device or a directory given where a file belongs is refused at once instead of freezing the
// program until something writes into it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// The descriptor of Path opened for reading (and writing, with ReadWrite) when Path is a regular file,
// or -1 with IOCode set: the code of the failed open (io_FileNotFound, io_AccessDenied ...), or
// io_InvalidAccess for anything but a regular file.
int OpenRegularFile(const std::string& Path, int& IOCode, bool ReadWrite = false);
// The same as a stream in Mode, "rb" or "r+b"; null with IOCode set.
std::FILE* OpenRegularFileStream(const std::string& Path, const char* Mode, int& IOCode);

// The most a text file read whole (a netlist, an import, a list) may hold: past any such file a person
// makes, and short of what the reader's copies could hold.
constexpr std::uintmax_t MaxTextFileBytes = std::uintmax_t(1) << 30;

enum class TOversizeFile {
    Refuse, // io_ReadError, before anything is read
    Cut, // only the first MaxBytes are read
};
// Reads the whole regular file Path into Bytes; a file longer than MaxBytes is refused or cut. 0 or the
// I/O code, Bytes then empty.
int ReadRegularFile(const std::string& Path, std::string& Bytes, std::uintmax_t MaxBytes,
    TOversizeFile Oversize = TOversizeFile::Refuse);
