// The Apertures dialog. Changes to the table take effect at once and stay after Cancel; only the three
// generation options wait for Close.
#include "ui/output/aperture_library_dialog.h"

#include "model/board.h"
#include "model/session_settings.h"
#include "model/settings_records.h"
#include "model/units.h"
#include "output/gerber/aperture_table.h"
#include "platform/controls.h"
#include "resources/dialog_ids.h"
#include "services/confirmations.h"
#include "services/file_helpers.h"
#include "services/number_text.h"
#include "services/services.h"
#include "services/texts.h"
#include "services/value_prompts.h"
#include "uikit/command_dispatch.h"
#include "uikit/dialog_controls.h"
#include "uikit/frame_access.h"

#include <charconv>
#include <unistd.h>

// Lets the user edit the shared aperture table through a modal dialog. Most buttons and the double
// click pass through Guarded, which runs one action and rebuilds the list when the action returns
// true; the action can set SelectAfter to pick the line selected afterwards. The list text is the
// way back from a line to the table: SelectedAperture reads the D code out of it and searches the
// table. A change to the table therefore needs a refill before the next selection is used. This
// pointer stays null until the editing commands are installed.
void (*EditApertureEntry)(TAperture& Entry) = nullptr;

namespace {

constexpr int ListId = Dlg::ApertureLibrary::Listbox101;
constexpr int NewButton = Dlg::ApertureLibrary::New, DeleteButton = Dlg::ApertureLibrary::Delete,
              RenameButton = Dlg::ApertureLibrary::Rename, LoadButton = Dlg::ApertureLibrary::LoadAPTFile,
              SaveButton = Dlg::ApertureLibrary::SaveToAPTFile;
constexpr int ClearButton = Dlg::ApertureLibrary::ClearAll, EditButton = Dlg::ApertureLibrary::Edit,
              CreateButton = Dlg::ApertureLibrary::CreateListFromPCB;
constexpr int MaxSizeEdit = Dlg::ApertureLibrary::MaximumApertureSize,
              ReliefCheck = Dlg::ApertureLibrary::GenerateReliefShapes,
              FlashCheck = Dlg::ApertureLibrary::FlashPadShapes;
constexpr int DCodePromptText = 77;
// Has to equal the number under which the gerber commands register their handler for building the
// list.
constexpr int CreateApertureListCommand = 67;

bool Checked(HWindow D, int Id)
{
    return IsDlgButtonChecked(D, Id) == BST_CHECKED;
}

// Negative display decimals are raised to 0 before they reach the formatter.
std::string Size(TCoord V)
{
    const bool Mil = IsBoardImperialUnits();
    return FormatFixedReal(Mil ? UnitsToMil(V) : UnitsToMm(V), 0, std::max(GerberDisplayDecimals(), 0));
}

// SelectedAperture parses this text, so it must go on starting with D, the digits and a space.
std::string ListLine(const TAperture& A)
{
    // Pads to at least three digits: 7 gives D007, 10 gives D010 and 1000 stays D1000.
    std::string Code = std::to_string(A.DCode);
    if (Code.size() < 3)
        Code.insert(0, 3 - Code.size(), '0');
    return "D" + Code + " " + ApertureShapeName(A.Shape) + " " + ApertureUseName(A.Use) + " X:" + Size(A.XSize)
        + " Y:" + Size(A.YSize) + " H:" + Size(A.HoleSize);
}

// A file that does not exist yet does not count as read-only, so saving under a new name goes
// ahead.
bool IsReadOnly(const std::string& Name)
{
    return FileExists(Name) && ::access(Name.c_str(), W_OK) != 0;
}

// The question "Draft Code Number" from Start until a free number or 0 (false) is given; Keep is a number
// that may stay although it is in use.
bool AskDCode(std::int16_t Start, std::int16_t Keep, std::int16_t& DCode)
{
    std::int16_t Value = Start;
    for (;;) {
        // 0 lies within the accepted range only so that it can be typed to give up; it is never
        // handed out as a code.
        if (!PromptIntegerInRange(Value, 0, LastApertureDCode, DCodePromptText) || Value == 0)
            return false;
        if (Value == Keep || !IsDCodeUnavailable(Value)) {
            DCode = Value;
            return true;
        }
        // Value keeps the refused number, so the next prompt starts from it.
        ShowDCodeUsedError();
    }
}

} // namespace

