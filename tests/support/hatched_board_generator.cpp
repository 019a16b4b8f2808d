// The seeded generator of hatched boards.
#include "tests/support/hatched_board_generator.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/extents.h"
#include "model/factory.h"
#include "model/point_in_polygon.h"
#include "model/primitive_access.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// Builds a repeatable board of parts, vias, routed tracks and hatched copper planes from a seed.
// Build lays things down in the order the clipping depends on: component pads and vias, then
// signal lanes, then planes. Pads, vias and lane tracks are entered in KeepOuts, one index per
// layer, and lanes and planes cut their centre lines and rings against what is there, so copper
// entered too late would not be avoided. Plane copper is not entered. Clipping works in double and
// rounds to whole TCoord units at the end.
constexpr TCoord Mil = UnitsPerMil;

struct TPadSpec {
    TCoord DX, DY, XSize, YSize;
    std::int16_t Shape;
};

// Prefix starts the designator and also steers PinNet, which gives ground and supply pins to parts
// with 'U'. Smd decides both the pad layer and whether the copper blocks the bottom side.
struct TFootprint {
    std::string Pattern;
    char Prefix;
    bool Smd;
    bool Turnable; // two-pin parts stand at 0 or 90 degrees
    std::vector<TPadSpec> Pads;
};

// Pins counted counter-clockwise from pin 1 at the bottom left, two rows Row apart.
TFootprint DualRow(
    const std::string& Pattern, char Prefix, int Pins, TCoord Pitch, TCoord Row, TCoord XSize, TCoord YSize, bool Smd)
{
    TFootprint F { Pattern, Prefix, Smd, false, {} };
    const int Half = Pins / 2;
    // Centres the row on 0: DIP8 has Half = 4 and a pitch of 100 mil, so Left is -150 mil and the
    // bottom pads stand at -150, -50, 50 and 150. The top row runs back the other way, which puts
    // pin 5 above pin 4.
    const TCoord Left = -(Half - 1) * Pitch / 2;
    const std::int16_t Shape = Smd ? ShapeRectangle : ShapeRound;
    for (int I = 0; I < Half; ++I)
        F.Pads.push_back({ Left + I * Pitch, -Row / 2, XSize, YSize, I == 0 ? ShapeRectangle : Shape });
    for (int I = 0; I < Half; ++I)
        F.Pads.push_back({ -Left - I * Pitch, Row / 2, XSize, YSize, Shape });
    return F;
}

// Lays the pins in one row centred on 0, so two pins at a 400 mil pitch stand at -200 and 200.
// Two-pin parts are marked turnable and have the same shape on both pins; longer rows get a
// rectangular pin 1.
TFootprint SingleRow(const std::string& Pattern, char Prefix, int Pins, TCoord Pitch, TCoord XSize, TCoord YSize,
    std::int16_t Shape, bool Smd)
{
    TFootprint F { Pattern, Prefix, Smd, Pins == 2, {} };
    const TCoord Left = -(Pins - 1) * Pitch / 2;
    for (int I = 0; I < Pins; ++I)
        F.Pads.push_back({ Left + I * Pitch, 0, XSize, YSize, I == 0 && Pins > 2 ? ShapeRectangle : Shape });
    return F;
}

// The mix of a two-layer board: DIP, SIP, SOIC, axial, radial and chip parts, about six pads a part.
std::vector<std::pair<TFootprint, int>> FootprintMix()
{
    // The second number is a weight, not a count. Build sums the weights itself, so they may
    // change without keeping a total; as they stand they add up to 100 and read as percentages.
    return {
        { DualRow("DIP8", 'U', 8, 100 * Mil, 300 * Mil, 60 * Mil, 60 * Mil, false), 10 },
        { DualRow("DIP14", 'U', 14, 100 * Mil, 300 * Mil, 60 * Mil, 60 * Mil, false), 10 },
        { DualRow("DIP16", 'U', 16, 100 * Mil, 300 * Mil, 60 * Mil, 60 * Mil, false), 10 },
        { DualRow("SO8", 'U', 8, 50 * Mil, 210 * Mil, 24 * Mil, 70 * Mil, true), 10 },
        { DualRow("SO14", 'U', 14, 50 * Mil, 210 * Mil, 24 * Mil, 70 * Mil, true), 5 },
        { SingleRow("SIP8", 'J', 8, 100 * Mil, 60 * Mil, 60 * Mil, ShapeRound, false), 5 },
        { SingleRow("AXIAL0.4", 'R', 2, 400 * Mil, 60 * Mil, 60 * Mil, ShapeRound, false), 20 },
        { SingleRow("RAD0.1", 'C', 2, 100 * Mil, 60 * Mil, 60 * Mil, ShapeRound, false), 15 },
        { SingleRow("0805", 'C', 2, 80 * Mil, 50 * Mil, 60 * Mil, ShapeRectangle, true), 15 },
    };
}

// Copper that other nets' tracks keep clear of: a disc of radius R about (X1, Y1) for round copper,
// otherwise a box grown by R on every side (a centre line for a track). Around the box the pour keeps
// clear by a square ring, as its surround of a pad or a track has square corners.
struct TKeepOut {
    // For a box X1 must not exceed X2, nor Y1 exceed Y2, since the tests grow it outward from
    // these corners. A disc repeats its centre in both points. Net is compared by pointer, to let
    // copper of the same net through.
    double X1, Y1, X2, Y2, R;
    const TNet* Net;
    bool Round;
};

// The most that a centre line keeps clear of copper: a clearance and half a track width.
constexpr double MaxMargin = 60.0 * Mil;

// Keep-outs of one layer in square cells, so that a hatch line looks only at the copper beside it.
class TKeepOutIndex {
public:
    // Must come before the first Add: it empties the cells but leaves All and Seen as they are.
    // The extra cell takes in the far edge, so a width of 1,000 mil gives five columns and a point
    // on the right edge falls in column 4.
    void Reset(TCoord OriginX, TCoord OriginY, TCoord Width, TCoord Height)
    {
        OX = OriginX;
        OY = OriginY;
        NX = static_cast<int>(Width / Cell) + 1;
        NY = static_cast<int>(Height / Cell) + 1;
        Cells.assign(static_cast<std::size_t>(NX) * static_cast<std::size_t>(NY), {});
    }

