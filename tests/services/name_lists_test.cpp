// Natural-order name lists: comparison, sort and growth past the old limit.
#include <gtest/gtest.h>

#include "services/name_lists.h"
#include "tests/support/fake_services.h"

#include <algorithm>
#include <random>

namespace {
// Checks the comparison, sorting and limits of the name lists, which outlive a test, so the tests
// that fill them call ClearNameLists first. Entries are numbered from 1, and Names copies the
// first list into a vector for comparing.
std::vector<std::string> Names()
{
    std::vector<std::string> Result;
    for (int I = 1; I <= GetNameListCount(); ++I)
        Result.push_back(GetNameListItem(I));
    return Result;
}
} // namespace

TEST(NameLists, SortsInNaturalOrder)
{
    ClearNameLists();
    // As plain text R10 would come before R2; the digits are compared as the numbers 10 and 2.
    for (const char* N : { "R1", "R10", "R2", "C5" })
        AddNameListItem(N);
    SortNameList();
    EXPECT_EQ(Names(), (std::vector<std::string> { "C5", "R1", "R2", "R10" }));
}

TEST(NameLists, ComparesByRuns)
{
    // The last argument selects the relation: 3 holds when the first name sorts before the second,
    // 4 when it sorts after.
    EXPECT_TRUE(CompareNames("U1", "U1A", 3));
    EXPECT_TRUE(CompareNames("U1A", "U1", 4));
    EXPECT_TRUE(CompareNames("R5 spare", "R5", 1));
    EXPECT_TRUE(CompareNames("R5 spare", "R5", 2));
    EXPECT_TRUE(CompareNames("r1", "R1", 4)); // case counts
    // The last eight digits of 123456789 are 23456789, so the two runs are equal.
    EXPECT_TRUE(CompareNames("X123456789", "X23456789", 2)); // runs keep their last 8 digits
}

TEST(NameLists, LargeListsSortLikeAStableNaturalOrderAndGrow)
{
    FakeServices Fake;
    ClearNameLists();
    std::mt19937 Random(7);
    std::vector<std::string> Expected;
    for (int I = 0; I < 2500; ++I) {
        // 4 letters and 700 numbers give 2800 possible names; the fixed seed repeats the same
        // list.
        std::string Name = std::string(1, "CRUL"[Random() % 4]) + std::to_string(Random() % 700);
        Expected.push_back(Name);
        AddNameListItem(Name);
    }
    // The entry is stored cut to 20 characters, yet the longest length records the full 30.
    AddNameListItem(std::string(30, 'Z'));
    Expected.push_back(std::string(20, 'Z'));
    EXPECT_EQ(GetNameListCount(), 2501); // nothing dropped past 1,000
    EXPECT_EQ(GetLongestName(), 30);
    SortNameList();
    std::stable_sort(Expected.begin(), Expected.end(),
        [](const std::string& A, const std::string& B) { return CompareNames(A, B, 3); });
    EXPECT_EQ(Names(), Expected);
    // Every busy state begun must have been ended.
    EXPECT_EQ(Fake.BusyDepth, 0);
}

TEST(NameLists, EntriesOutsideTheListAreEmptyAndRunWithoutDisplayChoosesNothing)
{
    ResetServiceHooks();
    ClearNameLists();
    AddToNameList("GND");
    EXPECT_EQ(GetSecondNameListCount(), 1);
    EXPECT_EQ(GetSecondNameListItem(1), "GND");
    // Position 0 and a position past the end both answer empty.
    EXPECT_EQ(GetNameListItem(0), "");
    EXPECT_EQ(GetNameListItem(1), "");
    EXPECT_EQ(RunNameList(), 0);
    SetNameListTitle(std::string(90, 't'));
    EXPECT_EQ(GetNameListTitle().size(), 80u);
}
