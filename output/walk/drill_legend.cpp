// The hole-size table and the drill legend: rows stack upward from the ".LEGEND" string, the smallest size
// lowest, with the total at the string's own height.
#include "output/walk/drill_legend.h"

#include "model/board.h"
#include "model/extents.h"
#include "model/factory.h"
#include "model/primitives.h"
#include "model/units.h"
#include "output/walk/plot_walk.h"
#include "services/rounding.h"
#include "services/services.h"
#include "services/text_helpers.h"

#include <string>

// HoleSymbolIndex fills the table during the walk, and DrawDrillLegend reads it once the walk has
// counted the holes.
std::array<THoleSizeEntry, HoleSizeTableRows + 1> HoleSizeTable {};
std::int16_t HoleSizeCapacity = 16;
std::int16_t HoleSizeRows = 0;
// Set for the length of one legend by DrawDrillLegend, and read by LegendX and LegendText.
bool LegendMirrored = false;
std::int16_t LegendPenIndex = 0;

namespace {

// The legend being drawn.
TCoord LegendBaseX = 0, LegendHeight = 0, LegendLineWidth = 0;

// Legend distances are given in 64ths of the text height: 200 is 200 units at height 64 and 100 at
// height 32.
TCoord LegendUnit(double V)
{
    return Round(V * LegendHeight / 64.0);
}

// A mirrored legend is reflected inside its own width of 1900 legend units, so it keeps its place.
// With base 1000 and height 64, the count column at 1200 moves to 2 * 1000 + 1900 - 1200 = 2700.
TCoord LegendX(TCoord A)
{
    return LegendMirrored ? 2 * LegendBaseX + LegendUnit(1900) - A : A;
}

// Builds a temporary string on the drill-drawing layer and sends it through the normal filter, so
// the output draws it like a board string. The record dies on return, so the callback must not
// keep the pointer.
void LegendText(const std::string& Text, TCoord X, TCoord Y)
{
    TStringPrim S;
    CopyStringDefaults(&S);
    S.Next = S.Prev = nullptr;
    S.X = X, S.Y = Y;
    S.Height = LegendHeight;
    S.LineWidth = LegendLineWidth;
    S.Font = 2;
    S.Rotation = 0;
    S.Mirrored = LegendMirrored;
    S.Text = Text.substr(0, 80);
    S.Layer = DrillDrawingLayer;
    S.Component = nullptr;
    S.Net = nullptr;
    // The extents depend on the fields set above, so this comes after them.
    ComputeStringExtents(&S);
    S.Index = LegendPenIndex;
    PlotStringFiltered(&S);
}

void LegendNumber(std::int32_t N, TCoord X, TCoord Y)
{
    LegendText(std::to_string(N), X, Y);
}

void LegendHoleSize(TCoord Size, bool Mil, TCoord X, TCoord Y)
{
    LegendText(FormatCoordIn(Size, Mil), X, Y);
}

// Draws the symbol as a round multi-layer pad whose hole is the listed size, since the
// through-hole drill drawing takes pads by a positive hole. The output's own pad procedure then
// picks the symbol.
void LegendSymbol(TCoord HoleSize, TCoord X, TCoord Y)
{
    TPad P;
    CopyPadDefaults(&P);
    P.Next = P.Prev = nullptr;
    P.X = X, P.Y = Y;
    P.Layer = MultiLayer;
    P.TopShape = P.MidShape = P.BottomShape = ShapeRound;
    P.TopXSize = P.TopYSize = P.MidXSize = P.MidYSize = P.BottomXSize = P.BottomYSize = HoleSize;
    P.HoleSize = HoleSize;
    P.Net = nullptr;
    P.Component = nullptr;
    P.Status = 0;
    P.Designator.clear();
    P.PlaneConnection = 0;
    P.Index = LegendPenIndex;
    PlotPadFiltered(&P);
}

// The unlisted row with the smallest positive size (the first on equal sizes); else the last row in use.
int NextLegendRow()
{
    int Best = 0;
    for (int R = 1; R <= HoleSizeRows; ++R) {
        const THoleSizeEntry& E = HoleSizeTable[static_cast<std::size_t>(R)];
        if (!E.Listed && E.HoleSize > 0
            && (Best == 0 || E.HoleSize < HoleSizeTable[static_cast<std::size_t>(Best)].HoleSize))
            Best = R;
    }
    return Best ? Best : HoleSizeRows;
}

} // namespace

