// The batch design-rule check: the netlist's components, pins and nets against the board, the traced
// sub-nets of every net, extra pins, components and nets, then the clearance phases and the report.
#include "netlist/design_rule_check.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/extents.h"
#include "model/primitive_access.h"
#include "model/redraw_hooks.h"
#include "model/session_settings.h"
#include "model/spatial_index.h"
#include "model/status_word.h"
#include "model/units.h"
#include "netlist/board_primitive_walk.h"
#include "netlist/clearance_kernel.h"
#include "netlist/clearance_shapes.h"
#include "netlist/connected_copper.h"
#include "netlist/designator_index.h"
#include "netlist/drc_clearances.h"
#include "netlist/status_walks.h"
#include "services/date_time.h"
#include "services/file_helpers.h"
#include "services/regular_file.h"
#include "services/safe_file.h"
#include "services/services.h"
#include "services/text_helpers.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>
#include <vector>

namespace {

constexpr int TitleText = 96;
constexpr std::size_t NodeLineMax = 80;
constexpr std::size_t NetListNameMax = 80;

// The run's state; one run at a time.
struct TDrcRun {
    TDesignRules Rules;
    bool Version2 = false;
    bool NeedsIndex = false;
    bool IndexBuilt = false;
    std::vector<std::string> Lines;
    std::size_t Pos = 0;
    std::vector<std::string> Report;
    bool Reporting = false;
    // Names of the netlist's nets in file order (net n at n - 1).
    std::vector<std::string> NetList;
    // Names by net number, entry 0 "No Net". It grows with the netlist, so no number overwrites
    // another's name.
    std::vector<std::string> NetNames;
    bool NetNamesOn = false;
    std::int32_t CurrentNetIndex = 0;
    std::string NetName;
    // Component pads in the order of the component walk, so that lists gathered by a trace come out
    // in the order a walk of the board gives.
    std::unordered_map<const TPad*, std::int32_t> PadOrder;
    // What the traces of the index reached since the list was last emptied.
    std::vector<TPad*> ReachedPads;
    // ReachedPads before this position belong to sub-nets already listed.
    std::size_t ListedPads = 0;
    std::vector<TPrimitive*> Reached;
    std::vector<TSpatialKind> ReachedKinds;
    bool RecordReached = false;
    // Every primitive's place in a walk of the board, taken when first needed.
    std::unordered_map<const TPrimitive*, std::size_t> Rank;
    // Copper of a shorted island handed to a later net: it stays selected (and done) until that net is
    // traced, so that no other net's trace runs through it.
    std::map<std::int32_t, std::vector<TPrimitive*>> Claimed;
};

TDrcRun* Run = nullptr;

bool ReadLine(std::string& Line)
{
    if (!Run || Run->Pos >= Run->Lines.size() || AbortRequested)
        return false;
    Line = Run->Lines[Run->Pos++];
    return true;
}

void Write(const std::string& Line)
{
    if (Run->Reporting)
        Run->Report.push_back(Line);
}

std::string DesignatorOf(const TComponent* C)
{
    return C && C->DesignatorString ? C->DesignatorString->Text : std::string();
}

std::string PinText(const TPad* P)
{
    return DesignatorOf(P->Component) + "-" + P->Designator;
}

std::string OnOffText(bool On)
{
    return On ? "On" : "Off";
}

void WriteHeader(const std::string& NetFile)
{
    const TDesignRules& R = Run->Rules;
    Write(GetStringText(TitleText));
    Write("PCB File : " + GetBoardTitle());
    Write("NET File : " + NetFile);
    Write("Date     : " + GetDateText());
    Write("Time     : " + GetTimeText());
    Write("");
    Write("");
    Write("Clearances");
    Write("  Arc        : " + FormatCoord(R.ArcClearance));
    Write("  Fill       : " + FormatCoord(R.FillClearance));
    Write("  Pad        : " + FormatCoord(R.PadClearance));
    Write("  Track      : " + FormatCoord(R.TrackClearance));
    Write("  Text       : " + FormatCoord(R.TextClearance));
    Write("  Via        : " + FormatCoord(R.ViaClearance));
    Write("  Large Comp : " + FormatCoord(GetPlacementSetup()->LargeComponentClearance));
    Write("  Small Comp : " + FormatCoord(GetPlacementSetup()->SmallComponentClearance));
    Write("");
    Write("");
    Write("Do Missing Component Errors : " + OnOffText(R.CheckMissingComponents));
    Write("Do Missing Pin Errors       : " + OnOffText(R.CheckMissingPins));
    Write("Do Extra Pin Errors         : " + OnOffText(R.CheckExtraPins));
    Write("Do Extra UnNamed Pin Errors : " + OnOffText(R.CheckExtraUnnamedPins));
    Write("Do Extra Net Errors         : " + OnOffText(R.CheckExtraNets));
    Write("Do Extra Component Errors   : " + OnOffText(R.CheckExtraComponents));
    Write("Do Split Net Errors         : " + OnOffText(R.CheckSplitNets));
    Write("Do Clearance Errors         : " + OnOffText(R.CheckClearances));
    Write("Do Component Clearances     : " + OnOffText(R.CheckComponentClearances));
    Write("Do Component Pattern Errors : " + OnOffText(R.CheckPatterns));
    Write("Do Component Value Errors   : " + OnOffText(R.CheckValues));
    Write("");
}

bool SkipTo(const std::string& Wanted)
{
    std::string Line;
    while (ReadLine(Line))
        if (Line == Wanted)
            return true;
    return false;
}

void ReportDifference(const std::string& What, TComponent* C, const std::string& Ours, const std::string& Theirs)
{
    Write("Component " + What + " Different : " + DesignatorOf(C));
    Write("  \"" + Ours + "\" instead of \"" + Theirs + "\"");
}

// One component block "[ ... ]": the footprint and the part type against the board's component.
void ReadComponentBlock(std::unordered_map<std::string, TComponent*>& ByKey)
{
    const TDesignRules& R = Run->Rules;
    std::string Designator, Footprint, PartType;
    if (Run->Version2) {
        if (!SkipTo("DESIGNATOR") || !ReadLine(Designator))
            return;
    } else if (!ReadLine(Designator))
        return;
    const std::string Key = UpperCaseText(Designator.substr(0, PatternNameMax));
    auto Found = ByKey.find(Key);
    TComponent* C = Found != ByKey.end() ? Found->second : nullptr;
    if (C) {
        bool Ok = Run->Version2 ? SkipTo("FOOTPRINT") && ReadLine(Footprint) : ReadLine(Footprint);
        if (Ok && !Footprint.empty() && Footprint != C->Pattern && R.CheckPatterns)
            ReportDifference("Pattern", C, C->Pattern, Footprint);
        Ok = Ok && (Run->Version2 ? SkipTo("PARTTYPE") && ReadLine(PartType) : ReadLine(PartType));
        const std::string Comment = C->CommentString ? C->CommentString->Text : std::string();
        if (Ok && PartType != Comment && R.CheckValues)
            ReportDifference("Comment", C, Comment, PartType);
    }
    if (Run->Pos > 0 && Run->Lines[Run->Pos - 1] == "]")
        return;
    SkipTo("]");
}

void ParseDrcNode(std::string Line, std::string& Designator, std::string& Pin, TComponent*& Comp, TPad*& Pad)
{
    Line = Line.substr(0, NodeLineMax);
    if (Run->Version2) {
        const std::size_t Blank = Line.find(' ');
        if (Blank != std::string::npos)
            Line.resize(Blank);
    }
    ResolveNodeText(Line, Designator, Pin, Comp, Pad);
}

void ReadNetlistForDrc()
{
    const TDesignRules& R = Run->Rules;
    std::unordered_map<std::string, TComponent*> ByKey;
    if (R.CheckPatterns || R.CheckValues)
        for (TComponent* C = GetBoardComponentList(); C; C = static_cast<TComponent*>(C->Next))
            ByKey.emplace(UpperCaseText(DesignatorOf(C).substr(0, PatternNameMax)), C);
    std::string Line;
    while (!AbortRequested && ReadLine(Line)) {
        if (Line == "(") {
            --Run->Pos;
            break;
        }
        if (Line == "[" && (R.CheckPatterns || R.CheckValues))
            ReadComponentBlock(ByKey);
    }
    Run->NetList.clear();
    while (!AbortRequested && SkipTo("(")) {
        std::string Name;
        if (!ReadLine(Name))
            break;
        Run->NetList.push_back(Name.substr(0, NetListNameMax));
        const auto Group = static_cast<std::int16_t>(Run->NetList.size());
        while (ReadLine(Line) && Line != ")") {
            std::string Designator, Pin;
            TComponent* Comp = nullptr;
            TPad* Pad = nullptr;
            ParseDrcNode(Line, Designator, Pin, Comp, Pad);
            if (Pad)
                Pad->Group = Group;
        }
    }
}

std::string NetListName(int Number)
{
    if (Number < 1 || Number > static_cast<int>(Run->NetList.size()))
        return "";
    return Run->NetList[std::size_t(Number - 1)];
}

// ---- Tracing

void RecordReachedHook(TSpatialNode* Leaf, TFloodHookState&)
{
    if (!Run || !Leaf || !Leaf->Prim)
        return;
    Run->Reached.push_back(Leaf->Prim);
    Run->ReachedKinds.push_back(GetSpatialLeafKind(Leaf));
    if (GetSpatialLeafKind(Leaf) == sx_Pad && Leaf->Prim->Component)
        Run->ReachedPads.push_back(static_cast<TPad*>(Leaf->Prim));
}

void DrcAcceptReached(TSpatialNode* Leaf, TFloodHookState& State)
{
    RecordReachedHook(Leaf, State);
    if (!Leaf || !Leaf->Prim)
        return;
    // Component pads keep the net the netlist gave them and stay searchable; all other copper is
    // traced once per run.
    if (GetSpatialLeafKind(Leaf) == sx_Pad && Leaf->Prim->Component)
        return;
    if (Leaf->Prim->Group == 0)
        Leaf->Prim->Group = static_cast<std::int16_t>(Run->CurrentNetIndex);
    // Multi-layer tracks, fills and arcs are reached layer by layer: one reached from a single layer stays
    // searchable, so the trace goes on from it on the other layers, as it does without the index.
    const TSpatialKind Kind = GetSpatialLeafKind(Leaf);
    if (Leaf->Prim->Layer == MultiLayer && (Kind == sx_Track || Kind == sx_Fill || Kind == sx_Arc)
        && ProbeShape.Layer != MultiLayer)
        return;
    MarkLeafDone(Leaf);
}

// Component pads reached since the list was emptied, in the order of a walk of the board.
template <class F>
void ForEachReachedComponentPad(F&& Visit, std::size_t From = 0)
{
    if (Run->IndexBuilt) {
        std::vector<std::pair<std::int32_t, TPad*>> Pads;
        Pads.reserve(Run->ReachedPads.size() - std::min(From, Run->ReachedPads.size()));
        for (std::size_t I = From; I < Run->ReachedPads.size(); ++I)
            Pads.emplace_back(Run->PadOrder[Run->ReachedPads[I]], Run->ReachedPads[I]);
        std::sort(Pads.begin(), Pads.end());
        Pads.erase(std::unique(Pads.begin(), Pads.end()), Pads.end());
        for (const auto& [Order, P] : Pads)
            if (IsPadSelected(P))
                Visit(P);
        return;
    }
    ForEachComponentPad([&](TPad* P) {
        if (IsPadSelected(P))
            Visit(P);
    });
}

// Without the index the trace marks nothing done; what it selected that has no net number yet takes
// the current one, as the index's accept hook gives it.
void NumberSelectedCopper()
{
    ForEachBoardPrimitive([](int Kind, TPrimitive* P) {
        if (Kind == co_String || (Kind == co_Pad && P->Component))
            return;
        if (IsPrimitiveSelected(P) && P->Group == 0)
            P->Group = static_cast<std::int16_t>(Run->CurrentNetIndex);
    });
}

void TraceFromPad(TPad* Pad)
{
    SelectConnectedCopperFromPad(Pad);
    if (!Run->IndexBuilt)
        NumberSelectedCopper();
}

void ReportSubNet(int N)
{
    const TDesignRules& R = Run->Rules;
    const bool Details = R.CheckSplitNets && R.SplitNetDetails && Run->Reporting;
    if (Details)
        Write("Sub-net  " + std::to_string(N));
    std::string Row;
    int InRow = 0;
    // Pads of the sub-nets listed before are visited already: only those reached since are looked at.
    ForEachReachedComponentPad(
        [&](TPad* P) {
            if (IsPadVisited(P))
                return;
            MarkPadVisited(P);
            if (!Details)
                return;
            Row += (PinText(P) + std::string(13, ' ')).substr(0, 14);
            if (++InRow == 5) {
                Write(Row);
                Row.clear();
                InRow = 0;
            }
        },
        Run->ListedPads);
    Run->ListedPads = Run->ReachedPads.size();
    if (!Details)
        return;
    if (InRow > 0)
        Write(Row);
    Write("");
}

void ReportExtraPins()
{
    const TDesignRules& R = Run->Rules;
    ForEachReachedComponentPad([&](TPad* P) {
        if (IsPadDrcPadMark(P))
            return;
        const bool Named = !P->Designator.empty();
        if (!((Named && R.CheckExtraPins) || (!Named && R.CheckExtraUnnamedPins)))
            return;
        std::string Line = "Extra Pin On Net " + Run->NetName + " : " + PinText(P);
        if (P->Group != 0)
            Line += " should be on net " + NetListName(P->Group);
        Write(Line);
        SetPadDrcPadMark(P);
    });
}

// Component pads are deselected for each net: a net may reach the pads of an earlier one. Other copper
// stays selected (and, with the index, done), so each piece is traced once.
void DeselectComponentPads()
{
    if (Run->IndexBuilt) {
        for (TPad* P : Run->ReachedPads) {
            DeselectPad(P);
            ClearPadVisited(P);
        }
    } else
        ForEachComponentPad([](TPad* P) {
            DeselectPad(P);
            ClearPadVisited(P);
        });
    Run->ReachedPads.clear();
    Run->ListedPads = 0;
    Run->Reached.clear();
    Run->ReachedKinds.clear();
}

// ---- Shorted copper

bool IsComponentPad(int Kind, const TPrimitive* P)
{
    return Kind == co_Pad && P->Component;
}

std::size_t RankOf(const TPrimitive* P)
{
    if (Run->Rank.empty())
        ForEachBoardPrimitive([](int, TPrimitive* Q) { Run->Rank.emplace(Q, Run->Rank.size()); });
    const auto Found = Run->Rank.find(P);
    return Found != Run->Rank.end() ? Found->second : Run->Rank.size();
}

// The shapes a primitive's copper touches others with, as the trace builds them.
std::vector<TClearanceShape> TouchShapes(int Kind, TPrimitive* P)
{
    std::vector<TClearanceShape> Shapes;
    TClearanceShape S;
    switch (Kind) {
    case co_Pad: {
        auto* Pad = static_cast<TPad*>(P);
        if (Pad->Layer == MultiLayer && !IsPadStackUniform(Pad)) {
            for (int L = FirstLayer; L <= LastSignalLayer; ++L) {
                BuildPadShape(Pad, S, L);
                Shapes.push_back(S);
            }
            return Shapes;
        }
        BuildPadShape(Pad, S, Pad->Layer);
        break;
    }
    case co_Via: {
        auto* V = static_cast<TVia*>(P);
        BuildViaShape(V, S);
        if (IsViaBlind(V)) {
            S.Layer = static_cast<std::uint8_t>(GetViaStartLayer(V));
            Shapes.push_back(S);
            S.Layer = static_cast<std::uint8_t>(GetViaEndLayer(V));
        }
        break;
    }
    case co_Track:
        BuildTrackShape(static_cast<TTrack*>(P), S);
        break;
    case co_Fill:
        BuildFillShape(static_cast<TFill*>(P), S);
        break;
    default:
        BuildArcShape(static_cast<TArc*>(P), S);
        break;
    }
    Shapes.push_back(S);
    return Shapes;
}

bool TouchesShape(int Kind, TPrimitive* P, const TClearanceShape& S)
{
    switch (Kind) {
    case co_Pad:
        return PadOverlapsShape(static_cast<TPad*>(P), S);
    case co_Via:
        return ViaOverlapsShape(static_cast<TVia*>(P), S);
    case co_Track:
        return TrackOverlapsShape(static_cast<TTrack*>(P), S);
    case co_Fill:
        return FillOverlapsShape(static_cast<TFill*>(P), S);
    default:
        return ArcOverlapsShape(static_cast<TArc*>(P), S);
    }
}

// The plane region a drilled pad connects to, as the trace's plane walk finds it; nothing for a pad that
// connects to no plane or lies in a hatched region.
bool PlaneRegionOf(const TPad* P, std::pair<int, const TPolygon*>& Key)
{
    const int Code = P->PlaneConnection;
    if ((P->Layer != MultiLayer && P->Layer != KeepOutLayer) || P->HoleSize <= 0 || Code < 1 || Code > 12
        || Code % 3 == 0)
        return false;
    const int Plane = FirstPlaneLayer + (Code - 1) / 3;
    const TPolygon* Region = FindPlaneRegion(Plane, P->X, P->Y);
    if (Region && (Region->HatchHorizontal || Region->HatchVertical))
        return false;
    Key = { Plane, Region };
    return true;
}

// When the copper the current net's traces reached also holds pads that the netlist gives to other nets,
// the copper is shared out: each piece goes to the net whose pads are fewest touching steps away (ties
// to the piece met first in a walk of the board), so the nets meet where the copper that joins them
// lies, and the clearance check names that copper. A later net's share is left to its own trace.
void ShareShortedCopper()
{
    const auto Net = static_cast<std::int16_t>(Run->CurrentNetIndex);
    // The net's traces' copper (what another net's traces numbered stays theirs) and the component pads
    // they reached.
    std::vector<std::pair<int, TPrimitive*>> Island;
    if (Run->IndexBuilt) {
        for (std::size_t I = 0; I < Run->Reached.size(); ++I) {
            const int Kind = PrimitiveKindOfLeafKind(Run->ReachedKinds[I]);
            TPrimitive* P = Run->Reached[I];
            if (Kind != co_String && (IsComponentPad(Kind, P) || P->Group == Net))
                Island.emplace_back(Kind, P);
        }
    } else
        ForEachBoardPrimitive([&](int Kind, TPrimitive* P) {
            if (Kind != co_String && IsPrimitiveSelected(P) && (IsComponentPad(Kind, P) || P->Group == Net))
                Island.emplace_back(Kind, P);
        });
    const bool Shorted = std::any_of(Island.begin(), Island.end(), [&](const auto& E) {
        return IsComponentPad(E.first, E.second) && E.second->Group != 0 && E.second->Group != Net;
    });
    if (!Shorted)
        return;
    {
        std::vector<std::pair<std::size_t, std::pair<int, TPrimitive*>>> Ranked;
        Ranked.reserve(Island.size());
        for (const auto& E : Island)
            Ranked.emplace_back(RankOf(E.second), E);
        std::sort(Ranked.begin(), Ranked.end());
        Ranked.erase(std::unique(Ranked.begin(), Ranked.end()), Ranked.end());
        Island.clear();
        for (const auto& [Rank, E] : Ranked)
            Island.push_back(E);
    }
    std::unordered_map<const TPrimitive*, std::size_t> Position;
    for (std::size_t I = 0; I < Island.size(); ++I)
        Position.emplace(Island[I].second, I);
    std::map<std::pair<int, const TPolygon*>, std::vector<std::size_t>> Regions;
    // A plane region matters only when a pad that is not the netlist's lies in it.
    std::set<std::pair<int, const TPolygon*>> Open;
    for (std::size_t Pass = 0; Pass < 2 && !(Pass == 1 && Open.empty()); ++Pass)
        for (std::size_t I = 0; I < Island.size(); ++I) {
            const auto [Kind, P] = Island[I];
            const bool Seed = IsComponentPad(Kind, P) && P->Group != 0;
            std::pair<int, const TPolygon*> Key;
            if (Kind != co_Pad || Seed != (Pass == 1) || !PlaneRegionOf(static_cast<TPad*>(P), Key))
                continue;
            if (Pass == 0)
                Open.insert(Key);
            if (Open.count(Key))
                Regions[Key].push_back(I);
        }
    // Which pieces touch: asked of every piece but the component pads, whose numbers stay as they are
    // (a trace may reach many of them through a plane), and kept both ways; the drilled pads of one plane
    // region all touch through the plane.
    std::vector<std::vector<std::size_t>> Touching(Island.size() + Regions.size());
    std::vector<std::int16_t> Owner(Island.size() + Regions.size(), 0);
    for (std::size_t X = 0; X < Island.size() && !AbortRequested; ++X) {
        const auto [Kind, P] = Island[X];
        if (IsComponentPad(Kind, P)) {
            Owner[X] = P->Group;
            continue;
        }
        for (const TClearanceShape& S : TouchShapes(Kind, P)) {
            const auto Offer = [&](std::size_t Y) {
                if (Y != X && TouchesShape(Island[Y].first, Island[Y].second, S)) {
                    Touching[X].push_back(Y);
                    Touching[Y].push_back(X);
                }
            };
            if (Run->IndexBuilt) {
                THitNode* Hits = nullptr;
                FindShapeNeighbours(S, false, false, Hits);
                for (const THitNode* H = Hits; H; H = H->Next)
                    if (const auto Found = Position.find(H->Leaf->Prim); Found != Position.end())
                        Offer(Found->second);
                ReleaseHitList(Hits);
            } else
                for (std::size_t Y = 0; Y < Island.size(); ++Y)
                    Offer(Y);
        }
    }
    std::size_t RegionNode = Island.size();
    for (auto& [Key, Pads] : Regions) {
        for (const std::size_t Pad : Pads) {
            Touching[Pad].push_back(RegionNode);
            Touching[RegionNode].push_back(Pad);
        }
        ++RegionNode;
    }
    // Owners from the netlist pads outwards, one touching step at a time.
    std::vector<std::size_t> Queue;
    for (std::size_t I = 0; I < Island.size(); ++I)
        if (Owner[I])
            Queue.push_back(I);
    for (std::size_t Head = 0; Head < Queue.size(); ++Head) {
        const std::size_t X = Queue[Head];
        std::vector<std::size_t>& Near = Touching[X];
        std::sort(Near.begin(), Near.end());
        for (const std::size_t Y : Near)
            if (!Owner[Y]) {
                Owner[Y] = Owner[X];
                Queue.push_back(Y);
            }
    }
    for (std::size_t I = 0; I < Island.size(); ++I) {
        const auto [Kind, P] = Island[I];
        if (IsComponentPad(Kind, P) || !Owner[I] || Owner[I] == Net)
            continue;
        P->Group = Owner[I];
        if (Owner[I] > Net)
            Run->Claimed[Owner[I]].push_back(P);
    }
}

constexpr double ForgetMargin = 1'000'000; // 100 mil

// The copper an earlier net's island handed to this net becomes traceable again.
void ReleaseClaimedCopper()
{
    const auto Found = Run->Claimed.find(Run->CurrentNetIndex);
    if (Found == Run->Claimed.end())
        return;
    TSpatialIndex* Index = Run->IndexBuilt ? GetCurrentSpatialIndex() : nullptr;
    for (TPrimitive* P : Found->second) {
        DeselectPrimitive(P);
        if (!Index)
            continue;
        const auto [First, Last] = Index->Leaves.equal_range(P);
        for (auto It = First; It != Last; ++It) {
            TSpatialNode* Leaf = It->second;
            for (TSpatialNode* N = Leaf; N; N = N->Parent)
                N->Flags = static_cast<std::uint16_t>(N->Flags & ~sf_Done);
            // The pads whose searches could now meet the leaf forget what they found; the margin covers
            // a pad whose hole reaches past its own box.
            TClearanceShape Box;
            Box.Layer = MultiLayer;
            Box.XMin = double(Leaf->XMin) - ForgetMargin, Box.YMin = double(Leaf->YMin) - ForgetMargin;
            Box.XMax = double(Leaf->XMax) + ForgetMargin, Box.YMax = double(Leaf->YMax) + ForgetMargin;
            THitNode* Hits = nullptr;
            FindShapeNeighbours(Box, false, false, Hits);
            for (const THitNode* H = Hits; H; H = H->Next)
                if (GetSpatialLeafKind(H->Leaf) == sx_Pad)
                    ForgetKeptNeighboursOf(static_cast<const TPad*>(H->Leaf->Prim));
            ReleaseHitList(Hits);
        }
    }
    Run->Claimed.erase(Found);
}

void CheckNetAgainstBoard()
{
    const TDesignRules& R = Run->Rules;
    bool First = true, Pending = false, NoPadOnBoard = true;
    int SubNet = 0;
    PassThroughPads = true;
    DeselectComponentPads();
    ReleaseClaimedCopper();
    ZeroClearanceRules();
    std::string Line;
    while (true) {
        if (!ReadLine(Line) || Line == ")")
            break;
        std::string Designator, Pin;
        TComponent* Comp = nullptr;
        TPad* Pad = nullptr;
        ParseDrcNode(Line, Designator, Pin, Comp, Pad);
        if (!Comp) {
            if (R.CheckMissingComponents)
                Write("Component Missing From PCB : " + Designator);
            continue;
        }
        if (!Pad) {
            if (R.CheckMissingPins)
                Write("Pin Missing From PCB : " + Designator + "-" + Pin);
            continue;
        }
        NoPadOnBoard = false;
        MarkComponentVisited(Comp);
        if (!Run->NeedsIndex)
            continue;
        SetPadDrcPadMark(Pad);
        if (IsPadSelected(Pad))
            continue;
        if (First) {
            First = false;
            Pending = true;
            TraceFromPad(Pad);
            continue;
        }
        if (Pending) {
            Pending = false;
            if (R.CheckSplitNets) {
                Write("");
                Write("Net " + Run->NetName + " Broken Into Multiple Sub-nets ");
            }
            ReportSubNet(++SubNet);
        }
        TraceFromPad(Pad);
        ReportSubNet(++SubNet);
    }
    if (NoPadOnBoard && R.CheckExtraNets)
        Write("Extra net in net file : " + Run->NetName);
    if (R.CheckExtraPins || R.CheckExtraUnnamedPins)
        ReportExtraPins();
    if (Run->NeedsIndex)
        ShareShortedCopper();
}

void CheckExtraComponent(TComponent* C)
{
    if (!Run->Rules.CheckExtraComponents) {
        ClearComponentVisited(C);
        return;
    }
    if (IsComponentVisited(C))
        ClearComponentVisited(C);
    else
        Write("Extra component on board    : " + DesignatorOf(C));
    StepProgress();
}

// ---- Extra nets on the board

// What the last trace selected is deselected again; the copper of the netlist's nets stays as it is.
void DeselectLastTrace()
{
    if (Run->IndexBuilt) {
        for (TPrimitive* P : Run->Reached)
            DeselectPrimitive(P);
    } else
        ForEachBoardPrimitive([](int, TPrimitive* P) {
            if (IsPrimitiveSelected(P) && !IsPrimitiveVisited(P))
                DeselectPrimitive(P);
        });
    Run->Reached.clear();
    Run->ReachedKinds.clear();
    Run->ReachedPads.clear();
    Run->ListedPads = 0;
}

void AssignSubNetToSelection()
{
    const auto Assign = [](int Kind, TPrimitive* P) {
        if (Kind != co_String && IsPrimitiveSelected(P) && P->Group == 0)
            P->Group = static_cast<std::int16_t>(Run->CurrentNetIndex);
    };
    if (Run->IndexBuilt) {
        for (TPrimitive* P : Run->Reached)
            Assign(co_Track, P);
    } else
        ForEachBoardPrimitive([&](int Kind, TPrimitive* P) {
            if (!IsPrimitiveVisited(P))
                Assign(Kind, P);
        });
}

void CheckExtraNetsOnBoard(TComponent* C)
{
    const TDesignRules& R = Run->Rules;
    const bool PinLines = R.CheckExtraPins || R.CheckExtraUnnamedPins;
    PassThroughPads = true;
    for (TPad* P = C->PadList; P && !AbortRequested; P = static_cast<TPad*>(P->Next)) {
        if (IsPadDrcPadMark(P) || IsPadVirtual(P))
            continue;
        DeselectLastTrace();
        SelectConnectedCopperFromPad(P);
        bool Any = false;
        ForEachReachedComponentPad([&](TPad* Q) {
            if (Q == P || IsPadDrcPadMark(Q))
                return;
            if (!Any) {
                Write("Extra net on board : ");
                if (PinLines)
                    Write(PinText(P));
                SetPadDrcPadMark(P);
                Any = true;
            }
            if (PinLines)
                Write(PinText(Q));
            SetPadDrcPadMark(Q);
        });
        if (Any) {
            AssignSubNetToSelection();
            ++Run->CurrentNetIndex;
        }
    }
    StepProgress();
}

// Tracks, fills and arcs that no record number names: the only copper an extra net can run through.
bool BoardHasUnnumberedCopper()
{
    if (Run->IndexBuilt)
        return HasUnnumberedCopper();
    bool Found = false;
    ForEachBoardPrimitive([&](int Kind, TPrimitive* P) {
        if ((Kind == co_Track || Kind == co_Fill || Kind == co_Arc) && P->Index == 0
            && (IsSignalLayer(P->Layer) || P->Layer == MultiLayer))
            Found = true;
    });
    return Found;
}

// Selected, visited and error marks, record Index and Group cleared on every primitive and the marks
// on every component, in one walk that also counts the primitives the clearance phase checks.
std::int32_t ClearDrcFlags()
{
    std::int32_t Checked = 0;
    ForEachBoardPrimitive([&](int Kind, TPrimitive* P) {
        ClearStatusBits(P, ps_Selected | ps_Visited | ps_DrcError);
        P->Index = 0;
        P->Group = 0;
        if (Kind == co_Via || IsSignalLayer(P->Layer) || (Kind == co_Pad && P->Layer == MultiLayer))
            ++Checked;
    });
    ForEachComponent([](TComponent* C) { ClearStatusBits(C, ps_Selected | ps_Visited | ps_DrcError); });
    return Checked;
}

std::int32_t CountComponents()
{
    std::int32_t N = 0;
    ForEachComponent([&](TComponent*) { ++N; });
    return N;
}

// The end of a run: no selection and no visited mark left, record Index and Group 0.
void ClearRunMarks()
{
    ForEachBoardPrimitive([](int, TPrimitive* P) {
        ClearStatusBits(P, ps_Selected | ps_Visited);
        P->Index = 0;
        P->Group = 0;
    });
    ForEachComponent([](TComponent* C) { ClearStatusBits(C, ps_Selected | ps_Visited); });
    ForEachPolygon([](TPolygon* P) { DeselectPrimitive(P); });
}

bool LoadNetlistLines(const std::string& Name, std::vector<std::string>& Lines)
{
    std::string Text;
    if (ReadRegularFile(Name, Text, MaxTextFileBytes) != 0)
        return false;
    std::istringstream In(std::move(Text));
    std::string Line;
    while (std::getline(In, Line))
        Lines.push_back(TrimBlanks(Line));
    return true;
}

bool WriteReport(const std::string& Name, const std::vector<std::string>& Lines)
{
    TSafeFile File;
    if (!File.Open(Name))
        return false;
    for (const std::string& L : Lines)
        if (!File.WriteLine(L))
            break;
    if (File.Failed()) {
        File.Abandon();
        return false;
    }
    return File.Commit();
}

struct TFloodSwitches {
    bool PassThroughPads, AnyNetMode, DrawReached, AssignNetMode;
    TFloodAcceptHook Hook;
};

} // namespace

