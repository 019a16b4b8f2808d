// Edit Polygon Vertices: on a picked plane the cursor inserts (Insert), drags (Enter, a left click),
// deletes (Delete), curves (A) and straightens (T) vertices and edges; Esc ends the edit and the plane
// is repoured with its new outline.
#pragma once

#include "model/primitives.h"

constexpr int EditPolygonVerticesCommand = 102;

// The key actions at a cursor point, on the plane's outline. Each answers false (after a beep) when it
// refuses: a delete on a triangle, an insert past the outline's point limit.
int NearestVertex(const TPolygon* P, TCoord X, TCoord Y);
int NearestEdge(const TPolygon* P, TCoord X, TCoord Y);
bool InsertVertexAt(TPolygon* P, TCoord X, TCoord Y);
bool DeleteNearestVertex(TPolygon* P, TCoord X, TCoord Y);
void StraightenNearestEdge(TPolygon* P, TCoord X, TCoord Y);
bool ArcNearestEdge(TPolygon* P, TCoord X, TCoord Y);
void FlipArc(TArc* Arc);
// Vertex K to (X, Y), with the runs of arc edges on both sides carried along by the same offset.
void MoveVertexBy(TPolygon* P, int K, TCoord DX, TCoord DY);

void RegisterVertexEditorCommand();
