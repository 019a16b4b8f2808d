// Collecting the board's shapes and matching them to apertures.
#include "output/gerber/aperture_match.h"

#include "graphics/line_procs.h"
#include "graphics/stroke_font.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/primitive_access.h"
#include "model/record_gather.h"
#include "model/settings_records.h"
#include "model/units.h"
#include "output/gerber/aperture_table.h"
#include "output/statistics/board_statistics.h"
#include "services/date_time.h"
#include "services/file_helpers.h"
#include "services/rounding.h"
#include "services/safe_file.h"
#include "services/services.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Gathers the distinct shapes a board needs into one list and ties each to a D-code of the
// aperture table. CollectApertureShapes fills the list through collectors that all end in
// AddApertureShape; MatchShapesToApertures then looks for an aperture near the size and falls back
// to painting with a smaller one. The failure report and the marking of used D-codes read what
// matching left in the entries, so they come after it. CreateApertureListFromBoard goes the other
// way and fills the table from the collected shapes. The list, the drill codes and the counters
// are globals that the next run overwrites.
std::vector<TApertureShape> ShapeList;
std::int32_t DroppedShapeCount = 0;
// Indexed by the D-code itself, hence 1001 places for codes up to 1000; place 0 stays false.
std::array<bool, 1001> UsedDCodes {};
std::int32_t DrillGuideDCode = 0, DrillDrawingDCode = 0;
bool DrillGuideHasHole = false;
TCoord MinStrokeWidth = -1;

