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
