// Tracks, arcs, fills, text, pads and vias in RS-274.
#include "output/gerber/photoplot_primitives.h"

#include "graphics/line_procs.h"
#include "graphics/pad_outlines.h"
#include "graphics/stroke_font.h"
#include "model/board.h"
#include "model/factory.h"
#include "model/geometry.h"
#include "model/primitive_access.h"
#include "model/settings_records.h"
#include "model/units.h"
#include "output/gerber/aperture_match.h"
#include "output/gerber/aperture_table.h"
#include "output/gerber/rs274_writer.h"
#include "output/gerber/status_window.h"
#include "output/statistics/special_strings.h"
#include "output/walk/drill_legend.h"
#include "output/walk/plot_walk.h"
#include "services/rounding.h"
#include "services/services.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <initializer_list>
#include <vector>

// Target chord length for arcs. PlotArc raises it to a third of the loaded aperture's X size when
// that is larger, and nothing here lowers it again, so a coarse value carries over to later arcs
// drawn with finer apertures.
TCoord ChordStep = 10 * UnitsPerMil;
// Set by PlotPad and PlotVia once a shape is matched, even when the shape belongs to another
// D-code's pass. Both clear it on entry, so it speaks only of the last pad or via, and
// PlottedFlashEntry has meaning only while it is true.
bool PlottedAsFlash = false;
int PlottedFlashEntry = 0;

