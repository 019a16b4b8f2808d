// The set-up dialogs over the session settings, the board's clearances and switches, and the board.
#include "shell/setup_dialogs.h"

#include "model/area_cursor.h"
#include "model/board.h"
#include "model/confirmations.h"
#include "model/extents.h"
#include "model/texts.h"
#include "model/units.h"
#include "model/value_prompts.h"
#include "output/statistics/board_statistics.h"
#include "platform/controls.h"
#include "resources/command_ids.h"
#include "resources/dialog_ids.h"
#include "shell/main_frame.h"
#include "uikit/command_dispatch.h"
#include "uikit/dialog_controls.h"
#include "uikit/feedback.h"
#include "uikit/service_routines.h"
#include "view/layer_colors.h"
#include "view/layers_dialog.h"

#include <algorithm>
#include <array>
#include <cmath>

// Runs the modal set-up dialogs: each one fills its controls from shared state in SetupWindow, and
// those that edit something write the controls back in Ok. Most check boxes, lengths and paths are
// driven by tables that pair a control id with a pointer to a member, so loading and storing walk
// the same rows. The state is the global session settings and the record from GetDesignRules; the
// board information dialog shows counts and edits nothing. Ok reads the controls, then calls the
// base Ok, then posts any follow-up command. The component text dialog works on this global copy,
// which lets one dialog serve two sets of defaults.
TComponentTextDefaults CompTextTransfer;

