// The PDIF lexer.
#include "exchange/pdif/pdif_lexer.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

// Cuts a text into tokens, strings and numbers, with the state held in a TPdifLexer passed to each
// call. ReadPdifToken is the core: it gathers characters up to one in the given delimiter set,
// puts that delimiter in PushBack unless it is a blank, and leaves the word and its class in
// LastText and LastCode. The string and number readers call it and work on LastText, so a caller
// who still needs a token's text must take it before the next read. The block and bracket skippers
// look at PushBack first, because that character has already left the text.
constexpr std::size_t TokenMax = 255;
constexpr int EndOfText = -1;

TPdifCharSet AllBut(std::string_view Kept)
{
    TPdifCharSet S;
    for (int C = 1; C <= 127; ++C)
        S.set(static_cast<std::size_t>(C));
    for (char C : Kept)
        S.reset(static_cast<unsigned char>(C));
    return S;
}

TPdifCharSet Only(std::string_view Chars)
{
    TPdifCharSet S;
    for (char C : Chars)
        S.set(static_cast<unsigned char>(C));
    return S;
}

const std::string_view Digits = "0123456789";
const std::string_view Letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// The order is tied to the pt_ codes: ClassifyPdifWord returns the index plus one, so "CN" at
// index 3 gives 4, pt_Cn. A keyword inserted here shifts the codes after it unless the enum
// changes with it.
const std::array<std::string_view, 77> Keywords = { "ANNOTATE", "ASG", "ATR", "CN", "COMP_DEF", "DETAIL", "DG",
    "DISPLAY", "ENVIRONMENT", "EX", "I", "IN", "IPT", "N", "NET_DEF", "P", "PAD_DEF", "PAD_STACK", "PIC", "PIN_DEF",
    "PKG", "SPKG", "SUBCOMP", "SYMBOL", "USER", "VIEW", "%", "{", "}", "COMPONENT", "T", "L", "R", "FR", "A", "C", "FL",
    "POLY", "OL", "PV", "CV", "WD", "[", "]", "TS", "LY", "LYRSTR", "LYRPHID", "TJ", "TR", "TM", "GS", "PAD", "ORG",
    "PL", "PLOC", "PT", "W", "V", "ARC", "AT", "RO", "NL", "PA", "PS", "UN", "POLYAP", "DBGRID", "NN", "SC", "RD", "MR",
    "PID", "RDL", "SSYMTBL", "PN", "DBUNIT" };

bool IsLineEnd(int C)
{
    return C == '\n' || C == '\r';
}

// The cast keeps bytes 128..255 positive; as a signed char, byte 255 would be -1 and pass for
// EndOfText.
int Peek(const TPdifLexer& L)
{
    return L.AtEnd() ? EndOfText : static_cast<unsigned char>(L.Text[L.Pos]);
}

// CR, LF and CR LF each count as one line end.
void ConsumeLineEnd(TPdifLexer& L)
{
    if (Peek(L) == '\r')
        ++L.Pos;
    if (Peek(L) == '\n')
        ++L.Pos;
}

// One character; a line end is consumed whole and read as a blank.
int ReadChar(TPdifLexer& L)
{
    const int C = Peek(L);
    if (C == EndOfText)
        return C;
    if (IsLineEnd(C)) {
        ConsumeLineEnd(L);
        return ' ';
    }
    ++L.Pos;
    return C;
}

bool In(const TPdifCharSet& S, int C)
{
    // EndOfText is -1 and would turn into a huge index, on which test throws.
    return C >= 0 && S.test(static_cast<std::size_t>(C));
}

std::string Upper(std::string_view S)
{
    std::string U(S);
    for (char& C : U)
        if (C >= 'a' && C <= 'z')
            C = static_cast<char>(C - 'a' + 'A');
    return U;
}

