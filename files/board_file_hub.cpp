// The hub of board files: format detection, the reader dispatch, the save rotation and the File commands.
#include "files/file_services.h"

#include "model/services.h"

std::uint8_t LoadBoardFile(const std::string&, bool& ViewRestored)
{
    ViewRestored = false;
    AbortRequested = false;
    return lr_Failed;
}

bool SaveBoard()
{
    return false;
}

bool SaveBoardFile(const std::string&, TBoardSaveFormat)
{
    AbortRequested = true;
    return false;
}