namespace {

// Numbers given to PostCommand once a dialog has stored its values, so that the follow-up works on
// the new settings.
constexpr int RedrawCommand = 547;
constexpr int ClearanceCheckCommand = 66;
constexpr int RunDrcCommand = 203;
constexpr int PlaceArrayCommand = 262;
// Upper limit applied when the preferences are accepted: 25 typed is stored as 10, and 4 stays 4.
constexpr int MostBackupFiles = 10;
// Paths and program names are kept whole: a cut path names another file.
constexpr int PathTextLength = 4096;

// Asked afresh on each use, so lengths follow the board's unit at the moment they are shown.
bool Imperial()
{
    return IsBoardImperialUnits();
}

// Any non-zero byte shows as checked. ReadCheck stores exactly 0 or 1, so a flag holding 5 comes
// back as 1 after Ok.
void ShowCheck(HWindow D, int Id, std::uint8_t Flag)
{
    SetParamCheck(D, Id, Flag != 0);
}

// Anything other than the checked state, including the indeterminate one, is stored as 0.
void ReadCheck(HWindow D, int Id, std::uint8_t& Flag)
{
    Flag = IsDlgButtonChecked(D, Id) == BST_CHECKED ? 1 : 0;
}

void ShowLength(HWindow D, int Id, TCoord Value)
{
    SetEditLength(D, Id, Value, Imperial());
}

// Replaces the whole string, so an emptied control clears the setting instead of keeping the old
// path.
void ReadPathText(HWindow D, int Id, std::string& Text)
{
    Text = GetDlgItemText(D, Id, PathTextLength);
}

void ShowText(HWindow D, int Id, const std::string& Text)
{
    SetDlgItemText(D, Id, Text);
}

void SelectComboItem(HWindow D, int Id, int Index)
{
    SendDlgItemMessage(D, Id, CB_SETCURSEL, static_cast<WParam>(Index));
}

// Windows answers CB_ERR, which is -1, when no item is selected. Callers test the range before
// using the result as an index or a setting.
int SelectedComboItem(HWindow D, int Id)
{
    return static_cast<int>(SendDlgItemMessage(D, Id, CB_GETCURSEL));
}

// The first of three radio buttons that is checked, as 0..2; -1 when none is.
int CheckedOfThree(HWindow D, int First)
{
    // Needs the three buttons to have consecutive ids, starting at First.
    for (int I = 0; I < 3; ++I)
        if (IsDlgButtonChecked(D, First + I) == BST_CHECKED)
            return I;
    return -1;
}

// ---- Clearances

struct TClearanceField {
    int Id;
    // A pointer to member names the field without a record, so one row serves both the read-only
    // loop in SetupWindow and the writing loop in Ok.
    TCoord TDesignRules::*Field;
};
// A new clearance needs one more row here and a larger array size. A size greater than the number
// of rows would leave entries with id 0 and a null member pointer, which the loops would then
// dereference.
constexpr std::array<TClearanceField, 6> ClearanceFields = { {
    { Dlg::SetupDesignRules::Arcs, &TDesignRules::ArcClearance },
    { Dlg::SetupDesignRules::Fill, &TDesignRules::FillClearance },
    { Dlg::SetupDesignRules::Pads, &TDesignRules::PadClearance },
    { Dlg::SetupDesignRules::Text, &TDesignRules::TextClearance },
    { Dlg::SetupDesignRules::Tracks, &TDesignRules::TrackClearance },
    { Dlg::SetupDesignRules::Vias, &TDesignRules::ViaClearance },
} };

// With online checking on, the designer may have the whole board checked against the new clearances.
void OfferClearanceCheck()
{
    // The question comes up only when online checking is on, because && stops at the first false
    // operand. Answering no keeps the new clearances and posts nothing.
    if (SessionSettings->OnlineDrc && AskClearanceCheck())
        PostCommand(ClearanceCheckCommand);
}

// ---- Preferences

struct TPreferenceCheck {
    int Id;
    std::uint8_t TSessionSettings::*Field;
};
// Holds the switches that are plain bytes copied as they are. Online checking, change logging,
// hidden primitives and extended selection are handled apart, because they have a side effect, go
// through a function or a global, or are stored inverted.
constexpr std::array<TPreferenceCheck, 19> PreferenceChecks = { {
    { Dlg::SetupOptions::AutoPan, &TSessionSettings::AutoPan },
    { Dlg::SetupOptions::AutoVia, &TSessionSettings::AutoVia },
    { Dlg::SetupOptions::ConfirmDelete, &TSessionSettings::QuestionDelete },
    { Dlg::SetupOptions::SnapToCenter, &TSessionSettings::SnapToCentre },
    { Dlg::SetupOptions::LockCursor, &TSessionSettings::LockCursor },
    { Dlg::SetupOptions::ConfirmDragTracks, &TSessionSettings::QuestionDrag },
    { Dlg::SetupOptions::DotsForGrids, &TSessionSettings::DotGrid },
    { Dlg::SetupOptions::SaveDefaults, &TSessionSettings::SaveDefaults },
    { Dlg::SetupOptions::CleanRedraw, &TSessionSettings::CleanRedraw },
    { Dlg::SetupOptions::DynamicReconnect, &TSessionSettings::DynamicReconnect },
    { Dlg::SetupOptions::LoopRemoval, &TSessionSettings::LoopRemoval },
    { Dlg::SetupOptions::ConfirmGlobalEdit, &TSessionSettings::QuestionGlobalChange },
    { Dlg::SetupOptions::TabPopsDialog, &TSessionSettings::TabPopsDialog },
    { Dlg::SetupOptions::DuplicateDesignators, &TSessionSettings::DuplicateDesignatorsAllowed },
    { Dlg::SetupOptions::RedrawLayers, &TSessionSettings::RedrawCurrentLayerOnToggle },
    { Dlg::SetupOptions::CurrentColorForMultilayer, &TSessionSettings::MultiLayerInCurrentColor },
    { Dlg::SetupOptions::NearestComponent, &TSessionSettings::NearestComponent },
    { Dlg::SetupOptions::SpecialStrings, &TSessionSettings::DisplaySpecialStrings },
    { Dlg::SetupOptions::RemoveDuplicates, &TSessionSettings::RemoveDuplicatesOnOutput },
} };

// Combo items of the board cursor in order, as cursor shapes.
constexpr std::array<std::uint8_t, 3> CursorShapeOfItem = { 1, 3, 2 };

// The reverse of CursorShapeOfItem: shape 1 gives item 0, shape 3 gives item 1 and shape 2 gives
// item 2. An unknown shape falls back to item 2, so the combo has a selection in every case.
int CursorItemOfShape(std::uint8_t Shape)
{
    for (int I = 0; I < 3; ++I)
        if (CursorShapeOfItem[static_cast<std::size_t>(I)] == Shape)
            return I;
    return 2;
}

// ---- Display options

struct TDisplayGroup {
    // Id of the group's Final button. The Draft button must be at FirstId + 1 and the Hidden
    // button at FirstId + 2, since both loading and reading compute the ids that way.
    int FirstId;
    TDisplayMode TSessionSettings::*Field;
};
// Loading adds the stored mode to FirstId, so the mode values must stay 0 for final, 1 for draft
// and 2 for hidden, in the order of the buttons.
constexpr std::array<TDisplayGroup, 7> DisplayGroups = { {
    { Dlg::SetupDisplay::Final, &TSessionSettings::ArcDisplayMode },
    { Dlg::SetupDisplay::FillsFinal, &TSessionSettings::FillDisplayMode },
    { Dlg::SetupDisplay::PadsFinal, &TSessionSettings::PadDisplayMode },
    { Dlg::SetupDisplay::StringsFinal, &TSessionSettings::StringDisplayMode },
    { Dlg::SetupDisplay::TracksFinal, &TSessionSettings::TrackDisplayMode },
    { Dlg::SetupDisplay::ViasFinal, &TSessionSettings::ViaDisplayMode },
    { Dlg::SetupDisplay::PolygonsFinal, &TSessionSettings::PolygonDisplayMode },
} };
// This row of buttons stands for no setting of its own, so it is kept out of DisplayGroups;
// AllClicked copies its choice to the groups in the table.
constexpr int AllGroupFirst = Dlg::SetupDisplay::AllFinal;

// Tests the second and third buttons and treats the rest as final, so a group with nothing checked
// also reads as dm_Final.
TDisplayMode ReadDisplayMode(HWindow D, int First)
{
    if (IsDlgButtonChecked(D, First + 1) == BST_CHECKED)
        return dm_Draft;
    if (IsDlgButtonChecked(D, First + 2) == BST_CHECKED)
        return dm_Hidden;
    return dm_Final;
}

// ---- Rule-check options, in the order of the switch bytes

struct TDrcSwitch {
    int Id;
    std::uint8_t TDesignRules::*Field;
};
// Each row carries its own control id, so loading and storing do not depend on the row order.
constexpr std::array<TDrcSwitch, 14> DrcSwitches = { {
    { Dlg::SetupDrc::GenerateReportFile, &TDesignRules::GenerateReportFile },
    { Dlg::SetupDrc::GenerateMarkers, &TDesignRules::GenerateMarkers },
    { Dlg::SetupDrc::MissingComponents, &TDesignRules::CheckMissingComponents },
    { Dlg::SetupDrc::ExtraPinsUnNamed, &TDesignRules::CheckExtraUnnamedPins },
    { Dlg::SetupDrc::MissingPins, &TDesignRules::CheckMissingPins },
    { Dlg::SetupDrc::ExtraPinsNamed, &TDesignRules::CheckExtraPins },
    { Dlg::SetupDrc::BrokenNets, &TDesignRules::CheckSplitNets },
    { Dlg::SetupDrc::ClearanceViolations, &TDesignRules::CheckClearances },
    { Dlg::SetupDrc::ExtraNets, &TDesignRules::CheckExtraNets },
    { Dlg::SetupDrc::ExtraComponents, &TDesignRules::CheckExtraComponents },
    { Dlg::SetupDrc::ComponentPatterns, &TDesignRules::CheckPatterns },
    { Dlg::SetupDrc::ComponentClearances, &TDesignRules::CheckComponentClearances },
    { Dlg::SetupDrc::BrokenNetDetails, &TDesignRules::SplitNetDetails },
    { Dlg::SetupDrc::ComponentValues, &TDesignRules::CheckValues },
} };

// ---- Directories

struct TDirectoryField {
    int Id;
    std::string TSessionSettings::*Field;
};
constexpr std::array<TDirectoryField, 4> DirectoryFields = { {
    { Dlg::SetupDirectories::PCBFiles, &TSessionSettings::PcbDirectory },
    { Dlg::SetupDirectories::LibraryFiles, &TSessionSettings::LibraryDirectory },
    { Dlg::SetupDirectories::NetlistFiles, &TSessionSettings::NetlistDirectory },
    { Dlg::SetupDirectories::ReportFiles, &TSessionSettings::ReportDirectory },
} };

// N counts from 1 and must be 1 to 3, because it indexes the fallback list as N - 1. With N = 2
// and no font name the result is "Sans Serif".
std::string FontNameOrDefault(int N)
{
    static const char* const Fallback[] = { "Default", "Sans Serif", "Serif" };
    std::string Name = GetFontName(N);
    return Name.empty() ? Fallback[N - 1] : Name;
}

// Builds a new dialog on each run, so the controls are filled from the current settings every
// time. TDialog must be constructible from a parent window alone.
template <class TDialog>
void RunDialogOverFrame()
{
    RunModalDialog(new TDialog(MainFrame));
}

} // namespace

