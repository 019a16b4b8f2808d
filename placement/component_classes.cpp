// Placement classes and the component predicates of the global placer.
#include "placement/component_classes.h"

#include "model/board.h"
#include "model/primitive_access.h"
#include "model/settings_records.h"

#include <algorithm>
#include <cstdlib>

// Sorts the board's nets into two power lists by name and derives each component's placement class
// from its pad count, lock, size and nets. ClassifyComponents rebuilds the lists and then stores a
// class in every component's Index. The predicates read the same two global lists, so
// BuildPowerNetLists has to run before them and again when nets or the name settings change.
TPowerNetList PowerNetList1, PowerNetList2;

namespace {

constexpr TCoord BypassLongSide = 500 * UnitsPerMil;
constexpr TCoord BypassShortSide = 200 * UnitsPerMil;

void AddPowerNet(TPowerNetList& List, TNet* Net)
{
    // A full list keeps taking nets into its last slot.
    if (List.Count < PowerNetListMax)
        ++List.Count;
    List.Nets[static_cast<std::size_t>(List.Count - 1)] = Net;
}

// An unconnected pad's null net belongs to neither list.
bool InList(const TPowerNetList& List, const TNet* Net)
{
    if (!Net)
        return false;
    for (int I = 0; I < List.Count; ++I)
        if (List.Nets[static_cast<std::size_t>(I)] == Net)
            return true;
    return false;
}

bool ListHasNodeOf(const TPowerNetList& List, const TComponent* Comp)
{
    for (int I = 0; I < List.Count; ++I)
        for (TNode* N = List.Nets[static_cast<std::size_t>(I)]->NodeList; N; N = static_cast<TNode*>(N->Next))
            if (N->Component == Comp)
                return true;
    return false;
}

TPad* NextPad(const TPad* P)
{
    return static_cast<TPad*>(P->Next);
}

} // namespace

// An accepted hit has a space or an end of the list on both sides: in "AB CD", CD passes, while A
// fails because B follows it. Upper and lower case differ.
bool IsNameInNameList(const std::string& Name, const std::string& List)
{
    // Without this, an unnamed net would match an empty list, as an empty string is found at
    // position 0.
    if (Name.empty())
        return false;
    const std::size_t P = List.find(Name);
    if (P == std::string::npos)
        return false;
    if (P > 0 && List[P - 1] != ' ')
        return false;
    const std::size_t After = P + Name.size();
    return After >= List.size() || List[After] == ' ';
}

void BuildPowerNetLists()
{
    PowerNetList1 = TPowerNetList {};
    PowerNetList2 = TPowerNetList {};
    const TPlacementSetup* Setup = GetPlacementSetup();
    for (TNet* Net = GetBoardNetList(); Net; Net = static_cast<TNet*>(Net->Next)) {
        // A name that matches both settings goes into the first list only, so no net is in both.
        if (IsNameInNameList(Net->Name, Setup->BypassNet1))
            AddPowerNet(PowerNetList1, Net);
        else if (IsNameInNameList(Net->Name, Setup->BypassNet2))
            AddPowerNet(PowerNetList2, Net);
    }
}

bool IsInPowerNetList1(const TNet* Net)
{
    return InList(PowerNetList1, Net);
}

bool IsInPowerNetList2(const TNet* Net)
{
    return InList(PowerNetList2, Net);
}

// A null net is no signal net, so unconnected pads are left out of the signal pad count.
bool IsSignalNet(const TNet* Net)
{
    return Net && !IsInPowerNetList1(Net) && !IsInPowerNetList2(Net);
}

bool IsSignalPad(const TPad* Pad)
{
    return Pad && IsSignalNet(Pad->Net);
}

int CountComponentPads(const TComponent* Comp)
{
    int N = 0;
    if (Comp)
        for (const TPad* P = Comp->PadList; P; P = NextPad(P))
            ++N;
    return N;
}

bool IsBigComponent(const TComponent* Comp)
{
    // The limit is exclusive: a component with exactly BigComponentPads pads is still small.
    return CountComponentPads(Comp) > BigComponentPads;
}

bool IsLargeComponent(const TComponent* Comp)
{
    return CountComponentPads(Comp) > LargeComponentPads;
}

TCoord ComponentWidth(const TComponent* Comp)
{
    return Comp ? std::abs(Comp->X2 - Comp->X1) : 0;
}

TCoord ComponentHeight(const TComponent* Comp)
{
    return Comp ? std::abs(Comp->Y2 - Comp->Y1) : 0;
}

int CountSignalPads(const TComponent* Comp)
{
    int N = 0;
    if (Comp)
        for (const TPad* P = Comp->PadList; P; P = NextPad(P))
            N += IsSignalPad(P);
    return N;
}

bool IsBypassCapacitor(const TComponent* Comp)
{
    if (CountComponentPads(Comp) != 2)
        return false;
    const TCoord Small = GetPlacementSetup()->SmallComponentClearance;
    const TCoord W = ComponentWidth(Comp), H = ComponentHeight(Comp);
    if (std::max(W, H) > BypassLongSide + Small || std::min(W, H) > BypassShortSide + Small)
        return false;
    const TNet* A = Comp->PadList->Net;
    const TNet* B = NextPad(Comp->PadList)->Net;
    // Two unconnected pads are accepted on size alone. With one pad connected, the test below
    // fails, since null is in neither list.
    if (!A && !B)
        return true;
    return (IsInPowerNetList1(A) && IsInPowerNetList2(B)) || (IsInPowerNetList1(B) && IsInPowerNetList2(A));
}

// With both lists filled, the component needs a node on a net of each, and plane connections are
// not consulted. If either list is empty, two pads with a nonzero PlaneConnection decide instead.
bool IsPowerSmall(const TComponent* Comp)
{
    if (!Comp)
        return false;
    if (PowerNetList1.Count > 0 && PowerNetList2.Count > 0)
        return ListHasNodeOf(PowerNetList1, Comp) && ListHasNodeOf(PowerNetList2, Comp);
    int PlanePads = 0;
    for (const TPad* P = Comp->PadList; P; P = NextPad(P))
        if (P->PlaneConnection != 0 && ++PlanePads == 2)
            return true;
    return false;
}

TPlacementClass ClassOfComponent(const TComponent* Comp)
{
    const int Pads = CountComponentPads(Comp);
    const bool Locked = IsComponentLocked(Comp);
    if (Pads > BigComponentPads) {
        if (Locked)
            return pc_BigLocked;
        return Pads > LargeComponentPads ? pc_Large : pc_Big;
    }
    // The order settles overlaps: a locked capacitor counts as locked, and a capacitor between the
    // two power lists, which would also pass IsPowerSmall, is classed as a capacitor.
    if (Locked)
        return pc_SmallLocked;
    if (IsBypassCapacitor(Comp))
        return pc_BypassCap;
    return IsPowerSmall(Comp) ? pc_PowerSmall : pc_Small;
}

// Index is shared with the cluster placer, which stores pad counts in it, so the classes hold only
// until that placer runs.
void ClassifyComponents()
{
    BuildPowerNetLists();
    for (TComponent* C = GetBoardComponentList(); C; C = static_cast<TComponent*>(C->Next))
        C->Index = ClassOfComponent(C);
}
