// Flat grids over the boxes of records that stay put while they are asked: the pour's obstacle search,
// outline and obstacle lookups and dead-copper flood are each built once and then asked once or twice
// for every piece of copper, which a grid answers more cheaply than a tree.
#pragma once

#include "model/clearance_shape.h"
#include "model/primitives.h"
#include "model/spatial_index.h"
#include "services/function_ref.h"

#include <array>
#include <cstdint>
#include <vector>

struct TGridItem {
    TCoord XMin = 0, YMin = 0, XMax = 0, YMax = 0;
    TPrimitive* Prim = nullptr;
    TSpatialKind Kind = 0;
    std::uint32_t Id = 0; // the order of Add, from 0
    // A track's centre line and width, read here rather than from its record: the pour asks for the
    // crossings of about a million of them.
    TCoord X1 = 0, Y1 = 0, X2 = 0, Y2 = 0, Width = 0;
};

class TBoxGrid {
public:
    // With the box the spatial index gives the primitive (grown by its kind's clearance when Grow).
    void Add(TPrimitive* Prim, TSpatialKind Kind, bool Grow = false);
    // Lays out the cells; nothing may be added after.
    void Finish();
    std::size_t Size() const;

    // Every item whose box meets X1..X2 by Y1..Y2 (boxes that touch meet), once each and in no set
    // order, until Visit answers false; false then.
    bool ForEachMeeting(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TFunctionRef<bool(const TGridItem&)> Visit) const;
    // The items a spatial index query with Shape finds on one layer: the box's low corner truncated, its
    // high corner rounded up, and nothing for a shape on no copper layer.
    bool ForEachNear(const TClearanceShape& Shape, TFunctionRef<bool(const TGridItem&)> Visit) const;

private:
    // Thin boxes that run across the cells of a square grid would each be listed in many cells, so
    // wide, tall and squarish items each have a grid with cells of their own typical size.
    struct TCells {
        // An item's box in one cell it reaches, with the item's Id and two marks: the cell is in the
        // item's first column, in its first row.
        struct TListing {
            TCoord XMin, YMin, XMax, YMax;
            std::uint32_t IdAndMarks;
        };
        static constexpr std::uint32_t FirstColumnMark = 1u << 31, FirstRowMark = 1u << 30;
        std::vector<std::uint32_t> Pending; // Ids, until laid out
        TCoord X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
        std::int64_t Width = 1, Height = 1;
        double PerWidth = 1, PerHeight = 1;
        std::int32_t Columns = 0, Rows = 0;
        // Cell by cell, so that a query reads memory in order.
        std::vector<std::uint32_t> Start; // Columns * Rows + 1 offsets into Listed
        std::vector<TListing> Listed;

        void Lay(const std::vector<TGridItem>& Items);
        std::int32_t Column(std::int64_t X) const;
        std::int32_t Row(std::int64_t Y) const;
        bool Visit(const std::vector<TGridItem>& Items, TCoord QX1, TCoord QY1, TCoord QX2, TCoord QY2,
            TFunctionRef<bool(const TGridItem&)> Proc) const;
    };
    std::vector<TGridItem> Items;
    std::array<TCells, 3> Grids;
};
