// Load support: counts, limits, number tables and the token reader of text board files.
#include "model/load_support.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/primitive_fields.h"
#include "services/rounding.h"
#include "services/services.h"

#include <array>
#include <chrono>
#include <memory>
#include <unordered_map>
#include <vector>

// Turns the record numbers of a text board file into pointers, and counts, limits and numbers
// records. A load starts with ResetRecordNumbering; records then enter the number tables, while
// references that cannot be resolved yet are held by record address and free pads wait in a chain.
// ResolveAllReferences puts the pads into the board, translates the held numbers and frees the
// tables. For writing, NumberReferencedRecords checks the limits and hands out the numbers. The
// state is file-wide, so only one load can run at a time.
TLoadSupportHooks LoadSupportHooks;
TLoadStatistics LoadStatistics;

namespace {

constexpr int FileCorruptionErrorId = 124;
constexpr int InsufficientMemoryId = 291;
// Must remain free after the estimated need: with 1,000,000 free, a need of 850,000 leaves 150,000
// and stops the load.
constexpr std::int64_t MemoryReserve = 200'000;
// Record numbers are 16-bit in the files: more pads in one component cannot be numbered.
constexpr std::int32_t MaxIndex = 32767;

using TTable = std::array<TRecordLinks*, MaxRecordNumber + 1>;

// The tables point to records without owning them. A record's number is its position, and entry 0
// stays null because 0 means unnumbered.
struct TNumbering {
    std::unique_ptr<TTable> Components, Nets, Polygons, Nodes;
    // Node numbers entered for the current net, so that clearing takes exactly those.
    std::vector<std::int32_t> NodesEntered;
    // Set by the first number out of range, which also limits the error message to one per load.
    bool Damaged = false;
};

TNumbering Numbering;
// Keyed by address, so a record's entry must go before the record is deleted; a later record at
// the same address would otherwise inherit its numbers.
std::unordered_map<const TPrimitive*, TReferenceNumbers> HeldNumbers;
// Chained through the pads' own Next and Prev, newest first.
TPad* LoosePadList = nullptr;
std::int16_t PadCounter = 0;
bool PollFirstPass = true;
std::chrono::steady_clock::time_point LastPoll;
// Readers and writers call the pump per record; it runs a few times a second.
constexpr std::chrono::milliseconds PollInterval(100);
// Room for one code only: a second SuspendIoError before RestoreIoError overwrites the first.
int SuspendedIoError = 0;

// Enters a record under its own Index, which must be set beforehand. A number used twice keeps the
// later record.
void Register(TTable* Table, TRecordLinks* R, std::vector<std::int32_t>* Entered = nullptr)
{
    if (!R || R->Index == 0)
        return;
    // Tested before the table, so a bad number is reported even when no table exists.
    if (R->Index < 1 || R->Index > MaxRecordNumber) {
        if (!Numbering.Damaged) {
            Numbering.Damaged = true;
            ShowErrorById(FileCorruptionErrorId);
        }
        return;
    }
    if (!Table)
        return;
    (*Table)[static_cast<std::size_t>(R->Index)] = R;
    if (Entered)
        Entered->push_back(R->Index);
}

TRecordLinks* Lookup(const TTable* Table, std::int32_t I)
{
    // The remainder is taken before the range test: 32,767 becomes 0 and finds nothing, 32,768
    // becomes 1. A negative number stays negative and finds nothing.
    I %= 32767;
    if (!Table || I < 1 || I > MaxRecordNumber)
        return nullptr;
    return (*Table)[static_cast<std::size_t>(I)];
}

std::unique_ptr<TTable> NewTable()
{
    // A failed allocation gives null instead of throwing, and ResetRecordNumbering tests for it.
    // The new array starts with indeterminate pointers, hence the fill.
    std::unique_ptr<TTable> T(new (std::nothrow) TTable);
    if (T)
        T->fill(nullptr);
    return T;
}

template <class T>
T* FindByIndex(T* Head, std::int32_t I)
{
    // Zero passes here, so a pad with Index 0 can be found; the node and connection searches
    // refuse it themselves.
    if (I < 0)
        return nullptr;
    for (T* R = Head; R; R = static_cast<T*>(R->Next))
        if (R->Index == I)
            return R;
    return nullptr;
}

std::string ReadLine(TTextSource& F)
{
    std::string Line;
    while (!F.AtEnd()) {
        const char C = F.Data[F.Position++];
        if (C == '\n')
            break;
        // A line feed right after the carriage return is taken with it, so the pair ends one line
        // and does not leave an empty one behind.
        if (C == '\r') {
            if (!F.AtEnd() && F.Data[F.Position] == '\n')
                ++F.Position;
            break;
        }
        // The line is read into a string of at most 80 characters; the rest is dropped.
        if (Line.size() < 80)
            Line += C;
    }
    return Line;
}

} // namespace

