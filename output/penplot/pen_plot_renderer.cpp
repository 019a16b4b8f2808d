// The pen-plot procedures.
#include "output/penplot/pen_plot_renderer.h"

#include "graphics/pad_outlines.h"
#include "model/board.h"
#include "model/connection_ends.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/primitive_access.h"
#include "model/settings_records.h"
#include "model/units.h"
#include "output/penplot/pen_strokes.h"
#include "output/penplot/plotter_commands.h"
#include "output/print/print_progress.h"
#include "output/statistics/special_strings.h"
#include "output/walk/drill_legend.h"
#include "output/walk/plot_walk.h"
#include "services/rounding.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr TCoord Mil = UnitsPerMil;

// CurrentPen, the scales and the shift must be set through SelectPlotPen, SetPlotScales and
// SetPlotShift before primitives are drawn, because the mapping and the pen filter read them.
// Apart from PenPlotConnection, which has no pen filter, a drawing procedure tests the pen first,
// then counts and shows the primitive, then maps local copies of its coordinates, so the board
// record keeps its own values.
int CurrentPen = 1;
double XScale = 1.0, YScale = 1.0;
TCoord ShiftX = 0, ShiftY = 0;

struct THole {
    TCoord X, Y;
};
// Positions are kept in board coordinates, so a lookup has to happen before PlotPoint maps the
// point being tested.
std::vector<THole> Holes;
// Tells a table that was built and came out empty from one that is not built; IsHoleAt answers
// false while this is false.
bool HolesBuilt = false;

const TPrintPlotOptions& Options()
{
    return *GetPrintPlotOptions();
}

// 0 Final, 1 Draft, 2 Hidden; final plots always draw the final form. Modes: 1 fills .. 6 arcs.
int ModeOf(int Kind)
{
    return CompositeMode ? Options().PlotModes[static_cast<std::size_t>(Kind)] : 0;
}
constexpr int ModeFills = 1, ModeTracks = 2, ModePads = 3, ModeVias = 4, ModeStrings = 5, ModeArcs = 6;

std::uint8_t PenMark(const TRecordLinks* R)
{
    // An Index of 0x0305 gives pen 5 here; the 3 in its high byte is read by IsPadOnCurrentPen
    // alone.
    return static_cast<std::uint8_t>(static_cast<std::uint16_t>(R->Index) & 0xFF);
}

// Skips a hole that lies within 5 units of a stored one on both axes, so a pad and a via at the
// same spot take one entry. The differences are taken in 64 bits so that coordinates far apart
// cannot overflow.
void AddHole(TCoord X, TCoord Y)
{
    for (const THole& H : Holes)
        if (std::abs(std::int64_t(H.X) - X) <= 5 && std::abs(std::int64_t(H.Y) - Y) <= 5)
            return;
    Holes.push_back({ X, Y });
}

TCoord Scaled(TCoord L)
{
    PlotLength(L);
    return L;
}

