// The name lists and their natural-order sort.
#include "services/name_lists.h"

#include "services/services.h"

#include <cctype>
#include <vector>

namespace {

// Keeps two lists of short names, a title and a chosen index in file-level state shared by all
// callers, and puts the first list in an order where digit runs count as numbers. Callers clear
// and fill the lists, sort the first if they wish, then start the form through a hook that is
// passed only a flag, not the lists. CompareRuns decides the order both for the sort and for
// CompareNames, so a change there alters both. Nothing here locks, so calls from several threads
// must not overlap.
std::vector<std::string> FirstList;
std::vector<std::string> SecondList;
int LongestName = 0;
std::string NameListTitle;
int NameListChoice = -1;

std::string Cut(const std::string& Text, std::size_t Max)
{
    return Text.size() > Max ? Text.substr(0, Max) : Text;
}

bool IsDigit(char C)
{
    // std::isdigit is undefined for negative values, which a plain char above 127 may have, hence
    // the cast.
    return std::isdigit(static_cast<unsigned char>(C)) != 0;
}

// The next run of all digits or all non-digits; digit runs are made 8 long.
std::string NextRun(const std::string& Name, std::size_t& Pos)
{
    if (Pos >= Name.size())
        return {};
    bool Digits = IsDigit(Name[Pos]);
    std::size_t Start = Pos;
    while (Pos < Name.size() && IsDigit(Name[Pos]) == Digits)
        ++Pos;
    std::string Run = Name.substr(Start, Pos - Start);
    // Equal widths make a text comparison numeric: "2" becomes "00000002" and sorts before
    // "00000010". A longer run keeps its last 8 digits, so 100000001 compares as 1.
    if (Digits)
        Run = Run.size() >= 8 ? Run.substr(Run.size() - 8) : std::string(8 - Run.size(), '0') + Run;
    return Run;
}

// -1, 0 or 1 for A against B on the last pair of runs compared.
int CompareRuns(std::string A, std::string B)
{
    A = Cut(A, 20);
    B = Cut(B, 20);
    // Only the part before the first blank counts: "U1 A" and "U1 B" compare equal.
    A = A.substr(0, A.find(' '));
    B = B.substr(0, B.find(' '));
    std::size_t PA = 0, PB = 0;
    for (;;) {
        // A name that ends first yields an empty run, which sorts before any other, so "R" comes
        // before "R2".
        std::string RA = NextRun(A, PA);
        std::string RB = NextRun(B, PB);
        int C = RA.compare(RB);
        if (C != 0)
            return C < 0 ? -1 : 1;
        if (RA.empty() && RB.empty())
            return 0;
    }
}

bool Less(const std::string& A, const std::string& B)
{
    return CompareRuns(A, B) < 0;
}

// Quicksort over the inclusive positions Lo to Hi, finished by exchange passes on ranges of 10
// names or fewer. Names that compare equal may change their relative order.
void SortRange(int Lo, int Hi)
{
    auto& L = FirstList; // 1-based positions map to L[p - 1]
    auto At = [&](int P) -> std::string& { return L[static_cast<std::size_t>(P - 1)]; };
    while (Lo < Hi) {
        if (Hi - Lo <= 9) {
            for (int P = Lo; P < Hi; ++P)
                for (int D = Hi; D > P; --D)
                    if (CompareRuns(At(D), At(D - 1)) <= 0)
                        std::swap(At(D), At(D - 1));
            return;
        }
        // The bounds are already fixed here, so the hook must not shorten the first list.
        CallHook(ApplicationHooks.IdleHook);
        // A copy, since the swaps below may move the middle entry.
        std::string Pivot = At((Lo + Hi) / 2);
        int I = Lo - 1, J = Hi + 1;
        for (;;) {
            do
                ++I;
            while (Less(At(I), Pivot));
            do
                --J;
            while (Less(Pivot, At(J)));
            if (I >= J)
                break;
            std::swap(At(I), At(J));
        }
        int LeftHi = J, RightLo = I;
        // Both scans stopped on one entry equal to the pivot; it is in its final place and belongs
        // to neither part.
        if (I == J) {
            LeftHi = J - 1;
            RightLo = I + 1;
        }
        // Recurse into the smaller part so the depth stays logarithmic.
        if (LeftHi - Lo < Hi - RightLo) {
            SortRange(Lo, LeftHi);
            Lo = RightLo;
        } else {
            SortRange(RightLo, Hi);
            Hi = LeftHi;
        }
    }
}

} // namespace

// The title and the last choice survive a clear.
void ClearNameLists()
{
    LongestName = 0;
    FirstList.clear();
    SecondList.clear();
}

void AddNameListItem(const std::string& Name)
{
    // Measured on up to 80 characters although 20 are stored, so the longest length can exceed
    // that of every entry.
    int Length = static_cast<int>(Cut(Name, 80).size());
    if (Length > LongestName)
        LongestName = Length;
    // The old lists stopped at 1,000 names and dropped the rest unseen.
    FirstList.push_back(Cut(Name, 20));
}

void AddToNameList(const std::string& Name)
{
    SecondList.push_back(Cut(Name, 20));
}

std::string GetNameListItem(int N)
{
    return N >= 1 && N <= GetNameListCount() ? FirstList[static_cast<std::size_t>(N - 1)] : std::string();
}

std::string GetSecondNameListItem(int N)
{
    return N >= 1 && N <= GetSecondNameListCount() ? SecondList[static_cast<std::size_t>(N - 1)] : std::string();
}

void SetNameListItem(int N, const std::string& Name)
{
    // Positions outside the list are ignored, and the longest length is not updated.
    if (N >= 1 && N <= GetNameListCount())
        FirstList[static_cast<std::size_t>(N - 1)] = Cut(Name, 20);
}

void SetSecondNameListItem(int N, const std::string& Name)
{
    if (N >= 1 && N <= GetSecondNameListCount())
        SecondList[static_cast<std::size_t>(N - 1)] = Cut(Name, 20);
}

int GetNameListCount()
{
    return static_cast<int>(FirstList.size());
}
int GetSecondNameListCount()
{
    return static_cast<int>(SecondList.size());
}
int GetLongestName()
{
    return LongestName;
}
void SetNameListTitle(const std::string& Text)
{
    NameListTitle = Cut(Text, 80);
}
std::string GetNameListTitle()
{
    return NameListTitle;
}
int GetNameListChoice()
{
    return NameListChoice;
}
void SetNameListChoice(int Choice)
{
    NameListChoice = Choice;
}

void SortNameList()
{
    BeginBusyCursor();
    // Entries of the second list stay where they are, so any pairing by position is lost. An empty
    // list gives the range 1 to 0, which does nothing.
    SortRange(1, GetNameListCount());
    EndBusyCursor();
}

int RunNameList()
{
    const auto& Hooks = GetServiceHooks();
    // With no hook installed the result is 0, the same as no choice.
    return Hooks.RunNameList ? Hooks.RunNameList(false) : 0;
}

int RunNameListDouble()
{
    const auto& Hooks = GetServiceHooks();
    return Hooks.RunNameList ? Hooks.RunNameList(true) : 0;
}

bool CompareNames(const std::string& A, const std::string& B, int Kind)
{
    int C = CompareRuns(A, B);
    switch (Kind) {
    case 1:
        return C >= 0;
    case 2:
        return C <= 0;
    case 3:
        return C < 0;
    case 4:
        return C > 0;
    }
    // Any other Kind is false for every pair of names.
    return false;
}
