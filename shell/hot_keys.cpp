// Letter hot keys, current-setting keys, value popups and value prompts.
#include "shell/hot_keys.h"

#include "model/angles.h"
#include "model/board.h"
#include "model/length_prompts.h"
#include "model/session_settings.h"
#include "model/units.h"
#include "platform/input.h"
#include "platform/menu.h"
#include "resources/command_ids.h"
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
    bool WasShown = IsBoardCursorShown();
    TCursorHidden() { HideBoardCursor(); }
    ~TCursorHidden()
    {
        if (WasShown)
            ShowBoardCursor();
    }
    TCursorHidden(const TCursorHidden&) = delete;
    TCursorHidden& operator=(const TCursorHidden&) = delete;
};

void SnapGridKey()
{
    if (!CurrentBoard)
        return;
    TCursorHidden Hidden;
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

void LayerKey()
{
    if (!CurrentBoard)
        return;
    TCursorHidden Hidden;
    std::int16_t Layer = 0;
    bool Chosen = false;
    {
        TPopupScope Scope;
        Chosen = PickLayerFromPopup(Layer);
    }
    if (Chosen) {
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
    CallHook(ApplicationHooks.StatusHook);
}

void StringHeightKey()
{
    if (!SessionSettings)
        return;
    TCursorHidden Hidden;
    PopupStringHeight(SessionSettings->StringSize);
}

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
    if (Command > 0 && FrameWindowHandle)
        PostMessage(FrameWindowHandle, WM_COMMAND, static_cast<WParam>(Command));
}

void ShowNamedPopup(const std::string& MenuName)
{
    HMenu Menu = LoadMenuResource(MenuName);
    if (!Menu)
        return;
    int Command = RunPopupAtPointer(GetSubMenu(Menu, 0));
    DestroyMenu(Menu);
    if (Command > 0 && FrameWindowHandle)
        PostMessage(FrameWindowHandle, WM_COMMAND, static_cast<WParam>(Command));
}

void RegisterHotKeyCommands()
{
    // Each slot needs its own function: the table holds plain pointers.
    SetCommandHandler(Cmd::KeyF, [](TMainFrame*) { ShowMenuBarPopup(0); });
    SetCommandHandler(Cmd::KeyL, [](TMainFrame*) { ShowMenuBarPopup(2); });
    SetCommandHandler(Cmd::KeyN, [](TMainFrame*) { ShowMenuBarPopup(3); });
    SetCommandHandler(Cmd::KeyA, [](TMainFrame*) { ShowMenuBarPopup(4); });
    SetCommandHandler(Cmd::KeyC, [](TMainFrame*) { ShowMenuBarPopup(5); });
    SetCommandHandler(Cmd::KeyO, [](TMainFrame*) { ShowMenuBarPopup(6); });
    SetCommandHandler(Cmd::KeyZ, [](TMainFrame*) { ShowMenuBarPopup(7); });
    SetCommandHandler(Cmd::KeyI, [](TMainFrame*) { ShowMenuBarPopup(8); });
    SetCommandHandler(Cmd::KeyW, [](TMainFrame*) { ShowMenuBarPopup(9); });
    SetCommandHandler(Cmd::KeyH, [](TMainFrame*) { ShowMenuBarPopup(10); });
    SetCommandHandler(Cmd::KeyE, [](TMainFrame*) { ShowNamedPopup("POPUP_EDIT"); });
    SetCommandHandler(Cmd::KeyP, [](TMainFrame*) { ShowNamedPopup("POPUP_PLACE"); });
    SetCommandHandler(Cmd::KeyD, [](TMainFrame*) { ShowNamedPopup("POPUP_DELETE"); });
    SetCommandHandler(Cmd::KeyM, [](TMainFrame*) { ShowNamedPopup("POPUP_MOVE"); });
    SetCommandHandler(Cmd::KeyJ, [](TMainFrame*) { ShowNamedPopup("POPUP_JUMP"); });
    SetCommandHandler(Cmd::KeyS, [](TMainFrame*) { ShowNamedPopup("POPUP_SELECT"); });
    SetCommandHandler(Cmd::KeyX, [](TMainFrame*) { ShowNamedPopup("POPUP_DESELECT"); });
    SetCommandHandler(Cmd::KeyT, [](TMainFrame*) { ShowNamedPopup("POPUP_TOGGLE"); });
    SetCommandHandler(Cmd::KeyU, [](TMainFrame*) { ShowNamedPopup("POPUP_PLACE_TOOLS"); });
    SetCommandHandler(Cmd::SearchPopup, [](TMainFrame*) {});
    SetCommandHandler(Cmd::ChooseTheSnapGrid, [](TMainFrame*) { SnapGridKey(); });
    SetCommandHandler(Cmd::VisibleGridKey, [](TMainFrame*) { VisibleGridKey(); });
    SetCommandHandler(Cmd::ChooseTheCurrentLayer, [](TMainFrame*) { LayerKey(); });
    SetCommandHandler(Cmd::KeyCtrlT, [](TMainFrame*) { TrackWidthKey(); });
    SetCommandHandler(Cmd::KeyCtrlS, [](TMainFrame*) { StringHeightKey(); });
    SetCommandHandler(Cmd::KeyCtrlV, [](TMainFrame*) { ViaSizeKey(); });
    SetCommandHandler(Cmd::ViaHoleSizeKey, [](TMainFrame*) { ViaHoleKey(); });
    SetCommandHandler(Cmd::AutoPlacementToolsSetShoveDepth, [](TMainFrame*) { PromptShoveDepth(ShoveDepth); });
    SetCommandHandler(Cmd::SelectFromANumberOfPreDefinedZoomLevels, [](TMainFrame*) { ZoomSelect(); });
}
