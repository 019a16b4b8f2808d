// Starting other programs from a command: the program and its arguments (never through a shell), a
// failure told in the stop box.
#pragma once

#include <string>
#include <vector>

// Starts a program with its arguments (never through a shell); a failure is reported in the stop
// box. Tests replace the starter.
using TProgramStarter
    = bool (*)(const std::string& Program, const std::vector<std::string>& Arguments, std::string& Error);
void SetProgramStarter(TProgramStarter Starter);
bool LaunchProgram(const std::string& Program, const std::vector<std::string>& Arguments);
// The same through the same starter, telling nothing: Error says why a program did not start.
bool TryLaunchProgram(const std::string& Program, const std::vector<std::string>& Arguments, std::string& Error);
// The same, started in Directory; tests replace this starter apart.
using TProgramStarterIn = bool (*)(const std::string& Program, const std::vector<std::string>& Arguments,
    const std::string& Directory, std::string& Error);
void SetProgramStarterIn(TProgramStarterIn Starter);
bool LaunchProgramIn(
    const std::string& Program, const std::vector<std::string>& Arguments, const std::string& Directory);
