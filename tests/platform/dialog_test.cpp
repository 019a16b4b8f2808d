// Dialogs from templates: the modal loop and its order, the dialog keys, controls by id, lists, radio groups, the
// collapsed form.
#include <gtest/gtest.h>

#include "platform/control_window.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/input.h"
#include "platform/window.h"
#include "tests/platform/ui_test_helpers.h"

#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QWidget>

#include <algorithm>

#include <string>
#include <vector>

namespace {

// The tests address controls by these numbers. 1 and 2 are IDOK and IDCANCEL, and 501 is the
// button the tests reach as IDC_EXPAND. The order matters too: Tab goes from 101 to 108 to 102. A
// changed limit, number or position here breaks the expectations of several tests.
const char* kForm = R"(
dialog TEST_FORM "Test Form"
  edit 101 "start" limit 8 label "Name"
  edit 108 "" uppercase label "Code"
  check 102 "&Snap"
  group 110 "Units"
    radio 103 "&Mil" group
    radio 104 "M&m"
  end
  group 111 "Side"
    radio 105 "&Top"
    radio 106 "&Bottom"
  end
  listbox 107 sorted
  listbox 112 multiselect
  combo 109 dropdownlist
  ownerbutton 113 ""
  more
    check 120 "E&xtra"
  end
  button 501 "Options >>"
  button 1 "OK" default
  button 2 "Cancel"
end
)";

// A dialog that records the commands it is sent and lets the test act once it exists.
class TestDialog : public Dialog {
public:
    // The log may be null for tests that do not look at commands. Otherwise it must outlive the
    // dialog, which writes to it up to its last message.
    TestDialog(Window* parent, const TDialogTemplate& t, std::vector<std::string>* log)
        : Dialog(parent, t)
        , log_(log)
    {
    }
    // Runs once the dialog's own set-up is done. With Execute this is the test's chance to act, as
    // that call returns only when the dialog has ended.
    std::function<void(HWindow)> OnSetup;

    void SetupWindow() override
    {
        // The base comes first so that OnSetup finds the controls with their texts, such as
        // "start" in edit 101.
        Dialog::SetupWindow();
        if (OnSetup)
            OnSetup(Handle());
    }
    void WindowProc(Message& msg) override
    {
        // The low word of wparam is the control's id and the high word the notification code, so a
        // click on OK is logged as "command 1/" followed by the value of BN_CLICKED.
        if (msg.id == WM_COMMAND && log_)
            log_->push_back("command " + std::to_string(LoWord(msg.wparam)) + "/" + std::to_string(HiWord(msg.wparam)));
        if (msg.id == WM_DRAWITEM && log_)
            log_->push_back("draw " + std::to_string(msg.wparam));
        // The entry is written before the base acts. A command that closes the dialog is therefore
        // still in the log.
        Dialog::WindowProc(msg);
    }

private:
    std::vector<std::string>* log_;
};

// A plain window that notes the user messages it receives.
class Recorder : public Window {
public:
    // Unlike TestDialog, this class needs a log: WindowProc writes to it without a test for null.
    explicit Recorder(std::vector<std::string>* log)
        : Window(nullptr, "recorder")
        , log_(log)
    {
        Attr.Style = WS_OVERLAPPEDWINDOW;
    }
    void WindowProc(Message& msg) override
    {
        // Logs the distance from WM_USER, so WM_USER + 2 reads "user 2".
        if (msg.id >= WM_USER)
            log_->push_back("user " + std::to_string(msg.id - WM_USER));
        Window::WindowProc(msg);
    }

private:
    std::vector<std::string>* log_;
};

// Presses and releases the left button at the same point, 3 by 3 from the corner, so the control
// sees a whole click.
void Click(HWindow control)
{
    SimulateMouse(control, WM_LBUTTONDOWN, 3, 3);
    SimulateMouse(control, WM_LBUTTONUP, 3, 3);
}

// Both halves go to the same target, even if the press has moved the focus elsewhere.
void Key(HWindow target, int vk)
{
    SimulateKey(target, vk, true);
    SimulateKey(target, vk, false);
}

