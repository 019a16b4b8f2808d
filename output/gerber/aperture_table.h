// The process-wide aperture table shared by all open boards: its lookups, the aperture file (.APT),
// the embedded aperture definitions of an RS-274X file and the Gerber number helpers.
#pragma once

#include "model/model_types.h"

#include <cstdint>
#include <string>
#include <vector>

class TSafeFileBatch;

enum TApertureShapeKind : std::int16_t {
    ak_Rounded = 1,
    ak_Rectangular = 2,
    ak_Octagonal = 3,
    ak_Relief = 4,
};

enum TApertureUse : std::uint8_t {
    au_Anything = 1,
    au_Drawing = 2,
    au_Flashing = 3,
};

struct TAperture {
    std::int16_t DCode = 0;
    std::int16_t Shape = ak_Rounded;
    std::uint8_t Use = au_Anything;
    TCoord XSize = 0, YSize = 0;
    TCoord HoleSize = 0;
    TCoord ReliefWidth = 0, ReliefGap = 0;
    std::int16_t ReliefEntries = 0;
};

constexpr int MaxApertures = 1000;
// D-codes the photoplot passes cover; numbers outside are refused.
constexpr int FirstApertureDCode = 4;
constexpr int LastApertureDCode = 1000;

// Positions 1..ApertureCount are ApertureTable[0 .. ApertureCount - 1].
extern std::vector<TAperture> ApertureTable;
extern bool ApertureSpaceWarned;
int ApertureCount();

std::string ApertureShapeKeyword(int Shape);
std::string ApertureUseKeyword(int Use);
std::string ApertureShapeName(int Shape);
std::string ApertureUseName(int Use);

void ClearApertureTable();
bool ApertureTableEmpty();
bool ApertureTableFull();
bool AddAperture(std::int32_t DCode, TCoord X, TCoord Y, int Shape, bool Flash, TCoord ReliefWidth, TCoord ReliefGap,
    int ReliefEntries);
void SortApertureTable();
// Null when no aperture has the D-code.
const TAperture* FindAperture(std::int32_t DCode);
bool IsDCodeUnavailable(std::int32_t N);

TCoord SmallestSquareApertureSize(int Shape, int Use);
std::int32_t SmallestRoundApertureDCode(int Use);
std::int32_t SmallestHoleApertureDCode();
bool FindApertureWithinTolerance(std::int32_t& DCode, TCoord& X, TCoord& Y, int Shape, TCoord ReliefGap,
    TCoord ReliefWidth, int ReliefEntries, int Use, TCoord Plus, TCoord Minus);
bool FindLargestSquareAperture(std::int32_t& DCode, int Shape, TCoord MinSize, TCoord MaxSize, int Use);
bool FindSquareApertureForX(std::int32_t& DCode, TCoord& X, TCoord Y, int Shape, int Use, TCoord Plus, TCoord Minus);
bool FindSquareApertureForY(std::int32_t& DCode, TCoord X, TCoord& Y, int Shape, int Use, TCoord Plus, TCoord Minus);

// One line of the aperture file for A (without the line end).
std::string FormatApertureLine(const TAperture& A);
// Reads one aperture line (already trimmed, starting with "D"); false with Error set when malformed.
bool ParseApertureLine(const std::string& Line, TAperture& A, std::string& Error);
// Replaces the table by the file's apertures. A malformed line stops the load with "Bad Format In
// Aperture File" and the line; the apertures before it stay. False on any failure.
bool LoadApertureFile(const std::string& FileName);
// Writes the whole table; an open or write error is reported once. False on failure. With a batch
// the written file is handed to it, and its commit reports the errors.
bool SaveApertureFile(const std::string& FileName, TSafeFileBatch* Batch = nullptr);

// The Gerber number helpers, on the current board's photoplot options.
// (SetGerberDecimalDigits, SetGerberScaleFactor and GetGerberDecimalDigits live with the record.)
std::int32_t GetGerberCoordinateScale();
std::int32_t GerberDisplayDecimals();
std::int32_t GerberCoordinate(TCoord V);
// V's whole mils rounded, where the remainder lies clear of a half mil: the answer of GerberCoordinate
// in the 2:3 inch format without the conversion. False near a half.
inline bool NearestWholeMil(TCoord V, std::int32_t& G)
{
    constexpr TCoord Half = UnitsPerMil / 2, Thousandth = UnitsPerMil / 1000;
    const TCoord Rest = V % UnitsPerMil;
    if (Rest > -(Half - Thousandth) && Rest < Half - Thousandth)
        G = V / UnitsPerMil;
    else if (Rest > Half + Thousandth)
        G = V / UnitsPerMil + 1;
    else if (Rest < -(Half + Thousandth))
        G = V / UnitsPerMil - 1;
    else
        return false;
    return true;
}
TCoord GerberToCoord(std::int32_t G);

// dim(V): inches or millimetres, exact, with at least the format's decimals.
std::string FormatApertureDimension(TCoord V);
// The macros (thermal reliefs, and square octagons as the outline the board draws) and the %ADD lines of
// every aperture.
std::string EmbeddedApertureText();
void WarnNonSymmetricalOctagons();
