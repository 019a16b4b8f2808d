// The word and line reader of PADS-PCB files: every section reads through it.
#pragma once

#include "exchange/common/imported_primitives.h"

#include <cstdint>
#include <string>
#include <string_view>

constexpr std::size_t PadsWordMax = 80;

class TPadsReader {
public:
    explicit TPadsReader(std::string_view Text)
        : Text(Text)
    {
    }

    bool AtEnd() const { return Pos >= Text.size(); }
    // Skips NUL, TAB, LF, CR and blanks (across lines), then collects up to the next of them; cut to 80.
    // Empty at the end of the file.
    std::string Word();
    // The rest of the current line (at most 80 characters kept) and its line end.
    std::string Line();
    // The next word as a number; a word that is no number reads as 0.
    std::int32_t Integer();
    double Real();
    // Characters consumed so far, for the progress meter.
    std::size_t Consumed() const { return Pos; }

private:
    std::string_view Text;
    std::size_t Pos = 0;
};

// A whole word read as a decimal number (fraction and exponent allowed); false when it is none.
bool ParsePadsNumber(std::string_view Word, double& Value);
// Rounded into 32 bits, saturating; 0 for no number.
std::int32_t PadsInteger(std::string_view Word);
double PadsReal(std::string_view Word);

// Takes the first word off Line: leading blanks and tabs dropped, the word ends before the next blank.
std::string NextLineWord(std::string& Line);
std::int32_t LineInteger(std::string& Line);
double LineReal(std::string& Line);
bool LineHasMore(const std::string& Line);

// True when S contains Sub, both cut to 80 characters and compared in upper case.
bool ContainsText(std::string_view Sub, std::string_view S);
std::string UpperCase(std::string S);
// A word that ends a section: it begins with "*" and is no remark.
bool EndsPadsSection(const std::string& Word);
