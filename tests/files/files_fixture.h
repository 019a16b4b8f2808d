// The file tests' fixture: the shared engine session with faked shell services and a scratch directory
// that goes with everything in it after the test.
#pragma once

#include "model/board.h"
#include "model/factory.h"
#include "model/model_hooks.h"
#include "model/open_boards.h"
#include "model/session_settings.h"
#include "model/settings_records.h"
#include "services/safe_file.h"
#include "services/services.h"
#include "tests/support/fake_services.h"
#include "tests/support/model_session.h"
#include "tests/support/scoped_temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

// A file of Size bytes that begins with Head and holds nothing on the disk after it.
inline void WriteSparseFile(const std::string& Path, const std::string& Head, std::uintmax_t Size)
{
    std::ofstream(Path, std::ios::binary) << Head;
    std::filesystem::resize_file(Path, Size);
}

class FilesTest : public ModelSession {
protected:
    void SetUp() override
    {
        ModelSession::SetUp();
        Services = std::make_unique<FakeServices>();
        Scratch = std::make_unique<ScopedTempDir>("files-" + ScopedTempDir::CurrentTestTag());
        Dir = Scratch->Path();
    }

    void TearDown() override
    {
        Services.reset();
        ModelSession::TearDown();
        Scratch.reset();
    }

    std::string PathOf(const std::string& Name) const { return (Dir / Name).string(); }

    static std::string ReadFile(const std::string& Path)
    {
        std::ifstream In(Path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    }
    static void WriteFile(const std::string& Path, const std::string& Bytes)
    {
        std::ofstream Out(Path, std::ios::binary);
        Out << Bytes;
    }

    std::vector<std::string> Messages() const { return Services->MessageTexts(); }

    std::unique_ptr<FakeServices> Services;
    std::unique_ptr<ScopedTempDir> Scratch;
    std::filesystem::path Dir;
};
