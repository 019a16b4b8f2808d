// Greying, check marks, the Undo and Redo items and the help line.
#include "shell/menu_state.h"

#include "edit/edit_services.h"
#include "edit/undo_groups.h"
#include "model/board.h"
#include "model/session_settings.h"
#include "model/units.h"
#include "platform/menu.h"
#include "services/services.h"
#include "shell/main_frame.h"
#include "uikit/feedback.h"

#include <array>
#include <cmath>
#include <initializer_list>

namespace {

// Brings a menu up to date when it opens: commands are greyed or enabled by what the board holds,
// check marks are cleared and set again from the current settings, and Undo, Redo and Paste follow
// what is there to undo, redo or paste. FrameInitMenu runs these steps and then passes the message
// on. FrameMenuSelect works apart from them and turns the highlighted item into a help line.
// InstallMenuStateHandlers binds both to the frame.
constexpr int StateCount = 600;
constexpr int UndoItem = 99;
constexpr int RedoItem = 98;
// Serves as the offset from an item number to its help string and also as the limit for items that
// are looked up: item 296 reads string 1296.
constexpr int FirstHelpText = 1000;

constexpr int NoNetsCommands[] = { 106, 130, 131, 132, 133, 134, 135, 136, 137, 145, 155, 201, 204, 205, 206, 211, 212,
    213, 266, 276, 277, 278, 279, 280, 281, 508, 509, 510, 511, 512, 513, 514, 515, 531, 532, 533, 534, 535 };
constexpr int NoComponentsCommands[] = { 8, 9, 10, 11, 12, 13, 16, 17, 18, 19, 21, 22, 489, 276, 278, 152, 51, 55, 74,
    83, 183, 374, 375, 376, 377, 378, 379, 380, 381, 382, 383, 384, 385, 142, 507, 265, 156, 522 };
// Greyed while placing, whereas the two lists above are greyed when something is absent. 489 is
// also in NoComponentsCommands, so it needs components and no placing.
constexpr int PlacingCommands[] = { 107, 112, 489 };

bool HasComponents()
{
    return GetBoardComponentList() != nullptr;
}

void Check(HMenu Menu, int Command)
{
    CheckMenuItem(Menu, static_cast<unsigned>(Command), MF_BYCOMMAND | MF_CHECKED);
}

// The item of a whole-mil value in a table of (mil, item) pairs, else Other.
int ItemOf(std::int32_t Mil, std::initializer_list<std::pair<int, int>> Table, int Other)
{
    for (auto [Value, Item] : Table)
        if (Value == Mil)
            return Item;
    return Other;
}

std::int32_t WholeMil(double Units)
{
    return UnitsToWholeMil(static_cast<TCoord>(std::lround(Units)));
}

} // namespace

// Each command gets one verdict in State before the menu is touched: 0 leaves it alone, 1 greys
// it, 2 enables it. The listed numbers index State directly, so they must not exceed StateCount.
void UpdateMenuEnabling(HMenu Menu)
{
    std::array<std::uint8_t, StateCount + 1> State {};
    const bool Nets = HasBoardNets();
    const bool Components = HasComponents();
    const bool Placing = IsBoardPlacing();
    auto Grey = [&](const auto& List, bool Missing) {
        if (Missing)
            for (int C : List)
                State[C] = 1;
    };
    auto Enable = [&](const auto& List, bool Present) {
        if (Present)
            for (int C : List)
                if (State[C] != 1)
                    State[C] = 2;
    };
    // All greying comes before any enabling, and Enable passes over a 1, so a command in two lists
    // is enabled just when both conditions hold. With nets but no components, 276 stays grey
    // although NoNetsCommands would enable it.
    Grey(NoNetsCommands, !Nets);
    Grey(NoComponentsCommands, !Components);
    Grey(PlacingCommands, Placing);
    Enable(NoNetsCommands, Nets);
    Enable(NoComponentsCommands, Components);
    Enable(PlacingCommands, !Placing);
    for (int C = 1; C <= StateCount; ++C)
        if (State[C] != 0)
            EnableMenuItem(Menu, static_cast<unsigned>(C), MF_BYCOMMAND | (State[C] == 1 ? MF_GRAYED : MF_ENABLED));
}

// Check sets marks and never clears them, so these ranges must cover every setting item
// UpdateMenuChecks can tick, fallbacks such as 380 and 476 included. One left out would keep its
// old mark beside the new one.
void UncheckSettingItems(HMenu Menu)
{
    auto Range = [Menu](int First, int Last) {
        for (int C = First; C <= Last; ++C)
            CheckMenuItem(Menu, static_cast<unsigned>(C), MF_BYCOMMAND | MF_UNCHECKED);
    };
    Range(314, 324);
    Range(373, 387);
    Range(390, 464);
    Range(466, 488);
    Range(519, 520);
    Range(529, 529);
}