// The answer is true on every path; callers that must stop look at AbortRequested.
bool PollAbortAndMemory()
{
    const auto Now = std::chrono::steady_clock::now();
    if (!PollFirstPass && Now - LastPoll < PollInterval)
        return true;
    PollFirstPass = false;
    LastPoll = Now;
    if (!AbortRequested)
        PollAbort();
    return true;
}

void ResetPollState()
{
    // Makes the next poll run at once, however recent the last one was.
    PollFirstPass = true;
}

// Answers false when a delimiter or closing quote ended the token, and true when the input ran
// out. A last token without a delimiter after it therefore arrives together with true and must
// still be used. LineEnded reports a carriage return read during the call, before the token as
// well as after it, except inside a comment.
bool ReadBoardFileToken(
    TTextSource& F, std::string_view Delimiters, std::string& Token, std::string_view CommentOpeners, bool& LineEnded)
{
    Token.clear();
    LineEnded = false;
    if (F.AtEnd())
        return true;
    bool InQuotes = false;
    auto Append = [&](char C) {
        // Characters past 255 are dropped but still read, so the next call starts after the whole
        // token.
        if (Token.size() < 255)
            Token += C;
    };
    while (!F.AtEnd()) {
        const char C = F.Data[F.Position++];
        if (C == '\r')
            LineEnded = true;
        // Quotes stay part of the token, and the closing one ends it without needing a delimiter.
        if (C == '\'') {
            Append(C);
            if (InQuotes)
                return false;
            InQuotes = true;
            continue;
        }
        // Comes before the comment and delimiter tests, so inside quotes those characters are
        // plain text.
        if (InQuotes) {
            Append(C);
            continue;
        }
        // Whatever character opened it, a comment runs to the next closing brace. It does not end
        // a token: with { as opener, AB{x}CD reads as ABCD.
        if (CommentOpeners.find(C) != std::string_view::npos) {
            while (!F.AtEnd() && F.Data[F.Position++] != '}') { }
            continue;
        }
        if (Delimiters.find(C) != std::string_view::npos) {
            // Delimiters before a token are skipped, so a run of them yields no empty tokens.
            if (!Token.empty())
                return false;
            continue;
        }
        Append(C);
    }
    return true;
}

