// The current-setting commands, driven by one table of command, setting and value.
#include "shell/current_settings_commands.h"

#include "model/board.h"
#include "model/length_prompts.h"
#include "model/session_settings.h"
#include "model/settings_records.h"
#include "model/units.h"
#include "services/services.h"
#include "services/value_prompts.h"
#include "shell/hot_keys.h"
#include "uikit/command_dispatch.h"
#include "uikit/service_routines.h"
#include "view/grid_overlay.h"
#include "view/layer_stepping.h"
#include "view/pick_loop.h"
#include "view/renderer.h"
#include "view/view_transform.h"
#include "view/zoom_pan.h"

#include <array>

namespace {

// Sets the current grids, sizes, zoom, layer, cursor, modes and origin from numbered commands.
// Registration binds the numbers to handlers; the table rows share one handler, which reads the
// number of the running command, finds its row and either stores the converted value or, for a
// negative value, prompts for one. Layer commands share a second handler that ends in the exported
// layer routine. Sizes and modes are written straight into SessionSettings, while grids, zoom,
// layer and origin go through setter functions, some followed by a status, window or view update.
enum class TTarget { SnapGrid, VisibleGrid1, VisibleGrid2, ComponentGrid, Track, Via, ViaHole, String, Zoom };

// Says which setting a command changes and to what. For the snap grid and the two visible grids,
// Mil is also stored as the unit flag, so it decides both the conversion and the unit recorded
// with the value.
struct TValueCommand {
    int Command;
    TTarget Target;
    double Value; // mil or mm by Mil, or the zoom factor; negative for "Other..."
    // Has no effect on zoom rows, whose factor is used unconverted, nor on Other rows, where only
    // Target is read.
    bool Mil;
};

// Only the sign is tested, so a preset in the table must not be negative.
constexpr double Other = -1;

// Row order is free because rows are found by number: 397, the snap grid's Other row, stands after
// 403 although its number falls between the mil and mm presets. A command number must occur once,
// since the first match wins. A new row needs no registration of its own, but a new target needs a
// case in both switches below.
constexpr TValueCommand ValueCommands[] = {
    { 390, TTarget::SnapGrid, 1, true },
    { 391, TTarget::SnapGrid, 5, true },
    { 392, TTarget::SnapGrid, 10, true },
    { 393, TTarget::SnapGrid, 20, true },
    { 394, TTarget::SnapGrid, 25, true },
    { 395, TTarget::SnapGrid, 50, true },
    { 396, TTarget::SnapGrid, 100, true },
    { 398, TTarget::SnapGrid, 0.025, false },
    { 399, TTarget::SnapGrid, 0.1, false },
    { 400, TTarget::SnapGrid, 0.25, false },
    { 401, TTarget::SnapGrid, 0.5, false },
    { 402, TTarget::SnapGrid, 1, false },
    { 403, TTarget::SnapGrid, 2.5, false },
    { 397, TTarget::SnapGrid, Other, true },
    { 466, TTarget::VisibleGrid1, 10, true },
    { 467, TTarget::VisibleGrid1, 20, true },
    { 468, TTarget::VisibleGrid1, 25, true },
    { 469, TTarget::VisibleGrid1, 50, true },
    { 470, TTarget::VisibleGrid1, 100, true },
    { 472, TTarget::VisibleGrid1, 0.25, false },
    { 473, TTarget::VisibleGrid1, 0.5, false },
    { 474, TTarget::VisibleGrid1, 1, false },
    { 475, TTarget::VisibleGrid1, 2.5, false },
    { 471, TTarget::VisibleGrid1, Other, true },
    { 314, TTarget::VisibleGrid2, 10, true },
    { 315, TTarget::VisibleGrid2, 20, true },
    { 316, TTarget::VisibleGrid2, 25, true },
    { 317, TTarget::VisibleGrid2, 50, true },
    { 318, TTarget::VisibleGrid2, 100, true },
    { 320, TTarget::VisibleGrid2, 0.25, false },
    { 321, TTarget::VisibleGrid2, 0.5, false },
    { 322, TTarget::VisibleGrid2, 1, false },
    { 323, TTarget::VisibleGrid2, 2.5, false },
    { 319, TTarget::VisibleGrid2, Other, true },
    { 374, TTarget::ComponentGrid, 5, true },
    { 375, TTarget::ComponentGrid, 10, true },
    { 376, TTarget::ComponentGrid, 20, true },
    { 377, TTarget::ComponentGrid, 25, true },
    { 378, TTarget::ComponentGrid, 50, true },
    { 379, TTarget::ComponentGrid, 100, true },
    { 381, TTarget::ComponentGrid, 0.1, false },
    { 382, TTarget::ComponentGrid, 0.25, false },
    { 383, TTarget::ComponentGrid, 0.5, false },
    { 384, TTarget::ComponentGrid, 1, false },
    { 385, TTarget::ComponentGrid, 2.5, false },
    { 380, TTarget::ComponentGrid, Other, true },
    { 422, TTarget::Track, 8, true },
    { 423, TTarget::Track, 10, true },
    { 424, TTarget::Track, 12, true },
    { 425, TTarget::Track, 24, true },
    { 426, TTarget::Track, 30, true },
    { 427, TTarget::Track, 50, true },
    { 428, TTarget::Track, 70, true },
    { 429, TTarget::Track, 100, true },
    { 431, TTarget::Track, 0.2, false },
    { 432, TTarget::Track, 0.25, false },
    { 433, TTarget::Track, 0.3, false },
    { 434, TTarget::Track, 0.75, false },
    { 435, TTarget::Track, 1, false },
    { 436, TTarget::Track, 1.5, false },
    { 437, TTarget::Track, 2, false },
    { 438, TTarget::Track, 2.5, false },
    { 430, TTarget::Track, Other, true },
    { 439, TTarget::Via, 40, true },
    { 440, TTarget::Via, 50, true },
    { 441, TTarget::Via, 62, true },
    { 442, TTarget::Via, 70, true },
    { 443, TTarget::Via, 100, true },
    { 444, TTarget::Via, 150, true },
    { 446, TTarget::Via, 1, false },
    { 447, TTarget::Via, 1.25, false },
    { 448, TTarget::Via, 1.5, false },
    { 449, TTarget::Via, 2, false },
    { 450, TTarget::Via, 3, false },
    { 451, TTarget::Via, 4, false },
    { 445, TTarget::Via, Other, true },
    { 452, TTarget::ViaHole, 16, true },
    { 453, TTarget::ViaHole, 20, true },
    { 454, TTarget::ViaHole, 24, true },
    { 455, TTarget::ViaHole, 28, true },
    { 456, TTarget::ViaHole, 32, true },
    { 457, TTarget::ViaHole, 36, true },
    { 459, TTarget::ViaHole, 0.4, false },
    { 460, TTarget::ViaHole, 0.5, false },
    { 461, TTarget::ViaHole, 0.6, false },
    { 462, TTarget::ViaHole, 0.7, false },
    { 463, TTarget::ViaHole, 0.8, false },
    { 464, TTarget::ViaHole, 0.9, false },
    { 458, TTarget::ViaHole, Other, true },
    { 404, TTarget::String, 50, true },
    { 405, TTarget::String, 60, true },
    { 406, TTarget::String, 75, true },
    { 407, TTarget::String, 85, true },
    { 408, TTarget::String, 100, true },
    { 409, TTarget::String, 120, true },
    { 411, TTarget::String, 1.25, false },
    { 412, TTarget::String, 1.5, false },
    { 413, TTarget::String, 2, false },
    { 414, TTarget::String, 2.25, false },
    { 415, TTarget::String, 2.5, false },
    { 416, TTarget::String, 3, false },
    { 410, TTarget::String, Other, true },
    { 488, TTarget::Zoom, 4, true },
    { 487, TTarget::Zoom, 2, true },
    { 486, TTarget::Zoom, 1, true },
    { 485, TTarget::Zoom, 0.5, true },
    { 484, TTarget::Zoom, 0.3, true },
    { 483, TTarget::Zoom, 0.15, true },
    { 482, TTarget::Zoom, 0.1, true },
    { 481, TTarget::Zoom, 0.07, true },
    { 480, TTarget::Zoom, 0.05, true },
    { 479, TTarget::Zoom, 0.03, true },
    { 478, TTarget::Zoom, 0.02, true },
    { 477, TTarget::Zoom, 0.01, true },
    { 476, TTarget::Zoom, Other, true },
};

// Returns a pointer into the static table, so it stays valid and is not to be freed; null means
// that no row has this number.
const TValueCommand* FindValueCommand(int Command)
{
    for (const auto& Entry : ValueCommands)
        if (Entry.Command == Command)
            return &Entry;
    return nullptr;
}

// Moving components onto their grid belongs to the placement tools; until they land the grid is only stored.
void MoveComponentsToGridIfBuilt() { }

// Serves both visible grids. Value is in board units, already converted; Imperial only records the
// unit it was chosen in.
void SetVisibleGrid(bool Second, double Value, bool Imperial)
{
    double Old = Second ? GetVisibleGrid2() : GetVisibleGrid1();
    // An unchanged size ends here, before the unit flag is written and without a refresh.
    if (Old == Value)
        return;
    if (Second) {
        SetVisibleGrid2(Value);
        SetVisibleGrid2Imperial(Imperial);
    } else {
        SetVisibleGrid1(Value);
        SetVisibleGrid1Imperial(Imperial);
    }
    CallHook(ApplicationHooks.RefreshHook);
}

// Takes the factor as listed in the table and stores it divided by 10'000: 0.5 becomes 0.00005.
void SetZoomFactor(double Factor)
{
    double Zoom = Factor / 10'000;
    if (GetBoardZoom() == Zoom)
        return;
    // Has to come before SetBoardZoom, or the zoom kept as the last one would already be the new
    // one.
    SaveZoomForLast();
    SetBoardZoom(Zoom);
    ZoomPan();
}

// Handles the rows without a preset: the current value goes into a prompt as the starting value,
// and what the prompt leaves in the variable is stored. The caller has already checked
// CurrentBoard and SessionSettings.
void RunOther(const TValueCommand& Entry)
{
    switch (Entry.Target) {
    case TTarget::SnapGrid: {
        double G = GetSnapGrid();
        PromptSnapGrid(G);
        SetSnapGrid(G);
        CallHook(ApplicationHooks.StatusHook);
        break;
    }
    case TTarget::VisibleGrid1:
    case TTarget::VisibleGrid2: {
        bool Second = Entry.Target == TTarget::VisibleGrid2;
        double G = Second ? GetVisibleGrid2() : GetVisibleGrid1();
        if (Second) {
            // The second grid's prompt works on the unit flag as well as the size, so both are
            // written back. The size is held between 10 and 10'000 mil.
            bool IsMil = IsVisibleGrid2Imperial();
            PromptLengthExactInRange(G, IsMil, MilToUnits(10), MilToUnits(10'000), 116);
            SetVisibleGrid2(G);
            SetVisibleGrid2Imperial(IsMil);
        } else {
            PromptVisibleGrid(G);
            SetVisibleGrid1(G);
        }
        CallHook(ApplicationHooks.RefreshHook);
        break;
    }
    case TTarget::ComponentGrid: {
        double G = GetComponentGrid();
        PromptComponentGrid(G);
        SetComponentGrid(G);
        MoveComponentsToGridIfBuilt();
        break;
    }
    // The four size prompts receive the session field itself, so nothing is stored back after
    // them.
    case TTarget::Track:
        PromptTrackWidth(SessionSettings->TrackWidth);
        break;
    case TTarget::Via:
        PromptViaSize(SessionSettings->ViaSize);
        break;
    case TTarget::ViaHole:
        PromptViaHoleSize(SessionSettings->ViaHoleSize);
        break;
    case TTarget::String:
        PromptStringHeight(SessionSettings->StringSize);
        break;
    case TTarget::Zoom: {
        // Scaled up to the factor the user knows, the reverse of the division on storing: a stored
        // 0.00005 is offered as 0.5.
        double Old = GetBoardZoom() * 10'000;
        double Factor = Old;
        PromptZoomFactor(Factor);
        // Compared in the scaled form the prompt was given, so rounding in the multiplication
        // cannot make an untouched factor look changed. An unchanged factor leaves the saved last
        // zoom alone.
        if (Factor != Old) {
            SaveZoomForLast();
            SetBoardZoom(Factor / 10'000);
            ZoomPan();
        }
        break;
    }
    }
}

// Shared by all rows of the table, so it asks for the running command's number to learn which row
// is meant. Command 433, for example, finds Track, 0.3, mm, and TrackWidth becomes MmToUnits(0.3);
// command 397 finds a negative value and goes to the prompt instead.
void RunValueCommand(TMainFrame*)
{
    const TValueCommand* Entry = FindValueCommand(CurrentCommandNumber());
    if (!Entry || !CurrentBoard || !SessionSettings)
        return;
    // Must come before the conversions, since the negative marker is not a length.
    if (Entry->Value < 0) {
        RunOther(*Entry);
        return;
    }
    // Grids keep the exact double, while track, via, hole and string sizes are stored as TCoord.
    // Both forms are worked out for each preset and the switch takes the one its target needs.
    const double Exact = Entry->Mil ? MilToUnitsExact(Entry->Value) : MmToUnitsExact(Entry->Value);
    const TCoord Whole = Entry->Mil ? MilToUnits(Entry->Value) : MmToUnits(Entry->Value);
    switch (Entry->Target) {
    case TTarget::SnapGrid:
        SetSnapGrid(Exact);
        SetSnapGridImperial(Entry->Mil);
        break;
    case TTarget::VisibleGrid1:
        SetVisibleGrid(false, Exact, Entry->Mil);
        break;
    case TTarget::VisibleGrid2:
        SetVisibleGrid(true, Exact, Entry->Mil);
        break;
    case TTarget::ComponentGrid:
        SetComponentGrid(Exact);
        MoveComponentsToGridIfBuilt();
        break;
    case TTarget::Track:
        SessionSettings->TrackWidth = Whole;
        break;
    case TTarget::Via:
        SessionSettings->ViaSize = Whole;
        break;
    case TTarget::ViaHole:
        SessionSettings->ViaHoleSize = Whole;
        break;
    case TTarget::String:
        SessionSettings->StringSize = Whole;
        break;
    case TTarget::Zoom:
        // Uses the raw table value: a zoom factor is not a length, so neither converted form
        // applies.
        SetZoomFactor(Entry->Value);
        break;
    }
}

// Works back from command to layer by asking LayerCommand for the number of each layer in turn. A
// command that matches no layer changes nothing.
void RunLayerCommand(TMainFrame*)
{
    int Command = CurrentCommandNumber();
    for (int Layer = 1; Layer <= LastLayer; ++Layer)
        if (LayerCommand(Layer) == Command)
            SetCurrentLayerCommand(static_cast<std::int16_t>(Layer));
}

// With Redraw false the kind is only stored, and neither the redraw command nor the status bar
// refresh follows.
void SetCursorKindCommand(TCursorKind Kind, bool Redraw)
{
    if (!SessionSettings)
        return;
    SessionSettings->CursorKind = Kind;
    if (!Redraw)
        return;
    if (SessionSettings->RedrawCurrentLayerOnToggle)
        SendCommand(256);
    RefreshStatusBar();
}

// Lets the user pick the new origin. Nothing has been erased or changed when the pick is given up,
// so returning there needs no clean-up.
void SetOriginCommand()
{
    if (!CurrentBoard)
        return;
    TCoord X = 0, Y = 0;
    if (!PickPointWithPrompt(GetStringText(327), X, Y))
        return;
    // The visible grids are drawn relative to the origin.
    EraseVisibleGrids();
    // Stands between erasing and drawing the grids: the erase needs the old origin to hit the
    // lines on screen, and the drawing needs the new one.
    SetBoardOrigin(X, Y);
    MarkBoardModified();
    CallHook(ApplicationHooks.StatusHook);
    DrawVisibleGrids();
}

} // namespace

// Makes a layer current; numbers outside 1 to LastLayer are ignored. In single layer mode it also
// switches layer visibility, and Refresh decides whether the window may be redrawn. In normal mode
// Refresh is not used, and the redraw is left to RedrawIfAutoRedraw.
void SetCurrentLayerEx(std::int16_t Layer, bool Refresh)
{
    if (!CurrentBoard || Layer < 1 || Layer > LastLayer)
        return;
    if (IsSingleLayerMode()) {
        TLayer Old = GetCurrentLayer();
        // Hiding comes first because the old layer may be one that is shown again below. Leaving
        // layer 30 with IncludeMech2 set, for instance, hides it here and the loop turns it back
        // on as 29 + 1.
        SetLayerVisible(Old, false);
        SetCurrentLayer(Layer);
        if (Layer <= LastSignalLayer)
            SetLayerVisible(34, true);
        if (const TArtworkOptions* A = GetArtworkOptions()) {
            const std::uint8_t Mech[] = { A->IncludeMech1, A->IncludeMech2, A->IncludeMech3, A->IncludeMech4 };
            for (int I = 0; I < 4; ++I)
                if (Mech[I])
                    SetLayerVisible(29 + I, true);
        }
        // Needed even when the layer stays the same, because it was hidden above as the old one.
        SetLayerVisible(Layer, true);
        if (Refresh && Old != Layer)
            RefreshBoardWindow();
    } else {
        SetCurrentLayer(Layer);
        RedrawIfAutoRedraw();
    }
    RefreshStatusBar();
}

void SetCurrentLayerCommand(std::int16_t Layer)
{
    SetCurrentLayerEx(Layer, true);
}

// Binds each command number to its handler. Layers and table rows are registered in loops, so the
// table stays the one place that lists the value commands.
void RegisterCurrentSettingCommands()
{
    for (int Layer = 1; Layer <= LastLayer; ++Layer)
        SetCommandHandler(LayerCommand(Layer), RunLayerCommand);
    for (const auto& Entry : ValueCommands)
        SetCommandHandler(Entry.Command, RunValueCommand);
    SetCommandHandler(373, [](TMainFrame*) { SessionSettings->Font = 1; });
    SetCommandHandler(386, [](TMainFrame*) { SessionSettings->Font = 2; });
    SetCommandHandler(387, [](TMainFrame*) { SessionSettings->Font = 3; });
    // The modes run against the command numbers: 418 to 421 store 4 down to 1, that is 422 minus
    // the command.
    SetCommandHandler(418, [](TMainFrame*) { SessionSettings->PlaceTrackMode = 4; });
    SetCommandHandler(419, [](TMainFrame*) { SessionSettings->PlaceTrackMode = 3; });
    SetCommandHandler(420, [](TMainFrame*) { SessionSettings->PlaceTrackMode = 2; });
    SetCommandHandler(421, [](TMainFrame*) { SessionSettings->PlaceTrackMode = 1; });
    SetCommandHandler(417, [](TMainFrame*) { SessionSettings->BlindVias = 0; });
    SetCommandHandler(324, [](TMainFrame*) { SessionSettings->BlindVias = 1; });
    SetCommandHandler(369, [](TMainFrame*) { SetCursorKindCommand(ck_Arrow, true); });
    SetCommandHandler(370, [](TMainFrame*) { SetCursorKindCommand(ck_Cross90Large, true); });
    SetCommandHandler(371, [](TMainFrame*) { SetCursorKindCommand(ck_Cross45, true); });
    // The one cursor command that passes false, so it stores the kind without a redraw.
    SetCommandHandler(372, [](TMainFrame*) { SetCursorKindCommand(ck_Cross90, false); });
    SetCommandHandler(325, [](TMainFrame*) { SessionSettings->DragTracksMode = 1; });
    SetCommandHandler(326, [](TMainFrame*) { SessionSettings->DragTracksMode = 2; });
    SetCommandHandler(327, [](TMainFrame*) { SessionSettings->DragTracksMode = 0; });
    SetCommandHandler(328, [](TMainFrame*) { SessionSettings->QuestionDrag = 1; });
    // Puts the origin back to 0,0 without a pick and marks the board modified.
    SetCommandHandler(270, [](TMainFrame*) {
        if (!CurrentBoard)
            return;
        SetBoardOrigin(0, 0);
        MarkBoardModified();
    });
    SetCommandHandler(364, [](TMainFrame*) { SetOriginCommand(); });
}
