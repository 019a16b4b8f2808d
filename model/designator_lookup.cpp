// Designator and name lookups, designator numbering and the designator questions.
#include "model/designator_lookup.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/primitive_access.h"
#include "model/session_settings.h"
#include "services/confirmations.h"
#include "services/name_lists.h"
#include "services/services.h"
#include "services/text_helpers.h"
#include "services/texts.h"

#include <vector>

namespace {

// Finds components, pads, nodes and nets by walking the board's linked lists from the head, so the
// first match in list order wins. Numbering and the questions build on these walks: an answer is
// looked up, and an answer beginning with "?" goes through a list the user picks from. The pickers
// share one name list held by the services, so each clears it, fills it, sorts it, sets its title
// and runs it, in that order. A choice of zero or less means nothing was picked.
constexpr int DesignatorIdTitle = 36;
constexpr int ComponentsPlacedTitle = 159;
constexpr int JumpToStringTitle = 173;
constexpr int DesignatorInputMax = 8;

std::string Cut(const std::string& Text, std::size_t N)
{
    return Text.substr(0, N);
}

std::string DesignatorOf(const TComponent* C)
{
    // A component without a designator string reads as an empty text, so an empty key matches the
    // first such component.
    return C && C->DesignatorString ? C->DesignatorString->Text : std::string();
}

TComponent* NextComponent(TComponent* C)
{
    return static_cast<TComponent*>(C->Next);
}

bool StartsWith(const std::string& Text, const std::string& Prefix)
{
    // A text shorter than the prefix compares unequal, and an empty prefix accepts every text.
    return Text.compare(0, Prefix.size(), Prefix) == 0;
}

bool IsDigit(char Ch)
{
    return Ch >= '0' && Ch <= '9';
}

} // namespace

TComponent* FindComponentByDesignator(const std::string& Designator)
{
    const std::string Key = Cut(Designator, DesignatorKeyMax);
    for (TComponent* C = GetBoardComponentList(); C; C = NextComponent(C))
        if (DesignatorOf(C) == Key)
            return C;
    return nullptr;
}

TComponent* FindComponentByDesignatorText(const std::string& Text)
{
    const std::string Key = UpperCaseText(Cut(Text, DesignatorKeyMax));
    for (TComponent* C = GetBoardComponentList(); C; C = NextComponent(C))
        if (UpperCaseText(DesignatorOf(C)) == Key)
            return C;
    return nullptr;
}

bool IsDesignatorUsed(const std::string& Text)
{
    return FindComponentByDesignatorText(Text) != nullptr;
}

void LookupComponentByDesignator(const std::string& Text, TComponent*& Comp)
{
    // The empty text is caught here because the search would otherwise return the first component
    // that has no designator.
    Comp = Text.empty() ? nullptr : FindComponentByDesignatorText(Cut(Text, PatternNameMax));
}

TPad* FindPadByName(TComponent* Comp, const std::string& Name)
{
    const std::string Key = Cut(Name, DesignatorKeyMax);
    // With a component given, the search stays among its own pads and never falls back to the
    // board's.
    if (Comp) {
        for (TPad* P = Comp->PadList; P; P = static_cast<TPad*>(P->Next))
            if (P->Designator == Key)
                return P;
        return nullptr;
    }
    TPad* Found = nullptr;
    ForEachPad([&](TPad* P) {
        // The walk cannot be left early, so the test on Found keeps the first match from being
        // replaced by a later one.
        if (!Found && P->Designator == Key)
            Found = P;
    });
    return Found;
}

std::string GetNodeDesignatorPin(const TNode* Node)
{
    if (!Node || !Node->Component)
        return {};
    TPad* Real = GetNodeRealPad(Node);
    if (!Real)
        return {};
    return Cut(DesignatorOf(Node->Component) + "-" + Real->Designator, DesignatorKeyMax);
}

TNode* FindNodeByPinName(const std::string& PinName, TNet* Net)
{
    // The split is at the first dash, so the pad's name may hold dashes itself: "U1-A-2" gives
    // component "U1" and pad "A-2".
    const std::size_t Dash = PinName.find('-');
    if (Dash == std::string::npos || !Net)
        return nullptr;
    TComponent* Comp = FindComponentByDesignator(Cut(PinName.substr(0, Dash), 8));
    if (!Comp)
        return nullptr;
    TPad* Pad = FindPadByName(Comp, Cut(PinName.substr(Dash + 1), PadDesignatorMax));
    if (!Pad)
        return nullptr;
    // Only this net's nodes are searched, so a pin that exists on the board but belongs to another
    // net gives nil.
    for (TNode* N = Net->NodeList; N; N = static_cast<TNode*>(N->Next))
        if (N->Component == Comp && GetNodeRealPad(N) == Pad)
            return N;
    return nullptr;
}

