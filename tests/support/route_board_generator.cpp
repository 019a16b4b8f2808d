// The seeded generator of boards for the router.
#include "tests/support/board_generator.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/extents.h"
#include "model/factory.h"
#include "model/settings_records.h"
#include "model/units.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// Fills the board with a grid of two-row footprints and joins their pads into nets, with the
// choices drawn from a seed. Footprints come first, then buses between neighbours in a row, then
// nets over the pads the buses left free, and last the router's layer directions and the board's
// extents. The pad's Net pointer links the steps: Join sets it, and the search for free pads
// passes over pads that have one. The random draws come from one engine in a fixed order, so a
// draw added or moved changes what is drawn after it.
constexpr double FootprintPitchMil = 800;
// At most 8 pins a row fit the footprint pitch: pin 8 stands 700 mil above pin 1, and a ninth, at
// 800, would land on pin 1 of the footprint above.
constexpr double PadPitchMil = 100;
constexpr double RowSpanMil = 300;

// Null when NewPad gives no pad; the caller stores the null too, so that index K still means the
// same pin in both rows.
TPad* MakePad(TComponent* C, int Number, TCoord X, TCoord Y, bool Smd)
{
    TPad R;
    CopyPadDefaults(&R);
    R.Designator = std::to_string(Number);
    R.X = X, R.Y = Y;
    const TCoord Size = MilToUnits(60);
    R.TopXSize = R.TopYSize = R.MidXSize = R.MidYSize = R.BottomXSize = R.BottomYSize = Size;
    R.Layer = Smd ? TopLayer : MultiLayer;
    R.HoleSize = Smd ? 0 : MilToUnits(30);
    R.PlaneConnection = 0;
    TPad* P = NewPad(R);
    if (P)
        InsertComponentPad(P, C);
    return P;
}

// Pad must not be null and must have no net yet, as its Net is overwritten.
TNode* Join(TNet* Net, TPad* Pad)
{
    Pad->Net = Net;
    TNode* N = AddNodeToList(Net->NodeList);
    N->Component = Pad->Component;
    N->Pad = Pad;
    return N;
}

TConnection* Connect(TNet* Net, TNode* A, TNode* B)
{
    TConnection* C = AddConnectionToList(Net->ConnectionList);
    C->Node1 = A;
    C->Node2 = B;
    C->Flags = 0;
    return C;
}

} // namespace