void CountBoardRecords()
{
    TLoadStatistics& S = LoadStatistics;
    S = TLoadStatistics {};
    ForEachString([&](TStringPrim*) { ++S.Strings; });
    ForEachTrack([&](TTrack* T) {
        // Free tracks of zero length are not counted, while the component tracks below are counted
        // by list length, whatever their size.
        if (T->X1 != T->X2 || T->Y1 != T->Y2)
            ++S.Tracks;
    });
    ForEachFill([&](TFill*) { ++S.Fills; });
    ForEachArc([&](TArc*) { ++S.Arcs; });
    ForEachVia([&](TVia*) { ++S.Vias; });
    ForEachPad([&](TPad*) { ++S.Pads; });
    ForEachNet([&](TNet* N) {
        ++S.Nets;
        S.Nodes += CountList(N->NodeList);
        S.Connections += CountList(N->ConnectionList);
    });
    ForEachPolygon([&](TPolygon*) { ++S.Polygons; });
    ForEachComponent([&](TComponent* C) {
        ++S.Components;
        S.Arcs += CountList(C->ArcList);
        S.Fills += CountList(C->FillList);
        S.Pads += CountList(C->PadList);
        S.Strings += CountList(C->StringList);
        S.Tracks += CountList(C->TrackList);
        S.Vias += CountList(C->ViaList);
    });
}

// Counts by whole-line keywords in one pass and leaves the source rewound for the actual read.
// After an abort the counts cover only the part read.
void CountTextBoardRecords(TTextSource& F)
{
    TLoadStatistics& S = LoadStatistics;
    S = TLoadStatistics {};
    // Keeps an I/O error that was pending before the rewind from being lost.
    SuspendIoError();
    F.Rewind();
    RestoreIoError();
    int Lines = 0;
    auto Tick = [&] {
        if (++Lines % 100 == 0) {
            PollAbortAndMemory();
            CheckIOResult();
        }
    };
    while (!F.AtEnd() && !AbortRequested) {
        const std::string Line = ReadLine(F);
        Tick();
        if (Line == "COMP")
            ++S.Components;
        else if (Line == "FT" || Line == "CT")
            ++S.Tracks;
        else if (Line == "FV" || Line == "CV")
            ++S.Vias;
        else if (Line == "FP" || Line == "CP")
            ++S.Pads;
        else if (Line == "FS" || Line == "CS")
            ++S.Strings;
        else if (Line == "FA" || Line == "CA")
            ++S.Arcs;
        else if (Line == "FF" || Line == "CF")
            ++S.Fills;
        else if (Line == "PG")
            ++S.Polygons;
        else if (Line == "NETDEF")
            ++S.Nets;
        else if (Line == "(" || Line == "{") {
            // Each line up to the closing mark is one record, so a parenthesis block with three
            // lines inside adds 3 to Nodes.
            const char* Close = Line == "(" ? ")" : "}";
            std::int32_t& Counter = Line == "(" ? S.Nodes : S.Connections;
            while (!F.AtEnd()) {
                const std::string Inner = ReadLine(F);
                Tick();
                if (Inner == Close)
                    break;
                ++Counter;
            }
        }
    }
    F.Rewind();
}

// True means the counts are unacceptable. Only nets and components are held to the record limit,
// since the other kinds may be any number from zero up.
bool CheckRecordCounts(std::int32_t Connections, std::int32_t Tracks, std::int32_t Nodes, std::int32_t Nets,
    std::int32_t Arcs, std::int32_t Vias, std::int32_t Components, std::int32_t Fills, std::int32_t Pads,
    std::int32_t Strings)
{
    for (const std::int32_t Count : { Connections, Tracks, Nodes, Nets, Arcs, Vias, Components, Fills, Pads, Strings })
        if (Count < 0)
            return true;
    return Nets > MaxRecordNumber || Components > MaxRecordNumber;
}

std::int32_t EstimateLoadMemory(std::int32_t Connections, std::int32_t Nodes, std::int32_t Nets, std::int32_t Arcs,
    std::int32_t Components, std::int32_t Fills, std::int32_t Pads, std::int32_t Strings, std::int32_t Tracks,
    std::int32_t Vias)
{
    // Bytes per record of each kind, summed as doubles so the products cannot overflow 32 bits.
    // 1,000 tracks and 100 pads give 57,000 + 10,300 = 67,300, and with the 20 percent margin
    // 80,760.
    const double Bytes = 24.0 * Connections + 18.0 * Nodes + 66.0 * Nets + 79.0 * Arcs + 118.0 * Components
        + 47.0 * Fills + 103.0 * Pads + 323.0 * Strings + 57.0 * Tracks + 57.0 * Vias;
    return Round(1.2 * Bytes);
}

