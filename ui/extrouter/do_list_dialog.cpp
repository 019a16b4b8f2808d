// The do list is edited in place: Cancel keeps what was done, as the designer saw it happen.
#include "ui/extrouter/do_list_dialog.h"

#include "extrouter/commands/command_kinds.h"
#include "extrouter/do_list.h"
#include "model/board.h"
#include "model/settings_records.h"
#include "platform/controls.h"
#include "resources/resource_script.h"
#include "services/file_helpers.h"
#include "services/number_text.h"
#include "services/regular_file.h"
#include "services/safe_file.h"
#include "services/services.h"
#include "services/texts.h"
#include "ui/extrouter/shape_router_dialog.h"
#include "uikit/service_routines.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <sstream>

// Two conventions meet in this index. GetCurrentPosition writes it as a 1-based place, while
// FillList reads it as a 0-based line to highlight. After an insertion the highlight therefore
// falls on the entry behind the new one. A change to either reading must be made in both.
int CurrentDoIndex = 0;

namespace {

constexpr int StepListBox = 99;
constexpr int EditButton = 4, DeleteButton = 5, LoadButton = 6, SaveButton = 7;
// The button of command code N has the id FirstCommandButton + N - 1. The 51 buttons of the
// template thus take the ids 11 to 61, clear of the four list buttons and of the list box.
constexpr int FirstCommandButton = 11;

// Fills only the kind, id and texts; the other members keep the defaults of TControlTemplate until
// the caller sets them.
TControlTemplate Control(TControlKind Kind, int Id, const std::string& Text, const std::string& Label = "")
{
    TControlTemplate C;
    C.Kind = Kind;
    C.Id = Id;
    C.Text = Text;
    C.Label = Label;
    return C;
}

// Builds a dialog from the field table of a command: one control per field, in table order, inside
// a single frame. TCommandDialog later finds each control again through the ControlId of its
// field, so a new field kind needs a case here as well as in SetupWindow and Ok.
TDialogTemplate CommandTemplate(const TCommandKind& Kind)
{
    TDialogTemplate T;
    T.Name = Kind.Resource;
    T.Caption = Kind.Caption;
    TControlTemplate Frame = Control(ck_GroupBox, -1, Kind.Code == 1 ? "" : " Attributes");
    if (Kind.Fields.size() > 20)
        Frame.Columns = 2;
    for (const TCommandField& F : Kind.Fields) {
        TControlTemplate C;
        switch (F.Kind) {
        case TFieldKind::Flag:
            C = Control(ck_CheckBox, F.ControlId, F.Label.empty() ? F.Name : F.Label);
            break;
        case TFieldKind::Choice:
            C = Control(ck_ComboBox, F.ControlId, "", F.Label);
            C.Width = 90;
            break;
        // Integer, Real and Text fields share the edit control. The limit of 255 for a text
        // matches the length that Ok reads back.
        default:
            C = Control(ck_Edit, F.ControlId, "", F.Label);
            C.Limit = F.Kind == TFieldKind::Text ? 255 : 40;
            C.Width = F.Kind == TFieldKind::Text ? 120 : 60;
            if (F.UpperCase)
                C.Style |= cs_UpperCase;
            break;
        }
        // A hidden control is still created, because SetupWindow fills and Ok reads every field of
        // the table. Its value passes through the dialog unchanged.
        if (F.Hidden)
            C.Style |= cs_Hidden;
        Frame.Children.push_back(C);
    }
    T.Controls.push_back(Frame);
    T.Controls.push_back(Control(ck_Line, -1, ""));
    TControlTemplate Ok = Control(ck_PushButton, IDOK, "&OK");
    Ok.Style |= cs_Default;
    T.Controls.push_back(Ok);
    T.Controls.push_back(Control(ck_PushButton, IDCANCEL, "&Cancel"));
    T.Controls.push_back(Control(ck_PushButton, 998, "&Help"));
    return T;
}

// Edits the current-values record of one command kind, not an entry of the do list; CommandButton
// copies the record into the list afterwards. The constructor dereferences CommandKind(Code), so
// the code must be a known one, which EditCurrentStep checks first.
class TCommandDialog : public TBaseDialog {
public:
    TCommandDialog(Window* Parent, int Code)
        : TBaseDialog(Parent, CommandTemplate(*CommandKind(Code)))
        , Code(Code)
    {
    }

