// The component and copper clearance phases of the batch design-rule check.
#include "netlist/drc_clearances.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/geometry.h"
#include "model/primitive_access.h"
#include "model/spatial_index.h"
#include "model/status_word.h"
#include "model/units.h"
#include "netlist/board_primitive_walk.h"
#include "netlist/clearance_kernel.h"
#include "netlist/clearance_shapes.h"
#include "netlist/design_rule_check.h"
#include "netlist/status_walks.h"
#include "services/services.h"
#include "services/texts.h"

#include <algorithm>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// Finds components and copper that lie too close, appending text lines to the run's report and
// setting error marks on the records. DrcClearancePhase loads the clearance rules, runs the
// component sweep and then the copper check as the switches ask, and zeroes the rules at the end.
// The copper check feeds one primitive after another to the clearance kernel, which hands back
// offenders through global conflict variables. Those are gathered, ordered by board rank and
// reported once per pair. An abort request is honoured between primitives and between phases.
constexpr int ArcText = 84, ClearanceErrorText = 86, FillText = 92, PadText = 98, TextText = 103, TrackText = 104,
              ViaText = 105, UnmanufacturableText = 153, ComponentText = 154;
// The test is "more than", so a component with 7 pads still takes the small clearance and one with
// 8 the large.
constexpr int LargeComponentPads = 7;

std::string Point(TCoord X, TCoord Y)
{
    return FormatCoord(X) + "," + FormatCoord(Y);
}

std::string ComponentLine(const TComponent* C)
{
    const std::string Designator = C->DesignatorString ? C->DesignatorString->Text : std::string();
    return GetStringText(ComponentText) + Designator + " (" + FormatCoord(C->X1) + ", " + FormatCoord(C->Y1) + " "
        + FormatCoord(C->X2) + ", " + FormatCoord(C->Y2) + ")  " + GetLayerName(C->Layer);
}

int PadCount(const TComponent* C)
{
    int N = 0;
    for (const TPad* P = C->PadList; P; P = static_cast<const TPad*>(P->Next))
        ++N;
    return N;
}

// Corners are put in ascending order, and Order is both the place in the component list and the
// index in Boxes. Grow is half the component's own clearance: with clearances of 20 and 10 the
// boxes grow by 10 and 5, so a gap under 15 between them is a finding.
struct TComponentBox {
    TComponent* C = nullptr;
    int Order = 0;
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    double Grow = 0;
};

// Components on different layers cannot collide unless one is on MultiLayer, which counts as being
// on both sides.
bool SidesMeet(const TComponent* A, const TComponent* B)
{
    return A->Layer == B->Layer || A->Layer == MultiLayer || B->Layer == MultiLayer;
}

