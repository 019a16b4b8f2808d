// The binary board writer: the current board as a version 2.70 word stream.
#pragma once

#include "services/function_ref.h"

#include <string>
#include <string_view>

// Receives the bytes of the file in order (the binary writer hands whole 4,096-byte blocks); false when
// the write failed.
using TBinaryBlockSink = TFunctionRef<bool(std::string_view)>;

// Encodes CurrentBoard into Sink. DisplayName goes into the progress title. False, with the failure
// reported and AbortRequested set, when a write failed or the designer stopped the save.
bool WriteBinaryBoard(TBinaryBlockSink Sink, const std::string& DisplayName);

// A name of the board's settings (a file path most often) that a board file cannot hold whole is never
// cut: the save is refused, with a message naming the setting, and AbortRequested set. True when all fit.
bool CheckBoardNamesFitFile();

// Writes CurrentBoard to Path through a temporary file beside it; only a complete file replaces Path, and
// then the previous file becomes BackupPath (when given). False, reported, with Path as it was, on failure.
bool WriteBinaryBoardFile(const std::string& Path, const std::string& BackupPath = {});
