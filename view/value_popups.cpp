// The value popups and value prompts of the current settings, and the popups at the pointer.
#include "view/value_popups.h"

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
#include "uikit/frame_access.h"
#include "view/grid_overlay.h"
#include "view/layer_stepping.h"
#include "view/pick_loop.h"
#include "view/renderer.h"
#include "view/zoom_pan.h"

#include <algorithm>
#include <cctype>

// Unit flag shared by the popups and prompts here. Each sets it before asking, from the board,
// from a grid's own setting or to true; a picked item that carries a unit can change it. The snap
// and visible grid functions then store it back as that grid's unit, so it must not be reset in
// between.
bool ValueUnitIsMil = true;

namespace {

constexpr int OtherValuePromptId = 296;

// TPM_RETURNCMD makes the call return the chosen item's command id instead of posting it to the
// frame window; 0 means nothing was chosen.
int TrackPopupAtPointer(HMenu Popup, int X, int Y)
{
    return TrackPopupMenu(Popup, TPM_LEFTALIGN | TPM_RETURNCMD, X, Y, FrameWindowHandle);
}
// Popups started through RunPopupAtPointer go through this variable, so SetPopupRunner can answer
// them without showing a menu.
TPopupRunner PopupRunner = TrackPopupAtPointer;

} // namespace

// A null popup gives 0, the same answer as a dismissed menu, so callers need only one check.
int RunPopupAtPointer(HMenu Popup)
{
    Point Mouse;
    GetCursorPos(Mouse);
    return Popup ? PopupRunner(Popup, Mouse.x, Mouse.y) : 0;
}

// The painters run once while they are still registered, and only then are they saved and cleared
// for the lifetime of the scope.
TPopupScope::TPopupScope()
{
    RunOverlayPainters();
    SaveOverlayPainters(Saved);
    ClearOverlayPainters();
    Message = GetStatusMessage();
}

// Mirrors the constructor: the painters must be restored before they can run again, and the
// message must be back before the status line is redrawn from it.
TPopupScope::~TPopupScope()
{
    RestoreOverlayPainters(Saved);
    RunOverlayPainters();
    SetStatusMessage(Message);
    UpdateStatusLine();
}

namespace {

std::string Trimmed(const std::string& Text)
{
    std::size_t B = Text.find_first_not_of(' ');
    // Text of blanks only ends here; substr with npos as its start would throw.
    if (B == std::string::npos)
        return {};
    return Text.substr(B, Text.find_last_not_of(' ') - B + 1);
}

// A popup item's value with the unit written after the number ("1&0   Mil", "0.250 mm"), in units
// without rounding; false when it is no such text.
bool ReadItemLength(const std::string& Item, double& Units, bool& IsMil)
{
    std::string Text = Trimmed(Item);
    // A leading digit is what tells a value from an entry such as "Other...". The cast matters
    // because isdigit is undefined for negative char values.
    if (Text.empty() || !std::isdigit(static_cast<unsigned char>(Text[0])))
        return false;
    std::size_t Blank = Text.find(' ');
    double Number = 0;
    if (!ReadRealText(Text.substr(0, Blank), Number))
        return false;
    // "0.250 mm" splits at the first blank into 0.25 and "MM". With no unit, or an unknown one,
    // IsMil keeps the caller's preset and the number is read in that unit.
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
// Any picked item that doesn't read as a value counts as Other, whatever its wording.
// ValueUnitIsMil changes only for a readable item, so the prompt after Other starts in the preset
// unit.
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

// Min and Max are in board units and apply only to the prompt. Dismissing the menu leaves Value as
// it was.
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

// True means that an item was picked, not that Value changed: the prompt's own result isn't passed
// on. Unlike PopupLength, it keeps the value unrounded, as grids may be fractions of a unit.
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
    // Layers count from 1, which leaves 0 free to mean that no layer carries this command.
    for (std::int16_t Layer = 1; Layer <= LastLayer; ++Layer)
        if (LayerCommand(Layer) == Command)
            return Layer;
    return 0;
}

} // namespace

void SetPopupRunner(TPopupRunner Runner)
{
    PopupRunner = Runner ? Runner : TrackPopupAtPointer;
}

void PopupTrackWidth(TCoord& Value)
{
    PopupLength(Value, "POPUP_TRACK", 10, 10'000'000);
}
void PopupViaSize(TCoord& Value)
{
    PopupLength(Value, "POPUP_VIA", 10, 50'000'000);
}
// The lower bound is 0 here, not 10 as for the via size, so a via without a hole can be entered.
void PopupViaHoleSize(TCoord& Value)
{
    PopupLength(Value, "POPUP_VIA_HOLE", 0, 50'000'000);
}
void PopupStringHeight(TCoord& Value)
{
    PopupLength(Value, "POPUP_STRING", 120, 10'000'000);
}

// The unit is stored only after a pick; a dismissed menu leaves both the grid and its unit alone.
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

// Value is in pixels per unit and the menu in pixels per mil, 10,000 units to the mil: "4x" loses
// its x, reads as 4 and becomes 0.0004 before clamping.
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
        // Numeric text ends here even if it can't be read, so only the other items lead to the
        // prompt.
        return;
    }
    // The designer types a factor in pixels per mil, as the menu lists them.
    double Factor = Value * 10'000;
    // The limits are scaled like the factor. Clamping after the division keeps floating-point
    // error from pushing a limit value just outside the range.
    if (PromptRealInRange(Factor, MinZoom * 10'000, MaxZoom * 10'000, OtherValuePromptId))
        Value = std::clamp(Factor / 10'000, MinZoom, MaxZoom);
}

bool PickLayerFromPopup(std::int16_t& Layer)
{
    HMenu Menu = LoadMenuResource(std::string("POPUP_LAYERS"));
    if (!Menu)
        return false;
    // The resource is a menu bar, and only its first submenu can be tracked as a popup. Destroying
    // the bar afterwards frees the submenu too, so it has to wait until the choice is made.
    int Command = RunPopupAtPointer(GetSubMenu(Menu, 0));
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
// The unit is stored whatever the prompt returns; the result speaks only for Value.
bool PromptSnapGrid(double& Value)
{
    ValueUnitIsMil = IsSnapGridImperial();
    bool Ok = PromptLengthExactInRange(Value, ValueUnitIsMil, MilToUnits(10), MilToUnits(1000), 115);
    SetSnapGridImperial(ValueUnitIsMil);
    return Ok;
}
// Starts from the board's unit and, unlike the snap and visible grid prompts, stores no unit
// afterwards.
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
// Passes Value on unscaled, whereas PopupZoom multiplies by 10,000 first; the caller's factor must
// already be on the 0.004 to 320 scale.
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
    // Runs whatever the prompt returned, so Value is normalized even when Ok is false.
    NormalizeAngle(Value);
    return Ok;
}
bool PromptDraftCode(std::int16_t& Value)
{
    ValueUnitIsMil = true;
    return PromptIntegerInRange(Value, 0, 1000, 77);
}

// Without settings, or with the question switched off, the answer is id_Yes at once, so callers
// need only compare with id_Yes.
int ConfirmDeleteItem()
{
    if (SessionSettings && SessionSettings->QuestionDelete)
        return MessageYesNo(46);
    return id_Yes;
}
