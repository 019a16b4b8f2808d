// The print procedures.
#include "output/print/print_primitives.h"

#include "graphics/pad_outlines.h"
#include "graphics/stroke_font.h"
#include "model/connection_ends.h"
#include "model/factory.h"
#include "model/primitive_access.h"
#include "model/settings_records.h"
#include "model/units.h"
#include "output/print/print_drawing.h"
#include "output/print/print_progress.h"
#include "output/statistics/special_strings.h"
#include "output/walk/drill_legend.h"
#include "output/walk/plot_walk.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

// Turns board primitives into page drawing calls, in layer colours for composite prints and in
// black for final artwork. Strings, fills, arcs, tracks, pads and vias are counted and reported
// first, then dropped if hidden or off the page, and only then is a pen or brush selected and the
// shape drawn. CompositeMode chooses between the two looks, and in composite prints the options
// record gives each kind its Final, Draft or Hidden mode. Vias are drawn through PrintPad as
// temporary pads, and on drill plots pads become symbols or crosses. The drawing calls take no
// colour, so the selection has to come before them.
constexpr std::uint8_t FinalMode = 0, DraftMode = 1, HiddenMode = 2;
constexpr int DrillSymbolSlot = DrillDrawingLayer;
// Indexes of the composite modes in the options record.
constexpr int FillModeIndex = 1, TrackModeIndex = 2, PadModeIndex = 3, ViaModeIndex = 4, StringModeIndex = 5,
              ArcModeIndex = 6;

// Without an options record everything counts as Final, so a composite print still draws in full.
// Index is not checked and must be one of the constants above.
std::uint8_t ModeOf(int Index)
{
    const TPrintPlotOptions* P = GetPrintPlotOptions();
    return P ? P->PlotModes[static_cast<std::size_t>(Index)] : FinalMode;
}

bool ShowHoles()
{
    const TPrintPlotOptions* P = GetPrintPlotOptions();
    return P && P->PrintShowHoles;
}

TCoord Mil(double M)
{
    return MilToUnits(M);
}

bool IsDrillDrawingCode(int Code)
{
    return Code >= pc_DrillDrawing && Code <= pc_LastDrillDrawing;
}

bool IsDrillGuideCode(int Code)
{
    return Code >= pc_DrillGuide && Code <= pc_LastDrillGuide;
}

// Rotations are doubles, so quarter turns are matched with a small tolerance instead of exactly.
bool Near(double A, double B)
{
    return std::abs(A - B) < 1e-9;
}

