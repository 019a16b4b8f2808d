// The memory monitor: its settings, the measurement of free memory, the per-command check with its
// warning dialog, the set-up dialog, the System Status dialog and the memory reserve.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct TMemoryMonitorSettings {
    std::uint8_t Checking = 0;
    // Bytes; 64 bits, as today's memory sizes overflow 32.
    std::int64_t FreeSpace = 0; // what the system can still give (available memory)
    std::int64_t SwapFileSize = 0;
    std::int64_t FreePhysical = 0;
    std::int64_t HeldByApplication = 0; // this process's resident memory
    // The system-resource heaps of the old window system do not exist here: the figure stays 100 and
    // the resource warning never trips.
    double FreeResourcesPercent = 100.0;
    std::int32_t CheckIntervalKB = 16;
    std::uint8_t MemoryWarningSetting = 1;
    std::uint8_t ResourceWarningSetting = 1;
    std::uint8_t MemoryWarningOn = 1;
    std::uint8_t ResourceWarningOn = 1;
    std::int32_t MemoryThresholdKB = 2000;
    double ResourceThresholdPercent = 30.0;
};

// The live settings, created by InitMemoryMonitor.
extern TMemoryMonitorSettings MemoryMonitor;
// Bytes allocated since the last check (summed by HeapHook).
extern std::int32_t AllocatedSinceCheck;

void InitMemoryMonitor();
void MeasureMemory(TMemoryMonitorSettings& Settings);
bool IsMemoryLow(const TMemoryMonitorSettings& Settings);
bool IsResourcesLow(const TMemoryMonitorSettings& Settings);
bool IsMonitorOn(const TMemoryMonitorSettings& Settings);
// Before each command: measures and warns when a threshold is passed.
void CheckMemoryMonitor(TMemoryMonitorSettings& Settings);
void CheckMemoryMonitor();
// Called with the size of an allocation that failed: sums it and checks past the interval; answers
// 1 (the request then fails and its caller copes). The C++ allocator offers no heap-error function that
// is told the size of a request it could not satisfy, so nothing installs it: the check before every
// command is what watches memory here.
int HeapHook(std::size_t Size);
// The 204,800-byte block held from the frame's set-up until a memory warning lets it go.
void AllocateMemoryReserve();
bool IsMemoryReserveHeld();
void ReleaseMemoryReserve();

bool RunMemoryMonitorSetup(TMemoryMonitorSettings& Settings);
bool RunMemoryWarning(TMemoryMonitorSettings& Settings);
bool RunSystemInfo();

// Total free memory, the sum the warning compares with its threshold.
std::int64_t TotalFreeMemory(const TMemoryMonitorSettings& Settings);
std::string FormatByteSize(std::int64_t N);
// The warning's message for what is low.
std::string MemoryWarningText(bool MemoryLow, bool ResourcesLow);

// Commands 296 (Memory Monitor set-up) and System Status.
constexpr int MemoryMonitorCommand = 296;
constexpr int SystemStatusCommand = 150;
void RegisterMemoryMonitorCommands();
