// Memory, disk and process figures read from /proc and statvfs.
#include "platform/system_info.h"

#include <malloc.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>

namespace {

// Gathers memory, disk and process figures from /proc, statvfs and the C allocator. ReadSmallFile
// supplies the /proc texts up to a limit, ParseMemInfo and GetSystemMemoryInfo turn them into byte
// counts, and CountProcessesNamed compares names after ProgramKey has reduced them to a common
// form. A source that cannot be read leaves zeros, with Known false for the disk and meminfo
// figures.
std::string ReadSmallFile(const std::string& Path, std::size_t Limit)
{
    std::ifstream In(Path, std::ios::binary);
    if (!In)
        return {};
    std::string Text(Limit, '\0');
    In.read(Text.data(), static_cast<std::streamsize>(Limit));
    Text.resize(static_cast<std::size_t>(In.gcount()));
    return Text;
}

// The program name without directory and without an ".exe" ending, in upper case.
std::string ProgramKey(std::string Name)
{
    // For example "/opt/bin/Dgm.exe" becomes "Dgm.exe", then "DGM.EXE", then "DGM".
    if (auto Slash = Name.find_last_of('/'); Slash != std::string::npos)
        Name.erase(0, Slash + 1);
    for (char& C : Name)
        C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
    // The length test keeps a name that is nothing but ".EXE" from becoming empty.
    if (Name.size() > 4 && Name.ends_with(".EXE"))
        Name.resize(Name.size() - 4);
    return Name;
}

} // namespace

TSystemMemoryInfo ParseMemInfo(const std::string& Text)
{
    TSystemMemoryInfo Info;
    std::istringstream In(Text);
    std::string Key;
    std::uint64_t Value = 0;
    bool HaveAvailable = false, HaveFree = false;
    std::string Rest;
    // The line "MemFree: 2048 kB" gives the key "MemFree:", the value 2048 and " kB" in Rest,
    // hence 2097152 bytes. Parsing ends at the first line whose second word is not a number.
    while (In >> Key >> Value) {
        std::getline(In, Rest);
        std::uint64_t Bytes = Value * 1024;
        if (Key == "MemAvailable:") {
            Info.AvailableBytes = Bytes;
            HaveAvailable = true;
        } else if (Key == "MemFree:") {
            Info.FreePhysicalBytes = Bytes;
            HaveFree = true;
        } else if (Key == "MemTotal:") {
            Info.TotalPhysicalBytes = Bytes;
        } else if (Key == "SwapTotal:") {
            Info.SwapTotalBytes = Bytes;
        }
    }
    // Kernels before 3.14 have no MemAvailable; free memory is the nearest figure.
    if (!HaveAvailable && HaveFree)
        Info.AvailableBytes = Info.FreePhysicalBytes;
    Info.Known = HaveAvailable || HaveFree;
    return Info;
}

TSystemMemoryInfo GetSystemMemoryInfo()
{
    TSystemMemoryInfo Info = ParseMemInfo(ReadSmallFile("/proc/meminfo", 16384));
    std::istringstream Statm(ReadSmallFile("/proc/self/statm", 256));
    std::uint64_t Size = 0, Resident = 0;
    // The first two numbers of statm are the total and the resident size in pages: 500 resident
    // pages of 4096 bytes are 2048000 bytes.
    if (Statm >> Size >> Resident) {
        long Page = sysconf(_SC_PAGESIZE);
        Info.HeldByProcessBytes = Resident * static_cast<std::uint64_t>(Page > 0 ? Page : 4096);
    }
    const struct mallinfo2 Heap = mallinfo2();
    Info.HeapFreeBytes = static_cast<std::uint64_t>(Heap.fordblks);
    return Info;
}

TDiskSpaceInfo GetDiskSpaceInfo(const std::string& Path)
{
    TDiskSpaceInfo Info;
    struct statvfs S { };
    if (statvfs(Path.empty() ? "." : Path.c_str(), &S) != 0)
        return Info;
    // Block counts are in units of f_frsize. f_bavail leaves out the blocks reserved for the
    // superuser, so FreeBytes is what an ordinary user can fill.
    Info.TotalBytes = static_cast<std::uint64_t>(S.f_blocks) * S.f_frsize;
    Info.FreeBytes = static_cast<std::uint64_t>(S.f_bavail) * S.f_frsize;
    Info.Known = true;
    return Info;
}

int CountProcessesNamed(const std::string& Name)
{
    std::string Wanted = ProgramKey(Name);
    if (Wanted.empty())
        return 0;
    DIR* Proc = opendir("/proc");
    if (!Proc)
        return 0;
    int Count = 0;
    uid_t Me = getuid();
    while (dirent* Entry = readdir(Proc)) {
        const char* Pid = Entry->d_name;
        // Directories of processes have names made of digits alone; the other entries of /proc are
        // skipped.
        if (!std::all_of(Pid, Pid + std::char_traits<char>::length(Pid), [](char C) { return C >= '0' && C <= '9'; }))
            continue;
        std::string Dir = std::string("/proc/") + Pid;
        struct stat S { };
        // A process may end between readdir and stat, in which case the failed stat skips it.
        if (stat(Dir.c_str(), &S) != 0 || S.st_uid != Me)
            continue;
        // The short name is cut to 15 characters; the first word of the command line holds the
        // whole program path.
        std::string Comm = ReadSmallFile(Dir + "/comm", 64);
        while (!Comm.empty() && (Comm.back() == '\n' || Comm.back() == '\0'))
            Comm.pop_back();
        std::string CmdLine = ReadSmallFile(Dir + "/cmdline", 4096);
        // Arguments in cmdline are separated by zero bytes, so the text before the first one is
        // the program as it was called. It is empty for some processes, and then the short name
        // alone decides.
        std::string Argv0 = CmdLine.substr(0, CmdLine.find('\0'));
        // One test joins both names, so a process that matches by both still counts once.
        if (ProgramKey(Comm) == Wanted || (!Argv0.empty() && ProgramKey(Argv0) == Wanted))
            ++Count;
    }
    closedir(Proc);
    return Count;
}
