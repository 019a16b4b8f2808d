// Step-list values in text files.
#include "extrouter/step_values.h"

#include "services/number_text.h"
#include "services/rounding.h"
#include "services/services.h"

#include <limits>
#include <string>

namespace {

// Takes one whitespace-delimited token and parses it whole. Value is assigned only after the
// number has parsed and fits a long, so a caller's variable keeps its old content on any failure.
bool ReadLong(std::istream& File, long& Value)
{
    // Numbers go through text: a stream reads and writes them after its locale (a German one groups
    // "12.345"), and the files are the same on every desktop.
    std::string Token;
    const auto Read = File >> Token ? ParseDecimalInteger(Token) : std::nullopt;
    if (!Read || *Read < std::numeric_limits<long>::min() || *Read > std::numeric_limits<long>::max()) {
        // Only failbit is dropped, so the error travels as io_ReadError while eofbit and badbit
        // stay and a read past the end fails again.
        File.clear(File.rdstate() & ~std::ios::failbit);
        SetIOResult(io_ReadError);
        return false;
    }
    Value = static_cast<long>(*Read);
    return true;
}

void Check(std::ostream& File)
{
    if (!File)
        SetIOResult(io_WriteError);
}

} // namespace

void ReadStepFlag(std::istream& File, bool& Flag)
{
    long Value = 0;
    // Only the low byte decides: 256 reads as false, 257 as true.
    if (ReadLong(File, Value))
        Flag = (Value & 0xFF) != 0;
}

void WriteStepFlag(std::ostream& File, bool Flag)
{
    File << (Flag ? 1 : 0);
    Check(File);
}

void ReadStepInteger(std::istream& File, std::int16_t& Value)
{
    long Read = 0;
    if (!ReadLong(File, Read))
        return;
    // Tested before the narrowing cast, which would turn 40000 into -25536.
    if (Read < -32768 || Read > 32767) {
        SetIOResult(io_ReadError);
        return;
    }
    Value = static_cast<std::int16_t>(Read);
}

void WriteStepInteger(std::ostream& File, std::int16_t Value)
{
    File << std::to_string(Value);
    Check(File);
}

void ReadStepReal(std::istream& File, double& Value)
{
    // The token is read as text: a stream's number reading follows its locale.
    std::string Token;
    const auto Read = File >> Token ? ParseDecimalReal(Token) : std::nullopt;
    if (!Read) {
        File.clear(File.rdstate() & ~std::ios::failbit);
        SetIOResult(io_ReadError);
        return;
    }
    Value = ToReal48(*Read);
}

void WriteStepReal(std::ostream& File, double Value)
{
    File << FormatScientificReal(Value, 23, 14);
    Check(File);
}

void ReadStepString(std::istream& File, std::string& Text)
{
    std::string Line;
    // An empty line is a valid empty string; it is an error only when nothing at all was left to
    // read. After a number was read from the same line, this gets just the rest of it.
    if (!std::getline(File, Line) && Line.empty()) {
        File.clear(File.rdstate() & ~std::ios::failbit);
        SetIOResult(io_ReadError);
        return;
    }
    // The '\r' of a "\r\n" ending comes off before the length is cut, so it never counts among the
    // 255.
    if (!Line.empty() && Line.back() == '\r')
        Line.pop_back();
    Text = Line.size() > 255 ? Line.substr(0, 255) : Line;
}

void WriteStepString(std::ostream& File, const std::string& Text)
{
    File << (Text.size() > 255 ? Text.substr(0, 255) : Text) << "\r\n";
    Check(File);
}
