// Unreadable files for the tests, through the permission bits and the thread's capabilities.
#include "tests/support/unreadable_file.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

namespace {

// The effective capabilities of the calling thread that let the superuser read any file, on or off.
bool SetFileOverride(bool On)
{
    __user_cap_header_struct Header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct Data[_LINUX_CAPABILITY_U32S_3] {};
    if (::syscall(SYS_capget, &Header, Data) != 0)
        return false;
    constexpr unsigned Bits = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
    Data[0].effective = On ? Data[0].effective | (Data[0].permitted & Bits) : Data[0].effective & ~Bits;
    return ::syscall(SYS_capset, &Header, Data) == 0;
}

} // namespace

TUnreadableFile::TUnreadableFile(std::string FilePath)
    : Path(std::move(FilePath))
{
    if (::chmod(Path.c_str(), 0) != 0)
        return;
    if (::geteuid() == 0)
        Dropped = SetFileOverride(false);
    const int Fd = ::open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    IsReady = Fd < 0;
    if (Fd >= 0)
        ::close(Fd);
}

TUnreadableFile::~TUnreadableFile()
{
    if (Dropped)
        SetFileOverride(true);
    ::chmod(Path.c_str(), 0644);
}