TApertureLibraryDialog::TApertureLibraryDialog(Window* Parent)
    : TBaseDialog(Parent, "APERTURE_LIBRARY")
{
    // The list box reports several events under its id; the high word of wparam tells them apart,
    // and only the double click edits.
    BindCommand(ListId, [this](Message& M) {
        if (HiWord(M.wparam) == LBN_DBLCLK)
            Guarded(&TApertureLibraryDialog::Edit);
    });
    BindCommand(NewButton, [this](Message&) { Guarded(&TApertureLibraryDialog::New); });
    BindCommand(DeleteButton, [this](Message&) { Guarded(&TApertureLibraryDialog::Delete); });
    BindCommand(RenameButton, [this](Message&) { Guarded(&TApertureLibraryDialog::Rename); });
    BindCommand(LoadButton, [this](Message&) { Guarded(&TApertureLibraryDialog::Load); });
    BindCommand(SaveButton, [this](Message&) { Guarded(&TApertureLibraryDialog::Save); });
    BindCommand(ClearButton, [this](Message&) { Guarded(&TApertureLibraryDialog::ClearAll); });
    BindCommand(EditButton, [this](Message&) { Guarded(&TApertureLibraryDialog::Edit); });
    // Not run through Guarded: CreateFromBoard has no result to answer with and refreshes the list
    // itself.
    BindCommand(CreateButton, [this](Message&) { CreateFromBoard(); });
}

void TApertureLibraryDialog::SetupWindow()
{
    TBaseDialog::SetupWindow();
    const TGerberOptions& G = *GetGerberOptions();
    LimitEditField(Handle(), MaxSizeEdit, tl_LengthEdit);
    SetEditLength(Handle(), MaxSizeEdit, G.MaxGeneratedAperture, IsBoardImperialUnits());
    SetParamCheck(Handle(), ReliefCheck, G.ReliefShapesAllowed != 0);
    SetParamCheck(Handle(), FlashCheck, G.FlashPadsOnly != 0);
    RefreshList();
    // On the first fill the list has no selection for RefreshList to keep, so the first line is
    // chosen here.
    if (ApertureCount() > 0)
        SetDlgItemCurSel(Handle(), ListId, 0);
}

// Also called by CreateFromBoard, so pressing that button stores the three options at once, even
// if the dialog is cancelled later.
void TApertureLibraryDialog::StoreOptions()
{
    TGerberOptions& G = *GetGerberOptions();
    GetEditLength(Handle(), MaxSizeEdit, G.MaxGeneratedAperture);
    G.ReliefShapesAllowed = Checked(Handle(), ReliefCheck) ? 1 : 0;
    G.FlashPadsOnly = Checked(Handle(), FlashCheck) ? 1 : 0;
}

void TApertureLibraryDialog::Ok(Message& Msg)
{
    // The controls are read before the base class handles OK, while the window is sure to exist.
    StoreOptions();
    TBaseDialog::Ok(Msg);
}

// The nested dialogs of a button run with this one disabled; the list is rebuilt afterwards when the
// action answers true.
void TApertureLibraryDialog::Guarded(bool (TApertureLibraryDialog::*Action)())
{
    EnableWindow(Handle(), false);
    // An action that leaves this at -1, as Rename does, keeps the current line number.
    SelectAfter = -1;
    const bool Refill = (this->*Action)();
    // Enabled first, because a disabled window cannot take the keyboard focus.
    EnableWindow(Handle(), true);
    SetFocus(Handle());
    if (Refill)
        RefreshList();
}

void TApertureLibraryDialog::RefreshList()
{
    BeginBusyCursor();
    // Read before the list is emptied, since emptying it drops the selection.
    const int Keep = SelectAfter >= 0 ? SelectAfter : GetDlgItemCurSel(Handle(), ListId);
    ResetDlgItemContent(Handle(), ListId);
    for (const TAperture& A : ApertureTable)
        AddDlgItemString(Handle(), ListId, ListLine(A));
    if (Keep >= 0 && ApertureCount() > 0)
        SetDlgItemCurSel(Handle(), ListId, std::min(Keep, ApertureCount() - 1));
    SelectAfter = -1;
    EndBusyCursor();
}

// Goes by the D code in the text and not by the line number, so the answer does not depend on the
// list showing the table's order. If two entries share a code, the first one is returned.
int TApertureLibraryDialog::SelectedAperture() const
{
    const int Line = GetDlgItemCurSel(Handle(), ListId);
    if (Line < 0)
        return -1;
    const std::string Text = GetDlgItemString(Handle(), ListId, Line);
    if (Text.size() < 2 || Text[0] != 'D')
        return -1;
    const std::size_t End = Text.find(' ');
    int DCode = 0;
    const char* Last = Text.data() + (End == std::string::npos ? Text.size() : End);
    // The digits must fill everything between the D and the space: "D010 " gives 10, while "D1x "
    // is refused because parsing stops before Last.
    const auto [Ptr, Ec] = std::from_chars(Text.data() + 1, Last, DCode);
    if (Ec != std::errc() || Ptr != Last)
        return -1;
    for (int I = 0; I < ApertureCount(); ++I)
        if (ApertureTable[std::size_t(I)].DCode == DCode)
            return I;
    return -1;
}