    void SetupWindow() override
    {
        TBaseDialog::SetupWindow();
        const HWindow D = Handle();
        const TCommandStep& S = CurrentStep(Code);
        const auto& Fields = S.Kind().Fields;
        for (std::size_t I = 0; I < Fields.size(); ++I) {
            const TCommandField& F = Fields[I];
            const TStepValue& V = S.Values[I];
            switch (F.Kind) {
            case TFieldKind::Flag:
                CheckDlgButton(D, F.ControlId, V.Number != 0 ? BST_CHECKED : BST_UNCHECKED);
                break;
            case TFieldKind::Integer:
                SetDlgItemText(D, F.ControlId, std::to_string(static_cast<int>(V.Number)));
                break;
            case TFieldKind::Real:
                SetDlgItemText(D, F.ControlId, FormatFixedReal(V.Number, 0, 3));
                break;
            case TFieldKind::Text:
                SetDlgItemText(D, F.ControlId, V.Text);
                break;
            case TFieldKind::Choice: {
                const auto& Texts = OptionList(F.Option).Texts;
                for (const std::string& Text : Texts)
                    AddDlgItemString(D, F.ControlId, Text);
                const int Position = static_cast<int>(V.Number);
                // A stored position past the end of the option list selects nothing. With three
                // texts and a stored 5 the selection is -1, and Ok then turns that into 0, the
                // first option.
                SetDlgItemCurSel(D, F.ControlId, Position < static_cast<int>(Texts.size()) ? Position : -1);
                break;
            }
            }
        }
    }