// Scales the zoom by 10,000 and looks it up: 0.00005 gives 0.5 and so item 485. The tolerance is
// relative, so it is as strict for 0.01 as for 4.
int ZoomSelectItem(double Zoom)
{
    static constexpr std::pair<double, int> Factors[]
        = { { 4, 488 }, { 2, 487 }, { 1, 486 }, { 0.5, 485 }, { 0.3, 484 }, { 0.15, 483 }, { 0.1, 482 }, { 0.07, 481 },
              { 0.05, 480 }, { 0.03, 479 }, { 0.02, 478 }, { 0.01, 477 } };
    // The stored zoom went through a division by 10,000: equal within a relative millionth.
    const double Factor = Zoom * 10'000;
    for (auto [Value, Item] : Factors)
        if (std::fabs(Factor - Value) <= Value * 1e-6)
            return Item;
    return 476;
}

void UpdateMenuChecks(HMenu Menu)
{
    UncheckSettingItems(Menu);
    if (IsStatusWindowShown())
        Check(Menu, 529);
    if (IsToolbarShown())
        Check(Menu, 519);
    if (IsBoardScrollBarsShown())
        Check(Menu, 520);
    // Without a board or settings, the window items above are still ticked and the other setting
    // items stay cleared.
    if (!CurrentBoard || !SessionSettings)
        return;
    const bool Imperial = IsBoardImperialUnits();
    const TSessionSettings& S = *SessionSettings;

    // Where both unit systems have an item for the same whole-mil value, the unit decides: 10
    // ticks 375 in imperial and 382 otherwise. A value not listed ticks 380.
    Check(Menu,
        ItemOf(WholeMil(GetComponentGrid()),
            { { 5, 374 }, { 25, 377 }, { 50, 378 }, { 100, 379 }, { 4, 381 }, { 39, 384 }, { 98, 385 },
                { 10, Imperial ? 375 : 382 }, { 20, Imperial ? 376 : 383 } },
            380));
    if (S.Font >= 1 && S.Font <= 3)
        Check(Menu, S.Font == 1 ? 373 : S.Font == 2 ? 386 : 387);
    // Each unit system has its own table, with 397 as the shared fallback: a snap of 25 ticks 394
    // in imperial but 397 otherwise.
    const std::int32_t Snap = WholeMil(GetSnapGrid());
    if (Imperial)
        Check(Menu,
            ItemOf(Snap, { { 1, 390 }, { 5, 391 }, { 10, 392 }, { 20, 393 }, { 25, 394 }, { 50, 395 }, { 100, 396 } },
                397));
    else
        Check(Menu, ItemOf(Snap, { { 1, 398 }, { 4, 399 }, { 10, 400 }, { 20, 401 }, { 39, 402 }, { 98, 403 } }, 397));
    Check(Menu,
        ItemOf(UnitsToWholeMil(S.StringSize),
            { { 50, 404 }, { 60, 405 }, { 75, 406 }, { 85, 407 }, { 100, 408 }, { 120, 409 }, { 49, 411 }, { 59, 412 },
                { 79, 413 }, { 89, 414 }, { 98, 415 }, { 118, 416 } },
            410));
    Check(Menu, S.BlindVias ? 324 : 417);
    // The items run against the mode: 1 ticks 421 and 4 ticks 418. The range test keeps a mode of
    // 0 or 5 from ticking 422 or 417, which belong to other settings.
    if (S.PlaceTrackMode >= 1 && S.PlaceTrackMode <= 4)
        Check(Menu, 422 - S.PlaceTrackMode);
    Check(Menu,
        ItemOf(UnitsToWholeMil(S.TrackWidth),
            { { 24, 425 }, { 50, 427 }, { 70, 428 }, { 100, 429 }, { 39, 435 }, { 59, 436 }, { 79, 437 }, { 98, 438 },
                { 8, Imperial ? 422 : 431 }, { 10, Imperial ? 423 : 432 }, { 12, Imperial ? 424 : 433 },
                { 30, Imperial ? 426 : 434 } },
            430));
    Check(Menu,
        ItemOf(UnitsToWholeMil(S.ViaSize),
            { { 40, 439 }, { 50, 440 }, { 62, 441 }, { 70, 442 }, { 100, 443 }, { 150, 444 }, { 39, 446 }, { 49, 447 },
                { 59, 448 }, { 79, 449 }, { 118, 450 }, { 158, 451 } },
            445));
    Check(Menu,
        ItemOf(UnitsToWholeMil(S.ViaHoleSize),
            { { 35, 464 }, { 36, 457 }, { 16, Imperial ? 452 : 459 }, { 20, Imperial ? 453 : 460 },
                { 24, Imperial ? 454 : 461 }, { 28, Imperial ? 455 : 462 }, { 32, Imperial ? 456 : 463 } },
            458));
    // Each visible grid has its own unit flag, separate from the board's.
    const bool Grid2Imperial = IsVisibleGrid2Imperial();
    Check(Menu,
        ItemOf(WholeMil(GetVisibleGrid2()),
            { { 25, 316 }, { 50, 317 }, { 100, 318 }, { 39, 322 }, { 98, 323 }, { 10, Grid2Imperial ? 314 : 320 },
                { 20, Grid2Imperial ? 315 : 321 } },
            319));
    const bool Grid1Imperial = IsVisibleGrid1Imperial();
    Check(Menu,
        ItemOf(WholeMil(GetVisibleGrid1()),
            { { 25, 468 }, { 50, 469 }, { 100, 470 }, { 39, 474 }, { 98, 475 }, { 10, Grid1Imperial ? 466 : 472 },
                { 20, Grid1Imperial ? 467 : 473 } },
            471));
    Check(Menu, ZoomSelectItem(GetBoardZoom()));
}

