// The order of the eight settings records' fields in a board file's options block, shared by every reader
// and writer of that block: each field is visited once, with its width.
#pragma once

#include "model/board.h"

#include <cstddef>
#include <cstdint>
#include <string>

class TOptionsVisitor {
public:
    virtual ~TOptionsVisitor() = default;
    // Byte and boolean fields travel as words; the reader keeps the low byte.
    virtual void Byte(std::uint8_t& Field) = 0;
    virtual void Word(std::int16_t& Field) = 0;
    virtual void Long(std::int32_t& Field) = 0;
    virtual void Real(double& Field) = 0;
    // A real that a text file writes in the exponent form of width 23 (the shape router's two grids).
    virtual void ExponentReal(double& Field) { Real(Field); }
    virtual void Text(std::string& Field, std::size_t MaxLength) = 0;
    // Three bytes: red, green, blue.
    virtual void Color(TColorRef& Field) = 0;
};

// Visits the options of Board: TArtworkOptions, TPrintPlotOptions, TGerberOptions, TRouterSetup,
// TPlacementSetup, TDesignRules, TPolygonSetup, TShapeRouterSetup. Records the board lacks are skipped.
void VisitBoardOptions(TBoard& Board, TOptionsVisitor& Visitor);

// True when a text field of the options is longer than its field in a board file holds; FieldName and
// Limit then name the first such field. A save refuses such a board rather than cut the name.
bool FindOverlongOptionText(TBoard& Board, std::string& FieldName, std::size_t& Limit);
