// Menus over the toolkit's menu bar and popups: items by position and command, the MDI switch, popups at the pointer.
#include "platform/menu.h"

#include "platform/mdi.h"
#include "platform/messages.h"
#include "platform/native.h"
#include "platform/window.h"
#include "resources/resource_script.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <map>
#include <vector>

namespace {

// A record is either a bar or a popup. A bar keeps its items in barItems, since it can exist
// before a frame shows it; a popup's items are read from its QMenu. The QPointer clears itself
// when the toolkit deletes the menu, so it is tested before use.
struct MenuRecord {
    bool bar = false;
    QPointer<QMenu> popup; // a popup menu
    QObject* holder = nullptr; // owns a bar's own command actions
    std::vector<QAction*> barItems; // a bar's items in order
    // The menu holding this popup, or 0 at the top. RootOf climbs these links, and command routing
    // depends on them.
    HMenu parent = 0;
    HWindow frame = 0; // the frame showing this bar
    HWindow systemOf = 0; // a window's system popup: items send WM_SYSCOMMAND
    HMenu windowMenu = 0; // a bar's Window popup that lists the MDI children
    std::vector<QAction*> windowList; // the child entries added to a Window popup
};

// Entries of a map stay where they are when others are added, so a MenuRecord pointer remains good
// while submenus are created. It ends when its own entry is erased.
std::map<HMenu, MenuRecord> menus;
// Handles start at 1 because 0 means no menu, and they count upward, so a destroyed menu's handle
// is not handed out again.
HMenu nextMenu = 1;
std::map<HWindow, HMenu> frameMenus; // the bar each frame shows
std::map<HWindow, HWindow> maximizedChild; // frame -> child whose system popup is on the bar
// Filled on demand by GetSystemMenu and cleared by DropRecord.
std::map<HWindow, HMenu> systemMenus;

// A running TrackPopupMenu: where the choice goes, and the choice.
struct Tracking {
    HMenu popup;
    HWindow owner;
    bool post;
    int chosen = 0;
};
// Used as a stack, since a window may track another popup while one is open. Searches run from the
// back, so the innermost one wins.
std::vector<Tracking> tracking;

// Names of the properties that tie an action to its command, its popup handle and its text as
// given. An action without the property reads as 0 or as empty text.
const char* kCommand = "kdxCommand";
const char* kPopup = "kdxPopup";
const char* kText = "kdxText";

MenuRecord* Find(HMenu m)
{
    auto it = menus.find(m);
    return it == menus.end() ? nullptr : &it->second;
}

// The result is a copy, so callers may change the menu while they walk it. Separators count as
// positions, and so do the child entries once they have been added to a Window popup.
std::vector<QAction*> Items(const MenuRecord& r)
{
    if (r.bar)
        return r.barItems;
    if (!r.popup)
        return {};
    const QList<QAction*> actions = r.popup->actions();
    return std::vector<QAction*>(actions.begin(), actions.end());
}

// Only checked items show a check box, as the classic menus leave no mark on the others.
void SetCheck(QAction* a, bool checked)
{
    // The action is made checkable before the mark is set, and stops being checkable only after
    // the mark is cleared.
    if (checked)
        a->setCheckable(true);
    a->setChecked(checked);
    if (!checked)
        a->setCheckable(false);
}

// A nonzero answer is how the rest of this code tells a submenu item from a plain command.
HMenu PopupOf(QAction* a)
{
    return a ? static_cast<HMenu>(a->property(kPopup).toUInt()) : 0;
}
int CommandOf(QAction* a)
{
    return a ? a->property(kCommand).toInt() : 0;
}

HMenu RootOf(HMenu m)
{
    // With bar 1, its popup 2 and a popup 3 inside that, starting at 3 moves to 2, then to 1, and
    // stops there because 1 has no parent. An unknown handle comes back unchanged.
    for (MenuRecord* r = Find(m); r && r->parent; r = Find(r->parent))
        m = r->parent;
    return m;
}

// Where the menu's commands and notifications go.
HWindow OwnerOf(HMenu m)
{
    // The order of the tests matters: a running TrackPopupMenu names its own owner, then a system
    // popup is tried, and last the frame showing the bar. The answer is 0 for a bar that no frame
    // shows.
    HMenu root = RootOf(m);
    for (auto it = tracking.rbegin(); it != tracking.rend(); ++it)
        if (RootOf(it->popup) == root || it->popup == m)
            return it->owner;
    MenuRecord* r = Find(root);
    if (!r)
        return 0;
    if (r->systemOf) {
        // On a frame's bar the system popup talks to the frame for WM_INITMENU.
        for (auto& [frame, child] : maximizedChild)
            if (child == r->systemOf)
                return frame;
        return r->systemOf;
    }
    return r->frame;
}

HMenu NewRecord(MenuRecord record)
{
    HMenu h = nextMenu++;
    menus.emplace(h, std::move(record));
    return h;
}

void OnTriggered(HMenu menu, QAction* action)
{
    // The toolkit flips a checked item when it is chosen; the program sets its marks itself.
    if (action->isCheckable())
        action->setChecked(!action->isChecked());
    // A choice in a tracked popup goes to that call alone. It is recorded even when nothing is
    // posted, as that is how TrackPopupMenu learns the command to return.
    int command = CommandOf(action);
    MenuRecord* r = Find(RootOf(menu));
    for (auto it = tracking.rbegin(); it != tracking.rend(); ++it)
        if (RootOf(it->popup) == RootOf(menu) || it->popup == menu) {
            it->chosen = command;
            if (it->post)
                PostMessage(it->owner, WM_COMMAND, static_cast<WParam>(command), 0);
            return;
        }
    // System commands go to the window that owns the popup, even while the popup sits on a frame's
    // bar. This is why OwnerOf is not used here: it would name the frame.
    if (r && r->systemOf) {
        PostMessage(r->systemOf, WM_SYSCOMMAND, static_cast<WParam>(command), 0);
        return;
    }
    // Posted, so the command runs from the message loop and not inside the toolkit's menu
    // handling.
    if (HWindow owner = OwnerOf(menu))
        PostMessage(owner, WM_COMMAND, static_cast<WParam>(command), 0);
}

void OnHovered(HMenu menu, QAction* action)
{
    HWindow owner = OwnerOf(menu);
    if (!owner || !action)
        return;
    unsigned flags = 0;
    // For a plain item wparam is the command; for a submenu it is the popup's handle, and MF_POPUP
    // tells the two apart.
    WParam item = static_cast<WParam>(CommandOf(action));
    if (HMenu sub = PopupOf(action)) {
        flags |= MF_POPUP;
        item = sub;
    }
    if (!action->isEnabled())
        flags |= MF_GRAYED;
    if (action->isChecked())
        flags |= MF_CHECKED;
    if (action->isSeparator())
        flags |= MF_SEPARATOR;
    if (MenuRecord* r = Find(RootOf(menu)); r && r->systemOf)
        flags |= MF_SYSMENU;
    // Sent at once, so that the owner can follow the pointer, for example with a help text.
    SendMessage(owner, WM_MENUSELECT, item, MakeLParam(static_cast<int>(flags), static_cast<int>(menu)));
}

// The menu handle must be the one that will hold the action, because the slot finds the receiver
// through it. The parent object decides how long the action lives.
QAction* MakeCommandAction(HMenu menu, QObject* parent, int command, const std::string& text, unsigned flags)
{
    auto* action = new QAction(QString::fromStdString(text), parent);
    action->setProperty(kCommand, command);
    action->setProperty(kText, QString::fromStdString(text));
    SetCheck(action, flags & MF_CHECKED);
    action->setEnabled(!(flags & (MF_GRAYED | MF_DISABLED)));
    QObject::connect(action, &QAction::triggered, action, [menu, action] { OnTriggered(menu, action); });
    return action;
}

QAction* MakeSeparator(QObject* parent)
{
    auto* action = new QAction(parent);
    action->setSeparator(true);
    return action;
}

unsigned ItemFlags(const TMenuItemResource& item)
{
    unsigned flags = 0;
    if (item.Flags & mif_Grayed)
        flags |= MF_GRAYED;
    if (item.Flags & mif_Checked)
        flags |= MF_CHECKED;
    return flags;
}

// The toolkit menus have no columns: a column break keeps its flag only.
void MarkBreak(QAction* action, bool brk)
{
    // Read back by GetMenuState as MF_MENUBREAK.
    action->setProperty("kdxBreak", brk);
}

void AttachPopupSignals(HMenu h, QMenu* menu)
{
    // The slots keep the handle and not the record, and look it up each time, since the record can
    // be dropped before the QMenu is deleted.
    QObject::connect(menu, &QMenu::hovered, menu, [h](QAction* a) { OnHovered(h, a); });
    QObject::connect(menu, &QMenu::aboutToShow, menu, [h] {
        MenuRecord* r = Find(h);
        if (!r)
            return;
        // WM_INITMENU goes out when a popup of the bar opens (menu mode starts).
        MenuRecord* parent = Find(r->parent);
        // Only popups directly on a bar count, not deeper ones. During TrackPopupMenu nothing goes
        // out here, because that call has sent its own notice. Sending rather than posting lets
        // the owner set marks and enable items before the popup appears.
        if (parent && parent->bar && !parent->parent && tracking.empty())
            if (HWindow owner = OwnerOf(h))
                SendMessage(owner, WM_INITMENU, r->parent, 0);
        // A system popup has no parent, so the test above passes it by. Its frame is found through
        // the maximised child, and wparam names the frame's whole bar.
        if (r->systemOf && tracking.empty())
            for (auto& [frame, child] : maximizedChild)
                if (child == r->systemOf) {
                    SendMessage(frame, WM_INITMENU, GetMenu(frame), 0);
                    break;
                }
        // The Window popup lists the MDI children after its own items.
        for (auto& [bar, rec] : menus)
            if (rec.bar && rec.windowMenu == h && rec.frame) {
                // The list is rebuilt at each opening. Deleting an action also takes it out of the
                // popup, so the entries from last time vanish before new ones are added.
                for (QAction* old : r->windowList)
                    delete old;
                r->windowList.clear();
                auto* frame = dynamic_cast<FrameWindow*>(WindowFromHandle(rec.frame));
                if (!frame || !frame->ClientWindow() || !r->popup)
                    break;
                HWindow client = frame->ClientWindow()->Handle();
                HWindow active = MdiGetActive(client);
                int n = 0;
                // At most nine children are listed, one for each digit key. The separator comes
                // with the first child, so an empty client adds nothing. A third child titled Plan
                // becomes "&3 Plan" with command IDM_FIRSTCHILD + 2.
                for (HWindow c = GetWindow(client, GW_CHILD); c && n < 9; c = GetWindow(c, GW_HWNDNEXT)) {
                    if (n == 0)
                        r->windowList.push_back(r->popup->addSeparator());
                    std::string text = "&" + std::to_string(n + 1) + " " + GetWindowText(c);
                    QAction* entry = r->popup->addAction(QString::fromStdString(text));
                    entry->setProperty(kCommand, IDM_FIRSTCHILD + n);
                    entry->setProperty(kText, QString::fromStdString(text));
                    SetCheck(entry, c == active);
                    // The entry activates its child directly and posts no WM_COMMAND. The child
                    // may be destroyed between listing and choosing, hence the check.
                    QObject::connect(entry, &QAction::triggered, entry, [client, c] {
                        if (IsWindow(c))
                            MdiActivate(client, c);
                    });
                    r->windowList.push_back(entry);
                    ++n;
                }
                break;
            }
    });
    QObject::connect(menu, &QMenu::aboutToHide, menu, [h] {
        MenuRecord* r = Find(h);
        if (!r)
            return;
        // A tracked popup tells its owner itself, before TrackPopupMenu returns: a notice still in the
        // queue would arrive after the caller has restored what the menu changed.
        for (const Tracking& t : tracking)
            if (t.popup == h)
                return;
        // Only a popup on a bar or one without a parent reports the end of the menu. A closing
        // submenu stays silent, because the menu above it may still be open. The low word 0xFFFF
        // with menu 0 is the classic sign that the menu closed.
        MenuRecord* parent = Find(r->parent);
        if (!r->parent || (parent && parent->bar))
            if (HWindow owner = OwnerOf(h))
                PostMessage(owner, WM_MENUSELECT, 0, MakeLParam(0xFFFF, 0));
    });
}

// Without a parent widget the toolkit does not own the popup, and DestroyMenu has to delete it.
// The handle exists only after NewRecord, so the property and the signals that carry it come
// afterwards.
HMenu NewPopup(QWidget* parentWidget, HMenu parent, const std::string& title)
{
    auto* menu = new QMenu(QString::fromStdString(title), parentWidget);
    menu->menuAction()->setProperty(kText, QString::fromStdString(title));
    MenuRecord record;
    record.popup = menu;
    record.parent = parent;
    HMenu h = NewRecord(std::move(record));
    menu->menuAction()->setProperty(kPopup, static_cast<uint>(h));
    AttachPopupSignals(h, menu);
    return h;
}

void FillPopup(HMenu h, const std::vector<TMenuItemResource>& items)
{
    QMenu* menu = Find(h)->popup;
    for (const TMenuItemResource& item : items) {
        QAction* action;
        if (item.Flags & mif_Separator)
            action = menu->addSeparator();
        else if (item.Flags & mif_Popup) {
            // The submenu gets this QMenu as its toolkit parent and is deleted with it. Its record
            // is linked to h, so commands chosen inside it reach the same owner.
            HMenu sub = NewPopup(menu, h, item.Text);
            FillPopup(sub, item.Items);
            action = Find(sub)->popup->menuAction();
            action->setEnabled(!(item.Flags & mif_Grayed));
            menu->addAction(action);
        } else {
            unsigned flags = ItemFlags(item);
            action = MakeCommandAction(h, menu, item.Command, item.Text, flags);
            menu->addAction(action);
        }
        MarkBreak(action, item.Flags & mif_Break);
    }
}

// Shows the bar's items on the frame's toolkit menu bar.
void SyncBar(HWindow frame)
{
    QMainWindow* main = NativeMainWindow(frame);
    if (!main)
        return;
    QMenuBar* bar = main->menuBar();
    // The toolkit bar outlives many menus, so the property makes sure the signal is connected once
    // and a hover is not reported twice. The slot asks for the menu at the time of the hover, as
    // the frame may have changed it.
    if (!bar->property("kdxHooked").toBool()) {
        // Moving over the bar's titles is reported as over a popup.
        bar->setProperty("kdxHooked", true);
        QObject::connect(bar, &QMenuBar::hovered, bar, [frame](QAction* a) {
            if (HMenu shown = GetMenu(frame))
                OnHovered(shown, a);
        });
    }
    // Clearing only takes the actions off the bar. They belong to the bar's holder or to their
    // popups and are added again below.
    bar->clear();
    auto it = frameMenus.find(frame);
    MenuRecord* r = it == frameMenus.end() ? nullptr : Find(it->second);
    // A frame without a menu hides its bar, so no empty strip takes up room.
    if (!r) {
        bar->hide();
        return;
    }
    for (QAction* a : r->barItems)
        bar->addAction(a);
    bar->show();
}

void SetActionText(QAction* a, const std::string& text)
{
    a->setText(QString::fromStdString(text));
    a->setProperty(kText, QString::fromStdString(text));
    if (HMenu sub = PopupOf(a))
        if (MenuRecord* r = Find(sub); r && r->popup)
            r->popup->setTitle(QString::fromStdString(text));
}

// Finds the item by command (through the popups) or by position.
bool Locate(HMenu menu, unsigned item, unsigned flags, HMenu& owner, QAction*& action)
{
    // By position only this menu is searched. By command the search goes down into popups and the
    // first match wins: on a bar whose File popup holds 100 and 101, asking for 101 sets owner to
    // the File popup, not the bar. The two outputs stay untouched when nothing is found.
    MenuRecord* r = Find(menu);
    if (!r)
        return false;
    std::vector<QAction*> items = Items(*r);
    if (flags & MF_BYPOSITION) {
        if (item >= items.size())
            return false;
        owner = menu;
        action = items[item];
        return true;
    }
    for (QAction* a : items) {
        if (HMenu sub = PopupOf(a)) {
            if (Locate(sub, item, flags, owner, action))
                return true;
        } else if (!a->isSeparator() && CommandOf(a) == static_cast<int>(item)) {
            owner = menu;
            action = a;
            return true;
        }
    }
    return false;
}

void DropRecord(HMenu h)
{
    MenuRecord* r = Find(h);
    if (!r)
        return;
    // Only the records go here; deleting the toolkit objects is left to DestroyMenu. A popup whose
    // parent is another menu keeps its record, which also spares a child's system popup placed on
    // this bar.
    for (QAction* a : Items(*r))
        if (HMenu sub = PopupOf(a); sub && Find(sub) && Find(sub)->parent == h)
            DropRecord(sub);
    for (auto it = systemMenus.begin(); it != systemMenus.end(); ++it)
        if (it->second == h) {
            // Forgetting the entry lets GetSystemMenu build a fresh popup next time.
            systemMenus.erase(it);
            break;
        }
    menus.erase(h);
}

HMenu LoadFrom(const TMenuResource* resource)
{
    InstallMenuHooks();
    if (!resource)
        return 0;
    MenuRecord record;
    record.bar = true;
    // The bar's plain actions need an owner before any frame has a toolkit bar for them, and they
    // must survive a move to another frame.
    record.holder = new QObject();
    HMenu h = NewRecord(std::move(record));
    for (const TMenuItemResource& item : resource->Items) {
        QAction* action;
        MenuRecord* r = Find(h);
        if (item.Flags & mif_Popup) {
            // Popups of a bar have no toolkit parent; DestroyMenu finds and deletes them through
            // barItems.
            HMenu sub = NewPopup(nullptr, h, item.Text);
            FillPopup(sub, item.Items);
            action = Find(sub)->popup->menuAction();
            action->setEnabled(!(item.Flags & mif_Grayed));
        } else if (item.Flags & mif_Separator)
            action = MakeSeparator(r->holder);
        else
            action = MakeCommandAction(h, r->holder, item.Command, item.Text, ItemFlags(item));
        Find(h)->barItems.push_back(action);
    }
    return h;
}

// While a child is maximised its system popup is the first item of the frame's bar.
void PlaceSystemPopup(HWindow frame, HMenu bar, bool on)
{
    MenuRecord* r = Find(bar);
    if (!r)
        return;
    auto& items = r->barItems;
    // A system popup already there is removed first, so repeated calls cannot place it twice. Only
    // barItems changes here; the caller runs SyncBar to show it.
    items.erase(std::remove_if(items.begin(), items.end(),
                    [](QAction* a) {
                        MenuRecord* sub = Find(PopupOf(a));
                        return sub && sub->systemOf;
                    }),
        items.end());
    auto child = maximizedChild.find(frame);
    if (!on || child == maximizedChild.end())
        return;
    // The child may be gone without having been restored, so its entry is dropped instead of being
    // used.
    if (!IsWindow(child->second)) {
        maximizedChild.erase(child);
        return;
    }
    MenuRecord* s = Find(GetSystemMenu(child->second));
    if (s && s->popup)
        items.insert(items.begin(), s->popup->menuAction());
}

} // namespace

