// The spatial index: one bounding-box tree per layer over the current board's
// primitives, for the batch operations that ask which primitives may touch a region.
#pragma once

#include "model/clearance_shape.h"
#include "model/model_types.h"
#include "model/primitives.h"
#include "services/function_ref.h"

#include <array>
#include <cstdint>
#include <unordered_map>

struct TBoard;

using TSpatialKind = std::uint16_t;
constexpr TSpatialKind sx_Pad = 0;
constexpr TSpatialKind sx_Via = 2;
constexpr TSpatialKind sx_Track = 4;
constexpr TSpatialKind sx_Fill = 6;
constexpr TSpatialKind sx_String = 8;
constexpr TSpatialKind sx_Arc = 10;

// Flags: bit 0 leaf, bits 1..3 the leaf's kind, bit 4 the done mark.
constexpr std::uint16_t sf_Leaf = 1;
constexpr std::uint16_t sf_KindMask = 14;
constexpr std::uint16_t sf_Done = 16;

struct TSpatialNode {
    TSpatialNode* Next = nullptr;
    TSpatialNode* Parent = nullptr;
    std::uint16_t Flags = 0;
    TCoord XMin = 0, YMin = 0, XMax = 0, YMax = 0;
    TPrimitive* Prim = nullptr; // leaf
    TSpatialNode* Left = nullptr; // branch
    TSpatialNode* Right = nullptr; // branch
};

inline bool IsSpatialLeaf(const TSpatialNode* N)
{
    return N && (N->Flags & sf_Leaf);
}
inline TSpatialKind GetSpatialLeafKind(const TSpatialNode* N)
{
    return N->Flags & sf_KindMask;
}

struct TSpatialIndex {
    // Tree roots of layers 1..34; element 0 unused.
    std::array<TSpatialNode*, LastLayer + 1> Roots {};
    // Every leaf by its primitive: removal goes by identity, so a primitive whose
    // geometry changed after insertion still leaves the tree.
    std::unordered_multimap<const TPrimitive*, TSpatialNode*> Leaves;
    // Set for an index built over a whole board, which that board's inserts and unlinks keep in step; an
    // index of private lists (nil here) holds records that are not on the board.
    const TBoard* Board = nullptr;
    // How its leaves were made, so a kept-up leaf gets the box a build would give: grown at the build,
    // grown afterwards (every tree but the keep-out tree), and the build's window.
    bool GrownAtBuild = false;
    bool GrownAfterBuild = false;
    bool WindowLimited = false;
    TCoord WindowX1 = 0, WindowY1 = 0, WindowX2 = 0, WindowY2 = 0;
};

struct THitNode {
    TSpatialNode* Leaf = nullptr;
    THitNode* Next = nullptr;
};

using TSpatialLeafProc = TFunctionRef<void(TSpatialNode*)>;

bool BuildSpatialIndex(bool GrowByClearance, TCoord X1, TCoord Y1, TCoord X2, TCoord Y2);
// Lists 1..N of each kind (20 heads each) into the one tree of Layer.
TSpatialIndex* BuildSpatialIndexFor(TTrack* const Tracks[20], TArc* const Arcs[20], TVia* const Vias[20],
    TFill* const Fills[20], TStringPrim* const Strings[20], TPad* const Pads[20], std::int32_t NTracks,
    std::int32_t NArcs, std::int32_t NVias, std::int32_t NFills, std::int32_t NStrings, std::int32_t NPads,
    std::int32_t ProgressTotal, std::int16_t Layer, bool GrowByClearance);
void FreeSpatialIndex();
void FreeSpatialIndexOf(TSpatialIndex*& Index);
void SetCurrentSpatialIndex(TSpatialIndex* Index);
TSpatialIndex* GetCurrentSpatialIndex();
bool IsSpatialIndexBuilt();
void SetSpatialIndexBuilt(bool Flag);

// A primitive that already has a leaf of its kind keeps one leaf: the same box is left as it is, a changed
// one is replaced.
bool SpatialIndexInsert(TSpatialKind Kind, TPrimitive* Prim, bool GrowByClearance);
bool RemoveFromSpatialIndex(TSpatialKind Kind, TPrimitive* Prim);

// The containers' upkeep of the current index when it was built over the current board: a primitive that
// went into the board's lists gets the leaf a full build would give it (none off the build's layers or
// window), and one that left them loses its leaf.
void KeepIndexedOnInsert(TSpatialKind Kind, TPrimitive* Prim);
void KeepIndexedOnUnlink(TSpatialKind Kind, TPrimitive* Prim);

// Hits are pushed at the front of HitList; false only when a hit node cannot be had.
bool FindShapeNeighbours(const TClearanceShape& Shape, bool SkipMarked, bool IncludeKeepOut, THitNode*& HitList);
void ReleaseHitList(THitNode*& HitList);
void ForEachSpatialLeaf(TSpatialLeafProc Proc);
void MarkLeafDone(TSpatialNode* Leaf);
void MarkLeafDoneProc(TSpatialNode* Leaf, std::int32_t Unused);
void ClearSpatialIndexMarks();
void GrowSpatialIndexByClearance();
bool HasUnnumberedCopper();

// The leaf box of a primitive and the layer of its tree (vias: 34).
void GetSpatialBox(const TPrimitive* Prim, TSpatialKind Kind, bool Grow, TCoord& XMin, TCoord& YMin, TCoord& XMax,
    TCoord& YMax, int& Layer);
