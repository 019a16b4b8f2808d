// The Pad Types dialog. Every list change takes effect at once and stays after Cancel; only the placement
// names and the choice of the current entry wait for Close.
#include "edit/pad_types_dialog.h"

#include "edit/change_commands.h"
#include "files/pad_types.h"
#include "model/session_settings.h"
#include "platform/controls.h"
#include "resources/dialog_ids.h"
#include "services/confirmations.h"
#include "services/services.h"
#include "services/text_helpers.h"
#include "services/texts.h"
#include "uikit/dialog_base.h"
#include "uikit/frame_access.h"

namespace {

// Shows the pad type list in a modal dialog and edits the global PadTypes array directly. Each
// button goes through Guarded, which disables the dialog, runs the action and refills the list
// when the action returns true. SelectAfter lets an action name the row to select after that
// refill. Positions in the list box count from 0, while Selected and CurrentPadTypeIndex count
// from 1 with 0 for none, so conversions by one occur throughout. Ok takes over the placement
// texts and the chosen entry.
constexpr int ListId = Dlg::PadLibrary::Listbox101;
constexpr int StartId = Dlg::PadLibrary::Starting;
constexpr int IncrementId = Dlg::PadLibrary::Increment;
// A command that fills the list again; no control of the template carries it.
constexpr int RefillListCommand = 110;

class TPadTypesDialog : public TBaseDialog {
public:
    explicit TPadTypesDialog(Window* Parent)
        : TBaseDialog(Parent, "PAD_LIBRARY")
    {
        BindCommand(ListId, [this](Message& M) {
            // The high word of wparam holds the notification code, so only a double click opens
            // the entry; a mere change of selection does nothing.
            if (HiWord(M.wparam) == LBN_DBLCLK)
                Guarded(&TPadTypesDialog::Edit);
        });
        BindCommand(Dlg::PadLibrary::New, [this](Message&) { Guarded(&TPadTypesDialog::New); });
        BindCommand(Dlg::PadLibrary::Delete, [this](Message&) { Guarded(&TPadTypesDialog::Delete); });
        BindCommand(Dlg::PadLibrary::Rename, [this](Message&) { Guarded(&TPadTypesDialog::Rename); });
        BindCommand(Dlg::PadLibrary::Load, [this](Message&) { Guarded(&TPadTypesDialog::Load); });
        BindCommand(Dlg::PadLibrary::Save, [this](Message&) { Guarded(&TPadTypesDialog::Save); });
        BindCommand(Dlg::PadLibrary::Merge, [this](Message&) { Guarded(&TPadTypesDialog::Merge); });
        BindCommand(Dlg::PadLibrary::Clear, [this](Message&) { Guarded(&TPadTypesDialog::Clear); });
        BindCommand(Dlg::PadLibrary::Edit, [this](Message&) { Guarded(&TPadTypesDialog::Edit); });
        BindCommand(RefillListCommand, [this](Message&) { FillList(); });
    }

    void SetupWindow() override
    {
        TBaseDialog::SetupWindow();
        SetDlgItemText(Handle(), StartId, PadPlacementStart);
        SetDlgItemText(Handle(), IncrementId, PadPlacementIncrement);
        FillList();
        if (CurrentPadTypeIndex > 0)
            SetDlgItemCurSel(Handle(), ListId, CurrentPadTypeIndex - 1);
    }

    void Ok(Message& Msg) override
    {
        // Both texts are cut to four characters, whatever the edit fields hold.
        PadPlacementStart = GetDlgItemText(Handle(), StartId).substr(0, 4);
        PadPlacementIncrement = GetDlgItemText(Handle(), IncrementId).substr(0, 4);
        // With no row selected the current pad type stays as it was, and the dialog still closes.
        if (int Index = Selected()) {
            CurrentPadTypeIndex = Index;
            ApplyCurrentPadType();
            UpdateStatusLine();
        }
        TBaseDialog::Ok(Msg);
    }

private:
    // The nested dialogs of a button run with this one disabled; the list is filled again after all but
    // Save and an abandoned Rename.
    void Guarded(bool (TPadTypesDialog::*Action)())
    {
        EnableWindow(Handle(), false);
        // Cleared before each action, so a row chosen by an earlier New cannot leak into this
        // refill.
        SelectAfter = -1;
        bool Refill = (this->*Action)();
        // The window is enabled before it gets the focus, since a disabled window cannot take
        // keyboard input.
        EnableWindow(Handle(), true);
        SetFocus(Handle());
        if (Refill) {
            // The selection is read before FillList, which empties the list box and loses it.
            int Keep = SelectAfter >= 0 ? SelectAfter : GetDlgItemCurSel(Handle(), ListId);
            FillList();
            // The action may have shortened the list, so the kept row is checked against the new
            // count; if it no longer exists, nothing is selected.
            if (Keep >= 0 && Keep < PadTypeCount)
                SetDlgItemCurSel(Handle(), ListId, Keep);
        }
    }

    void FillList()
    {
        BeginBusyCursor();
        ResetDlgItemContent(Handle(), ListId);
        for (int I = 0; I < PadTypeCount; ++I)
            AddDlgItemString(Handle(), ListId, PadTypes[I].Name);
        EndBusyCursor();
    }

