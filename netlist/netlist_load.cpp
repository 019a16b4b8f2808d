// Netlist reading and loading.
#include "netlist/netlist_load.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/edit_transform.h"
#include "model/extents.h"
#include "model/factory.h"
#include "model/primitive_access.h"
#include "model/record_fields.h"
#include "model/redraw_hooks.h"
#include "model/session_settings.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "netlist/cross_reference.h"
#include "netlist/designator_index.h"
#include "netlist/eco_log.h"
#include "netlist/netlist_matching.h"
#include "services/regular_file.h"
#include "services/safe_file.h"
#include "services/services.h"
#include "services/text_helpers.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// Reads a netlist text into staged blocks and then applies them to the current board.
// ParseNetlistText touches no board record, so a file that fails to parse leaves the board as it
// was. ApplyStagedNetlist replays the blocks in file order through TNetlistLoader, matches the new
// nets to the old ones and then lets the old records go in a fixed order, because nodes, pads and
// components name each other. The counters start afresh with each apply and are the source of the
// load report. New components come from an installed hook; without it they are counted as missing
// patterns.
TNetlistLoadCounters NetlistLoadCounters;
// Holds the format of the netlist applied last; the parsing goes by the staged netlist's own flag.
bool NewFormatNetlist = false;

namespace {

TNetlistLoadHooks LoadHooks;

constexpr std::size_t DesignatorMax = 8;
constexpr std::size_t FootprintMax = 12;
constexpr std::size_t PartTypeMax = 32;
constexpr std::size_t NetNameMax = 20;
constexpr std::size_t MissingPinTextMax = 13;
// Coordinate units in one mil.
constexpr TCoord MilUnits = 10'000;
constexpr int LinesPerAbortPoll = 512;

// The lines of the file as a text-file reader takes them: CR LF, LF or CR end a line, Ctrl-Z ends the
// file, and a line is kept to its first 80 characters.
class TNetlistLines {
public:
    // Without a Ctrl-Z the search gives npos, and the minimum falls back to the text's size. The
    // text is held by reference and must outlive the reader.
    explicit TNetlistLines(const std::string& Text)
        : Text(Text)
        , End(std::min(Text.size(), Text.find('\x1a')))
    {
    }
    bool AtEnd() const { return Pos >= End; }
    int LineNumber() const { return Line; }

    // Gives an empty string at the end of the text as well as for a blank line, so callers test
    // AtEnd to tell them apart.
    std::string Next()
    {
        if (AtEnd())
            return {};
        std::size_t Start = Pos;
        while (Pos < End && Text[Pos] != '\n' && Text[Pos] != '\r')
            ++Pos;
        // Pos already stands past the whole line, so what is cut off does not turn up as the next
        // line.
        std::string Result = Text.substr(Start, std::min(Pos - Start, NetlistLineMax));
        SkipLineEnd();
        if (++Line % LinesPerAbortPoll == 0)
            PollAbort();
        return Result;
    }

    // The next integer of the file, past blanks and line ends; the rest of its line is skipped.
    bool NextInteger(long long& Value)
    {
        while (Pos < End && std::strchr(" \t\r\n\f\v", Text[Pos])) {
            // A CR followed by LF is not counted here, because the LF counts for both.
            if (Text[Pos] == '\n' || (Text[Pos] == '\r' && (Pos + 1 >= End || Text[Pos + 1] != '\n')))
                ++Line;
            ++Pos;
        }
        std::size_t Start = Pos;
        if (Pos < End && (Text[Pos] == '-' || Text[Pos] == '+'))
            ++Pos;
        std::size_t Digits = Pos;
        Value = 0;
        bool Overflow = false;
        while (Pos < End && Text[Pos] >= '0' && Text[Pos] <= '9') {
            // The limit leaves room for ten times the value plus a digit of 9. Past it the
            // remaining digits are still consumed but no longer added.
            if (Value > (LLONG_MAX - 9) / 10)
                Overflow = true;
            else
                Value = Value * 10 + (Text[Pos] - '0');
            ++Pos;
        }
        const bool Ok = Pos > Digits;
        if (Ok && Text[Start] == '-')
            Value = -Value;
        // Set after the sign, so an overflowing number is LLONG_MAX even with a minus, and the
        // range test in ReadMils refuses it.
        if (Overflow)
            Value = LLONG_MAX;
        // Drops the rest of the line even when no digit was found: "10 mil" gives 10 and the next
        // read starts on the following line.
        Next();
        return Ok;
    }

private:
    // Takes one line end: CR, LF or the pair CR LF. LF followed by CR counts as two.
    void SkipLineEnd()
    {
        if (Pos < End && Text[Pos] == '\r')
            ++Pos;
        if (Pos < End && Text[Pos] == '\n')
            ++Pos;
    }

