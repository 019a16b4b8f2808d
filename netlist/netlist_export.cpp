// Netlist export.
#include "netlist/netlist_export.h"

#include "model/board.h"
#include "model/primitive_access.h"
#include "model/status_word.h"
#include "services/safe_file.h"

#include <vector>

namespace {

// Set on a component pad once a net block has listed it.
constexpr TPrimitiveStatus WrittenMark = 0x4000;

void Line(std::string& Out, const std::string& Text)
{
    Out += Text;
    Out += "\r\n";
}

std::string DesignatorOf(const TComponent* C)
{
    return C && C->DesignatorString ? C->DesignatorString->Text : std::string();
}

std::string CommentOf(const TComponent* C)
{
    return C && C->CommentString ? C->CommentString->Text : std::string();
}

template <class F>
void ForEachComponentPadInOrder(F Visit)
{
    for (TComponent* C = GetBoardComponentList(); C; C = static_cast<TComponent*>(C->Next))
        for (TPad* P = C->PadList; P; P = static_cast<TPad*>(P->Next))
            Visit(C, P);
}

void WriteComponents(std::string& Out)
{
    for (TComponent* C = GetBoardComponentList(); C; C = static_cast<TComponent*>(C->Next)) {
        Line(Out, "[");
        Line(Out, DesignatorOf(C));
        Line(Out, C->Pattern);
        Line(Out, CommentOf(C));
        Line(Out, "");
        Line(Out, "");
        Line(Out, "");
        Line(Out, "]");
    }
}

void WriteNets(std::string& Out)
{
    for (TNet* N = GetBoardNetList(); N; N = static_cast<TNet*>(N->Next)) {
        Line(Out, "(");
        Line(Out, N->Name);
        for (TNode* Node = N->NodeList; Node; Node = static_cast<TNode*>(Node->Next)) {
            TPad* Pad = GetNodeRealPad(Node);
            if (!Pad)
                continue;
            SetStatusBits(Pad, WrittenMark);
            bool Valid = false;
            Line(Out, FormatNodeText(Node->Component, Pad, Valid));
        }
        Line(Out, ")");
    }
}

void WritePlaneNets(std::string& Out)
{
    for (int Plane = 1; Plane <= 4; ++Plane) {
        std::vector<std::pair<TComponent*, TPad*>> Pads;
        ForEachComponentPadInOrder([&](TComponent* C, TPad* P) {
            if (P->PlaneConnection >= 3 * Plane - 2 && P->PlaneConnection <= 3 * Plane)
                Pads.emplace_back(C, P);
        });
        // A plane whose first pad a net block listed is that net's already.
        if (Pads.size() < 2 || TestStatusBits(Pads.front().second, WrittenMark))
            continue;
        Line(Out, "(");
        Line(Out, "POWER_PLANE_" + std::to_string(Plane));
        for (auto [C, P] : Pads) {
            bool Valid = false;
            Line(Out, FormatNodeText(C, P, Valid));
        }
        Line(Out, ")");
    }
}

} // namespace

std::string FormatNodeText(const TComponent* Comp, const TPad* Pad, bool& Valid)
{
    const std::string Designator = DesignatorOf(Comp);
    const std::string Pin = Pad ? Pad->Designator : std::string();
    Valid = !Designator.empty() && !Pin.empty();
    const std::string Text = Designator + "-" + Pin;
    return Valid ? Text : "***ERROR*** INVALID-NODE (" + Text + ")";
}

std::string NetlistExportText()
{
    std::string Out;
    if (!CurrentBoard)
        return Out;
    WriteComponents(Out);
    ForEachComponentPadInOrder([](TComponent*, TPad* P) { ClearStatusBits(P, WrittenMark); });
    WriteNets(Out);
    WritePlaneNets(Out);
    return Out;
}

bool WriteNetlistExportFile(const std::string& FileName)
{
    TSafeFile File;
    if (!File.Open(FileName))
        return false;
    return File.Write(NetlistExportText()) && File.Commit();
}
