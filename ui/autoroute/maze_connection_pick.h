// The maze-only command's connection pick: the designer clicks each connection to route.
#pragma once

void InstallMazeConnectionPick();