// Drill drawings: the symbol of the hole's row, as text or as a pen path.
void DrillSymbol(const TPad* P, TCoord X, TCoord Y)
{
    if (P->HoleSize <= 0)
        return;
    const int Row = HoleSymbolIndex(P->HoleSize);
    const TArtworkOptions& Art = *GetArtworkOptions();
    const TCoord Size = Art.DrillSymbolSize;
    const auto Text = [&](const std::string& T) {
        const TCoord Shift = static_cast<TCoord>((std::int64_t(Size) * static_cast<std::int64_t>(T.size())) / 20'000);
        const TCoord TX = PlotMirrorActive ? X + Shift : X - Shift;
        StrokeStringFinal(T, TX, Y - Size / 20'000, 2 * Size, 6 * Mil, 0, PlotMirrorActive, 10'000);
    };
    if (Art.DrillSymbolKind == 1) {
        std::string Number = FormatCoord(HoleSizeTable[static_cast<std::size_t>(Row)].HoleSize);
        // Trailing letters, such as a unit suffix, are cut off so that the number stands alone.
        while (!Number.empty() && std::isalpha(static_cast<unsigned char>(Number.back())))
            Number.pop_back();
        Text(Number);
        return;
    }
    if (Art.DrillSymbolKind == 2) {
        // Rows count from 1, so row 1 gives 'A' and row 3 gives 'C'.
        Text(std::string(1, static_cast<char>(64 + Row)));
        return;
    }
    // The division drops the remainder, so the symbol grows in steps of 50'000 units of Size. A
    // Size of 500'000 gives U = 10, K = 200'000 and Hf = 100'000, and 520'000 gives the same
    // symbol.
    const TCoord U = Size / 50'000, K = 20'000 * U, Hf = 10'000 * U;
    // Offsets are relative to the centre. The first point is reached with the pen up and the
    // others are drawn to, so a closed figure has to repeat its first point at the end.
    const auto Path = [&](TCoord CX, TCoord CY, std::initializer_list<std::pair<TCoord, TCoord>> Points) {
        bool First = true;
        for (const auto& [DX, DY] : Points) {
            if (First)
                PenMoveTo(CX + DX, CY + DY);
            else
                PenLineTo(CX + DX, CY + DY);
            First = false;
        }
    };
    const auto Symbol = [&](int N, TCoord CX, TCoord CY) {
        switch (N) {
        case 1:
            Path(CX, CY, { { -K, -K }, { -K, K }, { K, K }, { K, -K }, { -K, -K } });
            break;
        case 2:
            StrokeCircle(CX, CY, K);
            break;
        case 3:
            Path(CX, CY, { { 0, -K }, { -K, K }, { K, K }, { 0, -K } });
            break;
        case 4:
            Path(CX, CY,
                { { 0, -K }, { Hf, -Hf }, { K, -Hf }, { Hf, 0 }, { K, Hf }, { Hf, Hf }, { 0, K }, { -Hf, Hf },
                    { -K, Hf }, { -Hf, 0 }, { -K, -Hf }, { -Hf, -Hf }, { 0, -K } });
            break;
        case 5:
            Path(CX, CY,
                { { -K, -K }, { -Hf, 0 }, { -K, K }, { 0, Hf }, { K, K }, { Hf, 0 }, { K, -K }, { 0, -Hf },
                    { -K, -K } });
            break;
        case 6:
            Path(CX, CY,
                { { -Hf, -Hf }, { -Hf, -K }, { Hf, -K }, { Hf, -Hf }, { K, -Hf }, { K, Hf }, { Hf, Hf }, { Hf, K },
                    { -Hf, K }, { -Hf, Hf }, { -K, Hf }, { -K, -Hf }, { -Hf, -Hf } });
            break;
        case 7:
            Path(CX, CY,
                { { -K, -K }, { -Hf, -K }, { 0, -Hf }, { Hf, -K }, { K, -K }, { K, -Hf }, { Hf, 0 }, { K, Hf },
                    { K, K }, { Hf, K }, { 0, Hf }, { -Hf, K }, { -K, K }, { -K, Hf }, { -Hf, 0 }, { -K, -Hf },
                    { -K, -K } });
            break;
        default:
            Path(CX, CY, { { -K, 0 }, { 0, K }, { K, 0 }, { 0, -K }, { -K, 0 } });
            break;
        }
    };
    if (Row >= 1 && Row <= 8) {
        Symbol(Row, X, Y);
    } else {
        // Rows 9 to 16 reuse symbols 1 to 8, drawn twice with the centres 5 mil off either way on
        // both axes: row 11 is symbol 3 doubled. A row outside 1 to 16 gets symbol 8 doubled, the
        // same mark as row 16.
        const int Inner = (Row >= 9 && Row <= 16) ? Row - 8 : 8;
        Symbol(Inner, X - 5 * Mil, Y - 5 * Mil);
        Symbol(Inner, X + 5 * Mil, Y + 5 * Mil);
    }
}

// Two 5 mil strokes cross at the hole's centre, each as long as the hole is wide. A hole size of 0
// or 1 halves to 0 and draws nothing.
void GuideCross(const TPad* P, TCoord X, TCoord Y)
{
    const TCoord S = P->HoleSize / 2;
    if (S <= 0)
        return;
    FillTrack(X - S, Y, X + S, Y, 5 * Mil);
    FillTrack(X, Y - S, X, Y + S, 5 * Mil);
}

void Relief(const TPad* P, TLayer L, TCoord X, TCoord Y)
{
    // Radius of the middle of the gap ring: a 60 mil pad with a 10 mil gap gives 35 mil, and the
    // arcs below take the gap as their width, so they cover 30 to 40 mil from the centre.
    TCoord R = (GetPadXSizeOnLayer(P, L) + P->ReliefGap) / 2;
    if (R == 0)
        R = Mil;
    const TCoord HW = (P->ReliefGap + P->ReliefWidth) / 2;
    TCoord G = P->ReliefGap;
    PlotLength(R);
    PlotLength(G);
    const TReliefOutline Ring = ReliefRingAcross(R, HW, P->ReliefEntries, THalfGapRounding::Nearest);
    for (const TReliefArc& Arc : Ring.RingArcs())
        FillArc(X, Y, Arc.Start, Arc.End, R, G);
}

// A rectangle at any angle: rings of its four edges, stepping inward, then its centre line.
void RotatedRectangleFill(const TPad* P, TLayer L, TCoord XSize, TCoord YSize)
{
    // The corner functions need a pad, so a scratch one carries the position and rotation while
    // its size shrinks ring by ring. Top, middle and bottom get equal shapes and sizes, so the
    // layer asked for makes no difference to the ring.
    TPad Work;
    CopyPadDefaults(&Work);
    Work.X = P->X;
    Work.Y = P->Y;
    Work.Rotation = P->Rotation;
    Work.Layer = L;
    Work.TopShape = Work.MidShape = Work.BottomShape = ShapeRectangle;
    const TCoord H = GetPenHalfWidth();
    TCoord SX = XSize - H, SY = YSize - H;
    // Rings close in by H less 2 mil; a pen of 4 mil or less would not close in at all, so it steps
    // by its pen step.
    const TCoord Step = H - 2 * Mil > 0 ? H - 2 * Mil : GetPenStep();
    const auto Corner = [&](int N, TCoord& X, TCoord& Y) {
        switch (N) {
        case 1:
            X = GetPadCorner1X(&Work, L, 0), Y = GetPadCorner1Y(&Work, L, 0);
            break;
        case 2:
            X = GetPadCorner2X(&Work, L, 0), Y = GetPadCorner2Y(&Work, L, 0);
            break;
        case 3:
            X = GetPadCorner3X(&Work, L, 0), Y = GetPadCorner3Y(&Work, L, 0);
            break;
        default:
            X = GetPadCorner4X(&Work, L, 0), Y = GetPadCorner4Y(&Work, L, 0);
            break;
        }
        // Corners are worked out in board coordinates and mapped last, so mirroring, scale and
        // shift act on the turned rectangle.
        PlotPoint(X, Y);
    };
    const auto Sizes = [&](TCoord X, TCoord Y) {
        Work.TopXSize = Work.MidXSize = Work.BottomXSize = X;
        Work.TopYSize = Work.MidYSize = Work.BottomYSize = Y;
    };
    while (SX > 0 && SY > 0) {
        Sizes(SX, SY);
        // Slot 0 is unused so that the index equals the corner number; N % 4 + 1 then leads from
        // corner 4 back to corner 1.
        TCoord X[5], Y[5];
        for (int N = 1; N <= 4; ++N)
            Corner(N, X[N], Y[N]);
        // With a width of 1, a pen at least 1 unit wide draws each edge as a single stroke.
        for (int N = 1; N <= 4; ++N)
            FillTrack(X[N], Y[N], X[N % 4 + 1], Y[N % 4 + 1], 1);
        SX -= Step;
        SY -= Step;
    }
    Sizes(SX, SY);
    // At least one side has now reached zero or less. If the other is still two half-widths long,
    // the short one is set to 1, so the line between the opposite corners 1 and 3 runs along the
    // long axis. A 60 by 30 mil pad and a 10 mil pen start at 55 by 25, close in by 3, and leave
    // 28 by -2, which becomes a 28 mil centre line.
    if (SX >= 2 * H)
        Sizes(SX, 1);
    else if (SY >= 2 * H)
        Sizes(1, SY);
    TCoord X1 = 0, Y1 = 0, X3 = 0, Y3 = 0;
    Corner(1, X1, Y1);
    Corner(3, X3, Y3);
    FillTrack(X1, Y1, X3, Y3, 1);
    LiftPen();
}

// Maps the centre once, then picks the drawing by plot and shape. Drill symbols, guide crosses and
// reliefs belong to final plots and return early; what remains is drawn as a rectangle, round or
// octagon, and any other shape draws nothing.
void DrawPad(const TPad* P, TLayer L, int Mode)
{
    const TCoord XSize = GetPadXSizeOnLayer(P, L), YSize = GetPadYSizeOnLayer(P, L);
    const std::int16_t Shape = GetPadShapeOnLayer(P, L);
    if (XSize <= 0 || YSize <= 0)
        return;
    const double Rot = P->Rotation;
    // Quarter turns are compared exactly. They need no rotation maths, since swapping the two half
    // sizes below has the same effect; any other angle takes the general branches.
    const bool Straight = Rot == 0 || Rot == 180 || Rot == 90 || Rot == 270;
    const bool Turned = Rot == 90 || Rot == 270;
    TCoord CX = P->X, CY = P->Y;
    PlotPoint(CX, CY);
    if (!CompositeMode) {
        if (CurrentPlotCode >= pc_DrillDrawing && CurrentPlotCode <= pc_LastDrillDrawing) {
            DrillSymbol(P, CX, CY);
            return;
        }
        if (CurrentPlotCode >= pc_DrillGuide && CurrentPlotCode <= pc_LastDrillGuide) {
            GuideCross(P, CX, CY);
            return;
        }
        if (Shape == ShapeRelief) {
            Relief(P, L, CX, CY);
            return;
        }
    }
    if (Mode == 2)
        return;
    const bool Draft = Mode == 1;
    TCoord HX = (Turned ? YSize : XSize) / 2, HY = (Turned ? XSize : YSize) / 2;
    PlotLength(HX);
    PlotLength(HY);
    TCoord R = 0;
    // The hole left open is at most 10 mil in radius: a 28 mil hole counts as 20 and gives 10, a
    // 12 mil hole gives 6. R stays 0 in draft mode or with Show Holes off, and the fill procedures
    // take 0 as no hole.
    if (Options().PlotShowHoles && !Draft)
        R = Scaled(std::min<TCoord>(20 * Mil, P->HoleSize) / 2);
    if (Shape == ShapeRectangle) {
        if (Straight) {
            if (Draft)
                OutlineRect(CX - HX, CY - HY, CX + HX, CY + HY);
            else
                FillRectAbout(CX, CY, HX, HY, R);
        } else if (Draft) {
            TCoord X[5], Y[5];
            X[1] = GetPadCorner1X(P, L, 0), Y[1] = GetPadCorner1Y(P, L, 0);
            X[2] = GetPadCorner2X(P, L, 0), Y[2] = GetPadCorner2Y(P, L, 0);
            X[3] = GetPadCorner3X(P, L, 0), Y[3] = GetPadCorner3Y(P, L, 0);
            X[4] = GetPadCorner4X(P, L, 0), Y[4] = GetPadCorner4Y(P, L, 0);
            for (int N = 1; N <= 4; ++N)
                PlotPoint(X[N], Y[N]);
            for (int N = 1; N <= 4; ++N)
                StrokeSegment(X[N], Y[N], X[N % 4 + 1], Y[N % 4 + 1]);
        } else {
            RotatedRectangleFill(P, L, XSize, YSize);
        }
    } else if (Shape == ShapeRound) {
        if (Straight) {
            if (Draft)
                OutlineOval(CX, CY, HX, HY);
            else
                FillOval(CX, CY, HX, HY, R);
        } else {
            // At an odd angle a round pad is drawn as a track along its long axis. Final plots
            // rebuild the pad from defaults with the size for this layer, while composite plots
            // use a plain copy.
            TPad Work = *P;
            if (!CompositeMode) {
                CopyPadDefaults(&Work);
                Work.X = P->X;
                Work.Y = P->Y;
                Work.Rotation = P->Rotation;
                Work.TopXSize = Work.MidXSize = Work.BottomXSize = XSize;
                Work.TopYSize = Work.MidYSize = Work.BottomYSize = YSize;
                Work.TopShape = Work.MidShape = Work.BottomShape = ShapeRound;
            }
            TCoord X1 = GetPadAxisStartX(&Work, L), Y1 = GetPadAxisStartY(&Work, L);
            TCoord X2 = GetPadAxisEndX(&Work, L), Y2 = GetPadAxisEndY(&Work, L);
            PlotPoint(X1, Y1);
            PlotPoint(X2, Y2);
            TCoord Width = Scaled(GetPadAxisWidth(&Work, L));
            // An even width halves without a remainder, so both sides of the axis get the same
            // amount.
            if (!CompositeMode)
                Width -= Width % 2;
            if (Draft)
                OutlineTrack(X1, Y1, X2, Y2, Width);
            else
                FillTrack(X1, Y1, X2, Y2, Width);
        }
    } else if (Shape == ShapeOctagon) {
        // For quarter turns HX and HY are already swapped, so passing the angle on as well would
        // turn the pad twice.
        const double Angle = Straight ? 0 : Rot;
        if (Draft)
            OutlineOctagon(CX, CY, HX, HY, Angle);
        else
            FillOctagon(CX, CY, HX, HY, R, Angle);
    }
}

} // namespace

