// The line-probe tests' board: a two-layer router set-up (top horizontal, bottom vertical) on a 10-mil
// grid, connections between pads placed by hand, other nets' copper as obstacles, one pattern tried on a
// connection, and whether the copper laid joins its two ends.
#pragma once

#include "autoroute/line_probe_pass.h"
#include "autoroute/probe_walk.h"
#include "autoroute/router_setup.h"
#include "model/connection_ends.h"
#include "model/containers.h"
#include "tests/autoroute/maze_route_fixture.h"

#include <map>
#include <set>
#include <vector>

// Lets a test run one line-probe pattern on a hand-made connection and judge the copper it lays.
// SetUpRouter puts the layer pair, sizes and clearances in place, Link and the obstacle helpers
// fill the board, Try runs the pattern, and Joined, Tracks and Vias inspect the result. Much of
// the router's state lies outside the fixture, so it is reset around each test. A test that
// changes to a fresh board calls SetUpRouter again and clears Other before placing obstacles.
class LineProbeTest : public MazeRouteTest {
protected:
    void SetUp() override
    {
        MazeRouteTest::SetUp();
        ResetObstacleStepMemory();
        SetUpRouter();
    }
    void TearDown() override
    {
        // A corner search places a temporary obstacle in shared state; clearing it here keeps a
        // test that stopped halfway from affecting the next one.
        ResetClearanceObstacle();
        ResetObstacleStepMemory();
        MazeRouteTest::TearDown();
    }
    void SetUpRouter()
    {
        TRouterSetup& S = *GetRouterSetup();
        StoreRoutingGrid(S, Mil(10));
        S.TrackWidth = Mil(10), S.ViaSize = Mil(40), S.ViaHole = Mil(20);
        // Clears every layer's direction first, so that only the two set below have one.
        S.LayerDirection = {};
        S.LayerDirection[TopLayer] = ld_Horizontal;
        S.LayerDirection[BottomLayer] = ld_Vertical;
        S.BlindBuriedVias = 0;
        TDesignRules& R = *GetDesignRules();
        R.TrackClearance = R.PadClearance = R.ViaClearance = R.ArcClearance = R.FillClearance = R.TextClearance
            = Mil(10);
        // These are copies, so a test that later changes the width or via size in the setup must
        // change them here too.
        RouteTrackWidth = S.TrackWidth, RouteViaSize = S.ViaSize;
        RouteRunState.HorizontalRouteLayer = TopLayer;
        RouteRunState.VerticalRouteLayer = BottomLayer;
        RouteRunState.ProbeLimit = Mil(500);
    }

public:
    // The pattern tables' obstacle builders use these.
    using NetlistTest::Part;
    using RouteTest::PadAt;

    // A connection between two new parts' pads at points given in mil; Layer 34 is through-hole.
    TConnection* Link(double X1, double Y1, double X2, double Y2, TLayer Layer = MultiLayer, double Size = 60)
    {
        // Only this line counts up, so both parts and the net share a number: the first call makes
        // A1, B1 and N1, the second A2, B2 and N2.
        TComponent* A = Part("A" + std::to_string(++Parts));
        TComponent* B = Part("B" + std::to_string(Parts));
        return TwoPinNet("N" + std::to_string(Parts), A, PadAt(A, "1", Mil(X1), Mil(Y1), Mil(Size), Layer), B,
            PadAt(B, "1", Mil(X2), Mil(Y2), Mil(Size), Layer));
    }
    // Copper of another net.
    TTrack* Wall(double X1, double Y1, double X2, double Y2, TLayer Layer, double Width = 10)
    {
        TTrack T;
        T.X1 = Mil(X1), T.Y1 = Mil(Y1), T.X2 = Mil(X2), T.Y2 = Mil(Y2), T.Layer = Layer, T.Width = Mil(Width);
        T.Net = OtherNet();
        return AddTrack(T);
    }
    TVia* ViaAt(double X, double Y, double Size = 40)
    {
        TVia V;
        V.X = Mil(X), V.Y = Mil(Y), V.Diameter = Mil(Size), V.HoleSize = Mil(Size / 2);
        V.Net = OtherNet();
        return AddVia(V);
    }
    TNet* OtherNet()
    {
        // Made on first use and then shared by all obstacles. The pointer belongs to the board it
        // was made on, hence the need to null it when the board is replaced. The name matters too:
        // Tracks and Vias leave copper out by it.
        if (!Other)
            Other = Net("OTHER");
        return Other;
    }

protected:
    // Loads the connection's ends, makes it current and runs Pattern on the board's layer pair.
    bool Try(TConnection* C, void (*Pattern)(), TLayer H = TopLayer, TLayer V = BottomLayer)
    {
        EXPECT_TRUE(LoadConnectionRouteEnds(C));
        SetCurrentConnection(C);
        RouteRunState.HorizontalRouteLayer = H;
        RouteRunState.VerticalRouteLayer = V;
        // Cleared just before the call, so the value returned speaks for this pattern alone and
        // not for an earlier one.
        RouteRunState.RouteTrackLaid = false;
        Pattern();
        return RouteRunState.RouteTrackLaid;
    }
    static int Tracks()
    {
        int N = 0;
        // Copper without a net is left out as well, so loose obstacles do not count as routed
        // tracks.
        ForEachTrack([&](TTrack* T) { N += T->Net != nullptr && T->Net->Name != "OTHER"; });
        return N;
    }
    static int Vias()
    {
        int N = 0;
        ForEachVia([&](TVia* V) { N += V->Net != nullptr && V->Net->Name != "OTHER"; });
        return N;
    }

