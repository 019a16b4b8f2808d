// The copper index of the maze pass.
#include "autoroute/copper_index.h"

#include "model/containers.h"
#include "services/services.h"

#include <algorithm>
#include <unordered_map>

namespace {

// Keeps lists of pointers to the signal copper, filed by net and by routed connection. A lookup
// that finds the lists invalid gathers them from the board first; after that the note functions
// add or remove single pieces, as long as the index is on and its lists are valid. The board
// objects are not owned here, so a piece that leaves the board has to be noted or the lists
// invalidated.
struct TCopperIndex {
    bool On = false;
    bool Valid = false;
    std::unordered_map<const TNet*, TCopperLists> ByNet;
    std::unordered_map<const TConnection*, TCopperLists> ByConnection;
};
TCopperIndex Index;
const TCopperLists Empty;

void Gather()
{
    Index.ByNet.clear();
    Index.ByConnection.clear();
    // A pending abort request is lowered for the walk and put back afterwards, so the lists are
    // gathered with the flag down and the request still reaches the caller.
    const bool Aborted = AbortRequested;
    AbortRequested = false;
    for (int L = 1; L <= LastSignalLayer; ++L) {
        ForEachTrackOnLayer(
            [](TTrack* T) {
                Index.ByNet[T->Net].Tracks.push_back(T);
                if (T->RouteConnection)
                    Index.ByConnection[T->RouteConnection].Tracks.push_back(T);
            },
            L);
        ForEachArcOnLayer(
            [](TArc* A) {
                Index.ByNet[A->Net].Arcs.push_back(A);
                if (A->RouteConnection)
                    Index.ByConnection[A->RouteConnection].Arcs.push_back(A);
            },
            L);
    }
    ForEachVia([](TVia* V) {
        Index.ByNet[V->Net].Vias.push_back(V);
        if (V->RouteConnection)
            Index.ByConnection[V->RouteConnection].Vias.push_back(V);
    });
    // Component vias are filed by net only, even if they carry a route connection.
    ForEachComponentVia([](TVia* V) { Index.ByNet[V->Net].Vias.push_back(V); });
    AbortRequested = Aborted;
    Index.Valid = true;
}

template <class Map, class Key>
const TCopperLists& Lookup(Map& M, Key K)
{
    // M is one of the index's own maps, refilled in place by the gather, so it can be searched
    // straight after. The gather clears both maps, which ends the life of references returned
    // earlier.
    if (!Index.Valid)
        Gather();
    const auto It = M.find(K);
    return It == M.end() ? Empty : It->second;
}

bool Follows()
{
    // Invalid lists are not updated, since the next lookup rebuilds them from the board anyway.
    return Index.On && Index.Valid;
}

template <class T>
void Laid(T* P, std::vector<T*> TCopperLists::*List)
{
    (Index.ByNet[P->Net].*List).push_back(P);
    if (P->RouteConnection)
        (Index.ByConnection[P->RouteConnection].*List).push_back(P);
}

template <class T, class Map, class Key>
void Drop(Map& M, Key K, T* P, std::vector<T*> TCopperLists::*List)
{
    // Searching with find keeps an unknown key from leaving an empty entry behind.
    const auto It = M.find(K);
    if (It == M.end())
        return;
    auto& V = It->second.*List;
    const auto Found = std::find(V.begin(), V.end(), P);
    if (Found != V.end())
        V.erase(Found);
}

template <class T>
void Taken(T* P, std::vector<T*> TCopperLists::*List)
{
    // The lists are found through the piece's present Net and RouteConnection, so removal must be
    // noted before either field changes.
    Drop(Index.ByNet, P->Net, P, List);
    if (P->RouteConnection)
        Drop(Index.ByConnection, P->RouteConnection, P, List);
}

bool OnSignalLayer(TLayer Layer)
{
    // The same layer range as the gather walks, so noted and gathered lists agree.
    return Layer >= 1 && Layer <= LastSignalLayer;
}

} // namespace

void NoteCopperLaid(TTrack* T)
{
    if (Follows() && T && OnSignalLayer(T->Layer))
        Laid(T, &TCopperLists::Tracks);
}

void NoteCopperLaid(TArc* A)
{
    if (Follows() && A && OnSignalLayer(A->Layer))
        Laid(A, &TCopperLists::Arcs);
}

void NoteCopperLaid(TVia* V)
{
    if (Follows() && V)
        Laid(V, &TCopperLists::Vias);
}

void NoteCopperTaken(TTrack* T)
{
    if (Follows() && T)
        Taken(T, &TCopperLists::Tracks);
}

void NoteCopperTaken(TArc* A)
{
    if (Follows() && A)
        Taken(A, &TCopperLists::Arcs);
}

void NoteCopperTaken(TVia* V)
{
    if (Follows() && V)
        Taken(V, &TCopperLists::Vias);
}

void StartCopperIndex()
{
    Index.On = true;
    Index.Valid = false;
}

void StopCopperIndex()
{
    Index = TCopperIndex {};
}

bool IsCopperIndexOn()
{
    return Index.On;
}

void InvalidateCopperIndex()
{
    Index.Valid = false;
}

const TCopperLists& NetCopper(const TNet* Net)
{
    return Lookup(Index.ByNet, Net);
}

const TCopperLists& ConnectionCopper(const TConnection* Conn)
{
    return Lookup(Index.ByConnection, Conn);
}