// The composite Final forms, shared by final artwork (steps after the drill plots).
void DrawPadForm(TPad* P, int L, TCoord XS, TCoord YS, int Shape, bool Draft)
{
    // An octagon is passed with its rotation and its unswapped sizes at any angle, because
    // DrawOctagon takes the angle itself.
    if (Shape == ShapeOctagon) {
        DrawPadShape(P->X, P->Y, ShapeOctagon, XS, YS, P->HoleSize, P->Rotation);
        return;
    }
    // A relief takes its diameter from XS alone; YS and the rotation play no part.
    if (Shape == ShapeRelief) {
        DrawReliefPad(P->X, P->Y, XS, P->ReliefGap, P->ReliefWidth, P->ReliefEntries);
        return;
    }
    const double R = P->Rotation;
    // A half turn leaves these shapes looking the same, so 0 and 180 share the unrotated form.
    if (Near(R, 0) || Near(R, 180)) {
        DrawPadShape(P->X, P->Y, Shape, XS, YS, P->HoleSize, 0);
        return;
    }
    // A quarter turn is drawn by swapping the sizes: a pad 60 wide and 100 high at 90 degrees goes
    // out as 100 by 60 at angle 0.
    if (Near(R, 90) || Near(R, 270)) {
        DrawPadShape(P->X, P->Y, Shape, YS, XS, P->HoleSize, 0);
        return;
    }
    // At other angles the sides no longer follow the page axes, so the rectangle is drawn from its
    // four corners on layer L and XS and YS are not used.
    if (Shape == ShapeRectangle) {
        const TCoord X1 = GetPadCorner1X(P, L, 0), Y1 = GetPadCorner1Y(P, L, 0);
        const TCoord X2 = GetPadCorner2X(P, L, 0), Y2 = GetPadCorner2Y(P, L, 0);
        const TCoord X3 = GetPadCorner3X(P, L, 0), Y3 = GetPadCorner3Y(P, L, 0);
        const TCoord X4 = GetPadCorner4X(P, L, 0), Y4 = GetPadCorner4Y(P, L, 0);
        // Draft is needed only for these angled forms, which have separate outline calls. The
        // upright forms above become outlines or solid shapes through the pen or brush the caller
        // selected.
        if (Draft)
            DrawQuadOutline(X1, Y1, X2, Y2, X3, Y3, X4, Y4);
        else
            FillPrintQuad(X1, Y1, X2, Y2, X3, Y3, X4, Y4);
    } else if (Shape == ShapeRound) {
        // A round pad at an odd angle is drawn as a thick line along its axis, with the width the
        // pad has on layer L.
        const TCoord X1 = GetPadAxisStartX(P, L), Y1 = GetPadAxisStartY(P, L);
        const TCoord X2 = GetPadAxisEndX(P, L), Y2 = GetPadAxisEndY(P, L);
        const TCoord W = GetPadAxisWidth(P, L);
        if (Draft)
            DrawTrackOutline(X1, Y1, X2, Y2, W);
        else
            DrawPrintLine(X1, Y1, X2, Y2, W);
    }
}

// Outline points of the eight drill symbols, in symbol units, Y upwards.
struct TSymbolPoint {
    int X, Y;
};
// Entry 1 is empty because PrintDrillSymbol draws that symbol as an ellipse. The other outlines
// repeat their first point at the end, since the pen only draws from point to point and would
// leave the figure open. Coordinates stay within -2 to 2, so a symbol is four units across.
const std::vector<TSymbolPoint> SymbolOutlines[8] = {
    { { -2, -2 }, { -2, 2 }, { 2, 2 }, { 2, -2 }, { -2, -2 } },
    {},
    { { 0, -2 }, { -2, 2 }, { 2, 2 }, { 0, -2 } },
    { { 0, -2 }, { 1, -1 }, { 2, -1 }, { 1, 0 }, { 2, 1 }, { 1, 1 }, { 0, 2 }, { -1, 1 }, { -2, 1 }, { -1, 0 },
        { -2, -1 }, { -1, -1 }, { 0, -2 } },
    { { -2, -2 }, { -1, 0 }, { -2, 2 }, { 0, 1 }, { 2, 2 }, { 1, 0 }, { 2, -2 }, { 0, -1 }, { -2, -2 } },
    { { -1, -1 }, { -1, -2 }, { 1, -2 }, { 1, -1 }, { 2, -1 }, { 2, 1 }, { 1, 1 }, { 1, 2 }, { -1, 2 }, { -1, 1 },
        { -2, 1 }, { -2, -1 }, { -1, -1 } },
    { { -2, -2 }, { -1, -2 }, { 0, -1 }, { 1, -2 }, { 2, -2 }, { 2, -1 }, { 1, 0 }, { 2, 1 }, { 2, 2 }, { 1, 2 },
        { 0, 1 }, { -1, 2 }, { -2, 2 }, { -2, 1 }, { -1, 0 }, { -2, -1 }, { -2, -2 } },
    { { -2, 0 }, { 0, 2 }, { 2, 0 }, { 0, -2 }, { -2, 0 } },
};

} // namespace

// Mirroring reverses the direction of travel, which is why the ends change places: 0 to 90 flips
// to 180 and 90 and comes back as 90 to 180. The split at 180 keeps angles from 0 to 360 within
// that range, so 200 gives 340 and not -20.
void MirrorPrintArcAngles(double& Start, double& End)
{
    auto Flip = [](double A) { return A <= 180 ? 180 - A : 540 - A; };
    const double S = Flip(Start), E = Flip(End);
    Start = E;
    End = S;
}