// Every pair of components whose grown boxes meet, found by a sweep along X so that boards of many
// components cost little more than sorting them, and reported in the order of the component list.
void CheckComponentClearances(const TDrcClearanceRun& Run)
{
    const TPlacementSetup* Placement = GetPlacementSetup();
    std::vector<TComponentBox> Boxes;
    int Order = 0;
    for (TComponent* C = GetBoardComponentList(); C; C = static_cast<TComponent*>(C->Next)) {
        const TCoord Clearance = PadCount(C) > LargeComponentPads ? Placement->LargeComponentClearance
                                                                  : Placement->SmallComponentClearance;
        Boxes.push_back({ C, Order++, double(std::min(C->X1, C->X2)), double(std::min(C->Y1, C->Y2)),
            double(std::max(C->X1, C->X2)), double(std::max(C->Y1, C->Y2)), double(Clearance / 2) });
    }
    std::vector<int> ByX(Boxes.size());
    for (std::size_t I = 0; I < ByX.size(); ++I)
        ByX[I] = static_cast<int>(I);
    // Sorted by the grown left edge, the same value the inner loop tests, because its early break
    // relies on this order.
    std::sort(ByX.begin(), ByX.end(), [&](int A, int B) {
        return Boxes[std::size_t(A)].X1 - Boxes[std::size_t(A)].Grow
            < Boxes[std::size_t(B)].X1 - Boxes[std::size_t(B)].Grow;
    });
    std::vector<std::tuple<int, int, bool>> Found;
    // An abort only ends the search; pairs already found are still reported below.
    for (std::size_t I = 0; I < ByX.size() && !AbortRequested; ++I) {
        const TComponentBox& A = Boxes[std::size_t(ByX[I])];
        const double Reach = A.X2 + A.Grow;
        for (std::size_t J = I + 1; J < ByX.size(); ++J) {
            const TComponentBox& B = Boxes[std::size_t(ByX[J])];
            // Later boxes start at least as far right, so none of them can reach A either. The
            // 0.001 slack keeps boxes that just touch as candidates and leaves the decision to
            // BoxesOverlap.
            if (B.X1 - B.Grow > Reach + 0.001)
                break;
            if (!SidesMeet(A.C, B.C))
                continue;
            // The sweep meets pairs in X order; putting the lower list position first gives each
            // pair one form, for instance (2, 5) and not (5, 2), which the later sort and grouping
            // need.
            const TComponentBox& First = A.Order < B.Order ? A : B;
            const TComponentBox& Second = A.Order < B.Order ? B : A;
            // The bare boxes are tried first: if they already overlap, the pair is flagged true
            // and its heading gains the unmanufacturable text. Only otherwise do the grown boxes
            // decide.
            if (BoxesOverlap(First.X1, First.Y1, First.X2, First.Y2, Second.X1, Second.Y1, Second.X2, Second.Y2))
                Found.emplace_back(First.Order, Second.Order, true);
            else if (BoxesOverlap(First.X1 - First.Grow, First.Y1 - First.Grow, First.X2 + First.Grow,
                         First.Y2 + First.Grow, Second.X1 - Second.Grow, Second.Y1 - Second.Grow,
                         Second.X2 + Second.Grow, Second.Y2 + Second.Grow))
                Found.emplace_back(First.Order, Second.Order, false);
        }
    }
    // Sorting by first and then second list position groups the findings per component, so Next
    // passes through Found once while Boxes is walked in the same order.
    std::sort(Found.begin(), Found.end());
    std::size_t Next = 0;
    for (const TComponentBox& A : Boxes) {
        StepProgress();
        for (; Next < Found.size() && std::get<0>(Found[Next]) == A.Order; ++Next) {
            TComponent* B = Boxes[std::size_t(std::get<1>(Found[Next]))].C;
            if (Run.Report) {
                std::string Head = GetStringText(ClearanceErrorText);
                if (std::get<2>(Found[Next]))
                    Head += " (" + GetStringText(UnmanufacturableText) + ")";
                Run.Report->push_back(Head);
                Run.Report->push_back(ComponentLine(A.C));
                Run.Report->push_back(ComponentLine(B));
            }
            if (Run.Rules->GenerateMarkers) {
                SetComponentDrcError(A.C);
                SetComponentDrcError(B);
            }
        }
    }
}

// Translates the kernel's last conflict into a primitive and its object kind. For an unknown
// conflict kind it returns nil and leaves Kind untouched, so callers must test the pointer before
// using Kind.
TPrimitive* ConflictPrimitive(int& Kind)
{
    switch (ConflictKind) {
    case ck_Fill:
        Kind = co_Fill;
        return ConflictFill;
    case ck_Pad:
        Kind = co_Pad;
        return ConflictPad;
    case ck_Via:
        Kind = co_Via;
        return ConflictVia;
    case ck_Track:
        Kind = co_Track;
        return ConflictTrack;
    case ck_String:
        Kind = co_String;
        return ConflictString;
    case ck_Arc:
        Kind = co_Arc;
        return ConflictArc;
    default:
        return nullptr;
    }
}

// The copper phase's bookkeeping: the pairs reported (the lower address first), so a pair is reported
// once, from the side checked first, however many offenders each side has; and a rank per primitive
// in a walk of the board, so a primitive's offenders are reported in one order whatever order the search
// (the index or the board's lists) met them in.
struct TCopperPhase {
    const TDrcClearanceRun& Run;
    struct TPairHash {
        std::size_t operator()(const std::pair<const TPrimitive*, const TPrimitive*>& P) const
        {
            return std::hash<const TPrimitive*>()(P.first) * 31 + std::hash<const TPrimitive*>()(P.second);
        }
    };
    std::unordered_set<std::pair<const TPrimitive*, const TPrimitive*>, TPairHash> ReportedPairs;
    std::unordered_map<const TPrimitive*, std::size_t> Rank;
    // Scratch list of kind and primitive, cleared for each primitive checked.
    std::vector<std::pair<int, TPrimitive*>> Offenders;
};

