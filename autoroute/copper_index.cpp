// The copper index of the maze pass.
#include "autoroute/copper_index.h"

#include "model/containers.h"
#include "services/services.h"

#include <unordered_map>

namespace {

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
    ForEachComponentVia([](TVia* V) { Index.ByNet[V->Net].Vias.push_back(V); });
    AbortRequested = Aborted;
    Index.Valid = true;
}

template <class Map, class Key>
const TCopperLists& Lookup(Map& M, Key K)
{
    if (!Index.Valid)
        Gather();
    const auto It = M.find(K);
    return It == M.end() ? Empty : It->second;
}

} // namespace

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