// Counting comes before the hidden and page tests, so a string that is then skipped still counts
// and still gives the user a chance to abort. The mode matters only in composite prints; final
// artwork ignores it.
void PrintString(TStringPrim* S)
{
    CountPrintedString();
    ShowPlottedString(S);
    const bool Composite = CompositeMode;
    const std::uint8_t Mode = ModeOf(StringModeIndex);
    if (Composite && Mode == HiddenMode)
        return;
    if (!RectOnPage(S->X1, S->Y1, S->X2, S->Y2))
        return;
    const bool Mirrored = S->Mirrored != 0;
    if (Composite) {
        // In a composite print special strings are expanded for the string's own layer; final
        // artwork below expands them for the plot being made.
        SelectLayerPen(S->Layer);
        const std::string Text = ExpandSpecialStringForLayer(S->Text, S->Layer);
        if (Mode == DraftMode)
            DrawStrokeTextHairline(Text, S->X, S->Y, S->Height, S->LineWidth, S->Rotation, Mirrored, S->Font);
        else
            DrawStrokeText(Text, S->X, S->Y, S->Height, S->LineWidth, S->Rotation, Mirrored, S->Font);
        return;
    }
    SelectBlackPen();
    DrawStrokeText(ExpandSpecialStringForPlot(S->Text, CurrentPlotCode), S->X, S->Y, S->Height, S->LineWidth,
        S->Rotation, Mirrored, S->Font);
}

void PrintFill(TFill* F)
{
    CountPrintedFill();
    ShowPlottedFill(F);
    if (CompositeMode) {
        const std::uint8_t Mode = ModeOf(FillModeIndex);
        if (Mode == HiddenMode)
            return;
        // The same rectangle call serves both looks: with a 1 mil pen selected it gives an
        // outline, with a brush a solid area.
        if (Mode == DraftMode)
            SelectLayerPenWidth(F->Layer, Mil(1));
        else
            SelectLayerBrush(F->Layer);
    } else {
        SelectBlackBrush();
    }
    DrawRectangleOnPage(F->X1, F->Y1, F->X2, F->Y2);
}

void PrintArc(TArc* A)
{
    CountPrintedArc();
    ShowPlottedArc(A);
    const std::uint8_t Mode = ModeOf(ArcModeIndex);
    if (CompositeMode && Mode == HiddenMode)
        return;
    // The angles are copied so that mirroring changes only what is drawn, not the arc on the
    // board.
    double Start = A->StartAngle, End = A->EndAngle;
    if (PlotMirrorActive)
        MirrorPrintArcAngles(Start, End);
    // Half the width is added to reach the outer edge: radius 100 and width 10 give 105. The page
    // test uses the box of the full circle, so an arc may pass it although its own part lies off
    // the page.
    const TCoord Reach = A->Radius + A->Width / 2;
    if (IsAreaOffPage(A->CenterX, A->CenterY, Reach, Reach))
        return;
    if (CompositeMode) {
        SelectLayerPen(A->Layer);
        if (Mode == DraftMode)
            DrawArcOutline(A->CenterX, A->CenterY, Start, End, A->Radius, A->Width);
        else
            DrawPrintArc(A->CenterX, A->CenterY, Start, End, A->Radius, A->Width);
        return;
    }
    SelectBlackPen();
    DrawPrintArc(A->CenterX, A->CenterY, Start, End, A->Radius, A->Width);
}