HMenu LoadMenuResource(int id)
{
    return LoadFrom(FindMenuResource(id));
}

HMenu LoadMenuResource(const std::string& name)
{
    return LoadFrom(FindMenuResource(name));
}

HMenu CreateMenu()
{
    InstallMenuHooks();
    MenuRecord record;
    record.bar = true;
    record.holder = new QObject();
    return NewRecord(std::move(record));
}

HMenu CreatePopupMenu()
{
    InstallMenuHooks();
    return NewPopup(nullptr, 0, "");
}

bool DestroyMenu(HMenu menu)
{
    MenuRecord* r = Find(menu);
    if (!r)
        return false;
    // The frame lets go of the bar first, so SyncBar takes the actions off the toolkit bar before
    // they are deleted below.
    for (auto it = frameMenus.begin(); it != frameMenus.end(); ++it)
        if (it->second == menu) {
            HWindow frame = it->first;
            frameMenus.erase(it);
            SyncBar(frame);
            break;
        }
    bool bar = r->bar;
    QObject* holder = r->holder;
    // The popups are collected before DropRecord, because afterwards their handles no longer lead
    // to them. A system popup on the bar has no parent menu, so it is not among them.
    std::vector<QMenu*> owned;
    if (bar)
        for (QAction* a : r->barItems)
            if (HMenu sub = PopupOf(a); sub && Find(sub) && Find(sub)->parent == menu && Find(sub)->popup)
                owned.push_back(Find(sub)->popup);
    // A popup is deleted directly, while a bar's own actions go with its holder. For a popup the
    // holder is null and deleting it does nothing.
    QPointer<QMenu> popup = r->popup;
    DropRecord(menu);
    for (QMenu* m : owned)
        delete m;
    delete holder;
    if (popup && !bar)
        delete popup.data();
    return true;
}