// ---- Clearances

TClearancesDialog::TClearancesDialog(Window* Parent)
    : TBaseDialog(Parent, "SETUP_DESIGN_RULES")
{
}

void TClearancesDialog::SetupWindow()
{
    TBaseDialog::SetupWindow();
    const TDesignRules* Rules = GetDesignRules();
    for (const auto& F : ClearanceFields)
        ShowLength(Handle(), F.Id, Rules->*F.Field);
}

// The edits go straight into the design rules, field by field. The check is offered last, so a
// check that is accepted finds the new clearances already stored.
void TClearancesDialog::Ok(Message& Msg)
{
    TDesignRules* Rules = GetDesignRules();
    for (const auto& F : ClearanceFields)
        GetEditLength(Handle(), F.Id, Rules->*F.Field);
    TBaseDialog::Ok(Msg);
    OfferClearanceCheck();
}

// ---- Preferences

TPreferencesDialog::TPreferencesDialog(Window* Parent)
    : TBaseDialog(Parent, "SETUP_OPTIONS")
{
}

void TPreferencesDialog::SetupWindow()
{
    TBaseDialog::SetupWindow();
    HWindow D = Handle();
    const TSessionSettings& S = *SessionSettings;
    for (const auto& C : PreferenceChecks)
        ShowCheck(D, C.Id, S.*C.Field);
    ShowCheck(D, Dlg::SetupOptions::OnlineDRC, S.OnlineDrc);
    ShowCheck(D, Dlg::SetupOptions::Active, IsEcoLogging());
    // The global says what to skip while the box says what to select, so the value is inverted
    // here and inverted again in Ok.
    SetParamCheck(D, Dlg::SetupOptions::SelectHidden, !SkipHiddenPrimitives);
    // Extending the selection means not deselecting first, so the box is checked when the stored
    // flag is 0.
    SetParamCheck(D, Dlg::SetupOptions::ExtendSelection, S.DeselectBeforeSelecting == 0);
    // The items must stay in this order, because the item index itself is stored as
    // DragTracksMode: 0, 1 or 2.
    for (const char* Item : { "None", "Enclosed Tracks", "Connected Tracks" })
        AddDlgItemString(D, Dlg::SetupOptions::ComponentDrag, Item);
    // A stored mode above 2 shows as the last item; accepting the dialog then stores 2.
    SelectComboItem(D, Dlg::SetupOptions::ComponentDrag, std::min<int>(S.DragTracksMode, 2));
    // The order must match CursorShapeOfItem, which turns the item index into a shape: "Small 45
    // Degree" is item 1 and therefore shape 3.
    for (const char* Item : { "Small Cross", "Small 45 Degree", "Large Cross" })
        AddDlgItemString(D, Dlg::SetupOptions::Cursor, Item);
    SelectComboItem(D, Dlg::SetupOptions::Cursor, CursorItemOfShape(GetBoardCursorShape()));
    SetEditInteger(D, Dlg::SetupOptions::AutoBackupTime, S.AutoBackupMinutes);
    SetEditInteger(D, Dlg::SetupOptions::AutoBackupFiles, S.AutoBackupFiles);
    SetRealValue(D, Dlg::SetupOptions::RotationStep, S.RotationStep);
    ShowText(D, Dlg::SetupOptions::FileName, GetEcoFileName());
    ShowText(D, Dlg::SetupOptions::CSVFormatFiles, S.CsvEditorName);
    ShowText(D, Dlg::SetupOptions::KestraFormatFiles, S.TextReportEditorName);
}