namespace {

constexpr TCoord Mil = UnitsPerMil;

TAperture Current; // the attributes of CurrentDCode
// One-based entry of the item being plotted. PaintRectangle, PaintOctagon and PaintRelief read it
// to find the entry's two D-codes, so it must be set before they are called.
int CurrentEntry = 0;
// The line callback receives only coordinates and a width, so the string reaches PlotStringStroke
// through this pointer. It is set only while PlotString renders.
TStringPrim* CurrentString = nullptr;
bool StrokeDrawn = false;

// Indexes are one-based and 0 means not matched yet, so 0, negative values and indexes past the
// end of the list give null.
const TApertureShape* Entry(int Index)
{
    return Index > 0 && static_cast<std::size_t>(Index) <= ShapeList.size()
        ? &ShapeList[static_cast<std::size_t>(Index - 1)]
        : nullptr;
}

// An item without an entry is not "other": it must go on to be matched. An entry carries up to two
// D-codes, and the item stays in play in the pass of either.
bool IsOtherApertureEntry(int Index)
{
    const TApertureShape* E = Entry(Index);
    return E && E->DCode != CurrentDCode && E->SecondDCode != CurrentDCode;
}

// The table entry of the D-code last loaded, kept while the table stays where it was: a pass asks for
// its one D-code at every record.
struct TLoaded {
    const TAperture* Entry = nullptr;
    const TAperture* Base = nullptr;
    std::size_t Size = 0;
};
TLoaded Loaded;

void LoadAperture()
{
    const TAperture* Base = ApertureTable.data();
    const std::size_t Size = ApertureTable.size();
    // The table's place is checked before the kept entry is read: a table replaced since may have freed it.
    if (!Loaded.Entry || Loaded.Base != Base || Loaded.Size != Size || Loaded.Entry->DCode != CurrentDCode)
        Loaded = { FindAperture(CurrentDCode), Base, Size };
    // When the D-code is not in the table, Current keeps the attributes of the aperture loaded
    // before. The null entry is not treated as a hit, so the next call searches again.
    if (Loaded.Entry)
        Current = *Loaded.Entry;
}

// Index when set, else the lookup, cached in Index.
template <class TFind>
int Resolve(std::int16_t& Index, TFind Find)
{
    if (Index > 0)
        return Index;
    const int Found = Find();
    // A failed search is not stored: the index stays as it was and the next pass asks again. The
    // caller sees a result of 0 or less and reports it.
    if (Found > 0)
        Index = static_cast<std::int16_t>(Found);
    return Found;
}

// Gives the sideways step of length Off from a line. For (0,0) to (300,400) and Off 50 the length
// is 500, so DX is -40 and DY is 30. The horizontal and vertical cases ignore which way the line
// runs; PaintStroke draws at both plus and minus the offset, so there the sign only decides which
// side comes first.
void PerpendicularOffset(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord Off, TCoord& DX, TCoord& DY)
{
    const double VX = static_cast<double>(X2) - X1, VY = static_cast<double>(Y2) - Y1;
    if (VX == 0 && VY == 0) {
        DX = DY = 0;
    } else if (VY == 0) {
        DX = 0;
        DY = Off;
    } else if (VX == 0) {
        DX = -Off;
        DY = 0;
    } else if (std::abs(VX) == std::abs(VY)) {
        // At 45 degrees both components have the same size, so one factor serves for both: Off
        // 1000 up and to the right gives -707 and 707.
        DX = Round(Off * 0.7071) * (VY > 0 ? -1 : 1);
        DY = Round(Off * 0.7071) * (VX > 0 ? 1 : -1);
    } else {
        const double L = std::hypot(VX, VY);
        DX = Round(-VY / L * Off);
        DY = Round(VX / L * Off);
    }
}

void PointAt(TCoord CX, TCoord CY, TCoord R, double Angle, TCoord& X, TCoord& Y)
{
    double PX = 0, PY = 0;
    PointOnCircle(CX, CY, R, Angle, PX, PY);
    X = Round(PX);
    Y = Round(PY);
}

double Sweep(double Start, double End)
{
    double S = End - Start;
    // An end at or before the start lies in the next turn: 350 to 10 sweeps 20 degrees, and equal
    // angles sweep the full 360. Only one turn is added, so End may not trail Start by a whole
    // turn or more.
    if (S <= 0)
        S += 360;
    return S;
}

// Round(C + D) for a whole C is C + Round(D) wherever D's fraction lies clear of a half by more than the
// sum's own rounding (under 2^-22 inside the 32-bit range): such offsets are kept whole, and a point
// about any centre is then one integer sum.
struct TWholeOffsets {
    std::vector<TCoord> D;
    bool Whole = false;
    TCoord Reach = 0; // the largest offset's size
    void From(const double* P, std::size_t N)
    {
        D.resize(N);
        Whole = true;
        Reach = 0;
        for (std::size_t K = 0; K < N; ++K) {
            const double F = P[K] - std::floor(P[K]);
            // The size test keeps Round inside the integer range, and being negated it also
            // rejects a value that is not a number. An offset of 12.3 passes and is kept as 12;
            // 12.5 does not, because its rounding could depend on the centre it is added to.
            if (!(std::abs(P[K]) < 1e9) || std::abs(F - 0.5) < 1.0 / (1 << 20))
                Whole = false;
            // From the first rejected offset on, zeros are stored, so D must not be read unless
            // Fits has said yes. One bad offset sends the whole set back to rounding the floating
            // sums.
            D[K] = Whole ? Round(P[K]) : 0;
            Reach = std::max(Reach, D[K] < 0 ? -D[K] : D[K]);
        }
    }
    // Whether C + D stays inside the range where the sums above hold, for both coordinates.
    bool Fits(TCoord CX, TCoord CY) const
    {
        // The sums are formed in 64 bits, so the test itself cannot overflow for a centre near the
        // edge of the coordinate range.
        constexpr std::int64_t Limit = std::int64_t { 1 } << 30;
        return Whole && std::abs(static_cast<std::int64_t>(CX)) + Reach < Limit
            && std::abs(static_cast<std::int64_t>(CY)) + Reach < Limit;
    }
};

// The points of an arc about the origin: a point about (CX, CY) is CX + DX rounded, the very sum the
// circle routine forms, so the same few arcs (a drill symbol's circle, a pad's caps) are worked out
// once instead of once per hole.
struct TArcOffsets {
    // Zero marks an unused slot: OffsetsOf never matches a radius of 0.
    TCoord R = 0;
    double Start = 0, End = 0;
    // Part of the key although the end points do not depend on it, because the chord lists kept
    // below do.
    int Chords = 0;
    double Ends[4] = {}; // start X, Y, end X, Y
    TWholeOffsets WholeEnds;
    // The chord points from each end (counter-clockwise from Start, clockwise from End), when asked.
    std::vector<double> FromStart, FromEnd;
    TWholeOffsets WholeFromStart, WholeFromEnd;
};
constexpr std::size_t KeptArcs = 16;
std::array<TArcOffsets, KeptArcs> ArcOffsets;
std::size_t NextArcSlot = 0;
std::size_t LastArcSlot = 0;

// Finds the kept arc or works it out in the next slot, overwriting slots in turn. The reference
// points into the fixed array and holds that arc only until its slot comes round again, so it is
// for immediate use.
TArcOffsets& OffsetsOf(TCoord R, double Start, double End, int Chords)
{
    auto Same = [&](const TArcOffsets& O) {
        return O.R == R && O.Start == Start && O.End == End && O.Chords == Chords && R != 0;
    };
    // Holes of one size come in runs: the arc found last is looked at first.
    if (Same(ArcOffsets[LastArcSlot]))
        return ArcOffsets[LastArcSlot];
    for (std::size_t I = 0; I < KeptArcs; ++I)
        if (Same(ArcOffsets[I])) {
            LastArcSlot = I;
            return ArcOffsets[I];
        }
    LastArcSlot = NextArcSlot;
    TArcOffsets& O = ArcOffsets[NextArcSlot];
    NextArcSlot = (NextArcSlot + 1) % KeptArcs;
    O.R = R;
    O.Start = Start;
    O.End = End;
    O.Chords = Chords;
    PointOnCircle(0, 0, R, Start, O.Ends[0], O.Ends[1]);
    PointOnCircle(0, 0, R, End, O.Ends[2], O.Ends[3]);
    O.WholeEnds.From(O.Ends, 4);
    // PlotChordArc takes an empty list as not worked out yet. Without the clearing, the chord
    // points of the slot's former arc would be drawn for the new one.
    O.FromStart.clear();
    O.FromEnd.clear();
    return O;
}

// Lists the points as X, Y pairs, both ends included. A 90 degree arc with N 10 gets 30 chords of
// 3 degrees, hence 31 points and 62 numbers. An N of 0, which a very short sweep can round to,
// still gives three chords.
void ChordOffsets(std::vector<double>& Out, TCoord R, double Start, double End, bool CCW, int N)
{
    const int Chords = 3 * std::max(N, 1);
    const double Step = Sweep(Start, End) / Chords;
    double A = CCW ? Start : End;
    Out.resize(2 * static_cast<std::size_t>(Chords + 1));
    PointOnCircle(0, 0, R, A, Out[0], Out[1]);
    for (int I = 1; I <= Chords; ++I) {
        A += CCW ? Step : -Step;
        const std::size_t K = 2 * static_cast<std::size_t>(I);
        // The last point is taken at the exact end angle and not at the accumulated one, so the
        // rounding of many steps cannot shift the joint with the next piece.
        PointOnCircle(0, 0, R, I == Chords ? (CCW ? End : Start) : A, Out[K], Out[K + 1]);
    }
}

void PlotChordArc(TArcOffsets& O, TCoord CX, TCoord CY, bool CCW, int N)
{
    std::vector<double>& P = CCW ? O.FromStart : O.FromEnd;
    TWholeOffsets& W = CCW ? O.WholeFromStart : O.WholeFromEnd;
    // Each direction is worked out only when first drawn and then kept with the arc, so repeated
    // symbols cost one addition per coordinate.
    if (P.empty()) {
        ChordOffsets(P, O.R, O.Start, O.End, CCW, N);
        W.From(P.data(), P.size());
    }
    // The buffer is kept between calls to spare an allocation per arc, which means this routine
    // must not be entered twice at once.
    static std::vector<TCoord> Points;
    Points.resize(P.size());
    if (W.Fits(CX, CY)) {
        for (std::size_t K = 0; K < P.size(); K += 2) {
            Points[K] = CX + W.D[K];
            Points[K + 1] = CY + W.D[K + 1];
        }
    } else {
        const double X = CX, Y = CY;
        for (std::size_t K = 0; K < P.size(); K += 2) {
            Points[K] = Round(X + P[K]);
            Points[K + 1] = Round(Y + P[K + 1]);
        }
    }
    PlotPath(Points.data(), Points.size() / 2);
}

// The circular piece from Start to End about (CX, CY), from whichever end is nearer the pen.
void WriteArc(TCoord CX, TCoord CY, TCoord R, double Start, double End, int Chords)
{
    TArcOffsets& O = OffsetsOf(R, Start, End, Chords);
    TCoord SX = 0, SY = 0, EX = 0, EY = 0;
    if (O.WholeEnds.Fits(CX, CY)) {
        SX = CX + O.WholeEnds.D[0];
        SY = CY + O.WholeEnds.D[1];
        EX = CX + O.WholeEnds.D[2];
        EY = CY + O.WholeEnds.D[3];
    } else {
        const double DX = CX, DY = CY;
        SX = Round(DX + O.Ends[0]);
        SY = Round(DY + O.Ends[1]);
        EX = Round(DX + O.Ends[2]);
        EY = Round(DY + O.Ends[3]);
    }
    const bool CCW = IsFartherFromPoint(GerberWriter.PenX, GerberWriter.PenY, EX, EY, SX, SY);
    const TGerberOptions* G = GetGerberOptions();
    // The chord path hands over plain points, so it needs no turning sense and leaves before the
    // mirror handling below.
    if (G && G->SoftwareArcs) {
        PlotChordArc(O, CX, CY, CCW, Chords);
        return;
    }
    // A mirrored plot writes the mirror image: PlotX mirrors the points, the sense turns over.
    const bool WrittenCCW = PlotMirrorActive ? !CCW : CCW;
    // The centre goes out as a signed offset from the point where the pen starts, so it is
    // measured from S in one branch and from E in the other. For a centre at 0,0 and a start at
    // 100,0 the offset is -100,0.
    if (CCW) {
        if (WrittenCCW)
            PlotArcCCW(SX, SY, EX, EY, CX - SX, CY - SY);
        else
            PlotArcCW(SX, SY, EX, EY, CX - SX, CY - SY);
    } else {
        if (WrittenCCW)
            PlotArcCCW(EX, EY, SX, SY, CX - EX, CY - EY);
        else
            PlotArcCW(EX, EY, SX, SY, CX - EX, CY - EY);
    }
}

// The angle of one chord is its length over the radius. With a step of 10 mils and a radius of 100
// mils that is 0.1 radian or 5.73 degrees, so a full circle counts 63. R must be above zero, which
// PlotArc checks first.
int ChordCount(TCoord R, double Start, double End)
{
    const double Degrees = RadiansToDegrees(static_cast<double>(ChordStep) / R);
    return Degrees > 0 ? Round(Sweep(Start, End) / Degrees) : 1;
}

void PlotCapArc(TCoord CX, TCoord CY, TCoord R, double Start, double End, int N)
{
    // The cap radius is half the excess of the stroke over the aperture and can halve down to 0.
    // The aperture then covers the end by itself, so a flash stands in for the arc.
    if (R <= 0) {
        PlotFlash(CX, CY);
        return;
    }
    WriteArc(CX, CY, R, Start, End, N);
}

// Called back once for each stroke while PlotString renders. The entry is cached in the string, so
// only the first stroke searches the shape list, and strokes of another D-code's pass return
// without drawing.
void PlotStringStroke(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord Width)
{
    // The floor must agree with the one in PlotString, which looks up the same shape before
    // rendering.
    const TCoord W = std::max(Width, MinStrokeWidth);
    const int I = Resolve(CurrentString->Index, [W] { return FindApertureShape(W, W, ak_Rounded); });
    if (I <= 0) {
        ReportMatchFailure("String", W, W, ak_Rounded);
        return;
    }
    const TApertureShape* E = Entry(I);
    if (E->DCode != CurrentDCode)
        return;
    // Every stroke of the string is written in the one pass: its aperture is loaded at the first.
    if (!StrokeDrawn)
        LoadAperture();
    StrokeDrawn = true;
    if (E->MatchKind == mk_Flash)
        PlotLine(X1, Y1, X2, Y2);
    else
        PaintStroke(X1, Y1, X2, Y2, W);
}

// Fills the turned rectangle with nested outlines and a last stroke through the middle. The
// temporary pad exists only so that the pad corner routines do the turning.
void PaintRotatedRectangle(TCoord X, TCoord Y, TCoord XS, TCoord YS, double Rotation, int Layer)
{
    TPad P;
    CopyPadDefaults(&P);
    P.X = X;
    P.Y = Y;
    P.Rotation = Rotation;
    P.Layer = static_cast<TLayer>(Layer);
    P.TopShape = P.MidShape = P.BottomShape = ShapeRectangle;
    const TCoord A = Current.XSize, AY = Current.YSize;
    auto Set = [&P](TCoord SX, TCoord SY) {
        P.TopXSize = P.MidXSize = P.BottomXSize = SX;
        P.TopYSize = P.MidYSize = P.BottomYSize = SY;
    };
    TCoord SX = XS - A, SY = YS - AY;
    Set(SX, SY);
    // The outline is the pad less the aperture, so the ink ends at the pad's edge. Each round
    // moves every side in by the aperture less 2 mils, which leaves that much overlap. A 50 by 40
    // mil pad with a 10 mil aperture gives outlines of 40 by 30 and 24 by 14, and 8 by -2 ends the
    // loop.
    while (SX > 0 && SY > 0) {
        const TCoord C[4][2] = { { GetPadCorner1X(&P, Layer, 0), GetPadCorner1Y(&P, Layer, 0) },
            { GetPadCorner2X(&P, Layer, 0), GetPadCorner2Y(&P, Layer, 0) },
            { GetPadCorner3X(&P, Layer, 0), GetPadCorner3Y(&P, Layer, 0) },
            { GetPadCorner4X(&P, Layer, 0), GetPadCorner4Y(&P, Layer, 0) } };
        // Width 1 is never more than the aperture size PaintStroke works with, so a side becomes a
        // plain line and not an outline of its own.
        for (int I = 0; I < 4; ++I)
            PaintStroke(C[I][0], C[I][1], C[(I + 1) % 4][0], C[(I + 1) % 4][1], 1);
        SX = SX - 2 * A + 4 * Mil;
        SY = SY - 2 * AY + 4 * Mil;
        Set(SX, SY);
    }
    // If the remainder is still long one way, the other size is set to 1, so the stroke between
    // opposite corners runs along the middle and not across it at a slant.
    if (SX >= 2 * A)
        SY = 1;
    else if (SY >= 2 * AY)
        SX = 1;
    Set(SX, SY);
    PaintStroke(GetPadCorner1X(&P, Layer, 0), GetPadCorner1Y(&P, Layer, 0), GetPadCorner3X(&P, Layer, 0),
        GetPadCorner3Y(&P, Layer, 0), 1);
}

// Reduces the turned pad to one stroke along its long axis; the temporary pad lets the axis
// routines do the turning, and PaintStroke supplies the width and the round ends.
void PaintRotatedOblong(TCoord X, TCoord Y, TCoord XS, TCoord YS, double Rotation, int Layer)
{
    TPad P;
    CopyPadDefaults(&P);
    P.X = X;
    P.Y = Y;
    P.Rotation = Rotation;
    P.Layer = static_cast<TLayer>(Layer);
    P.TopShape = P.MidShape = P.BottomShape = ShapeRound;
    P.TopXSize = P.MidXSize = P.BottomXSize = XS;
    P.TopYSize = P.MidYSize = P.BottomYSize = YS;
    PaintStroke(GetPadAxisStartX(&P, Layer), GetPadAxisStartY(&P, Layer), GetPadAxisEndX(&P, Layer),
        GetPadAxisEndY(&P, Layer), GetPadAxisWidth(&P, Layer));
}

void PaintRoundPad(TCoord X, TCoord Y, TCoord XS, TCoord YS)
{
    // The stroke is as wide as the full size across, which may be odd.
    const TOblongOutline O = OblongOutline(XS / 2, YS / 2);
    PaintStroke(static_cast<TCoord>(X + O.AxisStart.X), static_cast<TCoord>(Y + O.AxisStart.Y),
        static_cast<TCoord>(X + O.AxisEnd.X), static_cast<TCoord>(Y + O.AxisEnd.Y), std::min(XS, YS));
}

// G is the length of one arm, so each line is 2 * G long.
void DrawDrillCross(TCoord X, TCoord Y, TCoord G)
{
    PlotLine(X - G, Y, X + G, Y);
    PlotLine(X, Y - G, X, Y + G);
}

// Drill-drawing markers: outlines as offsets in units of u from the hole.
TCoord SymbolX = 0, SymbolY = 0;

// The first point only places the start. The path is not closed by itself, so a closed outline has
// to repeat its first point at the end.
void SymbolPath(TCoord X, TCoord Y, TCoord U, std::initializer_list<std::pair<int, int>> Points)
{
    bool First = true;
    for (auto [PX, PY] : Points) {
        const TCoord NX = X + PX * U, NY = Y + PY * U;
        if (!First)
            PlotLine(SymbolX, SymbolY, NX, NY);
        SymbolX = NX;
        SymbolY = NY;
        First = false;
    }
}

void SymbolShape(int Row, TCoord X, TCoord Y, TCoord U)
{
    // The shapes repeat every eight rows: row 9 gives 8 % 8 + 1 = 1, the square of row 1. Row 8
    // falls to the default, the diamond.
    switch ((Row - 1) % 8 + 1) {
    case 1:
        SymbolPath(X, Y, U, { { -2, -2 }, { -2, 2 }, { 2, 2 }, { 2, -2 }, { -2, -2 } });
        break;
    case 2:
        PlotArc(X, Y, 2 * U, 0, 360);
        break;
    case 3:
        SymbolPath(X, Y, U, { { 0, -2 }, { -2, 2 }, { 2, 2 }, { 0, -2 } });
        break;
    case 4:
        SymbolPath(X, Y, U,
            { { 0, -2 }, { 1, -1 }, { 2, -1 }, { 1, 0 }, { 2, 1 }, { 1, 1 }, { 0, 2 }, { -1, 1 }, { -2, 1 }, { -1, 0 },
                { -2, -1 }, { -1, -1 }, { 0, -2 } });
        break;
    case 5:
        SymbolPath(X, Y, U,
            { { -2, -2 }, { -1, 0 }, { -2, 2 }, { 0, 1 }, { 2, 2 }, { 1, 0 }, { 2, -2 }, { 0, -1 }, { -2, -2 } });
        break;
    case 6:
        SymbolPath(X, Y, U,
            { { -1, -1 }, { -1, -2 }, { 1, -2 }, { 1, -1 }, { 2, -1 }, { 2, 1 }, { 1, 1 }, { 1, 2 }, { -1, 2 },
                { -1, 1 }, { -2, 1 }, { -2, -1 }, { -1, -1 } });
        break;
    case 7:
        SymbolPath(X, Y, U,
            { { -2, -2 }, { -1, -2 }, { 0, -1 }, { 1, -2 }, { 2, -2 }, { 2, -1 }, { 1, 0 }, { 2, 1 }, { 2, 2 },
                { 1, 2 }, { 0, 1 }, { -1, 2 }, { -2, 2 }, { -2, 1 }, { -1, 0 }, { -2, -1 }, { -2, -2 } });
        break;
    default:
        SymbolPath(X, Y, U, { { -2, 0 }, { 0, 2 }, { 2, 0 }, { 0, -2 }, { -2, 0 } });
        break;
    }
}

// The width is ignored: the signature is that of a line callback, and symbol text is drawn as wide
// as the loaded aperture.
void PlotSymbolStroke(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord)
{
    PlotLine(X1, Y1, X2, Y2);
}

void DrawSymbolText(const std::string& Text, TCoord X, TCoord Y)
{
    const TArtworkOptions* Art = GetArtworkOptions();
    const TCoord H = Art ? Art->DrillSymbolSize : 50 * Mil;
    const std::string T = Text.substr(0, 80);
    const TCoord Shift = static_cast<TCoord>((static_cast<std::int64_t>(H) * static_cast<std::int64_t>(T.size())) / 2);
    // Each character is taken to be as wide as it is high, so two characters at 50 mils start 50
    // mils to the left of the hole. Mirrored text runs the other way and starts to the right.
    X = PlotMirrorActive ? X + Shift : X - Shift;
    Y -= H / 2;
    // The callback is shared with the other users of the stroke font, so it is swapped only for
    // this text and put back afterwards.
    const TLineProc Saved = StrokeLineProc;
    StrokeLineProc = PlotSymbolStroke;
    DrawStrokeString(T, X, Y, H, GetStringStrokeWidth(H, StrokeFontDefault), 0.0, PlotMirrorActive, StrokeFontDefault);
    StrokeLineProc = Saved;
}

void DrawDrillSymbol(TCoord X, TCoord Y, TCoord HoleSize)
{
    const int Row = HoleSymbolIndex(HoleSize);
    const TArtworkOptions* Art = GetArtworkOptions();
    const int Kind = Art ? Art->DrillSymbolKind : 0;
    // Needed before any drawing, since PlotArc takes its chord length from the loaded aperture.
    LoadAperture();
    if (Kind == 1) {
        std::string Size = FormatCoord(HoleSizeTable[static_cast<std::size_t>(Row)].HoleSize);
        // Trailing letters are dropped, so a size such as 32mil is written as 32.
        while (!Size.empty() && std::isalpha(static_cast<unsigned char>(Size.back())))
            Size.pop_back();
        DrawSymbolText(Size, X, Y);
    } else if (Kind == 2) {
        // Row 1 becomes A and row 26 becomes Z; every later row shares the Z.
        DrawSymbolText(std::string(1, static_cast<char>(64 + std::min(Row, 26))), X, Y);
    } else {
        const TCoord S = (Art ? Art->DrillSymbolSize : 50 * Mil) / 50000;
        SymbolShape(Row, X, Y, S * Mil);
        // The second, smaller copy inside the first tells row 9 from row 1, which have the same
        // outline. A scale of 10 gives an inner one of 6.
        if (Row > 8)
            SymbolShape(Row, X, Y, Round(S * 0.6) * Mil);
    }
}

} // namespace

