// Connecting nets to the internal planes and releasing them.
#include "netlist/plane_connections.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/primitive_access.h"
#include "model/redraw_hooks.h"
#include "model/session_settings.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "netlist/connected_copper.h"
#include "services/services.h"

// Moves a net's pads onto an internal plane or off it and brings the net's connections, layer and
// plane connection into line. Plane codes run three to a plane, and the helpers at the top decode
// them and record each change before storing it. ConnectNetToPlane writes the pad codes first,
// because it then derives the routed state of a connection from the codes at its two ends. The
// net's own fields follow, and last comes the test for a second net on the same layer.
bool RecordPlaneMarkers = false;

namespace {

// The plane (1 to 4) a code names; 0 for none.
int PlaneOfCode(std::uint8_t Code)
{
    // Codes 1 to 3 belong to plane 1 and 10 to 12 to plane 4: code 5 gives (5 - 1) / 3 + 1 = 2.
    return Code >= 1 && Code <= 12 ? (Code - 1) / 3 + 1 : 0;
}

// True for 0 as well as 3, 6, 9 and 12, so a pad off the planes and a pad merely assigned to one
// pass the same test.
bool IsThirdOrNoCode(std::uint8_t Code)
{
    return Code % 3 == 0;
}

void SetPadPlaneCodeRecorded(TPad* Pad, std::uint8_t Code)
{
    if (Pad->PlaneConnection == Code)
        return;
    // Recorded while the pad still holds its old code, which is read here as the value to go back
    // to.
    if (RecordingSwitch)
        RecordPlaneConnectionChange(uo_Pad, Pad, Code, Pad->PlaneConnection);
    CallRedrawHook(&TRedrawHooks::HidePad, Pad);
    Pad->PlaneConnection = Code;
    CallRedrawHook(&TRedrawHooks::ShowPad, Pad);
}

void SetNetLayerRecorded(TNet* Net, TLayer Layer)
{
    if (RecordingSwitch)
        RecordLayerChange(uo_Net, Net, Layer, Net->Layer);
    Net->Layer = Layer;
}

void SetNetPlaneConnectionRecorded(TNet* Net, std::uint8_t Connection)
{
    if (RecordingSwitch)
        RecordPlaneConnectionChange(uo_Net, Net, Connection, Net->PlaneConnection);
    Net->PlaneConnection = Connection;
}

template <class Proc>
void ForEachNodePad(TNet* Net, Proc&& Visit)
{
    for (TNode* N = Net->NodeList; N; N = static_cast<TNode*>(N->Next))
        if (N->Pad)
            Visit(N->Pad);
}

bool PlaneLayerIsSplit(TLayer Layer)
{
    return GetBoardPolygonList(Layer) != nullptr;
}

// The other net on the plane layer: the last one of the net list.
TNet* OtherNetOnLayer(const TNet* Net, TLayer Layer)
{
    // A later match overwrites an earlier one, so with three nets on the layer just the last is
    // marked and named in the message.
    TNet* Other = nullptr;
    ForEachNet([&](TNet* N) {
        if (N != Net && N->Layer == Layer)
            Other = N;
    });
    return Other;
}

void MarkConnectedPads(TNet* Net)
{
    ForEachNodePad(Net, [](TPad* P) {
        if (!IsConnectingPlaneCode(P->PlaneConnection))
            return;
        CallRedrawHook(&TRedrawHooks::HidePad, P);
        if (RecordPlaneMarkers)
            SetErrorMarkerWithUndo(uo_Pad, P);
        else
            SetPrimitiveDrcError(P);
        CallRedrawHook(&TRedrawHooks::ShowPad, P);
    });
}

} // namespace

bool IsConnectingPlaneCode(std::uint8_t Code)
{
    // Code 4 connects (plane 2, remainder 1), code 6 does not, and 0 or anything above 12 names no
    // plane.
    return PlaneOfCode(Code) != 0 && !IsThirdOrNoCode(Code);
}

std::uint8_t AdjustPlaneCodeToPad(std::uint8_t Code, const TPad* Pad)
{
    const int Plane = PlaneOfCode(Code);
    if (!Pad || Plane == 0)
        return Code;
    // On a multi-layer pad code 6 becomes 4, while 4 and 5 stay as they are.
    if (Pad->Layer == MultiLayer)
        return IsThirdOrNoCode(Code) ? static_cast<std::uint8_t>(Code - 2) : Code;
    return static_cast<std::uint8_t>(3 * Plane);
}

