// The commands that connect a net to an internal plane, by relief or directly, and disconnect it.
#pragma once

#include <cstdint>

// Asks for one net by name and connects it with the pad plane code Code (1, 2, 4, 5, 7, 8, 10, 11).
void ConnectNetsToPlanes(std::uint8_t Code);
void DisconnectNetsFromPlanes();

void RegisterPlaneConnectionCommands();
