// Boards for the placement tests: components as boxes drawn by an overlay fill, with pads inside them,
// nets joining their pads, keep-out fills, and the placement settings set to round values.
#pragma once

#include "model/containers.h"
#include "model/extents.h"
#include "model/factory.h"
#include "model/settings_records.h"
#include "tests/netlist/netlist_fixture.h"

#include <string>
#include <vector>

class PlacementTest : public NetlistTest {
protected:
    void SetUp() override
    {
        NetlistTest::SetUp();
        TPlacementSetup& P = *GetPlacementSetup();
        P.PlacementGrid = 20 * Mil;
        P.LargeComponentClearance = 50 * Mil;
        P.SmallComponentClearance = 20 * Mil;
        P.BypassNet1.clear();
        P.BypassNet2.clear();
        P.UseRotation = 1;
        P.UseGrouping = 1;
        P.UseGlobalPlacement = 1;
    }

    static constexpr TCoord Mil = UnitsPerMil;

    // A component W x H mil centred at (X, Y) mil with Pads through-hole (or surface-mount) pads in a row
    // across its middle, named 1, 2, ... in pad-list order, and its reference point at the centre plus
    // (RefDx, RefDy) mil. Added at the head of the board's component list.
    TComponent* Box(const std::string& Designator, double X, double Y, double W, double H, int Pads, bool Smd = false,
        TLayer Side = TopLayer, double RefDx = 0, double RefDy = 0)
    {
        TComponent* C = AddComponent(TComponent {});
        C->Layer = Side;
        C->RefX = M(X + RefDx), C->RefY = M(Y + RefDy);
        TStringPrim S;
        S.Text = Designator;
        S.Layer = Side == TopLayer ? TopOverlayLayer : BottomOverlayLayer;
        S.X = S.X1 = S.X2 = M(X);
        S.Y = S.Y1 = S.Y2 = M(Y);
        C->DesignatorString = NewString(S);
        C->DesignatorString->Component = C;
        TFill F;
        F.Layer = S.Layer;
        F.X1 = M(X - W / 2), F.Y1 = M(Y - H / 2), F.X2 = M(X + W / 2), F.Y2 = M(Y + H / 2);
        InsertComponentFill(NewFill(F), C);
        for (int I = Pads; I >= 1; --I) {
            TPad P;
            P.Designator = std::to_string(I);
            P.X = M(X - W / 2 + W * I / (Pads + 1));
            P.Y = M(Y);
            P.Layer = Smd ? Side : MultiLayer;
            P.TopXSize = P.TopYSize = P.MidXSize = P.MidYSize = P.BottomXSize = P.BottomYSize = Mil;
            P.HoleSize = Smd ? 0 : Mil / 2;
            InsertComponentPad(NewPad(P), C);
        }
        UpdateComponentExtents(C);
        return C;
    }

    // The pad named Name ("1", "2" ...) of C.
    TPad* Pin(TComponent* C, int Name) { return PadOf(C, std::to_string(Name)); }

    // A net joining the given pins.
    TNet* Wire(const std::string& Name, std::initializer_list<std::pair<TComponent*, int>> Pins)
    {
        TNet* N = Net(Name);
        for (const auto& [C, P] : Pins)
            Node(N, C, Pin(C, P));
        return N;
    }

    TFill* KeepOut(double X1, double Y1, double X2, double Y2)
    {
        TFill F;
        F.Layer = KeepOutLayer;
        F.X1 = M(X1), F.Y1 = M(Y1), F.X2 = M(X2), F.Y2 = M(Y2);
        return AddFill(F);
    }

    // A board outline of keep-out tracks: the placement region, and no keep-out rectangle.
    void Outline(double X1, double Y1, double X2, double Y2)
    {
        const auto Side = [&](double Ax, double Ay, double Bx, double By) {
            TTrack T;
            T.Layer = KeepOutLayer;
            T.X1 = M(Ax), T.Y1 = M(Ay), T.X2 = M(Bx), T.Y2 = M(By);
            AddTrack(T);
        };
        Side(X1, Y1, X2, Y1);
        Side(X2, Y1, X2, Y2);
        Side(X2, Y2, X1, Y2);
        Side(X1, Y2, X1, Y1);
    }

    static TCoord M(double Mils) { return static_cast<TCoord>(Mils * Mil); }
};

#include "model/open_boards.h"
#include "placement/annealer.h"
#include "tests/support/board_generator.h"

#include <memory>

// A model of the fixture's board with its annealer on a seeded generator; the board is listed as open.
class PlacementRunTest : public PlacementTest {
protected:
    void SetUp() override
    {
        PlacementTest::SetUp();
        InsertOpenBoard(Board);
    }
    void TearDown() override
    {
        Annealer.reset();
        RemoveOpenBoard(Board);
        PlacementTest::TearDown();
    }

    // Builds, classifies and prepares the model; the region is the board's keep-out outline or extents.
    TAnnealer& Start(std::uint32_t Seed = 57)
    {
        Model = TPlacementModel {};
        ComputePlacementRegion(Model);
        EXPECT_TRUE(BuildPlacementModel(Model));
        ClassifyModelComponents(Model);
        Random = std::make_unique<TPlacementRandom>(Seed);
        Annealer = std::make_unique<TAnnealer>(Model, *Random);
        InitAnnealer(*Annealer);
        return *Annealer;
    }

    // A generated board of Components parts spread over Span, with a keep-out outline around it.
    void GeneratedBoard(std::uint32_t Seed, int Components, TCoord Span)
    {
        TBoardShape Shape;
        Shape.Components = Components;
        Shape.PadsPerComponent = 4;
        Shape.FreeTracks = Shape.FreeArcs = Shape.FreeFills = Shape.FreeVias = Shape.FreePads = 0;
        Shape.FreeStrings = Shape.Polygons = 0;
        Shape.Nets = Components;
        Shape.Span = Span;
        GenerateBoard(Seed, Shape);
    }

    // The sums of a full recomputation of the current placement (which then become the annealer's).
    TPlacementCosts FullCosts()
    {
        RecomputePlacementCosts(Model, Annealer->Costs);
        return Annealer->Costs;
    }

    static void ExpectSameSums(const TPlacementCosts& A, const TPlacementCosts& B)
    {
        EXPECT_EQ(A.LengthSum, B.LengthSum);
        EXPECT_EQ(A.CongestionSum, B.CongestionSum);
        EXPECT_EQ(A.OverlapSum, B.OverlapSum);
        EXPECT_EQ(A.OffGridSum, B.OffGridSum);
    }

    TPlacementModel Model;
    std::unique_ptr<TPlacementRandom> Random;
    std::unique_ptr<TAnnealer> Annealer;
};