void ConnectNetToPlane(TNet* Net, std::uint8_t Code)
{
    if (!Net)
        return;
    bool LeftOut = false;
    for (TConnection* C = Net->ConnectionList; C; C = static_cast<TConnection*>(C->Next))
        CallRedrawHook(&TRedrawHooks::HideConnection, C);
    ForEachNodePad(Net, [&](TPad* P) {
        const std::uint8_t Adjusted = AdjustPlaneCodeToPad(Code, P);
        TPolygon* Region = PlaneOfCode(Adjusted) ? FindPlaneRegion(22 + PlaneOfCode(Adjusted), P->X, P->Y) : nullptr;
        // Connecting a pad that lies in another net's region would join the two nets, so it keeps
        // its present code. A third code passes, since it makes no contact.
        if (Region && Region->Net != P->Net && IsConnectingPlaneCode(Adjusted)) {
            LeftOut = true;
            return;
        }
        SetPadPlaneCodeRecorded(P, Adjusted);
    });
    for (TConnection* C = Net->ConnectionList; C; C = static_cast<TConnection*>(C->Next)) {
        const TPad* P1 = GetConnectionPad1(C);
        const TPad* P2 = GetConnectionPad2(C);
        // Both ends need a pad with a connecting code; one pad left out above is enough to keep
        // its connections unrouted.
        const bool Unconnected
            = !P1 || !P2 || IsThirdOrNoCode(P1->PlaneConnection) || IsThirdOrNoCode(P2->PlaneConnection);
        if (Unconnected) {
            MarkConnectionUnroutedWithUndo(C);
        } else {
            // Routed through the plane: off the ratsnest, as the replay of the flag leaves it.
            MarkConnectionRoutedWithUndo(C, 0);
            ClearConnectionShown(C);
        }
        CallRedrawHook(&TRedrawHooks::ShowConnection, C);
    }
    const int Plane = PlaneOfCode(Code);
    const TLayer Layer = Plane ? static_cast<TLayer>(22 + Plane) : MultiLayer;
    SetNetLayerRecorded(Net, Layer);
    // Codes 5 and 6 on plane 2 store 2 and 1: a third code is kept as 1, so
    // ApplyNetPlaneConnection later starts from the relief code.
    SetNetPlaneConnectionRecorded(Net, Plane == 0 ? 0 : Code % 3 == 2 ? 2 : 1);
    MarkBoardModified();
    if (LeftOut)
        ShowStopMessage("Some pads weren't connected because of other split-planes");
    if (!Plane)
        return;
    TNet* Other = OtherNetOnLayer(Net, Layer);
    // A split layer may carry several nets, so sharing it is no conflict.
    if (!Other || PlaneLayerIsSplit(Layer))
        return;
    if (SessionSettings && SessionSettings->OnlineDrc) {
        MarkConnectedPads(Net);
        MarkConnectedPads(Other);
    }
    ShowStopMessage("The net: " + Other->Name + " was already connected to that plane. See: Plane Layers, Splitting");
}

void ApplyNetPlaneConnection(TNet* Net)
{
    if (!Net || Net->Layer < FirstPlaneLayer || Net->Layer > LastPlaneLayer)
        return;
    if (Net->PlaneConnection != 1 && Net->PlaneConnection != 2)
        return;
    const int Plane = Net->Layer - FirstPlaneLayer + 1;
    // On the second plane layer with PlaneConnection 2 this gives 3 * 1 + 2 = 5.
    ConnectNetToPlane(Net, static_cast<std::uint8_t>(3 * (Plane - 1) + Net->PlaneConnection));
}

void ReleaseNetFromPlane(TNet* Net)
{
    if (!Net)
        return;
    ForEachNodePad(Net, [](TPad* P) { SetPadPlaneCodeRecorded(P, 0); });
    for (TConnection* C = Net->ConnectionList; C; C = static_cast<TConnection*>(C->Next)) {
        MarkConnectionUnroutedWithUndo(C);
        SetConnectionShown(C);
    }
    SetNetLayerRecorded(Net, MultiLayer);
    // Drawn in a second pass, once the connections' states and the net's layer are settled.
    for (TConnection* C = Net->ConnectionList; C; C = static_cast<TConnection*>(C->Next))
        CallRedrawHook(&TRedrawHooks::ShowConnection, C);
    MarkBoardModified();
}
