// Directory listings into list boxes, for the file name dialogs.
#pragma once

#include <string>

#include "platform/handles.h"

// What a listing holds: plain files matching the pattern, and with DDL_DIRECTORY
// the subdirectories as "[name]" (with "[..]" first below the root). DDL_EXCLUSIVE
// leaves the files out. There are no drives to list here.
enum : unsigned { DDL_DIRECTORY = 0x0010, DDL_EXCLUSIVE = 0x8000 };

// Fills list box listId of dialog from pathSpec ("dir/*.PCB", "*.*", "dir/"; a
// relative path is taken from the current directory, which stays as it is). The
// pattern matches names without regard to case, '*' and '?' as wildcards. The
// static pathStaticId (0: none) shows the directory. Answers false, changing
// nothing, when the directory does not exist; else directory and pattern receive
// the absolute directory and the pattern used.
bool DlgDirList(HWindow dialog, const std::string& pathSpec, int listId, int pathStaticId, unsigned attrs,
    std::string* directory = nullptr, std::string* pattern = nullptr);

// The selected entry of such a list: a directory answers true with its name and a
// trailing '/', a file false with its name; nothing selected gives "" and false.
bool DlgDirSelect(HWindow dialog, int listId, std::string& selected);

// Whether name matches pattern ('*', '?'; case does not matter).
bool MatchesFilePattern(const std::string& name, const std::string& pattern);