void ReportMatchFailure(const std::string& What, TCoord XSize, TCoord YSize, int Shape)
{
    // Only the first failure is shown. It sets the abort flag, and later failures on the way out
    // stay silent.
    if (AbortRequested)
        return;
    const std::string Text = "Failed To Match " + ApertureShapeName(Shape) + " Aperture (" + FormatCoord(XSize) + ","
        + FormatCoord(YSize) + ")\rwhile Plotting " + What;
    ShowStopMessage(Text.substr(0, 80));
    AbortRequested = true;
}

// Paints a round-ended stroke of width W as nested outlines, from the outside in. With W 50 mils
// and a 10 mil aperture the step is 16, so outlines run 20, 12 and 4 mils from the axis and the
// last width, 2, is a single line down the middle. Current must hold the loaded aperture.
void PaintStroke(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord W)
{
    // PerpendicularOffset takes a horizontal line as running to the right, so the ends are put in
    // that order first.
    if (X1 > X2) {
        std::swap(X1, X2);
        std::swap(Y1, Y2);
    }
    const TCoord A = std::max<TCoord>(Current.XSize, 1);
    // Each outline lies half a step further in, the aperture less 2 mils, so neighbours overlap by
    // 2 mils. The floor of 1 makes the width shrink for even the smallest aperture and so lets the
    // loop end.
    const TCoord Step = std::max<TCoord>(1, 2 * A - 4 * Mil);
    while (W >= 0) {
        // The chord count for the caps is kept odd and at least 3: width 50 with aperture 10 gives
        // 10, raised to 11. The product is formed in 64 bits because twice a large width may not
        // fit in a coordinate.
        int N = static_cast<int>((2 * static_cast<std::int64_t>(W)) / A);
        if (N % 2 == 0)
            ++N;
        N = std::max(N, 3);
        if (W <= A) {
            if (X1 == X2 && Y1 == Y2)
                PlotFlash(X1, Y1);
            else
                PlotLine(X1, Y1, X2, Y2);
        } else {
            const TCoord Off = (W - A) / 2;
            TCoord DX = 0, DY = 0;
            PerpendicularOffset(X1, Y1, X2, Y2, Off, DX, DY);
            // The direction from end 1 to end 2 (the line angle runs from its second point to its first),
            // so that each cap bulges out beyond its end.
            const double Angle = GetLineAngle(X2, Y2, X1, Y1);
            // The pen goes round the outline: one side, the cap at end 2, the other side back, the
            // cap at end 1. WriteArc starts from the end nearer the pen, so this order keeps the
            // moves short.
            PlotMoveTo(X1 + DX, Y1 + DY);
            PlotDrawTo(X2 + DX, Y2 + DY);
            PlotCapArc(X2, Y2, Off, Angle - 90, Angle + 90, N);
            // The end of the cap and the offset point are rounded separately; this short draw
            // joins them when they differ.
            PlotDrawTo(X2 - DX, Y2 - DY);
            PlotLine(X2 - DX, Y2 - DY, X1 - DX, Y1 - DY);
            PlotCapArc(X1, Y1, Off, Angle + 90, Angle + 270, N);
        }
        W -= Step;
    }
}