void TPreferencesDialog::Ok(Message& Msg)
{
    HWindow D = Handle();
    TSessionSettings& S = *SessionSettings;
    // Taken before the loop below overwrites the setting in place; afterwards there would be
    // nothing left to compare when deciding on a redraw.
    std::uint8_t OldDotGrid = S.DotGrid;
    bool OldErrorsShown = IsLayerVisible(DrcErrorSlot);
    for (const auto& C : PreferenceChecks)
        ReadCheck(D, C.Id, S.*C.Field);
    // Online checking is read outside the table because its old value is needed to notice the
    // change from off to on.
    std::uint8_t WasOnline = S.OnlineDrc;
    ReadCheck(D, Dlg::SetupOptions::OnlineDRC, S.OnlineDrc);
    // The error layer is shown only at the moment checking is switched on. If it was already on
    // and the designer has hidden that layer, it stays hidden.
    if (S.OnlineDrc && !WasOnline)
        SetLayerVisible(DrcErrorSlot, true);
    SetEcoLogging(IsDlgButtonChecked(D, Dlg::SetupOptions::Active) == BST_CHECKED);
    SkipHiddenPrimitives = IsDlgButtonChecked(D, Dlg::SetupOptions::SelectHidden) != BST_CHECKED;
    S.DeselectBeforeSelecting = IsDlgButtonChecked(D, Dlg::SetupOptions::ExtendSelection) == BST_CHECKED ? 0 : 1;
    // With no selection this is -1, and the stored mode is kept.
    int Drag = SelectedComboItem(D, Dlg::SetupOptions::ComponentDrag);
    if (Drag >= 0 && Drag <= 2)
        S.DragTracksMode = static_cast<std::uint8_t>(Drag);
    int Cursor = SelectedComboItem(D, Dlg::SetupOptions::Cursor);
    if (Cursor >= 0 && Cursor <= 2)
        SetBoardCursorShape(CursorShapeOfItem[static_cast<std::size_t>(Cursor)]);
    GetEditInteger(D, Dlg::SetupOptions::AutoBackupTime, S.AutoBackupMinutes);
    GetEditInteger(D, Dlg::SetupOptions::AutoBackupFiles, S.AutoBackupFiles);
    // Capped after reading, so a larger count is quietly lowered instead of being refused.
    S.AutoBackupFiles = std::min<std::int16_t>(S.AutoBackupFiles, MostBackupFiles);
    GetRealValue(D, Dlg::SetupOptions::RotationStep, S.RotationStep);
    // The name goes through a local because it is stored by a function, not in a settings field.
    std::string EcoName;
    ReadPathText(D, Dlg::SetupOptions::FileName, EcoName);
    SetEcoFileName(EcoName);
    ReadPathText(D, Dlg::SetupOptions::CSVFormatFiles, S.CsvEditorName);
    ReadPathText(D, Dlg::SetupOptions::KestraFormatFiles, S.TextReportEditorName);
    TBaseDialog::Ok(Msg);
    // The layer is compared as well as the grid style, which catches the case where switching on
    // online checking has just made the errors visible. Changes to other preferences alone post no
    // redraw.
    if (S.DotGrid != OldDotGrid || IsLayerVisible(DrcErrorSlot) != OldErrorsShown)
        PostCommand(RedrawCommand);
}

