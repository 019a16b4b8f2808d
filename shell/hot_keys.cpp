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
#include "shell/command_dispatch.h"
#include "shell/current_settings_commands.h"
#include "shell/main_frame.h"
#include "shell/settings_file.h"
#include "view/pick_loop.h"
#include "view/renderer.h"
#include "view/zoom_pan.h"

#include <algorithm>
#include <cctype>

bool ValueUnitIsMil = true;

namespace {

constexpr int OtherValuePromptId = 296;

int TrackPopupAtPointer(HMenu Popup, int X, int Y)
{
    return TrackPopupMenu(Popup, TPM_LEFTALIGN | TPM_RETURNCMD, X, Y, FrameWindowHandle);
}
TPopupRunner PopupRunner = TrackPopupAtPointer;

int RunPopup(HMenu Popup)
{
    Point Mouse;
    GetCursorPos(Mouse);
    return Popup ? PopupRunner(Popup, Mouse.x, Mouse.y) : 0;
}

// The overlays erased and set aside, and the status message kept, while a popup is up.
struct TPopupScope {
    TOverlayPainterTable Saved {};
    std::string Message;
    TPopupScope()
    {
        RunOverlayPainters();
        SaveOverlayPainters(Saved);
        ClearOverlayPainters();
        Message = GetStatusMessage();
    }
    ~TPopupScope()
    {
        RestoreOverlayPainters(Saved);
        RunOverlayPainters();
        SetStatusMessage(Message);
        UpdateStatusLine();
    }
    TPopupScope(const TPopupScope&) = delete;
    TPopupScope& operator=(const TPopupScope&) = delete;
};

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

std::string Trimmed(const std::string& Text)
{
    std::size_t B = Text.find_first_not_of(' ');
    if (B == std::string::npos)
        return {};
    return Text.substr(B, Text.find_last_not_of(' ') - B + 1);
}

// A popup item's value with the unit written after the number ("1&0   Mil", "0.250 mm"), in units
// without rounding; false when it is no such text.
bool ReadItemLength(const std::string& Item, double& Units, bool& IsMil)
{
    std::string Text = Trimmed(Item);
    if (Text.empty() || !std::isdigit(static_cast<unsigned char>(Text[0])))
        return false;
    std::size_t Blank = Text.find(' ');
    double Number = 0;
    if (!ReadRealText(Text.substr(0, Blank), Number))
        return false;
    std::string Unit = Blank == std::string::npos ? std::string() : Trimmed(Text.substr(Blank));
    for (char& C : Unit)
        C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
    if (Unit == "MM")
        IsMil = false;
    else if (Unit == "MIL")
        IsMil = true;
    Units = IsMil ? MilToUnitsExact(Number) : MmToUnitsExact(Number);
    return true;
}

// The common road of the value popups: the item's value, or for "Other..." the prompt.
enum class TPopupResult { None, Item, Other };
TPopupResult ChooseValue(const std::string& MenuName, double& Units)
{
    int N = PickFromPopupMenu(MenuName);
    if (N == 0)
        return TPopupResult::None;
    bool IsMil = ValueUnitIsMil;
    if (ReadItemLength(GetMenuItemText(MenuName, N), Units, IsMil)) {
        ValueUnitIsMil = IsMil;
        return TPopupResult::Item;
    }
    return TPopupResult::Other;
}

void PopupLength(TCoord& Value, const std::string& MenuName, std::int32_t Min, std::int32_t Max)
{
    ValueUnitIsMil = IsBoardImperialUnits();
    double Units = 0;
    switch (ChooseValue(MenuName, Units)) {
    case TPopupResult::Item:
        // Not range-checked: the listed values are all valid.
        Value = Round(Units);
        break;
    case TPopupResult::Other:
        PromptLengthInRange(Value, ValueUnitIsMil, Min, Max, OtherValuePromptId);
        break;
    case TPopupResult::None:
        break;
    }
}

bool PopupGrid(double& Value, const std::string& MenuName, bool Imperial, double MinMil, double MaxMil)
{
    ValueUnitIsMil = Imperial;
    double Units = 0;
    switch (ChooseValue(MenuName, Units)) {
    case TPopupResult::Item:
        Value = Units;
        return true;
    case TPopupResult::Other:
        PromptLengthExactInRange(Value, ValueUnitIsMil, MilToUnits(MinMil), MilToUnits(MaxMil), OtherValuePromptId);
        return true;
    case TPopupResult::None:
        break;
    }
    return false;
}

// The layer of each item of "POPUP_LAYERS", by the current-layer command it carries.
std::int16_t LayerOfCommand(int Command)
{
    for (std::int16_t Layer = 1; Layer <= LastLayer; ++Layer)
        if (LayerCommand(Layer) == Command)
            return Layer;
    return 0;
}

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

void SetPopupRunner(TPopupRunner Runner)
{
    PopupRunner = Runner ? Runner : TrackPopupAtPointer;
}

void ShowMenuBarPopup(int Position)
{
    HMenu Popup = GetSubMenu(CurrentMenu, WindowMenuIndex(Position));
    if (!Popup)
        return;
    int Command = 0;
    {
        TPopupScope Scope;
        Command = RunPopup(Popup);
    }
    if (Command > 0 && FrameWindowHandle)
        PostMessage(FrameWindowHandle, WM_COMMAND, static_cast<WParam>(Command));
}

void ShowNamedPopup(const std::string& MenuName)
{
    HMenu Menu = LoadMenuResource(MenuName);
    if (!Menu)
        return;
    int Command = RunPopup(GetSubMenu(Menu, 0));
    DestroyMenu(Menu);
    if (Command > 0 && FrameWindowHandle)
        PostMessage(FrameWindowHandle, WM_COMMAND, static_cast<WParam>(Command));
}

void PopupTrackWidth(TCoord& Value)
{
    PopupLength(Value, "POPUP_TRACK", 10, 10'000'000);
}
void PopupViaSize(TCoord& Value)
{
    PopupLength(Value, "POPUP_VIA", 10, 50'000'000);
}
void PopupViaHoleSize(TCoord& Value)
{
    PopupLength(Value, "POPUP_VIA_HOLE", 0, 50'000'000);
}
void PopupStringHeight(TCoord& Value)
{
    PopupLength(Value, "POPUP_STRING", 120, 10'000'000);
}

void PopupSnapGrid(double& Value)
{
    if (PopupGrid(Value, "POPUP_SNAP_GRID", IsSnapGridImperial(), 10, 1000))
        SetSnapGridImperial(ValueUnitIsMil);
}

void PopupVisibleGrid(double& Value)
{
    if (PopupGrid(Value, "POPUP_VIS_GRID", IsVisibleGrid1Imperial(), 10, 10'000))
        SetVisibleGrid1Imperial(ValueUnitIsMil);
}

void PopupZoom(double& Value)
{
    ValueUnitIsMil = true;
    int N = PickFromPopupMenu("POPUP_ZOOM");
    if (N == 0)
        return;
    std::string Text = Trimmed(GetMenuItemText("POPUP_ZOOM", N));
    if (!Text.empty() && std::isdigit(static_cast<unsigned char>(Text[0]))) {
        if (Text.back() == 'x')
            Text.pop_back();
        double Factor = 0;
        if (ReadRealText(Text, Factor))
            Value = std::clamp(Factor / 10'000, MinZoom, MaxZoom);
        return;
    }
    // The designer types a factor in pixels per mil, as the menu lists them.
    double Factor = Value * 10'000;
    if (PromptRealInRange(Factor, MinZoom * 10'000, MaxZoom * 10'000, OtherValuePromptId))
        Value = std::clamp(Factor / 10'000, MinZoom, MaxZoom);
}

bool PickLayerFromPopup(std::int16_t& Layer)
{
    HMenu Menu = LoadMenuResource(std::string("POPUP_LAYERS"));
    if (!Menu)
        return false;
    int Command = RunPopup(GetSubMenu(Menu, 0));
    DestroyMenu(Menu);
    std::int16_t Chosen = LayerOfCommand(Command);
    if (Chosen == 0)
        return false;
    Layer = Chosen;
    return true;
}

bool PromptTrackWidth(TCoord& Value)
{
    ValueUnitIsMil = IsBoardImperialUnits();
    return PromptLengthInRange(Value, ValueUnitIsMil, 10, 10'000'000, 120);
}
bool PromptViaSize(TCoord& Value)
{
    ValueUnitIsMil = IsBoardImperialUnits();
    return PromptLengthInRange(Value, ValueUnitIsMil, 10, 50'000'000, 122);
}
bool PromptViaHoleSize(TCoord& Value)
{
    ValueUnitIsMil = IsBoardImperialUnits();
    return PromptLengthInRange(Value, ValueUnitIsMil, 0, 50'000'000, 121);
}
bool PromptStringHeight(TCoord& Value)
{
    ValueUnitIsMil = IsBoardImperialUnits();
    return PromptLengthInRange(Value, ValueUnitIsMil, 120, 10'000'000, 119);
}
bool PromptSnapGrid(double& Value)
{
    ValueUnitIsMil = IsSnapGridImperial();
    bool Ok = PromptLengthExactInRange(Value, ValueUnitIsMil, MilToUnits(10), MilToUnits(1000), 115);
    SetSnapGridImperial(ValueUnitIsMil);
    return Ok;
}
bool PromptComponentGrid(double& Value)
{
    ValueUnitIsMil = IsBoardImperialUnits();
    return PromptLengthExactInRange(Value, ValueUnitIsMil, MilToUnits(1), MilToUnits(1000), 114);
}
bool PromptVisibleGrid(double& Value)
{
    ValueUnitIsMil = IsVisibleGrid1Imperial();
    bool Ok = PromptLengthExactInRange(Value, ValueUnitIsMil, MilToUnits(10), MilToUnits(10'000), 116);
    SetVisibleGrid1Imperial(ValueUnitIsMil);
    return Ok;
}
bool PromptZoomFactor(double& Value)
{
    ValueUnitIsMil = true;
    return PromptRealInRange(Value, 0.004, 320, 123);
}
bool PromptShoveDepth(std::int16_t& Value)
{
    ValueUnitIsMil = true;
    return PromptIntegerInRange(Value, 1, 1000, 118);
}
bool PromptRotationAngle(double& Value)
{
    ValueUnitIsMil = true;
    bool Ok = PromptRealInRange(Value, -1000, 1000, 117);
    NormalizeAngle(Value);
    return Ok;
}
bool PromptDraftCode(std::int16_t& Value)
{
    ValueUnitIsMil = true;
    return PromptIntegerInRange(Value, 0, 1000, 77);
}

int ConfirmDeleteItem()
{
    if (SessionSettings && SessionSettings->QuestionDelete)
        return MessageYesNo(46);
    return id_Yes;
}

void RegisterHotKeyCommands()
{
    // Each slot needs its own function: the table holds plain pointers.
    SetCommandHandler(291, [](TMainFrame*) { ShowMenuBarPopup(0); });
    SetCommandHandler(295, [](TMainFrame*) { ShowMenuBarPopup(2); });
    SetCommandHandler(298, [](TMainFrame*) { ShowMenuBarPopup(3); });
    SetCommandHandler(284, [](TMainFrame*) { ShowMenuBarPopup(4); });
    SetCommandHandler(287, [](TMainFrame*) { ShowMenuBarPopup(5); });
    SetCommandHandler(299, [](TMainFrame*) { ShowMenuBarPopup(6); });
    SetCommandHandler(308, [](TMainFrame*) { ShowMenuBarPopup(7); });
    SetCommandHandler(293, [](TMainFrame*) { ShowMenuBarPopup(8); });
    SetCommandHandler(307, [](TMainFrame*) { ShowMenuBarPopup(9); });
    SetCommandHandler(292, [](TMainFrame*) { ShowMenuBarPopup(10); });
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
