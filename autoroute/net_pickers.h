// The net and pad pickers and the router's length measures that route commands, net editing and the
// reports share: a net asked for by name (or made), a component's pad by pin name, the selected pads and
// vias a pad-to-pad route starts from, and the routed and unrouted lengths.
#pragma once

#include "model/primitives.h"

#include <array>
#include <cstdint>
#include <string>

// The first net, in board order, of exactly that name (case matters).
bool FindNetByName(const std::string& Name, TNet*& Net);
// As AskNetByName (model/designator_lookup.h), but a name that matches no net may make one: after "Net
// not found. Would you like to create a new net?" Yes adds it, recorded, with that name; No asks again.
// False, with Net nil, when cancelled.
bool AskOrCreateNet(TNet*& Net);
// The first pad of the component whose designator is PinName exactly; nil for no component or no name.
void FindPadInComponent(TPad*& Pad, const TComponent* Comp, const std::string& PinName);
// The component by designator, then its pad; both nil when not found.
void FindComponentPad(const std::string& Designator, const std::string& PinName, TComponent*& Comp, TPad*& Pad);

constexpr int GatheredPadMax = 32;
using TGatheredPads = std::array<TPad, GatheredPadMax>;
// Every selected, not yet visited component pad, then via, is marked visited and, while fewer than 32 are
// gathered, copied (a via as a multi-layer round pad of its diameter). Free pads are not gathered.
void GatherSelectedPadsAndVias(int& Count, TGatheredPads& Buffer);

// In whole mil on a board shown in mil, else whole mm.
std::int32_t NetRoutedLength(const TNet* Net);
// The Manhattan length of every unrouted connection whose ends load, in the same unit.
std::int32_t UnroutedConnectionLength();