// ---- Display options

TDisplayDialog::TDisplayDialog(Window* Parent)
    : TBaseDialog(Parent, "SETUP_DISPLAY")
{
    // The three buttons share one handler, which works out the mode from the id of the button
    // clicked.
    for (int I = 0; I < 3; ++I)
        BindCommand(AllGroupFirst + I, &TDisplayDialog::AllClicked);
}

void TDisplayDialog::SetupWindow()
{
    TBaseDialog::SetupWindow();
    HWindow D = Handle();
    const TSessionSettings& S = *SessionSettings;
    // A stored mode above 2 is shown as hidden, which keeps the id inside the group of three.
    for (const auto& G : DisplayGroups)
        CheckRadioButton(D, G.FirstId, G.FirstId + 2, G.FirstId + std::min<int>(S.*G.Field, 2));
    // These buttons start clear because the groups may differ. Ok never reads them; it looks at
    // the groups themselves.
    for (int I = 0; I < 3; ++I)
        CheckDlgButton(D, AllGroupFirst + I, BST_UNCHECKED);
    ShowLength(D, Dlg::SetupDisplay::Tracks, S.DraftTrackThreshold);
    SetEditInteger(D, Dlg::SetupDisplay::Text, S.TextAsRectangleThreshold);
    ShowCheck(D, Dlg::SetupDisplay::ShowNets, S.ShowPadNets);
    ShowCheck(D, Dlg::SetupDisplay::ShowNumbers, S.ShowPadNames);
}

void TDisplayDialog::AllClicked(Message& Msg)
{
    // The high word of wparam is the notification code. Other notifications from the buttons, such
    // as focus changes, must not alter the groups.
    if (HiWord(Msg.wparam) != BN_CLICKED)
        return;
    // The low word is the control id, so AllGroupFirst + 2 gives 2 and checks the third button,
    // Hidden, in each group. The settings themselves do not change until Ok.
    int Mode = LoWord(Msg.wparam) - AllGroupFirst;
    for (const auto& G : DisplayGroups)
        CheckRadioButton(Handle(), G.FirstId, G.FirstId + 2, G.FirstId + Mode);
}

void TDisplayDialog::Ok(Message& Msg)
{
    HWindow D = Handle();
    TSessionSettings& S = *SessionSettings;
    bool Changed = false;
    for (const auto& G : DisplayGroups) {
        TDisplayMode Mode = ReadDisplayMode(D, G.FirstId);
        // The comparison must come before the assignment below, or it would never find a
        // difference. Changed stays true once any group differs.
        Changed = Changed || Mode != S.*G.Field;
        S.*G.Field = Mode;
    }
    // The remaining values are read into locals that start from the stored settings, so old and
    // new can be compared before anything is overwritten.
    TCoord Threshold = S.DraftTrackThreshold;
    GetEditLength(D, Dlg::SetupDisplay::Tracks, Threshold);
    std::int16_t TextThreshold = S.TextAsRectangleThreshold;
    GetEditInteger(D, Dlg::SetupDisplay::Text, TextThreshold);
    std::uint8_t Nets = S.ShowPadNets, Names = S.ShowPadNames;
    ReadCheck(D, Dlg::SetupDisplay::ShowNets, Nets);
    ReadCheck(D, Dlg::SetupDisplay::ShowNumbers, Names);
    Changed = Changed || Threshold != S.DraftTrackThreshold || TextThreshold != S.TextAsRectangleThreshold
        || Nets != S.ShowPadNets || Names != S.ShowPadNames;
    S.DraftTrackThreshold = Threshold;
    S.TextAsRectangleThreshold = TextThreshold;
    S.ShowPadNets = Nets;
    S.ShowPadNames = Names;
    TBaseDialog::Ok(Msg);
    // Accepting the dialog without a change posts no redraw.
    if (Changed)
        PostCommand(RedrawCommand);
}