void PlotArc(TCoord CX, TCoord CY, TCoord R, double Start, double End)
{
    if (R <= 0) {
        PlotFlash(CX, CY);
        return;
    }
    // A wide aperture hides coarser chords, so the chord length follows its size: a 60 mil
    // aperture raises a 10 mil step to 20.
    ChordStep = std::max(ChordStep, Current.XSize / 3);
    WriteArc(CX, CY, R, Start, End, ChordCount(R, Start, End));
}

// Does for an arc what PaintStroke does for a line: nested outlines of an outer arc, an end cap,
// an inner arc and a start cap, until the remaining width fits the aperture and one arc on the
// centre line closes it.
void PaintArc(TCoord CX, TCoord CY, TCoord R, TCoord W, double Start, double End)
{
    if (R <= 0) {
        PlotFlash(CX, CY);
        return;
    }
    const TCoord A = std::max<TCoord>(Current.XSize, 1);
    const TCoord Step = std::max<TCoord>(Mil, 2 * A - 4 * Mil);
    while (W >= 0) {
        if (W > A) {
            const TCoord Off = (W - A) / 2;
            int N = static_cast<int>((2 * static_cast<std::int64_t>(W)) / A) | 1;
            N = std::max(N, 3);
            PlotArc(CX, CY, R + Off, Start, End);
            TCoord EX = 0, EY = 0, SX = 0, SY = 0;
            PointAt(CX, CY, R, End, EX, EY);
            PointAt(CX, CY, R, Start, SX, SY);
            // The cap is centred on the arc's own end and bulges onward in the direction of
            // travel: for an arc ending at 0 degrees it runs from 0 to 180. The start cap takes
            // the opposite half.
            PlotCapArc(EX, EY, Off, End, End + 180, N);
            // When half the excess width reaches the radius, the inner edge has closed on the
            // centre and there is no inner arc: radius 30, width 80 and aperture 10 give an offset
            // of 35.
            if (R > Off)
                PlotArc(CX, CY, R - Off, Start, End);
            PlotCapArc(SX, SY, Off, Start + 180, Start + 360, N);
        } else {
            PlotArc(CX, CY, R, Start, End);
        }
        W -= Step;
    }
}