    // The selected entry (1-based), looked up by its name; 0 for none.
    int Selected() const
    {
        int N = GetDlgItemCurSel(Handle(), ListId);
        if (N < 0)
            return 0;
        // The name gets the same trimming and length limit that New and Rename apply when storing
        // one, so that the lookup compares like with like.
        std::string Name = TrimBlanks(GetDlgItemString(Handle(), ListId, N).substr(0, PadTypeNameMax));
        return FindPadType(Name);
    }

    bool New()
    {
        if (PadTypeListFull())
            return true;
        std::string Name;
        // Asks until the name is free. Cancelling or leaving it blank ends the command with
        // nothing added.
        for (;;) {
            if (!PromptPadTypeName(Name))
                return true;
            Name = TrimBlanks(Name).substr(0, PadTypeNameMax);
            if (Name.empty())
                return true;
            if (!PadTypeExists(Name))
                break;
            ShowPadTypeNameUsedError();
        }
        constexpr TCoord Mil = 10'000;
        // The entry is added with default sizes and then opened for editing: 50 * Mil is 500,000
        // coordinate units.
        AddPadType(Name, 1, 1, 1, 50 * Mil, 50 * Mil, 50 * Mil, 50 * Mil, 50 * Mil, 50 * Mil, 1, 30 * Mil);
        ChangePadTypeEntry(PadTypes[PadTypeCount - 1]);
        SelectAfter = PadTypeCount - 1;
        return true;
    }

    bool Delete()
    {
        int Index = Selected();
        if (!Index)
            return false;
        // The question is asked only when the settings exist and ask for it; otherwise the entry
        // is deleted at once.
        if (SessionSettings && SessionSettings->QuestionDelete && !AskDeleteItem())
            return false;
        int Position = GetDlgItemCurSel(Handle(), ListId);
        DeletePadType(Index);
        FillList();
        // Selects the entry that moved up into the deleted row, or the new last one. Of five
        // entries, deleting row 2 selects row 2 again, while deleting row 4 selects row 3.
        if (PadTypeCount > 0)
            SetDlgItemCurSel(Handle(), ListId, Position < PadTypeCount ? Position : PadTypeCount - 1);
        // False because the list is already refilled and selected here; a second refill by Guarded
        // is not needed.
        return false;
    }

    bool Rename()
    {
        int Index = Selected();
        if (PadTypeCount == 0 || !Index)
            return false;
        std::string Old = PadTypes[Index - 1].Name;
        std::string Name = Old;
        for (;;) {
            if (!PromptNewPadTypeName(Name))
                return false;
            Name = TrimBlanks(Name).substr(0, PadTypeNameMax);
            if (Name.empty())
                return false;
            // The old name is accepted unchanged, since PadTypeExists would find this very entry
            // and report it as taken.
            if (Name == Old || !PadTypeExists(Name))
                break;
            ShowPadTypeNameUsedError();
        }
        PadTypes[Index - 1].Name = Name;
        if (CurrentPadTypeIndex == Index)
            ApplyCurrentPadType();
        return true;
    }

    bool Edit()
    {
        int Index = Selected();
        if (!Index)
            return false;
        // Must be a copy, because ChangePadTypeEntry works on the entry itself and the old name
        // may have to be put back.
        std::string Old = PadTypes[Index - 1].Name;
        ChangePadTypeEntry(PadTypes[Index - 1]);
        const std::string& Name = PadTypes[Index - 1].Name;
        if (Name != Old) {
            for (int I = 0; I < PadTypeCount; ++I)
                if (I != Index - 1 && PadTypes[I].Name == Name) {
                    ShowPadTypeNameUsedError();
                    // Only the name is put back; the other changes made to the entry stay.
                    PadTypes[Index - 1].Name = Old;
                    break;
                }
        }
        // Runs after the name check, so the current pad type is applied with the name that was
        // finally kept.
        if (CurrentPadTypeIndex == Index)
            ApplyCurrentPadType();
        return true;
    }

    bool Load()
    {
        std::string FileName = "*.PAD";
        // Both the file choice and the confirmation must succeed before the list is touched. The
        // refill after a refusal shows the same entries and keeps the selected row.
        if (!PromptPadTypeFile(FileName) || !ConfirmLoadPadTypes())
            return true;
        LoadPadTypeFile(FileName);
        return true;
    }

    bool Save()
    {
        if (NoPadTypes())
            return false;
        std::string FileName;
        if (PromptSavePadTypeFile(FileName))
            SavePadTypeFile(FileName);
        // Saving leaves the list unchanged, so no refill is requested.
        return false;
    }

    bool Merge()
    {
        MergePadType();
        return true;
    }

    bool Clear()
    {
        if (NoPadTypes())
            return true;
        if (ConfirmClearPadTypes())
            ClearPadTypes();
        return true;
    }

    // The list position a refill selects; -1 keeps the selection.
    int SelectAfter = -1;
};

} // namespace

void RunPadLibraryDialog()
{
    RunModalDialog(new TPadTypesDialog(MainFrameWindow()));
}