// ---- Board information

std::string RoutedConnectionsText(std::int32_t Routed, std::int32_t All)
{
    // Multiplying by 100.0 first keeps the arithmetic in floating point: 3 routed of 8 gives 37.5,
    // where integer division would give 0. The test on both counts yields 0 for a board without
    // connections and avoids dividing by zero.
    double Share = Routed > 0 && All > 0 ? 100.0 * Routed / All : 0.0;
    return std::to_string(Routed) + "/" + std::to_string(All) + " (" + FormatFixed(Share, 5, 2) + "%)";
}

TBoardInfoDialog::TBoardInfoDialog(Window* Parent)
    : TBaseDialog(Parent, "INFO_BOARD")
{
}

void TBoardInfoDialog::SetupWindow()
{
    TBaseDialog::SetupWindow();
    HWindow D = Handle();
    BeginBusyCursor();
    // Both recalculations must run before the values below are fetched, or the dialog would show
    // the extents and counts of an earlier state of the board.
    UpdateBoardExtents();
    CountPrimitives();
    TCoord X1 = GetBoardExtentX1(), Y1 = GetBoardExtentY1();
    TCoord X2 = GetBoardExtentX2(), Y2 = GetBoardExtentY2();
    SetDlgItemText(D, Dlg::InfoBoard::MinimumX, FormatCoordIn(X1, Imperial()));
    SetDlgItemText(D, Dlg::InfoBoard::MinimumY, FormatCoordIn(Y1, Imperial()));
    // The size is the distance between the extents: 1000 to 4500 shows as 3500, in the board's
    // unit.
    SetDlgItemText(D, Dlg::InfoBoard::XSize, FormatCoordIn(X2 - X1, Imperial()));
    SetDlgItemText(D, Dlg::InfoBoard::YSize, FormatCoordIn(Y2 - Y1, Imperial()));
    const TBoardStatistics& B = BoardStatistics;
    // The order is that of the dialog's controls, whose ids run on consecutively from Arcs. The
    // loop pairs them by position alone, so moving or inserting a count shifts every later one to
    // the wrong control.
    const std::int32_t Counts[] = { B.ArcCount, B.FillCount, B.PadCount, B.TrackCount, B.ComponentCount, B.HoleCount,
        B.StringCount, B.ViaCount, B.NetCount };
    int Id = Dlg::InfoBoard::Arcs;
    for (std::int32_t Count : Counts)
        SetDlgItemText(D, Id++, std::to_string(Count));
    // Set by name because this control shows a composed text and not a plain count.
    SetDlgItemText(D, Dlg::InfoBoard::Routed, RoutedConnectionsText(B.RoutedConnectionCount, B.ConnectionCount));
    SetDlgItemText(D, Dlg::InfoBoard::Violations, std::to_string(B.DrcErrorCount));
    EndBusyCursor();
}

// ---- Array placement

TArrayPlaceDialog::TArrayPlaceDialog(Window* Parent)
    : TBaseDialog(Parent, "SETUP_REPEAT")
{
}

void TArrayPlaceDialog::SetupWindow()
{
    TBaseDialog::SetupWindow();
    HWindow D = Handle();
    const TSessionSettings& S = *SessionSettings;
    SetEditInteger(D, Dlg::SetupRepeat::ItemCount, S.ArrayCount);
    SetDlgItemText(D, Dlg::SetupRepeat::TextIncrement, S.ArrayTextIncrement);
    // Each spacing is shown in its own remembered unit and not in the board's, so X and Y may
    // differ.
    SetMeasureText(D, Dlg::SetupRepeat::XSpacing, S.ArrayXSpacing, S.ArrayXSpacingImperial != 0);
    SetMeasureText(D, Dlg::SetupRepeat::YSpacing, S.ArrayYSpacing, S.ArrayYSpacingImperial != 0);
    // This control holds the angle, not a distance, despite its id; the two distances have their
    // own controls above.
    SetRealValue(D, Dlg::SetupRepeat::Spacing, S.ArrayAngle);
    ShowCheck(D, Dlg::SetupRepeat::RotateItemToMatch, S.ArrayRotateItems);
    CheckRadioButton(D, Dlg::SetupRepeat::Circular, Dlg::SetupRepeat::Linear,
        S.ArrayCircular ? Dlg::SetupRepeat::Circular : Dlg::SetupRepeat::Linear);
}

