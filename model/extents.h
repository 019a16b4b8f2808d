// Where things lie and which layers they use: one primitive's rectangle, stored
// boxes of strings, polygons and components, the extents accumulator, and the
// board's extents and layers in use.
#pragma once

#include "model/model_types.h"
#include "model/primitives.h"

#include <array>
#include <string_view>

// Measures a stroke-font text (the graphics layer's measure, installed by the shell).
struct TExtentsHooks {
    void (*MeasureStrokeString)(std::string_view Text, TCoord X, TCoord Y, TCoord Height, TCoord LineWidth,
        double Rotation, bool Mirrored, int Font, TCoord& X1, TCoord& Y1, TCoord& X2, TCoord& Y2)
        = nullptr;
};
// Null: a text measures as its insertion point.
extern TExtentsHooks ExtentsHooks;

// The accumulator, filled by a walk and read right after it.
extern bool ExtentsFound;
extern TCoord ExtentsMinX, ExtentsMinY, ExtentsMaxX, ExtentsMaxY;
// Layers 1..34 and display slots 35..42; element 0 unused.
extern std::array<bool, LastDisplaySlot + 1> LayerInUse;
// 0 through holes, 1..8 the blind and buried via pairs.
extern std::array<bool, 9> DrillPairUsed;
extern bool PadSeen;

// Rectangles of one primitive, X1 <= X2 and Y1 <= Y2.
void OrderCoordPair(TCoord& A, TCoord& B);
void GetTrackRectangle(const TTrack* T, TCoord& X1, TCoord& Y1, TCoord& X2, TCoord& Y2);
void GetViaRectangle(const TVia* V, TCoord& X1, TCoord& Y1, TCoord& X2, TCoord& Y2);
void GetFillRectangle(const TFill* F, TCoord& X1, TCoord& Y1, TCoord& X2, TCoord& Y2);
void GetStringRectangle(const TStringPrim* S, TCoord& X1, TCoord& Y1, TCoord& X2, TCoord& Y2);
void GetPadRectangle(const TPad* P, TCoord& X1, TCoord& Y1, TCoord& X2, TCoord& Y2);
void GetArcRectangle(const TArc* A, TCoord& X1, TCoord& Y1, TCoord& X2, TCoord& Y2);
inline void GetTrackExtentBox(const TTrack* T, TCoord& X1, TCoord& Y1, TCoord& X2, TCoord& Y2)
{
    GetTrackRectangle(T, X1, Y1, X2, Y2);
}
inline void GetViaExtentBox(const TVia* V, TCoord& X1, TCoord& Y1, TCoord& X2, TCoord& Y2)
{
    GetViaRectangle(V, X1, Y1, X2, Y2);
}
inline void GetPadExtentBox(const TPad* P, TCoord& X1, TCoord& Y1, TCoord& X2, TCoord& Y2)
{
    GetPadRectangle(P, X1, Y1, X2, Y2);
}
inline void GetArcExtentBox(const TArc* A, TCoord& X1, TCoord& Y1, TCoord& X2, TCoord& Y2)
{
    GetArcRectangle(A, X1, Y1, X2, Y2);
}

void ResetExtents();
void AddToExtents(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2);
void MarkLayerInUse(int Layer);
// The accumulated rectangle, or the whole board when nothing was added.
void GetExtents(TCoord& X1, TCoord& Y1, TCoord& X2, TCoord& Y2);
bool IsLayerInUse(int Layer);
bool IsDrillPairUsed(int Pair);
bool WasPadSeen();

// Per-kind contributions to the accumulator.
void TrackExtents(const TTrack* T);
void ArcExtents(const TArc* A);
void FillExtents(const TFill* F);
void StringExtents(const TStringPrim* S);
void ViaExtents(const TVia* V);
void PadExtents(const TPad* P);
void ComponentExtents(const TComponent* C);

// Stored boxes.
void ComputeStringExtents(TStringPrim* S);
void UpdateStringExtents(TStringPrim* S);
void UpdatePolygonExtents(TPolygon* P);
void UpdateComponentExtents(TComponent* C);
void SetComponentSideFromPrimitives(TComponent* C);
void SetComponentSideFromTexts(TComponent* C);
inline void RestoreComponentSide(TComponent* C)
{
    SetComponentSideFromTexts(C);
}

// Whole-board operations on CurrentBoard.
void UpdateBoardExtents();
void RecalcBoardExtents();
bool GetSelectionExtents(TCoord& X1, TCoord& Y1, TCoord& X2, TCoord& Y2);
inline bool GetSelectionExtent(TCoord& X1, TCoord& Y1, TCoord& X2, TCoord& Y2)
{
    return GetSelectionExtents(X1, Y1, X2, Y2);
}
bool GetKeepOutExtents(TCoord& X1, TCoord& Y1, TCoord& X2, TCoord& Y2);
void ScanLayersInUse();
bool LayerHasPrimitives(int Layer);