// Also sets the half-width and step that the stroke procedures derive from the pen, so it has to
// run before anything is drawn with pen N.
void SelectPlotPen(int N)
{
    // Pens is indexed from 1 to 8; the clamp protects this lookup alone, while CurrentPen and the
    // plotter get N as given.
    const TPlotPen& Pen = Options().Pens[static_cast<std::size_t>(std::clamp(N, 1, 8))];
    SetPlotterPenWidth(Pen.PenWidth);
    CurrentPen = N;
    SelectPlotterPen(N);
    SetPenVelocity(Pen.PenSpeed);
}

int GetCurrentPlotPen()
{
    return CurrentPen;
}

void SetPlotScales(double X, double Y)
{
    XScale = X;
    YScale = Y;
}

void SetPlotShift(TCoord DX, TCoord DY)
{
    ShiftX = DX;
    ShiftY = DY;
}

// Maps a board point to plot space in place: mirror about the right board extent, then scale, then
// shift. With an extent of 5000, X = 1000, a scale of 2 and a shift of 100, the mirrored result is
// 4000 * 2 + 100 = 8100. Call it once per point, as a second call would map the mapped value
// again.
void PlotPoint(TCoord& X, TCoord& Y)
{
    const double Source = PlotMirrorActive ? double(GetBoardExtentX2()) - X : double(X);
    X = Round(Source * XScale) + ShiftX;
    Y = Round(double(Y) * YScale) + ShiftY;
}