    const std::string& Text;
    std::size_t Pos = 0;
    std::size_t End;
    int Line = 0;
};

bool ReadMils(TNetlistLines& Lines, const char* Keyword, TCoord& Value, std::string& Error)
{
    // Taken before the read moves on, so a message names the line straight after the keyword.
    const int Line = Lines.LineNumber() + 1;
    long long Mils = 0;
    if (!Lines.NextInteger(Mils)) {
        Error = "Line " + std::to_string(Line) + ": " + Keyword + " needs a whole number of mils";
        return false;
    }
    // The largest value is 2147483647 / 10000 = 214748 mils; 214749 would give 2147490000, which
    // no longer fits 32 bits.
    if (Mils < 0 || Mils > INT32_MAX / MilUnits) {
        Error = "Line " + std::to_string(Line) + ": " + Keyword + " value out of range";
        return false;
    }
    Value = static_cast<TCoord>(Mils * MilUnits);
    return true;
}

// The position of an exact, case-sensitive match, or -1.
int IndexOf(const std::string& Line, std::initializer_list<const char*> Names)
{
    int I = 0;
    for (const char* Name : Names) {
        if (Line == Name)
            return I;
        ++I;
    }
    return -1;
}

// Fails only on a bad number of mils. Unknown keywords are passed over line by line, and an
// unknown value leaves the field as it was. The end of the text closes the block as "}" does.
bool ParseAttributes(TNetlistLines& Lines, TNetlistAttributeBlock& Block, std::string& Error)
{
    Block.Name = Lines.Next();
    while (!Lines.AtEnd() && !AbortRequested) {
        const std::string Line = Lines.Next();
        if (Line == "}")
            break;
        if (Line == "TRACK") {
            if (!ReadMils(Lines, "TRACK", Block.TrackWidth, Error))
                return false;
            Block.HasTrackWidth = true;
        } else if (Line == "VIA") {
            if (!ReadMils(Lines, "VIA", Block.ViaDiameter, Error))
                return false;
            Block.HasViaDiameter = true;
        } else if (Line == "NET TOPOLOGY") {
            // The position in this list is cast to TNetTopology by ApplyAttributes, so the names
            // must keep the order of that enumeration.
            int T = IndexOf(Lines.Next(),
                { "X-BIAS", "Y-BIAS", "SHORTEST", "DAISY CHAIN", "MIN DAISY CHAIN", "START/END DAISY CHAIN",
                    "STAR POINT", "MANUAL" });
            if (T >= 0)
                Block.Topology = T;
        } else if (Line == "ROUTING PRIORITY") {
            // The position is the stored priority: HIGHEST is 0 and LOWEST is 4.
            int P = IndexOf(Lines.Next(), { "HIGHEST", "HIGH", "MEDIUM", "LOW", "LOWEST" });
            if (P >= 0)
                Block.Priority = P;
        } else if (Line == "LAYER") {
            // Runs parallel to the names below: "POWER PLANE 2" is at position 2 and gives layer
            // 24.
            static constexpr std::array<TLayer, 5> Layers { MultiLayer, 23, 24, 25, 26 };
            int L = IndexOf(
                Lines.Next(), { "MULTI-LAYER", "POWER PLANE 1", "POWER PLANE 2", "POWER PLANE 3", "POWER PLANE 4" });
            if (L >= 0)
                Block.Layer = Layers[static_cast<std::size_t>(L)];
        }
    }
    return true;
}

void ParseComponent(TNetlistLines& Lines, bool NewFormat, TNetlistComponentBlock& Block)
{
    auto Field = [&](std::size_t Max) {
        if (NewFormat)
            Lines.Next(); // the keyword line
        // Trimmed before the cut, so leading blanks do not use up the field's length.
        return TrimBlanks(Lines.Next()).substr(0, Max);
    };
    Block.Designator = Field(DesignatorMax);
    Block.Footprint = Field(FootprintMax);
    Block.PartType = Field(PartTypeMax);
    // The old form stops after three lines. The rest of the block, with its "]", is passed over by
    // the main loop of ParseNetlistText, since none of it opens a block.
    if (!NewFormat)
        return;
    // These two lines are skipped unseen, so a "]" among them does not close the block.
    Lines.Next();
    Lines.Next();
    while (!Lines.AtEnd() && !AbortRequested && Lines.Next() != "]") { }
}

void ParseNet(TNetlistLines& Lines, bool NewFormat, TNetlistNetBlock& Block)
{
    Block.Name = Lines.Next();
    while (!Lines.AtEnd() && !AbortRequested) {
        std::string Line = Lines.Next();
        if (Line == ")")
            break;
        // In the new format only the text before the first blank names the node: "U1-1 ABC
        // PASSIVE" is kept as "U1-1". The old format keeps the whole line for ResolveNodeText.
        if (NewFormat)
            if (std::size_t Blank = Line.find(' '); Blank != std::string::npos)
                Line.erase(Blank);
        Block.NodeLines.push_back(std::move(Line));
    }
}

// Adds Name to a table of the counters while it has room and lacks the name.
void AddName(std::vector<std::string>& Table, std::int32_t& Counter, const std::string& Name)
{
    if (Table.size() >= NetlistTableMax)
        return;
    // Cut before the search, so two long names with the same beginning take one entry. The counter
    // therefore counts distinct entries and stops when the table is full.
    std::string Cut = Name.substr(0, NetlistTableNameMax);
    if (std::find(Table.begin(), Table.end(), Cut) != Table.end())
        return;
    Table.push_back(std::move(Cut));
    ++Counter;
}

// C must not be null; only a missing designator string is allowed for.
std::string DesignatorOf(const TComponent* C)
{
    return C->DesignatorString ? C->DesignatorString->Text : std::string();
}

// The state of one load onto the board.
class TNetlistLoader {
public:
    // Keys are in upper case, so u1 and U1 are the same component. The staged netlist is held by
    // reference and must outlive the loader.
    explicit TNetlistLoader(const TStagedNetlist& Netlist)
        : Netlist(Netlist)
    {
        // The first component of the list wins, as a walk of the list would find it.
        for (TComponent* C = GetBoardComponentList(); C; C = static_cast<TComponent*>(C->Next))
            ByDesignator.emplace(UpperCaseText(DesignatorOf(C)), C);
    }

