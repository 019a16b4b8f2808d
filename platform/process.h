// Starting other programs: a program and its argument list, never a command line through a shell.
#pragma once

#include <string>
#include <vector>

// Starts Program detached with Arguments, each passed as one argument exactly as given. Answers
// false, with Error saying why, when the program could not be started.
bool StartProgram(const std::string& Program, const std::vector<std::string>& Arguments, std::string& Error);
// The same, with the program started in Directory (the editor's own directory when empty).
bool StartProgramIn(const std::string& Program, const std::vector<std::string>& Arguments, const std::string& Directory,
    std::string& Error);