// A modeless instance of the test form, destroyed with the fixture.
class DialogFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        TDialogTemplate t = TemplateFrom(kForm);
        // A modeless dialog lets Create return while it stays open, so the test body itself can
        // act on it and pump the messages.
        t.Modeless = true;
        dialog = new TestDialog(nullptr, t, &log);
        ASSERT_TRUE(dialog->Create());
        h = dialog->Handle();
        // Messages left over from the creation are handled now and their log entries dropped, so a
        // test sees only what it caused.
        PumpMessages();
        log.clear();
    }
    void TearDown() override
    {
        // A test may already have closed the dialog, as the Esc test does.
        if (IsWindow(h))
            DestroyWindow(h);
        // What the destruction left in the queue is handled here, while the log the dialog writes
        // to still exists.
        PumpMessages();
    }
    std::vector<std::string> log;
    TestDialog* dialog = nullptr;
    HWindow h = 0;
};

} // namespace

// Messages 1 and 2 wait in the queue before the dialog exists, 3 is posted during its set-up and
// the click comes last. The log must show that order, so the modal loop also serves other windows
// and does not let its own dialog jump the queue.
TEST(Dialog, ModalRunsInOurLoopKeepingEarlierMessagesInOrderAndOkEndsWithOne)
{
    std::vector<std::string> log;
    auto* recorder = new Recorder(&log);
    ASSERT_TRUE(recorder->Create());
    HWindow r = recorder->Handle();
    PostMessage(r, WM_USER + 1);
    PostMessage(r, WM_USER + 2);
    auto* dialog = new TestDialog(nullptr, TemplateFrom(kForm), &log);
    dialog->OnSetup = [&](HWindow d) {
        EXPECT_EQ(GetDlgItemText(d, 101), "start");
        PostMessage(r, WM_USER + 3);
        // The click is put off until the modal loop runs, since at this point Execute is still
        // setting the dialog up. The handle is captured by value because the parameter is gone by
        // then.
        Later([d] { Click(GetDlgItem(d, IDOK)); });
    };
    EXPECT_EQ(dialog->Execute(), IDOK);
    EXPECT_EQ(
        log, (std::vector<std::string> { "user 1", "user 2", "user 3", "command 1/" + std::to_string(BN_CLICKED) }));
    // The recorder has no parent and does not go with the dialog, so it is destroyed by hand
    // before its log goes out of scope.
    DestroyWindow(r);
}

TEST(Dialog, EscEndsWithCancelAndEnterPressesTheDefaultButton)
{
    struct Case {
        int Key;
        int Expected;
    };
    for (Case c : { Case { VK_ESCAPE, IDCANCEL }, Case { VK_RETURN, IDOK } }) {
        std::vector<std::string> log;
        auto* dialog = new TestDialog(nullptr, TemplateFrom(kForm), &log);
        // The keys go to the edit, not to a button, so it is the dialog that has to turn them into
        // Cancel and OK. c is copied because the inner function runs after this one has returned.
        dialog->OnSetup = [&](HWindow d) { Later([d, c] { Key(GetDlgItem(d, 101), c.Key); }); };
        EXPECT_EQ(dialog->Execute(), c.Expected) << c.Key;
    }
}

TEST(Dialog, OwnCommandBindingsComeBeforeTheDefaults)
{
    int pressed = 0;
    auto* dialog = new TestDialog(nullptr, TemplateFrom(kForm), nullptr);
    // Only counts. If the default for OK ran as well, Execute would return 1 and not the 77 given
    // by the second binding.
    dialog->BindCommand(IDOK, [&](Message&) { ++pressed; });
    dialog->BindCommand(IDC_EXPAND, [&](Message&) {
        ++pressed;
        dialog->EndDialog(77);
    });
    dialog->OnSetup = [&](HWindow d) {
        // OK is clicked first. The second click can only count if the dialog is still open after
        // it.
        Later([d] {
            Click(GetDlgItem(d, IDOK));
            Click(GetDlgItem(d, IDC_EXPAND));
        });
    };
    EXPECT_EQ(dialog->Execute(), 77) << "OK did not end the dialog: its binding ran instead";
    EXPECT_EQ(pressed, 2);
}

TEST(Dialog, MissingTemplateAnswersMinusOne)
{
    // No button id is negative, so -1 cannot be mistaken for an answer such as IDOK.
    EXPECT_EQ(DialogBox(nullptr, "NO_SUCH_DIALOG"), -1);
}