    void Run()
    {
        // File order matters: a net finds the components placed by blocks before it, and an
        // attribute block reaches only a net already loaded.
        for (const TNetlistBlockRef& Ref : Netlist.Order) {
            switch (Ref.Kind) {
            case nb_Component:
                LoadComponent(Netlist.Components[Ref.Index]);
                break;
            case nb_Net:
                LoadNet(Netlist.Nets[Ref.Index]);
                break;
            case nb_Attributes:
                ApplyAttributes(Netlist.Attributes[Ref.Index]);
                break;
            }
        }
    }

private:
    // Tries the footprint first and then the pattern the cross reference gives for the part type.
    // Null when neither can be made; the caller owns the result until it is inserted.
    TComponent* MakeFromLibraries(const TNetlistComponentBlock& Block)
    {
        if (Block.Designator.empty() || !LoadHooks.MakeLibraryComponent)
            return nullptr;
        if (!Block.Footprint.empty())
            if (TComponent* C = LoadHooks.MakeLibraryComponent(Block.Footprint, Block.Designator, Block.PartType))
                return C;
        // Goes in as the part type and is used afterwards as the pattern name.
        std::string Alias = Block.PartType;
        if (!LookupCrossReference(Alias) || Alias.empty())
            return nullptr;
        TComponent* C = LoadHooks.MakeLibraryComponent(Alias, Block.Designator, Block.PartType);
        // Only a substitute that was really made is reported as an alternative.
        if (C)
            AddName(Counters().AlternativePatternNames, Counters().AlternativePatterns, Block.Designator);
        return C;
    }