void ReportClearanceError(TCopperPhase& Phase, int Kind, TPrimitive* P, int OtherKind, TPrimitive* Other)
{
    // Ordering the two addresses makes A against B and B against A the same key, so the second
    // emplace fails and nothing is written twice.
    const TPrimitive* Low = std::min<const TPrimitive*>(P, Other);
    const TPrimitive* High = std::max<const TPrimitive*>(P, Other);
    if (!Phase.ReportedPairs.emplace(Low, High).second)
        return;
    SetPrimitiveDrcError(P);
    SetPrimitiveDrcError(Other);
    std::vector<std::string>* Report = Phase.Run.Report;
    if (!Report)
        return;
    Report->push_back(GetStringText(ClearanceErrorText));
    Report->push_back(DrcPrimitiveLine(Kind, P));
    Report->push_back(DrcPrimitiveLine(OtherKind, Other));
    Report->push_back("");
}

// Every offender of the primitive's shape or shapes is reported, not only the first one found.
void CheckPrimitive(TCopperPhase& Phase, int Kind, TPrimitive* P)
{
    if (AbortRequested)
        return;
    StepProgress();
    // Vias skip the layer test because they are described by a layer pair; other kinds must lie on
    // a signal layer, the keep-out layer or MultiLayer to be checked.
    if (Kind != co_Via && !IsSignalLayer(P->Layer) && P->Layer != KeepOutLayer && P->Layer != MultiLayer)
        return;
    if (Kind == co_Pad && IsPadVirtual(static_cast<TPad*>(P)))
        return;
    MarkPrimitiveVisited(P);
    // Must come before the shape searches: the phase compares by sub-net, and this names the
    // sub-net of the primitive being checked.
    SetCheckedSubNet(P->Group);
    Phase.Offenders.clear();
    const auto Collect = [&] {
        int OtherKind = 0;
        // The search may meet the primitive itself, which is no offender.
        if (TPrimitive* Other = ConflictPrimitive(OtherKind); Other && Other != P)
            Phase.Offenders.emplace_back(OtherKind, Other);
    };
    // The false result lets the pad or via walk go on to its next shape, so offenders of all
    // shapes land in one list.
    const auto CollectAll = [&](TClearanceShape& Shape) {
        ForEachShapeOffender(Shape, Collect);
        return false;
    };
    TClearanceShape S;
    // Pads and vias can have several shapes and search them inside their own walk. S stays
    // unfilled for them, and clearing Built keeps it out of the single search below.
    bool Built = true;
    switch (Kind) {
    case co_Pad:
        ForEachPadShape(static_cast<TPad*>(P), CollectAll);
        Built = false;
        break;
    case co_Via:
        ForEachViaShape(static_cast<TVia*>(P), CollectAll);
        Built = false;
        break;
    case co_Track:
        BuildTrackShape(static_cast<TTrack*>(P), S);
        break;
    case co_Fill:
        BuildFillShape(static_cast<TFill*>(P), S);
        break;
    case co_Arc:
        BuildArcShape(static_cast<TArc*>(P), S);
        break;
    default:
        BuildStringShape(static_cast<TStringPrim*>(P), S);
        break;
    }
    if (Built)
        ForEachShapeOffender(S, Collect);
    // Ranks run from 0 to size - 1, so a primitive without a rank gets size and sorts behind the
    // ranked ones.
    const auto RankOf = [&](const TPrimitive* Q) {
        const auto Found = Phase.Rank.find(Q);
        return Found != Phase.Rank.end() ? Found->second : Phase.Rank.size();
    };
    std::stable_sort(Phase.Offenders.begin(), Phase.Offenders.end(),
        [&](const auto& A, const auto& B) { return RankOf(A.second) < RankOf(B.second); });
    // One offender can be listed several times, once for each pad shape it violates;
    // ReportClearanceError drops the repeats.
    for (const auto& [OtherKind, Other] : Phase.Offenders)
        ReportClearanceError(Phase, Kind, P, OtherKind, Other);
}