namespace {

constexpr TCoord Mil = UnitsPerMil;

void AddRound(TCoord W, bool Drawn)
{
    AddApertureShape(W, W, ak_Rounded, Drawn, 0, 0, 0);
}

void AddPadShapeOnLayer(const TPad* P, int Layer)
{
    const TCoord X = GetPadXSizeOnLayer(P, Layer), Y = GetPadYSizeOnLayer(P, Layer);
    if (X <= 0 || Y <= 0)
        return;
    const int S = GetPadShapeOnLayer(P, Layer);
    const TGerberOptions* G = GetGerberOptions();
    // Without options, or where relief shapes are not allowed, the relief is drawn instead of
    // flashed, and what it needs is a round aperture as wide as its air gap.
    if (S == ShapeRelief) {
        if (G && G->ReliefShapesAllowed)
            AddApertureShape(X, Y, ak_Relief, false, P->ReliefWidth, P->ReliefGap, P->ReliefEntries);
        else
            AddRound(P->ReliefGap, true);
        return;
    }
    // At right angles the pad can still be flashed, with its sides exchanged at 90 and 270
    // degrees. At other angles it is collected as a drawn shape: a 60 x 40 mil rectangle at 45
    // degrees asks for a round aperture of min(15, 10) = 10 mil, an octagon for an octagonal one
    // of its smaller side, the rest for a round one of that side.
    const double R = P->Rotation;
    if (R == 0.0 || R == 180.0)
        AddApertureShape(X, Y, S, false, 0, 0, 0);
    else if (R == 90.0 || R == 270.0)
        AddApertureShape(Y, X, S, false, 0, 0, 0);
    else if (S == ShapeRectangle)
        AddRound(std::min(X / 4, Y / 4), true);
    else if (S == ShapeOctagon)
        AddApertureShape(std::min(X, Y), std::min(X, Y), ak_Octagonal, true, 0, 0, 0);
    else
        AddRound(std::min(X, Y), true);
}

// What the pad shapes on every layer depend on, apart from the pad's place.
struct TPadShapeKey {
    int Layer = 0;
    TCoord Sizes[7] {};
    std::int16_t Shapes[3] {};
    int PlaneConnection = 0;
    double Rotation = 0;
    TCoord Expansions[3] {};
    TCoord ReliefWidth = 0, ReliefGap = 0;
    int ReliefEntries = 0;
    // Compares all fields, so anything the pad shapes come to depend on has to be added to this
    // key too; otherwise CollectPad would skip a pad whose shapes are new.
    bool operator==(const TPadShapeKey&) const = default;
};
TPadShapeKey LastPadKey;
bool HaveLastPad = false;

TPadShapeKey PadShapeKey(const TPad* P)
{
    // The values are matched to the fields by position, so this list must keep the order of the
    // declarations in TPadShapeKey.
    return { P->Layer,
        { P->TopXSize, P->TopYSize, P->MidXSize, P->MidYSize, P->BottomXSize, P->BottomYSize, P->HoleSize },
        { P->TopShape, P->MidShape, P->BottomShape }, P->PlaneConnection, P->Rotation,
        { P->SolderMaskExpansion, P->PasteMaskExpansion, P->PlaneClearance }, P->ReliefWidth, P->ReliefGap,
        P->ReliefEntries };
}

void CollectPad(TPad* P)
{
    if (IsPadVirtual(P))
        return;
    // The pads of a footprint mostly present the same shapes: a pad like the one before adds nothing,
    // as long as the list took all that one's shapes (it was not full).
    const TPadShapeKey Key = PadShapeKey(P);
    if (HaveLastPad && Key == LastPadKey && ShapeCount() < MaxApertureShapes)
        return;
    LastPadKey = Key;
    HaveLastPad = true;
    AddPadShapeOnLayer(P, 1);
    AddPadShapeOnLayer(P, 2);
    AddPadShapeOnLayer(P, 16);
    for (int L = 17; L <= 34; ++L)
        AddPadShapeOnLayer(P, L);
}

void CollectVia(TVia* V)
{
    // The three sizes of a via: a 50 mil via with a 28 mil hole, 4 mil of mask expansion and 10
    // mil of plane clearance gives rounds of 50, 58 and 48 mil. The clearance is measured from the
    // hole, not from the copper.
    AddRound(V->Diameter, false);
    if (V->SolderMaskExpansion != 0)
        AddRound(V->Diameter + 2 * V->SolderMaskExpansion, false);
    if (V->PlaneClearance != 0)
        AddRound(V->HoleSize + 2 * V->PlaneClearance, false);
}

// Carries the DrawFills argument of CollectApertureShapes into the fill callback, a lambda that
// captures nothing.
bool CollectingDrawnFills = false;

void CollectFill(TFill* F, bool Drawn)
{
    // The two corners may come in either order, so the sides are taken without sign.
    const TCoord W = std::abs(F->X2 - F->X1), H = std::abs(F->Y2 - F->Y1);
    if (!Drawn) {
        AddApertureShape(W, H, ak_Rectangular, false, 0, 0, 0);
        return;
    }
    TCoord Side = std::min(W, H);
    const TCoord P = GetGerberCoordinateScale() * Mil;
    // A drawn fill asks for a square no larger than its smaller side, cut down to a whole step of
    // P. With a scale of 1 the step is 1 mil and 12.7 mil becomes 12; with a scale of 10 it is 10
    // mil and 12.7 becomes 10. A side up to one step is kept as it is, since the division would
    // turn a smaller one into 0.
    if (Side > P)
        Side = Side / P * P;
    AddApertureShape(Side, Side, ak_Rectangular, true, 0, 0, 0);
}

// Text strokes are written no thinner than the thinnest round drawing aperture, so they are collected so.
void CollectStrokeShape(TCoord, TCoord, TCoord, TCoord, TCoord Width)
{
    // With no round drawing aperture MinStrokeWidth is -1 and the stroke keeps its own width.
    AddRound(std::max(Width, MinStrokeWidth), true);
}

bool HasShape(TCoord X, TCoord Y, int Shape, bool Drawn, TCoord ReliefWidth, TCoord ReliefGap, int ReliefEntries)
{
    // MinSize is left out because it follows from the two sizes.
    const auto Same = [&](const TApertureShape& E) {
        return E.XSize == X && E.YSize == Y && E.Shape == Shape && E.ReliefEntries == ReliefEntries
            && E.ReliefWidth == ReliefWidth && E.ReliefGap == ReliefGap && (E.Drawn != 0) == Drawn;
    };
    // Runs of records share a shape (the tracks of a routed board one width): the entry found last is
    // looked at first.
    static std::size_t Last = 0;
    // Last keeps its value between calls and also after the list is cleared, hence the bound
    // check. An index left from an earlier run does no harm, as the entry it points to is compared
    // in full.
    if (Last < ShapeList.size() && Same(ShapeList[Last]))
        return true;
    for (std::size_t I = 0; I < ShapeList.size(); ++I)
        if (Same(ShapeList[I])) {
            Last = I;
            return true;
        }
    return false;
}

// Depends on StrokeLineProc being CollectStrokeShape, which CollectApertureShapes sets up before
// it comes here: the strokes of the rendered text reach the list through that procedure.
void CollectString(TStringPrim* S)
{
    // Every stroke of a string has its line width: once that shape is listed, rendering adds nothing.
    const TCoord W = std::max(S->LineWidth, MinStrokeWidth);
    if (HasShape(W, W, ak_Rounded, true, 0, 0, 0))
        return;
    DrawStrokeString(S->Text, S->X, S->Y, S->Height, S->LineWidth, S->Rotation, S->Mirrored != 0, S->Font);
}

// Tries three size ranges, each taking the largest aperture that fits. For a 100 mil round R is 52
// mil, so the ranges are 26 to 52, 4 to 52 and at last 4 to 98 mil. The 80 mil cap holds for the
// first two. For very small shapes a range can have its lower end above its upper end; it then
// finds nothing and the next one is tried.
bool MatchRoundByDrawing(TApertureShape& E)
{
    const TCoord M = E.MinSize, R = M / 2 + 2 * Mil;
    std::int32_t D = -1;
    if (FindLargestSquareAperture(D, ak_Rounded, std::max(4 * Mil, R / 2), std::min(R, 80 * Mil), au_Drawing)
        || FindLargestSquareAperture(D, ak_Rounded, std::min(R, 4 * Mil), std::min(R, 80 * Mil), au_Drawing)
        || FindLargestSquareAperture(D, ak_Rounded, 4 * Mil, M - 2 * Mil, au_Drawing)) {
        E.DCode = static_cast<std::int16_t>(D);
        E.MatchKind = mk_PaintRound;
        return true;
    }
    return false;
}

TCoord SizeOf(std::int32_t D)
{
    const TAperture* A = FindAperture(D);
    return A ? A->XSize : 0;
}

// For a smaller side of 40 mil the first search takes a square of 12 to 40 mil, which does the job
// alone.
bool MatchRectangleByDrawing(TApertureShape& E)
{
    const TCoord M = E.MinSize;
    std::int32_t D = -1;
    if (FindLargestSquareAperture(D, ak_Rectangular, M / 4 + 2 * Mil, M, au_Drawing)) {
        E.DCode = static_cast<std::int16_t>(D);
        E.MatchKind = mk_PaintRectangle;
        return true;
    }
    // Reached only when no square of a quarter of the side plus 2 mil exists, so the one found
    // here is small. A round aperture more than twice its size is then kept as a second code: with
    // a 100 mil side and a 12 mil square, a 50 mil round qualifies because 24 < 50.
    if (FindLargestSquareAperture(D, ak_Rectangular, 4 * Mil, M, au_Drawing)) {
        E.DCode = static_cast<std::int16_t>(D);
        E.MatchKind = mk_PaintRectangle;
        const TCoord A = SizeOf(D);
        std::int32_t D2 = -1;
        if (FindLargestSquareAperture(D2, ak_Rounded, 4 * Mil, M - 10 * Mil, au_Drawing) && 2 * A < SizeOf(D2))
            E.SecondDCode = static_cast<std::int16_t>(D2);
        return true;
    }
    return false;
}

// The order of the searches is the order of preference. For 100 mil they are an octagon of 52 to
// 100, a square of 39.5 to 50, a smaller square from 4 mil and a smaller octagon from 4 mil. All
// give mk_PaintOctagon, so the shape of the aperture used has to be read from the table by its
// D-code.
bool MatchOctagonByDrawing(TApertureShape& E)
{
    const TCoord M = E.MinSize, Half = Round(0.5 * M);
    std::int32_t D = -1;
    auto Take = [&E](std::int32_t Code) {
        E.DCode = static_cast<std::int16_t>(Code);
        E.MatchKind = mk_PaintOctagon;
        return true;
    };
    // Looks for a round aperture at least twice as large as the small one just chosen: beside a 20
    // mil square in a 100 mil octagon it may measure 40 to 90 mil. When there is none, SecondDCode
    // keeps the -1 set before matching.
    auto Second = [&E, M](std::int32_t Code) {
        const TCoord A = SizeOf(Code);
        std::int32_t D2 = -1;
        if (FindLargestSquareAperture(D2, ak_Rounded, std::max(2 * A, 10 * Mil), M - 10 * Mil, au_Drawing))
            E.SecondDCode = static_cast<std::int16_t>(D2);
    };
    if (FindLargestSquareAperture(D, ak_Octagonal, M / 2 + 2 * Mil, M, au_Drawing))
        return Take(D);
    if (FindLargestSquareAperture(D, ak_Rectangular, Round(0.375 * M) + 2 * Mil, Half, au_Drawing))
        return Take(D);
    if (FindLargestSquareAperture(D, ak_Rectangular, 4 * Mil, Half, au_Drawing)) {
        Second(D);
        return Take(D);
    }
    if (FindLargestSquareAperture(D, ak_Octagonal, 4 * Mil, Half, au_Drawing)) {
        Second(D);
        return Take(D);
    }
    return false;
}

// The relief is stroked with an aperture of its air gap, so the air gap is the size looked for.
bool MatchReliefByDrawing(TApertureShape& E)
{
    const TGerberOptions* G = GetGerberOptions();
    const TCoord V = E.ReliefGap;
    std::int32_t D = -1;
    // Copies, because a successful search writes the aperture's size into them while the entry
    // must keep its own air gap.
    TCoord X = V, Y = V;
    if (FindApertureWithinTolerance(D, X, Y, ak_Rounded, 0, 0, 0, au_Drawing, G->TolerancePlus, G->ToleranceMinus)
        || FindLargestSquareAperture(D, ak_Rounded, 4 * Mil, V - 2 * Mil, au_Drawing)) {
        E.DCode = static_cast<std::int16_t>(D);
        E.MatchKind = mk_PaintRound;
        return true;
    }
    return false;
}

std::string ShapeText(const TApertureShape& E)
{
    return ApertureShapeName(E.Shape) + " " + FormatCoord(E.XSize) + " x " + FormatCoord(E.YSize);
}

// T must be the real type of the records in the given range, since the cast is not checked. An
// abort ends the loop between two records.
template <class T>
void CollectGathered(const std::vector<TRecordLinks*>& Records, std::size_t Begin, std::size_t End, void (*Collect)(T*))
{
    for (std::size_t I = Begin; I < End && !AbortRequested; ++I) {
        FetchRecordAhead(Records, I);
        Collect(static_cast<T*>(Records[I]));
    }
}

} // namespace