    void LoadComponent(const TNetlistComponentBlock& Block)
    {
        SetStatusMessage(Block.Designator);
        auto Found = ByDesignator.find(UpperCaseText(Block.Designator));
        TComponent* Old = Found == ByDesignator.end() ? nullptr : Found->second;
        // With pattern checking off, a component of the same designator stays whatever its
        // footprint; with it on, the patterns must be equal.
        if (Old && (!SessionSettings->NetlistCheckPatterns || Old->Pattern == Block.Footprint)) {
            ++Counters().ExistingComponents;
            MarkPrimitiveVisited(Old);
            // The component stays in place and only its comment follows the netlist. The extents
            // depend on the text, so they are renewed with it.
            if (Old->CommentString && Old->CommentString->Text != Block.PartType) {
                Old->CommentString->Text = Block.PartType;
                UpdateStringExtents(Old->CommentString);
            }
            return;
        }
        // The new footprint first: an old component whose pattern cannot be loaded stays on the board.
        TComponent* New = MakeFromLibraries(Block);
        if (!New) {
            // Without a footprint the part type stands in, as in "Type(74LS00)".
            AddName(Counters().MissingPatternNames, Counters().MissingPatterns,
                Block.Footprint.empty() ? "Type(" + Block.PartType + ")" : Block.Footprint);
            // The netlist does name this component, so it must not look like one left over.
            if (Old)
                MarkPrimitiveVisited(Old);
            return;
        }
        TCoord CX = 0, CY = 0;
        GetBoardViewCenter(CX, CY);
        MoveComponentTo(New, CX, CY);
        if (Old) {
            // Turned while both lie on the top side, then flipped: a turn after the flip would run the
            // other way on the bottom side.
            SetTransformRotation(Old->Rotation - New->Rotation, false);
            SetTransformOffset(0, 0);
            // The turn is the difference of the two rotations about the new component's own
            // reference point: an old one at 90 and a new one at 0 give a turn of 90.
            SetTransformCenter(New->RefX, New->RefY);
            TransformComponent(New);
            if (GetComponentLayer(Old) != GetComponentLayer(New))
                FlipComponent(New);
            // Last, so that both reference points coincide whatever the turn and the flip did to
            // the position.
            MoveComponentTo(New, Old->RefX, Old->RefY);
            CallRedrawHook(&TRedrawHooks::EraseComponent, Old);
            // Only taken off the list: nodes of the old nets can still name its pads, so freeing
            // has to wait.
            UnlinkComponent(Old);
            // The journal keeps the record until it is cleared at the end of the load.
            if (!RecordDeletion(uo_Component, Old))
                Unfreed.push_back(Old);
            IndexStale = true;
        }
        // A component the board did not take still belongs to this method.
        if (!InsertComponent(New)) {
            FreeComponentWithContents(New);
            return;
        }
        CallRedrawHook(&TRedrawHooks::DrawComponent, New);
        LogEcoAddPart(DesignatorOf(New), New->Pattern);
        // A later block with the same designator must find the new component, not the one just
        // taken off the board.
        ByDesignator[UpperCaseText(Block.Designator)] = New;
        MarkPrimitiveVisited(New);
        ++Counters().ComponentsLoaded;
        if (IndexBuilt)
            IndexStale = true;
        MarkBoardModified();
    }

