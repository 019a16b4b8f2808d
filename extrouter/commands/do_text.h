// The do-file text of every command family, used by the command table.
#pragma once

#include "extrouter/commands/command_kinds.h"

// A file name as one word of a do-file line: a name that holds a blank, a parenthesis, a semicolon or
// a quote is quoted, in double quotes or, when it holds a double quote itself, in single ones; any other
// name stands as typed.
std::string DoFileWord(const std::string& Name);

namespace DoText {
using TLines = std::vector<std::string>;
TLines Rule(const TCommandStep& S);
TLines Define(const TCommandStep& S);
TLines Circuit(const TCommandStep& S);
TLines AssignPin(const TCommandStep& S);
TLines Order(const TCommandStep& S);
TLines Wirebond(const TCommandStep& S);
TLines Unit(const TCommandStep& S);
TLines Grid(const TCommandStep& S);
TLines Direction(const TCommandStep& S);
TLines Fence(const TCommandStep& S);
TLines Limit(const TCommandStep& S);
TLines ForceVia(const TCommandStep& S);
TLines ViaAtSmd(const TCommandStep& S);
TLines Change(const TCommandStep& S);
TLines Cost(const TCommandStep& S);
TLines Tax(const TCommandStep& S);
TLines Route(const TCommandStep& S);
TLines Passes(const TCommandStep& S); // clean and filter
TLines Fanout(const TCommandStep& S);
TLines SeedVia(const TCommandStep& S);
TLines Bus(const TCommandStep& S);
TLines Spread(const TCommandStep& S);
TLines Miter(const TCommandStep& S);
TLines Recorner(const TCommandStep& S);
TLines Sort(const TCommandStep& S);
TLines Select(const TCommandStep& S); // select and unselect
TLines FromtoSelect(const TCommandStep& S);
TLines Protect(const TCommandStep& S); // protect and unprotect
TLines Fix(const TCommandStep& S); // fix and unfix
TLines Forget(const TCommandStep& S);
TLines Highlight(const TCommandStep& S);
TLines Delete(const TCommandStep& S);
TLines Write(const TCommandStep& S);
TLines FileName(const TCommandStep& S); // read wire, do, status_file
TLines Report(const TCommandStep& S);
TLines Save(const TCommandStep& S); // autosave and bestsave
TLines View(const TCommandStep& S); // view and vset
TLines Set(const TCommandStep& S);
} // namespace DoText
