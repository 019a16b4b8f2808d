// The state of one PDIF import, shared by the block readers of the board and of its components.
#pragma once

#include "exchange/common/imported_primitives.h"
#include "exchange/common/outline_hatching.h"
#include "exchange/pdif/pdif_import.h"
#include "exchange/pdif/pdif_lexer.h"
#include "model/primitives.h"

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

constexpr int PdifPadStackCount = 256;

struct TPdifPadStack {
    std::string Name, AltName;
    std::int16_t LayerA = 1, LayerB = 16;
    std::int16_t PadLayer = 1;
    TBig Hole = -1;
    std::int16_t TopShape = 1, MidShape = 1, BottomShape = 1;
    TBig TopX = -1, TopY = -1, MidX = -1, MidY = -1, BottomX = -1, BottomY = -1;
};

// Primitives held aside in 64-bit coordinates.
struct TPdifTrack {
    TBig X1, Y1, X2, Y2, Width;
    TLayer Layer;
    TNet* Net;
};
struct TPdifArc {
    TBig X, Y, Radius, Width;
    double Start, End;
    TLayer Layer;
    TNet* Net;
};
struct TPdifFill {
    TBig X1, Y1, X2, Y2;
    TLayer Layer;
    TNet* Net;
};
struct TPdifString {
    TBig X, Y, Height;
    double Rotation;
    bool Mirror;
    TLayer Layer;
    std::string Text;
    std::uint8_t JustifyH, JustifyV;
};
struct TPdifVia {
    TBig X, Y;
    long Stack;
    TNet* Net;
};
struct TPdifPad {
    TBig X, Y;
    std::string Designator;
    long Stack; // -1: none
    TLayer Layer;
    TNet* Net;
};
struct TPdifPolygon {
    TLayer Layer;
    TNet* Net;
    TBig Width;
    std::vector<std::pair<TBig, TBig>> Corners;
};

// A symbol definition or a placed instance: its primitives relative to nothing (definitions) or on
// the board (instances, after their transform).
struct TPdifSymbol {
    std::string Pattern;
    std::vector<TPdifTrack> Tracks;
    std::vector<TPdifArc> Arcs;
    std::vector<TPdifFill> Fills;
    std::vector<TPdifString> Strings;
    std::vector<TPdifVia> Vias;
    std::vector<TPdifPad> Pads;
    // Instances only.
    std::string Designator;
    TBig DesignatorX = 0, DesignatorY = 0;
    TBig RefX = 0, RefY = 0;
    TLayer Layer = 1;
};

struct TPdifImport {
    explicit TPdifImport(std::string_view Text)
        : L(Text)
    {
    }
    TPdifLexer L;
    // The drawing state.
    TBig Width = 10'000, TextSize = 600'000;
    TLayer Layer = 17;
    long Rotation = 0;
    bool Mirror = false;
    std::uint8_t JustifyH = 0, JustifyV = 0;
    // Units, reset by every import: a factor left from an earlier file would scale this one wrongly.
    double UnitScale = 10'000;
    bool RealUnits = false;
    long Grid = 1;
    TNet* Net = nullptr;
    TPdifSymbol* Target = nullptr; // a symbol being defined or an instance being read; nil: the board
    TPdifSymbol Board;
    std::vector<TPdifSymbol> Library;
    std::vector<TPdifSymbol> Instances;
    std::vector<TPdifPolygon> Polygons;
    std::array<TPdifPadStack, PdifPadStackCount> Stacks {};
    std::vector<int> SelectedStacks;
    TPdifImportCounts Counts;
    // Everything built from the file, nets first, staged off the board until the whole file is built.
    TImportResult Built;
    TImportStage Stage { Built };
    long Blocks = 0;

    TPdifSymbol& Into() { return Target ? *Target : Board; }
    void Bad() { ++Counts.Skipped; }
    TPdifPadStack* Stack(long Index)
    {
        return Index >= 0 && Index < PdifPadStackCount ? &Stacks[static_cast<std::size_t>(Index)] : nullptr;
    }

    // Block walking.
    bool OpenBlock();
    TPdifToken Keyword() { return ReadPdifToken(L, PdifKeywordDelims(), true); }
    void BracketGroup();
    std::optional<TBig> Coordinate();
    std::optional<TBig> ConvertToken();
    // Readers of the board part.
    void Picture();
    void Text(bool ToAttributes = false);
    void TrackPath();
    void Rectangle();
    void FillRecord();
    void ArcRecord(bool Circle);
    void ThreePointArc();
    void Via();
    void Polygon();
    void NetLabels();
    void Environment();
    void Detail();
    // Readers of the components, pad stacks and nets.
    void Subcomp();
    void SymbolDefinition();
    void Instance();
    void PadStacks();
    void FinishPadStacks();
    void StackLayers();
    void NetDefs();
    TNet* SelectNet(const std::string& Name);
};
