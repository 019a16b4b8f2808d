// The SMD stringer and fan-out.
#include "autoroute/smd_escape.h"

#include "autoroute/route_run.h"
#include "model/containers.h"
#include "model/factory.h"
#include "netlist/clearance_kernel.h"
#include "netlist/connected_copper.h"

#include <array>
#include <cstdlib>

namespace {

// Columns and rows -3..3 around the pad, one, two and three pitches beyond its edges.
struct TCandidateGrid {
    // Index 3 is the pad's centre; column -3 is at index 0 and column 3 at index 6.
    std::array<TCoord, 7> CX {}, CY {};
    TCoord X(int I) const { return CX[static_cast<std::size_t>(I + 3)]; }
    TCoord Y(int J) const { return CY[static_cast<std::size_t>(J + 3)]; }
};

TCandidateGrid BuildGrid(const TSmdPadSite& S)
{
    TCandidateGrid G;
    // One and a half via sizes. With a via of 500,000 the pitch is 750,000: the first via's edge
    // lies 500,000 from the pad's edge, and vias in neighbouring columns are 250,000 apart, before
    // snapping.
    const TCoord Pitch = RouteViaSize / 2 + RouteViaSize;
    const TCoord HX = S.XSize / 2, HY = S.YSize / 2;
    G.CX[3] = S.X, G.CY[3] = S.Y;
    for (int I = 1; I <= 3; ++I) {
        // Snapping goes away from the pad on each side, so it can widen the distance but not bring
        // a site closer than its pitch.
        G.CX[static_cast<std::size_t>(3 + I)] = SnapUpToRouteGridX(S.X + HX + I * Pitch);
        G.CX[static_cast<std::size_t>(3 - I)] = SnapDownToRouteGridX(S.X - HX - I * Pitch);
        G.CY[static_cast<std::size_t>(3 + I)] = SnapUpToRouteGridY(S.Y + HY + I * Pitch);
        G.CY[static_cast<std::size_t>(3 - I)] = SnapDownToRouteGridY(S.Y - HY - I * Pitch);
    }
    return G;
}

// One group: First is the sign of the side tried first.
void AddGroup(std::vector<TEscapeSite>& Out, const TCandidateGrid& G, bool AlongX, int First)
{
    const auto At = [&](int Along, int Across) {
        Out.push_back(AlongX ? TEscapeSite { G.X(Along), G.Y(Across) } : TEscapeSite { G.X(Across), G.Y(Along) });
    };
    // With First -1, ring 2 gives (-2, 0), (2, 0), (-2, -1), (-2, 1), (2, -1), (2, 1). J stays
    // below I, so the exact diagonals are left out and the two groups share no site: 2 + 6 + 10 =
    // 18 in each, 36 together.
    for (int I = 1; I <= 3; ++I) {
        At(First * I, 0);
        At(-First * I, 0);
        for (int J = 1; J < I; ++J) {
            At(First * I, -J);
            At(First * I, J);
            At(-First * I, -J);
            At(-First * I, J);
        }
    }
}

TEscapeSite CornerOf(const TEscapeSite& From, const TEscapeSite& To)
{
    const std::int64_t DX = std::llabs(std::int64_t(To.X) - From.X), DY = std::llabs(std::int64_t(To.Y) - From.Y);
    // The longer leg comes first, and equal legs start along Y: from (0, 0) to (30, 10) the corner
    // is (30, 0), to (10, 10) it is (0, 10).
    return DY < DX ? TEscapeSite { To.X, From.Y } : TEscapeSite { From.X, To.Y };
}

bool EscapeClear(const TEscapeSite& From, const TEscapeSite& To, TLayer Layer)
{
    // LayEscape finds its corner in the same way, so the tracks laid are the ones tested here;
    // change the bend in both or in neither.
    const TEscapeSite C = CornerOf(From, To);
    return IsRouteSegmentClear(From.X, From.Y, C.X, C.Y, Layer, false)
        && IsRouteSegmentClear(C.X, C.Y, To.X, To.Y, Layer, false) && IsViaSpotClear(To.X, To.Y, 1, 16);
}

void LayEscape(const TEscapeSite& From, const TEscapeSite& To, TLayer Layer)
{
    const TEscapeSite C = CornerOf(From, To);
    // On a straight escape the corner falls on the far end, and the second leg, of no length, is
    // not laid.
    for (const auto& [A, B] : { std::pair { From, C }, std::pair { C, To } })
        if (!(A == B))
            CreateRouterTrack(A.X, A.Y, B.X, B.Y, Layer);
}

// The pad and its relief ring lie in one region of the plane, and that region is the pad's net's.
bool PlaneFits(const TEscapeSite& T, const TSmdPadSite& S)
{
    TNet* N0 = GetPlaneRegionNet(T.X, T.Y, S.ReliefCode);
    // Five points stand for the ring: the centre and the corners of a square reaching R each way,
    // where R is the via's radius plus the relief's width and gap. All five must give the same
    // net; no net at all five is accepted as well.
    const TCoord R = RouteViaSize / 2 + S.ReliefWidth + S.ReliefGap;
    for (const int SX : { -1, 1 })
        for (const int SY : { -1, 1 })
            if (GetPlaneRegionNet(T.X + SX * R, T.Y + SY * R, S.ReliefCode) != N0)
                return false;
    return !N0 || N0 == GetCurrentNet();
}

} // namespace