void PrintTrack(TTrack* T)
{
    CountPrintedTrack();
    ShowPlottedTrack(T);
    const std::uint8_t Mode = ModeOf(TrackModeIndex);
    if (CompositeMode && Mode == HiddenMode)
        return;
    if (!SegmentOnPage(T->X1, T->Y1, T->X2, T->Y2, T->Width))
        return;
    // Integer division brings an odd width down to the next even one, so 7 becomes 6 and both
    // sides of the centre line get equal halves.
    const TCoord W = (T->Width / 2) * 2;
    if (CompositeMode) {
        SelectLayerPen(T->Layer);
        if (Mode == DraftMode)
            DrawTrackOutline(T->X1, T->Y1, T->X2, T->Y2, W);
        else
            DrawPrintLine(T->X1, T->Y1, T->X2, T->Y2, W);
        return;
    }
    SelectBlackPen();
    DrawPrintLine(T->X1, T->Y1, T->X2, T->Y2, W);
}

// Draws a ratsnest line for a connection that exists, is not routed, is shown and has ends that
// can be loaded. The null test must stay first, and LoadConnectionEnds must succeed before the
// shared ConnectionEnds record is read.
void PrintConnection(TConnection* C)
{
    if (!C || IsConnectionRouted(C) || !IsConnectionShown(C) || !LoadConnectionEnds(C))
        return;
    // This refers to the shared record and is not a copy, so the ends have to be used before
    // another connection is loaded.
    const TConnectionEnds& E = ConnectionEnds;
    if (!SegmentOnPage(E.X1, E.Y1, E.X2, E.Y2, 0))
        return;
    SelectLayerPen(RatsnestSlot);
    DrawPrintLine(E.X1, E.Y1, E.X2, E.Y2, Mil(1));
}

void PrintPad(TPad* P)
{
    CountPrintedPad();
    ShowPlottedPad(P);
    if (IsPadVirtual(P))
        return;
    // Size and shape come from the layer being plotted, while the composite colour further down
    // comes from the pad's own layer.
    const int L = CurrentPlotLayer();
    const TCoord XS = GetPadXSizeOnLayer(P, L), YS = GetPadYSizeOnLayer(P, L);
    const int Shape = GetPadShapeOnLayer(P, L);
    // A pad without size on this layer is left out. The test also comes before the drill forms, so
    // such a pad gets no symbol or cross either.
    if (XS <= 0 || YS <= 0)
        return;
    if (CompositeMode) {
        const std::uint8_t Mode = ModeOf(PadModeIndex);
        if (Mode == HiddenMode)
            return;
        if (Mode == DraftMode)
            SelectLayerPenWidth(P->Layer, Mil(1));
        else
            SelectLayerBrush(P->Layer);
        DrawPadForm(P, L, XS, YS, Shape, Mode == DraftMode);
        return;
    }
    SelectBlackBrush();
    // On drill drawings and drill guides the mark for the hole replaces the pad shape, hence the
    // returns before DrawPadForm.
    if (IsDrillDrawingCode(CurrentPlotCode)) {
        PrintHoleSymbol(P->X, P->Y, P->HoleSize);
        return;
    }
    if (IsDrillGuideCode(CurrentPlotCode)) {
        // The cross takes the length of one arm, so a hole of 40 gives arms of 20 and a cross as
        // wide as the hole.
        PrintDrillGuideCross(P->X, P->Y, P->HoleSize / 2);
        return;
    }
    DrawPadForm(P, L, XS, YS, Shape, false);
}