    void LoadNet(const TNetlistNetBlock& Block)
    {
        // Building waits for the first net after a change, so a run of component blocks costs one
        // build, not one for each component.
        if (!IndexBuilt || IndexStale) {
            // Rebuilt after the component list changed: the index must never name an unlinked component.
            BuildDesignatorIndex();
            IndexBuilt = true;
            IndexStale = false;
        }
        SetStatusMessage(Block.Name);
        TNode* Nodes = nullptr;
        for (const std::string& Line : Block.NodeLines) {
            std::string Text = Line, Designator, Pin;
            TComponent* Comp = nullptr;
            TPad* Pad = nullptr;
            ResolveNodeText(Text, Designator, Pin, Comp, Pad);
            // A missing component is reported by its designator, a missing pin by the node text. A
            // line that gives no designator is passed over without an entry.
            if (!Comp) {
                if (!Designator.empty())
                    AddName(Counters().MissingComponentNames, Counters().MissingComponents, Designator);
            } else if (Pad) {
                TNode* N = AddNodeToList(Nodes);
                if (!N)
                    continue;
                N->Component = Comp;
                N->Pad = Pad;
                N->Index = 0;
            } else {
                AddName(Counters().MissingPinNames, Counters().MissingPins, Text.substr(0, MissingPinTextMax));
            }
        }
        TNet* Net = AddNet();
        if (!Net)
            return;
        Net->NodeList = Nodes;
        Net->Name = Block.Name.substr(0, NetNameMax);
        Net->Layer = MultiLayer;
        // A pad listed by two nets ends up with the later one.
        for (TNode* N = Nodes; N; N = static_cast<TNode*>(N->Next))
            N->Pad->Net = Net;
        NetsByName[Net->Name] = Net;
        // A net without usable nodes stays on the board but gets no connections and is not counted
        // as loaded.
        if (Nodes) {
            ChainNetConnections(Net);
            ++Counters().NetsLoaded;
        }
    }

    // Only values the block gave are applied; the net's other settings stay. A block for an
    // unknown net is dropped without a message.
    void ApplyAttributes(const TNetlistAttributeBlock& Block)
    {
        auto Found = NetsByName.find(Block.Name);
        if (Found == NetsByName.end())
            return;
        TNet* Net = Found->second;
        if (Block.HasTrackWidth)
            Net->TrackWidth = Block.TrackWidth;
        if (Block.HasViaDiameter)
            Net->ViaDiameter = Block.ViaDiameter;
        if (Block.Topology >= 0)
            Net->Topology = static_cast<TNetTopology>(Block.Topology);
        if (Block.Priority >= 0)
            Net->Priority = static_cast<std::uint8_t>(Block.Priority);
        // Zero means the block gave no layer.
        if (Block.Layer)
            Net->Layer = Block.Layer;
    }

    static TNetlistLoadCounters& Counters() { return NetlistLoadCounters; }

public:
    // Replaced components the journal could not keep, freed once nothing names them.
    std::vector<TComponent*> Unfreed;

private:
    const TStagedNetlist& Netlist;
    std::unordered_map<std::string, TComponent*> ByDesignator;
    // The first net of a name in list order: new nets go to the head of the list.
    std::unordered_map<std::string, TNet*> NetsByName;
    // False until the first net asks for the index; before that a new component has nothing to
    // make stale.
    bool IndexBuilt = false;
    bool IndexStale = false;
};

void ClearVisitedMarks()
{
    auto Clear = [](auto* P) { ClearPrimitiveVisited(P); };
    ForEachPad(Clear);
    ForEachVia(Clear);
    ForEachComponentPad(Clear);
    ForEachComponentVia(Clear);
    // Components not named by the netlist are found by their clear mark.
    for (TComponent* C = GetBoardComponentList(); C; C = static_cast<TComponent*>(C->Next))
        ClearPrimitiveVisited(C);
}

// Nothing is written for an empty table. The dashes are as long as the title, without the count.
void WriteSection(std::string& Out, const std::string& Title, std::int32_t Count, const std::vector<std::string>& Names)
{
    if (Names.empty())
        return;
    Out += Title + std::to_string(Count) + "\r\n";
    Out += std::string(Title.size(), '-') + "\r\n";
    for (std::size_t I = 0; I < Names.size(); ++I) {
        Out += PadRight(Names[I], 20);
        // Four names of 20 columns make a row. With five names, index 3 ends the first row and the
        // test after the loop ends the second, since 5 % 4 is 1.
        if (I % 4 == 3)
            Out += "\r\n";
    }
    if (Names.size() % 4 != 0)
        Out += "\r\n";
    Out += "\r\n\r\n\r\n";
}

} // namespace

// Replaces the hooks as a whole, so a member left null takes away the one installed before.
void InstallNetlistLoadHooks(const TNetlistLoadHooks& Hooks)
{
    LoadHooks = Hooks;
}