bool AnyDrcCheckOn(const TDesignRules& R)
{
    return R.CheckMissingComponents || R.CheckMissingPins || R.CheckExtraPins || R.CheckExtraUnnamedPins
        || R.CheckExtraNets || R.CheckExtraComponents || R.CheckSplitNets || R.CheckClearances || R.CheckPatterns
        || R.CheckComponentClearances || R.CheckValues;
}

std::string DrcReportFileName()
{
    return SetFileExtension(GetBoardTitle(), "DRC");
}

std::string GetDrcNetName(int Index)
{
    if (!Run || !Run->NetNamesOn)
        return Index <= 0 ? "No Net" : "No Name";
    if (Index < 0)
        Index = 0;
    if (Index >= static_cast<int>(Run->NetNames.size()) || Run->NetNames[std::size_t(Index)].empty())
        return "No Name";
    return Run->NetNames[std::size_t(Index)];
}

TDrcResult RunDesignRuleCheckOn(const std::string& NetFile, const std::string& ReportFile, bool UseSpatialIndex)
{
    TDrcResult Result;
    if (!CurrentBoard || Run)
        return Result;
    TDrcRun State;
    State.Rules = *GetDesignRules();
    const TDesignRules& R = State.Rules;
    if (!AnyDrcCheckOn(R))
        return Result;
    Run = &State;
    Result.Ran = true;
    Result.ReportName = ReportFile;
    State.NeedsIndex = R.CheckExtraPins || R.CheckExtraUnnamedPins || R.CheckSplitNets || R.CheckComponentClearances
        || R.CheckClearances;
    if (SessionSettings)
        SessionSettings->OnlineDrc = 0;
    const TFloodSwitches Saved { PassThroughPads, AnyNetMode, DrawReached, AssignNetMode, AcceptHook };
    AnyNetMode = true, DrawReached = false, AssignNetMode = false;
    // Each component's own layer comes back at the end: the sides taken from its primitives are for
    // the clash test only, and its texts may lie on either side.
    std::vector<std::pair<TComponent*, TLayer>> SavedSides;
    ForEachComponent([&](TComponent* C) { SavedSides.emplace_back(C, C->Layer); });
    if (R.CheckComponentClearances)
        ForEachComponent([](TComponent* C) { SetComponentSideFromPrimitives(C); });
    const bool OwnDesignatorIndex = !HasDesignatorIndex();
    if (OwnDesignatorIndex)
        BuildDesignatorIndex();
    TTimeOfDay Start;
    bool ProgressOn = false;
    if (!LoadNetlistLines(NetFile, State.Lines)) {
        ShowErrorText("The netlist file " + NetFile + " cannot be read.");
        Result.Aborted = true;
    } else {
        State.Version2 = !State.Lines.empty() && State.Lines[0].find("KESTRA NETLIST 2.0") != std::string::npos;
        State.Reporting = R.GenerateReportFile;
        if (State.Reporting)
            WriteHeader(NetFile);
        GetTimeOfDay(Start);
        if (State.NeedsIndex && UseSpatialIndex) {
            State.IndexBuilt = BuildSpatialIndex(false, 0, 0, 0, 0);
            if (AbortRequested) {
                AbortRequested = false;
                State.IndexBuilt = IsSpatialIndexBuilt();
                Result.Aborted = true;
            } else if (State.IndexBuilt)
                SetSkipMarkedLeaves();
        }
    }
    if (!Result.Aborted) {
        const std::int32_t Checked = ClearDrcFlags();
        BeginProgress("Design Rule Check", false);
        ProgressOn = true;
        State.Pos = State.Version2 ? 1 : 0;
        ReadNetlistForDrc();
        const std::int32_t Components = CountComponents();
        std::int32_t Total = static_cast<std::int32_t>(State.NetList.size());
        if (R.CheckExtraComponents)
            Total += Components;
        if (R.CheckComponentClearances || R.CheckClearances)
            Total += Components;
        if (R.CheckExtraNets)
            Total += Components;
        if (R.CheckClearances)
            Total += Checked;
        SetProgressTotal(Total);
        State.Pos = State.Version2 ? 1 : 0;
        State.NetNames.assign(1, "No Net");
        State.NetNamesOn = true;
        std::int32_t Order = 0;
        ForEachComponentPad([&](TPad* P) { State.PadOrder.emplace(P, Order++); });
        ZeroClearanceRules();
        ForEachComponentPad([](TPad* P) { ClearPadDrcPadMark(P); });
        // The board stays as it is while the nets are traced.
        BeginTraceBatch();
        while (!AbortRequested) {
            ++State.CurrentNetIndex;
            if (!SkipTo("("))
                break;
            std::string Name;
            if (!ReadLine(Name))
                break;
            State.NetName = Name.substr(0, NetNameMax);
            if (State.NetNames.size() <= std::size_t(State.CurrentNetIndex))
                State.NetNames.resize(std::size_t(State.CurrentNetIndex) + 1);
            State.NetNames[std::size_t(State.CurrentNetIndex)] = State.NetName;
            AcceptHook = DrcAcceptReached;
            CheckNetAgainstBoard();
            AcceptHook = Saved.Hook;
            StepProgress();
        }
        if (!AbortRequested) {
            ForEachComponent([](TComponent* C) { CheckExtraComponent(C); });
            if (R.CheckExtraNets) {
                if (BoardHasUnnumberedCopper()) {
                    // The netlist's copper stays selected (and done) so that no extra net runs
                    // through it; visited tells it apart from what the traces below select.
                    ForEachBoardPrimitive([](int Kind, TPrimitive* P) {
                        if (Kind == co_Pad && P->Component)
                            ClearStatusBits(P, ps_Selected | ps_Visited);
                        else if (IsPrimitiveSelected(P))
                            MarkPrimitiveVisited(P);
                        else
                            ClearPrimitiveVisited(P);
                    });
                    State.Reached.clear();
                    State.ReachedKinds.clear();
                    State.ReachedPads.clear();
                    AcceptHook = RecordReachedHook;
                    ForEachComponent([](TComponent* C) { CheckExtraNetsOnBoard(C); });
                    AcceptHook = Saved.Hook;
                } else
                    ForEachComponent([](TComponent*) { StepProgress(); });
            }
        }
        EndTraceBatch();
        if (!AbortRequested) {
            // The copper clearance phase clears the selection itself.
            if (!R.CheckClearances)
                ClearSelectionFlags();
            if (R.CheckClearances || R.CheckComponentClearances) {
                if (State.IndexBuilt)
                    ClearSpatialIndexMarks();
                std::vector<std::string>* Report = State.Reporting ? &State.Report : nullptr;
                DrcClearancePhase({ &State.Rules, Report });
            }
        }
    }
    Result.Aborted = Result.Aborted || AbortRequested;
    // Common end.
    for (auto& [C, Layer] : SavedSides)
        C->Layer = Layer;
    if (State.IndexBuilt) {
        ClearSkipMarkedLeaves();
        FreeSpatialIndex();
    }
    if (OwnDesignatorIndex)
        FreeDesignatorIndex();
    PassThroughPads = Saved.PassThroughPads, AnyNetMode = Saved.AnyNetMode, DrawReached = Saved.DrawReached;
    AssignNetMode = Saved.AssignNetMode, AcceptHook = Saved.Hook;
    const bool WasAborted = AbortRequested;
    AbortRequested = false;
    if (State.Reporting && !State.Lines.empty()) {
        TTimeOfDay End, Elapsed;
        GetTimeOfDay(End);
        GetElapsedTime(Start, End, Elapsed);
        State.Report.push_back("");
        State.Report.push_back("Time Elapsed : " + FormatTimeOfDay(Elapsed));
        Result.ReportWritten = WriteReport(ReportFile, State.Report);
        if (!Result.ReportWritten)
            ShowErrorText("The design rule check report " + ReportFile + " could not be written.");
    }
    if (ProgressOn)
        EndProgress();
    ClearRunMarks();
    CallRedrawHook(&TRedrawHooks::RefreshBoardWindow);
    AbortRequested = WasAborted;
    UpdateStatusLine();
    Run = nullptr;
    return Result;
}