// Builds a round pad from the via and prints it with PrintPad, so vias follow the same layer,
// drill and hole rules as pads. The pad lives only for this call.
void PrintVia(TVia* V)
{
    CountPrintedVia();
    ShowPlottedVia(V);
    TPad Pad;
    // The defaults come first, filling the fields that are not set below; a later call would
    // overwrite the via's values.
    CopyPadDefaults(&Pad);
    Pad.X = V->X;
    Pad.Y = V->Y;
    Pad.HoleSize = V->HoleSize;
    // Top, middle and bottom get the same shape and diameter, so the via looks alike whichever of
    // them the plotted layer uses.
    Pad.TopShape = Pad.MidShape = Pad.BottomShape = ShapeRound;
    Pad.TopXSize = Pad.TopYSize = Pad.MidXSize = Pad.MidYSize = Pad.BottomXSize = Pad.BottomYSize = V->Diameter;
    Pad.PlaneConnection = 0;
    Pad.SolderMaskExpansion = V->SolderMaskExpansion;
    Pad.PlaneClearance = V->PlaneClearance;
    Pad.Layer = MultiLayer;
    Pad.Net = nullptr;
    Pad.Designator.clear();
    Pad.Rotation = 0;
    Pad.Next = Pad.Prev = nullptr;
    TPrintPlotOptions* O = GetPrintPlotOptions();
    // Without a record pads and vias are both Final, so there is no mode to exchange.
    if (!O) {
        PrintPad(&Pad);
        return;
    }
    const std::uint8_t PadMode = O->PlotModes[PadModeIndex];
    // PrintPad and DrawPadShape read the pad mode, so the via mode is put in its place for this
    // one call. It must be restored afterwards, or the following pads would print in the via mode.
    O->PlotModes[PadModeIndex] = O->PlotModes[ViaModeIndex];
    PrintPad(&Pad);
    O->PlotModes[PadModeIndex] = PadMode;
}

void DrawPadShape(TCoord X, TCoord Y, int Shape, TCoord XSize, TCoord YSize, TCoord HoleSize, double Angle)
{
    const bool Holes = ShowHoles();
    // The hole mark is limited to 20 mil: a 32 mil hole is shown as 20, a 12 mil hole as 12. Zero
    // means that no mark is drawn.
    const TCoord D = Holes ? std::min(HoleSize, Mil(20)) : 0;
    const TCoord HX = XSize / 2, HY = YSize / 2;
    // The page test needs board coordinates, so it must run before ToPagePosition changes X and Y
    // in place.
    if (IsAreaOffPage(X, Y, HX, HY))
        return;
    ToPagePosition(X, Y);
    // A shape other than these three draws nothing and leaves before the hole step.
    if (Shape == ShapeRectangle)
        DrawRectangleAround(X, Y, HX, HY);
    else if (Shape == ShapeRound)
        DrawRoundShape(X, Y, HX, HY);
    else if (Shape == ShapeOctagon)
        DrawOctagon(X, Y, HX, HY, Angle);
    else
        return;
    // While PrintVia is running this slot holds the via mode, so the test is right for vias too. A
    // Draft pad is only an outline and gets no hole mark.
    const bool Draft = CompositeMode && ModeOf(PadModeIndex) == DraftMode;
    // The hole goes on last, as the pad would otherwise cover it. It changes the selected brush,
    // so the next filled primitive has to select its own.
    if (Holes && !Draft && D > 0) {
        SetPrintDrawColor(-1);
        SelectPrintBrush();
        DeviceEllipse(X - D / 2, Y - D / 2, X + D / 2, Y + D / 2);
    }
}

// The isolating ring around a pad on a plane, broken where the copper spokes run.
void DrawReliefPad(TCoord X, TCoord Y, TCoord Size, TCoord Gap, TCoord Width, int Entries)
{
    // R is the middle of the ring, which is drawn as a line of width Gap. Size 60 and Gap 10 give
    // R 35 and a ring from 30, the pad's edge, to 40.
    TCoord R = (Size + Gap) / 2;
    if (R == 0)
        R = Mil(1);
    const TCoord V = (Gap + Width) / 2;
    const TReliefOutline Ring = ReliefRingAcross(R, V, Entries, THalfGapRounding::UpHalvesAway);
    for (const TReliefArc& A : Ring.RingArcs())
        DrawPrintArc(X, Y, std::fmod(A.Start + 360, 360), std::fmod(A.End + 360, 360), R, Gap);
}

// H is the length of one arm from the centre, not the whole line. A pad without a hole gives 0 and
// no cross.
void PrintDrillGuideCross(TCoord X, TCoord Y, TCoord H)
{
    if (H <= 0)
        return;
    DrawPrintLine(X - H, Y, X + H, Y, Mil(5));
    DrawPrintLine(X, Y - H, X, Y + H, Mil(5));
}

