// Scoped temporary directories of the tests.
#include "tests/support/scoped_temp_dir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <regex>
#include <signal.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

// Gives a test its own directory and deletes it with the object, and clears away directories whose
// process is gone. The constructor writes the process id into the name and RemoveLeftovers reads
// it back, so the name's form must change in both together. Both ways of deleting go through
// RemoveAll, which ignores errors.
void RemoveAll(const std::filesystem::path& Dir)
{
    std::error_code Error;
    // A test may have taken away its own write permissions; they come back so that all goes.
    std::filesystem::permissions(Dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, Error);
    // A directory gets its permissions back before the iterator steps into it. Links are passed
    // over because setting permissions would follow them to their target.
    for (auto It = std::filesystem::recursive_directory_iterator(Dir, Error);
         !Error && It != std::filesystem::recursive_directory_iterator(); It.increment(Error))
        if (It->is_directory(Error) && !It->is_symlink(Error))
            std::filesystem::permissions(
                It->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add, Error);
    std::filesystem::remove_all(Dir, Error);
}

} // namespace

void ScopedTempDir::RemoveLeftovers()
{
    // The id is the number before the six-character ending: "kdx-a-p12-b-p4711-aB3xYz" gives 4711,
    // even with "-p12-" in the tag.
    static const std::regex Ours(R"(kdx-.*-p([0-9]+)-[A-Za-z0-9]{6})");
    std::error_code Error;
    std::vector<std::filesystem::path> Ended;
    for (const auto& Entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path(), Error)) {
        std::smatch Match;
        const std::string Name = Entry.path().filename().string();
        struct stat Info { };
        if (!std::regex_match(Name, Match, Ours) || ::lstat(Entry.path().c_str(), &Info) != 0 || !S_ISDIR(Info.st_mode)
            || Info.st_uid != ::getuid())
            continue;
        const long Pid = std::strtol(Match[1].str().c_str(), nullptr, 10);
        // Signal 0 sends nothing and only asks whether the process exists. Only ESRCH counts as
        // ended; a refusal for lack of permission means it still runs.
        if (Pid > 0 && Pid != ::getpid() && ::kill(static_cast<pid_t>(Pid), 0) != 0 && errno == ESRCH)
            Ended.push_back(Entry.path());
    }
    // Deleting waits until the listing is over, so the directory does not change under its
    // iterator.
    for (const auto& Dir : Ended)
        RemoveAll(Dir);
}

ScopedTempDir::ScopedTempDir(const std::string& Tag)
{
    static const bool Swept = (RemoveLeftovers(), true);
    (void)Swept;
    std::string Clean;
    // Short, so that sockets made below it stay within the 108 bytes of a socket path.
    for (char C : Tag.substr(0, 24))
        Clean += std::isalnum(static_cast<unsigned char>(C)) || C == '-' || C == '_' ? C : '_';
    // The process id tells a later run whether the directory's owner is still running.
    std::string Template
        = (std::filesystem::temp_directory_path() / ("kdx-" + Clean + "-p" + std::to_string(::getpid()) + "-XXXXXX"))
              .string();
    // mkdtemp writes the unique ending over the X's in place, so it needs a writable,
    // null-terminated copy.
    std::vector<char> Buffer(Template.begin(), Template.end());
    Buffer.push_back('\0');
    if (::mkdtemp(Buffer.data()))
        Dir = Buffer.data();
    else
        ADD_FAILURE() << "cannot make a temporary directory from " << Template;
}

ScopedTempDir::~ScopedTempDir()
{
    if (!Dir.empty())
        RemoveAll(Dir);
}

std::string ScopedTempDir::CurrentTestTag()
{
    const auto* Info = ::testing::UnitTest::GetInstance()->current_test_info();
    return Info ? std::string(Info->test_suite_name()) + "-" + Info->name() : std::string("kdx");
}