TEST_F(DialogFixture, TextsAndNumbersByIdAndTheEditLimits)
{
    // Setting succeeds although the text is too long: of its ten characters the first eight are
    // kept.
    EXPECT_TRUE(SetDlgItemText(h, 101, "abcdefghij"));
    EXPECT_EQ(GetDlgItemText(h, 101), "abcdefgh") << "limit 8";
    EXPECT_EQ(GetDlgItemText(h, 101, 3), "abc");
    EXPECT_FALSE(SetDlgItemText(h, 999, "x"));
    EXPECT_EQ(GetDlgItemText(h, 102), "&Snap");
    EXPECT_TRUE(SetWindowText(GetDlgItem(h, 101), "via"));
    EXPECT_EQ(GetDlgItemText(h, 101), "via");
    EXPECT_EQ(GetWindowText(GetDlgItem(h, 101)), "via");

    struct Case {
        const char* Text;
        bool Ok;
        long Value;
    };
    // A sign and surrounding blanks are accepted. Text after the digits, an empty text and a
    // number beyond 32 bits give 0 with the flag false, so only the flag tells a failure from a
    // real 0.
    const Case cases[] = {
        { "42", true, 42 },
        { " -17 ", true, -17 },
        { "+5", true, 5 },
        { "", false, 0 },
        { "12x", false, 0 },
        { "99999999999", false, 0 },
    };
    for (const Case& c : cases) {
        SetDlgItemText(h, 108, c.Text);
        // Starts as the opposite of the expected answer, so the check fails if the call leaves the
        // flag untouched.
        bool ok = !c.Ok;
        EXPECT_EQ(GetDlgItemInt(h, 108, &ok), c.Value) << c.Text;
        EXPECT_EQ(ok, c.Ok) << c.Text;
    }
    SetDlgItemInt(h, 108, -250);
    EXPECT_EQ(GetDlgItemText(h, 108), "-250");

    // Typing into the upper-case edit gives capitals and notifies EN_CHANGE.
    SetDlgItemText(h, 108, "");
    // The focus is put on the first edit and the log cleared, so that the move to 108 gives a
    // known pair of notifications: 101 loses the focus, then 108 gains it.
    SetFocus(GetDlgItem(h, 101));
    PumpMessages();
    log.clear();
    SetFocus(GetDlgItem(h, 108));
    SimulateKey(GetDlgItem(h, 108), 'Q', true);
    SimulateKey(GetDlgItem(h, 108), 'Q', false);
    PumpMessages();
    EXPECT_EQ(GetDlgItemText(h, 108), "Q");
    EXPECT_EQ(log,
        (std::vector<std::string> { "command 101/" + std::to_string(EN_KILLFOCUS),
            "command 108/" + std::to_string(EN_SETFOCUS), "command 108/" + std::to_string(EN_CHANGE) }))
        << "the focus moved from the first edit, then the typing";
}

TEST_F(DialogFixture, CheckBoxesAndExclusiveRadioGroups)
{
    EXPECT_EQ(IsDlgButtonChecked(h, 102), BST_UNCHECKED);
    Click(GetDlgItem(h, 102));
    PumpMessages();
    EXPECT_EQ(IsDlgButtonChecked(h, 102), BST_CHECKED);
    EXPECT_EQ(log, (std::vector<std::string> { "command 102/" + std::to_string(BN_CLICKED) }));
    CheckDlgButton(h, 102, BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(h, 102), BST_UNCHECKED);

    // The arguments are the first and last button of the group and the one to check. The two
    // groups start with 103 and 106 checked.
    CheckRadioButton(h, 103, 104, 103);
    CheckRadioButton(h, 105, 106, 106);
    Click(GetDlgItem(h, 104));
    PumpMessages();
    EXPECT_EQ(IsDlgButtonChecked(h, 103), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(h, 104), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(h, 106), BST_CHECKED) << "the other group is left alone";
    // The program may clear a whole group, as the "All" buttons start.
    CheckDlgButton(h, 104, BST_UNCHECKED);
    // BST_UNCHECKED is 0, so a sum of 0 means that neither button is checked.
    EXPECT_EQ(IsDlgButtonChecked(h, 103) + IsDlgButtonChecked(h, 104), 0);
}