int ShapeCount()
{
    return static_cast<int>(ShapeList.size());
}

void AddApertureShape(
    TCoord X, TCoord Y, int Shape, bool Drawn, TCoord ReliefWidth, TCoord ReliefGap, int ReliefEntries)
{
    // Duplicates are sorted out before the limit is tested, so a shape already listed does not
    // count as dropped when the list is full.
    if (HasShape(X, Y, Shape, Drawn, ReliefWidth, ReliefGap, ReliefEntries))
        return;
    if (ShapeCount() >= MaxApertureShapes) {
        ++DroppedShapeCount;
        return;
    }
    TApertureShape E;
    E.Drawn = Drawn ? 1 : 0;
    E.Shape = static_cast<std::int16_t>(Shape);
    E.XSize = X;
    E.YSize = Y;
    E.ReliefWidth = ReliefWidth;
    E.ReliefGap = ReliefGap;
    E.ReliefEntries = static_cast<std::int16_t>(ReliefEntries);
    E.MinSize = std::min(X, Y);
    ShapeList.push_back(E);
}

void CollectApertureShapes(bool DrawFills, bool Recount)
{
    if (Recount)
        CountPrimitives();
    ShapeList.clear();
    // Goes together with clearing the list: if the last pad of an earlier run were still
    // remembered, an equal first pad would be skipped and its shapes would be missing.
    HaveLastPad = false;
    DroppedShapeCount = 0;
    CollectingDrawnFills = DrawFills;
    ForEachArc([](TArc* A) {
        StepProgress();
        AddRound(A->Width, true);
    });
    ForEachFill([](TFill* F) {
        StepProgress();
        CollectFill(F, CollectingDrawnFills);
    });
    ForEachPad([](TPad* P) {
        StepProgress();
        CollectPad(P);
    });
    // Tracks, vias and the components' records, the most of a board, are read gathered.
    static thread_local std::vector<TRecordLinks*> Records;
    Records.clear();
    GatherTracks(Records);
    CollectGathered<TTrack>(Records, 0, Records.size(), [](TTrack* T) {
        StepProgress();
        AddRound(T->Width, true);
    });
    Records.clear();
    GatherVias(Records);
    CollectGathered<TVia>(Records, 0, Records.size(), [](TVia* V) {
        StepProgress();
        CollectVia(V);
    });
    // Text is rendered from here on with the line procedure exchanged. The old one is put back at
    // the end, also after an abort, so no return may be placed in between.
    const TLineProc Saved = StrokeLineProc;
    StrokeLineProc = CollectStrokeShape;
    static thread_local TGatheredComponents Owned;
    GatherComponents(Owned);
    for (std::size_t I = 0; I < Owned.Components.size() && !AbortRequested; ++I) {
        TComponent* C = Owned.Components[I];
        const std::vector<TRecordLinks*>& R = Owned.Records;
        // The second argument of Begin and End picks the kind of record: 0 arcs, 1 fills, 2 pads,
        // 3 strings, 4 tracks, 5 vias. The casts in CollectGathered rest on these numbers. Fills
        // of components are collected as flashed whatever DrawFills says.
        CollectGathered<TArc>(R, Owned.Begin(I, 0), Owned.End(I, 0), [](TArc* A) { AddRound(A->Width, true); });
        CollectGathered<TFill>(R, Owned.Begin(I, 1), Owned.End(I, 1), [](TFill* F) { CollectFill(F, false); });
        CollectGathered(R, Owned.Begin(I, 2), Owned.End(I, 2), CollectPad);
        CollectGathered(R, Owned.Begin(I, 3), Owned.End(I, 3), CollectString);
        CollectGathered<TTrack>(R, Owned.Begin(I, 4), Owned.End(I, 4), [](TTrack* T) { AddRound(T->Width, true); });
        CollectGathered(R, Owned.Begin(I, 5), Owned.End(I, 5), CollectVia);
        if (C->CommentString && IsComponentCommentShown(C))
            CollectString(C->CommentString);
        if (C->DesignatorString && IsComponentDesignatorShown(C))
            CollectString(C->DesignatorString);
    }
    ForEachString([](TStringPrim* S) {
        StepProgress();
        CollectString(S);
    });
    // The letter is rendered at the drill symbol size, 50 mil without options, so that its stroke
    // width is in the list even when the board holds no text.
    const TArtworkOptions* A = GetArtworkOptions();
    const TCoord H = A ? A->DrillSymbolSize : 50 * Mil;
    DrawStrokeString("I", 0, 0, H, GetStringStrokeWidth(H, StrokeFontSansSerif), 0.0, false, StrokeFontSansSerif);
    StrokeLineProc = Saved;
}

