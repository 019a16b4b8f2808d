// The PDIF lexer on hand-written snippets: the token table, push-back across reads, strings in their
// three forms with escapes and line breaks, numbers, and skipping.
#include "exchange/pdif/pdif_lexer.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

// Which set a read uses in the table below.
enum TSet { Block, Keyword, Number };

const TPdifCharSet& SetOf(TSet S)
{
    return S == Block ? PdifBlockDelims() : S == Keyword ? PdifKeywordDelims() : PdifNumberDelims();
}

struct TRead {
    TSet Set;
    TPdifToken Code;
    std::string Text;
};

TEST(PdifLexerTest, TokenTable)
{
    const std::vector<std::tuple<std::string, std::vector<TRead>>> Cases = {
        // A brace, then the keyword right after it.
        { "{PIC x", { { Block, pt_OpenBrace, "{" }, { Keyword, pt_Pic, "PIC" }, { Keyword, pt_Word, "x" } } },
        // Lower-case keywords are recognised; the text keeps its case.
        { "  pic\n  Component", { { Keyword, pt_Pic, "pic" }, { Keyword, pt_Component, "Component" } } },
        // A number right before two closing braces: the first comes back from the push-back at once, the
        // second ends an empty read and comes back from the next; nothing after them is lost.
        { "12}} {T",
            { { Number, pt_Word, "12" }, { Keyword, pt_CloseBrace, "12" }, { Keyword, pt_Empty, "" },
                { Keyword, pt_CloseBrace, "" }, { Block, pt_OpenBrace, "{" }, { Keyword, pt_T, "T" } } },
        // Bracket groups and comments as the block reader sees them.
        { "[WD 5] % note\n",
            { { Block, pt_OpenBracket, "[" }, { Keyword, pt_Wd, "WD" }, { Number, pt_Word, "5" },
                { Keyword, pt_CloseBracket, "]" }, { Block, pt_Percent, "%" } } },
        // Words outside the keyword alphabet, and keyword table ends.
        { "Q@B DBUNIT ANNOTATE SSYMTBL",
            { { Keyword, pt_Word, "Q" }, { Keyword, pt_Word, "@B" }, { Keyword, pt_DbUnit, "DBUNIT" },
                { Keyword, pt_Annotate, "ANNOTATE" }, { Keyword, pt_SsymTbl, "SSYMTBL" } } },
        // A tab is no blank: it ends a keyword and is read again as the next token's first character.
        { "PAD\tPT", { { Keyword, pt_Pad, "PAD" }, { Keyword, pt_Word, "\tPT" } } },
        // End of the text: the last token is still read, then empty tokens.
        { "COMP_DEF", { { Keyword, pt_CompDef, "COMP_DEF" }, { Keyword, pt_Empty, "" } } },
    };
    for (const auto& [Text, Reads] : Cases) {
        TPdifLexer L(Text);
        for (const TRead& R : Reads) {
            EXPECT_EQ(ReadPdifToken(L, SetOf(R.Set), true), R.Code) << Text << " / " << R.Text;
            EXPECT_EQ(L.LastText, R.Text) << Text;
        }
    }
}

TEST(PdifLexerTest, ClassifyingWords)
{
    const std::vector<std::tuple<std::string, TPdifToken>> Cases = { { "", pt_Empty }, { "PIC", pt_Pic },
        { "pic", pt_Word }, { "-12.5", pt_Word }, { "\"A", pt_Word }, { "A@", pt_Word }, { "%", pt_Percent },
        { "[", pt_OpenBracket }, { "]", pt_CloseBracket }, { "PIN_DEF", pt_PinDef }, { "PN", pt_Pn } };
    for (const auto& [Word, Code] : Cases)
        EXPECT_EQ(ClassifyPdifWord(Word), Code) << Word;
    EXPECT_EQ(pt_Percent, 27);
    EXPECT_EQ(pt_Component, 30);
    EXPECT_EQ(pt_OpenBracket, 43);
    EXPECT_EQ(pt_DbUnit, 77);
}

