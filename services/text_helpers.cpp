// Text helpers and the designator increment.
#include "services/text_helpers.h"

#include "services/number_text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <limits>
#include <optional>

namespace {

// Edits short texts without changing the caller's copy: most functions take a constant text and
// build a new one, while the designator increment rewrites its argument in place. The increment
// splits its step text into a number or a single letter, and from there the numeric branch adds to
// a run of digits while the letter branch advances one letter and carries leftwards. Character
// tests compare ASCII codes directly, so results do not depend on the locale. No state is kept
// between calls. Here the cast to unsigned keeps codes above 127 from counting as negative and
// being trimmed.
bool IsControlOrBlank(char C)
{
    return static_cast<unsigned char>(C) <= 32;
}
bool IsDigit(char C)
{
    return C >= '0' && C <= '9';
}
bool IsUpper(char C)
{
    return C >= 'A' && C <= 'Z';
}
bool IsLower(char C)
{
    return C >= 'a' && C <= 'z';
}
bool IsLetter(char C)
{
    return IsUpper(C) || IsLower(C);
}
char UpCase(char C)
{
    return IsLower(C) ? static_cast<char>(C - 'a' + 'A') : C;
}
bool IsSeparator(char C)
{
    return C == '\\' || C == '/' || C == ':';
}

// Optional sign and decimal digits, nothing else, within the 64-bit range.
std::optional<std::int64_t> ReadWideInteger(const std::string& Text)
{
    std::size_t I = 0;
    bool Negative = false;
    if (I < Text.size() && (Text[I] == '+' || Text[I] == '-'))
        Negative = Text[I++] == '-';
    if (I == Text.size())
        return std::nullopt;
    std::int64_t Value = 0;
    // Testing Value against this limit before each multiplication keeps the arithmetic from
    // overflowing. It lies slightly below a tenth of the maximum, so a few values at the very end
    // of the range are refused too.
    constexpr std::int64_t Limit = std::numeric_limits<std::int64_t>::max() / 10 - 9;
    for (; I < Text.size(); ++I) {
        if (!IsDigit(Text[I]) || Value > Limit)
            return std::nullopt;
        Value = Value * 10 + (Text[I] - '0');
    }
    return Negative ? -Value : Value;
}

// On failure Ok is false and Number comes back unchanged, so the caller must test Ok. The sum is
// written afresh, without leading zeros or a plus sign: 007 + 1 gives 8.
std::string AddToNumberText(const std::string& Number, std::int64_t Step, bool& Ok)
{
    Ok = false;
    auto Value = ReadWideInteger(Number);
    if (!Value)
        return Number;
    // Designators are short; a sum beyond the 64-bit range is refused rather than wrapped.
    std::int64_t Sum = 0;
    if (__builtin_add_overflow(*Value, Step, &Sum))
        return Number;
    Ok = true;
    return std::to_string(Sum);
}

// Signs belong to the trailing number so that a negative count can be stepped back: R0 with step
// -1 becomes R-1, and step 1 then reads -1 and gives R0.
bool IsNumberChar(char C)
{
    return IsDigit(C) || C == '+' || C == '-';
}

// The trailing number takes precedence over a leading one: 1R9 + 1 gives 1R10, while 12A + 1 gives
// 13A. D must not be empty, because front and back are read unchecked. A run that does not read as
// one integer, such as 1-2, leaves D as it was.
void IncrementNumeric(std::string& D, std::int64_t Step)
{
    bool Ok = false;
    if (IsDigit(D.back())) {
        std::size_t Start = D.size();
        while (Start > 0 && IsNumberChar(D[Start - 1]))
            --Start;
        std::string Number = AddToNumberText(D.substr(Start), Step, Ok);
        if (Ok)
            D = D.substr(0, Start) + Number;
    } else if (IsDigit(D.front())) {
        std::size_t End = 0;
        while (End < D.size() && IsDigit(D[End]))
            ++End;
        std::string Number = AddToNumberText(D.substr(0, End), Step, Ok);
        if (Ok)
            D = Number + D.substr(End);
    }
}

// Carries one step into Front from its end: a Z (z for a lower-case letter) wraps to A (a) and carries
// on, a run of digits counts on decimally (9 becomes 10), any other character steps to the next code,
// and with nothing left a new first letter in the case of the letter that overflowed goes in front.
void CarryInto(std::string& Front, bool Upper)
{
    const char Last = Upper ? 'Z' : 'z';
    std::size_t I = Front.size();
    while (I > 0) {
        char& C = Front[I - 1];
        if (C == Last) {
            C = Upper ? 'A' : 'a';
            --I;
            continue;
        }
        if (IsDigit(C)) {
            std::size_t Start = I - 1;
            while (Start > 0 && IsDigit(Front[Start - 1]))
                --Start;
            std::size_t Pos = I;
            // Trailing nines turn to zeros until a lower digit can take the carry: 199 becomes
            // 200. When the whole run was nines, Pos reaches Start and a 1 is inserted there, so
            // U99 becomes U100.
            while (Pos > Start && Front[Pos - 1] == '9')
                Front[--Pos] = '0';
            if (Pos > Start)
                ++Front[Pos - 1];
            else
                Front.insert(Start, "1");
            return;
        }
        C = static_cast<char>(static_cast<unsigned char>(C) + 1);
        return;
    }
    Front.insert(0, 1, Upper ? 'A' : 'a');
}

// Steps the last letter in front of any trailing digits, which stay as they are: A5 + B gives C5.
// Without a letter directly before those digits D is left unchanged. Increment must be a letter,
// so that Step lies in 1..26.
void IncrementLetter(std::string& D, char Increment)
{
    const int Step = UpCase(Increment) - 64;
    std::size_t SuffixStart = D.size();
    while (SuffixStart > 0 && IsDigit(D[SuffixStart - 1]))
        --SuffixStart;
    std::string Suffix = D.substr(SuffixStart);
    std::string Front = D.substr(0, SuffixStart);
    if (Front.empty() || !IsLetter(Front.back()))
        return;
    const char L = Front.back();
    Front.pop_back();
    const bool Upper = IsUpper(L);
    // N is at most 25 + 26 = 51, so a single carry is enough. For U1Z + A it is 25 + 1 = 26, which
    // wraps to 0; the carry turns U1 into U2 and the result is U2A.
    int N = (UpCase(L) - 65) + Step;
    if (N >= 26) {
        N %= 26;
        CarryInto(Front, Upper);
    }
    D = Front + static_cast<char>((Upper ? 'A' : 'a') + N) + Suffix;
}

} // namespace