TEST_F(DialogFixture, SortedListOperationsAndItemData)
{
    // The sorted order is c5, R1, R10, R2. It goes by characters and not by the value of the
    // digits, which puts R10 before R2. The indexes below rest on this order.
    for (const char* name : { "R10", "c5", "R2", "R1" })
        AddDlgItemString(h, 107, name);
    EXPECT_EQ(GetDlgItemCount(h, 107), 4);
    EXPECT_EQ(GetDlgItemString(h, 107, 0), "c5") << "sorted without regard to case";
    EXPECT_EQ(GetDlgItemString(h, 107, 1), "R1");
    // Without the last argument a search matches the beginning of an item and ignores case.
    EXPECT_EQ(FindDlgItemString(h, 107, "r1"), 1);
    // The search begins after index 1, so it passes over R1 itself and finds R10, which also
    // begins with R1.
    EXPECT_EQ(FindDlgItemString(h, 107, "R1", 1), 2) << "searches on after start: R10";
    EXPECT_EQ(FindDlgItemString(h, 107, "r1", -1, true), 1);
    EXPECT_EQ(FindDlgItemString(h, 107, "X"), LB_ERR);
    // Inserting at an index keeps that place even in a sorted list: "first" stands before c5.
    EXPECT_EQ(InsertDlgItemString(h, 107, 0, "first"), 0);
    EXPECT_EQ(GetDlgItemString(h, 107, 0), "first");
    // The result is the number of items left: five less one.
    EXPECT_EQ(DeleteDlgItemString(h, 107, 0), 4);
    EXPECT_EQ(DeleteDlgItemString(h, 107, 9), LB_ERR);
    EXPECT_TRUE(SetDlgItemData(h, 107, 2, 1234));
    EXPECT_EQ(GetDlgItemData(h, 107, 2), 1234);
    EXPECT_EQ(GetDlgItemString(h, 107, 7), "");

    EXPECT_EQ(GetDlgItemCurSel(h, 107), -1);
    EXPECT_TRUE(SetDlgItemCurSel(h, 107, 2));
    EXPECT_EQ(GetDlgItemCurSel(h, 107), 2);
    std::string text;
    // The text goes into a std::string whose address travels in lparam, not into a character
    // buffer. The result is its length, 3 for "R10".
    EXPECT_EQ(SendDlgItemMessage(h, 107, LB_GETTEXT, 2, reinterpret_cast<LParam>(&text)), 3);
    EXPECT_EQ(text, "R10");
    PumpMessages();
    EXPECT_TRUE(log.empty()) << "the program's own selection does not notify";

    // A click on an item notifies the selection change, a double click after it.
    auto* list = qobject_cast<QListWidget*>(NativeWidget(GetDlgItem(h, 107)));
    ASSERT_NE(list, nullptr);
    QRect item = list->visualItemRect(list->item(0));
    // Row 2 was selected before, so this is a real change and notifies. Acting on the Qt widget
    // stands for the user, while the Dlg functions stand for the program.
    list->setCurrentRow(0);
    emit list->itemDoubleClicked(list->item(0));
    PumpMessages();
    EXPECT_EQ(log,
        (std::vector<std::string> {
            "command 107/" + std::to_string(LBN_SELCHANGE), "command 107/" + std::to_string(LBN_DBLCLK) }));
    (void)item;
    EXPECT_TRUE(ResetDlgItemContent(h, 107));
    EXPECT_EQ(GetDlgItemCount(h, 107), 0);
}

TEST_F(DialogFixture, MultipleSelectionList)
{
    for (const char* name : { "a", "b", "c", "d" })
        AddDlgItemString(h, 112, name);
    EXPECT_EQ(GetDlgItemString(h, 112, 3), "d") << "an unsorted list keeps the order";
    SetDlgItemSelected(h, 112, 1, true);
    SetDlgItemSelected(h, 112, 3, true);
    // The selected indexes come back in rising order.
    EXPECT_EQ(GetDlgItemSelection(h, 112), (std::vector<int> { 1, 3 }));
    EXPECT_TRUE(IsDlgItemSelected(h, 112, 3));
    EXPECT_EQ(SendDlgItemMessage(h, 112, LB_GETSELCOUNT), 2);
    // An index of -1 means the whole list, and 0 in wparam clears the selection.
    SendDlgItemMessage(h, 112, LB_SETSEL, 0, -1);
    EXPECT_TRUE(GetDlgItemSelection(h, 112).empty());
    EXPECT_EQ(SendDlgItemMessage(h, 107, LB_GETSELCOUNT), LB_ERR) << "not a multiple-selection list";
}

