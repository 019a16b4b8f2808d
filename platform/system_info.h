// What the operating system tells about memory, disk space and running programs.
#pragma once

#include <cstdint>
#include <string>

struct TSystemMemoryInfo {
    std::uint64_t AvailableBytes = 0; // what new allocations can still get (MemAvailable)
    std::uint64_t FreePhysicalBytes = 0; // MemFree
    std::uint64_t TotalPhysicalBytes = 0;
    std::uint64_t SwapTotalBytes = 0;
    std::uint64_t HeldByProcessBytes = 0; // this process's resident set
    std::uint64_t HeapFreeBytes = 0; // free blocks this process's allocator holds for its next requests
    bool Known = false; // false when the figures could not be read
};

// From /proc/meminfo and /proc/self/statm.
TSystemMemoryInfo GetSystemMemoryInfo();
// Parses the text of /proc/meminfo (kB lines); for tests of odd systems.
TSystemMemoryInfo ParseMemInfo(const std::string& Text);

struct TDiskSpaceInfo {
    std::uint64_t TotalBytes = 0;
    std::uint64_t FreeBytes = 0; // available to this user
    bool Known = false;
};
// The file system that holds Path (the working directory when empty).
TDiskSpaceInfo GetDiskSpaceInfo(const std::string& Path = {});

// The number of running processes of this user whose program name matches Name ignoring case and
// any ".EXE" ending ("DGM.EXE" finds a program called dgm or DGM.EXE).
int CountProcessesNamed(const std::string& Name);
