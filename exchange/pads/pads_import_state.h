// What the sections of one PADS-PCB import share: the reader, the units, the origin, the library and the
// counters of what was dropped. Everything here starts afresh with each import.
#pragma once

#include "exchange/common/imported_primitives.h"
#include "exchange/pads/pads_import.h"
#include "exchange/pads/pads_library.h"
#include "exchange/pads/pads_reader.h"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

struct TNet;

struct TPadsImport {
    explicit TPadsImport(std::string_view Text)
        : R(Text)
    {
    }
    TPadsReader R;
    TPadsUnits Units;
    TBig OriginX = 0, OriginY = 0;
    TPadsLibrary Lib;
    TImportResult Result;
    // Everything read, staged off the board until the sections are read; the nets by name and the
    // components by upper-cased designator (the newest of a designator), as the route reader finds them.
    TImportStage Stage { Result };
    std::unordered_map<std::string, TNet*> NetsByName;
    std::unordered_map<const TNet*, std::size_t> NetPlaces; // in Stage.Board.Nets
    std::unordered_map<std::string, TComponent*> ComponentsByDesignator;
    TPadsImportCounts Counts;
    std::vector<std::string> Problems; // the first few, shown once at the end
    std::int32_t ProblemCount = 0;
    TCoord DesignatorHeight = 0, CommentHeight = 0;

    TBig Coord() { return RoundToBig(R.Real() * Units.CoordScale); }
    TBig LineCoord(std::string& Line) { return RoundToBig(LineReal(Line) * Units.CoordScale); }
    void Problem(const std::string& Text);
    // The staged net whose name equals Name, both cut to the net name's length.
    TNet* FindNet(const std::string& Name) const;
    // The net of that name, staged with routing layer 34 when absent; nil without memory.
    TNet* FindOrAddNet(const std::string& Name);
    TStagedNet& StagedNetOf(const TNet* Net) { return Stage.Board.Nets[NetPlaces.at(Net)]; }
    // Stages a component made by NewComponent, its designator string set.
    void AddComponent(TComponent* Comp);
    TComponent* FindComponent(const std::string& Designator) const;
    // Staging by the templates, as AddTrackFromTemplate and AddViaFromTemplate put them on the board.
    TTrack* TrackFromTemplate(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2);
    TVia* ViaFromTemplate(TCoord X, TCoord Y);
};

// A coordinate or length that a 32-bit record can hold; the board's own range is restored by the relocation
// at the end of the import.
bool FitsCoord(TBig V);
// Layer 0 of board items gives the multi-layer; a number outside the map gives 0 (counted by the caller).
TLayer PadsBoardLayer(std::int32_t N);

std::string ReadPadsParts(TPadsImport& S);
std::string ReadPadsRoutes(TPadsImport& S);