bool TApertureLibraryDialog::New()
{
    if (ApertureTableFull())
        return false;
    std::int16_t DCode = 0;
    // -1 lies outside the prompt's range, so no number is exempt from the in-use check. Cancelling
    // here leaves the table untouched.
    if (!AskDCode(0, -1, DCode))
        return false;
    TAperture A;
    A.DCode = DCode;
    A.Shape = ak_Rounded;
    A.Use = au_Anything;
    A.XSize = A.YSize = MilToUnits(50);
    // Added before editing, so that the editor works on the stored entry itself and not on a copy.
    ApertureTable.push_back(A);
    // The new aperture stays when its edit is cancelled.
    if (EditApertureEntry)
        EditApertureEntry(ApertureTable.back());
    SelectAfter = ApertureCount() - 1;
    return true;
}

bool TApertureLibraryDialog::Delete()
{
    const int Index = SelectedAperture();
    if (Index < 0)
        return false;
    // The question is asked only when session settings exist and ask for it; otherwise the entry
    // goes at once.
    if (SessionSettings && SessionSettings->QuestionDelete && !AskDeleteItem())
        return false;
    // Keeping the line number moves the selection to the aperture that followed the deleted one.
    SelectAfter = GetDlgItemCurSel(Handle(), ListId);
    ApertureTable.erase(ApertureTable.begin() + Index);
    return true;
}

bool TApertureLibraryDialog::Rename()
{
    if (ApertureTableEmpty())
        return false;
    const int Index = SelectedAperture();
    if (Index < 0)
        return false;
    TAperture& A = ApertureTable[std::size_t(Index)];
    std::int16_t DCode = 0;
    // The aperture's own code is both the starting value and the exempt one, so confirming it
    // unchanged is not refused as a duplicate.
    if (!AskDCode(A.DCode, A.DCode, DCode))
        return false;
    A.DCode = DCode;
    return true;
}

bool TApertureLibraryDialog::Edit()
{
    const int Index = SelectedAperture();
    if (Index < 0)
        return false;
    if (!EditApertureEntry)
        return false;
    // The editor reports no result, so the list is refilled whether or not anything changed.
    EditApertureEntry(ApertureTable[std::size_t(Index)]);
    return true;
}

bool TApertureLibraryDialog::Load()
{
    std::string Name = "*.APT";
    if (!PromptApertureFile(Name))
        return false;
    // The abort flag is shared with other operations. It is cleared before the load so that an old
    // request does not reach it, and afterwards so that an abort here does not reach the next
    // operation.
    AbortRequested = false;
    LoadApertureFile(Name);
    AbortRequested = false;
    GetGerberOptions()->ApertureFileName = Name;
    SelectAfter = 0;
    return true;
}

bool TApertureLibraryDialog::Save()
{
    if (ApertureTableEmpty())
        return false;
    TGerberOptions& G = *GetGerberOptions();
    // The prompt starts from the last file loaded or saved; the name is empty after the list was
    // created from the board.
    std::string Name = G.ApertureFileName;
    if (!PromptSaveApertureFile(Name))
        return false;
    G.ApertureFileName = Name;
    if (IsReadOnly(Name))
        ReportReadOnlyFile(Name);
    else
        SaveApertureFile(Name);
    AbortRequested = false;
    // Saving does not change the table, so no refill is asked for.
    return false;
}

bool TApertureLibraryDialog::ClearAll()
{
    if (ApertureTableEmpty())
        return false;
    if (!ConfirmClearApertures())
        return false;
    ClearApertureTable();
    return true;
}

void TApertureLibraryDialog::CreateFromBoard()
{
    // The options go into the settings first, because the command builds the list from the
    // settings and not from this dialog's controls.
    StoreOptions();
    BeginBusyCursor();
    // An empty name marks the table as built from the board; the Gerber output dialog then shows
    // "Created Aperture List".
    GetGerberOptions()->ApertureFileName.clear();
    DispatchCommand(MainFrame, CreateApertureListCommand);
    EndBusyCursor();
    SelectAfter = 0;
    RefreshList();
}

void RunApertureLibrary()
{
    RunModalDialog(new TApertureLibraryDialog(MainFrameWindow()));
}
