// The name list dialogs.
#include "uikit/name_list_dialog.h"

#include "platform/controls.h"
#include "platform/window.h"
#include "resources/dialog_ids.h"
#include "services/name_lists.h"
#include "services/rounding.h"
#include "uikit/frame_access.h"

namespace {
// Shows the shared name lists in a modal dialog and turns the row picked into a 1-based index.
// RunNameListDialog clears the shared choice, SetupWindow fills the list boxes from the name list
// service, and Ok stores the selected row back there, so the result does not depend on the dialog
// object.
constexpr int FirstListId = Dlg::Info::Listbox101;
constexpr int SecondListId = Dlg::InfoDouble::Listbox102;
} // namespace

TNameListDialog::TNameListDialog(Window* Parent, bool Double)
    : TBaseDialog(Parent, Double ? "INFO_DOUBLE" : "INFO")
    , DoubleForm(Double)
{
    BindCommand(FirstListId, &TNameListDialog::ListNotified);
}

void TNameListDialog::SetupWindow()
{
    TBaseDialog::SetupWindow();
    if (!DoubleForm)
        SetWindowText(Handle(), GetNameListTitle());
    HWindow H = Handle();
    if (GetDlgItem(H, SecondListId)) {
        for (int N = 1; N <= GetSecondNameListCount(); ++N)
            AddDlgItemString(H, SecondListId, GetSecondNameListItem(N));
    }
    Rect Client;
    GetClientRect(GetDlgItem(H, FirstListId), Client);
    // Eight pixels a character and one character to spare: a longest name of 11 needs 96 pixels,
    // so a box 200 wide gets 2 columns of 100 each.
    int Column = (GetLongestName() + 1) * 8;
    int Columns = Column > 0 ? Round(static_cast<double>(Client.Width()) / Column) : 1;
    if (Columns < 1)
        Columns = 1;
    SendDlgItemMessage(H, FirstListId, LB_SETCOLUMNWIDTH, static_cast<WParam>(Round(Client.Width() / double(Columns))));
    for (int N = 1; N <= GetNameListCount(); ++N)
        AddDlgItemString(H, FirstListId, GetNameListItem(N));
    SetDlgItemCurSel(H, FirstListId, 0);
}

void TNameListDialog::ListNotified(Message& Msg)
{
    if (HiWord(Msg.wparam) == LBN_DBLCLK)
        Ok(Msg);
}

void TNameListDialog::Ok(Message& Msg)
{
    SetNameListChoice(GetDlgItemCurSel(Handle(), FirstListId));
    TBaseDialog::Ok(Msg);
}

int RunNameListDialog(bool Double)
{
    // Clears the choice of an earlier run, which could otherwise pass for this one's.
    SetNameListChoice(-1);
    if (RunModalDialog(new TNameListDialog(MainFrameWindow(), Double)) != IDOK)
        return 0;
    int Choice = GetNameListChoice();
    return Choice >= 0 && Choice < GetNameListCount() ? Choice + 1 : 0;
}