void GenerateRouteBoard(std::uint32_t Seed, const TRouteBoardShape& Shape)
{
    std::mt19937 Random(Seed);
    const auto Int = [&](int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(Random); };
    // Each footprint's pads: its left row (pins 1 .. n, bottom to top) and its right row (n + 1 .. 2n).
    std::vector<std::vector<TPad*>> Left, Right;
    for (int Row = 0; Row < Shape.Rows; ++Row)
        for (int Column = 0; Column < Shape.Columns; ++Column) {
            const TCoord X0 = MilToUnits(1000 + Column * FootprintPitchMil);
            const TCoord Y0 = MilToUnits(1000 + Row * FootprintPitchMil);
            TComponent R;
            CopyComponentDefaults(&R);
            R.Pattern = "DIP" + std::to_string(2 * Shape.PinsPerRow);
            R.RefX = X0, R.RefY = Y0;
            TComponent* C = AddComponent(R);
            if (!C)
                continue;
            TStringPrim S;
            CopyStringDefaults(&S);
            S.Text = "U" + std::to_string(Row * Shape.Columns + Column + 1);
            S.Layer = TopOverlayLayer;
            S.X = S.X1 = S.X2 = X0, S.Y = S.Y1 = S.Y2 = Y0 - MilToUnits(100);
            C->DesignatorString = NewString(S);
            S.Text = "IC";
            C->CommentString = NewString(S);
            C->DesignatorString->Component = C->CommentString->Component = C;
            // One draw for the whole footprint, so its pads are all of one kind; 0 percent gives
            // no surface footprints and 100 gives nothing else.
            const bool Smd = Int(1, 100) <= Shape.SmdPercent;
            std::vector<TPad*> L, Rt;
            for (int K = 0; K < Shape.PinsPerRow; ++K) {
                const TCoord Y = Y0 + MilToUnits(K * PadPitchMil);
                L.push_back(MakePad(C, K + 1, X0, Y, Smd));
                Rt.push_back(MakePad(C, Shape.PinsPerRow + K + 1, X0 + MilToUnits(RowSpanMil), Y, Smd));
            }
            UpdateComponentExtents(C);
            Left.push_back(L);
            Right.push_back(Rt);
        }
    // Buses first, between a footprint's right row and the left row of its neighbour on the right.
    std::vector<std::size_t> Pairs;
    // The last column has no neighbour on its right: 2 rows of 4 columns give the pairs 0, 1, 2,
    // 4, 5, 6.
    for (int Row = 0; Row < Shape.Rows; ++Row)
        for (int Column = 0; Column + 1 < Shape.Columns; ++Column)
            Pairs.push_back(static_cast<std::size_t>(Row * Shape.Columns + Column));
    // Taking shuffled pairs from the front gives each bus a pair of its own, so no pad is asked
    // for by two buses.
    std::shuffle(Pairs.begin(), Pairs.end(), Random);
    for (int B = 0; B < Shape.Buses && B < static_cast<int>(Pairs.size()); ++B) {
        const std::size_t From = Pairs[static_cast<std::size_t>(B)];
        if (From + 1 >= Left.size())
            continue;
        for (int K = 0; K < std::min(Shape.BusWidth, Shape.PinsPerRow); ++K) {
            TPad* A = Right[From][static_cast<std::size_t>(K)];
            TPad* Z = Left[From + 1][static_cast<std::size_t>(K)];
            if (!A || !Z)
                continue;
            TNet* N = AddNet();
            N->Name = "B" + std::to_string(B + 1) + "_" + std::to_string(K + 1);
            Connect(N, Join(N, A), Join(N, Z));
        }
    }
    std::vector<TPad*> Free;
    for (const auto* Rows : { &Left, &Right })
        for (const std::vector<TPad*>& Pads : *Rows)
            for (TPad* P : Pads)
                if (P && !P->Net)
                    Free.push_back(P);
    // A net needs two pads, so fewer nets than asked for are made when the free pads run out.
    for (int I = 0; I < Shape.Nets && Free.size() >= 2; ++I) {
        TNet* N = AddNet();
        N->Name = "N" + std::to_string(I + 1);
        // With 3 pads free, a draw of 5 gives a net of 3 pins.
        const int Pins = std::min<int>(Int(2, 5), static_cast<int>(Free.size()));
        TNode* Previous = nullptr;
        for (int K = 0; K < Pins; ++K) {
            const std::size_t Pick = static_cast<std::size_t>(Int(0, static_cast<int>(Free.size()) - 1));
            TPad* P = Free[Pick];
            Free.erase(Free.begin() + static_cast<std::ptrdiff_t>(Pick));
            TNode* Node = Join(N, P);
            // The pins are chained in the order picked: 4 pins give 3 connections.
            if (Previous)
                Connect(N, Previous, Node);
            Previous = Node;
        }
    }
    TRouterSetup& Router = *GetRouterSetup();
    // Clears directions set earlier; otherwise layers 2 and 3 could keep theirs on a two-layer
    // board.
    Router.LayerDirection = {};
    // 1 horizontal, 2 vertical.
    Router.LayerDirection[TopLayer] = 1;
    Router.LayerDirection[BottomLayer] = 2;
    if (Shape.Layers >= 4) {
        Router.LayerDirection[2] = 1;
        Router.LayerDirection[3] = 2;
    }
    UpdateBoardExtents();
}
