// Changes to the cell map while the maze routes: one connection's copper painted or erased, blockers painted
// again with a wider clearance, pad and via entries opened, and the layers a via leads to.
#pragma once

#include "autoroute/cell_map_builder.h"
#include "model/primitives.h"

#include <array>
#include <cstdint>

extern TConnection* MarkedConnection;
// The net being routed: a widened pad of it is not painted as a blocker.
extern TNet* MazeRouteNet;

// The rectangle of cells a search wrote into, so that its clean-up visits only those.
struct TTouchedCells {
    std::int32_t X1 = 0, Y1 = 0, X2 = -1, Y2 = -1;
    bool Empty() const { return X2 < X1 || Y2 < Y1; }
    void Add(std::int32_t X, std::int32_t Y);
};
extern TTouchedCells SearchTouched;
// Writes a search mark and widens the touched rectangle.
void MarkVisitedCell(std::int32_t X, std::int32_t Y, int Layer, TCellCode Code);

// Paints Conn's board tracks, arcs and vias with the current paint code; nil does nothing.
void MarkConnectionCopper(TConnection* Conn);
// The blocking connection's copper becomes free cells.
void UnmarkCurrentConnection();
void ClearPadCells(const TPad* Pad);
void PaintPadCells(const TPad* Pad);

// Every blocker as an obstacle; one listed again later is painted one grid step wider.
void PaintBlockers();
// The widened footprints of repeated blockers erased and their normal ones painted again.
void RestoreRepeatedBlockers();

// Entry channels through a pad's block along its longer side (a cross for a square pad of a compact part).
void OpenPadChannel(TCoord X, TCoord Y, TCoord SizeA, TCoord SizeB, int Layer, const TPad* Pad, const TNet* Net);
bool IsWideComponent(const TComponent* Comp);
bool IsTallComponent(const TComponent* Comp);
TComponent* FindPadComponent(const TPad* Pad, const TNet* Net);
void OpenViaCross(TCoord X, TCoord Y, TCoord Diameter, int FromLayer, int ToLayer);
void MarkViaCentre(TCoord X, TCoord Y, int FromLayer, int ToLayer, TCellCode Code);

// For each layer: its blind-via partner when it has one, else the next layer in use, cyclically.
void SetViaTargetLayers();
