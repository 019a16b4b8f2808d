// The external router's do list: the process-wide list of its commands with their parameters, kept
// in the settings file and in do-list files.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct TDoListEntry {
    std::int16_t Kind = 0;
    std::string Text; // at most 80 characters
    std::int32_t Parameters[4] = { 0, 0, 0, 0 };

    bool operator==(const TDoListEntry&) const = default;
};
using TDoList = std::vector<TDoListEntry>;

extern TDoList DoList;

// More entries than this are never read: a damaged count cannot make the reader allocate without end.
constexpr std::int32_t MaxDoListEntries = 1000;

// The do-list format: the entry count on a line, then per entry a line with the kind and the four
// parameters and a line with the text.
void SaveDoList(std::vector<std::string>& Lines, const TDoList& List);
// Reads from NextLine (false at the end). A damaged entry ends the list; what was read before stays.
// Answers false when the count or an entry was damaged.
bool LoadDoList(const std::function<bool(std::string&)>& NextLine, TDoList& List);
