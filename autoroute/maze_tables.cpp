// The maze router's code tables and cost tables.
#include "autoroute/maze_tables.h"

#include "services/rounding.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

// Holds the maze router's shared state and fixed code tables, and turns a set of cost parameters
// into the move, layer-direction and goal-bias tables. InitMazeTables resets all three state
// records and leaves the current costs at zero. StartMazeCostPass then installs a parameter set,
// derives the via costs and reuse bonus from it and rebuilds the tables. SetConnectionViaCost can
// afterwards adjust the via cost for one connection without a rebuild.
TMazeSearchState MazeSearch;
TMazePassState MazePass;
TMazeTables MazeTables;

// The numbering is shared by the fan table, DirectionOctant, ReverseDirection and the code lists
// in AddGoalBias: 1 to 4 are straight, 5 to 8 diagonal. Reordering the entries means changing all
// of those too.
const std::array<TMazeStep, 9> MazeSteps = { {
    { 0, 0 },
    { -1, 0 },
    { 1, 0 },
    { 0, 1 },
    { 0, -1 },
    { -1, 1 },
    { -1, -1 },
    { 1, 1 },
    { 1, -1 },
} };

const std::array<std::array<TMazeDirection, 3>, 9> MazeFanTable = { {
    { 0, 0, 0 },
    { 1, 5, 6 },
    { 2, 7, 8 },
    { 3, 5, 7 },
    { 4, 6, 8 },
    { 5, 3, 1 },
    { 6, 4, 1 },
    { 7, 3, 2 },
    { 8, 4, 2 },
} };

namespace {

// The default range 0 to -1 is empty, so a call with only a list adds nothing else.
std::bitset<256> CodeSet(std::initializer_list<int> Codes, int RangeFrom = 0, int RangeTo = -1)
{
    std::bitset<256> S;
    for (int C : Codes)
        S.set(C);
    for (int C = RangeFrom; C <= RangeTo; ++C)
        S.set(C);
    return S;
}

// Codes not set here map to 0, so direction and layer-change marks, and own-net codes such as 10
// and 52, become free cells again. Obstacle and rippable codes must survive, or the next search
// would run through them.
std::array<TCellCode, MazeCodeCount> MakeCleanUpTable()
{
    std::array<TCellCode, MazeCodeCount> T {};
    for (int C = 0; C < MazeCodeCount; ++C)
        T[C] = 0;
    for (int C : { 11, 15, 16, 17 })
        T[C] = static_cast<TCellCode>(C);
    // Codes 18 and 44 to 51 fold back to the rippable corner, 19 and 36 to 43 to plain rippable.
    T[18] = cc_RippableCorner;
    for (int C = 44; C <= 51; ++C)
        T[C] = cc_RippableCorner;
    T[19] = cc_Rippable;
    for (int C = 36; C <= 43; ++C)
        T[C] = cc_Rippable;
    return T;
}

// Direction angle in 45-degree steps, counter-clockwise from +X.
int DirectionOctant(int D)
{
    constexpr int Octant[9] = { 0, 4, 0, 2, 6, 3, 5, 1, 7 };
    return Octant[D];
}

} // namespace

const std::bitset<256> BackPointerCodes = CodeSet({ mc_Start }, 1, 8) | CodeSet({}, 20, 35);
const std::bitset<256> HaloStopFree = CodeSet({ 11, 15, 16, 17 });
const std::bitset<256> HaloStopOwnNet = CodeSet({ 15, 17 });
const std::array<TCellCode, MazeCodeCount> CleanUpTable = MakeCleanUpTable();

void InitMazeTables()
{
    MazeSearch = TMazeSearchState {};
    MazePass = TMazePassState {};
    MazeTables = TMazeTables {};
    MazeTables.SavedMazeCosts.MaxVias = 40;
    MazeTables.SavedSmoothCosts.MaxVias = 40;
}