bool IsMenu(HMenu menu)
{
    return Find(menu) != nullptr;
}

bool SetMenu(HWindow frame, HMenu menu)
{
    // Menu 0 is allowed and removes the bar, but an unknown handle is refused before anything
    // changes.
    if (!NativeMainWindow(frame) || (menu && !Find(menu)))
        return false;
    auto old = frameMenus.find(frame);
    if (old != frameMenus.end()) {
        // The old bar gives up the system popup and its link to the frame, so it no longer sends
        // commands there. It is not destroyed and can be set again later.
        PlaceSystemPopup(frame, old->second, false);
        if (MenuRecord* r = Find(old->second))
            r->frame = 0;
    }
    if (menu) {
        frameMenus[frame] = menu;
        Find(menu)->frame = frame;
        PlaceSystemPopup(frame, menu, true);
    } else
        frameMenus.erase(frame);
    SyncBar(frame);
    return true;
}

HMenu GetMenu(HWindow frame)
{
    auto it = frameMenus.find(frame);
    return it == frameMenus.end() ? 0 : it->second;
}

bool DrawMenuBar(HWindow frame)
{
    if (!NativeMainWindow(frame))
        return false;
    SyncBar(frame);
    return true;
}

bool MdiSetMenu(HWindow frame, HMenu menu, HMenu windowMenu)
{
    // Menu 0 keeps the current bar and changes only which popup lists the children.
    if (menu && !SetMenu(frame, menu))
        return false;
    if (MenuRecord* r = Find(menu ? menu : GetMenu(frame)))
        r->windowMenu = windowMenu;
    return true;
}