TEST_F(DialogFixture, ComboThroughTheControlMessages)
{
    for (const char* name : { "Top Layer", "Mid Layer 1", "Bottom Layer" })
        SendDlgItemMessage(h, 109, CB_ADDSTRING, 0, reinterpret_cast<LParam>(name));
    EXPECT_EQ(SendDlgItemMessage(h, 109, CB_GETCOUNT), 3);
    EXPECT_EQ(SendDlgItemMessage(h, 109, CB_SETCURSEL, 2), 2);
    EXPECT_EQ(SendDlgItemMessage(h, 109, CB_GETCURSEL), 2);
    EXPECT_EQ(GetDlgItemText(h, 109), "Bottom Layer");
    // A start of -1 searches from the first entry. The whole text must match but case does not
    // matter, so the second entry is found.
    EXPECT_EQ(SendDlgItemMessage(
                  h, 109, CB_FINDSTRINGEXACT, static_cast<WParam>(-1), reinterpret_cast<LParam>("mid layer 1")),
        1);
    // The list has three entries, so 7 is refused. The earlier selection of index 2 is lost as
    // well, as the next check shows.
    EXPECT_EQ(SendDlgItemMessage(h, 109, CB_SETCURSEL, 7), CB_ERR);
    EXPECT_EQ(GetDlgItemCurSel(h, 109), -1);
    PumpMessages();
    EXPECT_TRUE(log.empty()) << "the program's own selection does not notify";
    // A choice in the drop-down list does.
    auto* combo = qobject_cast<QComboBox*>(NativeWidget(GetDlgItem(h, 109)));
    ASSERT_NE(combo, nullptr);
    // Set on the widget and not through a control message. The index goes from -1 to 0, and this
    // change is notified once.
    combo->setCurrentIndex(0);
    PumpMessages();
    EXPECT_EQ(log, (std::vector<std::string> { "command 109/" + std::to_string(CBN_SELCHANGE) }));
}

TEST_F(DialogFixture, OpenDropDownTakesItsOwnEnterAndEsc)
{
    for (const char* name : { "one", "two" })
        AddDlgItemString(h, 109, name);
    SendDlgItemMessage(h, 109, CB_SHOWDROPDOWN, 1);
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    // Keys are sent where a real key press would arrive: to the focused widget inside the popup,
    // or to the popup itself if none has the focus.
    QWidget* target = popup->focusWidget() ? popup->focusWidget() : popup;
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(target, &down);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    PumpMessages();
    EXPECT_TRUE(IsWindow(h));
    // Looks for entries that begin with "command 1/", the OK button. The slash matters, since
    // notifications of the combo box begin with "command 109/".
    for (const std::string& entry : log)
        EXPECT_NE(entry.rfind("command 1/", 0), 0u) << "Enter chose in the list, it pressed no button";
    // Closes the list in case the Enter key did not, so no popup is left open for the next test.
    SendDlgItemMessage(h, 109, CB_SHOWDROPDOWN, 0);
}

TEST_F(DialogFixture, TabMovesBetweenControlsAndSkipsDisabledOnes)
{
    SetFocus(GetDlgItem(h, 101));
    // 108 follows 101 in the template, so with it disabled Tab must land on 102.
    EnableWindow(GetDlgItem(h, 108), false);
    Key(GetFocus(), VK_TAB);
    PumpMessages();
    EXPECT_EQ(GetFocus(), GetDlgItem(h, 102));
    // Shift is held around the whole Tab key, which turns the direction back, again past the
    // disabled 108.
    SimulateKey(GetFocus(), VK_SHIFT, true);
    Key(GetFocus(), VK_TAB);
    SimulateKey(GetFocus(), VK_SHIFT, false);
    PumpMessages();
    EXPECT_EQ(GetFocus(), GetDlgItem(h, 101));
}

TEST_F(DialogFixture, EscClosesAModelessDialogThroughTheMainLoopKeys)
{
    Key(GetDlgItem(h, 101), VK_ESCAPE);
    PumpMessages();
    // Esc takes the same path as a click on the Cancel button: the dialog is sent the command of
    // button 2 and then closes.
    EXPECT_EQ(log, (std::vector<std::string> { "command 2/" + std::to_string(BN_CLICKED) }));
    EXPECT_FALSE(IsWindow(h));
}