void MatchShapesToApertures()
{
    const TGerberOptions* G = GetGerberOptions();
    for (TApertureShape& E : ShapeList) {
        E.DCode = E.SecondDCode = -1;
        E.MatchKind = mk_None;
        const int Use = E.Drawn ? au_Drawing : au_Flashing;
        // The searches overwrite X and Y with the aperture's size when they succeed; the entry
        // keeps the size the board asked for.
        TCoord X = E.XSize, Y = E.YSize;
        std::int32_t D = -1;
        // The nearest aperture within the tolerances comes first, then a square one moved along
        // the shape. A 100 x 20 mil rectangle with a 20 mil square fails for X, as 100 - 20 is far
        // out of tolerance, and matches for Y, giving mk_StrokeY. The painting searches below are
        // the last resort.
        if (FindApertureWithinTolerance(D, X, Y, E.Shape, E.ReliefGap, E.ReliefWidth, E.ReliefEntries, Use,
                G->TolerancePlus, G->ToleranceMinus))
            E.MatchKind = mk_Flash;
        else if (FindSquareApertureForX(D, X, Y, E.Shape, au_Drawing, G->TolerancePlus, G->ToleranceMinus))
            E.MatchKind = mk_StrokeX;
        else if (FindSquareApertureForY(D, X, Y, E.Shape, au_Drawing, G->TolerancePlus, G->ToleranceMinus))
            E.MatchKind = mk_StrokeY;
        if (E.MatchKind != mk_None) {
            E.DCode = static_cast<std::int16_t>(D);
            continue;
        }
        bool Found = false;
        switch (E.Shape) {
        case ak_Rounded:
            Found = MatchRoundByDrawing(E);
            break;
        case ak_Rectangular:
            Found = MatchRectangleByDrawing(E);
            break;
        case ak_Octagonal:
            Found = MatchOctagonByDrawing(E);
            break;
        case ak_Relief:
            Found = MatchReliefByDrawing(E);
            break;
        default:
            break;
        }
        if (!Found)
            E.MatchKind = mk_Failed;
    }
    ChooseDrillApertures();
}

