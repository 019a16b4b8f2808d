// The signal copper of each net and of each routed connection, gathered in one board walk and kept until
// the maze changes the copper, so that painting one connection or net need not walk the whole board.
#pragma once

#include "model/primitives.h"

#include <vector>

struct TCopperLists {
    std::vector<TTrack*> Tracks;
    std::vector<TArc*> Arcs;
    std::vector<TVia*> Vias;
};

// On only while the maze pass runs: outside it every lookup walks the board.
void StartCopperIndex();
void StopCopperIndex();
bool IsCopperIndexOn();
// Copper was laid or taken off: the next lookup gathers afresh.
void InvalidateCopperIndex();
// One piece of copper went onto the board or came off it: the lists follow without a board walk.
void NoteCopperLaid(TTrack* T);
void NoteCopperLaid(TArc* A);
void NoteCopperLaid(TVia* V);
void NoteCopperTaken(TTrack* T);
void NoteCopperTaken(TArc* A);
void NoteCopperTaken(TVia* V);
// Tracks and arcs on layers 1..16 and vias (board and component ones) of Net; of Conn the board ones.
const TCopperLists& NetCopper(const TNet* Net);
const TCopperLists& ConnectionCopper(const TConnection* Conn);