// The hole size is looked up as a row of the drill table, so equal holes get equal symbols. A size
// of zero or less has no symbol.
void PrintHoleSymbol(TCoord X, TCoord Y, TCoord HoleSize)
{
    if (HoleSize <= 0)
        return;
    PrintDrillSymbol(HoleSymbolIndex(HoleSize), X, Y);
}

// Marks a hole with its size as text, with a letter or, for other kinds and without artwork
// options, with a drawn symbol. Row counts from 1.
void PrintDrillSymbol(int Row, TCoord X, TCoord Y)
{
    const TArtworkOptions* Art = GetArtworkOptions();
    const int Kind = Art ? Art->DrillSymbolKind : 0;
    if (Kind == 1) {
        // The clamp keeps the index within rows 1 to 256, whatever Row is passed.
        std::string Size = FormatCoord(HoleSizeTable[static_cast<std::size_t>(std::clamp(Row, 1, 256))].HoleSize);
        // Trailing letters are the unit and are dropped, so a text like 30mil would print as 30.
        while (!Size.empty() && std::isalpha(static_cast<unsigned char>(Size.back())))
            Size.pop_back();
        PrintSymbolText(Size, X, Y);
        return;
    }
    if (Kind == 2) {
        // Row 1 gives A and row 26 gives Z; higher rows are all marked Z.
        PrintSymbolText(std::string(1, static_cast<char>(64 + std::clamp(Row, 1, 26))), X, Y);
        return;
    }
    // Only the drawn symbol needs page coordinates here. The text forms above pass X and Y on
    // unconverted, so this must stay below them.
    ToPagePosition(X, Y);
    // The division comes first and drops the remainder, so the size works in steps of 50000 units.
    // 520000 gives S 10, just as 500000 does; U is then 10 mil and the symbol 40 mil across.
    const TCoord S = (Art ? Art->DrillSymbolSize : Mil(50)) / 50000;
    const TCoord U = S * UnitsPerMil;
    const int R = std::clamp(Row, 1, 16);
    // There are eight shapes for sixteen rows: rows 9 to 16 repeat them with a 4 mil pen. Row 10
    // has shape 1, the circle, in the heavy line, and rows above 16 look like row 16.
    SelectLayerPenWidth(DrillSymbolSlot, R > 8 ? Mil(4) : 0);
    const int Shape = (R - 1) % 8;
    if (Shape == 1) {
        DeviceEllipse(X - 2 * U, Y - 2 * U, X + 2 * U, Y + 2 * U);
        return;
    }
    const auto& Points = SymbolOutlines[Shape];
    for (std::size_t I = 0; I < Points.size(); ++I) {
        const TCoord PX = X + Points[I].X * U, PY = Y + Points[I].Y * U;
        if (I == 0)
            PrintMoveTo(PX, PY);
        else
            PrintLineTo(PX, PY);
    }
}

// Centres the text on X, Y by taking each character to be as wide as the text is high: three
// characters at height 50 move the start by 75.
void PrintSymbolText(const std::string& Text, TCoord X, TCoord Y)
{
    const TArtworkOptions* Art = GetArtworkOptions();
    const TCoord H = Art ? Art->DrillSymbolSize : Mil(50);
    const std::string T = Text.substr(0, 80);
    // The product is formed in 64 bits, because length times height can exceed 32 bits before it
    // is halved.
    const TCoord Shift = static_cast<TCoord>((static_cast<std::int64_t>(T.size()) * H) / 2);
    // Mirrored text runs the other way, so its start lies to the right of the centre instead of
    // the left.
    X = PlotMirrorActive ? X + Shift : X - Shift;
    Y -= H / 2;
    DrawStrokeText(T, X, Y, H, Mil(6), 0, PlotMirrorActive, StrokeFontDefault);
}