// Joins the tokens of one string value, cut at StringDelims. An unquoted value is a single token
// unless that ends in a backslash. A quoted one goes on until a part ends in the quote, which
// ReadPdifString removes: "AB CD" comes as the parts AB and CD", joined by one blank.
std::string ReadStringPart(TPdifLexer& L, bool Quoted)
{
    std::string Value;
    for (;;) {
        ReadPdifToken(L, L.StringDelims, false);
        const std::string Part = L.LastText;
        // At the end of the text each read gives an empty part, so without the test for the end a
        // quote that is never closed would loop for ever.
        if (Quoted && Part.empty()) {
            // Blanks between the words of a quoted value: one is kept, the rest passed over.
            if (L.AtEnd() && L.PushBack == 0)
                return Value;
            if (!Value.empty() && Value.back() != ' ')
                Value.push_back(' ');
            if (L.PushBack == ']' || L.PushBack == '}') {
                // The delimiter begins the next word of the value.
                continue;
            }
            continue;
        }
        Value += Part;
        if (!Part.empty() && Part.back() == '\\') {
            if (L.AtEnd() && L.PushBack == 0)
                return Value;
            continue; // the backslash escapes the first character of what follows
        }
        if (!Quoted || Part.empty() || Part.back() == '"')
            return Value;
        if (L.AtEnd() && L.PushBack == 0)
            return Value;
        // PushBack is 0 when a blank ended the part, and that blank is restored here. After a "]"
        // nothing is added: A]B comes as A and ]B.
        if (L.PushBack == 0)
            Value.push_back(' ');
    }
}

bool IsDigit(char C)
{
    return C >= '0' && C <= '9';
}

} // namespace

const TPdifCharSet& PdifBlockDelims()
{
    static const TPdifCharSet S = AllBut("%[{");
    return S;
}

const TPdifCharSet& PdifKeywordDelims()
{
    static const TPdifCharSet S = AllBut(std::string("#$%'()-./?_") + std::string(Digits) + std::string(Letters));
    return S;
}

// Letters are no delimiters here, so "12MM" comes as one token and fails the conversion instead of
// being read as 12.
const TPdifCharSet& PdifNumberDelims()
{
    static const TPdifCharSet S = AllBut(std::string("+,-.") + std::string(Digits) + std::string(Letters));
    return S;
}

const TPdifCharSet& PdifNonBlankDelims()
{
    static const TPdifCharSet S = AllBut(" ");
    return S;
}

// The quote is not in the set: it arrives as the last character of a part, where ReadStringPart
// looks for it. Character 1 makes the set differ from the bare-word set " ]}", and ReadPdifToken
// knows a quoted read by that difference.
const TPdifCharSet& PdifQuotedDelims()
{
    static const TPdifCharSet S = Only(std::string("\x01 ]}"));
    return S;
}

const TPdifCharSet& PdifParenDelims()
{
    static const TPdifCharSet S = Only(")");
    return S;
}

// Text is only a view, so the characters must outlive the lexer.
TPdifLexer::TPdifLexer(std::string_view T)
    : Text(T)
    , StringDelims(Only(" ]}"))
{
}

// Matches capitals only; ReadPdifToken passes an upper-case copy and keeps LastText as written.
TPdifToken ClassifyPdifWord(std::string_view Word)
{
    if (Word.empty())
        return pt_Empty;
    for (char C : Word) {
        const bool Allowed = IsDigit(C) || (C >= 'A' && C <= 'Z')
            || std::string_view("%()+-./[]_{}").find(C) != std::string_view::npos;
        if (!Allowed)
            return pt_Word;
    }
    for (std::size_t I = 0; I < Keywords.size(); ++I)
        if (Keywords[I] == Word)
            return static_cast<TPdifToken>(I + 1);
    return pt_Word;
}