// Lengths take the X scale even when they are measured along Y, and get no shift or mirroring.
void PlotLength(TCoord& L)
{
    L = Round(double(L) * XScale);
}

bool IsOnCurrentPen(const TRecordLinks* Prim)
{
    const std::uint8_t Mark = PenMark(Prim);
    // Mark 0 is drawn in every pen's pass. NoPenMark, 255, equals none of the pens 1 to 8 and so
    // keeps a primitive off the plot.
    return Mark == 0 || Mark == CurrentPen;
}

bool IsPadOnCurrentPen(const TPad* Pad)
{
    // Plot codes 23 to 26 give K = 1 to 4, and 3 * K - 2 then asks for a plane connection of 1, 4,
    // 7 or 10. A multilayer pad that matches on a final plot is filtered by the high byte of its
    // Index instead of the low one.
    const int K = CurrentPlotCode - 22;
    const bool ReliefPass
        = !CompositeMode && Pad->Layer == MultiLayer && K >= 1 && K <= 4 && Pad->PlaneConnection == 3 * K - 2;
    if (!ReliefPass)
        return IsOnCurrentPen(Pad);
    const std::uint8_t Mark = static_cast<std::uint8_t>((static_cast<std::uint16_t>(Pad->Index) >> 8) & 0xFF);
    return Mark == 0 || Mark == CurrentPen;
}

