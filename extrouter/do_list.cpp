// Writing and reading the external router's do list.
#include "extrouter/do_list.h"

#include <algorithm>
#include <cstdio>
#include <string>

TDoList DoList;

void SaveDoList(std::vector<std::string>& Lines, const TDoList& List)
{
    std::size_t Count = std::min<std::size_t>(List.size(), MaxDoListEntries);
    Lines.push_back(std::to_string(Count));
    for (std::size_t I = 0; I < Count; ++I) {
        const TDoListEntry& E = List[I];
        // std::to_string, not a stream: a stream's locale may group digits ("1.000").
        std::string Line = std::to_string(E.Kind);
        for (std::int32_t P : E.Parameters)
            Line += ' ' + std::to_string(P);
        Lines.push_back(Line);
        std::string Text = E.Text.substr(0, 80);
        for (char& C : Text)
            if (C == '\r' || C == '\n')
                C = ' ';
        Lines.push_back(Text);
    }
}

bool LoadDoList(const std::function<bool(std::string&)>& NextLine, TDoList& List)
{
    List.clear();
    std::string Line;
    if (!NextLine(Line))
        return false;
    long long Count = 0;
    char Extra = 0;
    if (std::sscanf(Line.c_str(), "%lld %c", &Count, &Extra) != 1 || Count < 0 || Count > MaxDoListEntries)
        return false;
    for (long long I = 0; I < Count; ++I) {
        TDoListEntry E;
        int Kind = 0;
        long long P[4] = {};
        if (!NextLine(Line)
            || std::sscanf(Line.c_str(), "%d %lld %lld %lld %lld %c", &Kind, &P[0], &P[1], &P[2], &P[3], &Extra) != 5)
            return false;
        E.Kind = static_cast<std::int16_t>(Kind);
        for (int J = 0; J < 4; ++J)
            E.Parameters[J] = static_cast<std::int32_t>(P[J]);
        if (!NextLine(Line))
            return false;
        E.Text = Line.substr(0, 80);
        List.push_back(E);
    }
    return true;
}
