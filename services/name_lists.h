// The shared name lists that commands fill with designators, nets, pins or pad
// types, sort in natural order (R2 before R10) and show for the designer to pick.
#pragma once

#include <string>

void ClearNameLists();
// Appends the first 20 characters to the first list (the lists grow as needed).
void AddNameListItem(const std::string& Name);
// The same for the second list of the two-list form.
void AddToNameList(const std::string& Name);
// Entry N (1-based); "" outside the list.
std::string GetNameListItem(int N);
std::string GetSecondNameListItem(int N);
void SetNameListItem(int N, const std::string& Name);
void SetSecondNameListItem(int N, const std::string& Name);
int GetNameListCount();
int GetSecondNameListCount();
// The length of the longest name added to the first list since the last clear.
int GetLongestName();
void SetNameListTitle(const std::string& Text);
std::string GetNameListTitle();
// The index chosen in the last run, -1 when nothing was chosen.
int GetNameListChoice();
void SetNameListChoice(int Choice);
void SortNameList();
// Runs INFO (or INFO_DOUBLE) on the lists; the chosen 1-based index or 0.
int RunNameList();
int RunNameListDouble();

// Natural-order comparison of two names: Kind 1 A >= B, 2 A <= B, 3 A < B, 4 A > B.
bool CompareNames(const std::string& A, const std::string& B, int Kind);
