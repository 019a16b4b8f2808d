// Editing the netlist by hand: pads added to and removed from nets, nodes found or made, connections
// drawn and deleted, unreached pads marked and rejoined, two pins' nets exchanged. Every change goes
// into the open undo group; node insertions and removals reach the ECO log through the node list.
#pragma once

#include "model/primitives.h"

#include <string>

// The node of the pad's net whose pad it is (rather than a virtual end standing for it); nil when none.
TNode* FindRealNodeOfPad(TPad* Pad);
// The net's SourceNode and TerminalNode, where they name Node, set to none and recorded; for a node
// that leaves the net.
void ClearNetEndNodesWithUndo(TNet* Net, TNode* Node);
// Takes the node out of its net: its connections (with their routed copper), the node and the virtual
// ends that stand for its pad, the pad's net; the net is rebuilt. Nothing for nil.
void RemoveNodeFromNet(TNode* Node);
// Moves the pad into Net, out of the net it was in. A free pad takes the net but becomes no node
// ("Free Pads can't be added to a netlist").
void AddPadToNet(TNet* Net, TPad* Pad, TComponent* Comp);
// The net's node of that component and real pad; made (and the pad joins the net) when none.
TNode* FindOrAddNode(TNet* Net, TComponent* Comp, TPad* Pad);
// Removes one connection with its routed copper; the net becomes manual.
void DeleteConnection(TNet* Net, TConnection* Conn);
// Marks with ps_DrcError the node pads that the connections do not reach from the first node; true
// when any is unreached.
bool MarkUnreachedPads(TNet* Net);
// Connects every unreached node to the nearest reached one until all are reached.
void RejoinBrokenNet(TNet* Net);

// A new net of that name at the head of the board's list, recorded; nil when the name is taken (the
// stop message says so) or empty.
TNet* AddNamedNet(const std::string& Name);

enum class TConnectionAdd { Added, SameNode, Duplicate };
// A hand-drawn connection between two component pads of Net (nodes made as needed); the net becomes
// manual. A connection between the same two real pads in either direction is refused.
TConnectionAdd AddConnectionBetween(TNet* Net, TComponent* FromComp, TPad* FromPad, TComponent* ToComp, TPad* ToPad);

// Exchanges the nets of two component pads: their nodes change pads and components, the pads change
// nets, so the ratsnest lines now run to the swapped pads. False when both are one node (or neither
// has a net) and nothing changed.
bool SwapPinNets(TPad* A, TComponent* CompA, TPad* B, TComponent* CompB);

// Designator + "-" + pad designator.
std::string PinName(const TComponent* Comp, const TPad* Pad);