// An empty Delims stands for the blank alone. SkipBlanks passes over blanks and line ends before
// the token, but has no effect after a push-back, as that character already begins the token. At
// the end of the text, with nothing pushed back, the result is pt_Empty.
TPdifToken ReadPdifToken(TPdifLexer& L, const TPdifCharSet& Delims, bool SkipBlanks)
{
    const TPdifCharSet& D = Delims.none() ? Only(" ") : Delims;
    std::string Token;
    int Cur;
    if (L.PushBack != 0) {
        const char P = L.PushBack;
        L.PushBack = 0;
        // A pushed-back brace is a whole token, and LastText still holds the token before it, so
        // only LastCode tells what was read.
        if (P == '{' || P == '}') {
            L.LastCode = P == '{' ? pt_OpenBrace : pt_CloseBrace;
            return L.LastCode;
        }
        Token.push_back(P);
        Cur = ReadChar(L);
    } else if (SkipBlanks) {
        do
            Cur = ReadChar(L);
        while (Cur == ' ');
    } else {
        Cur = ReadChar(L);
    }
    // Compared by value, because ReadStringPart passes the copy held in StringDelims.
    const bool Quoted = &D == &PdifQuotedDelims() || D == PdifQuotedDelims();
    while (Cur != EndOfText && !In(D, Cur)) {
        // Characters past the limit are read and dropped, so the next token still starts after the
        // real delimiter.
        if (Token.size() < TokenMax)
            Token.push_back(static_cast<char>(Cur));
        if (IsLineEnd(Peek(L))) {
            if (Quoted && Cur != '"') {
                // A quoted word goes on at the next line's first character after its indentation.
                while (IsLineEnd(Peek(L)))
                    ConsumeLineEnd(L);
                while (Peek(L) == ' ')
                    ++L.Pos;
                Cur = ReadChar(L);
            } else {
                // The line end ends the token and stays unread, unless a blank is no delimiter here (a
                // parenthesised string runs over lines): then it is read as one.
                Cur = In(D, ' ') ? ' ' : ReadChar(L);
            }
        } else {
            Cur = ReadChar(L);
        }
    }
    if (Cur != EndOfText && Cur != ' ')
        L.PushBack = static_cast<char>(Cur);
    L.LastText = Token;
    L.LastCode = ClassifyPdifWord(Upper(Token));
    return L.LastCode;
}

void SkipPdifLine(TPdifLexer& L)
{
    while (!L.AtEnd() && !IsLineEnd(Peek(L)))
        ++L.Pos;
    ConsumeLineEnd(L);
    L.PushBack = 0;
}

// The reader is taken to be inside one block. A pushed-back "{" has opened a second, so with "A}
// B}" to come the skip ends after the last brace; a pushed-back "}" has closed the block already
// and nothing is read.
void SkipPdifBlock(TPdifLexer& L)
{
    int Depth = 1;
    if (L.PushBack == '{') {
        Depth = 2;
        ++L.BracesSkipped;
    } else if (L.PushBack == '}') {
        Depth = 0;
    }
    while (Depth > 0) {
        const int C = ReadChar(L);
        if (C == EndOfText)
            break;
        if (C == '{') {
            ++Depth;
            ++L.BracesSkipped;
        } else if (C == '}') {
            --Depth;
        }
    }
    L.PushBack = 0;
}

void SkipToCloseBracket(TPdifLexer& L)
{
    if (L.PushBack != ']') {
        for (int C; (C = ReadChar(L)) != EndOfText && C != ']';) { }
    }
    L.PushBack = 0;
}

// The first character that is not blank picks the delimiter set; ReadStringPart then collects the
// text and the escapes are undone here. A "]" or "}" that ends a bare word stays in PushBack for
// the caller.
std::string ReadPdifString(TPdifLexer& L)
{
    if (L.PushBack == ']' || L.PushBack == '}')
        return {};
    std::string Kept;
    if (L.PushBack == 0 || L.PushBack == ' ') {
        L.PushBack = 0;
        ReadPdifToken(L, PdifNonBlankDelims(), true);
        Kept = L.LastText; // characters of no set that came first
    }
    const char C = L.PushBack;
    bool Quoted = false;
    if (C == '"') {
        L.StringDelims = PdifQuotedDelims();
        Quoted = true;
    } else if (C == '(') {
        L.StringDelims = PdifParenDelims();
    } else if (C == ']' || C == '}') {
        return Kept; // the block or group closes: the brace stays for the caller
    } else {
        // The first character of a bare word was taken as a delimiter, so it goes back in front:
        // ABC is A here and BC from ReadStringPart.
        if (C != 0)
            Kept.push_back(C);
        L.StringDelims = Only(" ]}");
    }
    L.PushBack = 0;
    std::string Value = Kept;
    if (C != 0 || Kept.empty())
        Value += ReadStringPart(L, Quoted);
    if (Quoted && !Value.empty() && Value.back() == '"')
        Value.pop_back();
    std::string Out;
    // A backslash yields the character after it, except that \b yields a blank: A\bC becomes "A
    // C". One at the very end is kept.
    for (std::size_t I = 0; I < Value.size(); ++I) {
        if (Value[I] == '\\' && I + 1 < Value.size()) {
            ++I;
            Out.push_back(Value[I] == 'b' ? ' ' : Value[I]);
        } else {
            Out.push_back(Value[I]);
        }
    }
    if (L.PushBack == '"' || L.PushBack == ')')
        L.PushBack = 0;
    return Out;
}

