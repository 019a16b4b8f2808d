// The string table, read once from the embedded string files.
#include "model/string_table.h"

#include "resources/resource_files.h"

#include <cctype>
#include <map>

namespace {

// Loads the embedded string files into a map on first use and answers lookups by id from it. The
// file parser cuts the text into lines and hands each entry to a callback, which here fills the
// map. The line parser accepts an id up to 65535, a quoted text and then only whitespace, and sets
// Id only on success.
bool ParseLine(std::string_view Line, int& Id, std::string& Text)
{
    std::size_t I = 0;
    while (I < Line.size() && std::isspace(static_cast<unsigned char>(Line[I])))
        ++I;
    long Value = 0;
    std::size_t Digits = 0;
    // The six-digit limit keeps Value from overflowing. A seventh digit is left over and fails the
    // quote check, as in 0000012.
    while (I < Line.size() && std::isdigit(static_cast<unsigned char>(Line[I])) && Digits < 6) {
        Value = Value * 10 + (Line[I] - '0');
        ++I;
        ++Digits;
    }
    if (Digits == 0 || Value > 65535)
        return false;
    while (I < Line.size() && (Line[I] == ' ' || Line[I] == '\t'))
        ++I;
    if (I >= Line.size() || Line[I] != '"')
        return false;
    ++I;
    Text.clear();
    for (; I < Line.size(); ++I) {
        char C = Line[I];
        if (C == '\\' && I + 1 < Line.size()) {
            // The character after a backslash is taken literally, so an escaped quote does not end
            // the text.
            Text += Line[++I];
            continue;
        }
        if (C == '"') {
            for (++I; I < Line.size(); ++I)
                if (!std::isspace(static_cast<unsigned char>(Line[I])))
                    return false;
            Id = static_cast<int>(Value);
            return true;
        }
        Text += C;
    }
    return false;
}

const std::map<int, std::string>& Table()
{
    static const std::map<int, std::string> Entries = [] {
        std::map<int, std::string> Result;
        for (std::string_view Name : ListResourceFiles("strings/")) {
            if (!Name.ends_with(".txt"))
                continue;
            ParseStringTable(
                ResourceFileText(Name),
                [](int Id, std::string Text, void* Context) {
                    // emplace keeps the existing entry, so the first text wins for a duplicate id.
                    static_cast<std::map<int, std::string>*>(Context)->emplace(Id, std::move(Text));
                },
                &Result);
        }
        return Result;
    }();
    return Entries;
}

} // namespace

int ParseStringTable(std::string_view Text, void (*Add)(int Id, std::string Text, void* Context), void* Context)
{
    int FirstBad = 0;
    int LineNumber = 0;
    while (!Text.empty()) {
        std::size_t End = Text.find('\n');
        std::string_view Line = Text.substr(0, End);
        // Without the npos case, End + 1 would wrap to 0 and the last line would repeat forever.
        Text = End == std::string_view::npos ? std::string_view() : Text.substr(End + 1);
        ++LineNumber;
        if (!Line.empty() && Line.back() == '\r')
            Line.remove_suffix(1);
        std::size_t First = Line.find_first_not_of(" \t");
        if (First == std::string_view::npos || Line[First] == '#')
            continue;
        int Id = 0;
        std::string Entry;
        if (ParseLine(Line, Id, Entry))
            Add(Id, std::move(Entry), Context);
        else if (FirstBad == 0)
            FirstBad = LineNumber;
    }
    return FirstBad;
}

std::string FindStringTableText(int Id)
{
    auto It = Table().find(Id);
    return It == Table().end() ? std::string() : It->second;
}

bool HasStringTableText(int Id)
{
    return Table().count(Id) != 0;
}