void ChooseDrillApertures()
{
    if (BoardStatistics.HoleCount <= 0) {
        DrillGuideDCode = DrillDrawingDCode = 0;
        DrillGuideHasHole = false;
        return;
    }
    // The hole search answers -1 for none and the round search answers 0. As the fallback replaces
    // the -1, both drill codes end as 0 when nothing is found, which is the value
    // MatchFailureLines tests for.
    DrillGuideDCode = SmallestHoleApertureDCode();
    DrillGuideHasHole = DrillGuideDCode > 0;
    if (!DrillGuideHasHole)
        DrillGuideDCode = SmallestRoundApertureDCode(au_Drawing);
    DrillDrawingDCode = SmallestRoundApertureDCode(au_Drawing);
}

std::vector<std::string> MatchFailureLines()
{
    std::vector<std::string> Lines;
    for (const TApertureShape& E : ShapeList)
        if (E.MatchKind == mk_Failed)
            Lines.push_back("Failed to Match Shape : " + ShapeText(E));
    if (BoardStatistics.HoleCount > 0 && DrillGuideDCode == 0)
        Lines.push_back("Failed to find aperture for Drill Guide creation");
    if (BoardStatistics.HoleCount > 0 && DrillDrawingDCode == 0)
        Lines.push_back("Failed to find aperture for Drill Drawing creation");
    // The limit stands in the text as a number and has to follow MaxApertureShapes.
    if (DroppedShapeCount > 0)
        Lines.push_back(
            "Shape List Full (16000 Limit) : " + std::to_string(DroppedShapeCount) + " Shapes Not Collected");
    return Lines;
}