// Rebuilds the table from free pads, free vias and the pads and vias inside components. Pads
// without a hole are left out; vias go in whatever their hole size.
void BuildHoleTable()
{
    Holes.clear();
    HolesBuilt = true;
    ForEachPad([](TPad* P) {
        if (P->HoleSize > 0)
            AddHole(P->X, P->Y);
    });
    ForEachVia([](TVia* V) { AddHole(V->X, V->Y); });
    ForEachComponent([](TComponent* C) {
        ForEachPadInList(
            [](TPad* P) {
                if (P->HoleSize > 0)
                    AddHole(P->X, P->Y);
            },
            C->PadList);
        ForEachViaInList([](TVia* V) { AddHole(V->X, V->Y); }, C->ViaList);
    });
}

void FreeHoleTable()
{
    Holes.clear();
    // clear keeps the capacity, so shrink_to_fit asks for the memory back.
    Holes.shrink_to_fit();
    HolesBuilt = false;
}

// Expects board coordinates and accepts the same 5 unit tolerance as AddHole. It answers false
// when Show Holes is off or the table has not been built.
bool IsHoleAt(TCoord X, TCoord Y)
{
    if (!Options().PlotShowHoles || !HolesBuilt)
        return false;
    for (const THole& H : Holes)
        if (std::abs(std::int64_t(H.X) - X) <= 5 && std::abs(std::int64_t(H.Y) - Y) <= 5)
            return true;
    return false;
}

