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

    static TCoord M(double Mils) { return static_cast<TCoord>(Mils * Mil); }
};
