// The tests' temporary directories: gone after their scope, and those of ended runs swept.
#include <gtest/gtest.h>

#include "tests/support/scoped_temp_dir.h"

#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

// Follows one directory through its scope, then checks the sweep of directories left by other
// processes. The first half yields a real directory whose parent is reused as the place to plant
// two probe names, one carrying an ended process's id and one carrying this process's own. The
// sweep must tell them apart by that id.
TEST(ScopedTempDir, GoesWithWhatItHoldsAndSweepsOnlyEndedRuns)
{
    fs::path Kept;
    {
        ScopedTempDir Dir("Suite/Name/3");
        Kept = Dir.Path();
        ASSERT_TRUE(fs::is_directory(Kept));
        EXPECT_EQ(Kept.filename().string().find("Suite_Name_3"), 4u) << "one directory, whatever the tag";
        fs::create_directories(Kept / "a" / "b");
        std::ofstream(Kept / "a" / "b" / "file") << "x";
        // Without write permission on "a", its child "b" cannot be unlinked by an ordinary user,
        // so the clean-up has to cope with a read-only directory.
        fs::permissions(Kept / "a", fs::perms::owner_read | fs::perms::owner_exec);
    }
    EXPECT_FALSE(fs::exists(Kept));

    // A process that has ended, and this one.
    const pid_t Child = ::fork();
    if (Child == 0)
        ::_exit(0);
    ASSERT_GT(Child, 0);
    ::waitpid(Child, nullptr, 0);
    const fs::path Tmp = Kept.parent_path();
    // The child was waited for first, because an unreaped process still holds its id.
    const fs::path Ended = Tmp / ("kdx-probe-p" + std::to_string(Child) + "-AbC123");
    const fs::path Running = Tmp / ("kdx-probe-p" + std::to_string(::getpid()) + "-AbC123");
    fs::create_directories(Ended / "inside");
    fs::create_directories(Running);
    ScopedTempDir::RemoveLeftovers();
    EXPECT_FALSE(fs::exists(Ended));
    EXPECT_TRUE(fs::exists(Running));
    fs::remove_all(Running);
}
