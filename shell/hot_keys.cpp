// Letter hot keys, current-setting keys, value popups and value prompts.
#include "shell/hot_keys.h"

#include "model/angles.h"
#include "model/board.h"
#include "model/length_prompts.h"
#include "model/session_settings.h"
#include "model/units.h"
#include "platform/input.h"
#include "platform/menu.h"
#include "services/rounding.h"
#include "services/services.h"
#include "services/value_prompts.h"
#include "shell/current_settings_commands.h"
#include "shell/main_frame.h"
#include "shell/settings_file.h"
#include "uikit/command_dispatch.h"
#include "view/pick_loop.h"
#include "view/renderer.h"
#include "view/zoom_pan.h"

#include <algorithm>
#include <cctype>

namespace {

// The board cursor is hidden while a current-setting key runs.
struct TCursorHidden {
    // Read before the constructor body hides the cursor, so a scope opened while the cursor is
    // already hidden leaves it hidden when it ends.
    bool WasShown = IsBoardCursorShown();
    TCursorHidden() { HideBoardCursor(); }
    // Runs on each way out of a key function, early returns included, so no key has to show the
    // cursor again itself.
    ~TCursorHidden()
    {
        if (WasShown)
            ShowBoardCursor();
    }
    // A copy would carry the same WasShown and show the cursor at its own end, while the first
    // scope still needs it hidden.
    TCursorHidden(const TCursorHidden&) = delete;
    TCursorHidden& operator=(const TCursorHidden&) = delete;
};

// The popup works on a local copy by reference and the setter stores whatever it leaves there, so
// a popup that changes nothing stores the old grid again.
void SnapGridKey()
{
    if (!CurrentBoard)
        return;
    TCursorHidden Hidden;
    // Declared after Hidden and therefore destroyed first: the popup scope has ended before the
    // cursor comes back.
    TPopupScope Scope;
    double Grid = GetSnapGrid();
    PopupSnapGrid(Grid);
    SetSnapGrid(Grid);
}

void VisibleGridKey()
{
    if (!CurrentBoard)
        return;
    TCursorHidden Hidden;
    double Grid = GetVisibleGrid1();
    PopupVisibleGrid(Grid);
    SetVisibleGrid1(Grid);
}

// Picks a layer at the pointer. Nothing changes unless the popup reports a choice, so the initial
// 0 in Layer is never applied by itself.
void LayerKey()
{
    if (!CurrentBoard)
        return;
    TCursorHidden Hidden;
    std::int16_t Layer = 0;
    bool Chosen = false;
    {
        // The inner block ends the popup scope before the layer is changed.
        TPopupScope Scope;
        Chosen = PickLayerFromPopup(Layer);
    }
    if (Chosen) {
        // Made visible first, so a layer that is hidden now can be picked and does not become
        // current while still hidden.
        SetLayerVisible(Layer, true);
        SetCurrentLayerCommand(Layer);
    }
}

void TrackWidthKey()
{
    if (!SessionSettings)
        return;
    TCursorHidden Hidden;
    // The change dialog of the track template belongs to the editing subsystem; until it exists the
    // popup serves in both settings.
    PopupTrackWidth(SessionSettings->TrackWidth);
    // Runs after the popup has returned, whether or not the width changed.
    CallHook(ApplicationHooks.StatusHook);
}

void StringHeightKey()
{
    if (!SessionSettings)
        return;
    TCursorHidden Hidden;
    PopupStringHeight(SessionSettings->StringSize);
}

// Needs the session settings but no board: the popup gets the stored value by reference and edits
// it in place, with no setter in between.
void ViaSizeKey()
{
    if (!SessionSettings)
        return;
    TCursorHidden Hidden;
    PopupViaSize(SessionSettings->ViaSize);
}

void ViaHoleKey()
{
    if (!SessionSettings)
        return;
    TCursorHidden Hidden;
    PopupViaHoleSize(SessionSettings->ViaHoleSize);
}

} // namespace