void PenPlotString(TStringPrim* S)
{
    if (!IsOnCurrentPen(S))
        return;
    // Counting comes before the hidden test, so hidden strings are counted and shown as well.
    CountPrintedString();
    ShowPlottedString(S);
    const int Mode = ModeOf(ModeStrings);
    if (Mode == 2)
        return;
    TCoord X = S->X, Y = S->Y, Height = S->Height;
    PlotPoint(X, Y);
    PlotLength(Height);
    bool Mirrored = S->Mirrored != 0;
    double Rotation = S->Rotation;
    if (PlotMirrorActive) {
        // Mirroring the sheet turns a mirrored string back into a readable one, and reverses the
        // sense of rotation, so 90 and 270 change places.
        Mirrored = !Mirrored;
        if (Rotation == 90)
            Rotation = 270;
        else if (Rotation == 270)
            Rotation = 90;
    }
    std::string Text = CompositeMode ? ExpandSpecialStringForLayer(S->Text, S->Layer)
                                     : ExpandSpecialStringForPlot(S->Text, CurrentPlotCode);
    // The cut comes after expansion, so the 80 characters are those of the text actually drawn.
    Text = Text.substr(0, 80);
    if (Mode == 1)
        StrokeStringDraft(Text, X, Y, Height, S->LineWidth, Rotation, Mirrored, S->Font);
    else
        StrokeStringFinal(Text, X, Y, Height, S->LineWidth, Rotation, Mirrored, S->Font);
    LiftPen();
}