    // Enters K under the cells of its box grown by MaxMargin, so a query can pass the bare line
    // without its margin. This holds while the margins used in clipping stay within MaxMargin; a
    // larger one could miss copper in a neighbouring cell. The number is the position in All and
    // serves later as Skip.
    void Add(const TKeepOut& K)
    {
        const int Number = static_cast<int>(All.size());
        All.push_back(K);
        Seen.push_back(0);
        const double R = K.R + MaxMargin;
        ForCells(K.X1 - R, K.Y1 - R, K.X2 + R, K.Y2 + R, [&](std::vector<int>& C) { C.push_back(Number); });
    }

    // Calls P once for a keep-out even when it lies in several visited cells: the first visit
    // marks it with this query's Stamp, which saves clearing Seen. P must not query the same
    // index, as that would move Stamp on. Copper that merely shares a cell is reported too, so
    // callers test the distance themselves.
    template <class Proc>
    void ForNear(double X1, double Y1, double X2, double Y2, Proc&& P)
    {
        ++Stamp;
        ForCells(X1, Y1, X2, Y2, [&](std::vector<int>& C) {
            for (int Number : C) {
                if (Seen[static_cast<std::size_t>(Number)] == Stamp)
                    continue;
                Seen[static_cast<std::size_t>(Number)] = Stamp;
                P(All[static_cast<std::size_t>(Number)], Number);
            }
        });
    }

private:
    template <class Proc>
    void ForCells(double X1, double Y1, double X2, double Y2, Proc&& P)
    {
        // The corners may come in either order. Boxes reaching past the board are pulled onto the
        // border cells, in Add and in queries alike, so copper outside the board is still found.
        const int CX1 = Clamp((std::min(X1, X2) - OX) / Cell, NX), CX2 = Clamp((std::max(X1, X2) - OX) / Cell, NX);
        const int CY1 = Clamp((std::min(Y1, Y2) - OY) / Cell, NY), CY2 = Clamp((std::max(Y1, Y2) - OY) / Cell, NY);
        for (int Y = CY1; Y <= CY2; ++Y)
            for (int X = CX1; X <= CX2; ++X)
                P(Cells[static_cast<std::size_t>(Y) * static_cast<std::size_t>(NX) + static_cast<std::size_t>(X)]);
    }
    static int Clamp(double C, int N) { return std::clamp(static_cast<int>(std::floor(C)), 0, N - 1); }

    static constexpr double Cell = 250.0 * Mil;
    double OX = 0, OY = 0;
    int NX = 1, NY = 1;
    std::vector<std::vector<int>> Cells;
    std::vector<TKeepOut> All;
    std::vector<unsigned> Seen;
    unsigned Stamp = 0;
};

// The open range of t over which A + t (B - A) lies within K.R + Margin of K's disc or box.
bool KeepOutRange(
    const TKeepOut& K, double Margin, double AX, double AY, double DX, double DY, double& Low, double& High)
{
    const double R = K.R + Margin;
    constexpr double Huge = std::numeric_limits<double>::infinity();
    Low = -Huge;
    High = Huge;
    if (K.Round) {
        const double EX = AX - K.X1, EY = AY - K.Y1;
        // Solves |A + t D - centre| = R for t. With the centre 50 along a line of length 100 and R
        // = 20, A = 10000, B = -10000 and C = 2100, which gives Low = 0.3 and High = 0.7.
        const double A = DX * DX + DY * DY, B = 2 * (DX * EX + DY * EY), C = EX * EX + EY * EY - R * R;
        const double Disc = B * B - 4 * A * C;
        if (A == 0 || Disc <= 0)
            return false;
        Low = (-B - std::sqrt(Disc)) / (2 * A);
        High = (-B + std::sqrt(Disc)) / (2 * A);
        return true;
    }
    // Narrows Low and High to the stretch of line between Min and Max on one axis; the box is hit
    // where the stretches of both axes overlap. A line from 0 to 100 against a grown box from 30
    // to 70 gets 0.3 to 0.7. With D = 0 the line never changes on this axis and is wholly in or
    // out.
    auto Slab = [&](double P, double D, double Min, double Max) {
        if (D == 0)
            return P > Min && P < Max;
        double U = (Min - P) / D, V = (Max - P) / D;
        if (U > V)
            std::swap(U, V);
        Low = std::max(Low, U);
        High = std::min(High, V);
        return Low < High;
    };
    return Slab(AX, DX, K.X1 - R, K.X2 + R) && Slab(AY, DY, K.Y1 - R, K.Y2 + R);
}

// The comparisons are strict, so a point exactly at the margin counts as clear, as in
// KeepOutRange.
bool InsideKeepOut(const TKeepOut& K, double Margin, double X, double Y)
{
    const double R = K.R + Margin;
    if (K.Round)
        return std::hypot(X - K.X1, Y - K.Y1) < R;
    return X > K.X1 - R && X < K.X2 + R && Y > K.Y1 - R && Y < K.Y2 + R;
}

// The angles (degrees) at which the circle about (CX, CY) of radius R meets the segment A-B.
void CircleSegmentAngles(
    double CX, double CY, double R, double AX, double AY, double BX, double BY, std::vector<double>& Angles)
{
    const double DX = BX - AX, DY = BY - AY, EX = AX - CX, EY = AY - CY;
    const double A = DX * DX + DY * DY, B = 2 * (DX * EX + DY * EY), C = EX * EX + EY * EY - R * R;
    const double Disc = B * B - 4 * A * C;
    if (A == 0 || Disc < 0)
        return;
    // Both ends of the segment count, so a circle through a shared corner can get that angle
    // twice; ClipCircle skips the empty arc between equal angles. atan2 gives -180 to 180, which
    // the caller brings into 0 to 360.
    for (const double T : { (-B - std::sqrt(Disc)) / (2 * A), (-B + std::sqrt(Disc)) / (2 * A) })
        if (T >= 0 && T <= 1)
            Angles.push_back(std::atan2(EY + T * DY, EX + T * DX) * 180 / std::numbers::pi);
}

// Holds the state of one board while Build runs, which is meant to happen once per builder.
// Choices come from the single Random engine, so adding, dropping or reordering a draw shifts the
// draws after it and changes the board made from a given seed.
class THatchedBoardBuilder {
public:
    THatchedBoardBuilder(std::uint32_t Seed, const THatchedBoardShape& Shape)
        : Random(Seed)
        , S(Shape)
    {
    }

