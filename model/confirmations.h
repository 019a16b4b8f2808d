// The questions live in services/confirmations.h; this name stays while callers move over.
#pragma once

#include "model/board.h"
#include "services/confirmations.h"

// The save question about the current board.
inline int AskSaveChanges()
{
    return AskSaveChanges(GetBoardTitle());
}
