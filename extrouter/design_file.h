// The external router's design file: the board as nested parenthesised lists (structure, placement,
// library, network, wiring), written from the current board in one pass.
#pragma once

#include "model/model_types.h"

#include <cstdint>
#include <string>
#include <vector>

// One distinct pad or via shape that the sections refer to by name ("v3", "p12").
struct TPadstackEntry {
    std::int16_t TopShape = 0, MidShape = 0, BottomShape = 0;
    std::int16_t FirstLayer = 0, LastLayer = 0;
    TCoord TopXSize = 0, TopYSize = 0, MidXSize = 0, MidYSize = 0, BottomXSize = 0, BottomYSize = 0;
    std::uint8_t PlaneGroup = 0; // 0, or 1, 4, 7, 10 for internal planes 1 to 4
    std::uint8_t IsVia = 0;

    bool operator==(const TPadstackEntry&) const = default;
};

// The padstacks of one export. Unbounded: every distinct shape gets a name of its own.
class TPadstackRegistry {
public:
    // Normalises the layers (28 and 34 stand for the whole stack) and the plane connection to its plane,
    // adds the entry when it is new, and answers its name.
    std::string Register(std::int16_t TopShape, std::int16_t MidShape, std::int16_t BottomShape, int FirstLayer,
        int LastLayer, TCoord TopX, TCoord TopY, TCoord MidX, TCoord MidY, TCoord BottomX, TCoord BottomY,
        std::uint8_t PlaneConnection, std::uint8_t IsVia);
    std::size_t Count() const { return Entries.size(); }
    const TPadstackEntry& Entry(std::size_t N) const { return Entries[N - 1]; } // 1-based
    std::string Name(std::size_t N) const; // 1-based
    void Clear() { Entries.clear(); }

private:
    std::vector<TPadstackEntry> Entries;
};

// A blank, then the length in inches with three decimals (10 mil gives " 0.010").
std::string FormatInchValue(TCoord Value);
// "signal" for the keep-out and multi-layer; the layer's menu name with blanks as "_" otherwise.
std::string DesignLayerName(int Layer);
// The router's word for an internal-router layer direction.
std::string DirectionWord(int Direction);
// Bottom-side components (Side other than 1) are mirrored: signal layers swap ends, X offsets negate.
int MirrorLayerForSide(int Side, int Layer);
TCoord MirrorOffsetForSide(int Side, TCoord Offset);
// The name after Counter for pins without a usable designator ("_z009" gives "_z010").
std::string NextPinCounter(const std::string& Counter);

// The whole design file of the current board, lines ended by CR LF. Leaves the board as it was.
std::string BuildDesignFile();
// True when no two nets of the current board share a name as the design file writes it.
bool DesignNetNamesUnique();
// Recomputes the board's extents and layers in use, then writes BuildDesignFile to FileName through a
// safe replacement. Answers 0, or the I/O result code of the failure (the old file is then kept).
int WriteDesignFile(const std::string& FileName);
