// Tests of the system figures: memory from /proc, disk space, and finding running programs by name.
#include <gtest/gtest.h>

#include "platform/system_info.h"

#include <unistd.h>

#include <fstream>
#include <string>

// Feeds fixed text to the memory parser first, where exact figures can be expected. The live tests
// then assert only relations that do not depend on the machine, and the last one searches for the
// test program itself.
TEST(SystemInfoTest, MemInfoTextGivesBytes)
{
    TSystemMemoryInfo Info = ParseMemInfo("MemTotal:       16000000 kB\nMemFree:         1000 kB\n"
                                          "MemAvailable:    8000 kB\nSwapTotal:       2048 kB\n");
    EXPECT_TRUE(Info.Known);
    EXPECT_EQ(Info.TotalPhysicalBytes, 16000000ull * 1024);
    EXPECT_EQ(Info.AvailableBytes, 8000ull * 1024);
    EXPECT_EQ(Info.FreePhysicalBytes, 1000ull * 1024);
    EXPECT_EQ(Info.SwapTotalBytes, 2048ull * 1024);
    // Older kernels: free memory stands in for the available figure; garbage tells nothing.
    EXPECT_EQ(ParseMemInfo("MemFree: 5 kB\n").AvailableBytes, 5u * 1024);
    EXPECT_FALSE(ParseMemInfo("garbage").Known);
}

TEST(SystemInfoTest, LiveFiguresAreThere)
{
    TSystemMemoryInfo Memory = GetSystemMemoryInfo();
    EXPECT_TRUE(Memory.Known);
    EXPECT_GT(Memory.AvailableBytes, 0u);
    EXPECT_GT(Memory.HeldByProcessBytes, 0u);
    TDiskSpaceInfo Disk = GetDiskSpaceInfo();
    EXPECT_TRUE(Disk.Known);
    EXPECT_GE(Disk.TotalBytes, Disk.FreeBytes);
    EXPECT_FALSE(GetDiskSpaceInfo("/no/such/place").Known);
}

TEST(SystemInfoTest, RunningProgramsAreFoundByNameIgnoringCaseAndExe)
{
    std::string Self;
    // The kernel's own name for this process, so at least one match is certain however the test
    // program is called.
    std::ifstream("/proc/self/comm") >> Self;
    ASSERT_FALSE(Self.empty());
    EXPECT_GE(CountProcessesNamed(Self), 1);
    std::string Upper = Self;
    for (char& C : Upper)
        C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
    EXPECT_GE(CountProcessesNamed(Upper + ".EXE"), 1);
    EXPECT_EQ(CountProcessesNamed("DGM.EXE-not-running-anywhere"), 0);
    // An empty name must match nothing, not the whole process list.
    EXPECT_EQ(CountProcessesNamed(""), 0);
}
