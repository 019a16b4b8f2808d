// Menus from the resources: items, greying and checks by position and command, texts, commands through the queue, the
// MDI switch, popups.
#include <gtest/gtest.h>

#include "platform/mdi.h"
#include "platform/menu.h"
#include "tests/platform/ui_test_helpers.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <string>
#include <vector>

namespace {

// A frame that notes the commands and menu messages it gets.
class TestFrame : public FrameWindow {
public:
    TestFrame()
        : FrameWindow("Menu Test", 0)
    {
    }
    void WindowProc(Message& msg) override
    {
        // Logged before FrameWindow handles it, so the log keeps the order of arrival even if the
        // handling sends more messages.
        if (msg.id == WM_COMMAND || msg.id == WM_INITMENU || msg.id == WM_MENUSELECT || msg.id == WM_SYSCOMMAND)
            log.push_back(msg);
        FrameWindow::WindowProc(msg);
    }
    std::vector<Message> log;
    // Copies the matching messages and leaves the log as it was. Calling it twice gives the same
    // messages again, so a test that wants a fresh count has to clear the log itself.
    std::vector<Message> Take(std::uint32_t id)
    {
        std::vector<Message> found;
        for (const Message& m : log)
            if (m.id == id)
                found.push_back(m);
        return found;
    }
};

// The text must match exactly, with its ampersand and any shortcut after a tab. The first match
// wins, and nullptr means there is none.
QAction* FindAction(QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// Each test gets a new frame and its own load of menu resource 1. The menu is not put on the frame
// here; a test that needs it there does so itself.
class MenuFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new TestFrame();
        ASSERT_TRUE(frame->Create());
        full = LoadMenuResource(1);
        ASSERT_NE(full, 0u);
    }
    void TearDown() override
    {
        // The menu is taken off the frame before it is destroyed, so the frame does not hold a
        // dead handle while its own window goes.
        SetMenu(frame->Handle(), 0);
        DestroyMenu(full);
        DestroyWindow(frame->Handle());
        PumpMessages();
    }
    TestFrame* frame = nullptr;
    HMenu full = 0;
};

} // namespace

TEST(Menu, MissingResourceGivesNoMenu)
{
    EXPECT_EQ(LoadMenuResource(99), 0u);
    EXPECT_EQ(LoadMenuResource("POPUP_NOTHING"), 0u);
    // An unknown menu answers -1, which keeps it apart from a menu with no items.
    EXPECT_EQ(GetMenuItemCount(12345), -1);
}

TEST_F(MenuFixture, ItemsOfTheResourceByPositionAndCommand)
{
    EXPECT_EQ(GetMenuItemCount(full), 11);
    HMenu file = GetSubMenu(full, 0);
    ASSERT_NE(file, 0u);
    EXPECT_EQ(GetMenuString(full, 0, MF_BYPOSITION), "&File");
    // By position, only the items of the given menu count, so the File popup is fetched first. By
    // command, the search also goes down into the popups, which is how 99 is found from the bar.
    EXPECT_EQ(GetMenuItemID(file, 0), 110);
    EXPECT_EQ(GetMenuString(file, 0, MF_BYPOSITION), "&New");
    EXPECT_EQ(GetMenuString(full, 99, MF_BYCOMMAND), "&Undo\tAlt+BkSp") << "found through the popups";
    EXPECT_EQ(GetMenuState(file, 4, MF_BYPOSITION), MF_SEPARATOR);
    EXPECT_EQ(GetMenuItemID(full, 0), -1) << "a popup has no command";
    EXPECT_EQ(GetSubMenu(full, 42), 0u);
    EXPECT_EQ(GetMenuString(full, 4242, MF_BYCOMMAND), "");
}

