// Un-Group and the pad-via conversions.
#include "edit/ungroup_commands.h"

#include "edit/point_input.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/primitive_access.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "netlist/net_editing.h"
#include "netlist/net_topology.h"
#include "netlist/online_drc.h"
#include "services/services.h"
#include "uikit/command_dispatch.h"
#include "view/component_painter.h"
#include "view/redraw.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace {

constexpr int UngroupCommand = 174;
constexpr int PadsToViasCommand = 263;
constexpr int ViasToPadsCommand = 264;
constexpr int ConfirmUngroupText = 56;

TArc* NewRecord(const TArc& R)
{
    return NewArc(R);
}
TFill* NewRecord(const TFill& R)
{
    return NewFill(R);
}
TPad* NewRecord(const TPad& R)
{
    return NewPad(R);
}
TStringPrim* NewRecord(const TStringPrim& R)
{
    return NewString(R);
}
TTrack* NewRecord(const TTrack& R)
{
    return NewTrack(R);
}
TVia* NewRecord(const TVia& R)
{
    return NewVia(R);
}

// An exact copy owned by no component; nil when it cannot be made.
template <class T>
T* FreeCopy(const T* Original)
{
    T Copy = *Original;
    static_cast<TRecordLinks&>(Copy) = TRecordLinks {};
    Copy.Component = nullptr;
    T* Made = NewRecord(Copy);
    // The factory starts a record without a net: the copper keeps its own.
    if (Made)
        Made->Net = Original->Net;
    return Made;
}

bool IsNodeOf(const TNet* Net, const TNode* Node)
{
    for (const TNode* N = Net ? Net->NodeList : nullptr; N; N = static_cast<const TNode*>(N->Next))
        if (N == Node)
            return true;
    return false;
}

// Every node that stands for the pad leaves its net with the connections ending on it; the nets are
// not rebuilt, so their other connections stay as the designer had them. A leaving connection takes its
// virtual ends along (pad and node, recorded): one left behind would stand for a pin that is gone, or end
// a line that is.
void RemovePadNodes(TPad* Pad, std::unordered_set<const TConnection*>& Gone)
{
    std::vector<std::pair<TNode*, TNet*>> Nodes;
    ForEachNode([&](TNode* N) {
        if (GetNodeRealPad(N) == Pad)
            Nodes.emplace_back(N, N->Pad ? N->Pad->Net : nullptr);
    });
    for (const auto& [Node, Net] : Nodes) {
        // A virtual end that went with an earlier connection is off the board, perhaps freed.
        if (Net && !IsNodeOf(Net, Node))
            continue;
        if (Net) {
            std::vector<TConnection*> Touching;
            for (auto* C = Net->ConnectionList; C; C = static_cast<TConnection*>(C->Next))
                if (C->Node1 == Node || C->Node2 == Node)
                    Touching.push_back(C);
            for (TConnection* C : Touching) {
                Gone.insert(C);
                EraseConnection(C);
                RemoveVirtualConnectionEndsWithUndo(C);
                UnlinkConnection(C);
                if (!RecordDeletion(uo_Connection, C))
                    FreeConnection(C);
            }
            if (!IsNodeOf(Net, Node))
                continue;
        }
        // Kept by the journal or freed, the node is off the board: the net's ends must not name it.
        ClearNetEndNodesWithUndo(Net, Node);
        if (IsPadVirtual(Node->Pad)) {
            // A virtual end no line ends on still goes with the pin it stands for.
            TPad* Virtual = Node->Pad;
            UnlinkPad(Virtual);
            if (!RecordDeletion(uo_Pad, Virtual))
                FreePad(Virtual);
            UnlinkNodeQuietly(Node);
        } else {
            UnlinkNode(Node);
        }
        if (!RecordDeletion(uo_Node, Node))
            FreeNode(Node);
    }
}

TLayer ViaPlaneRelief(const TNet* Net)
{
    if (!Net)
        return 0;
    switch (Net->Layer) {
    case 23:
        return 1;
    case 24:
        return 4;
    case 25:
        return 7;
    case 26:
        return 10;
    default:
        return 0;
    }
}

} // namespace

