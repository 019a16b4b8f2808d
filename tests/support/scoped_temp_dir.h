// A fresh directory below the temporary directory for one test, removed with everything in it when
// the scope ends: at the end of the test, after a failed assertion, or when a fixture's set-up fails.
// What a crashed or killed test process left is removed by the next test process that makes one.
#pragma once

#include <filesystem>
#include <string>

class ScopedTempDir {
public:
    // The name holds Tag (its first 24 characters, with characters other than letters, digits, "-" and "_" replaced)
    // and a unique suffix; parameterised test names ("Suite/Name/3") stay one directory.
    explicit ScopedTempDir(const std::string& Tag = "kdx");
    ~ScopedTempDir();
    ScopedTempDir(const ScopedTempDir&) = delete;
    ScopedTempDir& operator=(const ScopedTempDir&) = delete;

    const std::filesystem::path& Path() const { return Dir; }
    std::string PathOf(const std::string& Name) const { return (Dir / Name).string(); }

    // A tag made of the running test's suite and name.
    static std::string CurrentTestTag();
    // Removes the directories of this form whose process has ended (it crashed or was killed before it
    // could remove them); the first directory a process makes calls it.
    static void RemoveLeftovers();

private:
    std::filesystem::path Dir;
};
