// Finding components, pads, nodes and nets by name; numbering new designators; the questions that ask
// for a designator or a string text, with their "?" lists. All act on CurrentBoard.
#pragma once

#include "model/primitives.h"
#include "services/function_ref.h"

#include <string>

constexpr std::size_t DesignatorKeyMax = 80;
// Highest number that automatic numbering hands out.
constexpr int DesignatorNumberMax = 2000;

// The first component whose designator equals Designator exactly; case counts.
TComponent* FindComponentByDesignator(const std::string& Designator);
// The same, comparing both texts upper-cased.
TComponent* FindComponentByDesignatorText(const std::string& Text);
bool IsDesignatorUsed(const std::string& Text);
// FindComponentByDesignatorText on the first 12 characters; nil for an empty text.
void LookupComponentByDesignator(const std::string& Text, TComponent*& Comp);
// The first pad named Name among the component's pads, or among the board's pads when Comp is nil.
TPad* FindPadByName(TComponent* Comp, const std::string& Name);
// Designator + "-" + the real pad's designator; "" when a part is missing.
std::string GetNodeDesignatorPin(const TNode* Node);
// A "U1-14" pin of Net: the node whose component and real pad it names; nil when any step fails.
TNode* FindNodeByPinName(const std::string& PinName, TNet* Net);
// Index 1, 2, 3 ... in board list order.
void NumberNets();
TNet* FindNetByNumber(int N);

// Prefix + the lowest number 1..2000 that no designator of that prefix uses; "" when all are.
std::string NextFreeDesignator(const std::string& Prefix);
// The letters of Designator as the first component carrying them spells them (R12 gives RN when an RN4
// comes before R3 in the list).
std::string DesignatorPrefixOf(const std::string& Designator);
std::string NextDesignatorLike(const std::string& Designator);

// Asks for a new designator ("U?" numbers it); refuses a used one unless duplicates are allowed.
bool AskDesignator(std::string& Designator);
// Asks for an existing component until one is found or the question is cancelled (Comp nil).
void AskComponentByDesignator(TComponent*& Comp);
bool AskStringText(std::string& Text);
// The "?" lists; the chosen name, or "" when nothing was chosen.
void ChooseComponentFromList(std::string& Designator);
void ChooseStringFromList(std::string& Text);
// The list of every net's name, sorted, titled "Nets Loaded"; false when there is no net or nothing
// was chosen.
bool PickNetFromList(std::string& Name);
// Asks for a net name, preset with Net's name ("?" for none; "?" opens the list), until a net of that
// name exists; false, with Net nil, when the designer cancels.
bool AskNetByName(TNet*& Net);
// The same question, where Unknown settles a name no net has: false asks again, true ends the question
// with the Net it leaves (nil: as cancelled).
using TUnknownNetName = TFunctionRef<bool(const std::string& Name, TNet*& Net)>;
bool AskNetByNameOr(TNet*& Net, TUnknownNetName Unknown);