void CheckMemoryBeforeLoad(std::int64_t Need)
{
    // Without a hook there is nothing to measure, and the load goes ahead.
    if (!LoadSupportHooks.FreeMemory)
        return;
    if (LoadSupportHooks.FreeMemory() - Need < MemoryReserve) {
        ShowErrorById(InsufficientMemoryId);
        AbortRequested = true;
    }
}

// Must run before the first record is registered. It forgets held pads and numbers without
// deleting any record.
void ResetRecordNumbering()
{
    HeldNumbers.clear();
    LoosePadList = nullptr;
    PadCounter = 0;
    Numbering = TNumbering {};
    Numbering.Components = NewTable();
    Numbering.Nets = NewTable();
    Numbering.Polygons = NewTable();
    Numbering.Nodes = NewTable();
    if (!Numbering.Components || !Numbering.Nets || !Numbering.Polygons || !Numbering.Nodes)
        HandleOutOfMemory();
}

void FreeRecordNumbering()
{
    HeldNumbers.clear();
    // The damage mark outlives the tables, so RecordNumberingDamaged still answers after the load;
    // the next reset clears it.
    const bool Damaged = Numbering.Damaged;
    Numbering = TNumbering {};
    Numbering.Damaged = Damaged;
}

void RegisterComponentNumber(TComponent* C)
{
    Register(Numbering.Components.get(), C);
}

void RegisterNetNumber(TNet* N)
{
    Register(Numbering.Nets.get(), N);
}

void RegisterPolygonNumber(TPolygon* P)
{
    Register(Numbering.Polygons.get(), P);
}

void RegisterNodeNumber(TNode* N)
{
    Register(Numbering.Nodes.get(), N, &Numbering.NodesEntered);
}

bool RecordNumberingDamaged()
{
    return Numbering.Damaged;
}

// Node numbers start again in each net, so this has to run between nets; otherwise a number could
// find a node of the net before. Only the entries used are cleared, not the whole table.
void ClearNumberTable()
{
    if (Numbering.Nodes)
        for (const std::int32_t I : Numbering.NodesEntered)
            (*Numbering.Nodes)[static_cast<std::size_t>(I)] = nullptr;
    Numbering.NodesEntered.clear();
}

TComponent* ComponentByNumber(std::int32_t I)
{
    // The cast holds because only RegisterComponentNumber fills this table.
    return static_cast<TComponent*>(Lookup(Numbering.Components.get(), I));
}

TNet* NetByNumber(std::int32_t I)
{
    return static_cast<TNet*>(Lookup(Numbering.Nets.get(), I));
}

TPolygon* PolygonByNumber(std::int32_t I)
{
    return static_cast<TPolygon*>(Lookup(Numbering.Polygons.get(), I));
}

TNode* NodeByNumber(std::int32_t I)
{
    return static_cast<TNode*>(Lookup(Numbering.Nodes.get(), I));
}

// Overwrites the pad's links, so the pad must not be in another list. Pads held as 1, 2, 3 are
// walked as 3, 2, 1.
void HoldLoosePad(TPad* Pad)
{
    if (!Pad)
        return;
    Pad->Prev = nullptr;
    Pad->Next = LoosePadList;
    if (LoosePadList)
        LoosePadList->Prev = Pad;
    LoosePadList = Pad;
}

TPad* LoosePads()
{
    return LoosePadList;
}

TPad* FindPadByNumber(TComponent* Comp, std::int32_t I)
{
    // No component means a free pad, which during a load is still in the loose chain.
    return FindByIndex(Comp ? Comp->PadList : LoosePadList, I);
}

