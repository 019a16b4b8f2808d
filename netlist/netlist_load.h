// The netlist file in its plain and "KESTRA NETLIST 2.0" forms, read whole into a staging record before
// the board is touched, then loaded onto the current board: components placed or updated from the open
// libraries, nets made with their nodes and first connections, and what could not be resolved counted for
// the status dialog and the report.
#pragma once
#include "model/primitives.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr const char* NetlistHeader20 = "KESTRA NETLIST 2.0";
constexpr std::size_t NetlistLineMax = 80;
constexpr std::size_t NetlistTableMax = 200;
constexpr std::size_t NetlistTableNameMax = 40;

struct TNetlistLoadCounters {
    std::int32_t ComponentsLoaded = 0;
    std::int32_t MissingPatterns = 0;
    std::int32_t ExistingComponents = 0;
    std::int32_t NetsLoaded = 0;
    std::int32_t MissingComponents = 0;
    std::int32_t MissingPins = 0;
    std::int32_t AlternativePatterns = 0;
    std::vector<std::string> MissingPatternNames;
    std::vector<std::string> MissingComponentNames;
    std::vector<std::string> MissingPinNames;
    std::vector<std::string> AlternativePatternNames;
};

// The counts of the last load; they stay until the next one.
extern TNetlistLoadCounters NetlistLoadCounters;
// The form of the last file read.
extern bool NewFormatNetlist;

// What the load needs of the libraries, which live above this folder.
struct TNetlistLoadHooks {
    // The component record of the named library pattern with its texts set and placed, not on the board;
    // nil when no open library holds the pattern.
    TComponent* (*MakeLibraryComponent)(
        const std::string& Pattern, const std::string& Designator, const std::string& Comment)
        = nullptr;
};
void InstallNetlistLoadHooks(const TNetlistLoadHooks& Hooks);
// One component of the libraries placed at the view centre and put on the board (ECO log record
// written); nil when no open library holds the pattern.
TComponent* LoadNetlistComponent(const std::string& Comment, const std::string& Pattern, const std::string& Designator);

// A netlist as read, before any of it reaches the board.
struct TNetlistComponentBlock {
    std::string Designator, Footprint, PartType;
};
struct TNetlistNetBlock {
    std::string Name;
    std::vector<std::string> NodeLines;
};
struct TNetlistAttributeBlock {
    std::string Name;
    bool HasTrackWidth = false, HasViaDiameter = false;
    TCoord TrackWidth = 0, ViaDiameter = 0;
    int Topology = -1, Priority = -1;
    TLayer Layer = 0;
};
enum TNetlistBlockKind : std::uint8_t { nb_Component, nb_Net, nb_Attributes };
struct TNetlistBlockRef {
    TNetlistBlockKind Kind;
    std::size_t Index;
};
struct TStagedNetlist {
    bool NewFormat = false;
    std::vector<TNetlistBlockRef> Order; // the blocks in file order
    std::vector<TNetlistComponentBlock> Components;
    std::vector<TNetlistNetBlock> Nets;
    std::vector<TNetlistAttributeBlock> Attributes;
};

// Reads the text of a netlist file. False with Error (naming the line) for a value that is no number, is
// negative or does not fit a board length.
bool ParseNetlistText(const std::string& Text, TStagedNetlist& Netlist, std::string& Error);
// The file read and parsed; false with Error when it cannot be read or is damaged, or when Esc stopped the
// read (Error empty).
bool ReadNetlistStaging(const std::string& FileName, TStagedNetlist& Netlist, std::string& Error);

// Loads a read netlist onto the current board by the netlist-load settings, re-nets the board's
// primitives against the previous netlist and clears the undo and redo journals (their records may name
// the replaced nets). NetlistFile locates the cross-reference file.
void ApplyStagedNetlist(const TStagedNetlist& Netlist, const std::string& NetlistFile);
// Read, then load; a file that cannot be read is reported and leaves the board as it was.
bool ReadNetlistFile(const std::string& FileName);

// The first net of the board's list with exactly that name; nil when none.
TNet* FindNetByName(const std::string& Name);
// A freshly read net's first connections: each node to the next, unless the net is manual.
void ChainNetConnections(TNet* Net);

// The report of the last load.
std::string NetlistLoadReportText();
// Written whole or not at all; false after a file error.
bool WriteNetlistLoadReportFile(const std::string& FileName);