TEST(PdifLexerTest, StringsQuotedInParenthesesAndBare)
{
    const std::vector<std::tuple<std::string, std::string, char>> Cases = {
        // Text, value, what is pushed back afterwards.
        { " \"two   words\" 5", "two words", 0 },
        { " \"broken\n      line\" x", "brokenline", 0 },
        { " \"a\\bb\\\\c\"]", "a b\\c", ']' },
        { " (in parens) x", "in parens", 0 },
        { " (over\nlines) x", "over lines", 0 },
        { " bare]", "bare", ']' },
        { " bare}", "bare", '}' },
        { "  ]", "", ']' },
        { " \"\"", "", 0 },
        { " \"unterminated", "unterminated", 0 },
    };
    for (const auto& [Text, Value, Back] : Cases) {
        TPdifLexer L(Text);
        EXPECT_EQ(ReadPdifString(L), Value) << Text;
        EXPECT_EQ(L.PushBack, Back) << Text;
    }
    // After a string the reader goes on with what follows it.
    TPdifLexer L(" \"R1 top\" 100 200}");
    EXPECT_EQ(ReadPdifString(L), "R1 top");
    EXPECT_EQ(ReadPdifInteger(L), 100);
    EXPECT_EQ(ReadPdifInteger(L), 200);
    EXPECT_EQ(ReadPdifToken(L, PdifKeywordDelims(), true), pt_CloseBrace);

    // A number read at a brace finds none and leaves the brace, never the text of the token before it.
    TPdifLexer N(" 7}");
    EXPECT_EQ(ReadPdifInteger(N), 7);
    EXPECT_EQ(ReadPdifInteger(N), PdifMissingNumber);
    EXPECT_TRUE(N.NumberMissing);
    EXPECT_EQ(ReadPdifReal(N), -32000.0);
    EXPECT_EQ(N.PushBack, '}');
}

TEST(PdifLexerTest, NumbersAndMissingNumbers)
{
    const std::vector<std::tuple<std::string, long, bool, double, bool>> Cases = {
        // Text, integer, integer missing, real, real missing.
        { " 42", 42, false, 42.0, false },
        { " -7}", -7, false, -7.0, false },
        { " 1e3", PdifMissingNumber, true, 1000.0, false },
        { " 2.5", PdifMissingNumber, true, 2.5, false },
        { " abc", PdifMissingNumber, true, -32000.0, true },
        { " }", PdifMissingNumber, true, -32000.0, true },
        { "", PdifMissingNumber, true, -32000.0, true },
        { " 99999999999", PdifMissingNumber, true, 99999999999.0, false },
        { " 1,5", PdifMissingNumber, true, -32000.0, true },
    };
    for (const auto& [Text, Int, IntMissing, Real, RealMissing] : Cases) {
        TPdifLexer A(Text);
        EXPECT_EQ(ReadPdifInteger(A), Int) << Text;
        EXPECT_EQ(A.NumberMissing, IntMissing) << Text;
        TPdifLexer B(Text);
        EXPECT_DOUBLE_EQ(ReadPdifReal(B), Real) << Text;
        EXPECT_EQ(B.NumberMissing, RealMissing) << Text;
    }
}

TEST(PdifLexerTest, SkippingBlocksBracketsAndLines)
{
    TPdifLexer L("{A {B x} y} rest");
    ReadPdifToken(L, PdifBlockDelims(), true); // "{"
    ReadPdifToken(L, PdifKeywordDelims(), true); // "A"
    SkipPdifBlock(L);
    EXPECT_EQ(ReadPdifToken(L, PdifKeywordDelims(), true), pt_Word);
    EXPECT_EQ(L.LastText, "rest");
    EXPECT_EQ(L.BracesSkipped, 1);

    // A block whose opening brace was pushed back by the keyword read.
    TPdifLexer P("X{Y} z} after");
    ReadPdifToken(P, PdifKeywordDelims(), true);
    ASSERT_EQ(P.PushBack, '{');
    SkipPdifBlock(P);
    ReadPdifToken(P, PdifKeywordDelims(), true);
    EXPECT_EQ(P.LastText, "after");

    TPdifLexer B("WD 1 2 ] next");
    SkipToCloseBracket(B);
    ReadPdifToken(B, PdifKeywordDelims(), true);
    EXPECT_EQ(B.LastText, "next");

    TPdifLexer C("% a comment {\r\nPIC");
    EXPECT_EQ(ReadPdifToken(C, PdifBlockDelims(), true), pt_Percent);
    SkipPdifLine(C);
    EXPECT_EQ(ReadPdifToken(C, PdifKeywordDelims(), true), pt_Pic);

    // An unclosed block ends at the end of the text.
    TPdifLexer U("{{{");
    SkipPdifBlock(U);
    EXPECT_TRUE(U.AtEnd());
}

} // namespace