// Positions are counted without the system popup of a maximised board window; WindowMenuIndex adds
// the shift, so position 2 opens submenu 3 while that popup leads the bar.
void ShowMenuBarPopup(int Position)
{
    HMenu Popup = GetSubMenu(CurrentMenu, WindowMenuIndex(Position));
    if (!Popup)
        return;
    int Command = 0;
    {
        TPopupScope Scope;
        Command = RunPopupAtPointer(Popup);
    }
    // Posted, not dispatched here: the hot key is itself a command still running, and the chosen
    // one starts as a separate command after it has returned. Zero means that nothing was chosen.
    if (Command > 0 && FrameWindowHandle)
        PostMessage(FrameWindowHandle, WM_COMMAND, static_cast<WParam>(Command));
}

void ShowNamedPopup(const std::string& MenuName)
{
    HMenu Menu = LoadMenuResource(MenuName);
    if (!Menu)
        return;
    int Command = RunPopupAtPointer(GetSubMenu(Menu, 0));
    // The loaded menu belongs to this function. The choice is already a plain number, so the menu
    // can go before the command is posted.
    DestroyMenu(Menu);
    if (Command > 0 && FrameWindowHandle)
        PostMessage(FrameWindowHandle, WM_COMMAND, static_cast<WParam>(Command));
}

void RegisterHotKeyCommands()
{
    // Each slot needs its own function: the table holds plain pointers.
    SetCommandHandler(291, [](TMainFrame*) { ShowMenuBarPopup(0); });
    // The lambdas capture nothing, which is what lets them convert to plain function pointers; a
    // captured position would not compile.
    SetCommandHandler(295, [](TMainFrame*) { ShowMenuBarPopup(2); });
    SetCommandHandler(298, [](TMainFrame*) { ShowMenuBarPopup(3); });
    SetCommandHandler(284, [](TMainFrame*) { ShowMenuBarPopup(4); });
    SetCommandHandler(287, [](TMainFrame*) { ShowMenuBarPopup(5); });
    SetCommandHandler(299, [](TMainFrame*) { ShowMenuBarPopup(6); });
    SetCommandHandler(308, [](TMainFrame*) { ShowMenuBarPopup(7); });
    SetCommandHandler(293, [](TMainFrame*) { ShowMenuBarPopup(8); });
    SetCommandHandler(307, [](TMainFrame*) { ShowMenuBarPopup(9); });
    SetCommandHandler(292, [](TMainFrame*) { ShowMenuBarPopup(10); });
    // From here the popups are loaded by name, so they do not depend on which menu bar the frame
    // shows.
    SetCommandHandler(290, [](TMainFrame*) { ShowNamedPopup("POPUP_EDIT"); });
    SetCommandHandler(300, [](TMainFrame*) { ShowNamedPopup("POPUP_PLACE"); });
    SetCommandHandler(289, [](TMainFrame*) { ShowNamedPopup("POPUP_DELETE"); });
    SetCommandHandler(297, [](TMainFrame*) { ShowNamedPopup("POPUP_MOVE"); });
    SetCommandHandler(294, [](TMainFrame*) { ShowNamedPopup("POPUP_JUMP"); });
    SetCommandHandler(304, [](TMainFrame*) { ShowNamedPopup("POPUP_SELECT"); });
    SetCommandHandler(288, [](TMainFrame*) { ShowNamedPopup("POPUP_DESELECT"); });
    SetCommandHandler(306, [](TMainFrame*) { ShowNamedPopup("POPUP_TOGGLE"); });
    SetCommandHandler(286, [](TMainFrame*) { ShowNamedPopup("POPUP_PLACE_TOOLS"); });
    SetCommandHandler(303, [](TMainFrame*) {});
    SetCommandHandler(389, [](TMainFrame*) { SnapGridKey(); });
    SetCommandHandler(465, [](TMainFrame*) { VisibleGridKey(); });
    SetCommandHandler(329, [](TMainFrame*) { LayerKey(); });
    SetCommandHandler(366, [](TMainFrame*) { TrackWidthKey(); });
    SetCommandHandler(365, [](TMainFrame*) { StringHeightKey(); });
    SetCommandHandler(368, [](TMainFrame*) { ViaSizeKey(); });
    SetCommandHandler(367, [](TMainFrame*) { ViaHoleKey(); });
    SetCommandHandler(388, [](TMainFrame*) { PromptShoveDepth(ShoveDepth); });
    SetCommandHandler(548, [](TMainFrame*) { ZoomSelect(); });
}
