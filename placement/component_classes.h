// The global placer's view of the components: a placement class for each one, and the predicates the
// classes and the global grouping rest on (big and large parts, power nets, by-pass capacitors).
#pragma once

#include "model/model_types.h"

#include <array>
#include <cstdint>
#include <string>

struct TComponent;
struct TNet;
struct TPad;

using TPlacementClass = std::int16_t;

constexpr TPlacementClass pc_Big = 0;
constexpr TPlacementClass pc_Large = 2;
constexpr TPlacementClass pc_BigLocked = 3;
constexpr TPlacementClass pc_Small = 10;
constexpr TPlacementClass pc_BypassCap = 11;
constexpr TPlacementClass pc_PowerSmall = 12;
constexpr TPlacementClass pc_SmallLocked = 13;

constexpr int BigComponentPads = 7;
constexpr int LargeComponentPads = 13;
constexpr int PowerNetListMax = 10;

struct TPowerNetList {
    std::int16_t Count = 0;
    std::array<TNet*, PowerNetListMax> Nets {};
};

// The two rails between which by-pass capacitors sit; rebuilt by every operation that reads them.
extern TPowerNetList PowerNetList1, PowerNetList2;

// Whether the first occurrence of Name in the blank-separated List is a whole word.
bool IsNameInNameList(const std::string& Name, const std::string& List);

void BuildPowerNetLists();
bool IsInPowerNetList1(const TNet* Net);
bool IsInPowerNetList2(const TNet* Net);
bool IsSignalNet(const TNet* Net);
bool IsSignalPad(const TPad* Pad);

int CountComponentPads(const TComponent* Comp);
bool IsBigComponent(const TComponent* Comp);
bool IsLargeComponent(const TComponent* Comp);
TCoord ComponentWidth(const TComponent* Comp);
TCoord ComponentHeight(const TComponent* Comp);
int CountSignalPads(const TComponent* Comp);
bool IsBypassCapacitor(const TComponent* Comp);
bool IsPowerSmall(const TComponent* Comp);

// The class of one component against the power-net lists as they stand.
TPlacementClass ClassOfComponent(const TComponent* Comp);
// Builds the power-net lists and writes every component's class into its Index word.
void ClassifyComponents();
