// A started board model for tests: default records, templates and session settings, no board open.
#pragma once

#include "model/board.h"
#include "model/factory.h"
#include "model/model_hooks.h"
#include "model/session_settings.h"
#include "model/settings_records.h"
#include "services/services.h"

#include <gtest/gtest.h>

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AbortRequested = false;
        ModelHooks = TModelHooks {};
        CurrentBoard = nullptr;
        ASSERT_TRUE(InitBoardDataUnit());
        ASSERT_TRUE(InitPrimitiveFactory());
        ASSERT_TRUE(InitSessionSettings());
        ResetSettingsToDefaults();
    }

    void TearDown() override
    {
        AbortRequested = false;
        for (TBoard* B : Boards)
            DisposeBoard(B);
        CurrentBoard = nullptr;
        ModelHooks = TModelHooks {};
    }

    // A new board, current, freed after the test.
    TBoard* OpenBoard()
    {
        TBoard* B = NewBoard();
        if (B)
            Boards.push_back(B);
        return B;
    }

    std::vector<TBoard*> Boards;
};