std::string MatchReportFileName()
{
    return SetFileExtension(GetBoardTitle(), "MAT");
}

bool WriteMatchReport()
{
    const std::vector<std::string> Failures = MatchFailureLines();
    if (Failures.empty())
        return false;
    const std::string Name = MatchReportFileName();
    TSafeFile F;
    if (F.Open(Name)) {
        F.WriteLine("Gerber Generation Matching Errors for : " + GetBoardTitle());
        F.WriteLine("-------------------------------------");
        F.WriteLine("Date : " + GetDateText() + "   Time : " + GetTimeText());
        F.WriteLine("");
        for (const std::string& L : Failures)
            F.WriteLine(L);
        F.WriteLine("");
        F.WriteLine("Total Shapes That Failed To Match " + std::to_string(Failures.size()));
    }
    // One test covers both a file that did not open and one that could not be committed. The
    // result stays true in either case, because the shapes are unmatched whether or not the report
    // was written.
    if (!F.IsOpen() || !F.Commit()) {
        SetIOResult(F.IOCode() ? F.IOCode() : io_WriteError);
        CheckIOResult();
    }
    Beep();
    ShowStopMessage("Failed to Match All Shapes. See File : " + Name);
    return true;
}

void MarkUsedApertures()
{
    UsedDCodes.fill(false);
    // Unmatched entries carry -1 and an unused drill code is 0; both are passed over here.
    auto Mark = [](std::int32_t D) {
        if (D >= 1 && D <= 1000)
            UsedDCodes[static_cast<std::size_t>(D)] = true;
    };
    for (const TApertureShape& E : ShapeList) {
        Mark(E.DCode);
        Mark(E.SecondDCode);
    }
    if (DrillGuideDCode > 0)
        Mark(DrillGuideDCode);
    if (DrillDrawingDCode > 0)
        Mark(DrillDrawingDCode);
}

