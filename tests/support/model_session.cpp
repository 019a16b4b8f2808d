// The engine tests' fixture.
#include "tests/support/model_session.h"

#include "model/open_boards.h"
#include "model/process_state.h"

void ModelSession::SetUp()
{
    ASSERT_TRUE(ResetProcessState());
}

void ModelSession::TearDown()
{
    for (TBoard* B : Boards) {
        // Taken off the list before disposal, so the list isn't left pointing at freed memory.
        RemoveOpenBoard(B);
        DisposeBoard(B);
    }
    Boards.clear();
    ResetProcessState();
}

TBoard* ModelSession::OpenBoard()
{
    TBoard* B = NewBoard();
    // A failed creation returns null to the test and leaves TearDown nothing to free.
    if (B)
        Boards.push_back(B);
    return B;
}
