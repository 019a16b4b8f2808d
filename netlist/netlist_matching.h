// Moving every primitive's net and routed-connection references from the old netlist to a new one that
// replaces it, with the designer's per-net settings carried over; and clearing every net reference.
#pragma once

#include "model/primitives.h"

// OldNets: the head of the board's previous net list, no longer linked to the board. The board's net list
// already holds the new nets and the component pads carry them; components named by the new netlist are
// marked visited. Routed copper whose connection is gone is deleted when the settings ask for it
// (NetlistDeleteInvalidPrimitives), and components the netlist does not name likewise
// (NetlistDeleteUnconnectedComps). The old records are left to the caller, untouched.
void MatchNewNetlistToOld(TNet* OldNets);

// The net of every primitive and the routed connection of every track, via and arc cleared; virtual
// connection-end pads unlinked; the board's net list emptied. The net records are not freed: earlier undo
// groups may still name them.
void ClearNetlistReferences();
// Before a netlist is read: the nets of the component pads cleared (their virtual pads unlinked), the
// board's net list emptied.
void ClearComponentPadNets();
// The Netlist Clear command, after its question; no undo group.
void NetlistClear();
// The clean-up of a loaded board whose netlist names missing pads or components.
void ClearDamagedNetlist();

// The node of the pad's net that stands for the pad; nil when none.
TNode* FindNodeOfPad(TPad* Pad);
// The node of Net with that pad and component; nil when none.
TNode* FindNodeInNet(TNet* Net, TPad* Pad, TComponent* Component);