void NumberNets()
{
    // FindNetByNumber compares these stored indexes, so a number matches a list position only if
    // this has run since the list last changed.
    std::int16_t Index = 0;
    for (TNet* N = GetBoardNetList(); N; N = static_cast<TNet*>(N->Next))
        N->Index = ++Index;
}

TNet* FindNetByNumber(int N)
{
    // Numbering starts at 1; without this test, 0 could match a net whose index is still zero.
    if (N <= 0)
        return nullptr;
    for (TNet* Net = GetBoardNetList(); Net; Net = static_cast<TNet*>(Net->Next))
        if (Net->Index == N)
            return Net;
    return nullptr;
}

std::string NextFreeDesignator(const std::string& Prefix)
{
    // One flag for each number, with slot 0 unused, hence the extra element. With R1, R2 and R4 on
    // the board, prefix "R" leaves slot 3 as the lowest free one and gives "R3".
    std::vector<bool> Used(DesignatorNumberMax + 1, false);
    for (TComponent* C = GetBoardComponentList(); C; C = NextComponent(C)) {
        const std::string D = DesignatorOf(C);
        if (!StartsWith(D, Prefix))
            continue;
        std::int32_t Value = 0;
        const std::string Rest = D.substr(Prefix.size());
        // The range test also keeps the index inside the vector. A designator that is the bare
        // prefix, or whose rest is not a number, takes no slot.
        if (!Rest.empty() && TextToInteger(Rest, Value) && Value >= 1 && Value <= DesignatorNumberMax)
            Used[static_cast<std::size_t>(Value)] = true;
    }
    for (int N = 1; N <= DesignatorNumberMax; ++N)
        if (!Used[static_cast<std::size_t>(N)])
            return Prefix + LongToText(N);
    return {};
}

std::string DesignatorPrefixOf(const std::string& Designator)
{
    if (Designator.empty())
        return {};
    std::string P = Designator;
    // At least one character stays, so "R12.3" becomes "R" while "12" becomes "1".
    while (P.size() > 1 && (IsDigit(P.back()) || P.back() == '.'))
        P.pop_back();
    for (TComponent* C = GetBoardComponentList(); C; C = NextComponent(C)) {
        std::string D = DesignatorOf(C);
        if (!StartsWith(D, P))
            continue;
        while (!D.empty() && IsDigit(D.back()))
            D.pop_back();
        if (!D.empty())
            return D;
    }
    return {};
}

std::string NextDesignatorLike(const std::string& Designator)
{
    // If no component begins with those letters the prefix is empty, and the result is a bare
    // number such as "1".
    return NextFreeDesignator(DesignatorPrefixOf(Designator));
}

bool AskDesignator(std::string& Designator)
{
    std::string Proposal = Designator.empty() ? std::string("?") : Designator;
    for (;;) {
        std::string Answer = Proposal;
        if (!EnterValue(Answer, GetStringText(DesignatorIdTitle), DesignatorInputMax, 0))
            return false;
        Answer = Cut(Answer, DesignatorInputMax);
        if (Answer.empty())
            Answer = "?";
        // A trailing "?" asks for a number: with U1 and U2 taken, "U?" becomes "U3". A lone "?" or
        // an empty answer is numbered under "A".
        if (Answer.back() == '?') {
            std::string Prefix = Answer.substr(0, Answer.size() - 1);
            Answer = NextFreeDesignator(Prefix.empty() ? std::string("A") : Prefix);
        }
        Answer = UpperCaseText(Answer);
        if (!SessionSettings->DuplicateDesignatorsAllowed && IsDesignatorUsed(Answer)) {
            ShowDesignatorUsedError();
            // The refused designator becomes the next preset, so the user can edit it instead of
            // starting over.
            Proposal = Answer;
            continue;
        }
        // Written only on success, so cancelling leaves the caller's text as it was.
        Designator = Answer;
        return true;
    }
}