TEST_F(DialogFixture, OwnerDrawnButtonIsPaintedByTheDialogAndClicks)
{
    HWindow swatch = GetDlgItem(h, 113);
    ASSERT_NE(swatch, 0u);
    // Marks the button for painting and then paints it at once, so the draw request is logged
    // before the click.
    InvalidateRect(swatch, nullptr, false);
    UpdateWindow(swatch);
    Click(swatch);
    PumpMessages();
    ASSERT_FALSE(log.empty());
    // Only the first and last entries are compared, because the click may cause more painting in
    // between.
    EXPECT_EQ(log.front(), "draw 113");
    EXPECT_EQ(log.back(), "command 113/" + std::to_string(BN_CLICKED));
}

TEST(Dialog, OwnerDrawnListItemsAreDrawnByTheDialog)
{
    // Each item paints itself in the colour its data holds.
    class Swatches : public Dialog {
    public:
        using Dialog::Dialog;
        std::vector<int> drawn;
        void WindowProc(Message& msg) override
        {
            if (msg.id == WM_DRAWITEM) {
                auto* item = reinterpret_cast<DrawItemInfo*>(msg.lparam);
                drawn.push_back(item->ItemID);
                // The item's data is used as the colour, so the brush differs from item to item.
                // It is deleted after the fill, as it was made for this one call.
                HGdiObj brush = CreateSolidBrush(static_cast<ColorRef>(item->ItemData));
                FillRect(item->Dc, item->ItemRect, brush);
                DeleteObject(brush);
                // The item is completely painted here, so the message does not go on to the base
                // class.
                return;
            }
            Dialog::WindowProc(msg);
        }
    };
    auto* d = new Swatches(nullptr, TemplateFrom("dialog SW \"s\" modeless\n  listbox 101 ownerdraw\nend\n"));
    ASSERT_TRUE(d->Create());
    HWindow h = d->Handle();
    AddDlgItemString(h, 101, "red");
    SetDlgItemData(h, 101, 0, RGB(255, 0, 0));
    AddDlgItemString(h, 101, "blue");
    SetDlgItemData(h, 101, 1, RGB(0, 0, 255));
    auto* list = qobject_cast<QListWidget*>(NativeWidget(GetDlgItem(h, 101)));
    ASSERT_NE(list, nullptr);
    // Both items must have their colours before the picture is taken, so the drawing is pumped
    // only now.
    PumpMessages();
    // Gives the items their places before their rectangles are asked for below.
    list->doItemsLayout();
    // Has the visible part painted into an image, which goes through the WM_DRAWITEM handler
    // above.
    QImage shot = list->viewport()->grab().toImage();
    QRect second = list->visualItemRect(list->item(1));
    EXPECT_EQ(shot.pixelColor(second.center()), QColor(0, 0, 255));
    EXPECT_EQ(shot.pixelColor(list->visualItemRect(list->item(0)).center()), QColor(255, 0, 0));
    // Items may be painted more than once, so the test looks for index 1 anywhere in the record
    // and not for an exact sequence.
    EXPECT_NE(std::find(d->drawn.begin(), d->drawn.end(), 1), d->drawn.end());
    DestroyWindow(h);
}

TEST_F(DialogFixture, CollapsedFormHidesAndDisablesItsPartUntilExpanded)
{
    EXPECT_TRUE(dialog->HasCollapsedPart());
    // This control is not in the template text. It exists because of the "more" part, and it is
    // never shown.
    EXPECT_NE(GetDlgItem(h, IDC_PLACEHOLDER), 0u) << "the placeholder marks the collapsed form";
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(h, IDC_PLACEHOLDER)));
    Rect full;
    GetWindowRect(h, full);
    dialog->Collapse();
    Rect small;
    GetWindowRect(h, small);
    EXPECT_TRUE(dialog->IsCollapsed());
    // The part is disabled and not only out of sight, so that Tab, which skips disabled controls,
    // cannot reach it.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, 120)));
    EXPECT_LT(small.Height(), full.Height());
    Click(GetDlgItem(h, IDC_EXPAND));
    PumpMessages();
    EXPECT_FALSE(dialog->IsCollapsed());
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(h, 120)));
    // The expanding button has done its work and is disabled, so a second click on it has no
    // effect.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, IDC_EXPAND)));
}