void TArrayPlaceDialog::Ok(Message& Msg)
{
    HWindow D = Handle();
    TSessionSettings& S = *SessionSettings;
    GetEditInteger(D, Dlg::SetupRepeat::ItemCount, S.ArrayCount);
    std::string Increment = GetDlgItemText(D, Dlg::SetupRepeat::TextIncrement, 19);
    // The parameter is unsigned char because toupper is undefined for negative values, which a
    // plain char can hold for letters outside ASCII.
    std::transform(Increment.begin(), Increment.end(), Increment.begin(),
        [](unsigned char C) { return static_cast<char>(std::toupper(C)); });
    // At most ten characters are kept, so "abcdefghijkl" is stored as "ABCDEFGHIJ".
    S.ArrayTextIncrement = Increment.substr(0, 10);
    // The unit goes in as the stored one and is saved again after the call, so each spacing keeps
    // the unit that belongs to its value.
    bool IsMil = S.ArrayXSpacingImperial != 0;
    GetMeasureValue(D, Dlg::SetupRepeat::XSpacing, S.ArrayXSpacing, IsMil);
    S.ArrayXSpacingImperial = IsMil;
    // Loaded again from the Y setting, so the unit left by the X field does not carry over.
    IsMil = S.ArrayYSpacingImperial != 0;
    GetMeasureValue(D, Dlg::SetupRepeat::YSpacing, S.ArrayYSpacing, IsMil);
    S.ArrayYSpacingImperial = IsMil;
    GetRealValue(D, Dlg::SetupRepeat::Spacing, S.ArrayAngle);
    ReadCheck(D, Dlg::SetupRepeat::RotateItemToMatch, S.ArrayRotateItems);
    S.ArrayCircular = IsDlgButtonChecked(D, Dlg::SetupRepeat::Circular) == BST_CHECKED ? 1 : 0;
    TBaseDialog::Ok(Msg);
    // Placement follows every acceptance, changed or not, and is posted last because it depends on
    // the values just stored.
    PostCommand(PlaceArrayCommand);
}

// ---- Directories

TDirectoriesDialog::TDirectoriesDialog(Window* Parent)
    : TBaseDialog(Parent, "SETUP_DIRECTORIES")
{
}

void TDirectoriesDialog::SetupWindow()
{
    TBaseDialog::SetupWindow();
    for (const auto& F : DirectoryFields) {
        // The limit is set before the text and equals the length that ReadPathText asks for, so a
        // path that can be typed can also be read back.
        LimitDlgItemText(Handle(), F.Id, PathTextLength);
        ShowText(Handle(), F.Id, SessionSettings->*F.Field);
    }
}

void TDirectoriesDialog::Ok(Message& Msg)
{
    for (const auto& F : DirectoryFields)
        ReadPathText(Handle(), F.Id, SessionSettings->*F.Field);
    TBaseDialog::Ok(Msg);
}

// ---- Rule-check options

TDrcSetupDialog::TDrcSetupDialog(Window* Parent)
    : TBaseDialog(Parent, "SETUP_DRC")
{
}

void TDrcSetupDialog::SetupWindow()
{
    TBaseDialog::SetupWindow();
    const TDesignRules* Rules = GetDesignRules();
    for (const auto& S : DrcSwitches)
        ShowCheck(Handle(), S.Id, Rules->*S.Field);
}

void TDrcSetupDialog::Ok(Message& Msg)
{
    TDesignRules* Rules = GetDesignRules();
    for (const auto& S : DrcSwitches)
        ReadCheck(Handle(), S.Id, Rules->*S.Field);
    TBaseDialog::Ok(Msg);
    // The check is posted after the switches are stored, so accepting these options also starts a
    // run that uses them.
    PostCommand(RunDrcCommand);
}

// ---- Component text defaults

TCompTextDialog::TCompTextDialog(Window* Parent)
    : TBaseDialog(Parent, "SETUP_COMP_TEXT")
{
}

void TCompTextDialog::SetupWindow()
{
    TBaseDialog::SetupWindow();
    HWindow D = Handle();
    const TComponentTextDefaults& T = CompTextTransfer;
    // A value outside 0 to 2 leaves the group with no button checked. Ok then finds -1 and keeps
    // the value, so opening and accepting the dialog does not change it.
    if (T.HorizontalAlignment >= 0 && T.HorizontalAlignment <= 2)
        CheckRadioButton(D, Dlg::SetupCompText::Centered, Dlg::SetupCompText::Right,
            Dlg::SetupCompText::Centered + T.HorizontalAlignment);
    if (T.VerticalAlignment >= 0 && T.VerticalAlignment <= 2)
        CheckRadioButton(D, Dlg::SetupCompText::VerticalCentered, Dlg::SetupCompText::Bottom,
            Dlg::SetupCompText::VerticalCentered + T.VerticalAlignment);
    ShowLength(D, Dlg::SetupCompText::Height, T.TextHeight);
    // Fonts count from 1 and combo items from 0, so the items are added in font order and font 2
    // becomes item 1.
    for (int N = 1; N <= 3; ++N)
        AddDlgItemString(D, Dlg::SetupCompText::Font, FontNameOrDefault(N));
    // An unknown font number leaves the combo without a selection, and Ok then keeps that number.
    if (T.TextFont >= 1 && T.TextFont <= 3)
        SelectComboItem(D, Dlg::SetupCompText::Font, T.TextFont - 1);
    ShowCheck(D, Dlg::SetupCompText::ShowTextOnPCB, T.TextShown);
    CheckRadioButton(D, Dlg::SetupCompText::Copper, Dlg::SetupCompText::SilkscreenOverlay,
        T.TextOnCopper ? Dlg::SetupCompText::Copper : Dlg::SetupCompText::SilkscreenOverlay);
    CheckRadioButton(D, Dlg::SetupCompText::Horizontal, Dlg::SetupCompText::Vertical,
        T.TextVertical ? Dlg::SetupCompText::Vertical : Dlg::SetupCompText::Horizontal);
}