// Drawn is not compared: when a size is listed both flashed and drawn, the position of the one
// collected first is returned.
int FindApertureShape(TCoord X, TCoord Y, int Shape)
{
    for (int I = 0; I < ShapeCount(); ++I)
        if (ShapeList[I].XSize == X && ShapeList[I].YSize == Y && ShapeList[I].Shape == Shape)
            return I + 1;
    return -1;
}

// The gap comes before the width here, the reverse of AddApertureShape. Both are TCoord, so
// exchanged arguments would compile.
int FindReliefShape(TCoord X, TCoord ReliefGap, TCoord ReliefWidth, int ReliefEntries)
{
    for (int I = 0; I < ShapeCount(); ++I) {
        const TApertureShape& E = ShapeList[I];
        if (E.Shape == ak_Relief && E.XSize == X && E.ReliefGap == ReliefGap && E.ReliefWidth == ReliefWidth
            && E.ReliefEntries == ReliefEntries)
            return I + 1;
    }
    return -1;
}

void CreateApertureListFromBoard()
{
    // Cleared before the run so that a full table is reported once during it, and again afterwards
    // so that later actions can report it anew.
    ApertureSpaceWarned = false;
    CollectApertureShapes(true);
    ClearApertureTable();
    const TGerberOptions* G = GetGerberOptions();
    int N = 1;
    // N moves on only when an aperture was added, so refused duplicates leave no gaps in the
    // numbers: the first becomes D11, the next one accepted D12.
    for (const TApertureShape& E : ShapeList)
        if (AddAperture(N + 10, E.XSize, E.YSize, E.Shape, G->FlashPadsOnly && !E.Drawn, E.ReliefWidth, E.ReliefGap,
                E.ReliefEntries))
            ++N;
    SortApertureTable();
    ApertureSpaceWarned = false;
}