    // Copies every control into the current-values record before the base class closes the window,
    // since the controls can be read only while it exists. Cancel never gets here, so the record
    // then keeps its values.
    void Ok(Message& Msg) override
    {
        const HWindow D = Handle();
        TCommandStep& S = CurrentStep(Code);
        for (const TCommandField& F : S.Kind().Fields) {
            switch (F.Kind) {
            case TFieldKind::Flag:
                S.Set(F.Name, IsDlgButtonChecked(D, F.ControlId) == BST_CHECKED ? 1 : 0);
                break;
            case TFieldKind::Integer:
            case TFieldKind::Real: {
                // What is no number leaves the field as it was.
                double Value = S.Number(F.Name);
                // Value starts as the stored number and is replaced only when the text reads as a
                // number. For a real, 0.12345 is formatted as 0.123 and parsed back, so the record
                // holds just what the edit will show next time; should the parse fail, the
                // unrounded value is used.
                if (ReadRealText(GetDlgItemText(D, F.ControlId), Value))
                    // A real keeps the three decimals the edit shows.
                    S.Set(F.Name,
                        F.Kind == TFieldKind::Real ? ParseDecimalReal(FormatFixedReal(Value, 0, 3)).value_or(Value)
                                                   : Value);
                break;
            }
            case TFieldKind::Text: {
                std::string Text = GetDlgItemText(D, F.ControlId, 255);
                // The cast to unsigned char is needed because toupper is undefined for negative
                // values, which a plain char above 127 may be.
                if (F.UpperCase)
                    for (char& C : Text)
                        C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
                S.SetText(F.Name, Text);
                break;
            }
            case TFieldKind::Choice:
                // No selection is reported as -1 and is stored as position 0.
                S.Set(F.Name, std::max(0, GetDlgItemCurSel(D, F.ControlId)));
                break;
            }
        }
        TBaseDialog::Ok(Msg);
    }

private:
    int Code;
};

// Describes the main dialog: the command buttons in a grid on the left, the list of steps on the
// right and a row of buttons below. The constructor binds its handlers to the ids given here.
TDialogTemplate DoListTemplate()
{
    TDialogTemplate T;
    T.Name = "TRM_DO";
    T.Caption = "Tremolan Do File";
    TControlTemplate Row = Control(ck_Row, -1, "");
    TControlTemplate Commands = Control(ck_GroupBox, 113, "Shape Based Commands");
    Commands.Columns = 3;
    // Three columns of 17, top to bottom: the grid fills by rows, so button N sits at row (N-11) % 17.
    for (int R = 0; R < 17; ++R)
        for (int C = 0; C < 3; ++C) {
            // Column C holds the codes C * 17 + 1 to C * 17 + 17. For R = 2 and C = 1 the code is
            // 20 and the button id 30.
            const int Code = C * 17 + R + 1;
            const std::string Word = CommandKind(Code)->Word;
            TControlTemplate B = Control(ck_PushButton, FirstCommandButton + Code - 1, Word);
            B.Width = 70;
            Commands.Children.push_back(B);
        }
    Row.Children.push_back(Commands);
    TControlTemplate Current = Control(ck_GroupBox, -1, "Current Do FIle");
    TControlTemplate List = Control(ck_ListBox, StepListBox, "");
    List.Width = 110;
    List.Height = 220;
    Current.Children.push_back(List);
    Row.Children.push_back(Current);
    T.Controls.push_back(Row);
    TControlTemplate Buttons = Control(ck_Row, -1, "");
    Buttons.Children.push_back(Control(ck_PushButton, LoadButton, "&Load"));
    Buttons.Children.push_back(Control(ck_PushButton, SaveButton, "&Save"));
    Buttons.Children.push_back(Control(ck_PushButton, EditButton, "&Edit"));
    Buttons.Children.push_back(Control(ck_PushButton, DeleteButton, "&Delete"));
    TControlTemplate Ok = Control(ck_PushButton, IDOK, "OK");
    Ok.Style |= cs_Default;
    Buttons.Children.push_back(Ok);
    Buttons.Children.push_back(Control(ck_PushButton, IDCANCEL, "Cancel"));
    T.Controls.push_back(Buttons);
    return T;
}

// Proposes a file name for the list from the board's title, with .KDL in place of the extension.
// The result is empty without a board or a title.
std::string BoardListName()
{
    std::string Name = CurrentBoard ? CurrentBoard->Title : std::string();
    const std::size_t Slash = Name.find_last_of('/');
    // The search starts behind the last slash, so a dot in a directory name does not count, and it
    // takes the first dot of the file name: "/a.b/main.v2.pcb" gives "/a.b/main.KDL".
    const std::size_t Dot = Name.find('.', Slash == std::string::npos ? 0 : Slash + 1);
    if (Dot != std::string::npos)
        Name.resize(Dot);
    return Name.empty() ? std::string() : Name + ".KDL";
}

} // namespace

bool EditCurrentStep(Window* Parent, int Code)
{
    const TCommandKind* Kind = CommandKind(Code);
    // Commands without a step have no values to edit. The test must come before the dialog is
    // made, as its constructor dereferences the kind.
    if (!Kind || !Kind->HasStep())
        return false;
    return RunModalDialog(new TCommandDialog(Parent, Code)) == IDOK;
}

TDoListDialog::TDoListDialog(Window* Parent)
    : TBaseDialog(Parent, DoListTemplate())
{
    // Code is captured by value, so each button keeps its own command code after the loop has
    // moved on.
    for (int Code = 1; Code <= CommandKindCount; ++Code)
        BindCommand(FirstCommandButton + Code - 1, [this, Code](Message&) { CommandButton(Code, false); });
    BindCommand(EditButton, &TDoListDialog::EditEntry);
    BindCommand(DeleteButton, &TDoListDialog::DeleteEntry);
    BindCommand(LoadButton, &TDoListDialog::LoadDoList);
    BindCommand(SaveButton, &TDoListDialog::SaveDoList);
    BindCommand(StepListBox, &TDoListDialog::StepListNotify);
}

