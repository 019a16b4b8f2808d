// The autorouter tests' board: the netlist fixture's builders, the router's run state, the clearance
// kernel and the spatial index started afresh for every case and put back afterwards.
#pragma once

#include "autoroute/route_run.h"
#include "model/spatial_index.h"
#include "model/undo_journal.h"
#include "model/units.h"
#include "netlist/clearance_kernel.h"
#include "tests/netlist/netlist_fixture.h"

class RouteTest : public NetlistTest {
protected:
    void SetUp() override
    {
        NetlistTest::SetUp();
        ResetRouteRunState();
        InitClearanceKernel();
        UndoRecording = false;
        *GetDesignRules() = TDesignRules {};
    }
    void TearDown() override
    {
        UndoRecording = false;
        InitClearanceKernel();
        FreeSpatialIndex();
        ResetRouteRunState();
        NetlistTest::TearDown();
    }

    static TCoord Mil(double M) { return MilToUnits(M); }

    // A round pad of a component on Layer (the multi-layer: through-hole).
    TPad* PadAt(TComponent* C, const char* Name, TCoord X, TCoord Y, TCoord Size, TLayer Layer = MultiLayer)
    {
        TPad P;
        P.Designator = Name;
        P.X = X, P.Y = Y;
        P.TopXSize = P.TopYSize = P.MidXSize = P.MidYSize = P.BottomXSize = P.BottomYSize = Size;
        P.HoleSize = Layer == MultiLayer ? Size / 2 : 0;
        P.Layer = Layer;
        TPad* Made = NewPad(P);
        InsertComponentPad(Made, C);
        return Made;
    }

    // A two-pin net between two components' pads.
    TConnection* TwoPinNet(const std::string& Name, TComponent* A, TPad* PA, TComponent* B, TPad* PB)
    {
        TNet* N = Net(Name);
        TNode* NA = Node(N, A, PA);
        TNode* NB = Node(N, B, PB);
        return Connect(N, NA, NB);
    }
};
