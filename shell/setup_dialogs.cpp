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

TComponentTextDefaults CompTextTransfer;

namespace {

constexpr int RedrawCommand = 547;
constexpr int ClearanceCheckCommand = 66;
constexpr int RunDrcCommand = 203;
constexpr int PlaceArrayCommand = 262;
constexpr int MostBackupFiles = 10;
// Paths and program names are kept whole: a cut path names another file.
constexpr int PathTextLength = 4096;

bool Imperial()
{
    return IsBoardImperialUnits();
}

void ShowCheck(HWindow D, int Id, std::uint8_t Flag)
{
    SetParamCheck(D, Id, Flag != 0);
}

void ReadCheck(HWindow D, int Id, std::uint8_t& Flag)
{
    Flag = IsDlgButtonChecked(D, Id) == BST_CHECKED ? 1 : 0;
}

void ShowLength(HWindow D, int Id, TCoord Value)
{
    SetEditLength(D, Id, Value, Imperial());
}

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

int SelectedComboItem(HWindow D, int Id)
{
    return static_cast<int>(SendDlgItemMessage(D, Id, CB_GETCURSEL));
}

// The first of three radio buttons that is checked, as 0..2; -1 when none is.
int CheckedOfThree(HWindow D, int First)
{
    for (int I = 0; I < 3; ++I)
        if (IsDlgButtonChecked(D, First + I) == BST_CHECKED)
            return I;
    return -1;
}

// ---- Clearances

struct TClearanceField {
    int Id;
    TCoord TDesignRules::*Field;
};
constexpr std::array<TClearanceField, 6> ClearanceFields = { {
    { 101, &TDesignRules::ArcClearance },
    { 102, &TDesignRules::FillClearance },
    { 103, &TDesignRules::PadClearance },
    { 104, &TDesignRules::TextClearance },
    { 105, &TDesignRules::TrackClearance },
    { 106, &TDesignRules::ViaClearance },
} };

// With online checking on, the designer may have the whole board checked against the new clearances.
void OfferClearanceCheck()
{
    if (SessionSettings->OnlineDrc && AskClearanceCheck())
        PostCommand(ClearanceCheckCommand);
}

// ---- Preferences

struct TPreferenceCheck {
    int Id;
    std::uint8_t TSessionSettings::*Field;
};
constexpr std::array<TPreferenceCheck, 19> PreferenceChecks = { {
    { 107, &TSessionSettings::AutoPan },
    { 108, &TSessionSettings::AutoVia },
    { 109, &TSessionSettings::QuestionDelete },
    { 112, &TSessionSettings::SnapToCentre },
    { 114, &TSessionSettings::LockCursor },
    { 115, &TSessionSettings::QuestionDrag },
    { 116, &TSessionSettings::DotGrid },
    { 117, &TSessionSettings::SaveDefaults },
    { 119, &TSessionSettings::CleanRedraw },
    { 120, &TSessionSettings::DynamicReconnect },
    { 121, &TSessionSettings::LoopRemoval },
    { 123, &TSessionSettings::QuestionGlobalChange },
    { 124, &TSessionSettings::TabPopsDialog },
    { 125, &TSessionSettings::DuplicateDesignatorsAllowed },
    { 126, &TSessionSettings::RedrawCurrentLayerOnToggle },
    { 127, &TSessionSettings::MultiLayerInCurrentColor },
    { 130, &TSessionSettings::NearestComponent },
    { 131, &TSessionSettings::DisplaySpecialStrings },
    { 133, &TSessionSettings::RemoveDuplicatesOnOutput },
} };

// Combo items of the board cursor in order, as cursor shapes.
constexpr std::array<std::uint8_t, 3> CursorShapeOfItem = { 1, 3, 2 };

int CursorItemOfShape(std::uint8_t Shape)
{
    for (int I = 0; I < 3; ++I)
        if (CursorShapeOfItem[static_cast<std::size_t>(I)] == Shape)
            return I;
    return 2;
}

// ---- Display options

struct TDisplayGroup {
    int FirstId;
    TDisplayMode TSessionSettings::*Field;
};
constexpr std::array<TDisplayGroup, 7> DisplayGroups = { {
    { 101, &TSessionSettings::ArcDisplayMode },
    { 201, &TSessionSettings::FillDisplayMode },
    { 301, &TSessionSettings::PadDisplayMode },
    { 401, &TSessionSettings::StringDisplayMode },
    { 1501, &TSessionSettings::TrackDisplayMode },
    { 601, &TSessionSettings::ViaDisplayMode },
    { 1601, &TSessionSettings::PolygonDisplayMode },
} };
constexpr int AllGroupFirst = 801;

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
constexpr std::array<TDrcSwitch, 14> DrcSwitches = { {
    { 301, &TDesignRules::GenerateReportFile },
    { 302, &TDesignRules::GenerateMarkers },
    { 101, &TDesignRules::CheckMissingComponents },
    { 104, &TDesignRules::CheckExtraUnnamedPins },
    { 102, &TDesignRules::CheckMissingPins },
    { 103, &TDesignRules::CheckExtraPins },
    { 107, &TDesignRules::CheckSplitNets },
    { 108, &TDesignRules::CheckClearances },
    { 105, &TDesignRules::CheckExtraNets },
    { 106, &TDesignRules::CheckExtraComponents },
    { 109, &TDesignRules::CheckPatterns },
    { 111, &TDesignRules::CheckComponentClearances },
    { 112, &TDesignRules::SplitNetDetails },
    { 110, &TDesignRules::CheckValues },
} };

// ---- Directories

struct TDirectoryField {
    int Id;
    std::string TSessionSettings::*Field;
};
constexpr std::array<TDirectoryField, 4> DirectoryFields = { {
    { 101, &TSessionSettings::PcbDirectory },
    { 102, &TSessionSettings::LibraryDirectory },
    { 103, &TSessionSettings::NetlistDirectory },
    { 104, &TSessionSettings::ReportDirectory },
} };

std::string FontNameOrDefault(int N)
{
    static const char* const Fallback[] = { "Default", "Sans Serif", "Serif" };
    std::string Name = GetFontName(N);
    return Name.empty() ? Fallback[N - 1] : Name;
}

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
    ShowCheck(D, 110, S.OnlineDrc);
    ShowCheck(D, 118, IsEcoLogging());
    SetParamCheck(D, 122, !SkipHiddenPrimitives);
    SetParamCheck(D, 129, S.DeselectBeforeSelecting == 0);
    for (const char* Item : { "None", "Enclosed Tracks", "Connected Tracks" })
        AddDlgItemString(D, 128, Item);
    SelectComboItem(D, 128, std::min<int>(S.DragTracksMode, 2));
    for (const char* Item : { "Small Cross", "Small 45 Degree", "Large Cross" })
        AddDlgItemString(D, 132, Item);
    SelectComboItem(D, 132, CursorItemOfShape(GetBoardCursorShape()));
    SetEditInteger(D, 201, S.AutoBackupMinutes);
    SetEditInteger(D, 202, S.AutoBackupFiles);
    SetRealValue(D, 203, S.RotationStep);
    ShowText(D, 204, GetEcoFileName());
    ShowText(D, 205, S.CsvEditorName);
    ShowText(D, 206, S.TextReportEditorName);
}

