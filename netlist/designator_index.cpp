// The designator index and node-text resolution.
#include "netlist/designator_index.h"

#include "model/board.h"
#include "model/designator_lookup.h"
#include "netlist/key_table.h"
#include "services/services.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace {

// Resolves component and pin texts to board records through a table of designators cut to eight
// characters and kept sorted. BuildDesignatorIndex fills it from the component list, and
// LookupDesignator searches it with the same key function that sorted it. ResolveNodeText splits a
// node text and asks the table first, falling back to the case-free list walk. Entries hold plain
// pointers, so the table owns no component.
std::vector<TDesignatorIndexEntry> Index;
bool IndexBuilt = false;

const std::string& KeyOf(const TDesignatorIndexEntry& E)
{
    return E.Designator;
}

std::string DesignatorText(const TComponent* C)
{
    return C->DesignatorString ? C->DesignatorString->Text : std::string();
}

// The case-free walk: designator compared upper-cased (cut to 12), then the pad named Pin exactly.
void FindComponentPad(const std::string& Designator, const std::string& Pin, TComponent*& Comp, TPad*& Pad)
{
    Comp = nullptr;
    Pad = nullptr;
    if (Designator.empty())
        return;
    LookupComponentByDesignator(Designator, Comp);
    if (Comp && !Pin.empty())
        for (TPad* P = Comp->PadList; P; P = static_cast<TPad*>(P->Next))
            if (P->Designator == Pin) {
                Pad = P;
                return;
            }
}

} // namespace

void BuildDesignatorIndex()
{
    Index.clear();
    // Set even for a board without components, so an empty table still counts as built.
    IndexBuilt = true;
    std::int32_t Count = 0;
    for (TComponent* C = GetBoardComponentList(); C; C = static_cast<TComponent*>(C->Next)) {
        ++Count;
        // Numbers stop at 32767, the 16-bit limit; later components keep their old Index value but
        // still enter the table.
        if (Count <= std::numeric_limits<std::int16_t>::max())
            C->Index = static_cast<std::int16_t>(Count);
        Index.push_back({ DesignatorText(C).substr(0, IndexedDesignatorMax), C });
    }
    BeginBusyCursor();
    SortKeyTable(Index, KeyOf);
    EndBusyCursor();
}

void FreeDesignatorIndex()
{
    Index.clear();
    Index.shrink_to_fit();
    IndexBuilt = false;
}

bool HasDesignatorIndex()
{
    return IndexBuilt;
}

int DesignatorIndexCount()
{
    return static_cast<int>(Index.size());
}

const TDesignatorIndexEntry& DesignatorIndexEntry(int N)
{
    return Index.at(static_cast<std::size_t>(N));
}

TComponent* LookupDesignator(const std::string& Designator)
{
    const TDesignatorIndexEntry* E = SearchKeyTable(Index, Designator, KeyOf);
    return E ? E->Component : nullptr;
}

TPad* FindComponentPin(TComponent* Comp, const std::string& PinName)
{
    if (!Comp)
        return nullptr;
    const std::string Name = PinName.substr(0, PadDesignatorMax);
    for (TPad* P = Comp->PadList; P; P = static_cast<TPad*>(P->Next))
        if (P->Designator == Name)
            return P;
    return nullptr;
}

bool ResolveNodeText(std::string& Text, std::string& Designator, std::string& Pin, TComponent*& Comp, TPad*& Pad)
{
    for (char& Ch : Text)
        if (Ch == ' ' || Ch == ',')
            Ch = '-';
    // The first dash splits: "U1 14" gives "U1" and "14", while "A-B-3" gives "A" and "B-3".
    const std::size_t Dash = Text.find('-');
    // Without a usable dash both outputs get the start of the same text, so "U1" comes back as
    // designator and pin.
    if (Dash == std::string::npos || Dash == 0) {
        Comp = nullptr;
        Pad = nullptr;
        Designator = Text.substr(0, IndexedDesignatorMax);
        Pin = Text.substr(0, PadDesignatorMax);
        return false;
    }
    Designator = Text.substr(0, Dash).substr(0, IndexedDesignatorMax);
    Pin = Text.substr(Dash + 1, PadDesignatorMax);
    // A component found here whose pin is missing is not retried by the walk; Pad is then nil and
    // the result false.
    Comp = IndexBuilt ? LookupDesignator(Designator) : nullptr;
    if (Comp)
        Pad = FindComponentPin(Comp, Pin);
    else
        FindComponentPad(Designator, Pin, Comp, Pad);
    return Comp && Pad;
}
