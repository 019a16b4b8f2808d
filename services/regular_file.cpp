// Regular files opened without blocking: O_NONBLOCK on the open, fstat before the first read.
#include "services/regular_file.h"

#include "services/services.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int OpenRegularFile(const std::string& Path, int& IOCode, bool ReadWrite)
{
    IOCode = 0;
    if (Path.empty()) {
        IOCode = io_FileNotFound;
        return -1;
    }
    // A plain open of a pipe waits for a writer, and one of a device may wait for the device: the open
    // must not block, and only what fstat then calls a regular file is kept.
    const int Fd = ::open(Path.c_str(), (ReadWrite ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (Fd < 0) {
        const int Error = errno;
        // A directory opened to write is no regular file either.
        IOCode = Error == EISDIR ? io_InvalidAccess : IOResultFromErrno(Error ? Error : ENOENT);
        return -1;
    }
    struct stat Info { };
    if (::fstat(Fd, &Info) != 0 || !S_ISREG(Info.st_mode)) {
        ::close(Fd);
        IOCode = io_InvalidAccess;
        return -1;
    }
    const int Flags = ::fcntl(Fd, F_GETFL);
    if (Flags >= 0)
        ::fcntl(Fd, F_SETFL, Flags & ~O_NONBLOCK);
    return Fd;
}

std::FILE* OpenRegularFileStream(const std::string& Path, const char* Mode, int& IOCode)
{
    const bool ReadWrite = std::strchr(Mode, '+') != nullptr;
    const int Fd = OpenRegularFile(Path, IOCode, ReadWrite);
    if (Fd < 0)
        return nullptr;
    std::FILE* File = ::fdopen(Fd, Mode);
    if (!File) {
        IOCode = IOResultFromErrno(errno);
        ::close(Fd);
    }
    return File;
}

int ReadRegularFile(const std::string& Path, std::string& Bytes, std::uintmax_t MaxBytes, TOversizeFile Oversize)
{
    Bytes.clear();
    int Code = 0;
    const int Fd = OpenRegularFile(Path, Code);
    if (Fd < 0)
        return Code;
    struct stat Info { };
    const std::uintmax_t Size = ::fstat(Fd, &Info) == 0 && Info.st_size > 0 ? std::uintmax_t(Info.st_size) : 0;
    if (Size > MaxBytes && Oversize == TOversizeFile::Refuse) {
        ::close(Fd);
        return io_ReadError;
    }
    // The size is a hint only (a file may grow while it is read); the limit holds for what is read.
    Bytes.reserve(static_cast<std::size_t>(Size < MaxBytes ? Size : MaxBytes));
    char Buffer[65536];
    for (;;) {
        const std::uintmax_t Room = MaxBytes - Bytes.size();
        const std::size_t Want = Room < sizeof Buffer ? static_cast<std::size_t>(Room) + 1 : sizeof Buffer;
        const ssize_t Got = ::read(Fd, Buffer, Want);
        if (Got < 0 && errno == EINTR)
            continue;
        if (Got < 0) {
            Code = IOResultFromErrno(errno);
            if (Code == 0 || Code == io_WriteError)
                Code = io_ReadError;
            break;
        }
        if (Got == 0)
            break;
        if (std::uintmax_t(Got) > Room) {
            if (Oversize == TOversizeFile::Refuse) {
                Code = io_ReadError;
            } else {
                Bytes.append(Buffer, static_cast<std::size_t>(Room));
            }
            break;
        }
        Bytes.append(Buffer, static_cast<std::size_t>(Got));
    }
    ::close(Fd);
    if (Code)
        Bytes.clear();
    return Code;
}
