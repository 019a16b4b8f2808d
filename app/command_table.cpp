// The one place that installs every command handler: the shell's own, the editor's, the view's and
// each engine's commands and dialogs.
#include "app/command_table.h"

#include "edit/change_commands.h"
#include "edit/clipboard.h"
#include "edit/connection_display.h"
#include "edit/delete_commands.h"
#include "edit/dimensions.h"
#include "edit/move_commands.h"
#include "edit/move_component.h"
#include "edit/place_commands.h"
#include "edit/point_input.h"
#include "edit/selection_commands.h"
#include "edit/selection_transform.h"
#include "edit/track_placement.h"
#include "edit/track_reshape.h"
#include "edit/undo_redo.h"
#include "edit/ungroup_commands.h"
#include "model/board.h"
#include "model/component_ownership.h"
#include "services/services.h"
#include "shell/current_settings_commands.h"
#include "shell/file_commands.h"
#include "shell/help_commands.h"
#include "shell/hot_keys.h"
#include "shell/main_frame.h"
#include "shell/memory_monitor.h"
#include "shell/settings_sections.h"
#include "shell/setup_dialogs.h"
#include "ui/exchange/exchange_commands.h"
#include "ui/extrouter/do_list_dialog.h"
#include "ui/extrouter/router_commands.h"
#include "ui/files/export_selection.h"
#include "ui/files/library_browser.h"
#include "ui/netlist/connected_copper_commands.h"
#include "ui/netlist/connectivity_selection_commands.h"
#include "ui/netlist/design_rule_commands.h"
#include "ui/netlist/net_editing_commands.h"
#include "ui/netlist/netlist_compare_command.h"
#include "ui/netlist/netlist_load_commands.h"
#include "ui/netlist/netlist_matching_commands.h"
#include "ui/netlist/plane_connection_commands.h"
#include "ui/netlist/reannotate_command.h"
#include "ui/netlist/schematic_link.h"
#include "ui/netlist/teardrop_commands.h"
#include "ui/output/artwork_options_dialog.h"
#include "ui/output/gerber_commands.h"
#include "ui/output/output_commands.h"
#include "ui/output/pen_plot_dialogs.h"
#include "uikit/command_dispatch.h"
#include "view/jump_commands.h"
#include "view/layer_stepping.h"
#include "view/pick_loop.h"
#include "view/zoom_pan.h"