void PenPlotFill(TFill* F)
{
    if (!IsOnCurrentPen(F))
        return;
    CountPrintedFill();
    ShowPlottedFill(F);
    const int Mode = ModeOf(ModeFills);
    if (Mode == 2)
        return;
    TCoord X1 = F->X1, Y1 = F->Y1, X2 = F->X2, Y2 = F->Y2;
    PlotPoint(X1, Y1);
    // Mirroring can leave X1 greater than X2; both rectangle procedures sort the corners
    // themselves.
    PlotPoint(X2, Y2);
    if (Mode == 1)
        OutlineRect(X1, Y1, X2, Y2);
    else
        FillRect(X1, Y1, X2, Y2, 0);
    LiftPen();
}

void PenPlotArc(TArc* A)
{
    if (!IsOnCurrentPen(A))
        return;
    CountPrintedArc();
    ShowPlottedArc(A);
    const int Mode = ModeOf(ModeArcs);
    if (Mode == 2)
        return;
    TCoord CX = A->CenterX, CY = A->CenterY, Width = A->Width, Radius = A->Radius;
    PlotPoint(CX, CY);
    PlotLength(Width);
    PlotLength(Radius);
    double Start = A->StartAngle, End = A->EndAngle;
    if (PlotMirrorActive) {
        // Reflects an angle about the vertical axis and keeps it within 0 to 360: 30 becomes 150,
        // and 270 stays 270. Reflection also reverses the direction of travel, so start and end
        // swap: an arc from 0 to 90 becomes 90 to 180.
        const auto Mirror = [](double Angle) { return Angle <= 180 ? 180 - Angle : 540 - Angle; };
        const double S = Mirror(End), E = Mirror(Start);
        Start = S;
        End = E;
    }
    if (Mode == 1)
        OutlineArc(CX, CY, Start, End, Radius, Width);
    else
        FillArc(CX, CY, Start, End, Radius, Width);
    LiftPen();
}

void PenPlotTrack(TTrack* T)
{
    if (!IsOnCurrentPen(T))
        return;
    CountPrintedTrack();
    ShowPlottedTrack(T);
    const int Mode = ModeOf(ModeTracks);
    if (Mode == 2)
        return;
    TCoord X1 = T->X1, Y1 = T->Y1, X2 = T->X2, Y2 = T->Y2;
    const bool Horizontal = Y1 == Y2, Vertical = X1 == X2;
    // Puts the lower end first on a vertical track and the left end first otherwise. The pull
    // below relies on this, since it is added at the first end and subtracted at the second to
    // move both inward.
    if ((Vertical && !Horizontal) ? Y1 > Y2 : X1 > X2) {
        std::swap(X1, X2);
        std::swap(Y1, Y2);
    }
    // Ends that sit on a hole are pulled back 10 mil so the track stops short of the centre. This
    // works on horizontal, vertical and 45 degree tracks; a diagonal moves 10 mil on each axis,
    // with Y negative when it falls to the right. Other slopes keep their full length. It must
    // precede PlotPoint because the hole table holds board coordinates.
    if (Options().PlotShowHoles) {
        const TCoord Pull = 10 * Mil;
        const std::int64_t DX = std::int64_t(X2) - X1, DY = std::int64_t(Y2) - Y1;
        TCoord SX = 0, SY = 0;
        bool Shorten = true;
        if (Horizontal && !Vertical) {
            SX = Pull;
        } else if (Vertical && !Horizontal) {
            SY = Pull;
        } else if (DY == DX) {
            SX = SY = Pull;
        } else if (DY == -DX) {
            SX = Pull;
            SY = -Pull;
        } else {
            Shorten = false;
        }
        if (Shorten) {
            const bool AtFirst = IsHoleAt(X1, Y1), AtSecond = IsHoleAt(X2, Y2);
            if (AtFirst) {
                X1 += SX;
                Y1 += SY;
            }
            if (AtSecond) {
                X2 -= SX;
                Y2 -= SY;
            }
        }
    }
    PlotPoint(X1, Y1);
    PlotPoint(X2, Y2);
    TCoord Width = T->Width;
    PlotLength(Width);
    Width -= Width % 2;
    if (Mode == 1)
        OutlineTrack(X1, Y1, X2, Y2, Width);
    else
        FillTrack(X1, Y1, X2, Y2, Width);
    LiftPen();
}

