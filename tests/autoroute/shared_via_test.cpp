// Connections of one net that change layer at one spot share the via there: Route All drills each spot
// once, and every routed connection's copper is still one piece.
#include "tests/autoroute/maze_route_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// Vias standing on a spot another via already holds.
int StackedVias()
{
    // The key is the position alone, so vias with different layer spans at one spot count as
    // stacked. Three vias on a spot add 2, a single one adds 0.
    std::map<std::pair<TCoord, TCoord>, int> Spots;
    ForEachVia([&](TVia* V) { ++Spots[{ V->X, V->Y }]; });
    int N = 0;
    for (const auto& [Spot, Count] : Spots)
        N += Count - 1;
    return N;
}

// Routed connections whose own tracks do not form one piece, joined by the net's vias and through-hole
// pads whoever owns them.
int BrokenRoutedConnections()
{
    // Connections that are not marked routed are left out, since they make no claim to be in one
    // piece.
    std::map<TConnection*, std::vector<TTrack*>> Tracks;
    ForEachTrack([&](TTrack* T) {
        if (T->RouteConnection && IsConnectionRouted(T->RouteConnection))
            Tracks[T->RouteConnection].push_back(T);
    });
    int Broken = 0;
    for (const auto& [C, List] : Tracks) {
        using TEnd = std::tuple<TCoord, TCoord, int>;
        // A union-find over track ends, keyed by X, Y and layer. Two tracks that end at the same
        // point on the same layer share a key and are joined by that alone; an end that touches
        // the middle of another track is not.
        std::map<TEnd, TEnd> Parent;
        const auto Find = [&](TEnd E) {
            // An end seen for the first time becomes its own root, so Join needs no separate
            // set-up step.
            Parent.emplace(E, E);
            while (Parent.at(E) != E)
                E = Parent.at(E);
            return E;
        };
        const auto Join = [&](const TEnd& A, const TEnd& B) { Parent[Find(A)] = Find(B); };
        for (const TTrack* T : List)
            Join({ T->X1, T->Y1, T->Layer }, { T->X2, T->Y2, T->Layer });
        const TNet* Net = GetConnectionNet(C);
        // The ends are copied out before vias and pads are applied. JoinAll keeps a pointer into
        // this list, which stays valid because the joins change only Parent.
        std::vector<TEnd> Ends;
        for (const auto& [E, P] : Parent)
            Ends.push_back(E);
        const auto JoinAll = [&](auto Holds) {
            const TEnd* First = nullptr;
            for (const TEnd& E : Ends)
                if (Holds(E)) {
                    if (First)
                        Join(*First, E);
                    else
                        First = &E;
                }
        };
        // A via joins ends exactly at its centre and within its layer span, so a blind via does
        // not connect a track on a layer it does not reach.
        ForEachVia([&](TVia* V) {
            if (V->Net == Net)
                JoinAll([&](const TEnd& E) {
                    return std::get<0>(E) == V->X && std::get<1>(E) == V->Y && std::get<2>(E) >= GetViaStartLayer(V)
                        && std::get<2>(E) <= GetViaEndLayer(V);
                });
        });
        // A through-hole pad joins ends on any layer, anywhere within its middle-layer size taken
        // as a rectangle. The difference is widened to 64 bits so that distant coordinates cannot
        // overflow.
        const auto Pad = [&](TPad* P) {
            if (P->Net == Net && P->Layer == MultiLayer)
                JoinAll([&](const TEnd& E) {
                    return std::llabs(std::int64_t(std::get<0>(E)) - P->X) <= P->MidXSize / 2
                        && std::llabs(std::int64_t(std::get<1>(E)) - P->Y) <= P->MidYSize / 2;
                });
        };
        // Pads are taken both from the board walk and from the components' own lists. Meeting a
        // pad twice would do no harm, because joining ends that already share a root changes
        // nothing.
        ForEachPad(Pad);
        ForEachComponent([&](TComponent* Comp) {
            for (TPad* P = Comp->PadList; P; P = static_cast<TPad*>(P->Next))
                Pad(P);
        });
        std::set<TEnd> Roots;
        for (const TEnd& E : Ends)
            Roots.insert(Find(E));
        // One root means one piece. The comparison adds at most 1 per connection, however many
        // pieces it fell into.
        Broken += Roots.size() > 1;
    }
    return Broken;
}

TEST_F(MazeRouteTest, RouteAllDrillsEachViaSpotOnce)
{
    struct Row {
        std::uint32_t Seed;
        int Layers, SmdPercent;
    };
    for (const Row& R : { Row { 5, 2, 0 }, Row { 7, 2, 60 }, Row { 11, 4, 30 } }) {
        SCOPED_TRACE(testing::Message() << "seed " << R.Seed << ", " << R.Layers << " layers");
        FreshBoard();
        TRouteBoardShape Shape;
        Shape.Columns = 4;
        Shape.Rows = 3;
        Shape.Layers = R.Layers;
        Shape.SmdPercent = R.SmdPercent;
        GenerateRouteBoard(R.Seed, Shape);
        RouteEverything();
        int Vias = 0;
        ForEachVia([&](TVia*) { ++Vias; });
        // Without vias the stacking check would pass on nothing, so each board has to produce
        // some.
        ASSERT_GT(Vias, 0);
        EXPECT_EQ(StackedVias(), 0);
        EXPECT_EQ(BrokenRoutedConnections(), 0);
        EXPECT_EQ(ClearanceErrors(), 0);
    }
}

} // namespace