void InstallMenuHooks()
{
    // Installed again on every call, so that a test that borrowed a hook cannot leave the menus without it.
    SetMenuAttachHook([](HWindow window, HMenu menu) { SetMenu(window, menu); });
    SetMdiSetMenuHook([](HWindow frame, HMenu menu, HMenu windowMenu) { MdiSetMenu(frame, menu, windowMenu); });
    SetMdiMaximizeHook([](HWindow frame, HWindow child, bool maximized) {
        HMenu bar = GetMenu(frame);
        // The popup is taken off, the entry updated and the popup placed again, in that order,
        // since PlaceSystemPopup reads the entry. If B is maximised before A reports being
        // restored, the entry already names B, and A's late notice leaves it alone.
        PlaceSystemPopup(frame, bar, false);
        if (maximized)
            maximizedChild[frame] = child;
        else if (maximizedChild.count(frame) && maximizedChild[frame] == child)
            maximizedChild.erase(frame);
        PlaceSystemPopup(frame, bar, true);
        SyncBar(frame);
        // Our system popup stands where the toolkit puts the child's icon menu, which
        // it adds once the maximising is done.
        if (QMainWindow* main = NativeMainWindow(frame); main && maximized)
            QTimer::singleShot(0, main->menuBar(), [bar = QPointer<QMenuBar>(main->menuBar())] {
                if (QWidget* corner = bar ? bar->cornerWidget(Qt::TopLeftCorner) : nullptr)
                    corner->hide();
            });
    });
}

