// Netlist compare: two netlist files compared net by net, independently of the board, into a report of
// the nets that match, those that match in part with their differing nodes, and those in only one file.
#pragma once

#include <string>
#include <vector>

struct TCompareNet {
    std::string Name; // at most 20 characters
    std::vector<std::string> Nodes; // distinct texts of at most 13 characters, in the order first met
    bool Matched = false;
};

// A node line as compared: the text before its first blank, trimmed, blanks and commas made "-", cut
// to 13 characters.
std::string NormaliseCompareNode(const std::string& Line);
// The nets with at least one node, newest first; false when the file cannot be read.
bool ReadCompareNetlist(const std::string& FileName, std::vector<TCompareNet>& Nets);
// False, with a message, when either file is missing or the report cannot be written; the report
// replaces an older file of its name only once it is complete.
bool CompareNetlists(const std::string& First, const std::string& Second, const std::string& ReportName);