TMazeCostParameters MazeCostsForPass(int PassId, int Repeat)
{
    TMazeCostParameters P;
    P.TowardTargetCost = -2;
    P.MaxVias = 60;
    if (PassId == rp_Smoothing && Repeat >= 1) {
        P.DiagonalCost = 10;
        P.TurnCostUnit = 50;
        P.AwayFromTargetCost = 9;
        P.OffDirectionCost = 2;
        P.OnDirectionCost = 1;
        // Rises with each repetition up to the tenth: 300 at Repeat 1, 1200 from Repeat 10 on.
        P.BaseViaCost = static_cast<std::int16_t>(200 + 100 * std::min(Repeat, 10));
        return P;
    }
    P.DiagonalCost = PassId == rp_Smoothing ? 3 : 10;
    P.TurnCostUnit = 10;
    P.AwayFromTargetCost = 8;
    P.OffDirectionCost = 10;
    P.OnDirectionCost = 0;
    P.BaseViaCost = 40;
    return P;
}

std::int16_t ReuseBonusForPass(int PassId, int Repeat, int SmoothPasses)
{
    if (PassId != rp_Smoothing || Repeat < 1)
        return -100;
    // A negative cost rewards reuse. With fewer than five smoothing passes set, the scale starts
    // further along so the last one still reaches the cap: with three passes, Repeat 1 gives -400
    // and Repeat 3 gives -600.
    return static_cast<std::int16_t>(-100 - 100 * std::min(Repeat + std::max(0, 5 - SmoothPasses), 5));
}

void StartMazeCostPass(const TMazeCostParameters& Costs)
{
    const int PassId = RouteRunState.RoutePassId, Repeat = RouteRunState.RoutePassRepeat;
    const TRouterSetup* Setup = GetRouterSetup();
    const int SmoothPasses = Setup ? Setup->SmoothPasses : 0;
    TMazeCostParameters& C = MazeTables.Costs;
    C = Costs;
    C.ViaCost = C.BaseViaCost;
    // A quarter off the base, with integer division: 40 becomes 30.
    C.PairedViaCost = static_cast<std::int16_t>(C.BaseViaCost - C.BaseViaCost / 4);
    MazePass.HuggingFactor = 7;
    MazePass.HuggingBase = 2;
    MazePass.ReuseBonus = ReuseBonusForPass(PassId, Repeat, SmoothPasses);
    // Must come last, since the build reads the costs and the reuse bonus set above.
    BuildMazeCostTables();
}