int GetMenuItemCount(HMenu menu)
{
    MenuRecord* r = Find(menu);
    // An unknown menu gives -1, so it can be told from an empty one. AppendMenu relies on this.
    return r ? static_cast<int>(Items(*r).size()) : -1;
}

HMenu GetSubMenu(HMenu menu, int position)
{
    MenuRecord* r = Find(menu);
    if (!r || position < 0)
        return 0;
    std::vector<QAction*> items = Items(*r);
    return position < static_cast<int>(items.size()) ? PopupOf(items[position]) : 0;
}

int GetMenuItemID(HMenu menu, int position)
{
    MenuRecord* r = Find(menu);
    if (!r || position < 0)
        return -1;
    std::vector<QAction*> items = Items(*r);
    // A submenu has no command and gives -1, like a bad position. A separator gives 0.
    if (position >= static_cast<int>(items.size()) || PopupOf(items[position]))
        return -1;
    return CommandOf(items[position]);
}

int GetMenuState(HMenu menu, unsigned item, unsigned flags)
{
    HMenu owner = 0;
    QAction* a = nullptr;
    if (!Locate(menu, item, flags, owner, a))
        return -1;
    // A plain enabled item can give 0, so callers must compare with -1 to see that the item was
    // not found.
    int state = 0;
    if (!a->isEnabled())
        state |= MF_GRAYED;
    if (a->isChecked())
        state |= MF_CHECKED;
    if (a->isSeparator())
        state |= MF_SEPARATOR;
    if (PopupOf(a))
        state |= MF_POPUP;
    if (a->property("kdxBreak").toBool())
        state |= MF_MENUBREAK;
    return state;
}

