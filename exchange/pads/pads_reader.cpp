// The PADS-PCB word and line reader.
#include "exchange/pads/pads_reader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace {

bool IsWordGap(char C)
{
    return C == '\0' || C == '\t' || C == '\n' || C == '\r' || C == ' ';
}

} // namespace

std::string TPadsReader::Word()
{
    while (!AtEnd() && IsWordGap(Text[Pos]))
        ++Pos;
    std::string W;
    while (!AtEnd() && !IsWordGap(Text[Pos])) {
        // Characters past the limit are dropped but still consumed, so the tail of a long word is
        // not read as the next one.
        if (W.size() < PadsWordMax)
            W.push_back(Text[Pos]);
        ++Pos;
    }
    return W;
}

std::string TPadsReader::Line()
{
    std::string L;
    while (!AtEnd() && Text[Pos] != '\n' && Text[Pos] != '\r') {
        if (L.size() < PadsWordMax)
            L.push_back(Text[Pos]);
        ++Pos;
    }
    // CR, LF and CR LF each count as one line end, so an empty line is returned as an empty
    // string.
    if (!AtEnd() && Text[Pos] == '\r')
        ++Pos;
    if (!AtEnd() && Text[Pos] == '\n')
        ++Pos;
    return L;
}

std::int32_t TPadsReader::Integer()
{
    return PadsInteger(Word());
}

double TPadsReader::Real()
{
    return PadsReal(Word());
}

bool ParsePadsNumber(std::string_view Word, double& Value)
{
    if (Word.empty() || Word.size() > PadsWordMax)
        return false;
    const std::string S(Word);
    // Only plain decimal forms: no hexadecimal, infinity or not-a-number spellings.
    for (char C : S)
        if (!(std::isdigit(static_cast<unsigned char>(C)) || C == '+' || C == '-' || C == '.' || C == 'e' || C == 'E'))
            return false;
    char* End = nullptr;
    const double V = std::strtod(S.c_str(), &End);
    // The whole word must be used up: "1-2" passes the character test, but strtod stops after the
    // 1. Overflow such as 1e999 gives infinity and is refused; Value is then left unchanged.
    if (End != S.c_str() + S.size() || !std::isfinite(V))
        return false;
    Value = V;
    return true;
}

std::int32_t PadsInteger(std::string_view Word)
{
    double V = 0;
    if (!ParsePadsNumber(Word, V))
        return 0;
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. The clamp is done as double
    // because casting a value outside the 32-bit range is undefined.
    V = std::round(V);
    return static_cast<std::int32_t>(std::clamp(V, -2147483648.0, 2147483647.0));
}

double PadsReal(std::string_view Word)
{
    double V = 0;
    return ParsePadsNumber(Word, V) ? V : 0.0;
}

std::string NextLineWord(std::string& Line)
{
    std::size_t I = 0;
    while (I < Line.size() && (Line[I] == ' ' || Line[I] == '\t'))
        ++I;
    const std::size_t E = Line.find(' ', I);
    std::string W = Line.substr(I, E == std::string::npos ? std::string::npos : E - I);
    // The blank that ended the word stays at the front of Line and is skipped by the next call.
    Line = E == std::string::npos ? std::string() : Line.substr(E);
    if (W.size() > PadsWordMax)
        W.resize(PadsWordMax);
    return W;
}

std::int32_t LineInteger(std::string& Line)
{
    return PadsInteger(NextLineWord(Line));
}

// Like LineInteger, this takes its word off Line even when the word is no number, so the following
// fields stay aligned.
double LineReal(std::string& Line)
{
    return PadsReal(NextLineWord(Line));
}

bool LineHasMore(const std::string& Line)
{
    return Line.find_first_not_of(" \t") != std::string::npos;
}

std::string UpperCase(std::string S)
{
    for (char& C : S)
        C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
    return S;
}

bool ContainsText(std::string_view Sub, std::string_view S)
{
    const std::string A = UpperCase(std::string(Sub.substr(0, PadsWordMax)));
    const std::string B = UpperCase(std::string(S.substr(0, PadsWordMax)));
    return B.find(A) != std::string::npos;
}

bool EndsPadsSection(const std::string& Word)
{
    return !Word.empty() && Word[0] == '*' && !ContainsText("*REMARK", Word);
}