// Fills the rectangle with concentric outlines from the edge inward. When the entry has a second
// aperture, the rectangular one paints only a band along the edge, and the second one fills the
// middle in its own pass, starting 5 mils inside the edge.
void PaintRectangle(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
{
    if (X1 > X2)
        std::swap(X1, X2);
    if (Y1 > Y2)
        std::swap(Y1, Y2);
    // Halving before adding keeps the sum in range for far coordinates, at the price of at most
    // one unit when both are odd.
    const TCoord CX = X1 / 2 + X2 / 2, CY = Y1 / 2 + Y2 / 2;
    TCoord MinW = 0, MinH = 0;
    const TApertureShape* E = Entry(CurrentEntry);
    const TCoord A = Current.XSize;
    if (Current.Shape == ak_Rectangular && E && E->SecondDCode > 0) {
        const TAperture* Second = FindAperture(E->SecondDCode);
        // A round aperture set into a square corner misses it by 0.1464466 of its diameter along
        // each axis, and the band must cover that. For a 40 mil second aperture the inset is 5.86
        // + 7 = 12.86 mils, so an 8 mil first aperture, stepping 6 mils, makes three outlines and
        // a band of 20 mils.
        const TCoord Inset = Round((Second ? Second->XSize : 0) * 0.1464466) + 7 * Mil;
        MinW = (X2 - X1) - 2 * Inset;
        MinH = (Y2 - Y1) - 2 * Inset;
    }
    TCoord W = A, Step = A - 2 * Mil;
    if (Current.Shape == ak_Rounded) {
        X1 += 5 * Mil;
        Y1 += 5 * Mil;
        X2 -= 5 * Mil;
        Y2 -= 5 * Mil;
        // On the diagonal a round aperture reaches only 0.8535534 of its diameter inward from the
        // corner of its square, so the passes are spaced by that: 40 mils count as 34.14, and the
        // step is 32.14.
        W = Round(A * 0.8535534);
        Step = W - 2 * Mil;
    }
    Step = std::max<TCoord>(Step, 1);
    const TCoord H = A / 2;
    while (X2 - X1 > MinW && Y2 - Y1 > MinH) {
        // When the rest is no wider than the aperture covers, an outline would fold over itself,
        // so a single line along the middle finishes it, its ends drawn in by half the aperture.
        if (X2 - X1 <= W && Y2 - Y1 <= W) {
            PlotLine(CX, Y1 + Mil, CX, Y2 - Mil);
        } else if (X2 - X1 <= W) {
            PlotLine(CX, Y1 + W / 2, CX, Y2 - W / 2);
        } else if (Y2 - Y1 <= W) {
            PlotLine(X1 + W / 2, CY, X2 - W / 2, CY);
        } else {
            PlotMoveTo(X1 + H, Y1 + H);
            PlotDrawTo(X2 - H, Y1 + H);
            PlotDrawTo(X2 - H, Y2 - H);
            PlotDrawTo(X1 + H, Y2 - H);
            PlotDrawTo(X1 + H, Y1 + H);
        }
        X1 += Step;
        Y1 += Step;
        X2 -= Step;
        Y2 -= Step;
    }
}

// Works like PaintRectangle but in half sizes, so each step comes off every side once. The entry's
// first aperture paints the edge and the round one the inside.
void PaintOctagon(TCoord X, TCoord Y, TCoord XS, TCoord YS)
{
    TCoord HX = XS / 2, HY = YS / 2, MinHX = 0, MinHY = 0;
    const TApertureShape* E = Entry(CurrentEntry);
    const TCoord A = Current.XSize;
    TCoord W = A, Step = A - 2 * Mil;
    const bool RoundAperture = Current.Shape == ak_Rounded;
    if (RoundAperture) {
        const TAperture* P = E && E->DCode > 0 ? FindAperture(E->DCode) : nullptr;
        if (P) {
            // The round aperture starts further in by 0.8535534 of the first aperture's size, less
            // 2 mils of overlap: 15.07 mils for a first aperture of 20.
            HX = HX - Round(P->XSize * 0.8535534) + 2 * Mil;
            HY = HY - Round(P->YSize * 0.8535534) + 2 * Mil;
        } else {
            HX -= 5 * Mil;
            HY -= 5 * Mil;
        }
        W = Round(A * 0.8535534);
        Step = W - 2 * Mil;
    } else if (E && E->SecondDCode > 0) {
        const TAperture* D2 = FindAperture(E->SecondDCode);
        // Limits the first aperture to the edge when a second one follows. With a 40 mil second
        // aperture the inset is 1.21 + 7 = 8.21 mils, so a 10 mil first aperture, stepping 8,
        // makes two outlines.
        const TCoord Inset = Round((D2 ? D2->XSize : 0) * 0.03033009) + 7 * Mil;
        MinHX = HX - Inset;
        MinHY = HY - Inset;
    }
    Step = std::max<TCoord>(Step, 1);
    const TCoord H = A / 2;
    while (HX > MinHX && HY > MinHY) {
        if (2 * HX <= W && 2 * HY <= W) {
            PlotLine(X, Y - Mil, X, Y + Mil);
        } else if (2 * HX <= W) {
            PlotLine(X, Y - HY + W / 2, X, Y + HY - W / 2);
        } else if (2 * HY <= W) {
            PlotLine(X - HX + W / 2, Y, X + HX - W / 2, Y);
        } else {
            // The aperture's centre runs inside the pad: the octagon shrunk by its radius, with the cut
            // that keeps a round aperture's edge on the chamfer.
            const TCoord C = std::min(HX, HY) / 2 + (RoundAperture ? Round(A * 0.2071068) : H);
            const std::array<TOutlinePoint, 8> P = OctagonCorners(HX - H, HY - H, C - H, C - H);
            // Starting at corner 6 and coming back to it through the other seven closes the
            // outline in eight draws.
            PlotMoveTo(static_cast<TCoord>(X + P[6].X), static_cast<TCoord>(Y + P[6].Y));
            for (std::size_t I : { 7, 0, 1, 2, 3, 4, 5, 6 })
                PlotDrawTo(static_cast<TCoord>(X + P[I].X), static_cast<TCoord>(Y + P[I].Y));
        }
        HX -= Step;
        HY -= Step;
    }
}

// Flashes the relief when the entry is a relief aperture of its own; otherwise the ring is drawn
// as separate arcs with the spokes left open. The caller must have set CurrentEntry.
void PaintRelief(TCoord X, TCoord Y, TCoord Size, TCoord Gap, TCoord Width, int Entries)
{
    const TApertureShape* E = Entry(CurrentEntry);
    if (!E || E->DCode != CurrentDCode)
        return;
    LoadAperture();
    if (E->MatchKind == mk_Flash && E->Shape == ak_Relief) {
        PlotFlash(X, Y);
        return;
    }
    const TCoord A = Current.XSize;
    // Size is the ring's inner diameter, so the aperture's centre runs half an aperture outside
    // it: size 60 with aperture 10 gives a radius of 35 and ink from 30 to 40.
    const TCoord R = (Size + A) / 2;
    if (R == 0)
        return;
    // The arcs stop short by half the spoke plus half the gap, because the aperture's round end
    // reaches further. A gap of 10 and a spoke of 12 give 11: 6 for the spoke and 5 for an
    // aperture as wide as the gap.
    const TCoord H = (Gap + Width) / 2;
    const TReliefOutline Ring = ReliefRingAcross(R, H, Entries, THalfGapRounding::Nearest);
    // This counts on the ring's last arc being the one that crosses 0 degrees. One from 280 to 80
    // would be drawn as 280 to 360 and then 0 to 80.
    for (std::size_t I = 0; I < Ring.Count; ++I) {
        const TReliefArc& Arc = Ring.Arcs[I];
        // The plotter's arcs run counter-clockwise within one turn: the arc through 0 degrees is
        // plotted in two parts.
        if (I + 1 == Ring.Count) {
            PlotArc(X, Y, R, Arc.Start, 360);
            PlotArc(X, Y, R, 0, Arc.End);
        } else {
            PlotArc(X, Y, R, Arc.Start, Arc.End);
        }
    }
}

namespace {

// The shape entry of a round stroke of Width when this pass's D-code plots it; null in another
// aperture's pass, or when no aperture matches (which is reported).
const TApertureShape* RoundStrokeEntry(std::int16_t& Index, TCoord Width, const char* What)
{
    if (IsOtherApertureEntry(Index))
        return nullptr;
    PollAbort();
    CurrentEntry = Resolve(Index, [Width] { return FindApertureShape(Width, Width, ak_Rounded); });
    if (CurrentEntry <= 0) {
        ReportMatchFailure(What, Width, Width, ak_Rounded);
        return nullptr;
    }
    const TApertureShape* E = Entry(CurrentEntry);
    // Only the first D-code counts here, although the early test lets the second one through, so a
    // stroke is plotted in a single pass.
    return E->DCode == CurrentDCode ? E : nullptr;
}

} // namespace

void PlotTrack(TTrack* T)
{
    const TApertureShape* E = RoundStrokeEntry(T->Index, T->Width, "Track");
    if (!E)
        return;
    CountPlottedTrack();
    LoadAperture();
    if (E->MatchKind == mk_Flash)
        PlotLine(T->X1, T->Y1, T->X2, T->Y2);
    else
        PaintStroke(T->X1, T->Y1, T->X2, T->Y2, T->Width);
    ShowPlottedTrack(T);
}

void PlotArcPrimitive(TArc* A)
{
    const TApertureShape* E = RoundStrokeEntry(A->Index, A->Width, "Arc");
    if (!E)
        return;
    CountPlottedArc();
    LoadAperture();
    double Start = A->StartAngle, End = A->EndAngle;
    // Equal angles stand for a full circle and are spelled out as 0 to 360 before plotting.
    if (Start == End) {
        Start = 0;
        End = 360;
    }
    // For a matched aperture its own size is passed as the width, so PaintArc begins with the
    // plain centre line arc. With the arc's width, an aperture even slightly narrower would trace
    // an outline instead.
    PaintArc(A->CenterX, A->CenterY, A->Radius, E->MatchKind == mk_Flash ? Current.XSize : A->Width, Start, End);
    ShowPlottedArc(A);
}

void PlotFill(TFill* F)
{
    if (IsOtherApertureEntry(F->Index))
        return;
    PollAbort();
    const TCoord X1 = std::min(F->X1, F->X2), X2 = std::max(F->X1, F->X2);
    const TCoord Y1 = std::min(F->Y1, F->Y2), Y2 = std::max(F->Y1, F->Y2);
    CurrentEntry = Resolve(F->Index, [&] { return FindApertureShape(X2 - X1, Y2 - Y1, ak_Rectangular); });
    if (CurrentEntry <= 0) {
        ReportMatchFailure("Fill", X2 - X1, Y2 - Y1, ak_Rectangular);
        return;
    }
    const TApertureShape* E = Entry(CurrentEntry);
    // In the second aperture's pass the fill is painted but not counted or shown, since the first
    // aperture's pass does both.
    if (E->SecondDCode == CurrentDCode && E->DCode != CurrentDCode) {
        LoadAperture();
        PaintRectangle(X1, Y1, X2, Y2);
        return;
    }
    if (E->DCode != CurrentDCode)
        return;
    CountPlottedFill();
    LoadAperture();
    const TCoord CX = X1 / 2 + X2 / 2, CY = Y1 / 2 + Y2 / 2;
    switch (E->MatchKind) {
    case mk_Flash:
        PlotFlash(CX, CY);
        break;
    // The aperture already fits the width, so one vertical line fills the shape. The ends are
    // drawn in by half the aperture: a 20 by 100 fill with a 20 by 20 aperture runs from 10 to 90.
    case mk_StrokeX:
        PlotLine(CX, Y1 + Current.YSize / 2, CX, Y2 - Current.YSize / 2);
        break;
    case mk_StrokeY:
        PlotLine(X1 + Current.XSize / 2, CY, X2 - Current.XSize / 2, CY);
        break;
    default:
        PaintRectangle(X1, Y1, X2, Y2);
        break;
    }
    ShowPlottedFill(F);
}

void PlotString(TStringPrim* S)
{
    // Every stroke has the string's line width, so its shape is known before the text is rendered: a
    // string of another aperture is not rendered only to learn that (one without the shape in the list
    // is, so that its first stroke reports it).
    if (S->Index == 0) {
        const TCoord W = std::max(S->LineWidth, MinStrokeWidth);
        const int Found = FindApertureShape(W, W, ak_Rounded);
        if (Found > 0)
            S->Index = static_cast<std::int16_t>(Found);
    }
    if (IsOtherApertureEntry(S->Index))
        return;
    PollAbort();
    const std::string Text = ExpandSpecialStringForPlot(S->Text, CurrentPlotCode).substr(0, 80);
    // PlotStringStroke sets this at the first stroke it draws, so a string that drew nothing in
    // this pass is neither counted nor shown.
    StrokeDrawn = false;
    CurrentString = S;
    const TLineProc Saved = StrokeLineProc;
    StrokeLineProc = PlotStringStroke;
    DrawStrokeString(Text, S->X, S->Y, S->Height, S->LineWidth, S->Rotation, S->Mirrored != 0, S->Font);
    StrokeLineProc = Saved;
    CurrentString = nullptr;
    if (StrokeDrawn) {
        CountPlottedString();
        ShowPlottedString(S);
    }
}

// Tries the cases in order: drill plots, a pad already known to flash, reliefs, pads at right
// angles, and then any other angle. The entry found is cached in the pad, so later passes can turn
// it away at the first test.
void PlotPad(TPad* P)
{
    PlottedAsFlash = false;
    if (IsPadVirtual(P) || IsOtherApertureEntry(P->Index))
        return;
    PollAbort();
    const int Code = CurrentPlotCode;
    // Drill plots go by the hole and not the pad's shape. They never store an entry in the pad,
    // and a pad without a hole leaves no mark.
    if (Code >= pc_DrillDrawing && Code <= pc_LastDrillDrawing) {
        if (P->HoleSize > 0 && CurrentDCode == DrillDrawingDCode) {
            CountPlottedPad();
            DrawDrillSymbol(P->X, P->Y, P->HoleSize);
            ShowPlottedPad(P);
        }
        return;
    }
    if (Code >= pc_DrillGuide && Code <= pc_LastDrillGuide) {
        if (P->HoleSize > 0 && CurrentDCode == DrillGuideDCode) {
            CountPlottedPad();
            const TArtworkOptions* Art = GetArtworkOptions();
            if (DrillGuideHasHole)
                PlotFlash(P->X, P->Y);
            else
                DrawDrillCross(P->X, P->Y, (Art ? Art->DrillGuideSize : 0) / 2);
            ShowPlottedPad(P);
        }
        return;
    }
    const int L = CurrentPlotLayer();
    const double R = P->Rotation;
    // The comparison is exact, so an angle a hair off 90 takes the general path below, where the
    // shape is painted turned.
    const bool Square = R == 0.0 || R == 180.0 || R == 90.0 || R == 270.0;
    // A square-on pad whose shape an earlier pass of this plot found to be flashed needs no sizes again:
    // the flash is at its centre.
    if (Square && P->Index > 0) {
        const TApertureShape* E = Entry(P->Index);
        if (E && E->MatchKind == mk_Flash && (E->DCode == CurrentDCode || E->SecondDCode == CurrentDCode)
            && GetPadShapeOnLayer(P, L) != ShapeRelief) {
            CurrentEntry = P->Index;
            LoadAperture();
            PlotFlash(P->X, P->Y);
            CountPlottedPad();
            ShowPlottedPad(P);
            return;
        }
    }
    TCoord XS = GetPadXSizeOnLayer(P, L), YS = GetPadYSizeOnLayer(P, L);
    if (XS <= 0 || YS <= 0)
        return;
    const int S = GetPadShapeOnLayer(P, L);
    // Only a failed match names the pad.
    auto Where = [P] { return "Pad at " + FormatCoord(P->X) + "," + FormatCoord(P->Y); };
    if (S == ShapeRelief) {
        CurrentEntry = Resolve(P->Index, [&] {
            // Without a relief aperture in the list, a round one as wide as the gap is taken, and
            // PaintRelief then draws the ring with it.
            const int Found = FindReliefShape(XS, P->ReliefGap, P->ReliefWidth, P->ReliefEntries);
            return Found > 0 ? Found : FindApertureShape(P->ReliefGap, P->ReliefGap, ak_Rounded);
        });
        if (CurrentEntry <= 0) {
            ReportMatchFailure("Relief", XS, XS, ak_Relief);
            return;
        }
        if (Entry(CurrentEntry)->DCode == CurrentDCode) {
            PaintRelief(P->X, P->Y, XS, P->ReliefGap, P->ReliefWidth, P->ReliefEntries);
            CountPlottedPad();
            ShowPlottedPad(P);
        }
        return;
    }
    if (Square) {
        // A quarter turn is the same as exchanging the sizes: a 60 by 30 pad at 90 degrees is
        // matched and painted as 30 by 60.
        if (R == 90.0 || R == 270.0)
            std::swap(XS, YS);
        CurrentEntry = Resolve(P->Index, [&] { return FindApertureShape(XS, YS, S); });
        if (CurrentEntry <= 0) {
            ReportMatchFailure(Where(), XS, YS, S);
            return;
        }
        const TApertureShape* E = Entry(CurrentEntry);
        // Recorded before the D-code test below, so the caller learns how the pad is plotted even
        // when its turn comes in another pass.
        PlottedAsFlash = E->MatchKind == mk_Flash;
        PlottedFlashEntry = CurrentEntry;
        if (E->DCode != CurrentDCode && E->SecondDCode != CurrentDCode)
            return;
        LoadAperture();
        switch (E->MatchKind) {
        case mk_Flash:
            PlotFlash(P->X, P->Y);
            break;
        case mk_StrokeX:
            PlotLine(P->X, P->Y - YS / 2 + Current.YSize / 2, P->X, P->Y + YS / 2 - Current.YSize / 2);
            break;
        case mk_StrokeY:
            PlotLine(P->X - XS / 2 + Current.XSize / 2, P->Y, P->X + XS / 2 - Current.XSize / 2, P->Y);
            break;
        default:
            if (S == ShapeRectangle)
                PaintRectangle(P->X - XS / 2, P->Y - YS / 2, P->X + XS / 2, P->Y + YS / 2);
            else if (S == ShapeOctagon)
                PaintOctagon(P->X, P->Y, XS, YS);
            else
                PaintRoundPad(P->X, P->Y, XS, YS);
            break;
        }
        CountPlottedPad();
        ShowPlottedPad(P);
        return;
    }
    const TCoord Min = std::min(XS, YS);
    const int LookShape = S == ShapeOctagon ? ak_Octagonal : ak_Rounded;
    // A turned rectangle is painted with strokes, so the search is for a round aperture of a
    // quarter of its shorter side: 10 for a 60 by 40 pad. The other shapes ask for one as wide as
    // their shorter side, which can cover them in one flash or line.
    const TCoord Look = S == ShapeRectangle ? std::min(XS / 4, YS / 4) : Min;
    CurrentEntry = Resolve(P->Index, [&] { return FindApertureShape(Look, Look, LookShape); });
    if (CurrentEntry <= 0) {
        ReportMatchFailure(Where(), Look, Look, LookShape);
        return;
    }
    const TApertureShape* E = Entry(CurrentEntry);
    if (E->DCode != CurrentDCode && E->SecondDCode != CurrentDCode)
        return;
    LoadAperture();
    // When the aperture covers the pad's width by itself, equal sizes need one flash and unequal
    // ones a line along the pad's axis.
    const bool ApertureOwn = E->MatchKind == mk_Flash || E->MatchKind == mk_StrokeX || E->MatchKind == mk_StrokeY;
    if (S == ShapeRectangle)
        PaintRotatedRectangle(P->X, P->Y, XS, YS, R, L);
    else if (ApertureOwn && XS == YS)
        PlotFlash(P->X, P->Y);
    else if (ApertureOwn)
        PlotLine(GetPadAxisStartX(P, L), GetPadAxisStartY(P, L), GetPadAxisEndX(P, L), GetPadAxisEndY(P, L));
    else
        PaintRotatedOblong(P->X, P->Y, XS, YS, R, L);
    CountPlottedPad();
    ShowPlottedPad(P);
}

void PlotVia(TVia* V)
{
    PlottedAsFlash = false;
    if (IsOtherApertureEntry(V->Index))
        return;
    PollAbort();
    const int Code = CurrentPlotCode;
    if (Code >= pc_DrillDrawing && Code <= pc_LastDrillDrawing) {
        if (V->HoleSize > 0 && CurrentDCode == DrillDrawingDCode) {
            CountPlottedVia();
            DrawDrillSymbol(V->X, V->Y, V->HoleSize);
            ShowPlottedVia(V);
        }
        return;
    }
    if (Code >= pc_DrillGuide && Code <= pc_LastDrillGuide) {
        if (V->HoleSize > 0 && CurrentDCode == DrillGuideDCode) {
            CountPlottedVia();
            if (DrillGuideHasHole)
                PlotFlash(V->X, V->Y);
            else
                DrawDrillCross(V->X, V->Y, 10 * Mil);
            ShowPlottedVia(V);
        }
        return;
    }
    const bool Plane = Code >= pc_FirstPlane && Code <= pc_LastPlane;
    // Every power plane takes its via size from the first plane's code; other plots use the layer
    // of their own code.
    const TCoord Size = GetViaSizeOnLayer(V, Plane ? pc_FirstPlane : PlotCodeLayer(Code));
    if (Size <= 0)
        return;
    CurrentEntry = Resolve(V->Index, [Size] { return FindApertureShape(Size, Size, ak_Rounded); });
    if (CurrentEntry <= 0) {
        ReportMatchFailure(Plane ? "Via Power Plane Clearance" : "Via", Size, Size, ak_Rounded);
        return;
    }
    const TApertureShape* E = Entry(CurrentEntry);
    PlottedAsFlash = E->MatchKind == mk_Flash;
    PlottedFlashEntry = CurrentEntry;
    if (E->DCode != CurrentDCode)
        return;
    CountPlottedVia();
    LoadAperture();
    // Without an exact aperture the via is a stroke whose ends coincide, so PaintStroke builds the
    // disc out of pairs of half circles.
    if (E->MatchKind == mk_Flash)
        PlotFlash(V->X, V->Y);
    else
        PaintStroke(V->X, V->Y, V->X, V->Y, Size);
    ShowPlottedVia(V);
}

// A flash needs nothing of the aperture's attributes, and every procedure that does loads them itself.
void FlashPlottedPad(TPad* P, TCoord X, TCoord Y, int Entry)
{
    // There is no match, D-code test or abort poll here: the caller passes an entry already known
    // to flash, with its D-code selected.
    CurrentEntry = Entry;
    PlotFlash(X, Y);
    CountPlottedPad();
    ShowPlottedPad(P);
}

void FlashPlottedVia(TVia* V, TCoord X, TCoord Y, int Entry)
{
    CurrentEntry = Entry;
    CountPlottedVia();
    PlotFlash(X, Y);
    ShowPlottedVia(V);
}

namespace {

// Any plot that is not a drill drawing is taken for a drill guide, so IsDrillPlot has to be asked
// first. A missing hole or an unset D-code gives -1.
int DrillPass(TCoord HoleSize)
{
    const int Code = CurrentPlotCode;
    const int D = Code >= pc_DrillDrawing && Code <= pc_LastDrillDrawing ? DrillDrawingDCode : DrillGuideDCode;
    return HoleSize > 0 && D > 0 ? D : -1;
}

bool IsDrillPlot()
{
    const int Code = CurrentPlotCode;
    return (Code >= pc_DrillDrawing && Code <= pc_LastDrillDrawing)
        || (Code >= pc_DrillGuide && Code <= pc_LastDrillGuide);
}

} // namespace

// Tells the pass of a pad without matching it: -1 when it leaves nothing on this plot, the D-code
// on a drill plot, and 0 when only a match can tell. The tests mirror the early exits of PlotPad
// and must change together with them.
int PassOfUncachedPad(const TPad* P)
{
    if (IsPadVirtual(P))
        return -1;
    if (IsDrillPlot())
        return DrillPass(P->HoleSize);
    const int L = CurrentPlotLayer();
    return GetPadXSizeOnLayer(P, L) <= 0 || GetPadYSizeOnLayer(P, L) <= 0 ? -1 : 0;
}

// The same answers for a via, using the size rule of PlotVia, the first plane's code standing for
// all planes.
int PassOfUncachedVia(const TVia* V)
{
    if (IsDrillPlot())
        return DrillPass(V->HoleSize);
    const int Code = CurrentPlotCode;
    const bool Plane = Code >= pc_FirstPlane && Code <= pc_LastPlane;
    return GetViaSizeOnLayer(V, Plane ? pc_FirstPlane : PlotCodeLayer(Code)) <= 0 ? -1 : 0;
}