// Value is left alone on failure. The range is 32 bits whatever the size of long, so 2147483648 is
// refused.
bool ConvertPdifInteger(std::string_view Text, long& Value)
{
    std::size_t I = 0;
    if (I < Text.size() && (Text[I] == '+' || Text[I] == '-'))
        ++I;
    if (I == Text.size())
        return false;
    for (std::size_t J = I; J < Text.size(); ++J)
        if (!IsDigit(Text[J]))
            return false;
    const std::string S(Text);
    errno = 0;
    const long long V = std::strtoll(S.c_str(), nullptr, 10);
    if (errno == ERANGE || V > INT32_MAX || V < INT32_MIN)
        return false;
    Value = static_cast<long>(V);
    return true;
}

// The form is checked by hand because strtod alone would also take hexadecimal, "inf" and "nan".
// "5." and ".5" pass, "." and "1e" do not.
bool ConvertPdifReal(std::string_view Text, double& Value)
{
    std::size_t I = 0;
    if (I < Text.size() && (Text[I] == '+' || Text[I] == '-'))
        ++I;
    std::size_t Mantissa = 0;
    while (I < Text.size() && IsDigit(Text[I]))
        ++I, ++Mantissa;
    if (I < Text.size() && Text[I] == '.') {
        ++I;
        while (I < Text.size() && IsDigit(Text[I]))
            ++I, ++Mantissa;
    }
    if (Mantissa == 0)
        return false;
    if (I < Text.size() && (Text[I] == 'e' || Text[I] == 'E')) {
        ++I;
        if (I < Text.size() && (Text[I] == '+' || Text[I] == '-'))
            ++I;
        std::size_t Exp = 0;
        while (I < Text.size() && IsDigit(Text[I]))
            ++I, ++Exp;
        if (Exp == 0)
            return false;
    }
    if (I != Text.size())
        return false;
    const std::string S(Text);
    const double V = std::strtod(S.c_str(), nullptr);
    if (!(V > -1e300 && V < 1e300))
        return false;
    Value = V;
    return true;
}

// A written -32000 returns the same value as a missing number; NumberMissing tells the two apart.
long ReadPdifInteger(TPdifLexer& L)
{
    // A brace left by the last read ends the block: no number, and the brace stays for the block loop
    // (read as a token it would leave the previous token's text to be taken for the number).
    if (L.PushBack == '{' || L.PushBack == '}') {
        L.NumberMissing = true;
        return PdifMissingNumber;
    }
    ReadPdifToken(L, PdifNumberDelims(), true);
    long V = 0;
    L.NumberMissing = !ConvertPdifInteger(L.LastText, V);
    return L.NumberMissing ? PdifMissingNumber : V;
}

double ReadPdifReal(TPdifLexer& L)
{
    // A brace left by the last read ends the block: no number, and the brace stays for the block loop
    // (read as a token it would leave the previous token's text to be taken for the number).
    if (L.PushBack == '{' || L.PushBack == '}') {
        L.NumberMissing = true;
        return static_cast<double>(PdifMissingNumber);
    }
    ReadPdifToken(L, PdifNumberDelims(), true);
    double V = 0;
    L.NumberMissing = !ConvertPdifReal(L.LastText, V);
    return L.NumberMissing ? static_cast<double>(PdifMissingNumber) : V;
}
