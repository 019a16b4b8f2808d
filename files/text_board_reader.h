// The text board reader: files "PCB FILE 6" of versions 1.0 to 2.70 into a fresh current board.
#pragma once

#include <string>
#include <string_view>

// Reads FileName, a text board file of text version index 0 (1.0) .. 9 (2.70), into CurrentBoard.
// Nothing reaches the board unless the whole file read cleanly: every number, layer, shape, count and
// length is checked first. False, with the system's message shown and AbortRequested set, on failure.
// ViewRestored is set when the file carried a DEFAULTS block.
bool ReadTextBoardFile(const std::string& FileName, int VersionIndex, bool& ViewRestored);

// The same from the bytes of a file (FileName only names the board in texts and its ECO log).
bool ReadTextBoardBytes(std::string_view Bytes, int VersionIndex, const std::string& FileName, bool& ViewRestored);

// Registers the text reader and writers with the board file hub.
void InstallTextBoardFormat();
