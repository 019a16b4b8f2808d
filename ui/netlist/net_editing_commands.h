// The net-editing commands: Place Connection, Net and Node, Delete Connection and Nodes, Change Net,
// Swap Pins, and Run ECO File.
#pragma once

#include "model/primitives.h"

// The net-name question: "?" offers the list; an unknown name may be created (its own undo step).
bool AskForNet(TNet*& Net);

void AddConnections();
void AddNets();
void AddNodes();
void DeleteConnections();
void DeleteNodes();
void ChangeNet();
void SwapPins();
void RunEcoFile();

void RegisterNetEditingCommands();
