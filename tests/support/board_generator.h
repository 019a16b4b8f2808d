// A seeded generator of boards for tests and benchmarks: components with their primitives, free
// primitives of every kind, polygons, nets with nodes and connections, with references between them.
#pragma once

#include <cstdint>

struct TBoard;

struct TBoardShape {
    int Components = 20;
    int PadsPerComponent = 8;
    int FreeTracks = 200;
    int FreeArcs = 20;
    int FreeFills = 10;
    int FreeVias = 40;
    int FreePads = 10;
    int FreeStrings = 10;
    int Polygons = 2;
    int Nets = 15;
    // Coordinates run from 0 to Span; a smaller span packs the same primitives closer together.
    int Span = 400'000'000;
};

// The shape of a board of about Total primitives.
TBoardShape BoardShapeOfSize(int Total);

// Fills CurrentBoard (an empty board) from Seed; the same seed gives the same board. Every value is one
// the binary format keeps exactly.
void GenerateBoard(std::uint32_t Seed, const TBoardShape& Shape);

// A board for the router: a grid of footprints (two rows of pads each, through-hole or, with SmdPercent,
// surface-mount on the top layer), nets of 2 to 5 free pins joined pin to pin in the order they were
// drawn, and buses of BusWidth two-pin nets between the facing pad rows of neighbouring footprints; the
// router set up for 2 layers (top horizontal, bottom vertical) or 4 (the first two mid layers as well).
struct TRouteBoardShape {
    int Columns = 4;
    int Rows = 3;
    // Pads in each of a footprint's two rows.
    int PinsPerRow = 4;
    int Nets = 10;
    int Buses = 2;
    int BusWidth = 3;
    int Layers = 2;
    int SmdPercent = 0;
};

// Fills CurrentBoard (an empty board) from Seed; the same seed gives the same board. Designators U1, U2 ...
// along the rows, pads "1" .. "2 x PinsPerRow", nets "N1" ... and "B1_1" ...
void GenerateRouteBoard(std::uint32_t Seed, const TRouteBoardShape& Shape);