int EnableMenuItem(HMenu menu, unsigned item, unsigned flags)
{
    HMenu owner = 0;
    QAction* a = nullptr;
    if (!Locate(menu, item, flags, owner, a))
        return -1;
    // The flags do double work: they say how to find the item and carry its new state. The answer
    // is the state before the change, so it is read first.
    int before = a->isEnabled() ? MF_ENABLED : MF_GRAYED;
    a->setEnabled(!(flags & (MF_GRAYED | MF_DISABLED)));
    return before;
}

int CheckMenuItem(HMenu menu, unsigned item, unsigned flags)
{
    HMenu owner = 0;
    QAction* a = nullptr;
    if (!Locate(menu, item, flags, owner, a))
        return -1;
    // As with EnableMenuItem, the former state is returned, so a caller can put it back later.
    int before = a->isChecked() ? MF_CHECKED : MF_UNCHECKED;
    SetCheck(a, flags & MF_CHECKED);
    return before;
}

std::string GetMenuString(HMenu menu, unsigned item, unsigned flags)
{
    HMenu owner = 0;
    QAction* a = nullptr;
    if (!Locate(menu, item, flags, owner, a))
        return {};
    // The text comes back as it was given, with its ampersand and any tabbed shortcut. A separator
    // has none and gives an empty string, the same as an item not found.
    return a->property(kText).toString().toStdString();
}

