// The ratsnest on and off per connection, component, net or board, the re-optimising of a component's
// nets and the total length of the ratsnest. The shown flag is display state: nothing is recorded.
#pragma once

#include "model/primitives.h"

#include <cstdint>
#include <string>

void ShowRatsnestLine(TConnection* Conn);
void HideRatsnestLine(TConnection* Conn);
void ShowComponentConnections(TComponent* Comp);
void HideComponentConnections(TComponent* Comp);
// Every shown, unrouted connection on the component.
void DrawComponentConnections(TComponent* Comp);
void EraseComponentConnections(TComponent* Comp);
void ShowNetConnections(TNet* Net);
void HideNetConnections(TNet* Net);

void ShowConnectionsOfSelectedComponents();
void HideConnectionsOfSelectedComponents();
void ShowConnectionsOnComponent();
void HideConnectionsOnComponent();
void ShowNetsOfComponent();
void HideNetsOfComponent();
// Ask for nets by name until the question is cancelled.
void ShowPickedNets();
void HidePickedNets();
void ShowAllNetConnections();
void HideAllNetConnections();
// Erases the shown ratsnest of the component's nets, then rebuilds and redraws each of them.
void OptimizeComponentNets(TComponent* Comp);
void OptimizeNetsOnComponent();
// The Manhattan length of every unrouted connection, in whole mils or millimetres.
std::int64_t SumUnroutedConnectionLength();
// "12.345 inches" or "  0.250 m" (the sum over 1000, three decimals in seven characters).
std::string FormatConnectionLength(std::int64_t Sum);
void ShowConnectionLength();

void RegisterConnectionDisplayCommands();
