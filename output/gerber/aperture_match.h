// The shape list of a photoplot: every distinct shape the board needs, each tied to an aperture of the
// table (flashed within the tolerances, stroked with a square aperture, or painted with a smaller one),
// the drill apertures, the match report and the D-codes a plot uses. Also builds a table from the board.
#pragma once

#include "model/model_types.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

enum TMatchKind : std::uint8_t {
    mk_None = 0,
    mk_Flash = 1,
    mk_StrokeX = 2,
    mk_StrokeY = 3,
    mk_PaintRound = 4,
    mk_PaintRectangle = 5,
    mk_PaintOctagon = 6,
    mk_Failed = 10,
};

struct TApertureShape {
    std::uint8_t Drawn = 0;
    std::int16_t Shape = 0;
    TCoord XSize = 0, YSize = 0;
    TCoord ReliefWidth = 0, ReliefGap = 0;
    std::int16_t ReliefEntries = 0;
    TCoord MinSize = 0;
    std::uint8_t MatchKind = mk_None;
    std::int16_t DCode = -1;
    std::int16_t SecondDCode = -1;
};

constexpr int MaxApertureShapes = 16000;

// Positions 1..ShapeCount() are ShapeList[0 .. ShapeCount() - 1].
extern std::vector<TApertureShape> ShapeList;
// Distinct shapes that found no room in the list during the last collection.
extern std::int32_t DroppedShapeCount;
extern std::array<bool, 1001> UsedDCodes;
extern std::int32_t DrillGuideDCode, DrillDrawingDCode;
extern bool DrillGuideHasHole;
// The smallest round drawing aperture (-1 none); text strokes are never thinner.
extern TCoord MinStrokeWidth;

int ShapeCount();
// Recounts the board's statistics first, unless the caller has just counted them.
void CollectApertureShapes(bool DrawFills, bool Recount = true);
void AddApertureShape(
    TCoord X, TCoord Y, int Shape, bool Drawn, TCoord ReliefWidth, TCoord ReliefGap, int ReliefEntries);
void MatchShapesToApertures();
void ChooseDrillApertures();
// The report lines (without the head) of the failures; empty when everything matched.
std::vector<std::string> MatchFailureLines();
// Writes the report named after the board with "MAT" when something failed (or the list overflowed);
// true when it did, so the run stops.
bool WriteMatchReport();
std::string MatchReportFileName();
void MarkUsedApertures();
// Positions 1..; -1 when none.
int FindApertureShape(TCoord X, TCoord Y, int Shape);
int FindReliefShape(TCoord X, TCoord ReliefGap, TCoord ReliefWidth, int ReliefEntries);
// Command 67: one aperture per distinct shape of the board, D11 upward.
void CreateApertureListFromBoard();
