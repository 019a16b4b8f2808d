// The placement tools' commands.
#include "ui/placement/placement_tool_commands.h"

#include "edit/move_component.h"
#include "edit/point_input.h"
#include "model/board.h"
#include "model/primitive_access.h"
#include "model/undo_journal.h"
#include "placement/arrange_tools.h"
#include "placement/pick_place_file.h"
#include "placement/placement_state.h"
#include "placement/shove.h"
#include "services/services.h"
#include "services/texts.h"
#include "uikit/command_dispatch.h"
#include "uikit/service_routines.h"

#include <random>

namespace {

// Connects the placement tools to their command numbers and runs the interactive ones. The row and
// align tools are table-driven: one handler per table looks up the current command number and
// passes that row's undo name and options on. Align Components and Shove loop over picks until a
// pick is refused, sharing PickCursor as the place where the picked component is found.
struct TRowCommand {
    int Command;
    const char* UndoName;
    TArrangeAxis Axis;
    TRowMode Mode;
};
constexpr TRowCommand RowCommands[] = {
    { SpreadHorizontalCommand, "Spread Horizontal", TArrangeAxis::X, TRowMode::Spread },
    { SpreadVerticalCommand, "Spread Vertical", TArrangeAxis::Y, TRowMode::Spread },
    { ExpandHorizontalCommand, "Expand Horizontal", TArrangeAxis::X, TRowMode::Expand },
    { ExpandVerticalCommand, "Expand Vertical", TArrangeAxis::Y, TRowMode::Expand },
    { ContractHorizontalCommand, "Contract Horizontal", TArrangeAxis::X, TRowMode::Contract },
    { ContractVerticalCommand, "Contract Vertical", TArrangeAxis::Y, TRowMode::Contract },
};

struct TAlignCommand {
    int Command;
    const char* UndoName;
    TAlignEdge Edge;
};
// The centre pair looks crossed but is not: components in a horizontal row share their Y, so
// Center Horizontal takes CentreY.
constexpr TAlignCommand AlignCommands[] = {
    { AlignLeftCommand, "Align Left", TAlignEdge::Left },
    { AlignRightCommand, "Align Right", TAlignEdge::Right },
    { AlignTopCommand, "ALIGN Top", TAlignEdge::Top },
    { AlignBottomCommand, "Align Bottom", TAlignEdge::Bottom },
    { CenterHorizontalCommand, "Center Horizontal", TAlignEdge::CentreY },
    { CenterVerticalCommand, "Center Vertical", TAlignEdge::CentreX },
};

TComponent* PickAlignMaster()
{
    return PickComponent() ? PickCursor.Component : nullptr;
}

void RunRowCommand(TMainFrame*)
{
    // All row commands share this handler, so the number of the running command decides which
    // entry applies; a number not in the table does nothing.
    for (const TRowCommand& R : RowCommands)
        if (R.Command == CurrentCommandNumber())
            RunRowTool(R.UndoName, R.Axis, R.Mode);
}

void RunAlignCommand(TMainFrame*)
{
    for (const TAlignCommand& A : AlignCommands)
        if (A.Command == CurrentCommandNumber())
            RunAlignTool(A.UndoName, A.Edge, PickAlignMaster);
}

// Drags the picked component with the move loop, recorded.
void DragPicked()
{
    // The previous state is put back afterwards, so a caller that had recording off gets it off
    // again.
    const bool Was = RecordingSwitch;
    RecordingSwitch = true;
    MoveComponent();
    RecordingSwitch = Was;
}

} // namespace

void RunAlignComponents()
{
    BeginUndoGroup("Align Components");
    // Each round takes one master and then the components aligned to it. A pick that succeeds
    // without a component simply asks again.
    while (PickMasterComponent()) {
        TComponent* Master = PickCursor.Component;
        if (!Master)
            continue;
        BeginUndoGroup("Align to " + GetComponentDesignator(Master));
        // Locks left by earlier work are dropped, so that they do not constrain the master's own
        // drag.
        ClearAlignmentLocks();
        DragPicked();
        SnapToArrangeGrid(Master, false);
        // Set only once the master has been dragged and snapped, so the others align to its final
        // place; it is reset to null when their loop ends.
        AlignMasterComponent = Master;
        while (PickComponentToAlign()) {
            TComponent* C = PickCursor.Component;
            if (!C || C == Master)
                continue;
            // The align state the pick's keys chose, else the one the last drag left.
            SetAlignmentMode(C, AlignmentKind ? AlignmentKind : AlignmentLock.Mode);
            // The alignment mode has to be set before this drag to be in force during it.
            DragPicked();
            MarkBoardModified();
        }
        AlignMasterComponent = nullptr;
        ClearAlignmentLocks();
        AlignmentKind = 0;
    }
}

void ShoveComponentsCommand()
{
    BeginUndoGroup("Shove Components");
    // Seeded once per command from the system's random source, so repeating a shove need not give
    // the same result. Random yields values from 0 up to but not including 1.
    std::mt19937 Generator(std::random_device {}());
    std::uniform_real_distribution<double> Uniform(0.0, 1.0);
    auto Random = [&] { return Uniform(Generator); };
    while (PickComponent()) {
        TComponent* C = PickCursor.Component;
        if (!C)
            continue;
        // The board windows are disabled for the shove only and enabled again before the next
        // pick, which needs their input.
        DisableBoardWindows();
        ShoveComponentRecorded(C, ShoveDepth, Random);
        EnableBoardWindows();
    }
}

void RunPlaceFromFile()
{
    // Goes in as the file pattern and comes back as the chosen name.
    std::string Name = "*.PIK";
    if (!PromptLoadFileName(Name))
        return;
    PlaceFromFile(Name);
}

void RegisterPlacementToolCommands()
{
    // Registration walks the same tables as the handlers, so a new table row is enough to add a
    // row or align command.
    for (const TRowCommand& R : RowCommands)
        SetCommandHandler(R.Command, RunRowCommand);
    for (const TAlignCommand& A : AlignCommands)
        SetCommandHandler(A.Command, RunAlignCommand);
    SetCommandHandler(AlignComponentsCommand, [](TMainFrame*) { RunAlignComponents(); });
    SetCommandHandler(ShoveCommand, [](TMainFrame*) { ShoveComponentsCommand(); });
    SetCommandHandler(PlaceFromFileCommand, [](TMainFrame*) { RunPlaceFromFile(); });
}
