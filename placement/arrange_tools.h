// The arrange tools: the row tools (spread, expand, contract) that set the selected components along
// one axis with equal gaps, the align tools that bring their edges or centres level with a master,
// and the held coordinate of Align Components. Sizes are taken on arrange boxes (the box grown on
// every side by the component's whole clearance); moved components end on the placement grid.
#pragma once

#include "model/primitives.h"

#include <cstdint>

enum class TArrangeAxis : std::uint8_t { X, Y };
enum class TRowMode : std::uint8_t { Spread, Expand, Contract };
enum class TAlignEdge : std::uint8_t { Left, Right, Top, Bottom, CentreY, CentreX };

struct TArrangeBox {
    TCoord X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};
TArrangeBox ArrangeBoxOf(const TComponent* Comp);

std::int32_t ArrangeRoundUp(std::int32_t V);
std::int32_t ArrangeRoundNearest(std::int32_t V);
// Steps the wanted reference point by grid steps until the component's box lies within 0..999,990,000.
void KeepBoxOnBoard(const TComponent* Comp, TCoord& X, TCoord& Y);
// The reference point to the nearer of the two grid values (Up: always the upper one), kept on the
// board; the move is recorded.
void SnapToArrangeGrid(TComponent* Comp, bool Up);
void MoveAndSnap(TComponent* Comp, TCoord X, TCoord Y);

// True when a component is selected; otherwise "Nothing Has Been Selected" is shown.
bool AnyComponentSelected();
void RedrawSelectedComponents();

// The tools themselves, on the selected components, recorded in the open group.
void ArrangeSelectedInRow(TArrangeAxis Axis, TRowMode Mode);
void AlignSelectedToMaster(TComponent* Master, TAlignEdge Edge);

// The commands' frame: opens the group, refuses an empty selection, and runs the tool under the busy
// cursor with the board marked modified. The align form asks PickMaster for its master; nil ends it.
using TPickMaster = TComponent* (*)();
void RunRowTool(const char* UndoName, TArrangeAxis Axis, TRowMode Mode);
void RunAlignTool(const char* UndoName, TAlignEdge Edge, TPickMaster PickMaster);

// The coordinate that Align Components holds while C is dragged level with Master: states 1 tops,
// 2 bottoms, 3 left edges, 4 right edges, 5 centres in Y, 6 centres in X.
struct TAlignHold {
    bool HoldX = false, HoldY = false;
    TCoord X = 0, Y = 0;
};
TAlignHold AlignConstraint(const TComponent* C, const TComponent* Master, int State);