bool SetMenuItemText(HMenu menu, unsigned item, unsigned flags, const std::string& text)
{
    HMenu owner = 0;
    QAction* a = nullptr;
    if (!Locate(menu, item, flags, owner, a) || a->isSeparator())
        return false;
    SetActionText(a, text);
    return true;
}

bool ModifyMenu(HMenu menu, unsigned item, unsigned flags, int newCommand, const std::string& text)
{
    HMenu owner = 0;
    QAction* a = nullptr;
    if (!Locate(menu, item, flags, owner, a))
        return false;
    // A submenu item is known by its popup and keeps no command of its own.
    if (!(flags & MF_POPUP) && !PopupOf(a))
        a->setProperty(kCommand, newCommand);
    if (!a->isSeparator()) {
        // The flags replace the state entirely: leaving out MF_CHECKED clears an existing mark,
        // and leaving out the grayed flags enables the item.
        a->setEnabled(!(flags & (MF_GRAYED | MF_DISABLED)));
        SetCheck(a, flags & MF_CHECKED);
        SetActionText(a, text);
    }
    return true;
}

bool InsertMenu(HMenu menu, unsigned position, unsigned flags, int commandOrPopup, const std::string& text)
{
    MenuRecord* r = Find(menu);
    if (!r)
        return false;
    std::vector<QAction*> items = Items(*r);
    if (!(flags & MF_BYPOSITION)) {
        // By command: before the item with that command in this menu.
        std::size_t at = items.size();
        // Submenus are not searched, unlike in Locate. If the command occurs more than once the
        // last one counts, and without a match the item goes to the end.
        for (std::size_t i = 0; i < items.size(); ++i)
            if (CommandOf(items[i]) == static_cast<int>(position) && !PopupOf(items[i]))
                at = i;
        position = static_cast<unsigned>(at);
    }
    // A position past the end appends: with 3 items, 10 becomes 3.
    if (position > items.size())
        position = static_cast<unsigned>(items.size());
    QObject* parent = r->bar ? r->holder : static_cast<QObject*>(r->popup.data());
    QAction* action;
    if (flags & MF_SEPARATOR)
        action = MakeSeparator(parent);
    else if (flags & MF_POPUP) {
        MenuRecord* sub = Find(static_cast<HMenu>(commandOrPopup));
        if (!sub || !sub->popup || sub == r)
            return false;
        // This link makes commands from the inserted popup reach this menu's owner, and makes the
        // popup's record go when this menu is dropped.
        sub->parent = menu;
        sub->popup->setTitle(QString::fromStdString(text));
        action = sub->popup->menuAction();
        action->setProperty(kText, QString::fromStdString(text));
    } else
        action = MakeCommandAction(menu, parent, commandOrPopup, text, flags);
    if (r->bar) {
        r->barItems.insert(r->barItems.begin() + position, action);
        if (r->frame)
            SyncBar(r->frame);
    } else {
        // Inserting before a null action appends, which covers the position just past the last
        // item.
        QAction* before = position < items.size() ? items[position] : nullptr;
        r->popup->insertAction(before, action);
    }
    return true;
}

bool AppendMenu(HMenu menu, unsigned flags, int commandOrPopup, const std::string& text)
{
    int count = GetMenuItemCount(menu);
    // Position is forced, so the count is not mistaken for a command to search for.
    return count >= 0 && InsertMenu(menu, static_cast<unsigned>(count), flags | MF_BYPOSITION, commandOrPopup, text);
}

bool DeleteMenu(HMenu menu, unsigned item, unsigned flags)
{
    HMenu owner = 0;
    QAction* a = nullptr;
    if (!Locate(menu, item, flags, owner, a))
        return false;
    MenuRecord* r = Find(owner);
    if (HMenu sub = PopupOf(a))
        DestroyMenu(sub);
    else if (r->bar) {
        r->barItems.erase(std::remove(r->barItems.begin(), r->barItems.end(), a), r->barItems.end());
        delete a;
    } else
        delete a;
    if (r->bar && r->frame)
        SyncBar(r->frame);
    return true;
}