void FrameInitMenu(TMainFrame* Frame, Message& Msg)
{
    HMenu Menu = static_cast<HMenu>(Msg.wparam);
    const bool Placing = IsBoardPlacing();
    // Close is greyed just while placing with the full menu current; any other opening enables it
    // again.
    EnableMenuItem(Menu, SC_CLOSE, MF_BYCOMMAND | (Placing && CurrentMenu == FullMenu ? MF_GRAYED : MF_ENABLED));
    UpdateMenuEnabling(Menu);
    UpdateMenuChecks(Menu);
    // The group's name becomes part of the item text. Without a group the plain text is put back,
    // so an old name does not linger.
    if (TUndoGroup* Undo = GetBoardUndoList()) {
        SetMenuItemText(Menu, UndoItem, MF_BYCOMMAND, "&Undo " + GetUndoGroupName(Undo) + "\tAlt+BkSp");
        EnableMenuItem(Menu, UndoItem, MF_BYCOMMAND | MF_ENABLED);
    } else {
        SetMenuItemText(Menu, UndoItem, MF_BYCOMMAND, "&Undo\tAlt+BkSp");
        EnableMenuItem(Menu, UndoItem, MF_BYCOMMAND | MF_GRAYED);
    }
    if (TUndoGroup* Redo = GetBoardRedoList()) {
        SetMenuItemText(Menu, RedoItem, MF_BYCOMMAND, "&Redo " + GetUndoGroupName(Redo));
        EnableMenuItem(Menu, RedoItem, MF_BYCOMMAND | MF_ENABLED);
    } else {
        SetMenuItemText(Menu, RedoItem, MF_BYCOMMAND, "&Redo");
        EnableMenuItem(Menu, RedoItem, MF_BYCOMMAND | MF_GRAYED);
    }
    const unsigned Paste = IsPasteBufferFilled() ? MF_ENABLED : MF_GRAYED;
    EnableMenuItem(Menu, 39, MF_BYCOMMAND | Paste);
    EnableMenuItem(Menu, 40, MF_BYCOMMAND | Paste);
    if (Frame)
        Frame->DefaultProcessing(Msg);
}

void FrameMenuSelect(TMainFrame* Frame, Message& Msg)
{
    if (Frame)
        Frame->DefaultProcessing(Msg);
    const unsigned Item = static_cast<unsigned>(Msg.wparam);
    const unsigned Flags = LoWord(Msg.lparam);
    // A submenu is not a command, flags of 0xFFFF mean the menu has closed, and items from 1000 up
    // lie beyond the help numbers; all of these clear the line.
    if ((Flags & MF_POPUP) || Flags == 0xFFFF || Item >= FirstHelpText)
        ShowStatusText("");
    else
        ShowStatusText(GetStringText(static_cast<int>(Item) + FirstHelpText));
}

void InstallMenuStateHandlers(TMainFrame* Frame)
{
    if (!Frame)
        return;
    Frame->Bind(WM_INITMENU, [Frame](Message& Msg) { FrameInitMenu(Frame, Msg); });
    Frame->Bind(WM_MENUSELECT, [Frame](Message& Msg) { FrameMenuSelect(Frame, Msg); });
}
