// What the sections of one PADS-PCB import share: the reader, the units, the origin, the library and the
// counters of what was dropped. Everything here starts afresh with each import.
#pragma once

#include "exchange/common/imported_primitives.h"
#include "exchange/pads/pads_import.h"
#include "exchange/pads/pads_library.h"
#include "exchange/pads/pads_reader.h"

#include <string>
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
    // The hatched copper of each outline, handed over once the outline is hatched (the rest of the
    // import builds on the board as it reads).
    TImportStage Stage { Result };
    TPadsImportCounts Counts;
    std::vector<std::string> Problems; // the first few, shown once at the end
    std::int32_t ProblemCount = 0;
    TCoord DesignatorHeight = 0, CommentHeight = 0;

    TBig Coord() { return RoundToBig(R.Real() * Units.CoordScale); }
    TBig LineCoord(std::string& Line) { return RoundToBig(LineReal(Line) * Units.CoordScale); }
    void Problem(const std::string& Text);
};

// A coordinate or length that a 32-bit record can hold; the board's own range is restored by the relocation
// at the end of the import.
bool FitsCoord(TBig V);
// Layer 0 of board items gives the multi-layer; a number outside the map gives 0 (counted by the caller).
TLayer PadsBoardLayer(std::int32_t N);
// The board net whose name equals Name, both cut to the net name's length.
TNet* FindPadsNet(const std::string& Name);
// The net of that name, made with routing layer 34 when absent; nil without memory.
TNet* FindOrAddPadsNet(const std::string& Name);

std::string ReadPadsParts(TPadsImport& S);
std::string ReadPadsRoutes(TPadsImport& S);