    THatchedBoardCounts Build()
    {
        // Rounds up so that a part-filled last row has room: 10 parts in 4 columns give (10 + 3) /
        // 4 = 3 rows. Columns must not be 0.
        const int Rows = (S.Components + S.Columns - 1) / S.Columns;
        BX1 = 1'000 * Mil;
        BY1 = 1'000 * Mil;
        BX2 = BX1 + S.Columns * S.CellX + 400 * Mil;
        BY2 = BY1 + Rows * S.CellY + 400 * Mil;
        for (TKeepOutIndex& I : KeepOuts)
            I.Reset(BX1, BY1, BX2 - BX1, BY2 - BY1);
        Ground = MakeNet("GND");
        Supply = MakeNet("VCC");
        const auto Mix = FootprintMix();
        int Weights = 0;
        for (const auto& M : Mix)
            Weights += M.second;
        for (int I = 0; I < S.Components; ++I) {
            // Weighted choice: a Pick of 25 loses 10 for DIP8 and 10 for DIP14, and the 5 left
            // falls within DIP16's weight of 10. Pick never exceeds the sum of the weights, so F
            // stays inside Mix.
            int Pick = Int(1, Weights);
            std::size_t F = 0;
            while (Pick > Mix[F].second)
                Pick -= Mix[F++].second;
            const TCoord CX = BX1 + 200 * Mil + (I % S.Columns) * S.CellX + S.CellX / 2;
            const TCoord CY = BY1 + 200 * Mil + (I / S.Columns) * S.CellY + S.CellY / 2;
            PlaceComponent(I + 1, Mix[F].first, CX, CY);
        }
        BoardOutline();
        // Lanes come after the parts, whose pads create the signal nets and block the runs, and
        // before the planes, which must keep clear of the runs.
        Lanes(TopLayer);
        Lanes(BottomLayer);
        const TCoord Inset = 105 * Mil, Chamfer = 305 * Mil;
        const TCoord X1 = BX1 + Inset, Y1 = BY1 + Inset, X2 = BX2 - Inset, Y2 = BY2 - Inset;
        Plane(BottomLayer, Ground,
            { { X1 + Chamfer, Y1 }, { X2 - Chamfer, Y1 }, { X2, Y1 + Chamfer }, { X2, Y2 - Chamfer },
                { X2 - Chamfer, Y2 }, { X1 + Chamfer, Y2 }, { X1, Y2 - Chamfer }, { X1, Y1 + Chamfer } });
        // Bands across the top layer with a gap between them; every other one an L with its top right cut out.
        const TCoord Band = (X2 - X1) / std::max(S.TopPlanes, 1), Gap = 200 * Mil;
        const TCoord Bottom = OffGrid(Y1 + (Y2 - Y1) / 6), Top = OffGrid(Y2 - (Y2 - Y1) / 6);
        for (int I = 0; I < S.TopPlanes; ++I) {
            // Half the gap comes off either side of a band, which leaves about 200 mil between
            // neighbours once OffGrid has moved the edges by up to 5 mil. Planes do not see each
            // other in KeepOuts, so this gap is what separates them.
            const TCoord L = OffGrid(X1 + I * Band + Gap / 2), R = OffGrid(X1 + (I + 1) * Band - Gap / 2);
            if (I % 2 == 0) {
                Plane(TopLayer, Ground, { { L, Bottom }, { R, Bottom }, { R, Top }, { L, Top } });
            } else {
                const TCoord MX = OffGrid((L + R) / 2), MY = OffGrid((Bottom + Top) / 2);
                Plane(
                    TopLayer, Supply, { { L, Bottom }, { R, Bottom }, { R, MY }, { MX, MY }, { MX, Top }, { L, Top } });
            }
        }
        return Counts;
    }

private:
    int Int(int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(Random); }
    // Distance from foreign copper to a plane track's centre line, so that the track's edge keeps
    // the clearance: 10 mil of clearance and 20 mil tracks make 20 mil. It must stay within
    // MaxMargin.
    double PlaneMargin() const { return S.Clearance + S.TrackWidth / 2.0; }
    // On a 10 mil step and 5 mil off it, so that no hatch line of a 20 mil grid runs through a vertex.
    static TCoord OffGrid(TCoord C) { return C / (10 * Mil) * (10 * Mil) + 5 * Mil; }

    TNet* MakeNet(const std::string& Name)
    {
        TNet* N = AddNet();
        N->Name = Name;
        N->TrackWidth = 10 * Mil;
        N->ViaDiameter = 40 * Mil;
        return N;
    }

    // Pushes a node for the pad at the head of the net's doubly linked list, so the list runs from
    // the last pad joined to the first. The node copies the pad's component, so the pad is
    // inserted into its component beforehand.
    static void Join(TNet* N, TPad* P)
    {
        P->Net = N;
        TNode* Node = NewNode();
        Node->Pad = P;
        Node->Component = P->Component;
        Node->Prev = nullptr;
        Node->Next = N->NodeList;
        if (N->NodeList)
            N->NodeList->Prev = Node;
        N->NodeList = Node;
    }

    // Signal nets of two to five pins, filled from a few open at once so that neighbouring pins differ.
    TNet* SignalNet(int Pin)
    {
        // Pin picks one of the four open slots: pins 1 to 4 use slots 1, 2, 3 and 0, and pin 5
        // returns to slot 1. The binding is a reference, so the net and its count of pins still to
        // give stay in Open for the next part. A net still open when the parts run out ends with
        // fewer pins than drawn.
        auto& [Net, Left] = Open[static_cast<std::size_t>(Pin) % Open.size()];
        if (!Net || Left == 0) {
            Net = MakeNet("N" + std::to_string(Signals.size() + 1));
            Signals.push_back(Net);
            Left = Int(2, 5);
        }
        --Left;
        return Net;
    }

    // Pin is 1-based. A DIP14 gets ground on pin 7 and supply on pin 14; of two-pin parts about a
    // quarter have pin 2 on ground and a tenth have pin 1 on supply. The draws sit behind the pin
    // tests, so larger parts skip them.
    TNet* PinNet(const TFootprint& F, int Pin)
    {
        const int Pins = static_cast<int>(F.Pads.size());
        if (Pins > 2 && F.Prefix == 'U') {
            if (Pin == Pins / 2)
                return Ground;
            if (Pin == Pins)
                return Supply;
        }
        if (Pins == 2 && Pin == 2 && Int(1, 100) <= 25)
            return Ground;
        if (Pins == 2 && Pin == 1 && Int(1, 100) <= 10)
            return Supply;
        return SignalNet(Pin);
    }