std::vector<TEscapeSite> EscapeSiteOrder(const TSmdPadSite& S)
{
    const TCandidateGrid G = BuildGrid(S);
    // The nearer edge of the component's box decides the side tried first; a tie goes to the low
    // side.
    const bool LowX = std::llabs(std::int64_t(S.X) - S.BoxX1) <= std::llabs(std::int64_t(S.X) - S.BoxX2);
    const bool LowY = std::llabs(std::int64_t(S.Y) - S.BoxY1) <= std::llabs(std::int64_t(S.Y) - S.BoxY2);
    std::vector<TEscapeSite> Out;
    // The sites along the pad's longer dimension come first, X for a square pad.
    const bool XFirst = S.XSize >= S.YSize;
    for (const bool AlongX : { XFirst, !XFirst })
        AddGroup(Out, G, AlongX, (AlongX ? LowX : LowY) ? -1 : 1);
    return Out;
}

void FanOutPad(const TSmdPadSite& S, TPad* Pad, bool IsEnd1)
{
    TEscapeSite From { S.X, S.Y };
    if (!IsOnRouteGrid(From.X))
        From.X = SnapToRouteGridX(From.X);
    if (!IsOnRouteGrid(From.Y))
        From.Y = SnapToRouteGridY(From.Y);
    // The first clear site wins. If none is clear, nothing is laid and the connection keeps its
    // end at the pad.
    for (const TEscapeSite& T : EscapeSiteOrder(S)) {
        if (!EscapeClear(From, T, S.Layer))
            continue;
        LayEscape(From, T, S.Layer);
        CreateRouterVia(T.X, T.Y, 1, 16);
        // The end moves to the via and becomes multi-layer, so routing can go on from any layer
        // there. Without a pad the current net is used.
        MoveConnectionEnd(T.X, T.Y, MultiLayer, Pad ? Pad->Net : GetCurrentNet(), GetCurrentConnection(), IsEnd1);
        return;
    }
}

bool StringPadToPlane(const TSmdPadSite& S)
{
    const TEscapeSite From { S.X, S.Y };
    for (const TEscapeSite& T : EscapeSiteOrder(S)) {
        if (!EscapeClear(From, T, S.Layer) || !PlaneFits(T, S))
            continue;
        LayEscape(From, T, S.Layer);
        // A plane pad already on this spot is shared: only the tracks are added, not a second pad
        // on top.
        if (!FindPlanePadAt(T.X, T.Y, S.ReliefCode))
            CreateRouterPad(T.X, T.Y, S.ReliefCode);
        return true;
    }
    return false;
}

bool FindPlanePadAt(TCoord X, TCoord Y, std::uint8_t PlaneCode)
{
    bool Found = false;
    // The walk has no early exit; once a pad is found, the remaining ones are passed over without
    // being compared.
    ForEachPadOnLayer(
        [&](TPad* P) { Found = Found || (P->X == X && P->Y == Y && P->PlaneConnection == PlaneCode); }, MultiLayer);
    return Found;
}