void UngroupComponent(TComponent* Comp)
{
    if (!Comp)
        return;
    EraseComponent(Comp);
    UnlinkComponent(Comp);
    RecordDeletion(uo_Component, Comp);
    const auto Arc = [](TArc* A) {
        if (TArc* Copy = FreeCopy(A); Copy && InsertArcWithUndo(Copy))
            ShowArc(Copy);
    };
    const auto Fill = [](TFill* F) {
        if (TFill* Copy = FreeCopy(F); Copy && InsertOrderedFillWithUndo(Copy))
            ShowFill(Copy);
    };
    std::unordered_set<const TConnection*> Gone;
    const auto Pad = [&Gone](TPad* P) {
        TPad* Copy = FreeCopy(P);
        if (!Copy)
            return;
        Copy->Net = nullptr;
        Copy->VirtualNode = nullptr;
        if (!InsertPadWithUndo(Copy))
            return;
        RemovePadNodes(P, Gone);
        ShowPad(Copy);
    };
    const auto String = [Comp](TStringPrim* S) {
        if (S == Comp->DesignatorString || S == Comp->CommentString)
            return;
        if (TStringPrim* Copy = FreeCopy(S); Copy && InsertStringWithUndo(Copy))
            ShowString(Copy);
    };
    const auto Track = [](TTrack* T) {
        if (TTrack* Copy = FreeCopy(T); Copy && InsertOrderedTrackWithUndo(Copy))
            ShowTrack(Copy);
    };
    const auto Via = [](TVia* V) {
        TVia* Copy = FreeCopy(V);
        if (!Copy)
            return;
        // A free via counts as placed, as a board file reads every free via back.
        Copy->PlacedMark = 1;
        if (InsertViaWithUndo(Copy))
            ShowVia(Copy);
    };
    ForEachPrimitiveOfComponent(Comp, Arc, Fill, Pad, String, Track, Via);
    // A connection in the journal may be freed while the board lives, and a save must not write its number.
    LetCopperGoOfConnections(Gone);
}

void UngroupComponentCommand()
{
    BeginUndoGroup("Ungroup Components");
    for (;;) {
        if (!PickComponent())
            return;
        TComponent* Comp = PickCursor.Component;
        if (!Comp) {
            Beep();
            continue;
        }
        BeginUndoGroup(("Ungroup " + GetComponentDesignator(Comp)).substr(0, UndoGroupNameMax));
        MarkBoardModified();
        EraseComponent(Comp);
        DrawComponentXor(Comp);
        const int Answer = AskYesNoCancel(ConfirmUngroupText);
        DrawComponentXor(Comp);
        DrawComponent(Comp);
        if (Answer == id_Yes)
            UngroupComponent(Comp);
        else if (Answer == id_Cancel)
            return;
    }
}

void ConvertViasToPads()
{
    BeginUndoGroup("Convert Vias to Pads");
    ForEachVia([](TVia* V) {
        if (!IsViaSelected(V) || V->LayerPair != 0)
            return;
        HideVia(V);
        UnlinkVia(V);
        RecordDeletion(uo_Via, V);
        TPad P;
        CopyPadDefaults(&P);
        P.Designator = "0";
        P.X = V->X;
        P.Y = V->Y;
        P.Layer = MultiLayer;
        P.HoleSize = V->HoleSize;
        P.TopXSize = P.TopYSize = P.MidXSize = P.MidYSize = P.BottomXSize = P.BottomYSize = V->Diameter;
        P.TopShape = P.MidShape = P.BottomShape = ShapeRound;
        P.Component = nullptr;
        P.PlaneClearance = V->PlaneClearance;
        P.SolderMaskExpansion = V->SolderMaskExpansion;
        P.PlaneConnection = static_cast<std::uint8_t>(ViaPlaneRelief(V->Net));
        // The via is gone even when the pad cannot be made: its deletion is recorded for Undo.
        MarkBoardModified();
        TPad* Pad = AddPad(P);
        if (!Pad)
            return;
        SelectPad(Pad);
        Pad->Net = V->Net;
        RecordInsertion(uo_Pad, Pad);
        CheckPadOnline(Pad);
        ShowPad(Pad);
    });
}

void ConvertPadsToVias()
{
    BeginUndoGroup("Convert Pads to Vias");
    ForEachPad([](TPad* P) {
        // A virtual pad on all layers (an escape's end) is its connection's end, not a free pad.
        if (!IsPrimitiveSelected(P) || P->Layer != MultiLayer || P->Component || IsPadVirtual(P))
            return;
        HidePad(P);
        UnlinkPad(P);
        RecordDeletion(uo_Pad, P);
        TVia V;
        CopyViaDefaults(&V);
        V.X = P->X;
        V.Y = P->Y;
        V.LayerPair = 0;
        V.HoleSize = P->HoleSize;
        V.Diameter = std::max(GetPadXSizeOnOwnLayer(P), GetPadYSizeOnOwnLayer(P));
        V.Component = nullptr;
        V.PlaneClearance = P->PlaneClearance;
        V.SolderMaskExpansion = P->SolderMaskExpansion;
        // The via keeps the copper's net, also when the pad was a node that leaves its net here.
        V.Net = P->Net;
        RemoveNodeFromNet(FindRealNodeOfPad(P));
        MarkBoardModified();
        TVia* Via = AddVia(V);
        if (!Via)
            return;
        SelectPrimitive(Via);
        Via->Net = V.Net;
        RecordInsertion(uo_Via, Via);
        CheckViaOnline(Via);
        ShowVia(Via);
    });
}

void RegisterUngroupCommands()
{
    SetCommandHandler(UngroupCommand, [](TMainFrame*) { UngroupComponentCommand(); });
    SetCommandHandler(PadsToViasCommand, [](TMainFrame*) { ConvertPadsToVias(); });
    SetCommandHandler(ViasToPadsCommand, [](TMainFrame*) { ConvertViasToPads(); });
}