void TCompTextDialog::Ok(Message& Msg)
{
    HWindow D = Handle();
    TComponentTextDefaults& T = CompTextTransfer;
    // A group with no button checked keeps its value.
    if (int H = CheckedOfThree(D, Dlg::SetupCompText::Centered); H >= 0)
        T.HorizontalAlignment = H;
    if (int V = CheckedOfThree(D, Dlg::SetupCompText::VerticalCentered); V >= 0)
        T.VerticalAlignment = V;
    GetEditLength(D, Dlg::SetupCompText::Height, T.TextHeight);
    // Turns the item index back into a font number: item 0 is font 1 and item 2 is font 3.
    if (int Font = SelectedComboItem(D, Dlg::SetupCompText::Font); Font >= 0 && Font <= 2)
        T.TextFont = static_cast<std::int16_t>(Font + 1);
    ReadCheck(D, Dlg::SetupCompText::ShowTextOnPCB, T.TextShown);
    // Only the Copper button is looked at; any other state of the group means the silkscreen
    // overlay.
    T.TextOnCopper = IsDlgButtonChecked(D, Dlg::SetupCompText::Copper) == BST_CHECKED ? 1 : 0;
    T.TextVertical = IsDlgButtonChecked(D, Dlg::SetupCompText::Vertical) == BST_CHECKED ? 1 : 0;
    TBaseDialog::Ok(Msg);
}

namespace {

// Copies the given defaults into the global, lets the dialog edit that copy, and copies it back
// once the modal run has returned. Since there is a single transfer copy, two of these edits must
// not overlap.
void EditTextDefaults(TComponentTextDefaults& Defaults)
{
    CompTextTransfer = Defaults;
    RunModalDialog(new TCompTextDialog(MainFrame));
    // Cancel leaves the transfer copy as it was filled, so copying back keeps the defaults.
    Defaults = CompTextTransfer;
}

} // namespace

void EditCommentDefaults()
{
    EditTextDefaults(SessionSettings->CommentDefaults);
}

void EditDesignatorDefaults()
{
    EditTextDefaults(SessionSettings->DesignatorDefaults);
}

// Connects the menu commands to the dialogs. The handlers ignore the frame they are given and use
// the global MainFrame, which is read when the command runs and not at registration. The two text
// commands go through their own functions because the transfer copy has to be filled before that
// dialog opens.
void RegisterSetupDialogCommands()
{
    SetCommandHandler(Cmd::EditPlaceArray, [](TMainFrame*) { RunDialogOverFrame<TArrayPlaceDialog>(); });
    SetCommandHandler(Cmd::SetTheDirectories, [](TMainFrame*) { RunDialogOverFrame<TDirectoriesDialog>(); });
    SetCommandHandler(Cmd::NetlistClearances, [](TMainFrame*) { RunDialogOverFrame<TClearancesDialog>(); });
    SetCommandHandler(Cmd::NetlistDesignRuleCheck, [](TMainFrame*) { RunDialogOverFrame<TDrcSetupDialog>(); });
    SetCommandHandler(Cmd::OptionsPreferences, [](TMainFrame*) { RunDialogOverFrame<TPreferencesDialog>(); });
    SetCommandHandler(Cmd::OptionsDisplay, [](TMainFrame*) { RunDialogOverFrame<TDisplayDialog>(); });
    SetCommandHandler(Cmd::InfoBoardStatus, [](TMainFrame*) { RunDialogOverFrame<TBoardInfoDialog>(); });
    SetCommandHandler(Cmd::OptionsLayers, [](TMainFrame*) { RunLayersDialog(); });
    SetCommandHandler(Cmd::CurrentComponentTextComments, [](TMainFrame*) { EditCommentDefaults(); });
    SetCommandHandler(Cmd::CurrentComponentTextDesignators, [](TMainFrame*) { EditDesignatorDefaults(); });
}
