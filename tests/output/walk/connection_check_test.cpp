// The connected-layer masks of pads and vias on small fixture boards.
#include <gtest/gtest.h>

#include "model/board.h"
#include "model/factory.h"
#include "output/walk/connection_check.h"
#include "tests/support/model_session.h"

namespace {

// Coordinates hold 10'000 units to the mil, so a size of 60 * Mil is 600'000 units.
constexpr TCoord Mil = 10'000;

// Layers count from 1 but bits from 0, so Bits({ 1, 4, 16 }) sets bits 0, 3 and 15 and gives
// 0x8009. Layer numbers must stay within 1 to 16: a higher one would be lost in the cast to 16
// bits.
std::uint16_t Bits(std::initializer_list<int> Layers)
{
    std::uint16_t M = 0;
    for (int L : Layers)
        M = static_cast<std::uint16_t>(M | (1u << (L - 1)));
    return M;
}

class ConnectionCheckTest : public ModelSession {
protected:
    void SetUp() override
    {
        ModelSession::SetUp();
        ASSERT_NE(OpenBoard(), nullptr);
    }
    TPad* Pad(int Layer, TCoord X, TCoord Size, TCoord MidSize)
    {
        TPad P;
        P.Layer = static_cast<TLayer>(Layer);
        P.X = X, P.Y = 1000 * Mil;
        P.TopXSize = P.TopYSize = P.BottomXSize = P.BottomYSize = Size;
        P.MidXSize = P.MidYSize = MidSize;
        P.HoleSize = Layer == MultiLayer ? 30 * Mil : 0;
        // The record starts with all 16 bits set, so a smaller mask in the test shows bits taken
        // away rather than never set.
        P.LayerMask = 0xFFFF;
        return AddPad(P);
    }
    TVia* Via(int Pair, TCoord X)
    {
        TVia V;
        V.LayerPair = static_cast<TLayerPairCode>(Pair);
        V.X = X, V.Y = 1000 * Mil;
        V.Diameter = 50 * Mil, V.HoleSize = 28 * Mil;
        return AddVia(V);
    }
    // A horizontal track through (X, 1000 mil) on the layer.
    void Track(int Layer, TCoord X)
    {
        TTrack T;
        T.Layer = static_cast<TLayer>(Layer);
        T.X1 = X - 40 * Mil, T.X2 = X + 40 * Mil;
        T.Y1 = T.Y2 = 1000 * Mil;
        T.Width = 8 * Mil;
        AddTrack(T);
    }
};

TEST_F(ConnectionCheckTest, MasksHoldTheLayersWhereCopperTouches)
{
    TPad* Smd = Pad(TopLayer, 1000 * Mil, 60 * Mil, 60 * Mil);
    Track(TopLayer, 1000 * Mil);
    TPad* Through = Pad(MultiLayer, 2000 * Mil, 60 * Mil, 60 * Mil);
    Track(4, 2000 * Mil);
    // Mid size 100 mil: a track 45 mil off the centre on layer 6 meets the mid ring, not the top one.
    TPad* WideMid = Pad(MultiLayer, 3000 * Mil, 60 * Mil, 100 * Mil);
    // The track's left end is at 3045 mil, or 3041 with its half width. The mid ring reaches 3050
    // mil and the top ring only 3030.
    Track(6, 3000 * Mil + 85 * Mil);
    TVia* Blind = Via(2, 4000 * Mil);
    // Layer 5 is next to layers 3 and 4 of the blind via, so this track must not add a bit.
    Track(5, 4000 * Mil);
    TVia* ThroughVia = Via(0, 5000 * Mil);
    // The centres are 40 mil apart and the radii are 30 and 25 mil, so pad and via overlap, yet
    // neither may keep a mid layer for the other.
    TPad* Touching = Pad(MultiLayer, 5000 * Mil + 40 * Mil, 60 * Mil, 60 * Mil);
    TVia* Lonely = Via(0, 6000 * Mil);

    CheckInternalConnections();

    const struct {
        const char* Name;
        const TPrimitive* P;
        std::uint16_t Mask;
    } Cases[] = {
        { "SMD pad with a top track", Smd, Bits({ 1, 16 }) },
        { "through pad with a track on mid 3", Through, Bits({ 1, 4, 16 }) },
        { "pad tested with its mid-layer shape", WideMid, Bits({ 1, 6, 16 }) },
        { "blind via of pair 2 crossed on mid 4", Blind, Bits({ 3, 4 }) },
        { "via touching a pad only", ThroughVia, Bits({ 1, 16 }) },
        { "pad touching a via only", Touching, Bits({ 1, 16 }) },
        { "via with nothing near", Lonely, Bits({ 1, 16 }) },
    };
    for (const auto& C : Cases)
        EXPECT_EQ(C.P->LayerMask, C.Mask) << C.Name;
}

} // namespace