// Binds command ids to the code that carries them out. main hands this function to
// SetCommandTableInstaller before MainProgram starts, so the table is filled when the shell runs
// that installer. The board cursor, zoom, frame and unit commands, and the rotation command at the
// end, are bound right here through SetCommandHandler, with lambdas that adapt plain functions to
// the handler form taking a TMainFrame pointer. The rest is left to registration calls into the
// modules that own the commands, and one assignment among them fills a function hook instead of
// binding an id.
void RegisterEveryCommand()
{
    // Board cursor keys.
    SetCommandHandler(538, [](TMainFrame*) { CursorUpCommand(); });
    SetCommandHandler(101, [](TMainFrame*) { CursorDownCommand(); });
    SetCommandHandler(172, [](TMainFrame*) { CursorLeftCommand(); });
    SetCommandHandler(275, [](TMainFrame*) { CursorRightCommand(); });
    // In each direction the far move has the id just below its near one: 537 and 538, 100 and 101,
    // 171 and 172, 274 and 275.
    SetCommandHandler(537, [](TMainFrame*) { CursorUpFarCommand(); });
    SetCommandHandler(100, [](TMainFrame*) { CursorDownFarCommand(); });
    SetCommandHandler(171, [](TMainFrame*) { CursorLeftFarCommand(); });
    SetCommandHandler(274, [](TMainFrame*) { CursorRightFarCommand(); });
    // The Zoom menu.
    SetCommandHandler(539, [](TMainFrame*) { ZoomToBoardExtents(); });
    SetCommandHandler(540, [](TMainFrame*) { ZoomOut(); });
    SetCommandHandler(541, [](TMainFrame*) { ZoomIn(); });
    SetCommandHandler(542, [](TMainFrame*) { ZoomLast(); });
    SetCommandHandler(543, [](TMainFrame*) { ZoomOutStep(); });
    SetCommandHandler(544, [](TMainFrame*) { ZoomInStep(); });
    SetCommandHandler(545, [](TMainFrame*) { ZoomPan(); });
    SetCommandHandler(546, [](TMainFrame*) { ZoomPoint(); });
    SetCommandHandler(547, [](TMainFrame*) { ZoomRedraw(); });
    // The zoom ids run from 539 to 547 and then go on at 549; this group binds nothing to 548.
    SetCommandHandler(549, [](TMainFrame*) { ZoomWindow(); });
    // The frame's own toggles and the settings re-read.
    SetCommandHandler(ToggleToolBarCommand, [](TMainFrame*) { ToggleToolBar(); });
    SetCommandHandler(ToggleStatusCommand, [](TMainFrame*) { ToggleStatusWindow(); });
    SetCommandHandler(ToggleScrollBarsCommand, [](TMainFrame*) { ToggleScrollBars(); });
    // This is the one lambda in the function that passes its frame on; the others drop the pointer
    // because the functions they call take no argument.
    SetCommandHandler(ReadSettingsCommand, [](TMainFrame* Frame) { ReadSettingsAndOpenStartBoard(Frame); });
    SetCommandHandler(517, [](TMainFrame*) {
        // The unit switch has to come first. The two refreshes after it would otherwise redraw
        // their figures in the old units and leave them there until the next update.
        ToggleBoardUnits();
        UpdateCursorReadout();
        UpdateStatusLine();
    });
    // From here on the ids are chosen inside the called modules and cannot be seen in this
    // function, so look through those modules before giving a new command a number.
    RegisterFileCommands();
    RegisterExportSelectionCommand();
    RegisterReannotateCommand();
    RegisterSchematicLinkCommands();
    RegisterTeardropCommands();
    RegisterNetlistCompareCommand();
    RegisterLibraryBrowserCommand();
    RegisterCurrentSettingCommands();
    RegisterHotKeyCommands();
    RegisterLayerSteppingCommands();
    RegisterSetupDialogCommands();
    RegisterMemoryMonitorCommands();
    RegisterHelpCommands();
    RegisterJumpCommands();
    RegisterOutputCommands();
    // No command id is involved here: a function is stored in a variable, so code that calls
    // through ApertureFileLoader reaches LoadApertureFileOfSettings without naming it. The hook is
    // filled when the table is installed, not before.
    ApertureFileLoader = LoadApertureFileOfSettings;
    RegisterPenPlotCommands();
    RegisterArtworkOptionsCommands();
    RegisterConnectedCopperCommands();
    RegisterNetlistMatchingCommands();
    RegisterDesignRuleCommands();
    RegisterNetlistLoadCommands();
    RegisterUndoCommands();
    InstallDoListDialog();
    RegisterShapeRouterCommands();
    RegisterPointInputCommands();
    RegisterDeleteCommands();
    RegisterConnectionDisplayCommands();
    RegisterPlaneConnectionCommands();
    RegisterSelectionCommands();
    RegisterSelectionTransformCommands();
    RegisterClipboardCommands();
    RegisterConnectivitySelectionCommands();
    RegisterMoveComponentCommands();
    RegisterMoveCommands();
    RegisterTrackReshapeCommands();
    RegisterChangeCommands();
    RegisterPlaceCommands();
    RegisterTrackPlacementCommands();
    RegisterDimensionCommands();
    RegisterNetEditingCommands();
    RegisterUngroupCommands();
    RegisterExchangeCommands();
    // Edit > Convert Selected > Component Rotations.
    SetCommandHandler(255, [](TMainFrame*) { RecalculateSelectedRotations(); });
}