TConnection* FindConnectionByNumber(TNet* Net, std::int32_t I)
{
    if (!Net || I < 1 || I > MaxRecordNumber)
        return nullptr;
    return FindByIndex(Net->ConnectionList, I);
}

TNode* FindNodeByNumber(TNet* Net, std::int32_t I)
{
    if (!Net || I < 1 || I > MaxRecordNumber)
        return nullptr;
    return FindByIndex(Net->NodeList, I);
}

// True means the pad was not found. Component number 0 stands for a free pad.
bool ResolveNodeRefs(TNode* N, std::int32_t ComponentNumber, std::int32_t PadNumber)
{
    if (!N)
        return true;
    N->Component = ComponentNumber == 0 ? nullptr : ComponentByNumber(ComponentNumber);
    N->Pad = FindPadByNumber(N->Component, PadNumber);
    // Entered even when the pad is missing, so connections can still find the node.
    RegisterNodeNumber(N);
    return N->Pad == nullptr;
}

// Needs the net's nodes in the node table, so it must come after they are resolved and before
// ClearNumberTable. True means an end is missing.
bool ResolveConnectionRefs(TConnection* C, std::int32_t Node1Number, std::int32_t Node2Number)
{
    if (!C)
        return true;
    C->Node1 = NodeByNumber(Node1Number);
    C->Node2 = NodeByNumber(Node2Number);
    return !C->Node1 || !C->Node2;
}

void HoldReferenceNumbers(TPrimitive* Record, const TReferenceNumbers& Numbers)
{
    if (Record)
        HeldNumbers[Record] = Numbers;
}

namespace {

const TReferenceNumbers* HeldFor(const TPrimitive* P)
{
    const auto It = HeldNumbers.find(P);
    return It == HeldNumbers.end() ? nullptr : &It->second;
}

void ResolvePad(TPad* P)
{
    const TReferenceNumbers* N = HeldFor(P);
    if (!N)
        return;
    P->Net = NetByNumber(N->Net);
    if (P->TopShape == ShapeVirtual) {
        P->Designator.clear();
        // Searches the list of the net assigned just above, so the net must come first; without a
        // net the result is null.
        P->VirtualNode = FindNodeByNumber(P->Net, N->VirtualNode);
    }
}

template <class T>
void ResolveRouted(T* P, bool HasPolygon)
{
    const TReferenceNumbers* N = HeldFor(P);
    if (!N)
        return;
    P->Net = NetByNumber(N->Net);
    P->RouteConnection = FindConnectionByNumber(P->Net, N->RouteConnection);
    // Decided at compile time, so the template also accepts types that have no Polygon member.
    if constexpr (requires { P->Polygon; })
        if (HasPolygon)
            P->Polygon = PolygonByNumber(N->Polygon);
}

void ResolveFill(TFill* F)
{
    const TReferenceNumbers* N = HeldFor(F);
    if (!N)
        return;
    F->Net = NetByNumber(N->Net);
    F->Polygon = PolygonByNumber(N->Polygon);
}

} // namespace