    void AddKeepOut(bool Top, bool Bottom, const TKeepOut& K)
    {
        if (Top)
            KeepOuts[0].Add(K);
        if (Bottom)
            KeepOuts[1].Add(K);
    }

    // Round copper is taken as a disc of half XSize and YSize is ignored, so round pads must be as
    // wide as they are high, as those in FootprintMix are.
    void CopperKeepOut(
        TCoord X, TCoord Y, TCoord XSize, TCoord YSize, std::int16_t Shape, const TNet* Net, bool Top, bool Bottom)
    {
        if (Shape == ShapeRectangle)
            AddKeepOut(
                Top, Bottom, { X - XSize / 2.0, Y - YSize / 2.0, X + XSize / 2.0, Y + YSize / 2.0, 0, Net, false });
        else
            AddKeepOut(Top, Bottom, { double(X), double(Y), double(X), double(Y), XSize / 2.0, Net, true });
    }

    void OverlayTrack(TComponent* C, TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
    {
        TTrack T;
        CopyTrackDefaults(&T);
        T.Layer = TopOverlayLayer;
        T.X1 = X1;
        T.Y1 = Y1;
        T.X2 = X2;
        T.Y2 = Y2;
        T.Width = 8 * Mil;
        TTrack* R = NewTrack(T);
        if (C)
            InsertComponentTrack(R, C);
        else
            InsertTrack(R);
        ++Counts.OtherTracks;
    }

    TStringPrim* Text(TComponent* C, const std::string& Words, TCoord X, TCoord Y)
    {
        TStringPrim R;
        CopyStringDefaults(&R);
        R.Layer = TopOverlayLayer;
        R.X = X;
        R.Y = Y;
        R.Height = 50 * Mil;
        R.LineWidth = 8 * Mil;
        R.Text = Words;
        TStringPrim* T = NewString(R);
        T->Component = C;
        UpdateStringExtents(T);
        ++Counts.Strings;
        return T;
    }

    void PlaceComponent(int Number, const TFootprint& F, TCoord CX, TCoord CY)
    {
        const bool Turned = F.Turnable && Int(0, 1) == 1;
        std::vector<TPadSpec> Pads = F.Pads;
        // Swapping the offsets is a quarter turn because turnable parts have DY = 0: pins at
        // (-200, 0) and (200, 0) go to (0, -200) and (0, 200). The pad sizes must swap with them.
        if (Turned)
            for (TPadSpec& P : Pads) {
                std::swap(P.DX, P.DY);
                std::swap(P.XSize, P.YSize);
            }
        TCoord Left = 0, Right = 0, Low = 0, High = 0;
        for (const TPadSpec& P : Pads) {
            Left = std::min(Left, P.DX - P.XSize / 2);
            Right = std::max(Right, P.DX + P.XSize / 2);
            Low = std::min(Low, P.DY - P.YSize / 2);
            High = std::max(High, P.DY + P.YSize / 2);
        }
        // A part moves off its cell's centre by whole 25 mil steps, as far as the cell leaves room.
        const auto Jitter = [&](TCoord Room) {
            // A cell with 300 mil to spare gives 150 - 60 = 90 mil, thus 3 steps and a shift of at
            // most 75 mil. The cap is 4 steps, and a part too big for its cell stays at the
            // centre.
            const int Steps = static_cast<int>(std::clamp<TCoord>(Room / 2 - 60 * Mil, 0, 100 * Mil) / (25 * Mil));
            return Int(-Steps, Steps) * 25 * Mil;
        };
        CX += Jitter(S.CellX - (Right - Left));
        CY += Jitter(S.CellY - (High - Low));

        TComponent R;
        CopyComponentDefaults(&R);
        R.Layer = TopLayer;
        R.Pattern = F.Pattern;
        R.RefX = CX;
        R.RefY = CY;
        R.Rotation = Turned ? 90.0 : 0.0;
        R.DesignatorShown = 1;
        R.CommentShown = 0;
        TComponent* C = AddComponent(R);
        ++Counts.Components;
        C->DesignatorString = Text(C, F.Prefix + std::to_string(Number), CX + Left, CY + High + 30 * Mil);
        C->CommentString = Text(C, F.Pattern, CX + Left, CY + Low - 80 * Mil);
        for (std::size_t I = 0; I < Pads.size(); ++I) {
            const TPadSpec& Spec = Pads[I];
            TPad P;
            CopyPadDefaults(&P);
            P.Layer = F.Smd ? TopLayer : MultiLayer;
            P.X = CX + Spec.DX;
            P.Y = CY + Spec.DY;
            P.TopXSize = P.MidXSize = P.BottomXSize = Spec.XSize;
            P.TopYSize = P.MidYSize = P.BottomYSize = Spec.YSize;
            P.TopShape = P.MidShape = P.BottomShape = Spec.Shape;
            P.HoleSize = F.Smd ? 0 : 35 * Mil;
            P.Designator = std::to_string(I + 1);
            TPad* Pad = NewPad(P);
            InsertComponentPad(Pad, C);
            // Join must come before CopperKeepOut, which takes the net that Join sets; without it
            // the pad would block tracks of its own net. An Smd pad blocks the top side alone.
            Join(PinNet(F, static_cast<int>(I) + 1), Pad);
            CopperKeepOut(Pad->X, Pad->Y, Spec.XSize, Spec.YSize, Spec.Shape, Pad->Net, true, !F.Smd);
            ++Counts.Pads;
        }
        const TCoord M = 20 * Mil;
        OverlayTrack(C, CX + Left - M, CY + Low - M, CX + Right + M, CY + Low - M);
        OverlayTrack(C, CX + Right + M, CY + Low - M, CX + Right + M, CY + High + M);
        OverlayTrack(C, CX + Right + M, CY + High + M, CX + Left - M, CY + High + M);
        OverlayTrack(C, CX + Left - M, CY + High + M, CX + Left - M, CY + Low - M);
        UpdateComponentExtents(C);
        PlaceVias(C, Pads, CX, CY);
    }

    // One or two through vias in the cell beside the part, 20 mil clear of its pads and of each other: on
    // the ground or supply net now and then, otherwise on the net of one of the part's pins.
    void PlaceVias(TComponent* C, const std::vector<TPadSpec>& Pads, TCoord CX, TCoord CY)
    {
        const TCoord Diameter = 40 * Mil, Margin = 20 * Mil;
        std::vector<std::pair<TCoord, TCoord>> Placed;
        const int Wanted = Int(1, 2);
        // After 40 tries the part keeps the vias it has, which may be one or none.
        for (int Try = 0; Try < 40 && static_cast<int>(Placed.size()) < Wanted; ++Try) {
            const TCoord HalfX = S.CellX / 2 - 60 * Mil, HalfY = S.CellY / 2 - 60 * Mil;
            const TCoord X
                = CX + Int(static_cast<int>(-HalfX / (25 * Mil)), static_cast<int>(HalfX / (25 * Mil))) * 25 * Mil;
            const TCoord Y
                = CY + Int(static_cast<int>(-HalfY / (25 * Mil)), static_cast<int>(HalfY / (25 * Mil))) * 25 * Mil;
            bool Clear = true;
            for (const TPadSpec& P : Pads) {
                // Gap from the via's centre to the pad's rectangle on one axis, 0 where they
                // overlap on it. A 60 mil wide pad with the via centre 80 mil to its right gives
                // 50, which passes the 20 + 20 mil needed.
                const double GX = std::max(0.0, std::abs(double(X - CX - P.DX)) - P.XSize / 2.0);
                const double GY = std::max(0.0, std::abs(double(Y - CY - P.DY)) - P.YSize / 2.0);
                Clear = Clear && std::hypot(GX, GY) >= Diameter / 2.0 + Margin;
            }
            for (const auto& [VX, VY] : Placed)
                Clear = Clear && std::hypot(double(X - VX), double(Y - VY)) >= Diameter + Margin;
            if (!Clear)
                continue;
            TVia R;
            CopyViaDefaults(&R);
            R.X = X;
            R.Y = Y;
            R.Diameter = Diameter;
            R.HoleSize = 20 * Mil;
            R.LayerPair = 0;
            TVia* V = NewVia(R);
            const int Roll = Int(1, 100);
            TNet* Net = Roll <= 35 ? Ground : Roll <= 45 ? Supply : nullptr;
            // Takes a signal pad's net with a chance of one in three and stops at the first hit.
            // When none is taken the first pad's net is used, whatever it is, so the via still
            // gets a net.
            for (TPad* P = C->PadList; P && !Net; P = static_cast<TPad*>(P->Next))
                if (P->Net != Ground && P->Net != Supply && Int(0, 2) == 0)
                    Net = P->Net;
            V->Net = Net ? Net : C->PadList->Net;
            InsertVia(V);
            CopperKeepOut(X, Y, Diameter, Diameter, ShapeRound, V->Net, true, true);
            Placed.emplace_back(X, Y);
            ++Counts.Vias;
        }
    }

    void BoardOutline()
    {
        // The first corner is repeated so that the four sides close. These tracks are not entered
        // in KeepOuts; the planes stay inside them through their inset.
        const std::array<std::pair<TCoord, TCoord>, 5> Corners { { { BX1, BY1 }, { BX2, BY1 }, { BX2, BY2 },
            { BX1, BY2 }, { BX1, BY1 } } };
        for (std::size_t I = 1; I < Corners.size(); ++I) {
            TTrack T;
            CopyTrackDefaults(&T);
            T.Layer = KeepOutLayer;
            T.X1 = Corners[I - 1].first;
            T.Y1 = Corners[I - 1].second;
            T.X2 = Corners[I].first;
            T.Y2 = Corners[I].second;
            T.Width = 10 * Mil;
            InsertTrack(NewTrack(T));
            ++Counts.OtherTracks;
        }
    }

    // The pieces of the centre line A-B that keep Margin clear of every other net's copper (but keep-out
    // Skip) and, with Within, lie inside that plane's outline, each at least MinLength long. A cut end is
    // moved two units into its piece before rounding to whole units, so rounding never carries it back
    // into the keep-out.
    std::vector<std::array<TCoord, 4>> ClipLine(int Side, const TNet* Net, double Margin, double MinLength, double AX,
        double AY, double BX, double BY, int Skip = -1, const TPolygon* Within = nullptr)
    {
        const double DX = BX - AX, DY = BY - AY, Length = std::hypot(DX, DY);
        std::vector<std::pair<double, double>> Cuts;
        KeepOuts[static_cast<std::size_t>(Side)].ForNear(
            std::min(AX, BX), std::min(AY, BY), std::max(AX, BX), std::max(AY, BY), [&](const TKeepOut& K, int Number) {
                double Low = 0, High = 0;
                // The range is that of the endless line, so hits wholly before A or past B are
                // dropped here.
                if (K.Net != Net && Number != Skip && KeepOutRange(K, Margin, AX, AY, DX, DY, Low, High) && High > 0
                    && Low < 1)
                    Cuts.emplace_back(Low, High);
            });
        std::sort(Cuts.begin(), Cuts.end());
        struct TSpan {
            double T0;
            bool Cut0;
            double T1;
            bool Cut1;
        };
        std::vector<TSpan> Spans;
        double From = 0;
        bool FromCut = false;
        // From is the furthest point blocked so far, which merges overlapping cuts: 0.2 to 0.5 and
        // 0.4 to 0.6 leave 0 to 0.2 and 0.6 to 1. This single pass relies on the sort by Low. A
        // cut that starts before A gives no piece and just moves From.
        for (const auto& [Low, High] : Cuts) {
            if (Low > From)
                Spans.push_back({ From, FromCut, Low, true });
            if (High > From) {
                From = High;
                FromCut = true;
            }
        }
        if (From < 1)
            Spans.push_back({ From, FromCut, 1, false });
        if (Within) {
            // Split where the line crosses the outline and keep what lies inside.
            std::vector<double> Crossings;
            for (int I = 1; I <= Within->VertexCount; ++I) {
                const TVertex& A = Within->Vertices[static_cast<std::size_t>(I - 1)];
                const TVertex& B = Within->Vertices[static_cast<std::size_t>(I)];
                const double EX = double(B.X) - A.X, EY = double(B.Y) - A.Y, Cross = DX * EY - DY * EX;
                if (Cross == 0)
                    continue;
                const double T = ((A.X - AX) * EY - (A.Y - AY) * EX) / Cross;
                const double U = ((A.X - AX) * DY - (A.Y - AY) * DX) / Cross;
                if (T > 0 && T < 1 && U >= 0 && U <= 1)
                    Crossings.push_back(T);
            }
            std::sort(Crossings.begin(), Crossings.end());
            std::vector<TSpan> Inside;
            for (const TSpan& Span : Spans) {
                TSpan Part = Span;
                // Ends made by the outline are marked as not cut, so they stay on the outline and
                // get no nudge. A crossing at a vertex may be listed twice; T > Part.T0 ignores
                // the repeat.
                for (const double T : Crossings)
                    if (T > Part.T0 && T < Span.T1) {
                        Inside.push_back({ Part.T0, Part.Cut0, T, false });
                        Part = { T, false, Span.T1, Span.Cut1 };
                    }
                Inside.push_back(Part);
            }
            Spans.clear();
            for (const TSpan& Span : Inside) {
                // After the split no part crosses the outline, so its midpoint speaks for the
                // whole.
                const double M = (Span.T0 + Span.T1) / 2;
                if (IsPointInPolygonOutline(AX + M * DX, AY + M * DY, Within))
                    Spans.push_back(Span);
            }
        }
        std::vector<std::array<TCoord, 4>> Pieces;
        const double Nudge = 2.0 / Length;
        for (TSpan Span : Spans) {
            if (Span.Cut0)
                Span.T0 += Nudge;
            if (Span.Cut1)
                Span.T1 -= Nudge;
            if ((Span.T1 - Span.T0) * Length < MinLength)
                continue;
            Pieces.push_back({ static_cast<TCoord>(std::lround(AX + Span.T0 * DX)),
                static_cast<TCoord>(std::lround(AY + Span.T0 * DY)),
                static_cast<TCoord>(std::lround(AX + Span.T1 * DX)),
                static_cast<TCoord>(std::lround(AY + Span.T1 * DY)) });
        }
        return Pieces;
    }

    // The arcs of the circle about (CX, CY) of radius R that keep PlaneMargin clear of every other net's
    // copper but keep-out Skip and lie inside the plane, as start and end angles in degrees (end above
    // start, a whole circle 0 to 360), each at least a track width long.
    std::vector<std::pair<double, double>> ClipCircle(
        int Side, const TPolygon* P, double CX, double CY, double R, int Skip)
    {
        const double Margin = PlaneMargin();
        std::vector<double> Angles;
        std::vector<const TKeepOut*> Near;
        KeepOuts[static_cast<std::size_t>(Side)].ForNear(
            CX - R, CY - R, CX + R, CY + R, [&](const TKeepOut& K, int Number) {
                if (K.Net == P->Net || Number == Skip)
                    return;
                // Remembered before the crossing test: a circle wholly inside K's zone has no
                // crossings, and Kept must still reject it. The pointers into the index stay valid
                // because nothing is added to it during the clip.
                Near.push_back(&K);
                const double G = K.R + Margin;
                if (K.Round) {
                    const double D = std::hypot(K.X1 - CX, K.Y1 - CY);
                    if (D <= std::abs(R - G) || D >= R + G)
                        return;
                    const double Towards = std::atan2(K.Y1 - CY, K.X1 - CX) * 180 / std::numbers::pi;
                    // Cosine rule in the triangle of the two centres and a crossing. With R, D and
                    // G all 50 the cosine is 0.5, so the crossings lie 60 degrees either side of
                    // the direction to K. D = 0 has already returned above, so the divisor is not
                    // 0.
                    const double Half = std::acos((R * R + D * D - G * G) / (2 * R * D)) * 180 / std::numbers::pi;
                    Angles.push_back(Towards - Half);
                    Angles.push_back(Towards + Half);
                    return;
                }
                const double X1 = K.X1 - G, Y1 = K.Y1 - G, X2 = K.X2 + G, Y2 = K.Y2 + G;
                CircleSegmentAngles(CX, CY, R, X1, Y1, X2, Y1, Angles);
                CircleSegmentAngles(CX, CY, R, X2, Y1, X2, Y2, Angles);
                CircleSegmentAngles(CX, CY, R, X2, Y2, X1, Y2, Angles);
                CircleSegmentAngles(CX, CY, R, X1, Y2, X1, Y1, Angles);
            });
        // Angles found so far come from keep-outs and get 0; the resize after the outline loop
        // fills the rest with 1. The marks go by position, so Angles must not be reordered until
        // both are joined in Cuts.
        std::vector<char> FromOutline(Angles.size(), 0);
        for (int I = 1; I <= P->VertexCount; ++I) {
            const TVertex& A = P->Vertices[static_cast<std::size_t>(I - 1)];
            const TVertex& B = P->Vertices[static_cast<std::size_t>(I)];
            CircleSegmentAngles(CX, CY, R, A.X, A.Y, B.X, B.Y, Angles);
        }
        FromOutline.resize(Angles.size(), 1);
        std::vector<std::pair<double, char>> Cuts;
        // Brings the angles into 0 to 360: -30 becomes 690 and then 330. Adding 720 also covers
        // Towards - Half, which can fall well below -180.
        for (std::size_t I = 0; I < Angles.size(); ++I)
            Cuts.emplace_back(std::fmod(Angles[I] + 720.0, 360.0), FromOutline[I]);
        std::sort(Cuts.begin(), Cuts.end());
        auto Kept = [&](double Angle) {
            const double X = CX + R * std::cos(Angle * std::numbers::pi / 180),
                         Y = CY + R * std::sin(Angle * std::numbers::pi / 180);
            if (!IsPointInPolygonOutline(X, Y, P))
                return false;
            for (const TKeepOut* K : Near)
                if (InsideKeepOut(*K, Margin, X, Y))
                    return false;
            return true;
        };
        std::vector<std::pair<double, double>> Arcs;
        // A circle that crosses nothing is wholly kept or wholly dropped, so one point decides.
        if (Cuts.empty()) {
            if (Kept(0))
                Arcs.emplace_back(0.0, 360.0);
            return Arcs;
        }
        // Two units of arc length in degrees. Ends at a keep-out are drawn back by it, ends on the
        // outline are not.
        const double Nudge = 2.0 / R * 180 / std::numbers::pi;
        for (std::size_t I = 0; I < Cuts.size(); ++I) {
            const auto& [Start, StartOutline] = Cuts[I];
            // The last arc wraps round to the first cut: cuts at 30 and 300 give arcs from 30 to
            // 300 and from 300 to 390. An end past 360 is left to the caller.
            double End = I + 1 < Cuts.size() ? Cuts[I + 1].first : Cuts[0].first + 360.0;
            const bool EndOutline = Cuts[(I + 1) % Cuts.size()].second;
            double From = Start;
            // Nothing changes between neighbouring cuts, so the arc's middle decides for the
            // whole; equal cuts give an empty arc.
            if (End - From <= 0 || !Kept((From + End) / 2))
                continue;
            if (!StartOutline)
                From += Nudge;
            if (!EndOutline)
                End -= Nudge;
            if ((End - From) * std::numbers::pi / 180 * R >= S.TrackWidth)
                Arcs.emplace_back(From, End);
        }
        return Arcs;
    }

    // The square or round ring about every other net's copper that comes near the plane, at the distance
    // the hatch keeps: the copper edge the pour leaves around an obstacle, cut where it leaves the plane or
    // runs into the keep-out of other copper.
    void Surrounds(TPolygon* P, int Side)
    {
        const double M = PlaneMargin();
        // Copied out first because ClipLine and ClipCircle query the same index, which would upset
        // Stamp during this walk. Sorting by number then makes the new copper follow the order in
        // which the obstacles were entered, not the cell layout.
        std::vector<std::pair<TKeepOut, int>> Around;
        KeepOuts[static_cast<std::size_t>(Side)].ForNear(
            P->X1, P->Y1, P->X2, P->Y2, [&](const TKeepOut& K, int Number) {
                if (K.Net != P->Net)
                    Around.emplace_back(K, Number);
            });
        std::sort(Around.begin(), Around.end(), [](const auto& A, const auto& B) { return A.second < B.second; });
        for (const auto& [K, Number] : Around) {
            const double G = K.R + M;
            if (K.Round) {
                // K is skipped by number, as the ring runs along the very edge of its own zone and
                // rounding could otherwise cut it.
                for (const auto& [Start, End] : ClipCircle(Side, P, K.X1, K.Y1, G, Number)) {
                    TArc R;
                    CopyArcDefaults(&R);
                    R.Layer = P->Layer;
                    R.CenterX = static_cast<TCoord>(std::lround(K.X1));
                    R.CenterY = static_cast<TCoord>(std::lround(K.Y1));
                    R.Radius = static_cast<TCoord>(std::lround(G));
                    // A whole circle is written as 0 to 360, since fmod would turn its end into 0.
                    // A wrapped arc from 300 to 390 becomes 300 to 30.
                    const bool Whole = End - Start >= 360.0;
                    R.StartAngle = Whole ? 0.0 : std::fmod(Start, 360.0);
                    R.EndAngle = Whole ? 360.0 : std::fmod(End, 360.0);
                    R.Width = P->TrackWidth;
                    TArc* A = NewArc(R);
                    A->Net = P->Net;
                    A->Polygon = P;
                    UpdateArcEndPoints(A);
                    InsertArc(A);
                    ++Counts.SurroundArcs;
                }
                continue;
            }
            const double X1 = K.X1 - G, Y1 = K.Y1 - G, X2 = K.X2 + G, Y2 = K.Y2 + G;
            const std::array<std::array<double, 4>, 4> Sides { { { X1, Y1, X1, Y2 }, { X1, Y2, X2, Y2 },
                { X2, Y2, X2, Y1 }, { X2, Y1, X1, Y1 } } };
            for (const auto& E : Sides)
                for (const auto& Piece : ClipLine(Side, P->Net, M, S.TrackWidth, E[0], E[1], E[2], E[3], Number, P))
                    PlaneTrack(P, Piece, Counts.SurroundTracks);
        }
    }

    // Signal tracks on lanes LanePitch apart, horizontal on the top layer and vertical on the bottom: runs
    // of 400 to 1,600 mil on a random signal net with gaps between them, broken where they would come
    // within RouteClearance of another net's pad or via. Lanes of one layer are parallel, so they meet
    // only the planes.
    void Lanes(TLayer Layer)
    {
        // A pitch of 0 would never advance the lane loop, and the pick of a net below needs at
        // least one signal net.
        if (S.LanePitch <= 0 || Signals.empty())
            return;
        const bool Rows = Layer == TopLayer;
        const int Side = Rows ? 0 : 1;
        const TCoord Edge = 300 * Mil;
        const TCoord From = (Rows ? BY1 : BX1) + Edge, To = (Rows ? BY2 : BX2) - Edge;
        const TCoord Start = (Rows ? BX1 : BY1) + Edge, End = (Rows ? BX2 : BY2) - Edge;
        const double Margin = S.RouteClearance + S.RouteWidth / 2.0;
        // New runs are held back until the layer is finished, so that runs are clipped against
        // pads and vias and not against each other.
        std::vector<TKeepOut> Made;
        for (TCoord Lane = From; Lane <= To; Lane += S.LanePitch) {
            for (TCoord At = Start + Int(0, 8) * 100 * Mil; At < End;) {
                const TCoord Run = Int(2, 8) * 200 * Mil, Stop = std::min(End, At + Run);
                TNet* Net = Signals[static_cast<std::size_t>(Int(0, static_cast<int>(Signals.size()) - 1))];
                const auto Pieces = Rows ? ClipLine(Side, Net, Margin, 100 * Mil, At, Lane, Stop, Lane)
                                         : ClipLine(Side, Net, Margin, 100 * Mil, Lane, At, Lane, Stop);
                for (const auto& E : Pieces) {
                    TTrack R;
                    CopyTrackDefaults(&R);
                    R.Layer = Layer;
                    R.X1 = E[0];
                    R.Y1 = E[1];
                    R.X2 = E[2];
                    R.Y2 = E[3];
                    R.Width = S.RouteWidth;
                    TTrack* T = NewTrack(R);
                    T->Net = Net;
                    T->PlacedMark = 1;
                    InsertTrack(T);
                    // Runs go towards rising coordinates, so their ends are already in the order
                    // that a box needs.
                    Made.push_back(
                        { double(T->X1), double(T->Y1), double(T->X2), double(T->Y2), S.RouteWidth / 2.0, Net, false });
                    ++Counts.RouteTracks;
                }
                // The gap makes LaneFill the percentage of the lane taken: a run of 800 mil at 80
                // leaves 800 * 20 / 80 = 200 mil. The divisor is held at 1 or more, so a fill of 0
                // does not divide by zero.
                At = Stop + Run * (100 - S.LaneFill) / std::max(S.LaneFill, 1);
            }
        }
        for (const TKeepOut& K : Made)
            KeepOuts[static_cast<std::size_t>(Side)].Add(K);
    }

    // Makes one plane track from E and adds it to Count, the tally the caller chose. A track that
    // InsertTrack refuses belongs to no list, so it is freed here and not counted.
    void PlaneTrack(TPolygon* P, const std::array<TCoord, 4>& E, int& Count)
    {
        TTrack R;
        CopyTrackDefaults(&R);
        R.Layer = P->Layer;
        R.X1 = E[0];
        R.Y1 = E[1];
        R.X2 = E[2];
        R.Y2 = E[3];
        R.Width = P->TrackWidth;
        TTrack* T = NewTrack(R);
        if (!T)
            return;
        T->Net = P->Net;
        T->Polygon = P;
        T->PlacedMark = 0;
        if (InsertTrack(T))
            ++Count;
        else
            FreeTrack(T);
    }

    // Hatch lines on the grid strictly between the outline's extremes, from each crossing of the outline to
    // the next (a crossing counts where an edge spans [low, high) of the line's coordinate), then clipped.
    void Hatch(TPolygon* P, int Side, bool Rows)
    {
        const TCoord Grid = P->GridSize;
        const TCoord Min = Rows ? P->Y1 : P->X1, Max = Rows ? P->Y2 : P->X2;
        std::vector<double> Crossings;
        // Starts at the first grid line strictly above Min: on a 20 mil grid both 1,100 and 1,105
        // mil start at 1,120. GridSize must be above 0.
        for (TCoord Line = (Min / Grid + 1) * Grid; Line < Max; Line += Grid) {
            Crossings.clear();
            for (int I = 1; I <= P->VertexCount; ++I) {
                const TVertex& A = P->Vertices[static_cast<std::size_t>(I - 1)];
                const TVertex& B = P->Vertices[static_cast<std::size_t>(I)];
                const double AL = Rows ? A.Y : A.X, BL = Rows ? B.Y : B.X, AO = Rows ? A.X : A.Y, BO = Rows ? B.X : B.Y;
                // Taking the low end and not the high one counts a vertex on the line once where
                // the outline passes through it, and twice or not at all at a tip, so crossings
                // come in pairs. An edge along the line never matches, which keeps BL - AL from
                // being 0.
                if (std::min(AL, BL) <= Line && Line < std::max(AL, BL))
                    Crossings.push_back(std::round(AO + (Line - AL) * (BO - AO) / (BL - AL)));
            }
            std::sort(Crossings.begin(), Crossings.end());
            // The inside lies between the first and second crossing, the third and fourth, and so
            // on, so ClipLine needs no Within here.
            for (std::size_t K = 0; K + 1 < Crossings.size(); K += 2) {
                const double L = static_cast<double>(Line);
                const auto Pieces = Rows
                    ? ClipLine(Side, P->Net, PlaneMargin(), S.TrackWidth, Crossings[K], L, Crossings[K + 1], L)
                    : ClipLine(Side, P->Net, PlaneMargin(), S.TrackWidth, L, Crossings[K], L, Crossings[K + 1]);
                for (const auto& E : Pieces)
                    PlaneTrack(P, E, Counts.HatchTracks);
            }
        }
    }

    void Plane(TLayer Layer, TNet* Net, const std::vector<std::pair<TCoord, TCoord>>& Outline)
    {
        TPolygon* P = nullptr;
        AllocPolygonRecord(P);
        P->Layer = Layer;
        P->Net = Net;
        P->RemoveDeadCopper = 1;
        P->PourOverSameNet = 1;
        P->HatchHorizontal = 1;
        P->HatchVertical = 1;
        P->GridSize = S.GridSize;
        P->TrackWidth = S.TrackWidth;
        P->VertexCount = static_cast<std::int16_t>(Outline.size());
        for (std::size_t I = 0; I <= Outline.size(); ++I)
            P->Vertices[I] = { Outline[I % Outline.size()].first, Outline[I % Outline.size()].second };
        // Surrounds and Hatch read the polygon's box, so it must be brought up to date once the
        // vertices are in.
        UpdatePolygonExtents(P);
        InsertPolygon(P);
        ++Counts.Polygons;
        const int Side = Layer == TopLayer ? 0 : 1;
        // The pour commits the outline first, then the horizontal and the vertical hatch.
        for (int I = 1; I <= P->VertexCount; ++I) {
            const TVertex& A = P->Vertices[static_cast<std::size_t>(I - 1)];
            const TVertex& B = P->Vertices[static_cast<std::size_t>(I)];
            for (const auto& E : ClipLine(Side, Net, PlaneMargin(), S.TrackWidth, A.X, A.Y, B.X, B.Y))
                PlaneTrack(P, E, Counts.OutlineTracks);
        }
        if (S.Surrounds)
            Surrounds(P, Side);
        Hatch(P, Side, true);
        Hatch(P, Side, false);
    }

    std::mt19937 Random;
    THatchedBoardShape S;
    THatchedBoardCounts Counts;
    TCoord BX1 = 0, BY1 = 0, BX2 = 0, BY2 = 0;
    TNet* Ground = nullptr;
    TNet* Supply = nullptr;
    // A net and the number of pins it can still take. The slots start empty, so SignalNet opens a
    // net at the first use of a slot.
    std::array<std::pair<TNet*, int>, 4> Open {};
    std::vector<TNet*> Signals;
    std::array<TKeepOutIndex, 2> KeepOuts; // top, bottom
};

} // namespace

// The builder and its keep-outs end with this call, while the records it made stay. The same seed
// and shape repeat the draws, though uniform_int_distribution may yield other numbers under
// another standard library.
THatchedBoardCounts GenerateHatchedBoard(std::uint32_t Seed, const THatchedBoardShape& Shape)
{
    return THatchedBoardBuilder(Seed, Shape).Build();
}
