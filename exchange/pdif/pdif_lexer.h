// The PDIF lexer: tokens cut at delimiter sets chosen by the caller, the delimiter that ended a token
// pushed back for the next read, keywords classified, strings and numbers read, blocks skipped.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

using TPdifCharSet = std::bitset<256>;
using TPdifToken = std::int16_t;

// Token codes: 0 empty, -1 any word that is no keyword, 1..77 the keywords in table order.
enum : TPdifToken {
    pt_Empty = 0,
    pt_Word = -1,
    pt_Annotate = 1,
    pt_Asg,
    pt_Atr,
    pt_Cn,
    pt_CompDef,
    pt_Detail,
    pt_Dg,
    pt_Display,
    pt_Environment,
    pt_Ex,
    pt_I,
    pt_In,
    pt_Ipt,
    pt_N,
    pt_NetDef,
    pt_P,
    pt_PadDef,
    pt_PadStack,
    pt_Pic,
    pt_PinDef,
    pt_Pkg,
    pt_Spkg,
    pt_Subcomp,
    pt_Symbol,
    pt_User,
    pt_View,
    pt_Percent,
    pt_OpenBrace,
    pt_CloseBrace,
    pt_Component,
    pt_T,
    pt_L,
    pt_R,
    pt_Fr,
    pt_A,
    pt_C,
    pt_Fl,
    pt_Poly,
    pt_Ol,
    pt_Pv,
    pt_Cv,
    pt_Wd,
    pt_OpenBracket,
    pt_CloseBracket,
    pt_Ts,
    pt_Ly,
    pt_LyrStr,
    pt_LyrPhid,
    pt_Tj,
    pt_Tr,
    pt_Tm,
    pt_Gs,
    pt_Pad,
    pt_Org,
    pt_Pl,
    pt_Ploc,
    pt_Pt,
    pt_W,
    pt_V,
    pt_Arc,
    pt_At,
    pt_Ro,
    pt_Nl,
    pt_Pa,
    pt_Ps,
    pt_Un,
    pt_PolyAp,
    pt_DbGrid,
    pt_Nn,
    pt_Sc,
    pt_Rd,
    pt_Mr,
    pt_Pid,
    pt_Rdl,
    pt_SsymTbl,
    pt_Pn,
    pt_DbUnit,
};

// The value a number read answers when the file holds none there.
constexpr long PdifMissingNumber = -32000;

// The delimiter sets (characters 0 and 128..255 are in none, so they always belong to a token).
const TPdifCharSet& PdifBlockDelims(); // all but "%", "[" and "{"
const TPdifCharSet& PdifKeywordDelims(); // all but the characters of names and numbers
const TPdifCharSet& PdifNumberDelims();
const TPdifCharSet& PdifNonBlankDelims();
const TPdifCharSet& PdifQuotedDelims();
const TPdifCharSet& PdifParenDelims();

// One file being read, front to back, with the lexer's state.
struct TPdifLexer {
    explicit TPdifLexer(std::string_view Text);

    std::string_view Text;
    std::size_t Pos = 0;
    char PushBack = 0; // the delimiter that ended the last token; 0 when none
    std::string LastText; // the last token as written (at most 255 characters)
    TPdifToken LastCode = -1;
    bool NumberMissing = false; // set by each number read
    TPdifCharSet StringDelims;
    // Every "{" skipped inside SkipPdifBlock, for the caller's progress meter.
    long BracesSkipped = 0;

    bool AtEnd() const { return Pos >= Text.size(); }
};

TPdifToken ReadPdifToken(TPdifLexer& L, const TPdifCharSet& Delims, bool SkipBlanks);
TPdifToken ClassifyPdifWord(std::string_view Word);
// The rest of the line, its end included; clears the push-back.
void SkipPdifLine(TPdifLexer& L);
// Up to and including the brace that closes the block the reader is in.
void SkipPdifBlock(TPdifLexer& L);
// Up to and including the next "]" (a pushed-back one counts).
void SkipToCloseBracket(TPdifLexer& L);
// A string value: quoted, in parentheses or one bare word; empty when the block or group closes first.
std::string ReadPdifString(TPdifLexer& L);
// PdifMissingNumber with NumberMissing set when the next token is no number of that kind.
long ReadPdifInteger(TPdifLexer& L);
double ReadPdifReal(TPdifLexer& L);
// Converts a token already read (LastText); false when it is no number.
bool ConvertPdifInteger(std::string_view Text, long& Value);
bool ConvertPdifReal(std::string_view Text, double& Value);
