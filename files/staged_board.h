// A board read from a file, held apart from the open board until the read is complete: the records, the
// numbers they refer to each other by, and the view and settings read. It goes to the board in one step, and
// whatever it still holds when it ends is freed, so a damaged file leaves the board as it was.
#pragma once

#include "model/board.h"
#include "model/primitives.h"
#include "model/settings_records.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_set>
#include <vector>

struct TStagedComponent {
    TComponent* Record = nullptr;
    std::vector<TArc*> Arcs;
    std::vector<TFill*> Fills;
    std::vector<TPad*> Pads;
    std::vector<TStringPrim*> Strings;
    std::vector<TTrack*> Tracks;
    std::vector<TVia*> Vias;
};

// The heads of a component's six sublists, for the older readers, which link them as they read.
struct TOwnedLists {
    TTrack* Tracks = nullptr;
    TFill* Fills = nullptr;
    TPad* Pads = nullptr;
    TVia* Vias = nullptr;
    TArc* Arcs = nullptr;
    TStringPrim* Strings = nullptr;
};

struct TStagedNet {
    TNet* Record = nullptr;
    // By record number - 1; nil where the file's record was dropped.
    std::vector<TNode*> Nodes;
    std::vector<TConnection*> Connections;
    // The net's end nodes by number; 0 for none.
    std::uint32_t Source = 0, Terminal = 0;
};

// Where the records of a section go: the free records of the staged board or a component's sublists.
struct TStagedTarget {
    std::vector<TTrack*>* Tracks;
    std::vector<TArc*>* Arcs;
    std::vector<TFill*>* Fills;
    std::vector<TVia*>* Vias;
    std::vector<TPad*>* Pads;
    std::vector<TStringPrim*>* Strings;
    bool InComponent;
};

enum class TStagedKind : std::uint8_t { Track, Arc, Fill, Via, Pad, Polygon };

// The references a record carries as numbers until the whole file is read. A number is the place of the
// record among those read (from 1); 0, or one past them, refers to nothing.
struct TStagedRefs {
    TPrimitive* Record = nullptr;
    TStagedKind Kind = TStagedKind::Track;
    std::uint32_t Net = 0;
    std::uint32_t Connection = 0;
    std::uint32_t Polygon = 0;
    std::uint32_t Node = 0;
};

// The settings records of a file, read into copies so that a damaged block leaves the board's alone.
struct TStagedOptions {
    explicit TStagedOptions(const TBoard& From);
    // A board whose settings records are these copies, for the block readers; it owns none of them.
    TBoard Records();
    void ApplyTo(TBoard& Board) const;

    TArtworkOptions Artwork;
    TGerberOptions Gerber;
    TPrintPlotOptions PrintPlot;
    TPlacementSetup Placement;
    TDesignRules Rules;
    TPolygonSetup Polygon;
    TRouterSetup Router;
    TShapeRouterSetup ShapeRouter;
};

template <class T>
T* AtNumber(const std::vector<T*>& Table, std::uint32_t Number)
{
    return Number >= 1 && Number <= Table.size() ? Table[Number - 1] : nullptr;
}

class TStagedBoard {
public:
    TStagedBoard() = default;
    ~TStagedBoard() { Discard(); }
    TStagedBoard(const TStagedBoard&) = delete;
    TStagedBoard& operator=(const TStagedBoard&) = delete;

    // Notes the numbers Record refers by, for Resolve.
    void Refer(TPrimitive* Record, TStagedKind Kind, std::uint32_t Net, std::uint32_t Connection = 0,
        std::uint32_t Polygon = 0, std::uint32_t Node = 0);
    // Appends a node of Pad (owned by Owner, nil for a free pad) to the net; a nil node where there is no pad
    // keeps the file's numbering.
    void AddNode(TStagedNet& Net, TPad* Pad, TComponent* Owner);
    // Turns the numbers noted by Refer into the records read.
    void Resolve();
    // Puts the components on the current board (early, where the rest of the file names them on the board).
    void HandOverComponents();
    // Puts everything still held on the current board, in the file's order, with the view and settings read.
    void HandOver();
    // Frees every record read but not handed over.
    void Discard();
    bool IsHandedOver() const { return HandedOver; }

    std::vector<TTrack*> Tracks;
    std::vector<TArc*> Arcs;
    std::vector<TFill*> Fills;
    std::vector<TVia*> Vias;
    std::vector<TPad*> HeldFreePads;
    std::vector<TStringPrim*> Strings;
    std::vector<TPolygon*> Polygons;
    std::vector<TStagedComponent> Components;
    std::vector<TStagedNet> Nets;
    std::unordered_set<const TPad*> PadsOfNodes;
    std::vector<TStagedRefs> Pending;
    std::optional<TBoardViewState> View;
    std::optional<TStagedOptions> Options;
    // The older formats put each record on the board as it was read, so their lists begin with the last
    // record read; the others keep the file's order.
    bool NewestFirst = false;
    // An import into an open board records each free record and component it hands over into the open
    // undo group, so the import undoes as one step.
    bool RecordUndo = false;
    // The free records the board refused at the hand-over (a track of no length): freed, not on it.
    std::size_t Refused = 0;

private:
    bool HandedOver = false;
};
