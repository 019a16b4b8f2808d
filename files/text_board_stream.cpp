// Reading and writing the lines and numbers of text board files.
#include "files/text_board_stream.h"

#include "files/binary_format.h"

#include <charconv>
#include <limits>

namespace {

// Turns the bytes of a text board into lines, tokens and numbers, and builds such lines for
// writing. TTextCursor moves forward through the data; Int and Real take one Token each and record
// trouble in Bad or Ended instead of stopping, so a caller can read a group of values and test the
// flags afterwards. TTextOutput gathers text in Buffer, passes it on at a line end once enough has
// collected, and needs Finish for the remainder.
bool IsSpace(char C)
{
    return C == ' ' || C == '\t' || C == '\r' || C == '\n';
}

} // namespace

TTextCursor::TTextCursor(std::string_view Data)
    : Data(Data)
{
}

std::string TTextCursor::Line(std::size_t Max)
{
    std::string Text;
    while (!AtEnd()) {
        const char C = Data[Position++];
        if (C == '\n')
            break;
        if (C == '\r') {
            if (Position < Data.size() && Data[Position] == '\n')
                ++Position;
            break;
        }
        // Characters past Max are still consumed, so the cursor lands after the line end; SkipLine
        // relies on this with Max 0.
        if (Text.size() < Max)
            Text += C;
    }
    LineStart = true;
    return Text;
}

void TTextCursor::SkipLine()
{
    Line(0);
}

bool TTextCursor::Token(std::string& Text)
{
    Text.clear();
    while (!AtEnd() && IsSpace(Data[Position]))
        ++Position;
    if (AtEnd()) {
        Ended = true;
        return false;
    }
    while (!AtEnd() && !IsSpace(Data[Position]))
        Text += Data[Position++];
    // The line end behind the token is not consumed, so a caller that wants the next line's text
    // must call SkipLine first.
    LineStart = false;
    return true;
}

bool ParseTextInteger(std::string_view Token, std::int32_t& Value)
{
    // std::from_chars does not accept a leading plus sign.
    if (!Token.empty() && Token.front() == '+')
        Token.remove_prefix(1);
    std::int64_t Wide = 0;
    // Parsing in 64 bits lets 2147483648 be read and then refused by the range test; End must
    // reach the token's end, so "12x" fails too.
    const auto [End, Error] = std::from_chars(Token.data(), Token.data() + Token.size(), Wide);
    if (Token.empty() || Error != std::errc() || End != Token.data() + Token.size()
        || Wide < std::numeric_limits<std::int32_t>::min() || Wide > std::numeric_limits<std::int32_t>::max())
        return false;
    Value = static_cast<std::int32_t>(Wide);
    return true;
}

std::int32_t TTextCursor::Int()
{
    std::string Text;
    if (!Token(Text))
        return 0;
    std::int32_t Value = 0;
    if (!ParseTextInteger(Text, Value)) {
        Bad = true;
        return 0;
    }
    return Value;
}

double TTextCursor::Real()
{
    std::string Text;
    if (!Token(Text))
        return 0.0;
    const std::optional<double> Value = ParseBinaryReal(Text);
    if (!Value) {
        Bad = true;
        return 0.0;
    }
    return *Value;
}

TTextOutput& TTextOutput::Value(std::int64_t V)
{
    return Value(std::to_string(V));
}

TTextOutput& TTextOutput::Value(const std::string& Text)
{
    if (LineOpen)
        Buffer += ' ';
    Buffer += Text;
    LineOpen = true;
    return *this;
}

TTextOutput& TTextOutput::Blank()
{
    Buffer += ' ';
    LineOpen = false;
    return *this;
}

TTextOutput& TTextOutput::Raw(std::string_view Text)
{
    Buffer += Text;
    LineOpen = true;
    return *this;
}

void TTextOutput::EndLine()
{
    Buffer += "\r\n";
    LineOpen = false;
    FlushIfFull();
}

void TTextOutput::Line(std::string_view Text)
{
    Raw(Text);
    EndLine();
}

void TTextOutput::FlushIfFull()
{
    if (Buffer.size() < 2048)
        return;
    if (!WriteFailed && !Sink(Buffer))
        WriteFailed = true;
    // Cleared after a failure as well, so the buffer does not grow while the caller runs on.
    Buffer.clear();
}

bool TTextOutput::Finish()
{
    if (!Buffer.empty() && !WriteFailed && !Sink(Buffer))
        WriteFailed = true;
    Buffer.clear();
    return !WriteFailed;
}