// Makes one component outside a netlist load: no look at existing designators, no cross reference
// and no counters. The component returned is already on the board; null means the board gained
// nothing.
TComponent* LoadNetlistComponent(const std::string& Comment, const std::string& Pattern, const std::string& Designator)
{
    if (!CurrentBoard || Designator.empty() || !LoadHooks.MakeLibraryComponent)
        return nullptr;
    TComponent* C = LoadHooks.MakeLibraryComponent(Pattern, Designator, Comment);
    if (!C)
        return nullptr;
    TCoord CX = 0, CY = 0;
    GetBoardViewCenter(CX, CY);
    MoveComponentTo(C, CX, CY);
    if (!InsertComponent(C)) {
        FreeComponentWithContents(C);
        return nullptr;
    }
    CallRedrawHook(&TRedrawHooks::DrawComponent, C);
    LogEcoAddPart(DesignatorOf(C), C->Pattern);
    MarkBoardModified();
    return C;
}

bool ParseNetlistText(const std::string& Text, TStagedNetlist& Netlist, std::string& Error)
{
    Netlist = TStagedNetlist {};
    Error.clear();
    TNetlistLines Lines(Text);
    bool First = true;
    while (!Lines.AtEnd() && !AbortRequested) {
        const std::string Line = Lines.Next();
        // The first line decides the format and is then still tested as the start of a block, so
        // an old netlist that begins with "[" loses nothing.
        if (First) {
            Netlist.NewFormat = Line == NetlistHeader20;
            First = false;
        }
        if (Line == "(") {
            // The size before the append is the index the new block will have.
            Netlist.Order.push_back({ nb_Net, Netlist.Nets.size() });
            ParseNet(Lines, Netlist.NewFormat, Netlist.Nets.emplace_back());
        } else if (Line == "[") {
            Netlist.Order.push_back({ nb_Component, Netlist.Components.size() });
            ParseComponent(Lines, Netlist.NewFormat, Netlist.Components.emplace_back());
        } else if (Line == "{" && Netlist.NewFormat) {
            Netlist.Order.push_back({ nb_Attributes, Netlist.Attributes.size() });
            if (!ParseAttributes(Lines, Netlist.Attributes.emplace_back(), Error))
                return false;
        }
    }
    // After an abort this is false with Error empty, which lets callers tell it from a parse
    // error.
    return !AbortRequested;
}

bool ReadNetlistStaging(const std::string& FileName, TStagedNetlist& Netlist, std::string& Error)
{
    std::string Text;
    if (const int Code = ReadRegularFile(FileName, Text, MaxTextFileBytes)) {
        Error = Code == io_ReadError ? "Cannot read the netlist " + FileName
                                     : "Cannot open the netlist " + FileName + ": " + IOErrorText(Code);
        return false;
    }
    if (!ParseNetlistText(Text, Netlist, Error)) {
        // An empty Error means the user stopped the read, and it stays empty so that
        // ReadNetlistFile shows no message.
        if (!Error.empty())
            Error = FileName + "\n" + Error;
        return false;
    }
    return true;
}

