// The do list's step-list frame and its do script.
#include "extrouter/do_list.h"

#include "services/number_text.h"
#include "services/safe_file.h"
#include "services/services.h"

#include <limits>
#include <sstream>

// Keeps router commands as a list and carries it between memory and two text forms. An entry
// starts in MakeDoListEntry, with a step only if its kind has one. WriteDoList and ReadDoList are
// a pair: both go line by line through the same frame, so a change to one needs the same change in
// the other. WriteDoListScript only writes, joining the text of WriteEntryDoText for each entry.
TDoList DoList;

std::optional<TDoListEntry> MakeDoListEntry(int Code)
{
    const TCommandKind* Kind = CommandKind(Code);
    if (!Kind)
        return std::nullopt;
    TDoListEntry Entry { DoListName(Code), static_cast<std::uint8_t>(Code), std::nullopt };
    if (Kind->HasStep())
        Entry.Step = CurrentStep(Code);
    return Entry;
}

void WriteEntryDoText(std::ostream& File, const TDoListEntry& Entry)
{
    // The step decides the form. An entry without one falls back to its kind's word, and a code
    // unknown to the table writes nothing.
    if (Entry.Step)
        Entry.Step->WriteDoText(File);
    else if (const TCommandKind* Kind = CommandKind(Entry.Kind))
        File << Kind->Word << "\r\n";
}

void WriteDoList(std::ostream& File, const TDoList& List)
{
    // The count must match the entries that follow, so both use the capped number: a list of 1,200
    // writes 1000 and its first 1,000 entries.
    const std::size_t Count = std::min(List.size(), MaxDoListEntries);
    File << Count << "\r\n";
    for (std::size_t I = 0; I < Count; ++I) {
        const TDoListEntry& E = List[I];
        std::string Name = E.Name.substr(0, 80);
        // The name fills exactly one line of the frame; a line break inside it would shift every
        // later line for the reader.
        for (char& C : Name)
            if (C == '\r' || C == '\n')
                C = ' ';
        File << static_cast<int>(E.Kind) << "\r\n" << Name << "\r\n";
        if (E.Step)
            E.Step->WriteSection(File);
    }
    // Stream errors stick, so one check here covers all the writes above.
    if (!File)
        SetIOResult(io_WriteError);
}

namespace {

bool ReadNumberLine(std::istream& File, long long& Value)
{
    std::string Line;
    if (!std::getline(File, Line))
        return false;
    if (!Line.empty() && Line.back() == '\r')
        Line.pop_back();
    const std::size_t Start = Line.find_first_not_of(" \t");
    if (Start == std::string::npos)
        return false;
    // Only the first word counts: "12 abc" gives 12. Without a trailing blank End is npos, and
    // substr then stops at the line's end.
    const std::size_t End = Line.find_first_of(" \t", Start);
    const auto Parsed = ParseDecimalInteger(std::string_view(Line).substr(Start, End - Start));
    if (!Parsed)
        return false;
    Value = *Parsed;
    return true;
}

} // namespace

bool ReadDoList(std::istream& File, TDoList& List, std::streamoff* SoundEnd, bool* Repaired)
{
    List.clear();
    if (Repaired)
        *Repaired = false;
    auto MarkSound = [&] {
        // Gives -1 once the stream is no longer good, as after a last line without its line feed.
        if (SoundEnd)
            *SoundEnd = File.good() ? static_cast<std::streamoff>(File.tellg()) : -1;
    };
    MarkSound();
    long long Count = 0;
    if (!ReadNumberLine(File, Count)) {
        SetIOResult(io_ReadError);
        return false;
    }
    MarkSound();
    for (long long I = 0; I < Count; ++I) {
        long long Code = 0;
        std::string Name;
        if (!ReadNumberLine(File, Code) || !std::getline(File, Name)) {
            SetIOResult(io_ReadError);
            return false;
        }
        // Leaves before MarkSound, so SoundEnd stays in front of the empty entry.
        if (Code == 0)
            break; // an empty entry ends the list
        if (!Name.empty() && Name.back() == '\r')
            Name.pop_back();
        const TCommandKind* Kind = CommandKind(static_cast<int>(Code));
        TDoListEntry Entry { Name.substr(0, 80), static_cast<std::uint8_t>(Code), std::nullopt };
        if (Kind && Kind->HasStep()) {
            Entry.Step.emplace(static_cast<std::uint8_t>(Code));
            if (Entry.Step->ReadSection(File) && Repaired)
                *Repaired = true;
            // Looks at the pending I/O result, so an error pending before the call also stops the
            // reading here.
            if (PeekIOResult() != 0)
                return false;
        }
        MarkSound();
        // A code outside the table names no command: its entry is passed over. Entries past the
        // list's size are read to stay in step with the file, then dropped.
        if (Kind && List.size() < MaxDoListEntries)
            List.push_back(std::move(Entry));
    }
    return true;
}

bool WriteDoListScript(const TDoList& List, const std::string& FileName)
{
    // The script is built in memory first, so the file is replaced in one call. Unlike
    // WriteDoList, no entry limit applies.
    std::ostringstream Text;
    Text << "#KESTRA TREMOLAN DO FILE 1.0\r\n";
    for (const TDoListEntry& Entry : List)
        WriteEntryDoText(Text, Entry);
    return ReplaceFileContent(FileName.substr(0, 4096), Text.str());
}
