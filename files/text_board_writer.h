// The text board writer: the whole board as version 2.70, the 1.10 export for older programs, and the
// selection file (the selected components and free primitives, every reference 0).
#pragma once

#include "files/binary_board_writer.h"

#include <string>

// Each encodes CurrentBoard into Sink; DisplayName goes into the progress title. False, with the failure
// reported and AbortRequested set, when a write failed or the designer stopped the save.
bool WriteTextBoard(TBinaryBlockSink Sink, const std::string& DisplayName);
bool ExportTextBoardV110(TBinaryBlockSink Sink, const std::string& DisplayName);
bool WriteTextSelection(TBinaryBlockSink Sink, const std::string& DisplayName);

// Writes the selection file to FileName through a temporary file; only a complete file replaces an older
// one. False, reported, with FileName as it was, on failure.
bool WriteTextSelectionFile(const std::string& FileName);
