// The DEFAULTS block (the board's view fields) and the OPTIONS block (its eight settings records) of a
// text board file. Both hold internal units, except the view lengths of a 1.0 or 1.1 file (mils).
#pragma once

#include "files/text_board_stream.h"
#include "model/board.h"

#include <string>

// Reads the block after its keyword line into View. A value that is not a number ends the block without a
// message, the fields not yet read keeping their values. FileName names the ECO log of files before 2.20.
void ReadTextDefaultsBlock(TTextCursor& F, int VersionIndex, const std::string& FileName, TBoardViewState& View);
// Reads the block after its keyword line into Board's settings records; the same layout in every version.
// A damaged value leaves F.Bad set.
void ReadTextOptionsBlock(TTextCursor& F, TBoard& Board);

// Write the keyword line and the block.
void WriteTextDefaultsBlock(TTextOutput& Out, const TBoardViewState& View);
void WriteTextOptionsBlock(TTextOutput& Out, TBoard& Board);