void ApplyStagedNetlist(const TStagedNetlist& Netlist, const std::string& NetlistFile)
{
    if (!CurrentBoard)
        return;
    NewFormatNetlist = Netlist.NewFormat;
    NetlistLoadCounters = TNetlistLoadCounters {};
    BeginUndoGroup("Can't Undo Netlist Load");
    // Taken before the loader adds nets at the head of the list, so a walk from here meets only
    // the old ones.
    TNet* OldNets = GetBoardNetList();
    // LoadNet sets the net only on pads its nodes name; the others would keep pointing to an old
    // net.
    ClearComponentPadNets();
    // Has to be in place before the loader runs, as MakeFromLibraries looks part types up in it.
    LoadCrossReference(NetlistFile);
    ClearVisitedMarks();
    SetStatusMessage(LoadStringText(188));
    TNetlistLoader Loader(Netlist);
    Loader.Run();
    FreeCrossReference();
    FreeDesignatorIndex();
    // Needs both sets of nets, so it comes after the load and before the old records are freed.
    MatchNewNetlistToOld(OldNets);
    // Undo groups would name the replaced net, node and connection records.
    ClearUndoList();
    ClearRedoList();
    // The new connections end on the pins: the virtual end pad of an old connection left partly routed ends
    // nothing now, and a save would write it naming a node of the new nets. It leaves the board, and goes
    // with the old records.
    // An old node's pad may be gone with the journal (a replaced component's), so the old nodes are only
    // compared with the board's free virtual pads, never followed.
    std::unordered_set<const TPad*> FreeVirtual;
    ForEachPad([&](TPad* P) {
        if (IsPadVirtual(P))
            FreeVirtual.insert(P);
    });
    // Erasing from the set succeeds once for each pad, so a pad named by several old nodes is
    // collected, unlinked and freed only once.
    std::vector<TPad*> OldEnds;
    for (TNet* N = OldNets; N; N = static_cast<TNet*>(N->Next))
        for (TNode* D = N->NodeList; D; D = static_cast<TNode*>(D->Next))
            if (FreeVirtual.erase(D->Pad))
                OldEnds.push_back(D->Pad);
    // Unlinked before the count below, which must see only the virtual pads that stay. Their
    // memory is kept while old nodes name them.
    for (TPad* P : OldEnds)
        UnlinkPad(P);
    // Free virtual pads still name their old nodes; without them nothing names the old records.
    bool VirtualPadsLeft = false;
    ForEachPad([&](TPad* P) { VirtualPadsLeft = VirtualPadsLeft || IsPadVirtual(P); });
    // If one virtual pad is left, the old nets, the unlinked pads and the replaced components all
    // stay allocated, because that pad leads to them.
    if (!VirtualPadsLeft) {
        while (OldNets) {
            // Read before the net is freed, as the link goes with it.
            TNet* Next = static_cast<TNet*>(OldNets->Next);
            FreeNetWithContents(OldNets);
            OldNets = Next;
        }
        // Pads and components go after the nets, whose nodes name them.
        for (TPad* P : OldEnds)
            FreePad(P);
        for (TComponent* C : Loader.Unfreed)
            FreeComponentWithContents(C);
    }
    MarkBoardModified();
    UpdateStatusLine();
    CallRedrawHook(&TRedrawHooks::RefreshBoardWindow);
}

bool ReadNetlistFile(const std::string& FileName)
{
    TStagedNetlist Netlist;
    std::string Error;
    if (!ReadNetlistStaging(FileName, Netlist, Error)) {
        if (!Error.empty())
            ShowErrorText(Error);
        return false;
    }
    ApplyStagedNetlist(Netlist, FileName);
    return true;
}

// Exact and case-sensitive; with several nets of one name the first in the list wins, and null
// means none.
TNet* FindNetByName(const std::string& Name)
{
    for (TNet* N = GetBoardNetList(); N; N = static_cast<TNet*>(N->Next))
        if (N->Name == Name)
            return N;
    return nullptr;
}

// Joins each node to the next in list order: nodes A, B, C give the connections A-B and B-C.
void ChainNetConnections(TNet* Net)
{
    // The old list is dropped, not freed, so the caller must have dealt with any connections the
    // net still has.
    Net->ConnectionList = nullptr;
    // A manual net, or one with fewer than two nodes, is left without connections.
    if (Net->Topology == nt_Manual || !Net->NodeList || !Net->NodeList->Next)
        return;
    for (TNode* N = Net->NodeList; N->Next; N = static_cast<TNode*>(N->Next)) {
        TConnection* C = AddConnectionToList(Net->ConnectionList);
        // The connections made so far stay when no further one can be added.
        if (!C)
            return;
        SetConnectionNode1(C, N);
        SetConnectionNode2(C, static_cast<TNode*>(N->Next));
    }
}

// Reports the last load applied, until the next one resets the counters. Empty sections are left
// out, so a load with nothing to report gives an empty text.
std::string NetlistLoadReportText()
{
    const TNetlistLoadCounters& C = NetlistLoadCounters;
    std::string Out;
    WriteSection(Out, LoadStringText(242), C.MissingComponents, C.MissingComponentNames);
    WriteSection(Out, LoadStringText(244), C.MissingPins, C.MissingPinNames);
    WriteSection(Out, LoadStringText(245), C.MissingPatterns, C.MissingPatternNames);
    WriteSection(
        Out, "Alternative Parts were used in Netlist Load: ", C.AlternativePatterns, C.AlternativePatternNames);
    return Out;
}

bool WriteNetlistLoadReportFile(const std::string& FileName)
{
    TSafeFile File;
    if (!File.Open(FileName))
        return false;
    return File.Write(NetlistLoadReportText()) && File.Commit();
}