void ChooseComponentFromList(std::string& Designator)
{
    // Cleared first, so every early return reports that nothing was chosen.
    Designator.clear();
    ClearNameLists();
    for (TComponent* C = GetBoardComponentList(); C; C = NextComponent(C)) {
        const std::string Comment = C->CommentString ? C->CommentString->Text : std::string();
        AddNameListItem(Cut(DesignatorOf(C) + " (" + Comment + ")", 18));
    }
    if (GetNameListCount() == 0) {
        ShowNoComponentsPlaced();
        return;
    }
    SortNameList();
    SetNameListTitle(GetStringText(ComponentsPlacedTitle));
    const int Choice = RunNameList();
    if (Choice <= 0)
        return;
    std::string Line = GetNameListItem(Choice);
    // Undoes the line built above: "U1 (74LS00)" goes back to "U1". The cut to 18 characters can
    // remove the " (" of a long designator, so its absence is allowed for.
    if (std::size_t Open = Line.find(" ("); Open != std::string::npos)
        Line.erase(Open);
    Designator = TrimBlanks(Line);
}

void AskComponentByDesignator(TComponent*& Comp)
{
    Comp = nullptr;
    for (;;) {
        std::string Answer = "?";
        if (!EnterValue(Answer, GetStringText(DesignatorIdTitle), DesignatorInputMax, 0))
            return;
        if (!Answer.empty() && Answer[0] == '?') {
            ChooseComponentFromList(Answer);
            // Leaving the list without a choice ends the whole question, whereas an unknown
            // designator is reported and asked again.
            if (Answer.empty())
                return;
        }
        TComponent* Found = nullptr;
        LookupComponentByDesignator(Answer, Found);
        if (Found) {
            Comp = Found;
            return;
        }
        ReportComponentNotFound();
    }
}

void ChooseStringFromList(std::string& Text)
{
    Text.clear();
    ClearNameLists();
    // Missing and empty strings are skipped, so they add no blank lines and do not count when the
    // list is tested for being empty.
    auto Add = [](const TStringPrim* S) {
        if (S && !S->Text.empty())
            AddNameListItem(S->Text);
    };
    ForEachString([&](TStringPrim* S) { Add(S); });
    for (TComponent* C = GetBoardComponentList(); C; C = NextComponent(C)) {
        Add(C->DesignatorString);
        Add(C->CommentString);
        for (TStringPrim* S = C->StringList; S; S = static_cast<TStringPrim*>(S->Next))
            Add(S);
    }
    if (GetNameListCount() == 0) {
        ShowStringNotFoundError();
        return;
    }
    SortNameList();
    SetNameListTitle("Strings");
    const int Choice = RunNameList();
    if (Choice > 0)
        Text = TrimRight(GetNameListItem(Choice));
}

bool AskStringText(std::string& Text)
{
    std::string Answer = "?";
    if (!EnterValue(Answer, GetStringText(JumpToStringTitle), static_cast<int>(StringTextMax), 0))
        return false;
    if (!Answer.empty() && Answer[0] == '?')
        ChooseStringFromList(Answer);
    // Leaving the list without a choice still returns true, with Text empty; false means only that
    // the input itself was cancelled.
    Text = Answer;
    return true;
}

bool PickNetFromList(std::string& Name)
{
    BeginBusyCursor();
    ClearNameLists();
    for (TNet* N = GetBoardNetList(); N; N = static_cast<TNet*>(N->Next))
        AddNameListItem(N->Name);
    // Ended before the early return and before the list runs, so the busy cursor covers only the
    // gathering of names.
    EndBusyCursor();
    if (GetNameListCount() == 0)
        return false;
    SortNameList();
    SetNameListTitle(GetStringText(162));
    const int Choice = RunNameList();
    if (Choice <= 0)
        return false;
    Name = TrimRight(GetNameListItem(Choice));
    return true;
}

bool AskNetByNameOr(TNet*& Net, TUnknownNetName Unknown)
{
    // The preset has to be read before Net is cleared on the next line.
    std::string Answer = Net && !Net->Name.empty() ? Net->Name : "?";
    Net = nullptr;
    for (;;) {
        if (!PromptNetName(Answer))
            return false;
        // The list writes the picked name into Answer, which the search below then finds; leaving
        // the list cancels the question.
        if (!Answer.empty() && Answer[0] == '?' && !PickNetFromList(Answer))
            return false;
        for (TNet* N = GetBoardNetList(); N; N = static_cast<TNet*>(N->Next))
            if (N->Name == Answer) {
                Net = N;
                return true;
            }
        // On false the loop goes round with Answer kept, so the prompt starts from the name that
        // was not found.
        if (Unknown(Answer, Net))
            return Net != nullptr;
    }
}

bool AskNetByName(TNet*& Net)
{
    // This handler always returns false, so only an existing net or a cancel ends the question.
    return AskNetByNameOr(Net, [](const std::string&, TNet*&) {
        ShowNetNotFoundError();
        return false;
    });
}