int HoleSizeCapacityForKind(int DrillSymbolKind)
{
    return DrillSymbolKind == 1 ? 256 : (DrillSymbolKind == 2 ? 26 : 16);
}

// Set HoleSizeCapacity first: only rows up to it are cleared, and a newly opened row goes on
// counting from whatever Count it holds.
void ClearHoleSizeTable()
{
    for (int R = 1; R <= HoleSizeCapacity && R <= HoleSizeTableRows; ++R) {
        HoleSizeTable[static_cast<std::size_t>(R)].HoleSize = 0;
        HoleSizeTable[static_cast<std::size_t>(R)].Count = 0;
    }
    HoleSizeRows = 0;
}

// With a capacity of 16, the seventeenth distinct size lands in row 16, whose size becomes -1.
// That row keeps the holes it had counted, and its former size no longer matches, so later holes
// of that size join it through the same path.
int HoleSymbolIndex(TCoord HoleSize)
{
    // Holds the capacity within 1..256, so the row below is always a valid element.
    const int Capacity = std::min<int>(std::max<int>(HoleSizeCapacity, 1), HoleSizeTableRows);
    int Row = 0;
    for (int R = 1; R <= HoleSizeRows; ++R)
        if (HoleSizeTable[static_cast<std::size_t>(R)].HoleSize == HoleSize) {
            Row = R;
            break;
        }
    if (Row == 0) {
        if (HoleSizeRows >= Capacity) {
            Row = Capacity;
            HoleSizeTable[static_cast<std::size_t>(Row)].HoleSize = -1;
        } else {
            Row = ++HoleSizeRows;
            HoleSizeTable[static_cast<std::size_t>(Row)].HoleSize = HoleSize;
        }
    }
    ++HoleSizeTable[static_cast<std::size_t>(Row)].Count;
    return Row;
}

// With Y 1000 and height 60, the smallest size is written at 1120, the next at 1240 and the total
// at 1000.
void DrawDrillLegend(TCoord X, TCoord Y, TCoord Height, TCoord LineWidth, bool Mirrored)
{
    LegendBaseX = X;
    LegendHeight = Height;
    LegendLineWidth = LineWidth;
    LegendMirrored = Mirrored;
    std::int32_t Total = 0;
    // NextLegendRow skips listed rows, so marks left by an earlier legend must go first.
    for (int R = 1; R <= HoleSizeRows; ++R)
        HoleSizeTable[static_cast<std::size_t>(R)].Listed = false;
    const TCoord Y0 = Y;
    for (int N = 1; N <= HoleSizeRows && !AbortRequested; ++N) {
        Y += 2 * Height;
        const int K = NextLegendRow();
        THoleSizeEntry& E = HoleSizeTable[static_cast<std::size_t>(K)];
        E.Listed = true;
        Total += E.Count;
        LegendNumber(E.Count, LegendX(X + LegendUnit(200)), Y);
        // Raised by half the text height, to put the symbol's centre level with the middle of the
        // text.
        LegendSymbol(E.HoleSize, LegendX(X), Y + Height / 2);
        // The pad procedure counted the symbol it just drew.
        --E.Count;
        if (E.HoleSize < 0) {
            LegendText("Multiple", LegendX(X + LegendUnit(700)), Y);
        } else {
            // The same size is written twice, first in mils and then in the other unit.
            LegendHoleSize(E.HoleSize, true, LegendX(X + LegendUnit(700)), Y);
            LegendHoleSize(E.HoleSize, false, LegendX(X + LegendUnit(1400)), Y);
        }
    }
    LegendNumber(Total, LegendX(X + LegendUnit(200)), Y0);
    LegendText("Total", LegendX(X + LegendUnit(700)), Y0);
    LegendMirrored = false;
}

void DrawDrillLegends([[maybe_unused]] bool SymbolPass)
{
    // Every legend shows the table as the walk left it, and leaves it so: whether the job counted the
    // symbols a legend drew (a symbol pass; not the overflow row's, which has no hole to draw) or not.
    const auto Walked = HoleSizeTable;
    const std::int16_t WalkedRows = HoleSizeRows;
    for (TStringPrim* S = OutputStrings[DrillDrawingLayer]; S && !AbortRequested;
         S = static_cast<TStringPrim*>(S->Next)) {
        if (UpperCaseText(S->Text) != ".LEGEND")
            continue;
        DrawDrillLegend(S->X, S->Y, S->Height, S->LineWidth, S->Mirrored != 0);
        HoleSizeTable = Walked;
        HoleSizeRows = WalkedRows;
    }
}