void TDoListDialog::SetupWindow()
{
    TBaseDialog::SetupWindow();
    const HWindow D = Handle();
    const TShapeRouterSetup& R = *GetShapeRouterSetup();
    // Commands of the router's optional sets.
    const std::pair<int, bool> Optional[] = { { 18, R.UseAdv10 != 0 }, { 57, R.UseHyb10 != 0 }, { 60, R.UseHyb10 != 0 },
        { 30, R.UseDfm10 != 0 }, { 35, R.UseDfm10 != 0 }, { 49, R.UseDfm10 != 0 } };
    for (const auto& [Id, On] : Optional)
        EnableWindow(GetDlgItem(D, Id), On);
    // Zero makes FillList highlight the first entry, if there is one.
    CurrentDoIndex = 0;
    FillList();
}

// Turns the selection into a 1-based place. With five entries, a selected third line gives 3, and
// no selection gives 6, the place behind the last. Callers must therefore expect a value one past
// the list.
void TDoListDialog::GetCurrentPosition()
{
    const int Selected = GetDlgItemCurSel(Handle(), StepListBox);
    CurrentDoIndex = Selected >= 0 ? Selected + 1 : static_cast<int>(DoList.size()) + 1;
}

// Rebuilds the list box from DoList, so it has to follow each change of the list. It discards the
// selection of the box and sets it again from CurrentDoIndex.
void TDoListDialog::FillList()
{
    const HWindow D = Handle();
    BeginBusyCursor();
    ResetDlgItemContent(D, StepListBox);
    for (const TDoListEntry& E : DoList)
        AddDlgItemString(D, StepListBox, E.Name);
    // An index at or past the end selects nothing, and GetCurrentPosition then yields the place
    // behind the last entry. That is how commands added one after another at the end stay in
    // order.
    SetDlgItemCurSel(D, StepListBox, CurrentDoIndex < static_cast<int>(DoList.size()) ? CurrentDoIndex : -1);
    SetFocus(D);
    EndBusyCursor();
}

bool TDoListDialog::InsertEntry(int Code)
{
    GetCurrentPosition();
    if (DoList.size() >= MaxDoListEntries) {
        ShowErrorText("The do list holds " + std::to_string(MaxDoListEntries) + " commands; delete one first.");
        return false;
    }
    try {
        auto Entry = MakeDoListEntry(Code);
        const std::size_t At = std::min<std::size_t>(static_cast<std::size_t>(CurrentDoIndex - 1), DoList.size());
        DoList.insert(DoList.begin() + static_cast<std::ptrdiff_t>(At), std::move(*Entry));
        CurrentDoIndex = static_cast<int>(At) + 1;
    } catch (const std::bad_alloc&) {
        HandleOutOfMemory();
        return false;
    }
    FillList();
    return true;
}

// Serves both the command buttons (Edit false) and EditEntry (Edit true). For an edit the caller
// must already have loaded the entry's values into CurrentStep and set CurrentDoIndex to a valid
// place. A command without a step is inserted at once and has nothing to edit.
void TDoListDialog::CommandButton(int Code, bool Edit)
{
    const TCommandKind* Kind = CommandKind(Code);
    if (!Kind->HasStep()) {
        if (!Edit)
            InsertEntry(Code);
        return;
    }
    DisableDialogWindow(Handle());
    const bool Confirmed = EditCurrentStep(this, Code);
    EnableDialogWindow(Handle());
    if (!Confirmed)
        return;
    if (!Edit) {
        InsertEntry(Code); // the new entry takes a copy of the confirmed values
        return;
    }
    // EditEntry has checked that CurrentDoIndex lies between 1 and the size of the list, and the
    // modal dialog keeps the list unchanged meanwhile.
    TDoListEntry& E = DoList[static_cast<std::size_t>(CurrentDoIndex - 1)];
    E.Step = CurrentStep(Code);
}

