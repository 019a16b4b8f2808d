// The binary board reader: files of versions 1.10 to 2.70 into a fresh current board.
#pragma once

#include <string>
#include <string_view>

// Reads FileName, a binary board file of binary version index 0 (1.10) .. 8 (2.70), into CurrentBoard.
// Nothing reaches the board unless the whole file read cleanly: every layer, shape, count and reference
// is checked first. False, with the system's message shown and AbortRequested set, on failure.
// ViewRestored is set when the file carried the view block.
bool ReadBinaryBoard(const std::string& FileName, int VersionIndex, bool& ViewRestored);

// The same from the bytes of a file (FileName only names the board in texts).
bool ReadBinaryBoardBytes(std::string_view Bytes, int VersionIndex, const std::string& FileName, bool& ViewRestored);