void ResolveAllReferences()
{
    for (TPad* P = LoosePadList; P;) {
        // Saved first, because the pad is about to be unlinked and then inserted or deleted.
        TPad* Next = static_cast<TPad*>(P->Next);
        P->Next = P->Prev = nullptr;
        const TReferenceNumbers* N = HeldFor(P);
        // A virtual pad with no net number is dropped instead of entering the board.
        if (P->TopShape == ShapeVirtual && (!N || N->Net == 0)) {
            HeldNumbers.erase(P);
            delete P;
        } else if (!InsertPad(P)) {
            HeldNumbers.erase(P);
            delete P;
        }
        P = Next;
    }
    LoosePadList = nullptr;
    // The loose pads had to be inserted first, or this walk would not reach them.
    ForEachPad([](TPad* P) { ResolvePad(P); });
    ForEachComponentPad([](TPad* P) { ResolvePad(P); });
    ForEachTrack([](TTrack* T) { ResolveRouted(T, true); });
    ForEachComponentTrack([](TTrack* T) { ResolveRouted(T, true); });
    ForEachArc([](TArc* A) { ResolveRouted(A, true); });
    ForEachComponentArc([](TArc* A) { ResolveRouted(A, true); });
    ForEachVia([](TVia* V) { ResolveRouted(V, false); });
    ForEachComponentVia([](TVia* V) { ResolveRouted(V, false); });
    ForEachFill([](TFill* F) { ResolveFill(F); });
    ForEachComponentFill([](TFill* F) { ResolveFill(F); });
    ForEachPolygon([](TPolygon* P) {
        if (const TReferenceNumbers* N = HeldFor(P))
            P->Net = NetByNumber(N->Net);
    });
    // Relies on the pad passes above having set VirtualNode; the node then takes over that node's
    // component.
    ForEachNode([](TNode* Node) {
        if (Node->Pad && Node->Pad->TopShape == ShapeVirtual && Node->Pad->VirtualNode)
            Node->Component = Node->Pad->VirtualNode->Component;
    });
    // Last, since every pass above reads the tables or the held numbers.
    FreeRecordNumbering();
}

// Runs all the checks before reporting, so several exceeded limits still give one message.
bool CheckBoardWithinFileLimits()
{
    std::int32_t Components = 0, Nets = 0, Polygons = 0;
    bool Within = true;
    ForEachComponent([&](TComponent* C) {
        ++Components;
        if (CountList(C->PadList) > MaxIndex)
            Within = false;
    });
    ForEachNet([&](TNet* N) {
        ++Nets;
        if (CountList(N->NodeList) > MaxRecordNumber || CountList(N->ConnectionList) > MaxRecordNumber)
            Within = false;
    });
    ForEachPolygon([&](TPolygon*) { ++Polygons; });
    // A node names its free pad in one data word, and a data word from 0xA000 on reads as a tag: the free
    // pads stay below 40,960.
    std::int32_t FreePads = 0;
    for (int Layer = 1; Layer <= 34; ++Layer)
        FreePads += CountList(GetBoardPadList(Layer));
    if (FreePads >= MaxFreePads)
        Within = false;
    if (Components > MaxRecordNumber || Nets > MaxRecordNumber || Polygons > MaxRecordNumber)
        Within = false;
    if (!Within) {
        ShowErrorText("Board Too Large To Save (16000 Components, Nets, Polygons or Pins of a Net Limit)");
        AbortRequested = true;
    }
    return Within;
}

bool NumberReferencedRecords()
{
    // The limits come first because the counters below are 16-bit.
    if (!CheckBoardWithinFileLimits())
        return false;
    std::int16_t N = 0;
    ForEachComponent([&](TComponent* C) { C->Index = ++N; });
    N = 0;
    ForEachNet([&](TNet* Net) {
        Net->Index = ++N;
        // Nodes, and then connections, count from 1 in each net; 0 stays free to mean no record.
        std::int16_t K = 0;
        for (TNode* Node = Net->NodeList; Node; Node = static_cast<TNode*>(Node->Next))
            Node->Index = ++K;
        K = 0;
        for (TConnection* C = Net->ConnectionList; C; C = static_cast<TConnection*>(C->Next))
            C->Index = ++K;
    });
    N = 0;
    ForEachPolygon([&](TPolygon* P) { P->Index = ++N; });
    return true;
}

void ResetPadNumbering()
{
    PadCounter = 0;
}

std::int16_t NextPadNumber()
{
    // The first number after a reset is 1.
    return ++PadCounter;
}

void SuspendIoError()
{
    SuspendedIoError = IOResult();
}

void RestoreIoError()
{
    // With nothing suspended, the current error code is left alone.
    if (SuspendedIoError)
        SetIOResult(SuspendedIoError);
    SuspendedIoError = 0;
}