void TDoListDialog::EditEntry(Message&)
{
    DisableDialogWindow(Handle());
    GetCurrentPosition();
    // Without a selection the index is one past the list, so this test fails and nothing is
    // edited.
    if (CurrentDoIndex >= 1 && CurrentDoIndex <= static_cast<int>(DoList.size())) {
        const TDoListEntry& E = DoList[static_cast<std::size_t>(CurrentDoIndex - 1)];
        if (E.Step) {
            // This overwrites the values kept for the command kind, and they stay overwritten even
            // if the dialog is cancelled. The next use of that command's button starts from them.
            CurrentStep(E.Kind) = *E.Step; // the dialog opens with the entry's values
            CommandButton(E.Kind, true);
        }
    }
    EnableDialogWindow(Handle());
    FillList();
}

void TDoListDialog::DeleteEntry(Message&)
{
    if (DoList.empty())
        return;
    GetCurrentPosition();
    // With nothing selected the last entry is deleted: for five entries CurrentDoIndex is 6, and
    // the smaller of 5 and 4 gives index 4.
    const std::size_t At = std::min<std::size_t>(static_cast<std::size_t>(CurrentDoIndex - 1), DoList.size() - 1);
    DoList.erase(DoList.begin() + static_cast<std::ptrdiff_t>(At));
    // Left 0-based, as FillList reads it: the entry that moved up into the gap is highlighted, or
    // none when the last one was deleted.
    CurrentDoIndex = static_cast<int>(At);
    FillList();
}

void TDoListDialog::LoadDoList(Message&)
{
    DisableDialogWindow(Handle());
    ReadListFile();
    EnableDialogWindow(Handle());
    FillList();
}

void TDoListDialog::SaveDoList(Message&)
{
    DisableDialogWindow(Handle());
    WriteListFile();
    EnableDialogWindow(Handle());
}

void TDoListDialog::ReadListFile()
{
    std::string Name = BoardListName();
    if (!PromptDoListFile(Name))
        return;
    // Read into a list of its own: a file that fails leaves the list as it was.
    TDoList List;
    // Clears any earlier error, so that the code looked at after the reading can only stem from
    // this file.
    ClearIOResult();
    bool Sound = false;
    bool Repaired = false;
    try {
        std::string Text;
        if (const int Code = ReadRegularFile(Name, Text, MaxTextFileBytes)) {
            SetIOResult(Code);
        } else {
            std::istringstream File(std::move(Text));
            Sound = ReadDoList(File, List, nullptr, &Repaired);
        }
    } catch (const std::bad_alloc&) {
        HandleOutOfMemory();
        return;
    }
    // Values out of range do not by themselves reject the file; the user is told, and whether the
    // list is accepted depends on Sound.
    if (Repaired)
        ShowStopMessage("Out of Range Data found, See file : " + Name);
    if (!Sound) {
        // A file that could be read but not understood leaves no error code. One is set here so
        // that CheckIOResult has something to report.
        if (PeekIOResult() == 0)
            SetIOResult(io_ReadError);
        CheckIOResult();
        return;
    }
    // Reached only with a sound list. The old entries are dropped here and the position goes back
    // to the first line.
    DoList = std::move(List);
    CurrentDoIndex = 0;
}

void TDoListDialog::WriteListFile()
{
    std::string Name = BoardListName();
    if (!PromptSaveDoListFile(Name))
        return;
    // The text is built completely in memory before the file is touched.
    std::ostringstream Text;
    WriteDoList(Text, DoList);
    ReplaceFileContent(Name, Text.str());
    CheckIOResult();
}

void TDoListDialog::StepListNotify(Message& Msg)
{
    // The list box sends its other notifications under the same id; the high word tells the double
    // click from them.
    if (HiWord(Msg.wparam) == LBN_DBLCLK)
        EditEntry(Msg);
}

void RunDoListDialog(Window* Parent)
{
    RunModalDialog(new TDoListDialog(Parent));
}

// Must run before the set-up dialog opens, because that dialog enables its button for the do list
// only when the hook is set.
void InstallDoListDialog()
{
    ShapeRouterDialogHooks.RunDoListDialog = RunDoListDialog;
}