std::string UpperCaseText(const std::string& Text)
{
    std::string R = Text;
    for (char& C : R)
        C = UpCase(C);
    return R;
}

std::string CharString(char Ch, int Count)
{
    return Count > 0 ? std::string(static_cast<std::size_t>(Count), Ch) : "";
}

std::string AppendBlanksToWidth(const std::string& Text, int Width)
{
    return PadRightWith(Text, ' ', Width);
}

std::string PadRightWith(const std::string& Text, char Ch, int Width)
{
    // Width is tested for zero and below first, since a negative value cast to size_t would become
    // a huge width. Text that is already wide enough is returned whole, never cut.
    if (Width <= 0 || Text.size() >= static_cast<std::size_t>(Width))
        return Text;
    return Text + std::string(static_cast<std::size_t>(Width) - Text.size(), Ch);
}

std::string PadRight(const std::string& Text, int Width)
{
    return PadRightWith(Text, ' ', Width);
}

std::string PadLeftWith(const std::string& Text, char Ch, int Width)
{
    if (Width <= 0 || Text.size() >= static_cast<std::size_t>(Width))
        return Text;
    return std::string(static_cast<std::size_t>(Width) - Text.size(), Ch) + Text;
}

std::string PadWithBlanks(const std::string& Text, int Width)
{
    return PadLeftWith(Text, ' ', Width);
}

std::string TrimRight(const std::string& Text)
{
    std::size_t End = Text.size();
    while (End > 0 && IsControlOrBlank(Text[End - 1]))
        --End;
    return Text.substr(0, End);
}

std::string TrimBlanks(const std::string& Text)
{
    std::size_t Start = 0;
    while (Start < Text.size() && IsControlOrBlank(Text[Start]))
        ++Start;
    return TrimRight(Text.substr(Start));
}

// Removes only the space character, wherever it stands; tabs and other control characters stay,
// unlike in the trimming functions.
std::string RemoveBlanks(const std::string& Text)
{
    std::string R;
    std::copy_if(Text.begin(), Text.end(), std::back_inserter(R), [](char C) { return C != ' '; });
    return R;
}

std::string SanitizeName(const std::string& Name)
{
    std::string R = RemoveBlanks(Name);
    std::replace(R.begin(), R.end(), '(', '_');
    std::replace(R.begin(), R.end(), ')', '_');
    return R;
}

std::string LongToText(std::int64_t N)
{
    return std::to_string(N);
}
std::string LongIntToText(std::int64_t N)
{
    return std::to_string(N);
}
std::string LongToDecimalText(std::int64_t N)
{
    return std::to_string(N);
}

std::string RealToText(double X)
{
    return FormatFixedReal(X, 0, 3);
}

std::string HexWord(std::uint16_t N)
{
    // A 16-bit value needs at most four digits and the terminator, so the buffer cannot overflow;
    // 255 gives 00FF.
    char Buffer[8];
    std::snprintf(Buffer, sizeof Buffer, "%04X", static_cast<unsigned>(N));
    return Buffer;
}

