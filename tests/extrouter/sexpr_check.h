// A small reader of the router's parenthesised files for the tests: the file must be one balanced list,
// and the names it uses (padstacks, pins) must be defined in it.
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

struct TSexpr {
    std::string Atom; // empty for a list
    std::vector<std::unique_ptr<TSexpr>> Items;
    bool IsList() const { return Atom.empty(); }
    // The first atom of a list, "" for an atom or an empty list.
    std::string Head() const { return IsList() && !Items.empty() ? Items[0]->Atom : std::string {}; }
};

// Parses Text into one top-level list. Error says why not (empty when it parsed).
inline std::unique_ptr<TSexpr> ParseSexpr(const std::string& Text, std::string& Error)
{
    std::vector<std::unique_ptr<TSexpr>> Stack;
    std::unique_ptr<TSexpr> Top;
    std::size_t I = 0;
    const auto Add = [&](std::unique_ptr<TSexpr> E) -> bool {
        if (Stack.empty()) {
            if (Top) {
                Error = "text after the top-level list at " + std::to_string(I);
                return false;
            }
            Top = std::move(E);
        } else {
            Stack.back()->Items.push_back(std::move(E));
        }
        return true;
    };
    while (I < Text.size()) {
        const char C = Text[I];
        if (C == ' ' || C == '\r' || C == '\n') {
            ++I;
        } else if (C == '(') {
            if (Stack.empty() && Top) {
                Error = "second top-level list at " + std::to_string(I);
                return nullptr;
            }
            Stack.push_back(std::make_unique<TSexpr>());
            ++I;
        } else if (C == ')') {
            if (Stack.empty()) {
                Error = "unbalanced ')' at " + std::to_string(I);
                return nullptr;
            }
            auto Done = std::move(Stack.back());
            Stack.pop_back();
            if (!Add(std::move(Done)))
                return nullptr;
            ++I;
        } else {
            if (Stack.empty()) {
                Error = "atom outside the top-level list at " + std::to_string(I);
                return nullptr;
            }
            auto A = std::make_unique<TSexpr>();
            while (I < Text.size() && Text[I] != ' ' && Text[I] != '\r' && Text[I] != '\n' && Text[I] != '('
                && Text[I] != ')')
                A->Atom += Text[I++];
            Add(std::move(A));
        }
    }
    if (!Stack.empty()) {
        Error = std::to_string(Stack.size()) + " list(s) left open";
        return nullptr;
    }
    if (!Top)
        Error = "no list";
    return Top;
}

inline bool IsNumber(const std::string& A)
{
    return !A.empty() && (A[0] == '-' || (A[0] >= '0' && A[0] <= '9'));
}

inline void CollectLists(const TSexpr& E, const std::string& Head, std::vector<const TSexpr*>& Out)
{
    if (!E.IsList())
        return;
    if (E.Head() == Head)
        Out.push_back(&E);
    for (const auto& Item : E.Items)
        CollectLists(*Item, Head, Out);
}

// Checks a design file as a whole; answers the faults found, one a line (empty when it is sound): every
// line ends in CR LF, the lists balance, every padstack named by a via, pin or use_via is defined, and
// every pin that the network names is a pin of the image placed under that designator.
inline std::string CheckDesignFile(const std::string& Text)
{
    std::string Faults;
    for (std::size_t At = Text.find('\n'); At != std::string::npos; At = Text.find('\n', At + 1))
        if (At == 0 || Text[At - 1] != '\r') {
            Faults += "bare line feed\n";
            break;
        }
    std::string Error;
    const auto Top = ParseSexpr(Text, Error);
    if (!Top)
        return Faults + Error + "\n";
    if (Top->Head() != "pcb")
        Faults += "top list is not (pcb\n";
    std::vector<const TSexpr*> Padstacks, Vias, Pins, UseVias, Images, Places, Nets;
    CollectLists(*Top, "padstack", Padstacks);
    CollectLists(*Top, "via", Vias);
    CollectLists(*Top, "pin", Pins);
    CollectLists(*Top, "use_via", UseVias);
    CollectLists(*Top, "image", Images);
    CollectLists(*Top, "component", Places);
    CollectLists(*Top, "net", Nets);
    std::set<std::string> Defined;
    for (const TSexpr* P : Padstacks)
        if (P->Items.size() >= 2 && !Defined.insert(P->Items[1]->Atom).second)
            Faults += "padstack " + P->Items[1]->Atom + " defined twice\n";
    const auto Uses = [&](const TSexpr* E, std::size_t From, std::size_t To) {
        for (std::size_t N = From; N < std::min(To, E->Items.size()); ++N)
            if (!E->Items[N]->IsList() && !IsNumber(E->Items[N]->Atom) && !Defined.count(E->Items[N]->Atom))
                Faults += "padstack " + E->Items[N]->Atom + " used but not defined\n";
    };
    std::vector<const TSexpr*> Spares;
    CollectLists(*Top, "spare", Spares);
    for (const TSexpr* V : Vias)
        Uses(V, 1, V->Items.size()); // the via rule lists names; a wiring via is a name and numbers
    for (const TSexpr* S : Spares)
        Uses(S, 1, S->Items.size());
    for (const TSexpr* P : Pins)
        Uses(P, 1, 2);
    for (const TSexpr* U : UseVias)
        Uses(U, 1, U->Items.size());
    // Pin ids per image, then image per placed designator.
    std::map<std::string, std::set<std::string>> ImagePins;
    for (const TSexpr* I : Images)
        if (I->Items.size() >= 2)
            for (const auto& Item : I->Items)
                if (Item->Head() == "pin" && Item->Items.size() >= 3)
                    ImagePins[I->Items[1]->Atom].insert(Item->Items[2]->Atom);
    std::map<std::string, std::string> ImageOf;
    for (const TSexpr* C : Places)
        if (C->Items.size() >= 3 && C->Items[2]->Head() == "place" && C->Items[2]->Items.size() >= 2)
            ImageOf[C->Items[2]->Items[1]->Atom] = C->Items[1]->Atom;
    for (const TSexpr* N : Nets)
        for (const auto& Item : N->Items)
            if (Item->Head() == "pins")
                for (std::size_t K = 1; K < Item->Items.size(); ++K) {
                    const std::string& Pin = Item->Items[K]->Atom;
                    const std::size_t Dash = Pin.rfind('-');
                    const std::string Part = Pin.substr(0, Dash), Id = Pin.substr(Dash + 1);
                    if (Dash == std::string::npos || !ImageOf.count(Part) || !ImagePins[ImageOf[Part]].count(Id))
                        Faults += "net pin " + Pin + " is not a pin of a placed image\n";
                }
    return Faults;
}
