// The decal and part-type library that a PADS-PCB import builds from its "*PARTD" and "*PARTT" sections
// and that the part placement and the routes read. It lives for one import.
#pragma once

#include "exchange/pads/pads_reader.h"
#include "model/model_types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using TPadsPieceKind = std::uint8_t;
constexpr TPadsPieceKind pk_Open = 0;
constexpr TPadsPieceKind pk_Closed = 1;
constexpr TPadsPieceKind pk_Circle = 2;
constexpr TPadsPieceKind pk_CopperOpen = 3;
constexpr TPadsPieceKind pk_Copper = 4;

using TPadsPadShape = std::uint8_t;
constexpr TPadsPadShape pp_Round = 0;
constexpr TPadsPadShape pp_Square = 1;
constexpr TPadsPadShape pp_Annular = 2;
constexpr TPadsPadShape pp_Odd = 3;
constexpr TPadsPadShape pp_OvalFinger = 4;
constexpr TPadsPadShape pp_RectFinger = 5;

// Coordinates are relative to the owner's reference point, in board units (64 bits until checked).
struct TPadsCorner {
    TBig X = 0, Y = 0;
    bool Straight = true; // the segment from the previous corner is a straight line
};

struct TPadsArcData {
    double StartAngle = 0, EndAngle = 0;
    TBig X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

struct TPadsPiece {
    TPadsPieceKind Kind = pk_Open;
    TBig Width = 0;
    TLayer Layer = 17; // 0: the file's layer has no board layer
    std::vector<TPadsCorner> Corners; // in file order
    std::vector<TPadsArcData> Arcs;
};

struct TPadsTerminal {
    TBig X = 0, Y = 0;
};

struct TPadsPadStack {
    std::int32_t Pin = 0; // 0: every pin without a stack of its own
    std::int16_t PadLayer = -1; // 1, 16 or 34 once read
    TBig TopX = 0, MidX = 0, BottomX = 0, TopY = 0, MidY = 0, BottomY = 0, Hole = 0, Offset = 0;
    TPadsPadShape TopShape = pp_Round, MidShape = pp_Round, BottomShape = pp_Round;
    double Rotation = 0;
};

struct TPadsLabel {
    TBig X = 0, Y = 0, Height = 0;
    double Rotation = 0;
    TLayer Layer = 17;
    bool Mirror = false;
    std::string Text;
};

struct TPadsDecal {
    std::string Name; // cut to 12
    TBig OriginX = 0, OriginY = 0, LabelX = 0, LabelY = 0;
    double LabelRotation = 0;
    std::int32_t TerminalCount = 0;
    // All in file order.
    std::vector<TPadsPiece> Pieces;
    std::vector<TPadsTerminal> Terminals;
    std::vector<TPadsPadStack> PadStacks;
    std::vector<TPadsLabel> Labels;
};

struct TPadsPartType {
    std::string Name; // cut to 16
    std::vector<const TPadsDecal*> Decals; // in the order named; nil for a name that matched no decal read before
    std::vector<std::string> PinNames; // name i is PinNames[i - 1], each cut to 4
};

// Scale and units shared by the sections of one import.
struct TPadsUnits {
    double CoordScale = UnitsPerMil; // board units per number of the file
    double UnitScale = 1; // from the header's units suffix
    bool UnitsHeader = false; // decals and part types carry units words
};

struct TPadsLibrary {
    std::vector<std::unique_ptr<TPadsDecal>> Decals; // file order
    std::vector<std::unique_ptr<TPadsPartType>> PartTypes;
    std::int32_t BadLayers = 0; // pieces, labels and stack lines whose layer has no board layer

    // The decal read last of that name (first 12 characters, exact); nil when none.
    const TPadsDecal* FindDecal(std::string_view Name) const;
    // Text before the first "@", failing that up to 16 characters after it; without "@" the whole name.
    const TPadsPartType* FindPartType(std::string_view Name) const;
    void Clear();
};

// The stack of Pin read last; failing that the first stack for pin 0 of the file; nil when neither exists.
const TPadsPadStack* FindPinStack(const std::vector<TPadsPadStack>& Stacks, std::int32_t Pin);

// The board units of a number of the file for one millimetre.
constexpr double UnitsPerMillimetre = UnitsPerMil / 0.0254;

// Height of a text of the file: six tenths, in whole mil.
TBig PadsTextHeight(TBig Height);

// The section readers, called with the section's header line consumed; they answer the word (upper-cased)
// that ended the section, empty when they stopped early.
std::string ReadPadsDecals(TPadsReader& R, TPadsUnits& Units, TPadsLibrary& Lib);
std::string ReadPadsPartTypes(TPadsReader& R, TPadsUnits& Units, TPadsLibrary& Lib);
