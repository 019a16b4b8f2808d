// The fixture of the engine tests: a started board model, no board open, and the process state reset
// before and after every test (ResetProcessState), so that tests pass in any order.
#pragma once

#include "model/board.h"

#include <gtest/gtest.h>

#include <vector>

class ModelSession : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new board, current, taken off the open-boards list and freed after the test.
    TBoard* OpenBoard();

    std::vector<TBoard*> Boards;
};
