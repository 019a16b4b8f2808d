// The maze search, its wave front and the back-trace.
#include "autoroute/maze_search.h"

#include "autoroute/maze_ripup_tree.h"
#include "autoroute/route_run.h"
#include "autoroute/router_debug_view.h"
#include "model/settings_records.h"
#include "model/units.h"
#include "services/rounding.h"
#include "services/services.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <memory>

// Finds the cheapest way for one connection through the cell map and reads it back as straight
// segments. RunMazeSearch queues the source cell on its layers and marks the target;
// ExpandCheapestNode then takes the cheapest waiting node, writes the move that entered the cell
// into the map, and queues the neighbours and layer changes through InsertSearchNode. In rip-up
// mode the expansion also hands rippable cells in the way to the candidate table. TracePathBack
// follows the written moves from the target to the source, so it has to run before
// ClearSearchMarks wipes them, and the wipe has to come before the next search. MazeSearch carries
// the end points in and the result out; the wave front, the expanded node and the layer list are
// module state, so one search runs at a time.
TMazeConnectionCells MazeCells;
// The number of expansions a search may make; RunMazeSearch takes this one or the final one by its
// FinalAttempt argument.
std::int32_t SearchBudgetLimit = UnlimitedSearch;
std::int32_t FinalSearchBudgetLimit = UnlimitedSearch;

namespace {

// Costs are whole numbers in a bounded range, so the wave front is a row of first-in-first-out buckets,
// one per cost: the cheapest node leaves from the lowest bucket's head, the costliest is given up from
// the highest bucket's tail, each in constant time however many nodes share a cost. A three-level bit
// map of the buckets in use finds the lowest and the highest without walking the empty ones between.
struct TWaveFront {
    // A cost's bucket is its distance from LowestCost: cost 4'464 goes to bucket 70'000. With 1 <<
    // 19 buckets the costs from -65'536 to 458'751 have a bucket each; costs beyond either end
    // share the outermost bucket and leave it in queue order, not in cost order.
    static constexpr std::int32_t LowestCost = -65'536;
    static constexpr std::int32_t Buckets = 1 << 19;
    static constexpr std::size_t Words0 = Buckets / 64, Words1 = Words0 / 64, Words2 = Words1 / 64;
    std::array<TSearchNode, SearchNodeCount> Nodes {};
    // The bucket a node was queued in, kept so that Unlink does not depend on the Cost in the
    // record.
    std::array<std::int32_t, SearchNodeCount> Bucket {};
    // Links within a bucket, -1 for none. Node numbers are held in 16 bits here and in Head and
    // Tail, so SearchNodeCount must not pass 32'768.
    std::array<std::int16_t, SearchNodeCount> Prev {}, Next {};
    std::array<bool, SearchNodeCount> Waiting {};
    std::unique_ptr<std::int16_t[]> Head, Tail;
    std::array<std::uint64_t, Words0> Used0 {};
    std::array<std::uint64_t, Words1> Used1 {};
    std::array<std::uint64_t, Words2> Used2 {};
    int Size = 0;
    // Nodes not in use. Between calls a node is either here or waiting in a bucket. FreeTop starts
    // at 0, so AllocateNode has nothing to give before the first ResetNodePool.
    std::array<int, SearchNodeCount> FreeStack {};
    int FreeTop = 0;
    std::uint32_t NextOrder = 0;

