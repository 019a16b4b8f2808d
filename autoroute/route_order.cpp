// Connection ordering.
#include "autoroute/route_order.h"

#include "autoroute/density_map.h"
#include "model/list_sort.h"
#include "model/primitive_access.h"
#include "model/settings_records.h"
#include "services/rounding.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Sorts a chain of connections into routing order through the model's shared list sort.
// SortRouteConnections builds the density map, has ComputeRouteKey store Density and RouteKey in
// each connection, then installs CompareRouteOrder for the sort. The comparison reads those stored
// fields, so the keys must be computed before sorting, while straightness and position are worked
// out again from the pads at each comparison.
constexpr std::uint8_t MissingNetPriority = 2;
constexpr double CentreBand = 1000.0 * UnitsPerMil;

struct TEnds {
    bool Ok = false;
    TCoord X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

TEnds EndsOf(const TConnection* C)
{
    TEnds E;
    if (!C || !C->Node1 || !C->Node2 || !C->Node1->Pad || !C->Node2->Pad)
        return E;
    E = { true, C->Node1->Pad->X, C->Node1->Pad->Y, C->Node2->Pad->X, C->Node2->Pad->Y };
    return E;
}

// Lower numbers are routed first; a connection without a net ranks as priority 2.
int PriorityOf(const TConnection* C)
{
    const TNet* N = GetConnectionNet(C);
    return N ? N->Priority : MissingNetPriority;
}

bool IsVertical(const TEnds& E)
{
    return E.Ok && E.X1 == E.X2;
}

bool IsHorizontal(const TEnds& E)
{
    return E.Ok && E.Y1 == E.Y2;
}

// Dividing the sum of both ends by 1000 mil puts midpoints into bands of 500 mil: ends at 1200 and
// 2000 mil give 3200 / 1000, rounded to 3.
std::int64_t CentreKey(TCoord A, TCoord B)
{
    return Round64((double(A) + B) / CentreBand);
}

// A routed after B.
bool After(const TConnection* A, const TConnection* B)
{
    const int PA = PriorityOf(A), PB = PriorityOf(B);
    if (PA != PB)
        return PA > PB;
    // The test is reversed here: the denser connection goes first.
    if (A->Density != B->Density)
        return A->Density < B->Density;
    const TEnds EA = EndsOf(A), EB = EndsOf(B);
    const bool VA = IsVertical(EA), VB = IsVertical(EB);
    // Vertical connections go first, then horizontal, then slanted. Missing pads count as slanted.
    if (VA != VB)
        return VB;
    if (!VA) {
        const bool HA = IsHorizontal(EA), HB = IsHorizontal(EB);
        if (HA != HB)
            return HB;
    }
    const std::int64_t KXA = CentreKey(EA.X1, EA.X2), KXB = CentreKey(EB.X1, EB.X2);
    if (KXA != KXB)
        return KXA > KXB;
    const std::int64_t KYA = CentreKey(EA.Y1, EA.Y2), KYB = CentreKey(EB.Y1, EB.Y2);
    if (KYA != KYB)
        return KYA > KYB;
    return A->RouteKey > B->RouteKey;
}

bool Equal(const TConnection* A, const TConnection* B)
{
    const TEnds EA = EndsOf(A), EB = EndsOf(B);
    return A->Density == B->Density && PriorityOf(A) == PriorityOf(B) && IsVertical(EA) == IsVertical(EB)
        && IsHorizontal(EA) == IsHorizontal(EB) && A->RouteKey == B->RouteKey;
}

} // namespace

void ComputeRouteKey(TConnection* Conn)
{
    if (!Conn)
        return;
    const TEnds E = EndsOf(Conn);
    if (!E.Ok) {
        Conn->Density = 0;
        Conn->RouteKey = 0;
        return;
    }
    Conn->Density = static_cast<std::int16_t>(AverageDensity(E.X1, E.Y1, E.X2, E.Y2));
    const std::int64_t L = Round64(std::llabs(std::int64_t(E.X2) - E.X1) + std::llabs(std::int64_t(E.Y2) - E.Y1));
    // With L = 100 and C = 30000 the sum is 40000, stored as -25536, so a larger sum can sort
    // earlier.
    const std::int64_t C = Round64(double(std::min(E.Y1, E.Y2)) + std::min(E.X1, E.X2));
    // The field keeps the low 16 bits, compared as a signed number.
    Conn->RouteKey = static_cast<std::int16_t>(static_cast<std::uint16_t>((L * 100 + C) & 0xFFFF));
}

bool CompareRouteOrder(TRecordLinks* A, TRecordLinks* B, std::uint8_t Mode)
{
    const auto* CA = static_cast<const TConnection*>(A);
    const auto* CB = static_cast<const TConnection*>(B);
    switch (Mode) {
    case sc_GreaterEqual:
        return After(CA, CB) || Equal(CA, CB);
    case sc_LessEqual:
        return After(CB, CA) || Equal(CA, CB);
    case sc_Greater:
        return After(CA, CB);
    case sc_Less:
        return After(CB, CA);
    default:
        return Equal(CA, CB);
    }
}

TConnection* SortRouteConnections(TConnection* List)
{
    if (!List || !List->Next)
        return List;
    BuildConnectionDensity(Round(16 * GetRouterSetup()->RoutingGrid));
    for (TConnection* C = List; C; C = static_cast<TConnection*>(C->Next))
        ComputeRouteKey(C);
    // SortCompare is shared by all users of the list sort, so the previous comparison is put back
    // afterwards.
    const TSortCompare Saved = SortCompare;
    SetSortCompare(CompareRouteOrder);
    TConnection* Head = static_cast<TConnection*>(SortList(List));
    SetSortCompare(Saved);
    FreeDensityMap();
    return Head;
}