void TPreferencesDialog::Ok(Message& Msg)
{
    HWindow D = Handle();
    TSessionSettings& S = *SessionSettings;
    std::uint8_t OldDotGrid = S.DotGrid;
    bool OldErrorsShown = IsLayerVisible(DrcErrorSlot);
    for (const auto& C : PreferenceChecks)
        ReadCheck(D, C.Id, S.*C.Field);
    std::uint8_t WasOnline = S.OnlineDrc;
    ReadCheck(D, 110, S.OnlineDrc);
    if (S.OnlineDrc && !WasOnline)
        SetLayerVisible(DrcErrorSlot, true);
    SetEcoLogging(IsDlgButtonChecked(D, 118) == BST_CHECKED);
    SkipHiddenPrimitives = IsDlgButtonChecked(D, 122) != BST_CHECKED;
    S.DeselectBeforeSelecting = IsDlgButtonChecked(D, 129) == BST_CHECKED ? 0 : 1;
    int Drag = SelectedComboItem(D, 128);
    if (Drag >= 0 && Drag <= 2)
        S.DragTracksMode = static_cast<std::uint8_t>(Drag);
    int Cursor = SelectedComboItem(D, 132);
    if (Cursor >= 0 && Cursor <= 2)
        SetBoardCursorShape(CursorShapeOfItem[static_cast<std::size_t>(Cursor)]);
    GetEditInteger(D, 201, S.AutoBackupMinutes);
    GetEditInteger(D, 202, S.AutoBackupFiles);
    S.AutoBackupFiles = std::min<std::int16_t>(S.AutoBackupFiles, MostBackupFiles);
    GetRealValue(D, 203, S.RotationStep);
    std::string EcoName;
    ReadPathText(D, 204, EcoName);
    SetEcoFileName(EcoName);
    ReadPathText(D, 205, S.CsvEditorName);
    ReadPathText(D, 206, S.TextReportEditorName);
    TBaseDialog::Ok(Msg);
    if (S.DotGrid != OldDotGrid || IsLayerVisible(DrcErrorSlot) != OldErrorsShown)
        PostCommand(RedrawCommand);
}