    TWaveFront()
        : Head(new std::int16_t[Buckets])
        , Tail(new std::int16_t[Buckets])
    {
        // LowestUsed and HighestUsed tell the two top words apart by hand; another bucket count
        // would need both rewritten.
        static_assert(Words2 == 2);
        std::fill_n(Head.get(), Buckets, std::int16_t(-1));
        std::fill_n(Tail.get(), Buckets, std::int16_t(-1));
    }
    static std::int32_t BucketOf(std::int32_t Cost) { return std::clamp(Cost - LowestCost, 0, Buckets - 1); }
    // Sets the bucket's bit on each level. For bucket 70'000 that is bit 48 of Used0[1093], bit 5
    // of Used1[17], which stands for word 1093, and bit 17 of Used2[0], which stands for word 17.
    void MarkUsed(std::size_t B)
    {
        Used0[B / 64] |= std::uint64_t(1) << (B % 64);
        Used1[B / 4096] |= std::uint64_t(1) << (B / 64 % 64);
        Used2[B / 262'144] |= std::uint64_t(1) << (B / 4096 % 64);
    }
    // Climbs a level only when the word below has become zero: while another bucket of the same
    // word is in use, the upper bits must stay set or the finders would skip it.
    void MarkEmpty(std::size_t B)
    {
        if ((Used0[B / 64] &= ~(std::uint64_t(1) << (B % 64))) != 0)
            return;
        if ((Used1[B / 4096] &= ~(std::uint64_t(1) << (B / 64 % 64))) != 0)
            return;
        Used2[B / 262'144] &= ~(std::uint64_t(1) << (B / 4096 % 64));
    }
    // Appends at the tail, so nodes of equal cost leave in the order they came. The node's Cost
    // has to be final by now, since it picks the bucket.
    void Push(int N)
    {
        const std::int32_t B = BucketOf(Nodes[static_cast<std::size_t>(N)].Cost);
        Bucket[static_cast<std::size_t>(N)] = B;
        Prev[static_cast<std::size_t>(N)] = Tail[static_cast<std::size_t>(B)];
        Next[static_cast<std::size_t>(N)] = -1;
        if (Tail[static_cast<std::size_t>(B)] >= 0) {
            Next[static_cast<std::size_t>(Tail[static_cast<std::size_t>(B)])] = static_cast<std::int16_t>(N);
        } else {
            Head[static_cast<std::size_t>(B)] = static_cast<std::int16_t>(N);
            MarkUsed(static_cast<std::size_t>(B));
        }
        Tail[static_cast<std::size_t>(B)] = static_cast<std::int16_t>(N);
        Waiting[static_cast<std::size_t>(N)] = true;
        ++Size;
    }
    // Takes a node out from the head, the middle or the tail of its bucket; a missing neighbour
    // means the bucket's own Head or Tail has to move instead. The node must be waiting, because
    // its links are otherwise stale.
    void Unlink(int N)
    {
        const std::size_t I = static_cast<std::size_t>(N);
        const std::size_t B = static_cast<std::size_t>(Bucket[I]);
        if (Prev[I] >= 0)
            Next[static_cast<std::size_t>(Prev[I])] = Next[I];
        else
            Head[B] = Next[I];
        if (Next[I] >= 0)
            Prev[static_cast<std::size_t>(Next[I])] = Prev[I];
        else
            Tail[B] = Prev[I];
        if (Head[B] < 0)
            MarkEmpty(B);
        Waiting[I] = false;
        --Size;
    }
    // Only while Size > 0.
    std::size_t LowestUsed() const
    {
        // Descends from the top level, taking the lowest set bit each time. With no node waiting
        // both top words are zero and the index would run past Used1, hence the need for Size > 0.
        const std::size_t W1 = Used2[0] ? static_cast<std::size_t>(std::countr_zero(Used2[0]))
                                        : 64 + static_cast<std::size_t>(std::countr_zero(Used2[1]));
        const std::size_t W0 = W1 * 64 + static_cast<std::size_t>(std::countr_zero(Used1[W1]));
        return W0 * 64 + static_cast<std::size_t>(std::countr_zero(Used0[W0]));
    }
    std::size_t HighestUsed() const
    {
        // The mirror of LowestUsed: 63 less the leading zeros is the highest set bit, and 127 is
        // 63 plus the 64 bits of the first top word. Needs Size > 0 as well.
        const std::size_t W1 = Used2[1] ? 127 - static_cast<std::size_t>(std::countl_zero(Used2[1]))
                                        : 63 - static_cast<std::size_t>(std::countl_zero(Used2[0]));
        const std::size_t W0 = W1 * 64 + 63 - static_cast<std::size_t>(std::countl_zero(Used1[W1]));
        return W0 * 64 + 63 - static_cast<std::size_t>(std::countl_zero(Used0[W0]));
    }
    int Cheapest() const { return Head[LowestUsed()]; }
    int Costliest() const { return Tail[HighestUsed()]; }
    // Every bucket empty again, touching only the nodes still waiting.
    void Clear()
    {
        for (int N = 0; N < SearchNodeCount; ++N)
            if (Waiting[static_cast<std::size_t>(N)]) {
                const std::size_t B = static_cast<std::size_t>(Bucket[static_cast<std::size_t>(N)]);
                Head[B] = Tail[B] = -1;
                // Whole words may be zeroed although other buckets share them: a bucket in use
                // holds a waiting node, so the loop clears those buckets too.
                Used0[B / 64] = 0;
                Used1[B / 4096] = 0;
                Waiting[static_cast<std::size_t>(N)] = false;
            }
        Used2 = {};
        Size = 0;
    }
};
TWaveFront Front;

std::int32_t Expansions = 0;
std::array<std::int32_t, LastSignalLayer + 1> LayerStartCost {};

// The node being expanded, copied: its record may be handed out again while its neighbours are queued.
struct TExpanded {
    std::int32_t X = 0, Y = 0, Cost = 0;
    int Layer = 0, MoveCode = 0, ViaCount = 0;
    bool OnOwnCopper = false;
    bool OwnSite = false;
} Node;

// The layers' directions and which layers the search may use, read once per search: the set-up and the
// stored planes do not change while it runs.
struct TSearchLayers {
    std::array<int, LastSignalLayer + 1> Direction {};
    std::array<int, LastSignalLayer> Usable {};
    int UsableCount = 0;
} Layers;

bool In(TCellCode C, std::initializer_list<int> Codes)
{
    for (int K : Codes)
        if (C == K)
            return true;
    return false;
}

// The index into the goal bias table for one axis: 0 when the target lies at a smaller coordinate,
// 1 when level with it, 2 when at a larger one.
int Relation(std::int32_t Target, std::int32_t At)
{
    return Target < At ? 0 : Target == At ? 1 : 2;
}

// Reads the set-up afresh; without a set-up, or off the signal layers, the layer counts as not
// used. During a search SearchLayerDirection answers from the copy instead.
int LayerDirectionOf(int Layer)
{
    const TRouterSetup* S = GetRouterSetup();
    return S && IsSignalLayer(Layer) ? S->LayerDirection[static_cast<std::size_t>(Layer)] : ld_NotUsed;
}

// Has to run before the first expansion, which takes directions and layer-change candidates from
// this copy.
void ReadSearchLayers()
{
    Layers.UsableCount = 0;
    for (int L = 1; L <= LastSignalLayer; ++L) {
        Layers.Direction[static_cast<std::size_t>(L)] = LayerDirectionOf(L);
        if (IsUsableLayer(L))
            Layers.Usable[static_cast<std::size_t>(Layers.UsableCount++)] = L;
    }
}

int SearchLayerDirection(int Layer)
{
    return IsSignalLayer(Layer) ? Layers.Direction[static_cast<std::size_t>(Layer)] : ld_NotUsed;
}

// The cells around the node being expanded on its layer, read straight from the plane when every cell
// the expansion looks at (a step and the track halo beyond it) lies inside the map.
struct TNodeCells {
    const std::uint8_t* At = nullptr;
    std::ptrdiff_t Stride = 0;
    void Start()
    {
        // The farthest cell read is one step plus the halo away. With a TrackHalo of 2 the margin
        // is 3, so a node at X = 3 reads down to column 0. Nearer the edge At stays null and Get
        // goes through GetCell, cell by cell.
        const std::int32_t Margin = 1 + std::max(0, MazeCells.TrackHalo);
        const std::uint8_t* Plane
            = IsSignalLayer(Node.Layer) ? CellMap.Planes[static_cast<std::size_t>(Node.Layer)] : nullptr;
        Stride = static_cast<std::ptrdiff_t>(CellMap.Stride);
        At = Plane && Node.X >= Margin && Node.Y >= Margin && Node.X <= CellMap.XMaxCell - Margin
                && Node.Y <= CellMap.YMaxCell - Margin
            ? Plane + static_cast<std::ptrdiff_t>(Node.Y) * Stride + Node.X
            : nullptr;
    }
    TCellCode Get(std::int32_t DX, std::int32_t DY) const
    {
        return At ? At[static_cast<std::ptrdiff_t>(DY) * Stride + DX] : GetCell(Node.X + DX, Node.Y + DY, Node.Layer);
    }
} Around;

// The track halo across the step in direction D, tested against both stop sets in one reading: whether
// the step fits towards a free cell and towards a cell of the own net.
void HaloFitsAt(int D, bool& FitsFree, bool& FitsOwn)
{
    FitsFree = FitsOwn = true;
    const TMazeStep Step = MazeSteps[static_cast<std::size_t>(D)];
    // The target is entered whatever lies beside it.
    if (Around.Get(Step.DX, Step.DY) == cc_Target)
        return;
    // SX, SY point across the step: along Y for moves 1 and 2, along X for 3 and 4, and along the
    // other diagonal for 5 to 8.
    std::int32_t SX, SY;
    switch (D) {
    case 1:
    case 2:
        SX = 0, SY = 1;
        break;
    case 3:
    case 4:
        SX = 1, SY = 0;
        break;
    case 5:
    case 8:
        SX = 1, SY = 1;
        break;
    default:
        SX = 1, SY = -1;
        break;
    }
    for (std::int32_t K = 1; K <= MazeCells.TrackHalo; ++K)
        for (const std::int32_t Side : { -K, K }) {
            const std::size_t C = Around.Get(Step.DX + SX * Side, Step.DY + SY * Side);
            if (HaloStopFree.test(C)) {
                FitsFree = false;
                // HaloStopOwnNet is looked at only for codes that are in HaloStopFree, so a code
                // put in the first set alone would have no effect here. Once both answers are
                // false further cells cannot change them.
                if (HaloStopOwnNet.test(C)) {
                    FitsOwn = false;
                    return;
                }
            }
        }
}

bool IsOwnPadSite(std::int32_t X, std::int32_t Y)
{
    for (int L : { 1, 16 }) {
        const TCellCode C = GetCell(X, Y, L);
        if (C == cc_OwnPadCentre || C == cc_OwnViaCentre)
            return true;
    }
    return false;
}

bool IsViaLayerOpen(TCellCode C)
{
    return C == cc_Free || C == cc_OwnCopper || C == cc_OwnViaCentre || C == cc_OwnPadCentre;
}

// Every stored plane in the range holds open codes over the square of half-width R around the cell.
bool SquareOpen(std::int32_t X, std::int32_t Y, int R, int From, int To)
{
    for (int L = From; L <= To; ++L) {
        if (!CellMap.Planes[static_cast<std::size_t>(L)])
            continue;
        for (std::int32_t DY = -R; DY <= R; ++DY)
            for (std::int32_t DX = -R; DX <= R; ++DX)
                if (!IsViaLayerOpen(GetCell(X + DX, Y + DY, L)))
                    return false;
    }
    return true;
}

// Tests the layers a via between L and P would pass. An odd layer and the even one above it form a
// pair: 3 and 4 need only those two planes open. Layers 4 and 5 are no such pair, so the whole
// stack from 1 to LastSignalLayer must be open.
bool PartnerViaFits(std::int32_t X, std::int32_t Y, int L, int P)
{
    int A = std::min(L, P), B = std::max(L, P);
    if (A == B && A % 2 == 0)
        A = B - 1;
    else if (!(B == A + 1 && B % 2 == 0))
        A = 1, B = LastSignalLayer;
    if (!SquareOpen(X, Y, 1, A, B))
        return false;
    // The square of half-width 1 is needed for each via; a wide via must also clear its full halo.
    return !MazeCells.WideVia || SquareOpen(X, Y, MazeCells.ViaHalo, A, B);
}

// In rip-up mode: records (mode 0) or confirms (mode 1) a rippable cell in the way; true when a
// confirmation ends the search.
bool NoteBlockingPoint(std::int32_t X, std::int32_t Y, int Layer, std::int32_t Cost)
{
    // The candidate table keeps 16-bit costs; without the clamp a high cost would wrap and look
    // cheap.
    const std::int16_t C = static_cast<std::int16_t>(std::clamp(Cost, -32768, 32767));
    std::int16_t L = static_cast<std::int16_t>(Layer);
    if (MazeCells.SearchMode == 0) {
        // A full table hands a displaced point back through its arguments. Passing copies lets
        // that point drop and leaves the caller's cell as it was.
        std::int32_t PX = X, PY = Y;
        RecordRipUpCandidate(PX, PY, L, C);
        return false;
    }
    if (ConfirmRipUpCandidate(X, Y, L, C)) {
        // Ends the loop in RunMazeSearch; callers return at once without queuing neighbours.
        MazeSearch.State = ms_BlockingPointConfirmed;
        return true;
    }
    return false;
}

// Wide tracks in rip-up mode: the rippable cells straight ahead; the last one met is the point.
bool WalkForBlockingPoint(int D, std::int32_t Cost, std::int32_t& BX, std::int32_t& BY, bool& Ended)
{
    const TMazeStep S = MazeSteps[static_cast<std::size_t>(D)];
    // The confirming search looks twice as far ahead: with TrackCells of 3 the recording search
    // tests steps 1 to 3, the confirming one 1 to 6.
    const int N = MazeCells.TrackCells * (MazeCells.SearchMode == 1 ? 2 : 1);
    bool Met = false;
    for (int I = 1; I <= N; ++I) {
        const std::int32_t X = Node.X + S.DX * I, Y = Node.Y + S.DY * I;
        if (GetCell(X, Y, Node.Layer) != cc_Rippable)
            continue;
        // When confirming, a point is tried before a later one replaces it. With rippable cells at
        // steps 2 and 4, step 2 is tried on reaching step 4, and step 4 itself is left to the
        // caller.
        if (Met && MazeCells.SearchMode == 1 && NoteBlockingPoint(BX, BY, Node.Layer, Cost)) {
            Ended = true;
            return true;
        }
        BX = X;
        BY = Y;
        Met = true;
    }
    return Met;
}

void ExpandLayerChanges()
{
    const int L = Node.Layer;
    const int P = RouteRunState.BlindViaPartner[static_cast<std::size_t>(L)];
    const bool OwnSite = Node.OwnSite;
    // The move code names the layer being left, not the one entered, so that StepBack can return
    // to it by taking 19 off: leaving layer 1 gives code 20.
    const int Code = L + 19;
    auto EachCandidate = [&](auto&& F) {
        for (int I = 0; I < Layers.UsableCount; ++I)
            if (const int C = Layers.Usable[static_cast<std::size_t>(I)]; C != L)
                F(C);
    };
    if (Node.ViaCount >= MazeSearch.MaxVias || !MazeSearch.ViasAllowed || OwnSite) {
        // On a pad or via of the own net the layers are joined already, so the change adds neither
        // cost nor a via to the count, and no new via is tried there.
        if (OwnSite && (Node.ViaCount >= MazeSearch.MaxVias || MazeSearch.ViasAllowed))
            EachCandidate([&](int C) { InsertSearchNode(Node.X, Node.Y, Node.Cost, C, Code, Node.ViaCount, true); });
        return;
    }
    const std::int32_t Reuse = MazeSearch.ReuseBonus;
    // Weighs the reuse bonus as the steps within a layer do: it is added when the change goes from
    // other cells onto own copper, taken off when it leaves own copper, and left out from own
    // copper to own copper.
    auto Cost = [&](int C, std::int32_t V) {
        const TCellCode T = GetCell(Node.X, Node.Y, C);
        const bool OwnCell = T == cc_OwnCopper || T == cc_Target || T == cc_OwnViaCentre || T == cc_OwnPadCentre;
        if (Node.OnOwnCopper)
            return Node.Cost + MazeSearch.ViaCost - (OwnCell ? 0 : Reuse);
        return Node.Cost + V + (OwnCell ? Reuse : 0);
    };
    // A via leads only to a layer whose cell here is still open; where none is, neither the through via
    // nor the partner via can be queued, and the site need not be tested.
    bool AnyOpen = false;
    EachCandidate([&](int C) { AnyOpen = AnyOpen || IsViaLayerOpen(GetCell(Node.X, Node.Y, C)); });
    if (!AnyOpen)
        return;
    // A through via that fits serves each open layer at once. The partner via, which may need
    // fewer planes clear, is tried only where the through via does not fit.
    if (ViaFitsAt(Node.X, Node.Y)) {
        EachCandidate([&](int C) {
            if (!IsViaLayerOpen(GetCell(Node.X, Node.Y, C)))
                return;
            const std::int32_t V = C == P ? MazeSearch.PairedViaCost : MazeSearch.ViaCost;
            InsertSearchNode(Node.X, Node.Y, Cost(C, V), C, Code, Node.ViaCount + 1, false);
        });
        return;
    }
    // A partner of 0 means the layer has none. The direction test also turns away numbers that are
    // no signal layer, so it must stay ahead of the plane lookup.
    if (P != 0 && P != L && SearchLayerDirection(P) != ld_NotUsed && CellMap.Planes[static_cast<std::size_t>(P)]
        && PartnerViaFits(Node.X, Node.Y, L, P))
        InsertSearchNode(Node.X, Node.Y, Cost(P, MazeSearch.PairedViaCost), P, Code, Node.ViaCount + 1, false);
}

} // namespace

// The front is cleared before the free stack is refilled; otherwise a node could be free and
// waiting at once. The stack is filled backwards, so node 0 is handed out first.
void ResetNodePool()
{
    Front.Clear();
    Front.FreeTop = SearchNodeCount;
    for (int I = 0; I < SearchNodeCount; ++I)
        Front.FreeStack[static_cast<std::size_t>(I)] = SearchNodeCount - 1 - I;
    Front.NextOrder = 0;
}

// Gives a node that is neither free nor waiting; the caller must fill it and queue it, or it is
// lost until the next reset. With the pool used up, the costliest waiting node, the last queued of
// its bucket, gives way. A long search thus drops its least promising nodes instead of stopping,
// even when the new node costs more.
int AllocateNode()
{
    if (Front.FreeTop > 0)
        return Front.FreeStack[static_cast<std::size_t>(--Front.FreeTop)];
    if (Front.Size == 0)
        return -1;
    const int Costliest = Front.Costliest();
    Front.Unlink(Costliest);
    return Costliest;
}

TSearchNode& SearchNode(int N)
{
    return Front.Nodes[static_cast<std::size_t>(N)];
}

void AddToWaveFront(int N)
{
    // A running number in queue order; the buckets keep that order by themselves and do not read
    // it.
    Front.Nodes[static_cast<std::size_t>(N)].Order = Front.NextOrder++;
    Front.Push(N);
}

int PopCheapestNode()
{
    if (Front.Size == 0)
        return -1;
    const int N = Front.Cheapest();
    Front.Unlink(N);
    // The node is free again at once, and the next AllocateNode gives out this very number. The
    // record must therefore be copied before anything is queued.
    Front.FreeStack[static_cast<std::size_t>(Front.FreeTop++)] = N;
    return N;
}

int WaveFrontSize()
{
    return Front.Size;
}

// The expansions allowed grow with the connection's box in grid cells, the usable layers and the
// share already routed. For 1'000 by 200 mils on a 10 mil grid, two layers and 65 % routed: the
// short side counts as 500, so 50 * 100 * 2 * (65 / 30 + 1) = 30'000, doubled to 60'000 while
// RipUpNesting is below 10, then multiplied by the pass repeat.
std::int32_t SearchBudget(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
{
    const std::int64_t G = std::max<std::int64_t>(1, RouteGridStep / UnitsPerMil);
    const std::int64_t DX = std::llabs(std::int64_t(X2) - X1) / UnitsPerMil;
    const std::int64_t DY = std::llabs(std::int64_t(Y2) - Y1) / UnitsPerMil;
    // A plain count that hides the search's own Layers record; layers are asked for afresh because
    // that record is filled only once a search starts.
    int Layers = 0;
    for (int L = 1; L <= LastSignalLayer; ++L)
        Layers += IsUsableLayer(L) ? 1 : 0;
    const TRouteRunState& S = RouteRunState;
    const std::int64_t P
        = S.TotalConnectionCount > 0 ? Round64(100.0 * S.RoutedConnectionCount / S.TotalConnectionCount) : 0;
    // In 64 bits: on large connections and fine grids the product passes the 32-bit range.
    std::int64_t B
        = (std::max<std::int64_t>(500, DY) / G) * (std::max<std::int64_t>(500, DX) / G) * Layers * (P / 30 + 1);
    if (MazeCells.RipUpNesting < 10)
        B *= 2;
    B *= std::max<std::int64_t>(1, S.RoutePassRepeat);
    return static_cast<std::int32_t>(std::min<std::int64_t>(B, UnlimitedSearch));
}

std::int32_t SearchExpansions()
{
    return Expansions;
}

// A layer the search may enter has a direction in the set-up and a stored plane; the signal-layer
// test comes first because it guards both lookups.
bool IsUsableLayer(int Layer)
{
    return IsSignalLayer(Layer) && LayerDirectionOf(Layer) != ld_NotUsed
        && CellMap.Planes[static_cast<std::size_t>(Layer)];
}

void RunMazeSearch(bool FinalAttempt)
{

    const std::int32_t Budget = FinalAttempt ? FinalSearchBudgetLimit : SearchBudgetLimit;
    ResetNodePool();
    ReadSearchLayers();
    TMazeSearchState& M = MazeSearch;
    // Cleared before the early returns below, so a search that never starts does not report the
    // last one's success.
    M.Found = 0;
    // A connection the user skipped gets no more searches.
    if (M.State == ms_SkippedByUser)
        return;
    M.State = ms_Searching;
    Expansions = 0;
    const std::int32_t D = std::min(std::abs(M.SourceX - M.TargetX), std::abs(M.SourceY - M.TargetY));
    LayerStartCost.fill(D + 100);
    const std::int64_t DX = std::llabs(std::int64_t(M.TargetX) - M.SourceX);
    const std::int64_t DY = std::llabs(std::int64_t(M.TargetY) - M.SourceY);
    // Sorts the connection by its lie: 1 nearly vertical, 2 nearly horizontal, and for the slanted
    // ones 4 when X and Y grow together, 3 when one falls as the other grows. The preferred layer
    // of that lie starts 50 cheaper. From (0, 0) to (40, 30) the lie is 4 and layers start at 30 +
    // 100 = 130, the second vertical one at 80.
    int Slope;
    if (DX == 0 || (DY != 0 && double(DX) / double(DY) < 0.1))
        Slope = 1;
    else if (DY == 0 || double(DX) / double(DY) > 10)
        Slope = 2;
    else
        Slope = ((M.TargetX - M.SourceX) > 0) == ((M.TargetY - M.SourceY) > 0) ? 4 : 3;
    const std::int16_t Preferred[5] = { 0, MazePass.VerticalLayer, MazePass.HorizontalLayer,
        MazePass.SecondHorizontalLayer, MazePass.SecondVerticalLayer };
    if (IsSignalLayer(Preferred[Slope]))
        LayerStartCost[static_cast<std::size_t>(Preferred[Slope])] -= 50;

    // A source on an own pad or via centre may start on each usable layer, whatever layer was
    // asked for. From another cell only the given layer will do; if that is unusable nothing is
    // queued and Found stays 0.
    int SourceLayer = M.SourceLayer;
    if (SourceLayer != AnyMazeLayer) {
        const TCellCode C = GetCell(M.SourceX, M.SourceY, SourceLayer);
        if (C == cc_OwnViaCentre || C == cc_OwnPadCentre)
            SourceLayer = AnyMazeLayer;
        else if (!IsUsableLayer(SourceLayer))
            return;
    }
    for (int L = 1; L <= LastSignalLayer; ++L)
        if ((SourceLayer == AnyMazeLayer && IsUsableLayer(L)) || L == SourceLayer)
            InsertSearchNode(M.SourceX, M.SourceY, LayerStartCost[static_cast<std::size_t>(L)], L, mc_Start, 0, true);

    // The target cell's code is read before the marking below replaces it with cc_Target.
    int TargetLayer = M.TargetLayer;
    if (TargetLayer != AnyMazeLayer) {
        const TCellCode C = GetCell(M.TargetX, M.TargetY, TargetLayer);
        if (C == cc_OwnViaCentre || C == cc_OwnPadCentre)
            TargetLayer = AnyMazeLayer;
    }
    MarkVisitedCell(M.TargetX, M.TargetY, TargetLayer == AnyMazeLayer ? int(MultiLayer) : TargetLayer, cc_Target);

    // The State test also catches an end set inside the expansion: no path, or a blocking point
    // confirmed.
    while (!M.Found && M.State == ms_Searching && !AbortRequested) {
        ExpandCheapestNode();
        ++Expansions;
        if (Expansions == 1 || Expansions % 10 == 0)
            PumpRouterMessages();
        // Tested after the expansion, so at least one is made. An outcome already reached is not
        // overwritten by the exhausted budget.
        if (Expansions >= Budget && M.State == ms_Searching && !M.Found)
            M.State = ms_BudgetExhausted;
    }
}

void ExpandCheapestNode()
{
    TMazeSearchState& M = MazeSearch;
    const int N = PopCheapestNode();
    if (N < 0) {
        M.State = ms_NoPath;
        return;
    }
    const TSearchNode& R = SearchNode(N);
    // Copied whole, since the record is already free and the first insertion below may overwrite
    // it.
    Node = { R.X, R.Y, R.Cost, R.Layer, R.MoveCode, R.ViaCount, R.OnOwnCopper != 0 };
    const TCellCode Here = GetCell(Node.X, Node.Y, Node.Layer);
    if (Here == cc_Target) {
        M.Found = 1;
        M.FoundX = Node.X;
        M.FoundY = Node.Y;
        M.FoundLayer = static_cast<std::int16_t>(Node.Layer);
        M.FoundMoveCode = static_cast<std::int16_t>(Node.MoveCode);
        M.FoundCost = static_cast<std::int16_t>(std::clamp(Node.Cost, -32768, 32767));
        return;
    }
    // A cell can be queued from several neighbours. The cheapest copy comes out first and marks
    // the cell with its move; later copies then find a code outside this list and are dropped.
    // They still count as expansions against the budget.
    if (!In(Here, { 0, 10, 14, 16, 17, 52 }))
        return;
    // The move code becomes the cell's back-pointer, which TracePathBack reads later.
    MarkVisitedCell(Node.X, Node.Y, Node.Layer, static_cast<TCellCode>(Node.MoveCode));
    if (DebugDraws(&TRouterDebugView::ShowExpansion))
        DebugDrawCell(Node.X, Node.Y, Node.MoveCode, Node.Layer);
    Around.Start();

    const int A = Relation(M.TargetX, Node.X), B = Relation(M.TargetY, Node.Y);
    const auto& Move = MazeTables.MoveCost[static_cast<std::size_t>(Node.MoveCode)];
    const auto& Direction = MazeTables.LayerDirectionCost[static_cast<std::size_t>(SearchLayerDirection(Node.Layer))];
    const auto& Goal = MazeTables.GoalBias[static_cast<std::size_t>(A)][static_cast<std::size_t>(B)];
    // Sums stay in 32 bits for the wave front; only the copies put in MazeSearch are cut to 16.
    // Entry 0 is unused because moves count from 1.
    std::array<std::int32_t, 9> Cost {};
    for (int D = 1; D <= 8; ++D)
        Cost[static_cast<std::size_t>(D)] = Node.Cost + Move[static_cast<std::size_t>(D)]
            + Direction[static_cast<std::size_t>(D)] + Goal[static_cast<std::size_t>(D)];
    M.NodeCost = static_cast<std::int16_t>(std::clamp(Node.Cost, -32768, 32767));
    M.ReuseBonus = MazePass.ReuseBonus;
    Node.OwnSite = IsOwnPadSite(Node.X, Node.Y);
    const bool OwnSite = Node.OwnSite;
    M.ViaCost = OwnSite ? 0 : MazeTables.Costs.ViaCost;
    M.PairedViaCost = OwnSite ? 0 : MazeTables.Costs.PairedViaCost;

    std::array<bool, 9> Free {}, Own {}, Corner {};
    const bool RipUp = MazeBuild.RipUpMarking && MazeCells.SearchMode <= 1;
    for (int D = 1; D <= 8; ++D) {
        const std::size_t I = static_cast<std::size_t>(D);
        const std::int32_t X = Node.X + MazeSteps[I].DX, Y = Node.Y + MazeSteps[I].DY;
        const TCellCode T = Around.Get(MazeSteps[I].DX, MazeSteps[I].DY);
        // Pulls the target to the front of the queue: a step costing 1'240 is queued at 240 and
        // overtakes nodes up to 1'000 cheaper.
        if (T == cc_Target)
            Cost[I] -= 1000;
        Free[I] = T == cc_Free || T == cc_Target;
        Own[I] = T == cc_OwnCopper || T == cc_Target || T == cc_OwnViaCentre || T == cc_OwnPadCentre;
        // Whether a diagonal may pass beside this cell; read for moves 1 to 4 only, through Cuts.
        Corner[I] = T != cc_OwnCopper && T != cc_Obstacle && T != cc_Rippable;
        if (MazeCells.WideTrack && (Free[I] || Own[I] || Corner[I])) {
            bool FitsFree = true, FitsOwn = true;
            HaloFitsAt(D, FitsFree, FitsOwn);
            Free[I] = Free[I] && FitsFree;
            Own[I] = Own[I] && FitsFree;
            Corner[I] = Corner[I] && FitsOwn;
        }
        if (!RipUp)
            continue;
        std::int32_t BX = X, BY = Y;
        bool Blocked = T == cc_Rippable;
        if (MazeCells.WideTrack) {
            bool Ended = false;
            Blocked = WalkForBlockingPoint(D, Cost[I], BX, BY, Ended);
            if (Ended)
                return;
        }
        if (Blocked && DebugDraws(&TRouterDebugView::ShowExpansion))
            DebugDrawCell(BX, BY, cc_Rippable, Node.Layer);
        if (Blocked && NoteBlockingPoint(BX, BY, Node.Layer, Cost[I]))
            return;
    }
    for (std::size_t I = 0; I < 9; ++I)
        M.NeighbourCost[I] = static_cast<std::int16_t>(std::clamp(Cost[I], -32768, 32767));

    // The two straight neighbours each diagonal squeezes between: move 5 needs the corners of 3
    // and 1 open, move 8 those of 4 and 2. This needs all the flags, so queuing waits for a second
    // loop.
    constexpr int Cuts[9][2]
        = { { 0, 0 }, { 0, 0 }, { 0, 0 }, { 0, 0 }, { 0, 0 }, { 3, 1 }, { 4, 1 }, { 3, 2 }, { 4, 2 } };
    // Buckets are first-in-first-out, so this order settles ties: diagonals from 8 to 5, then 4 to
    // 1, then the layer changes.
    for (int D = 8; D >= 1; --D) {
        const std::size_t I = static_cast<std::size_t>(D);
        if (D >= 5 && !(Corner[static_cast<std::size_t>(Cuts[D][0])] && Corner[static_cast<std::size_t>(Cuts[D][1])]))
            continue;
        const std::int32_t X = Node.X + MazeSteps[I].DX, Y = Node.Y + MazeSteps[I].DY;
        if (Free[I]) {
            // Leaving own copper takes off the bonus that was added on entering it, so touching
            // the copper and leaving again gains nothing.
            const std::int32_t C = Node.OnOwnCopper ? Cost[I] - M.ReuseBonus : Cost[I];
            InsertSearchNode(X, Y, C, Node.Layer, D, Node.ViaCount, false);
        } else if (Own[I]) {
            // Along own copper only the goal bias counts; the move and layer direction costs are
            // left out.
            const std::int32_t C = Node.OnOwnCopper ? Node.Cost + Goal[I] : Cost[I] + M.ReuseBonus;
            InsertSearchNode(X, Y, C, Node.Layer, D, Node.ViaCount, true);
        }
    }
    ExpandLayerChanges();
}

// Looks at the halo cells on both sides of (X, Y) across the direction. The layer is that of the
// node being expanded, so the answer holds only during an expansion. The centre cell is not
// tested, and a halo of 0 fits.
bool TrackFitsAt(std::int32_t X, std::int32_t Y, int Direction, const std::bitset<256>& StopCodes)
{
    if (GetCell(X, Y, Node.Layer) == cc_Target)
        return true;
    for (std::int32_t K = -MazeCells.TrackHalo; K <= MazeCells.TrackHalo; ++K) {
        if (K == 0)
            continue;
        std::int32_t CX = X, CY = Y;
        switch (Direction) {
        case 1:
        case 2:
            CY += K;
            break;
        case 3:
        case 4:
            CX += K;
            break;
        case 5:
        case 8:
            CX += K;
            CY += K;
            break;
        default:
            CX += K;
            CY -= K;
            break;
        }
        if (StopCodes.test(GetCell(CX, CY, Node.Layer)))
            return false;
    }
    return true;
}

bool ViaFitsAt(std::int32_t X, std::int32_t Y)
{
    const int R = MazeCells.WideVia ? std::max(1, MazeCells.ViaHalo) : 1;
    // Turns away squares that cross the map's edge; the direct reads of marks and planes below
    // rely on it.
    if (X - R < 0 || Y - R < 0 || X + R > CellMap.XMaxCell || Y + R > CellMap.YMaxCell)
        return false;
    const std::size_t Stride = CellMap.Stride;
    const int Width = 2 * R + 1;
    if (const std::uint64_t* Sites = CellMap.ViaSites.get(); Sites && Width < 64) {
        // The square's via-site marks a row at a time, a row's bits taken from at most two words.
        const std::uint64_t Mask = (std::uint64_t(1) << Width) - 1;
        for (std::int32_t CY = Y - R; CY <= Y + R; ++CY) {
            const std::size_t I = static_cast<std::size_t>(CY) * Stride + static_cast<std::size_t>(X - R);
            const std::size_t Bit = I & 63;
            std::uint64_t Row = Sites[I >> 6] >> Bit;
            // The row runs on into the next word. With Bit 62 and Width 3, two bits come from the
            // first word and the third is moved up by 64 - 62 = 2. When Bit is 0 the branch is not
            // taken, as Width is below 64, so there is no shift by 64.
            if (Bit + static_cast<std::size_t>(Width) > 64)
                Row |= Sites[(I >> 6) + 1] << (64 - Bit);
            if (Row & Mask)
                return false;
        }
    } else {
        for (std::int32_t CY = Y - R; CY <= Y + R; ++CY)
            for (std::int32_t CX = X - R; CX <= X + R; ++CX)
                if (GetViaSiteMark(CX, CY))
                    return false;
    }
    // A visited cell of rippable copper or its corner (18, 19) still closes the site.
    static const std::bitset<256> Closed = [] {
        std::bitset<256> B;
        for (int C : { 11, 15, 16, 17, 18, 19 })
            B.set(static_cast<std::size_t>(C));
        return B;
    }();
    // A through via pierces all stored planes, so layers the search itself may not use are tested
    // as well.
    for (int L = 1; L <= LastSignalLayer; ++L) {
        const std::uint8_t* Plane = CellMap.Planes[static_cast<std::size_t>(L)];
        if (!Plane)
            continue;
        for (std::int32_t CY = Y - R; CY <= Y + R; ++CY) {
            const std::uint8_t* Row = Plane + static_cast<std::size_t>(CY) * Stride;
            for (std::int32_t CX = X - R; CX <= X + R; ++CX)
                if (Closed.test(Row[CX]))
                    return false;
        }
    }
    return true;
}

// Queues a cell after adjusting its cost for hugging. X, Y and Layer are the cell entered,
// MoveCode the way in. The adjusted cost is what later steps build on.
void InsertSearchNode(
    std::int32_t X, std::int32_t Y, std::int32_t Cost, int Layer, int MoveCode, int ViaCount, bool OnOwnCopper)
{
    const std::uint8_t Mode = MazeBuild.HuggingMode;
    if ((Mode == 1 || Mode == 2) && CellMap.HuggingPlanesOn) {
        const TMazeCostParameters& P = MazeTables.Costs;
        const int Factor = MazePass.HuggingFactor, Base = MazePass.HuggingBase;
        if (MoveCode >= 1 && MoveCode <= 8) {
            const TMazeStep S = MazeSteps[static_cast<std::size_t>(MoveCode)];
            // How much the hugging value falls from this cell to the next one in the same
            // direction; negative when it rises.
            const int R = int(GetHuggingCell(X, Y, Layer)) - int(GetHuggingCell(X + S.DX, Y + S.DY, Layer));
            if (Mode == 2) {
                // The sign is opposite to mode 1: a falling value makes the step dearer here. With
                // a factor of 3 and a fall of 2 the cost grows by 24.
                Cost += 4 * Factor * R;
            } else {
                const TCellCode Here = GetCell(X, Y, Layer);
                const int Pull = (Factor == 0 && Base == 0) || Here == cc_OwnCopper || Here == cc_OwnViaCentre ? 0 : R;
                if (Pull > 0) {
                    // With a factor of 3, a base of 10 and values 5 here and 3 beyond, the pull is
                    // 2 and the step gets 16 cheaper. The other way round the pull is -2 and the
                    // step costs 6 more, without the base.
                    Cost -= Base + Factor * Pull;
                    const TCellCode Beyond = GetCell(X + S.DX, Y + S.DY, Layer);
                    if (Beyond != MoveCode && Beyond != 9 && !(Beyond >= 20 && Beyond <= 35))
                        Cost -= P.TurnCostUnit / 2;
                    const TMazeSearchState& M = MazeSearch;
                    // X - S.DX is the cell the step came from. From 10 to 9 with the target at 20
                    // the step leads away, and the cost comes off. Each axis counts for itself, so
                    // a diagonal may get it twice.
                    if ((S.DX < 0 && M.TargetX > X - S.DX) || (S.DX > 0 && M.TargetX < X - S.DX))
                        Cost -= P.AwayFromTargetCost;
                    if ((S.DY < 0 && M.TargetY > Y - S.DY) || (S.DY > 0 && M.TargetY < Y - S.DY))
                        Cost -= P.AwayFromTargetCost;
                    if (MoveCode >= 5)
                        Cost -= P.DiagonalCost;
                    const bool LateSmoothing
                        = RouteRunState.RoutePassId == rp_Smoothing && RouteRunState.RoutePassRepeat >= 1;
                    const int Dir = SearchLayerDirection(Layer);
                    // Moves against the layer's direction: on a vertical layer 1, 2 and the
                    // diagonals, on a horizontal one 3 and up.
                    const bool Across = (Dir == ld_Vertical && (MoveCode <= 2 || MoveCode >= 5))
                        || (Dir == ld_Horizontal && MoveCode >= 3);
                    if (!LateSmoothing && Across)
                        Cost -= P.OffDirectionCost;
                } else if (Pull < 0) {
                    Cost += Factor * -Pull;
                }
            }
        } else if (Mode == 1 && MoveCode >= mc_FirstLayerChange && MoveCode <= mc_LastLayerChange) {
            // MoveCode - 19 is the layer left, so the hugging value is taken there and not on the
            // layer entered.
            Cost += Factor * GetHuggingCell(X, Y, MoveCode - 19);
        }
    }
    const int N = AllocateNode();
    if (N < 0)
        return;
    TSearchNode& R = SearchNode(N);
    R.Cost = Cost;
    R.Expanded = 0;
    // Held in 8 bits; the clamp keeps a larger count from wrapping to a small one and slipping
    // under MaxVias.
    R.ViaCount = static_cast<std::uint8_t>(std::clamp(ViaCount, 0, 255));
    R.Layer = static_cast<std::int16_t>(Layer);
    R.X = X;
    R.Y = Y;
    R.MoveCode = static_cast<std::uint8_t>(MoveCode);
    R.OnOwnCopper = OnOwnCopper ? 1 : 0;
    AddToWaveFront(N);
}

// Turns the marks inside the touched box back through the clean-up table. Move codes left in the
// map would look like visited cells to the next search, which would not enter them. The box is
// emptied last, since it says where to clean and also bounds TracePathBack.
void ClearSearchMarks()
{
    if (!SearchTouched.Empty())
        TranslateCells(SearchTouched.X1, SearchTouched.Y1, SearchTouched.X2, SearchTouched.Y2, CleanUpTable);
    SearchTouched = TTouchedCells {};
}

// Undoes one move: a step goes back by its offset, a layer change returns to the layer left, and
// other codes stay put. Found gets the code of the cell reached, which is the next move to undo.
void StepBack(std::int32_t& X, std::int32_t& Y, int& Layer, int Code, TCellCode& Found)
{
    if (Code >= 1 && Code <= 8) {
        X -= MazeSteps[static_cast<std::size_t>(Code)].DX;
        Y -= MazeSteps[static_cast<std::size_t>(Code)].DY;
    } else if (Code >= mc_FirstLayerChange && Code <= mc_LastLayerChange) {
        Layer = Code - 19;
    }
    Found = GetCell(X, Y, Layer);
    // A visited cell of rippable copper keeps no direction: take the one of the fan whose cell one step
    // further back continues the path.
    if (!MazeBuild.RipUpMarking || !(Found == 18 || Found == 19) || Code < 1 || Code > 8)
        return;
    TCellCode LastRippable = Found;
    for (TMazeDirection F : MazeFanTable[static_cast<std::size_t>(Code)]) {
        const TMazeStep S = MazeSteps[F];
        TCellCode Back = GetCell(X - S.DX, Y - S.DY, Layer);
        // Rippable copper that was not visited cannot be part of the path, so it is not followed.
        if (Back == cc_RippableCorner || Back == cc_Rippable)
            Back = cc_Obstacle;
        if (BackPointerCodes.test(Back)) {
            Found = F;
            return;
        }
        // No pointer behind this direction, but more visited rippable copper: kept as a fallback
        // for runs several cells deep. The last such direction of the fan is used if none leads to
        // a real pointer.
        if (Back == 18 || Back == 19)
            LastRippable = F;
    }
    if (LastRippable != Found)
        Found = LastRippable;
}

// Builds the path from the target back to the source, one segment per straight run on a layer.
// False means a broken pointer or too many segments; Path and Count then hold only part of the way
// and must not be used.
bool TracePathBack(TPath& Path, int& Count)
{
    const TMazeSearchState& M = MazeSearch;
    Count = 0;
    std::int32_t X = M.FoundX, Y = M.FoundY;
    int Layer = M.FoundLayer;
    // The target cell keeps cc_Target, so the move into it comes from the search state and not
    // from the map.
    int Code = M.FoundMoveCode;
    TPathSegment Segment { X, Y, X, Y, static_cast<std::int16_t>(Layer) };
    int SegmentCode = Code;
    auto Append = [&](std::int32_t EX, std::int32_t EY) {
        // Drops segments without length, as arise at a layer change or when the source ends a run
        // already stored. This comes before the count test, so a full path can still finish.
        if (Segment.X1 == EX && Segment.Y1 == EY)
            return true;
        if (Count >= MaxPathSegments)
            return false;
        Segment.X2 = EX;
        Segment.Y2 = EY;
        Path[static_cast<std::size_t>(Count++)] = Segment;
        return true;
    };
    // A path visits each cell once; more steps than the touched box holds mean a broken back-pointer.
    const std::int64_t Limit = SearchTouched.Empty() ? 0
                                                     : (std::int64_t(SearchTouched.X2 - SearchTouched.X1) + 1)
            * (std::int64_t(SearchTouched.Y2 - SearchTouched.Y1) + 1) * LastSignalLayer;
    for (std::int64_t Steps = 0; Steps <= Limit; ++Steps) {
        if (Code == mc_Start)
            return Append(X, Y);
        if (!BackPointerCodes.test(static_cast<std::size_t>(Code)))
            return false;
        TCellCode Found = 0;
        StepBack(X, Y, Layer, Code, Found);
        if (DebugDraws(&TRouterDebugView::ShowBackTrace))
            DebugDrawCellBox(X, Y, Layer);
        // A run ends where the move into the cell differs from the run's own. If the target was
        // entered by move 3 and the cells before it by 1, 1 and the start, the first step back
        // closes a segment one step long and the third closes one of two steps. A layer change
        // leaves two segments that meet at the same point on different layers.
        if (Found != SegmentCode || Layer != Segment.Layer) {
            if (!Append(X, Y))
                return false;
            Segment = { X, Y, X, Y, static_cast<std::int16_t>(Layer) };
            SegmentCode = Found;
        }
        Code = Found;
    }
    return false;
}
