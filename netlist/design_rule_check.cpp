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
#include "services/safe_file.h"
#include "services/services.h"
#include "services/text_helpers.h"

#include <algorithm>
#include <fstream>
#include <unordered_map>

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
    bool RecordReached = false;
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
}

void CheckNetAgainstBoard()
{
    const TDesignRules& R = Run->Rules;
    bool First = true, Pending = false, NoPadOnBoard = true;
    int SubNet = 0;
    PassThroughPads = true;
    DeselectComponentPads();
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
    std::ifstream In(Name, std::ios::binary);
    if (!In)
        return false;
    std::string Line;
    while (std::getline(In, Line))
        Lines.push_back(TrimBlanks(Line));
    return !In.bad();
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