void SetConnectionViaCost(bool WideTrack, double RoutingGrid)
{
    TMazeCostParameters& C = MazeTables.Costs;
    // Starts from the base, not the current via cost, so surcharges don't pile up from one
    // connection to the next.
    std::int32_t Cost = C.BaseViaCost;
    // An off-direction cost of 10 and a grid of 100,000 add 20, turning a base of 40 into 60. The
    // test on the grid also prevents a division by zero.
    if (WideTrack && RoutingGrid > 0)
        Cost += Round(C.OffDirectionCost * 200'000.0 / RoutingGrid);
    C.ViaCost = static_cast<std::int16_t>(std::clamp<std::int32_t>(Cost, -32768, 32767));
}

// Adds to the row rather than setting it, so the caller must clear the table first. Relation 0
// favours moves to lower coordinates, 2 to higher ones, and 1 charges any move along that axis.
// Diagonals collect both axes: with costs -2 and 8, relation (0, 0) gives code 6 -4, code 5 6 and
// code 7 16.
void AddGoalBias(int XRelation, int YRelation)
{
    if (XRelation < 0 || XRelation > 2 || YRelation < 0 || YRelation > 2)
        return;
    const std::int16_t Tw = MazeTables.Costs.TowardTargetCost;
    const std::int16_t Aw = MazeTables.Costs.AwayFromTargetCost;
    auto& Row = MazeTables.GoalBias[XRelation][YRelation];
    auto Add = [&](std::initializer_list<int> Codes, std::int16_t V) {
        for (int C : Codes)
            Row[C] = static_cast<std::int16_t>(Row[C] + V);
    };
    if (XRelation == 0) {
        Add({ 1, 5, 6 }, Tw);
        Add({ 2, 7, 8 }, Aw);
    } else if (XRelation == 2) {
        Add({ 2, 7, 8 }, Tw);
        Add({ 1, 5, 6 }, Aw);
    } else {
        Add({ 1, 2, 5, 6, 7, 8 }, Aw);
    }
    if (YRelation == 0) {
        Add({ 4, 6, 8 }, Tw);
        Add({ 3, 5, 7 }, Aw);
    } else if (YRelation == 2) {
        Add({ 3, 5, 7 }, Tw);
        Add({ 4, 6, 8 }, Aw);
    } else {
        Add({ 3, 4, 5, 6, 7, 8 }, Aw);
    }
}

void BuildMazeCostTables()
{
    const int PassId = RouteRunState.RoutePassId, Repeat = RouteRunState.RoutePassRepeat;
    const TMazeCostParameters& C = MazeTables.Costs;
    const bool LateSmoothing = PassId == rp_Smoothing && Repeat >= 1;
    const int TurnUnit = C.TurnCostUnit;
    const int Half = TurnUnit / 2;
    const int Square = LateSmoothing ? 16 * TurnUnit : 2 * TurnUnit;
    const int Obtuse = LateSmoothing ? 32 * TurnUnit : 4 * TurnUnit;

    for (int I = 1; I < MazeCodeCount; ++I) {
        auto& Row = MazeTables.MoveCost[I];
        Row.fill(0);
        Row[mc_Reuse] = MazePass.ReuseBonus;
        // Going straight on is slightly cheaper, which favours long runs.
        Row[I] = static_cast<std::int16_t>(Row[I] - 2);
        for (int J = 5; J <= 8; ++J)
            Row[J] = static_cast<std::int16_t>(Row[J] + C.DiagonalCost);
        // Codes above 8 are not directions, so there is no turn to charge after them.
        if (I > 8)
            continue;
        for (int J = 1; J <= 8; ++J) {
            if (J == I)
                continue;
            int Steps = std::abs(DirectionOctant(I) - DirectionOctant(J));
            // Takes the shorter way round the circle: directions 2 and 8 are octants 0 and 7, one
            // step apart, not seven.
            Steps = std::min(Steps, 8 - Steps);
            // Two steps and a full reversal both cost Square. With a turn unit of 10, one step
            // costs 5, two or four 20 and three 40.
            const int Turn = Steps == 1 ? Half : Steps == 3 ? Obtuse : Square;
            Row[J] = static_cast<std::int16_t>(Row[J] + Turn);
        }
    }

    for (auto& Row : MazeTables.LayerDirectionCost)
        Row.fill(0);
    const std::int16_t On = C.OnDirectionCost, Off = C.OffDirectionCost;
    const std::int16_t DiagonalOff = LateSmoothing ? static_cast<std::int16_t>(Off / 2) : Off;
    for (int Dir = ld_Horizontal; Dir <= ld_NoPreference; ++Dir) {
        auto& Row = MazeTables.LayerDirectionCost[Dir];
        // ViasAllowed is read only here, so it must be set before the build. Without layer changes
        // the off-direction cost is dropped, as the route could not move to a better layer.
        if (!MazeSearch.ViasAllowed || Dir == ld_NoPreference) {
            for (int J = 1; J <= 4; ++J)
                Row[J] = static_cast<std::int16_t>(Row[J] + On);
            continue;
        }
        const std::int16_t XCost = Dir == ld_Horizontal ? On : Off;
        const std::int16_t YCost = Dir == ld_Horizontal ? Off : On;
        Row[1] = static_cast<std::int16_t>(Row[1] + XCost);
        Row[2] = static_cast<std::int16_t>(Row[2] + XCost);
        Row[3] = static_cast<std::int16_t>(Row[3] + YCost);
        Row[4] = static_cast<std::int16_t>(Row[4] + YCost);
        for (int J = 5; J <= 8; ++J)
            Row[J] = static_cast<std::int16_t>(Row[J] + DiagonalOff);
    }

    // Cleared first because AddGoalBias accumulates; otherwise the biases would grow with each
    // pass.
    for (auto& Plane : MazeTables.GoalBias)
        for (auto& Row : Plane)
            Row.fill(0);
    for (int A = 0; A <= 2; ++A)
        for (int B = 0; B <= 2; ++B)
            AddGoalBias(A, B);
}