void CheckCopperClearances(const TDrcClearanceRun& Run)
{
    // Nothing stays selected (the kernel passes over selected copper) and nothing visited.
    ForEachBoardPrimitive([](int, TPrimitive* P) { ClearStatusBits(P, ps_Selected | ps_Visited); });
    // Needs the clearance rules already loaded by DrcClearancePhase, and has to precede the first
    // search.
    if (IsSpatialIndexBuilt())
        GrowSpatialIndexByClearance();
    // A global switch of the kernel, turned off again at the end; an early return added in between
    // would leave it on for later users.
    CompareBySubNet = true;
    TCopperPhase Phase { Run, {}, {}, {} };
    // The current map size serves as the next rank, starting at 0; emplace keeps the first rank if
    // a primitive is met again.
    ForEachBoardPrimitive([&](int, TPrimitive* P) { Phase.Rank.emplace(P, Phase.Rank.size()); });
    const auto Check = [&](int Kind, TPrimitive* P) { CheckPrimitive(Phase, Kind, P); };
    // The order of these walks decides which side heads a finding: when a track's own check finds
    // a via, the track line comes first, since the via's turn comes later.
    ForEachSignalTrack([&](TTrack* P) { Check(co_Track, P); });
    ForEachVia([&](TVia* P) { Check(co_Via, P); });
    ForEachSignalFill([&](TFill* P) { Check(co_Fill, P); });
    ForEachSignalArc([&](TArc* P) { Check(co_Arc, P); });
    ForEachPad([&](TPad* P) { Check(co_Pad, P); });
    ForEachComponent([&](TComponent* C) {
        ForEachRecordInList(C->ArcList, [&](TArc* P) { Check(co_Arc, P); });
        ForEachRecordInList(C->FillList, [&](TFill* P) { Check(co_Fill, P); });
        ForEachRecordInList(C->PadList, [&](TPad* P) { Check(co_Pad, P); });
        ForEachRecordInList(C->StringList, [&](TStringPrim* P) { Check(co_String, P); });
        // The designator and comment are held apart from StringList and may be nil, so they are
        // checked individually.
        if (C->DesignatorString)
            Check(co_String, C->DesignatorString);
        if (C->CommentString)
            Check(co_String, C->CommentString);
        ForEachRecordInList(C->TrackList, [&](TTrack* P) { Check(co_Track, P); });
        ForEachRecordInList(C->ViaList, [&](TVia* P) { Check(co_Via, P); });
    });
    CompareBySubNet = false;
}

} // namespace

// Kind must match the record's real type, because it alone selects the cast; any kind not listed
// is read as a fill. The net name is looked up by the primitive's Group.
std::string DrcPrimitiveLine(int Kind, const TPrimitive* P)
{
    const std::string Net = GetDrcNetName(P->Group);
    const std::string Layer = GetLayerName(P->Layer);
    switch (Kind) {
    case co_Pad: {
        auto* D = static_cast<const TPad*>(P);
        return GetStringText(PadText) + "(" + Point(D->X, D->Y) + ")  " + Layer + " " + Net;
    }
    case co_Via: {
        auto* V = static_cast<const TVia*>(P);
        // A via shows the name of its layer pair instead of a layer, and the name lookup takes a
        // number one higher than the stored LayerPair.
        return GetStringText(ViaText) + "(" + Point(V->X, V->Y) + ") " + GetLayerPairName(V->LayerPair + 1) + " " + Net;
    }
    case co_Arc: {
        auto* A = static_cast<const TArc*>(P);
        return GetStringText(ArcText) + "(" + Point(A->CenterX, A->CenterY) + ")  " + Layer + " " + Net;
    }
    case co_String: {
        auto* S = static_cast<const TStringPrim*>(P);
        return GetStringText(TextText) + "(" + Point(S->X, S->Y) + ")  " + Layer + " " + Net;
    }
    case co_Track: {
        auto* T = static_cast<const TTrack*>(P);
        return GetStringText(TrackText) + "(" + Point(T->X1, T->Y1) + "  " + Point(T->X2, T->Y2) + ")  " + Layer + " "
            + Net;
    }
    default: {
        auto* F = static_cast<const TFill*>(P);
        return GetStringText(FillText) + "(" + Point(F->X1, F->Y1) + "  " + Point(F->X2, F->Y2) + ")  " + Layer + " "
            + Net;
    }
    }
}

void DrcClearancePhase(const TDrcClearanceRun& Run)
{
    // Both phases depend on these rules. There is no early return before ZeroClearanceRules, so
    // they are cleared after an abort as well.
    LoadClearanceRules();
    if (Run.Rules->CheckComponentClearances)
        CheckComponentClearances(Run);
    // An abort during the component phase skips the copper phase entirely.
    if (Run.Rules->CheckClearances && !AbortRequested)
        CheckCopperClearances(Run);
    ZeroClearanceRules();
}