    // Whether the connection's own tracks and vias lead from one end pad to the other, layer by layer.
    bool Joined(const TConnection* C)
    {
        using TPoint = std::tuple<TCoord, TCoord, int>;
        // Maps a point on a layer to the far ends of the tracks that end there. Points match only
        // on exactly equal coordinates, so a track that stops partway along another does not count
        // as joined to it.
        std::map<TPoint, std::vector<TPoint>> Next;
        std::set<std::pair<TCoord, TCoord>> ViaPoints;
        const auto Link2 = [&](const TPoint& A, const TPoint& B) { Next[A].push_back(B), Next[B].push_back(A); };
        ForEachTrack([&](TTrack* T) {
            if (T->RouteConnection == C)
                Link2({ T->X1, T->Y1, T->Layer }, { T->X2, T->Y2, T->Layer });
        });
        ForEachVia([&](TVia* V) {
            // No layer is kept: a via is taken to reach every signal layer.
            if (V->RouteConnection == C)
                ViaPoints.insert({ V->X, V->Y });
        });
        const TPad* P1 = C->Node1->Pad;
        const TPad* P2 = C->Node2->Pad;
        const auto Layers = [](const TPad* P) {
            std::vector<int> L;
            for (int I = FirstLayer; I <= LastSignalLayer; ++I)
                if (P->Layer == MultiLayer || P->Layer == I)
                    L.push_back(I);
            return L;
        };
        std::vector<TPoint> Work;
        std::set<TPoint> Seen;
        // A through-hole pad starts the search on every signal layer, a single-layer pad only on
        // its own.
        for (int L : Layers(P1))
            Work.emplace_back(P1->X, P1->Y, L);
        // Example: an L from (1000, 1000) to (1600, 1400) with its via at (1000, 1400). The search
        // follows the bottom track up to the via, gets the same point on the top layer from it,
        // and follows the top track to the second pad.
        while (!Work.empty()) {
            const TPoint P = Work.back();
            Work.pop_back();
            // Tracks are linked both ways and vias queue their own layer again, so without this
            // check the search would never end on copper that does not reach the second pad.
            if (!Seen.insert(P).second)
                continue;
            const auto [X, Y, L] = P;
            // Being at the right point is not enough: a surface pad must be reached on its own
            // layer.
            if (X == P2->X && Y == P2->Y && (P2->Layer == MultiLayer || P2->Layer == L))
                return true;
            for (const TPoint& N : Next[P])
                Work.push_back(N);
            const bool ThroughPad = (X == P1->X && Y == P1->Y && P1->Layer == MultiLayer);
            if (ViaPoints.count({ X, Y }) || ThroughPad)
                for (int O = FirstLayer; O <= LastSignalLayer; ++O)
                    Work.emplace_back(X, Y, O);
        }
        return false;
    }

    int Parts = 0;
    TNet* Other = nullptr;
};