int TrackPopupMenu(HMenu popup, unsigned flags, int x, int y, HWindow owner)
{
    MenuRecord* r = Find(popup);
    if (!r || !r->popup)
        return 0;
    QPointer<QMenu> menu = r->popup;
    // The owner is told before the popup is shown, so it can still set marks and enable items.
    SendMessage(owner, WM_INITMENU, popup, 0);
    // From here until the pop at the end, choices and notices of this popup go to this owner. The
    // command is posted only when the caller did not ask to have it returned.
    tracking.push_back({ popup, owner, !(flags & TPM_RETURNCMD), 0 });
    bool closed = false;
    QMetaObject::Connection hidden = QObject::connect(menu, &QMenu::aboutToHide, menu, [&closed] {
        closed = true;
        // GetMessage waits for a message, so an empty one is posted to wake the loop and let it
        // see that the popup has closed.
        PostMessage(0, WM_NULL, 0, 0);
    });
    // A menu destroyed while it is open ends the loop as well.
    QMetaObject::Connection gone = QObject::connect(menu, &QObject::destroyed, [&closed] {
        closed = true;
        PostMessage(0, WM_NULL, 0, 0);
    });
    menu->popup(QPoint(x, y));
    bool quit = false;
    int quitCode = 0;
    // A nested message loop keeps the program's windows working while the call waits for a choice.
    while (!closed && menu && menu->isVisible()) {
        Message msg;
        if (!GetMessage(msg)) {
            // The program is ending. The code is kept and posted again after the cleanup, or the
            // outer loop would never hear of it.
            quit = true;
            quitCode = static_cast<int>(msg.wparam);
            break;
        }
        if (msg.id == WM_NULL && msg.window == 0)
            continue;
        TranslateMessage(msg);
        DispatchMessage(msg);
    }
    // The toolkit hides a menu before it triggers the chosen item.
    if (menu) {
        // Both slots refer to a local variable, so they are cut before the function can return and
        // leave them dangling.
        QObject::disconnect(hidden);
        QObject::disconnect(gone);
        menu->hide();
    }
    // Running the pending events lets the trigger that follows the hiding reach OnTriggered while
    // this entry is still on the stack. Only then is the choice read.
    QCoreApplication::processEvents();
    int chosen = tracking.back().chosen;
    tracking.pop_back();
    // The owner may have been destroyed during the loop. Sending makes the closing notice arrive
    // before the caller goes on.
    if (IsWindow(owner))
        SendMessage(owner, WM_MENUSELECT, 0, MakeLParam(0xFFFF, 0));
    if (quit)
        PostQuitMessage(quitCode);
    // Choosing command 105 returns 105 with TPM_RETURNCMD and 1 without it. Closing the popup
    // without a choice returns 0 in both cases.
    return (flags & TPM_RETURNCMD) ? chosen : (chosen != 0 ? 1 : 0);
}

// The position counts what the bar shows, so a maximised child's system popup takes position 0.
// True means a popup opened; a plain command item gives false even though the click reaches it.
bool SimulateMenuBarClick(HWindow frame, int position)
{
    QMainWindow* main = NativeMainWindow(frame);
    if (!main || position < 0)
        return false;
    QMenuBar* bar = main->menuBar();
    const QList<QAction*> items = bar->actions();
    if (position >= items.size())
        return false;
    QAction* item = items[position];
    const QPointF at = bar->actionGeometry(item).center();
    const QPointF global = bar->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &release);
    QCoreApplication::processEvents();
    QMenu* popup = item->menu();
    const bool opened = popup && popup->isVisible();
    // The popup is closed again, so one simulated click does not affect the next.
    if (opened)
        popup->hide();
    QCoreApplication::processEvents();
    return opened;
}

HMenu GetSystemMenu(HWindow window)
{
    auto it = systemMenus.find(window);
    // The popup is built once and then reused, but only while its record still exists.
    if (it != systemMenus.end() && Find(it->second))
        return it->second;
    HMenu h = NewPopup(nullptr, 0, "\u2261");
    MenuRecord* r = Find(h);
    // This mark sends the popup's choices as WM_SYSCOMMAND to the window and lets PlaceSystemPopup
    // recognise the item on a bar.
    r->systemOf = window;
    // An entry with null text stands for a separator.
    static const std::pair<int, const char*> items[] = {
        { SC_RESTORE, "&Restore" },
        { SC_MOVE, "&Move" },
        { SC_SIZE, "&Size" },
        { SC_MINIMIZE, "Mi&nimize" },
        { SC_MAXIMIZE, "Ma&ximize" },
        { 0, nullptr },
        { SC_CLOSE, "&Close\tCtrl+F4" },
        { 0, nullptr },
        { SC_NEXTWINDOW, "Nex&t\tCtrl+F6" },
    };
    for (const auto& [command, text] : items) {
        if (!text)
            r->popup->addSeparator();
        else
            r->popup->addAction(MakeCommandAction(h, r->popup, command, text, 0));
    }
    systemMenus[window] = h;
    return h;
}
