// A seeded generator of two-layer boards with hatched polygon pours: rows of through-hole and SMD
// footprints with their nets and vias, a ground plane over most of the bottom layer and a few smaller
// planes on the top layer, each carrying its copper as a finished pour leaves it.
#pragma once

#include "model/model_types.h"

#include <cstdint>

struct THatchedBoardShape {
    int Components = 1'000;
    // Components per row; each sits in a cell of CellX by CellY.
    int Columns = 25;
    TCoord CellX = 800 * UnitsPerMil;
    TCoord CellY = 500 * UnitsPerMil;
    // The planes' hatch pitch and track width, and the gap their copper keeps from other nets' pads and vias.
    TCoord GridSize = 20 * UnitsPerMil;
    TCoord TrackWidth = 10 * UnitsPerMil;
    TCoord Clearance = 10 * UnitsPerMil;
    int TopPlanes = 4;
    // The copper edge around other nets' copper in a plane: a round ring about round pads and vias, a
    // square one about rectangular pads and tracks, at the distance the hatch keeps.
    bool Surrounds = true;
    // Signal tracks on lanes LanePitch apart (0: none), horizontal on the top layer and vertical on the
    // bottom, taking up about LaneFill percent of each lane and kept RouteClearance from other nets' pads
    // and vias.
    TCoord LanePitch = 100 * UnitsPerMil;
    int LaneFill = 50;
    TCoord RouteWidth = 10 * UnitsPerMil;
    TCoord RouteClearance = 8 * UnitsPerMil;
};

struct THatchedBoardCounts {
    int Components = 0;
    int Pads = 0;
    int Vias = 0;
    int Strings = 0;
    int Polygons = 0;
    int HatchTracks = 0; // horizontal and vertical hatch lines of the planes
    int OutlineTracks = 0; // the planes' own boundary
    int SurroundTracks = 0, SurroundArcs = 0; // the planes' copper edge around other nets' copper
    int RouteTracks = 0; // signal tracks
    int OtherTracks = 0; // silkscreen and the board outline
    int Primitives() const
    {
        return Components + Pads + Vias + Strings + Polygons + HatchTracks + OutlineTracks + SurroundTracks
            + SurroundArcs + RouteTracks + OtherTracks;
    }
};

// Fills CurrentBoard (an empty board) from Seed; the same seed gives the same board. Every plane's hatch
// tracks lie on its grid from coordinate 0, run between crossings of its outline, and are cut where they
// would come within Clearance of a pad, via or track of another net on their layer (squarely around
// rectangular pads and tracks, as the pour's surrounds run); pieces shorter than the track width are left
// out, as the pour leaves them out. Pads and vias of the plane's own net are poured over. The boundary
// tracks follow the outline and are cut in the same way, and so are the surrounds, which also stop at
// the outline.
THatchedBoardCounts GenerateHatchedBoard(std::uint32_t Seed, const THatchedBoardShape& Shape);
