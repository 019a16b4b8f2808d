// A started board model with faked shell services and a scratch directory, for the file tests.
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

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AbortRequested = false;
        ModelHooks = TModelHooks {};
        CurrentBoard = nullptr;
        InitBoardDataUnit();
        ASSERT_TRUE(InitPrimitiveFactory());
        ASSERT_TRUE(InitSessionSettings());
        ResetSettingsToDefaults();
        ClearIOResult();
        Services = std::make_unique<FakeServices>();
        const auto* Info = ::testing::UnitTest::GetInstance()->current_test_info();
        Dir = std::filesystem::temp_directory_path()
            / ("kdx_files_" + std::to_string(::getpid()) + "_" + Info->test_suite_name() + "_" + Info->name());
        std::filesystem::remove_all(Dir);
        std::filesystem::create_directories(Dir);
    }

    void TearDown() override
    {
        InjectSafeFileFault(TSafeFileFault::None);
        Services.reset();
        AbortRequested = false;
        for (TBoard* B : Boards) {
            RemoveOpenBoard(B);
            DisposeBoard(B);
        }
        CurrentBoard = nullptr;
        ModelHooks = TModelHooks {};
        ClearIOResult();
        std::filesystem::remove_all(Dir);
    }

    // A new board, current, freed after the test.
    TBoard* OpenBoard()
    {
        TBoard* B = NewBoard();
        if (B)
            Boards.push_back(B);
        return B;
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
    std::filesystem::path Dir;
    std::vector<TBoard*> Boards;
};
