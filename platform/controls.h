// Dialog controls addressed by id: texts, numbers, check marks, radio groups,
// list and combo boxes, their notifications and the control messages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/handles.h"

// The ids of the buttons that end a dialog.
enum : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7,
};

// Control messages, with their classic numbers. Texts go in as const char*
// (zero-terminated) in lparam and come out through a std::string* in lparam,
// never into a caller's fixed buffer.
enum : std::uint32_t {
    WM_DRAWITEM = 0x002B,
    EM_GETSEL = 0x00B0,
    EM_SETSEL = 0x00B1,
    EM_LIMITTEXT = 0x00C5,
    BM_GETCHECK = 0x00F0,
    BM_SETCHECK = 0x00F1,
    BM_CLICK = 0x00F5,
    CB_LIMITTEXT = 0x0141,
    CB_ADDSTRING = 0x0143,
    CB_DELETESTRING = 0x0144,
    CB_GETCOUNT = 0x0146,
    CB_GETCURSEL = 0x0147,
    CB_GETLBTEXT = 0x0148,
    CB_GETLBTEXTLEN = 0x0149,
    CB_INSERTSTRING = 0x014A,
    CB_RESETCONTENT = 0x014B,
    CB_FINDSTRING = 0x014C,
    CB_SELECTSTRING = 0x014D,
    CB_SETCURSEL = 0x014E,
    CB_SHOWDROPDOWN = 0x014F,
    CB_GETITEMDATA = 0x0150,
    CB_SETITEMDATA = 0x0151,
    CB_FINDSTRINGEXACT = 0x0158,
    LB_ADDSTRING = 0x0180,
    LB_INSERTSTRING = 0x0181,
    LB_DELETESTRING = 0x0182,
    LB_RESETCONTENT = 0x0184,
    LB_SETSEL = 0x0185, // wparam true/false, lparam index (-1: every item)
    LB_SETCURSEL = 0x0186,
    LB_GETSEL = 0x0187,
    LB_GETCURSEL = 0x0188,
    LB_GETTEXT = 0x0189,
    LB_GETTEXTLEN = 0x018A,
    LB_GETCOUNT = 0x018B,
    LB_SELECTSTRING = 0x018C,
    LB_GETTOPINDEX = 0x018E,
    LB_FINDSTRING = 0x018F,
    LB_GETSELCOUNT = 0x0190,
    LB_GETSELITEMS = 0x0191, // lparam std::vector<int>*; answers the count
    LB_SETCOLUMNWIDTH = 0x0195,
    LB_SETTOPINDEX = 0x0197,
    LB_GETITEMDATA = 0x0199,
    LB_SETITEMDATA = 0x019A,
    LB_FINDSTRINGEXACT = 0x01A2,
};

constexpr int LB_ERR = -1;
constexpr int CB_ERR = -1;
enum : int { BST_UNCHECKED = 0, BST_CHECKED = 1, BST_INDETERMINATE = 2 };

// Notification codes: WM_COMMAND to the dialog with wparam MakeWParam(id, code)
// and lparam the control's handle, posted through the queue in arrival order.
enum : int {
    BN_CLICKED = 0,
    BN_DOUBLECLICKED = 5,
    EN_SETFOCUS = 0x0100,
    EN_KILLFOCUS = 0x0200,
    EN_CHANGE = 0x0300,
    LBN_SELCHANGE = 1,
    LBN_DBLCLK = 2,
    LBN_SETFOCUS = 4,
    LBN_KILLFOCUS = 5,
    CBN_SELCHANGE = 1,
    CBN_DBLCLK = 2,
    CBN_SETFOCUS = 3,
    CBN_KILLFOCUS = 4,
    CBN_EDITCHANGE = 5,
    CBN_DROPDOWN = 7,
    CBN_CLOSEUP = 8,
};

// WM_DRAWITEM: wparam the control id, lparam a DrawItemInfo*; sent to the dialog
// when an owner-drawn button or an item of an owner-drawn list box must be
// painted. A list item is drawn into a context of its own size, ItemRect at 0, 0.
enum : unsigned {
    ODT_LISTBOX = 2,
    ODT_BUTTON = 4,
    ODA_DRAWENTIRE = 1,
    ODS_SELECTED = 1,
    ODS_DISABLED = 4,
    ODS_FOCUS = 16,
};
struct DrawItemInfo {
    unsigned CtlType = ODT_BUTTON;
    int CtlID = 0;
    int ItemID = -1; // the list item's index
    unsigned ItemAction = ODA_DRAWENTIRE;
    unsigned ItemState = 0;
    HWindow Item = 0;
    HDc Dc = 0;
    Rect ItemRect;
    LParam ItemData = 0; // the list item's data
};

// Any control message to the control id of a dialog; 0 when there is none.
LResult SendDlgItemMessage(HWindow dialog, int id, std::uint32_t msg, WParam wparam = 0, LParam lparam = 0);

// The text of a control (for buttons, labels and groups with their '&'); at most
// maxChars characters when maxChars is not negative.
bool SetDlgItemText(HWindow dialog, int id, const std::string& text);
std::string GetDlgItemText(HWindow dialog, int id, int maxChars = -1);
// Decimal text. Get answers 0 with ok false when the text is no number in range.
bool SetDlgItemInt(HWindow dialog, int id, long value, bool isSigned = true);
long GetDlgItemInt(HWindow dialog, int id, bool* ok = nullptr, bool isSigned = true);

bool CheckDlgButton(HWindow dialog, int id, int state);
int IsDlgButtonChecked(HWindow dialog, int id);
// Checks check and clears the other radio buttons first..last.
bool CheckRadioButton(HWindow dialog, int first, int last, int check);

// The edit's limit in characters (0: none).
bool LimitDlgItemText(HWindow dialog, int id, int chars);

// List boxes and combo boxes, by id; indexes are 0-based, -1 is "none".
int AddDlgItemString(HWindow dialog, int id, const std::string& text); // answers the index
int InsertDlgItemString(HWindow dialog, int id, int index, const std::string& text); // -1 appends
int DeleteDlgItemString(HWindow dialog, int id, int index); // answers the count left
bool ResetDlgItemContent(HWindow dialog, int id);
int GetDlgItemCount(HWindow dialog, int id);
int GetDlgItemCurSel(HWindow dialog, int id);
bool SetDlgItemCurSel(HWindow dialog, int id, int index);
std::string GetDlgItemString(HWindow dialog, int id, int index);
// The first item from start + 1 on (wrapping) that begins with text, or is it
// when exact; case does not matter. -1 when none.
int FindDlgItemString(HWindow dialog, int id, const std::string& text, int start = -1, bool exact = false);
LParam GetDlgItemData(HWindow dialog, int id, int index);
bool SetDlgItemData(HWindow dialog, int id, int index, LParam data);
// Multiple-selection list boxes.
std::vector<int> GetDlgItemSelection(HWindow dialog, int id);
bool SetDlgItemSelected(HWindow dialog, int id, int index, bool selected);
bool IsDlgItemSelected(HWindow dialog, int id, int index);