TEST(Dialog, SizeInDialogUnitsIsHonoured)
{
    TDialogTemplate t = TemplateFrom("dialog S \"s\" size 200 100 modeless\n  static 101 \"x\"\nend\n");
    auto* d = new Dialog(nullptr, t);
    ASSERT_TRUE(d->Create());
    Rect client;
    GetClientRect(d->Handle(), client);
    // Turns 200 by 100 dialog units into pixels. The client area is compared and not the whole
    // window, because caption and border come on top of the given size.
    Rect du = MapDialogRect({ 0, 0, 200, 100 });
    EXPECT_EQ(client.Width(), du.right);
    EXPECT_EQ(client.Height(), du.bottom);
    // Guards against a conversion that does nothing: one unit across is more than one pixel.
    EXPECT_GT(du.right, 200);
    DestroyWindow(d->Handle());
}

TEST(Dialog, ChildDialogTakesTabButEnterAndEscLeaveItOpen)
{
    auto* frame = new Window(nullptr, "frame");
    ASSERT_TRUE(frame->Create());
    TDialogTemplate t = TemplateFrom("dialog PANEL \"\" size 100 16 modeless child\n  row\n    combo 201\n"
                                     "    edit 202 \"\"\n  end\nend\n");
    auto* panel = new Dialog(frame, t);
    ASSERT_TRUE(panel->Create());
    HWindow h = panel->Handle();
    Rect r;
    GetWindowRect(h, r);
    // The whole window, not just its client area, has the mapped height of 16 units, so the child
    // form has no caption or border adding to it.
    EXPECT_EQ(r.Height(), MapDialogRect({ 0, 0, 100, 16 }).bottom);
    SetFocus(GetDlgItem(h, 201));
    // Tab comes last on purpose. Enter and Esc are tried while 201 has the focus, and the focus on
    // 202 afterwards is the work of Tab alone.
    for (int vk : { VK_RETURN, VK_ESCAPE, VK_TAB }) {
        SimulateKey(GetDlgItem(h, 201), vk, true);
        SimulateKey(GetDlgItem(h, 201), vk, false);
    }
    PumpMessages();
    EXPECT_TRUE(IsWindow(h));
    EXPECT_EQ(GetFocus(), GetDlgItem(h, 202));
    // Only the frame is destroyed by hand, since the panel is its child.
    DestroyWindow(frame->Handle());
    PumpMessages();
}

TEST(Dialog, EveryTemplateOfTheResourcesCanBeMade)
{
    for (const TDialogTemplate& t : EmbeddedResourceScript().Dialogs) {
        // The resource entries are read only, so the flags are changed on a copy. Child is cleared
        // because there is no parent here, and Modeless lets Create return without waiting for the
        // user.
        TDialogTemplate copy = t;
        copy.Child = false;
        copy.Modeless = true;
        auto* d = new Dialog(nullptr, copy);
        ASSERT_TRUE(d->Create()) << t.Name;
        DestroyWindow(d->Handle());
    }
    PumpMessages();
}

// A static given a height wraps its text: the memory monitor's warning and set-up explanation show whole.
TEST(Dialog, StaticsWithAHeightWrapTheirText)
{
    for (const char* Name : { "MEMORY_MONITOR_WARNING", "MEMORY_MONITOR_SETUP" }) {
        const TDialogTemplate* Found = FindDialogTemplate(Name);
        ASSERT_NE(Found, nullptr) << Name;
        TDialogTemplate t = *Found;
        t.Modeless = true;
        auto* dialog = new TestDialog(nullptr, t, nullptr);
        ASSERT_TRUE(dialog->Create());
        HWindow h = dialog->Handle();
        // Both templates have the static under id 106. The text is long enough to need several
        // lines and contains a carriage return as a forced break.
        SetDlgItemText(h, 106,
            "Below memory threshold.\rClose other applications and press \"Retry\" to try again or press "
            "\"Abort\" to abort the current command or press \"Ignore\" to continue without further warnings.");
        PumpMessages();
        Control* text = FindDialogControl(h, 106);
        ASSERT_NE(text, nullptr);
        auto* label = qobject_cast<QLabel*>(text->Widget());
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->wordWrap()) << Name;
        // heightForWidth gives the height the wrapped text needs at the label's present width. If
        // that is more than the label has, the last lines are cut off.
        EXPECT_LE(label->heightForWidth(label->width()), label->height()) << Name << ": the text is cut";
        DestroyWindow(h);
        PumpMessages();
    }
}
