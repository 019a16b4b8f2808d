// The plane connection commands.
#include "ui/netlist/plane_connection_commands.h"

#include "model/designator_lookup.h"
#include "model/undo_journal.h"
#include "netlist/clearance_kernel.h"
#include "netlist/plane_connections.h"
#include "services/services.h"
#include "uikit/command_dispatch.h"

#include <string>

namespace {

// Runs Work on the net asked for, with its plane changes and markers recorded in the open group.
template <class Proc>
void OnAskedNet(const std::string& Prompt, Proc&& Work)
{
    // The current net is offered as the first choice; cancelling skips the work but still clears
    // the prompt.
    SetStatusMessage(Prompt);
    TNet* Net = GetCurrentNet();
    if (AskNetByName(Net)) {
        // Both switches are on only while Work runs. Work has to return normally for them to be
        // switched off again.
        RecordingSwitch = true;
        RecordPlaneMarkers = true;
        Work(Net);
        RecordPlaneMarkers = false;
        RecordingSwitch = false;
    }
    ClearStatusMessage();
}

// Codes run in threes per plane, the first by relief and the second direct. Code 8 gives 8 % 3 =
// 2, direct, and (8 - 1) / 3 + 1 = plane 3.
std::string ConnectPrompt(std::uint8_t Code)
{
    return std::string(Code % 3 == 2 ? "Direct" : "Relief") + " Connect Net to power plane "
        + std::to_string((Code - 1) / 3 + 1);
}

} // namespace

void ConnectNetsToPlanes(std::uint8_t Code)
{
    BeginUndoGroup("Connect Nets To Planes");
    OnAskedNet(ConnectPrompt(Code), [Code](TNet* Net) { ConnectNetToPlane(Net, Code); });
}

void DisconnectNetsFromPlanes()
{
    BeginUndoGroup("Disconnect Nets to Planes");
    OnAskedNet("Disconnect Net from internal power plane", ReleaseNetFromPlane);
}

void RegisterPlaneConnectionCommands()
{
    struct TPlaneCommand {
        int Command;
        std::uint8_t Code;
    };
    static constexpr TPlaneCommand Commands[]
        = { { 257, 1 }, { 91, 2 }, { 258, 4 }, { 92, 5 }, { 259, 7 }, { 93, 8 }, { 260, 10 }, { 94, 11 } };
    // The handler captures nothing, so it finds its code from the command number being run: 259
    // gives code 7, relief to plane 3. The table is static so that it outlives registration.
    for (const TPlaneCommand& C : Commands)
        SetCommandHandler(C.Command, [](TMainFrame*) {
            for (const TPlaneCommand& P : Commands)
                if (P.Command == CurrentCommandNumber())
                    ConnectNetsToPlanes(P.Code);
        });
    SetCommandHandler(95, [](TMainFrame*) { DisconnectNetsFromPlanes(); });
}
