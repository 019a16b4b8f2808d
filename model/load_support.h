// Services of the board-file readers and writers that belong to the data model:
// the abort pump of long reads, the text token reader, record counts and limits,
// and the record numbering through which references travel in a file.
#pragma once

#include "model/primitives.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The largest record number a reader resolves (components, nets, polygons, nodes of a net).
constexpr std::int32_t MaxRecordNumber = 16000;
// Free pads a board file holds: fewer than 40,960 (their numbers travel in data words below the tags).
constexpr std::int32_t MaxFreePads = 40960;

// What the model cannot know by itself.
struct TLoadSupportHooks {
    // Free memory in bytes. Null: plenty.
    std::int64_t (*FreeMemory)() = nullptr;
};
extern TLoadSupportHooks LoadSupportHooks;

// The load statistics, one counter per record kind.
struct TLoadStatistics {
    std::int32_t Connections = 0, Tracks = 0, Nodes = 0, Nets = 0, Arcs = 0, Vias = 0, Components = 0, Fills = 0,
                 Pads = 0, Polygons = 0, Strings = 0;
};
extern TLoadStatistics LoadStatistics;

// A text board file held in memory; Position is the next character.
struct TTextSource {
    std::string_view Data;
    std::size_t Position = 0;
    bool AtEnd() const { return Position >= Data.size(); }
    void Rewind() { Position = 0; }
};

// The short pump of long operations: Esc may set AbortRequested. Always true.
bool PollAbortAndMemory();
void ResetPollState();
// False when a token was read, true when the file ended first. A quoted token keeps its quotes.
bool ReadBoardFileToken(
    TTextSource& F, std::string_view Delimiters, std::string& Token, std::string_view CommentOpeners, bool& LineEnded);

void CountBoardRecords();
void CountTextBoardRecords(TTextSource& F);
// True (bad) when a count is negative or nets or components exceed 16,000.
bool CheckRecordCounts(std::int32_t Connections, std::int32_t Tracks, std::int32_t Nodes, std::int32_t Nets,
    std::int32_t Arcs, std::int32_t Vias, std::int32_t Components, std::int32_t Fills, std::int32_t Pads,
    std::int32_t Strings);
std::int32_t EstimateLoadMemory(std::int32_t Connections, std::int32_t Nodes, std::int32_t Nets, std::int32_t Arcs,
    std::int32_t Components, std::int32_t Fills, std::int32_t Pads, std::int32_t Strings, std::int32_t Tracks,
    std::int32_t Vias);
void CheckMemoryBeforeLoad(std::int64_t Need);

// Number tables, alive while a board file is read.
void ResetRecordNumbering();
void FreeRecordNumbering();
// An Index outside 1..16,000 is not entered: the file is damaged, which is reported
// once per read ("File Corruption Error") and kept in RecordNumberingDamaged.
void RegisterComponentNumber(TComponent* C);
void RegisterNetNumber(TNet* N);
void RegisterPolygonNumber(TPolygon* P);
void RegisterNodeNumber(TNode* N);
inline void RegisterRecordNumber(TComponent* C)
{
    RegisterComponentNumber(C);
}
inline void RegisterRecordNumberChecked(TNet* N)
{
    RegisterNetNumber(N);
}
bool RecordNumberingDamaged();
// Clears the node-table entries registered for the previous net.
void ClearNumberTable();
// The 32-bit value of a file's reference field, taken modulo 32,767; nil outside 1..16,000.
TComponent* ComponentByNumber(std::int32_t I);
TNet* NetByNumber(std::int32_t I);
TPolygon* PolygonByNumber(std::int32_t I);
TNode* NodeByNumber(std::int32_t I);
inline TNode* NodeOfNumber(std::int32_t I)
{
    return NodeByNumber(I);
}
// The loose pads of a binary file, held until the board takes them.
void HoldLoosePad(TPad* Pad);
TPad* LoosePads();
TPad* FindPadByNumber(TComponent* Comp, std::int32_t I);
TConnection* FindConnectionByNumber(TNet* Net, std::int32_t I);
TNode* FindNodeByNumber(TNet* Net, std::int32_t I);
// Sets the node's component and pad from their numbers and enters it in the node
// table; true when the pad was not found.
bool ResolveNodeRefs(TNode* N, std::int32_t ComponentNumber, std::int32_t PadNumber);
// True when either node was not found.
bool ResolveConnectionRefs(TConnection* C, std::int32_t Node1Number, std::int32_t Node2Number);

// The reference numbers a reader found in one record: its net, route connection,
// polygon and (for a virtual pad) node. Held until ResolveAllReferences.
struct TReferenceNumbers {
    std::int32_t Net = 0, RouteConnection = 0, Polygon = 0, VirtualNode = 0;
};
void HoldReferenceNumbers(TPrimitive* Record, const TReferenceNumbers& Numbers);
// After a read: inserts the loose pads (a virtual pad without a net number is
// dropped), turns every held number into its record (nil when it does not resolve),
// gives nodes on virtual pads their component, and frees the number tables.
void ResolveAllReferences();

// Before a write: numbers components, nets with their nodes and connections, and
// polygons. False, after telling the designer, when the board is past what the
// readers accept, so it is never saved into a file its own reader rejects.
bool NumberReferencedRecords();
bool CheckBoardWithinFileLimits();
void ResetPadNumbering();
std::int16_t NextPadNumber();

void SuspendIoError();
void RestoreIoError();