void PenPlotConnection(TConnection* C)
{
    // The order matters: the null test guards the others, and LoadConnectionEnds comes last
    // because it fills the shared ConnectionEnds read below.
    if (!C || IsConnectionRouted(C) || !IsConnectionShown(C) || !LoadConnectionEnds(C))
        return;
    TCoord X1 = ConnectionEnds.X1, Y1 = ConnectionEnds.Y1, X2 = ConnectionEnds.X2, Y2 = ConnectionEnds.Y2;
    PlotPoint(X1, Y1);
    PlotPoint(X2, Y2);
    FillTrack(X1, Y1, X2, Y2, Mil);
    LiftPen();
}

void PenPlotPad(TPad* P)
{
    if (!IsPadOnCurrentPen(P))
        return;
    CountPrintedPad();
    ShowPlottedPad(P);
    if (IsPadVirtual(P))
        return;
    TLayer L = CurrentPlotLayer();
    // In a composite pass over the multilayer, a pad that belongs to a layer from top to bottom is
    // drawn with the size and shape of its own layer.
    if (CompositeMode && L == MultiLayer && P->Layer >= TopLayer && P->Layer <= BottomLayer)
        L = P->Layer;
    DrawPad(P, L, ModeOf(ModePads));
    LiftPen();
}

// Draws the via as a temporary round multilayer pad of the same diameter on each layer, so
// PenPlotPad handles drill symbols, guides and hole openings for it too.
void PenPlotVia(TVia* V)
{
    TPad P;
    CopyPadDefaults(&P);
    // Carries the pen mark over, which the filters here and in PenPlotPad read.
    P.Index = V->Index;
    P.X = V->X;
    P.Y = V->Y;
    P.TopXSize = P.TopYSize = P.MidXSize = P.MidYSize = P.BottomXSize = P.BottomYSize = V->Diameter;
    P.HoleSize = V->HoleSize;
    P.TopShape = P.MidShape = P.BottomShape = ShapeRound;
    P.Layer = MultiLayer;
    P.Net = nullptr;
    P.Designator.clear();
    // No relief pass matches a connection of 0, so the via is filtered by the low byte of its
    // Index.
    P.PlaneConnection = 0;
    P.SolderMaskExpansion = V->SolderMaskExpansion;
    P.PlaneClearance = V->PlaneClearance;
    if (!IsOnCurrentPen(&P))
        return;
    CountPrintedVia();
    ShowPlottedVia(V);
    TPrintPlotOptions& O = *GetPrintPlotOptions();
    const std::uint8_t SavedPadMode = O.PlotModes[ModePads];
    // PenPlotPad reads the pad mode from the shared options, so the via mode is lent to that slot
    // for the call and the pad mode is put back afterwards. Without the restore, later pads would
    // be drawn in the via mode.
    O.PlotModes[ModePads] = O.PlotModes[ModeVias];
    PenPlotPad(&P);
    O.PlotModes[ModePads] = SavedPadMode;
}
