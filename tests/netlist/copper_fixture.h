// Builders of copper for the clearance kernel and connectivity tests, on the netlist fixture's board,
// and a generated board packed tightly enough that much of its copper touches.
#pragma once

#include "model/containers.h"
#include "model/extents.h"
#include "model/factory.h"
#include "model/spatial_index.h"
#include "model/status_word.h"
#include "netlist/clearance_kernel.h"
#include "netlist/clearance_shapes.h"
#include "netlist/connected_copper.h"
#include "netlist/status_walks.h"
#include "tests/netlist/netlist_fixture.h"
#include "tests/support/board_generator.h"

class CopperTest : public NetlistTest {
protected:
    void SetUp() override
    {
        NetlistTest::SetUp();
        InitClearanceKernel();
        *GetDesignRules() = TDesignRules {};
        GetPlacementSetup()->LargeComponentClearance = GetPlacementSetup()->SmallComponentClearance = 0;
    }
    void TearDown() override
    {
        // The kernel returns its last hit list to the pool that freeing the index empties.
        InitClearanceKernel();
        FreeSpatialIndex();
        NetlistTest::TearDown();
    }

    TTrack* Track(int Layer, TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord Width = 1'000, TNet* Net = nullptr)
    {
        TTrack R;
        R.Layer = static_cast<TLayer>(Layer);
        R.X1 = X1, R.Y1 = Y1, R.X2 = X2, R.Y2 = Y2, R.Width = Width;
        TTrack* T = AddTrack(R);
        T->Net = Net;
        return T;
    }

    // A round pad, through-hole on the multi-layer unless a layer is given.
    TPad* Pad(TCoord X, TCoord Y, TCoord Size = 6'000, int Layer = MultiLayer, TCoord Hole = 3'000)
    {
        TPad R;
        R.Layer = static_cast<TLayer>(Layer);
        R.X = X, R.Y = Y;
        R.TopXSize = R.TopYSize = R.MidXSize = R.MidYSize = R.BottomXSize = R.BottomYSize = Size;
        R.HoleSize = Layer == MultiLayer ? Hole : 0;
        return AddPad(R);
    }

    TVia* Via(TCoord X, TCoord Y, TCoord Diameter = 5'000, TCoord Hole = 2'500)
    {
        TVia R;
        R.X = X, R.Y = Y, R.Diameter = Diameter, R.HoleSize = Hole;
        return AddVia(R);
    }

    TFill* Fill(int Layer, TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
    {
        TFill R;
        R.Layer = static_cast<TLayer>(Layer);
        R.X1 = X1, R.Y1 = Y1, R.X2 = X2, R.Y2 = Y2;
        return AddFill(R);
    }

    TPolygon* Plane(int Layer, std::initializer_list<TVertex> Points, bool Hatched = false)
    {
        TPolygon* P = nullptr;
        AllocPolygonRecord(P);
        P->Layer = static_cast<TLayer>(Layer);
        P->HatchHorizontal = P->HatchVertical = Hatched ? 1 : 0;
        int I = 0;
        for (const TVertex& V : Points)
            P->Vertices[static_cast<std::size_t>(I++)] = V;
        P->Vertices[static_cast<std::size_t>(I)] = *Points.begin();
        P->VertexCount = static_cast<std::int16_t>(I);
        UpdatePolygonExtents(P);
        InsertPolygon(P);
        return P;
    }

    // About Total primitives of every kind in a 4-inch square, without a selection. The lists find a
    // component's copper through its box, which holds it as on a real board; the index holds the
    // texts of the component sublists only, so designators and comments go to the overlay.
    void DenseBoard(std::uint32_t Seed, int Total)
    {
        TBoardShape Shape = BoardShapeOfSize(Total);
        Shape.Span = 40'000'000;
        GenerateBoard(Seed, Shape);
        ClearSelectionFlags();
        ForEachComponent([](TComponent* C) {
            C->DesignatorString->Layer = C->CommentString->Layer = TopOverlayLayer;
            UpdateComponentExtents(C);
        });
    }
};