// ---- Display options

TDisplayDialog::TDisplayDialog(Window* Parent)
    : TBaseDialog(Parent, "SETUP_DISPLAY")
{
    for (int I = 0; I < 3; ++I)
        BindCommand(AllGroupFirst + I, &TDisplayDialog::AllClicked);
}

void TDisplayDialog::SetupWindow()
{
    TBaseDialog::SetupWindow();
    HWindow D = Handle();
    const TSessionSettings& S = *SessionSettings;
    for (const auto& G : DisplayGroups)
        CheckRadioButton(D, G.FirstId, G.FirstId + 2, G.FirstId + std::min<int>(S.*G.Field, 2));
    for (int I = 0; I < 3; ++I)
        CheckDlgButton(D, AllGroupFirst + I, BST_UNCHECKED);
    ShowLength(D, 222, S.DraftTrackThreshold);
    SetEditInteger(D, 223, S.TextAsRectangleThreshold);
    ShowCheck(D, 701, S.ShowPadNets);
    ShowCheck(D, 702, S.ShowPadNames);
}

void TDisplayDialog::AllClicked(Message& Msg)
{
    if (HiWord(Msg.wparam) != BN_CLICKED)
        return;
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
        Changed = Changed || Mode != S.*G.Field;
        S.*G.Field = Mode;
    }
    TCoord Threshold = S.DraftTrackThreshold;
    GetEditLength(D, 222, Threshold);
    std::int16_t TextThreshold = S.TextAsRectangleThreshold;
    GetEditInteger(D, 223, TextThreshold);
    std::uint8_t Nets = S.ShowPadNets, Names = S.ShowPadNames;
    ReadCheck(D, 701, Nets);
    ReadCheck(D, 702, Names);
    Changed = Changed || Threshold != S.DraftTrackThreshold || TextThreshold != S.TextAsRectangleThreshold
        || Nets != S.ShowPadNets || Names != S.ShowPadNames;
    S.DraftTrackThreshold = Threshold;
    S.TextAsRectangleThreshold = TextThreshold;
    S.ShowPadNets = Nets;
    S.ShowPadNames = Names;
    TBaseDialog::Ok(Msg);
    if (Changed)
        PostCommand(RedrawCommand);
}

// ---- Board information

std::string RoutedConnectionsText(std::int32_t Routed, std::int32_t All)
{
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
    UpdateBoardExtents();
    CountPrimitives();
    TCoord X1 = GetBoardExtentX1(), Y1 = GetBoardExtentY1();
    TCoord X2 = GetBoardExtentX2(), Y2 = GetBoardExtentY2();
    SetDlgItemText(D, 101, FormatCoordIn(X1, Imperial()));
    SetDlgItemText(D, 102, FormatCoordIn(Y1, Imperial()));
    SetDlgItemText(D, 103, FormatCoordIn(X2 - X1, Imperial()));
    SetDlgItemText(D, 104, FormatCoordIn(Y2 - Y1, Imperial()));
    const TBoardStatistics& B = BoardStatistics;
    const std::int32_t Counts[] = { B.ArcCount, B.FillCount, B.PadCount, B.TrackCount, B.ComponentCount, B.HoleCount,
        B.StringCount, B.ViaCount, B.NetCount };
    int Id = 105;
    for (std::int32_t Count : Counts)
        SetDlgItemText(D, Id++, std::to_string(Count));
    SetDlgItemText(D, 114, RoutedConnectionsText(B.RoutedConnectionCount, B.ConnectionCount));
    SetDlgItemText(D, 115, std::to_string(B.DrcErrorCount));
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
    SetEditInteger(D, 101, S.ArrayCount);
    SetDlgItemText(D, 102, S.ArrayTextIncrement);
    SetMeasureText(D, 103, S.ArrayXSpacing, S.ArrayXSpacingImperial != 0);
    SetMeasureText(D, 104, S.ArrayYSpacing, S.ArrayYSpacingImperial != 0);
    SetRealValue(D, 108, S.ArrayAngle);
    ShowCheck(D, 112, S.ArrayRotateItems);
    CheckRadioButton(D, 109, 110, S.ArrayCircular ? 109 : 110);
}

