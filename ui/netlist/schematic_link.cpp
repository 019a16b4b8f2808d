// The schematic-editor link.
#include "ui/netlist/schematic_link.h"

#include "edit/point_input.h"
#include "model/board.h"
#include "services/file_helpers.h"
#include "services/safe_file.h"
#include "services/services.h"
#include "uikit/command_dispatch.h"
#include "uikit/program_launch.h"
#include "uikit/service_routines.h"

namespace {

// Points the schematic editor at a net, component or pin picked on the board, and can start that
// editor. A probe writes the names as lines to a shared file and then broadcasts a code telling
// which kind of object they describe. The line order and the code therefore belong together and
// must change together on both sides.
constexpr unsigned NetProbeCode = 0xFF09;
constexpr unsigned ComponentProbeCode = 0xFF08;
constexpr unsigned PinProbeCode = 0xFF0A;
constexpr std::int16_t ProbeTag = 1000;
constexpr int FileNotFoundText = 126;

std::string DesignatorOf(const TComponent* C)
{
    return C && C->DesignatorString ? C->DesignatorString->Text : std::string();
}

} // namespace

// A net always gives three lines: its name, then the designator and pin of its first node. Missing
// parts become empty lines, so the positions hold; a null net gives no lines.
std::vector<std::string> NetProbeLines(const TNet* Net)
{
    if (!Net)
        return {};
    // The first node's own pin; a virtual pad stands for the node behind it.
    const TNode* First = Net->NodeList;
    const TPad* Pad = First ? First->Pad : nullptr;
    if (Pad && Pad->TopShape == ShapeVirtual && Pad->VirtualNode)
        Pad = Pad->VirtualNode->Pad;
    return { Net->Name, First ? DesignatorOf(First->Component) : "", Pad ? Pad->Designator : "" };
}

std::vector<std::string> ComponentProbeLines(const TComponent* Component)
{
    return { DesignatorOf(Component) };
}

std::vector<std::string> PinProbeLines(const TComponent* Component, const TPad* Pad)
{
    return { DesignatorOf(Component), Pad ? Pad->Designator : "" };
}

// The broadcast goes out only after the file is committed, so that a receiver does not read an
// unfinished one. On failure the file is abandoned and nothing is sent.
bool SendCrossProbe(const std::vector<std::string>& Lines, unsigned Code)
{
    TSafeFile File(GetCrossProbeFileName());
    for (const std::string& Line : Lines)
        File.WriteLine(Line);
    if (File.Failed() || !File.Commit()) {
        File.Abandon();
        ShowErrorText("The cross-probe file could not be written:\n" + GetCrossProbeFileName());
        return false;
    }
    BroadcastCrossProbe(ProbeTag, Code);
    return true;
}

// A click that hits no net asks again; the first hit is sent and ends the command, and cancelling
// sends nothing.
void CrossProbeNet()
{
    TNet* Net = nullptr;
    while (PickNet(Net)) {
        if (Net) {
            SendCrossProbe(NetProbeLines(Net), NetProbeCode);
            return;
        }
    }
}

void CrossProbeComponent()
{
    while (PickComponentWithPrompt("Select Component")) {
        if (TComponent* C = PickCursor.Component) {
            SendCrossProbe(ComponentProbeLines(C), ComponentProbeCode);
            return;
        }
    }
}

void CrossProbePin()
{
    while (PickPad("")) {
        TPad* Pad = PickCursor.Pad;
        // A free pad has no component to name, so it is passed over and the pick goes on.
        if (Pad && Pad->Component) {
            SendCrossProbe(PinProbeLines(Pad->Component, Pad), PinProbeCode);
            return;
        }
    }
}

// Tries the search path first and asks for the program only if that fails. The question repeats
// until an existing file is named or the dialog is cancelled.
void LaunchSchematicEditor()
{
    std::string Name = "DGM.EXE";
    if (!SearchPathForFile(Name)) {
        // Not along the search path: the designer names the program.
        const auto& Hooks = GetServiceHooks();
        Name = "*.exe";
        for (;;) {
            if (!Hooks.RunFileOpenDialog || !Hooks.RunFileOpenDialog(Name, "Tessaryn"))
                return;
            if (FileExists(Name))
                break;
            ShowErrorById(FileNotFoundText);
        }
    }
    // The flag is raised only when the launch succeeded.
    if (LaunchProgram(Name, {}))
        ProgramLaunched = true;
}

void RegisterSchematicLinkCommands()
{
    SetCommandHandler(68, [](TMainFrame*) { CrossProbeNet(); });
    SetCommandHandler(69, [](TMainFrame*) { CrossProbeComponent(); });
    SetCommandHandler(70, [](TMainFrame*) { CrossProbePin(); });
    SetCommandHandler(283, [](TMainFrame*) { LaunchSchematicEditor(); });
}