TEST_F(MenuFixture, GreysChecksAndRenamesByPositionAndByCommand)
{
    // The call answers the state from before the change. Greying an enabled item therefore gives
    // MF_ENABLED, and enabling it again gives MF_GRAYED.
    EXPECT_EQ(EnableMenuItem(full, 3, MF_BYPOSITION | MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(GetMenuState(full, 3, MF_BYPOSITION) & MF_GRAYED, MF_GRAYED);
    EXPECT_EQ(EnableMenuItem(full, 3, MF_BYPOSITION | MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(GetMenuState(full, 3, MF_BYPOSITION) & MF_GRAYED, 0);

    EXPECT_EQ(EnableMenuItem(full, 201, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(GetMenuState(full, 201, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    EXPECT_EQ(EnableMenuItem(full, 4242, MF_BYCOMMAND | MF_GRAYED), -1) << "a missing item is ignored";

    // CheckMenuItem answers the earlier mark in the same way: unchecked on the first call, checked
    // on the second.
    EXPECT_EQ(CheckMenuItem(full, 392, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(GetMenuState(full, 392, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    EXPECT_EQ(CheckMenuItem(full, 392, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);

    // The second 99 is the new command id. Passing the same number changes the text and leaves the
    // item reachable under its old command.
    EXPECT_TRUE(ModifyMenu(full, 99, MF_BYCOMMAND, 99, "&Undo Move Vias\tAlt+BkSp"));
    EXPECT_EQ(GetMenuString(full, 99, MF_BYCOMMAND), "&Undo Move Vias\tAlt+BkSp");

    // The toolkit's menu shows the same state.
    ASSERT_TRUE(SetMenu(frame->Handle(), full));
    QMenuBar* bar = NativeMainWindow(frame->Handle())->menuBar();
    ASSERT_EQ(bar->actions().size(), 11);
    // The menu is already on the frame, so this change has to reach the existing toolkit action
    // and not just the stored menu.
    EnableMenuItem(full, 1, MF_BYPOSITION | MF_GRAYED);
    EXPECT_FALSE(bar->actions()[1]->isEnabled());
    EXPECT_EQ(bar->actions()[0]->text(), "&File");
}

TEST_F(MenuFixture, AClickOnTheBarOpensATitleOnlyWhileItIsNotGreyed)
{
    ASSERT_TRUE(SetMenu(frame->Handle(), full));
    // While the title is greyed the click is refused and no WM_INITMENU is sent. Once it is
    // enabled, the same click opens it and sends exactly one. Position 42 is past the end of the
    // bar and is refused too.
    EnableMenuItem(full, 8, MF_BYPOSITION | MF_GRAYED);
    EXPECT_FALSE(SimulateMenuBarClick(frame->Handle(), 8));
    EXPECT_TRUE(frame->Take(WM_INITMENU).empty());
    EnableMenuItem(full, 8, MF_BYPOSITION | MF_ENABLED);
    EXPECT_TRUE(SimulateMenuBarClick(frame->Handle(), 8));
    EXPECT_EQ(frame->Take(WM_INITMENU).size(), 1u);
    EXPECT_FALSE(SimulateMenuBarClick(frame->Handle(), 42));
}

TEST_F(MenuFixture, ChosenItemArrivesAsCommandThroughTheQueueAfterInitMenu)
{
    ASSERT_TRUE(SetMenu(frame->Handle(), full));
    EXPECT_EQ(GetMenu(frame->Handle()), full);
    QMenuBar* bar = NativeMainWindow(frame->Handle())->menuBar();
    ASSERT_FALSE(bar->actions().isEmpty());
    QMenu* file = bar->actions()[0]->menu();
    ASSERT_NE(file, nullptr);
    PostMessage(frame->Handle(), WM_USER + 7);
    // Unlike TrackPopupMenu, popup returns at once, so the test can go on working with the open
    // menu.
    file->popup(QPoint(0, 0));
    PumpMessages();
    ASSERT_EQ(frame->Take(WM_INITMENU).size(), 1u);
    // The message carries the handle of the whole bar, not that of the File popup that opened.
    EXPECT_EQ(frame->Take(WM_INITMENU)[0].wparam, full);

    QAction* open = FindAction(file, "&Open...");
    ASSERT_NE(open, nullptr);
    // Stands in for the pointer moving onto the item. The queue is not pumped before the log is
    // read, so WM_MENUSELECT has to arrive directly.
    file->setActiveAction(open);
    std::vector<Message> selects = frame->Take(WM_MENUSELECT);
    ASSERT_FALSE(selects.empty());
    EXPECT_EQ(selects.back().wparam, 111u) << "the help line of the item under the pointer";
    // Marked before the item is triggered because Qt flips a checkable action when it is chosen.
    // The mark must still be there afterwards.
    CheckMenuItem(full, 111, MF_BYCOMMAND | MF_CHECKED);
    open->trigger();
    file->hide();
    EXPECT_EQ(GetMenuState(full, 111, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED) << "choosing keeps the program's mark";
    EXPECT_TRUE(frame->Take(WM_COMMAND).empty()) << "commands come through the queue";
    // The choice has only been posted so far. Pumping delivers it, and it must arrive as one
    // WM_COMMAND with 111.
    PumpMessages();
    std::vector<Message> commands = frame->Take(WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].wparam, 111u);
    EXPECT_EQ(frame->Take(WM_MENUSELECT).back().lparam, MakeLParam(0xFFFF, 0)) << "the menu closed";
}

TEST_F(MenuFixture, MaximisedChildPutsItsSystemPopupFirstOnTheBar)
{
    HWindow client = frame->ClientWindow()->Handle();
    HMenu window = GetSubMenu(full, 9);
    // One message to the client sets both the frame's menu and the popup that is to list the
    // children.
    SendMessage(client, WM_MDISETMENU, full, window);
    EXPECT_EQ(GetMenu(frame->Handle()), full);
    auto* child = new MdiChild(frame->ClientWindow(), "board.pcb");
    ASSERT_TRUE(child->Create());
    PumpMessages();
    MdiMaximize(client, child->Handle());
    PumpMessages();
    ASSERT_TRUE(IsZoomed(child->Handle()));
    // The child's system popup takes position 0 and pushes the rest along by one: 11 items become
    // 12, and Window moves from 9 to 10.
    EXPECT_EQ(GetMenuItemCount(full), 12);
    EXPECT_LT(GetMenuItemCount(GetSubMenu(full, 0)), 10) << "the shell finds the Window menu at 10";
    EXPECT_EQ(GetMenuString(GetSubMenu(full, 10), 0, MF_BYPOSITION), "&Tile\tShift+F5");
    // Position 0 is now the system popup, and its Close item must be usable.
    EXPECT_EQ(GetMenuState(GetSubMenu(full, 0), SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED, 0);

    MdiRestore(client, child->Handle());
    PumpMessages();
    // Restoring takes the extra popup away again, so File is back at 0 and Window at 9.
    EXPECT_EQ(GetMenuItemCount(full), 11);
    EXPECT_EQ(GetMenuString(full, 0, MF_BYPOSITION), "&File");

    // The Window popup lists the children when it opens; choosing one activates it.
    QMenuBar* bar = NativeMainWindow(frame->Handle())->menuBar();
    ASSERT_GT(bar->actions().size(), 9);
    QMenu* windowPopup = bar->actions()[9]->menu();
    ASSERT_NE(windowPopup, nullptr);
    windowPopup->popup(QPoint(0, 0));
    // The entry is made of a number with an ampersand and the child's title. It is the last item
    // of the popup and has the id IDM_FIRSTCHILD.
    QAction* entry = FindAction(windowPopup, "&1 board.pcb");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(GetMenuItemID(window, GetMenuItemCount(window) - 1), IDM_FIRSTCHILD);
    windowPopup->hide();
    PumpMessages();
    DestroyWindow(child->Handle());
}

TEST_F(MenuFixture, TrackPopupMenuPostsTheChoiceOrAnswersIt)
{
    HMenu file = GetSubMenu(full, 0);
    // TrackPopupMenu does not return until the menu closes, so the choice must be scheduled before
    // the call and then runs inside its loop. The text is captured by value because the parameter
    // is gone by then. Hiding the popup at the end closes it even when no item matched.
    auto choose = [file](const QString& text) {
        Later([file, text] {
            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(popup, nullptr);
            if (QAction* a = FindAction(popup, text))
                a->trigger();
            popup->hide();
        });
    };
    choose("&Save");
    // The close notices are counted below, so anything logged earlier is dropped first.
    frame->log.clear();
    // With TPM_RETURNCMD the chosen id is the answer itself, and no WM_COMMAND may follow even
    // after pumping.
    EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD, 10, 10, frame->Handle()), 114);
    // The close notice has arrived before the call returns, and only once.
    ASSERT_FALSE(frame->Take(WM_MENUSELECT).empty());
    EXPECT_EQ(frame->Take(WM_MENUSELECT).back().lparam, MakeLParam(0xFFFF, 0));
    const std::size_t Notices = frame->Take(WM_MENUSELECT).size();
    PumpMessages();
    EXPECT_EQ(frame->Take(WM_MENUSELECT).size(), Notices);
    EXPECT_TRUE(frame->Take(WM_COMMAND).empty());

    choose("E&xit");
    // Without that flag the answer 1 says only that the call worked. The choice, 112, comes later
    // through the queue.
    EXPECT_EQ(TrackPopupMenu(file, 0, 10, 10, frame->Handle()), 1);
    PumpMessages();
    ASSERT_EQ(frame->Take(WM_COMMAND).size(), 1u);
    EXPECT_EQ(frame->Take(WM_COMMAND)[0].wparam, 112u);

    // No item has this text, so the popup is merely hidden and the answer is 0.
    choose("nothing");
    EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD, 10, 10, frame->Handle()), 0) << "dismissed";
}

TEST(Menu, BuiltByHandAppendInsertModifyAndDelete)
{
    HMenu popup = CreatePopupMenu();
    EXPECT_TRUE(AppendMenu(popup, MF_STRING, 9901, "&8   Mil"));
    EXPECT_TRUE(AppendMenu(popup, MF_SEPARATOR, 0, ""));
    EXPECT_TRUE(AppendMenu(popup, MF_STRING | MF_GRAYED, 9903, "&Other..."));
    // Inserting at 1 puts the new item before the separator. The order becomes 9901, 9902,
    // separator, 9903, which makes four items.
    EXPECT_TRUE(InsertMenu(popup, 1, MF_BYPOSITION, 9902, "&10  Mil"));
    EXPECT_EQ(GetMenuItemCount(popup), 4);
    EXPECT_EQ(GetMenuItemID(popup, 1), 9902);
    EXPECT_EQ(GetMenuState(popup, 9903, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    // The item is looked up as 9902 and becomes 9912 in the same place, now with a check mark.
    EXPECT_TRUE(ModifyMenu(popup, 9902, MF_BYCOMMAND | MF_CHECKED, 9912, "1&2  Mil"));
    EXPECT_EQ(GetMenuItemID(popup, 1), 9912);
    EXPECT_EQ(GetMenuString(popup, 1, MF_BYPOSITION), "1&2  Mil");
    EXPECT_EQ(GetMenuState(popup, 1, MF_BYPOSITION) & MF_CHECKED, MF_CHECKED);
    // With the first item gone, 9912 moves up from position 1 to 0.
    EXPECT_TRUE(DeleteMenu(popup, 0, MF_BYPOSITION));
    EXPECT_EQ(GetMenuItemID(popup, 0), 9912);
    EXPECT_FALSE(DeleteMenu(popup, 4242, MF_BYCOMMAND));

    HMenu bar = CreateMenu();
    // With MF_POPUP the id argument carries the handle of the submenu, hence the cast.
    EXPECT_TRUE(AppendMenu(bar, MF_POPUP, static_cast<int>(popup), "&Track"));
    EXPECT_TRUE(AppendMenu(bar, MF_STRING, 547, "&Redraw"));
    EXPECT_EQ(GetSubMenu(bar, 0), popup);
    EXPECT_EQ(GetMenuString(bar, 0, MF_BYPOSITION), "&Track");
    EXPECT_EQ(GetMenuItemID(bar, 1), 547);
    EXPECT_EQ(GetMenuString(bar, 9912, MF_BYCOMMAND), "1&2  Mil") << "found through the popup";
    EXPECT_TRUE(DestroyMenu(bar));
    EXPECT_FALSE(IsMenu(bar));
}

TEST(Menu, PopupDestroyedWhileOpenEndsTheTracking)
{
    HMenu popup = CreatePopupMenu();
    AppendMenu(popup, MF_STRING, 9901, "&One");
    // Runs while the menu is being tracked. The tracking has to notice that its menu is gone and
    // answer 0, as for a dismissed menu; otherwise the call would never return.
    Later([popup] { DestroyMenu(popup); });
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 5, 5, 0), 0);
    EXPECT_FALSE(IsMenu(popup));
}

TEST(Menu, EveryMenuResourceLoads)
{
    for (const TMenuResource& m : EmbeddedResourceScript().Menus) {
        HMenu h = LoadMenuResource(m.Id);
        ASSERT_NE(h, 0u) << m.Id;
        // Compares the number of entries at the top level of the resource with the items in the
        // loaded menu, so an entry dropped while loading is caught.
        EXPECT_EQ(GetMenuItemCount(h), static_cast<int>(m.Items.size())) << m.Id;
        EXPECT_TRUE(DestroyMenu(h));
        EXPECT_FALSE(IsMenu(h));
    }
}
