// Scoped temporary directories of the tests.
#include "tests/support/scoped_temp_dir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <system_error>
#include <vector>

ScopedTempDir::ScopedTempDir(const std::string& Tag)
{
    std::string Clean;
    // Short, so that sockets made below it stay within the 108 bytes of a socket path.
    for (char C : Tag.substr(0, 32))
        Clean += std::isalnum(static_cast<unsigned char>(C)) || C == '-' || C == '_' ? C : '_';
    std::string Template = (std::filesystem::temp_directory_path() / ("kdx-" + Clean + "-XXXXXX")).string();
    std::vector<char> Buffer(Template.begin(), Template.end());
    Buffer.push_back('\0');
    if (::mkdtemp(Buffer.data()))
        Dir = Buffer.data();
    else
        ADD_FAILURE() << "cannot make a temporary directory from " << Template;
}

ScopedTempDir::~ScopedTempDir()
{
    if (Dir.empty())
        return;
    std::error_code Error;
    // A test may have taken away its own write permissions; they come back so that all goes.
    std::filesystem::permissions(Dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, Error);
    for (auto It = std::filesystem::recursive_directory_iterator(Dir, Error);
         !Error && It != std::filesystem::recursive_directory_iterator(); It.increment(Error))
        if (It->is_directory(Error) && !It->is_symlink(Error))
            std::filesystem::permissions(
                It->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add, Error);
    std::filesystem::remove_all(Dir, Error);
}

std::string ScopedTempDir::CurrentTestTag()
{
    const auto* Info = ::testing::UnitTest::GetInstance()->current_test_info();
    return Info ? std::string(Info->test_suite_name()) + "-" + Info->name() : std::string("kdx");
}
