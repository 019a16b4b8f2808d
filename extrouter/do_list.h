// The external router's do list: the process-wide list of router commands that the designer
// composes, kept in the settings file and in step-list files and written as a do script.
#pragma once

#include "extrouter/commands/command_kinds.h"

#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

struct TDoListEntry {
    std::string Name; // at most 80 characters: the command word ("read_wire" for "read wire")
    std::uint8_t Kind = 0; // the command's code, 1 to 51
    std::optional<TCommandStep> Step; // none for the five bare words

    bool operator==(const TDoListEntry&) const = default;
};
using TDoList = std::vector<TDoListEntry>;

extern TDoList DoList;

constexpr std::size_t MaxDoListEntries = 1000;

// An entry of the kind with a copy of the kind's current values; nullopt outside 1 to 51.
std::optional<TDoListEntry> MakeDoListEntry(int Code);
// A bare word on its own line, or the step's do text.
void WriteEntryDoText(std::ostream& File, const TDoListEntry& Entry);

// The step-list frame: the count, then per entry its code, its name and its step's section.
void WriteDoList(std::ostream& File, const TDoList& List);
// Reads a whole list into List (emptied first). Entries of unknown codes are passed over, a code of 0
// ends the list, and no more than 1,000 entries are kept. Answers false when the count or an entry
// was damaged; the entries before the damage are in List, and SoundEnd (when given) is the stream
// position just after the last entry that was read whole. Repaired (when given) tells whether a value
// out of range was repaired (MaxStepReal); the caller names the file in its message.
bool ReadDoList(std::istream& File, TDoList& List, std::streamoff* SoundEnd = nullptr, bool* Repaired = nullptr);

// The do script: the header line, then every entry's do text. False when the file could not be
// written whole (an I/O error is then pending).
bool WriteDoListScript(const TDoList& List, const std::string& FileName);