void TArrayPlaceDialog::Ok(Message& Msg)
{
    HWindow D = Handle();
    TSessionSettings& S = *SessionSettings;
    GetEditInteger(D, 101, S.ArrayCount);
    std::string Increment = GetDlgItemText(D, 102, 19);
    std::transform(Increment.begin(), Increment.end(), Increment.begin(),
        [](unsigned char C) { return static_cast<char>(std::toupper(C)); });
    S.ArrayTextIncrement = Increment.substr(0, 10);
    bool IsMil = S.ArrayXSpacingImperial != 0;
    GetMeasureValue(D, 103, S.ArrayXSpacing, IsMil);
    S.ArrayXSpacingImperial = IsMil;
    IsMil = S.ArrayYSpacingImperial != 0;
    GetMeasureValue(D, 104, S.ArrayYSpacing, IsMil);
    S.ArrayYSpacingImperial = IsMil;
    GetRealValue(D, 108, S.ArrayAngle);
    ReadCheck(D, 112, S.ArrayRotateItems);
    S.ArrayCircular = IsDlgButtonChecked(D, 109) == BST_CHECKED ? 1 : 0;
    TBaseDialog::Ok(Msg);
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
    if (T.HorizontalAlignment >= 0 && T.HorizontalAlignment <= 2)
        CheckRadioButton(D, 121, 123, 121 + T.HorizontalAlignment);
    if (T.VerticalAlignment >= 0 && T.VerticalAlignment <= 2)
        CheckRadioButton(D, 131, 133, 131 + T.VerticalAlignment);
    ShowLength(D, 151, T.TextHeight);
    for (int N = 1; N <= 3; ++N)
        AddDlgItemString(D, 161, FontNameOrDefault(N));
    if (T.TextFont >= 1 && T.TextFont <= 3)
        SelectComboItem(D, 161, T.TextFont - 1);
    ShowCheck(D, 141, T.TextShown);
    CheckRadioButton(D, 101, 102, T.TextOnCopper ? 101 : 102);
    CheckRadioButton(D, 111, 112, T.TextVertical ? 112 : 111);
}

void TCompTextDialog::Ok(Message& Msg)
{
    HWindow D = Handle();
    TComponentTextDefaults& T = CompTextTransfer;
    // A group with no button checked keeps its value.
    if (int H = CheckedOfThree(D, 121); H >= 0)
        T.HorizontalAlignment = H;
    if (int V = CheckedOfThree(D, 131); V >= 0)
        T.VerticalAlignment = V;
    GetEditLength(D, 151, T.TextHeight);
    if (int Font = SelectedComboItem(D, 161); Font >= 0 && Font <= 2)
        T.TextFont = static_cast<std::int16_t>(Font + 1);
    ReadCheck(D, 141, T.TextShown);
    T.TextOnCopper = IsDlgButtonChecked(D, 101) == BST_CHECKED ? 1 : 0;
    T.TextVertical = IsDlgButtonChecked(D, 112) == BST_CHECKED ? 1 : 0;
    TBaseDialog::Ok(Msg);
}

namespace {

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

void RegisterSetupDialogCommands()
{
    SetCommandHandler(505, [](TMainFrame*) { RunDialogOverFrame<TArrayPlaceDialog>(); });
    SetCommandHandler(495, [](TMainFrame*) { RunDialogOverFrame<TDirectoriesDialog>(); });
    SetCommandHandler(494, [](TMainFrame*) { RunDialogOverFrame<TClearancesDialog>(); });
    SetCommandHandler(491, [](TMainFrame*) { RunDialogOverFrame<TDrcSetupDialog>(); });
    SetCommandHandler(498, [](TMainFrame*) { RunDialogOverFrame<TPreferencesDialog>(); });
    SetCommandHandler(496, [](TMainFrame*) { RunDialogOverFrame<TDisplayDialog>(); });
    SetCommandHandler(141, [](TMainFrame*) { RunDialogOverFrame<TBoardInfoDialog>(); });
    SetCommandHandler(497, [](TMainFrame*) { RunLayersDialog(); });
    SetCommandHandler(492, [](TMainFrame*) { EditCommentDefaults(); });
    SetCommandHandler(493, [](TMainFrame*) { EditDesignatorDefaults(); });
}
