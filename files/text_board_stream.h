// The line and number reading and writing of text board files: numbers are read past blanks and line
// ends, texts run to the end of their line, and the rest of a line is skipped on request; lines are
// written with carriage return and line feed.
#pragma once

#include "files/binary_board_writer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class TTextCursor {
public:
    explicit TTextCursor(std::string_view Data);

    // The file ends at its last byte or at a ^Z.
    bool AtEnd() const { return Position >= Data.size() || Data[Position] == '\x1A'; }
    bool AtLineStart() const { return LineStart; }
    // The rest of the line (CR LF, LF or CR ends it), cut to Max characters; the line end is passed.
    std::string Line(std::size_t Max = 255);
    void SkipLine();
    // The next blank-separated token, past blanks and line ends; false at the end of the file.
    bool Token(std::string& Text);
    // A number; one that is not a number, or an integer outside 32 bits, marks the file damaged (Bad)
    // and gives 0. At the end of the file: 0, and Ended is set.
    std::int32_t Int();
    double Real();

    bool Bad = false;
    bool Ended = false;

private:
    std::string_view Data;
    std::size_t Position = 0;
    bool LineStart = true;
};

// Parses a whole token as a decimal integer of at most 32 bits.
bool ParseTextInteger(std::string_view Token, std::int32_t& Value);

// Builds the file's lines and hands them to the sink in pieces; a failed write stops the rest.
class TTextOutput {
public:
    explicit TTextOutput(TBinaryBlockSink Sink)
        : Sink(Sink)
    {
    }
    ~TTextOutput() = default;
    TTextOutput(const TTextOutput&) = delete;
    TTextOutput& operator=(const TTextOutput&) = delete;

    // Appends a value to the line being built, separated from the one before by one blank.
    TTextOutput& Value(std::int64_t V);
    TTextOutput& Value(const std::string& Text);
    // Begins the line with a blank; the next value follows it directly.
    TTextOutput& Blank();
    // Appends raw text (a text field).
    TTextOutput& Raw(std::string_view Text);
    // Ends the line being built.
    void EndLine();
    // A whole line.
    void Line(std::string_view Text);
    // Hands the rest to the sink; false when any write failed.
    bool Finish();
    bool Failed() const { return WriteFailed; }

private:
    void FlushIfFull();

    TBinaryBlockSink Sink;
    std::string Buffer;
    bool LineOpen = false;
    bool WriteFailed = false;
};