bool TextToInteger(const std::string& Text, std::int32_t& Value)
{
    std::size_t I = 0;
    while (I < Text.size() && Text[I] == ' ')
        ++I;
    if (I == Text.size()) {
        // Only a truly empty text reads as 0. A text of nothing but spaces fails, with the
        // position just past its end.
        if (Text.empty()) {
            Value = 0;
            return true;
        }
        Value = static_cast<std::int32_t>(I + 1);
        return false;
    }
    bool Negative = false;
    if (Text[I] == '+' || Text[I] == '-')
        Negative = Text[I++] == '-';
    bool Hex = false;
    if (I < Text.size() && Text[I] == '$') {
        Hex = true;
        ++I;
    }
    const std::size_t DigitsStart = I;
    std::int64_t N = 0;
    for (; I < Text.size(); ++I) {
        const char C = Text[I];
        int Digit = -1;
        if (IsDigit(C))
            Digit = C - '0';
        else if (Hex && UpCase(C) >= 'A' && UpCase(C) <= 'F')
            Digit = UpCase(C) - 'A' + 10;
        if (Digit < 0)
            break;
        N = N * (Hex ? 16 : 10) + Digit;
        // Stopping at the first digit that exceeds the bound keeps N small however long the text
        // is. Decimal 32768 must still pass here, because a minus sign may make it the valid
        // -32768.
        if (N > (Hex ? 0xFFFF : 32768)) {
            Value = static_cast<std::int32_t>(I + 1);
            return false;
        }
    }
    // Fails on an unreadable character, including a trailing space, and when no digit follows the
    // sign or the dollar sign: 12A gives position 3 and a lone + gives 2.
    if (I < Text.size() || I == DigitsStart) {
        Value = static_cast<std::int32_t>(I + 1);
        return false;
    }
    // Hexadecimal is taken as a 16-bit pattern, so $FFFF reads as -1. The sign is applied
    // afterwards, so -$FFFF gives 1 and -$8000 falls out of range below.
    if (Hex)
        N = static_cast<std::int16_t>(static_cast<std::uint16_t>(N));
    if (Negative)
        N = -N;
    if (N > 32767 || N < -32768) {
        Value = static_cast<std::int32_t>(I);
        return false;
    }
    Value = static_cast<std::int32_t>(N);
    return true;
}

std::string GetFileNamePart(const std::string& Path)
{
    for (std::size_t I = Path.size(); I > 0; --I)
        if (IsSeparator(Path[I - 1]))
            return Path.substr(I);
    return Path;
}

std::string GetDirectoryPart(const std::string& Path)
{
    std::size_t Last = std::string::npos;
    for (std::size_t I = 0; I < Path.size(); ++I)
        if (IsSeparator(Path[I]))
            Last = I;
    if (Last == std::string::npos)
        return "";
    // A separator at the very start is itself the directory. Returning here also keeps the Last -
    // 1 index below valid.
    if (Last == 0)
        return Path.substr(0, 1);
    if (Path[Last] != ':' && Path[Last - 1] != ':')
        return Path.substr(0, Last);
    return Path.substr(0, Last + 1);
}

bool FindExtensionDot(const std::string& Path, std::size_t& Pos)
{
    const std::size_t Dot = Path.rfind('.');
    if (Dot == std::string::npos) {
        Pos = 0;
        return false;
    }
    // Pos is the 1-based position of the dot, which is also the length of the path up to and
    // including it. It is set even when the dot belongs to a directory and the answer is false.
    Pos = Dot + 1;
    return Path.find_first_of("\\/", Dot) == std::string::npos;
}

std::string ChangeExtension(const std::string& Path, const std::string& Ext)
{
    std::size_t Pos = 0;
    // The kept part ends with the dot, so Ext must come without one: A.PCB with NET gives A.NET,
    // and DIR.1/A gives DIR.1/A.NET.
    if (FindExtensionDot(Path, Pos))
        return Path.substr(0, Pos) + Ext;
    return Path + "." + Ext;
}

void IncrementDesignator(std::string& Designator, const std::string& IncrementText)
{
    if (Designator.empty() || IncrementText.empty())
        return;
    std::size_t I = 0;
    if (IncrementText[0] == '+' || IncrementText[0] == '-')
        ++I;
    while (I < IncrementText.size() && IsDigit(IncrementText[I]))
        ++I;
    // Only the leading number counts, or else the first character: 5A steps by 5 and ABC steps by
    // the letter A. A number too large to read steps nothing.
    std::string Step = I > 0 ? IncrementText.substr(0, I) : IncrementText.substr(0, 1);
    if (auto Numeric = ReadWideInteger(Step)) {
        IncrementNumeric(Designator, *Numeric);
        return;
    }
    // Only a letter is a letter step; a sign alone or punctuation steps nothing.
    if (IsLetter(Step[0]))
        IncrementLetter(Designator, Step[0]);
}
