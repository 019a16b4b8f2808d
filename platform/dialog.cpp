// Dialogs from templates: controls laid out with the toolkit's layouts, our own modal loop and the dialog keys.
#include "platform/dialog.h"

#include "platform/application.h"
#include "platform/control_window.h"
#include "platform/controls.h"
#include "platform/input.h"
#include "platform/message_box.h"
#include "platform/native.h"
#include "platform/native_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

// lparam of the WM_KEYDOWN a Shift+Tab becomes.
constexpr LParam kBackTab = 1;

// Execute raises this before its loop and lowers it after, so nested modal dialogs count as 2, 3
// and so on. Dialogs without a modal loop never change it.
int ModalLoopDepth = 0;

// Borrowed pointers: SetupWindow adds a dialog whose template is modeless and the destructor takes
// it out, so an entry never outlives its object.
std::vector<Dialog*>& ModelessDialogs()
{
    static std::vector<Dialog*> dialogs;
    return dialogs;
}

// Tab, Enter and Esc on a dialog's widgets become key messages in the queue, so
// the dialog keys run in order with everything else (IsDialogMessage).
class DialogKeyFilter : public QObject {
public:
    using QObject::QObject;
    // Returning true swallows the event, which happens only for a key press that was posted as
    // WM_KEYDOWN. In the other cases the toolkit still handles the event itself.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowTitleChange) {
            // SetWindowText on a control sets its title: the control shows it as its text.
            auto* widget = qobject_cast<QWidget*>(watched);
            Control* control = widget ? ControlFromHandle(HandleFromWidget(widget)) : nullptr;
            if (control && control->Widget() == widget) {
                std::string title = widget->windowTitle().toStdString();
                // The comparison leaves the control alone when its text already matches the title,
                // so an unchanged text is not set again.
                if (title != control->Text())
                    control->SetText(title);
            }
            return false;
        }
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (Control* control = widget ? ControlFromHandle(HandleFromWidget(widget)) : nullptr)
                control->FocusChanged(event->type() == QEvent::FocusIn);
            return false;
        }
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // The toolkit's own controls take their keys, but the key state the program
        // reads (GetKeyState) must still follow them.
        TrackModifiers(key->modifiers());
        // Presses and releases both pass here, before releases are let through below; otherwise a
        // key would stay down in the key state.
        if (int code = QtKeyToVk(key->key(), key->modifiers()))
            SetKeyDown(code, event->type() == QEvent::KeyPress);
        if (event->type() != QEvent::KeyPress)
            return false;
        int vk = 0;
        LParam flags = 0;
        switch (key->key()) {
        case Qt::Key_Tab:
            vk = VK_TAB;
            // The direction travels in the message because it is handled later from the queue,
            // when Shift may already be up. Both forms of Shift+Tab, Key_Tab with the modifier and
            // Key_Backtab, end up as VK_TAB with lparam 1.
            if (key->modifiers() & Qt::ShiftModifier)
                flags = kBackTab;
            break;
        case Qt::Key_Backtab:
            vk = VK_TAB;
            flags = kBackTab;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            vk = VK_RETURN;
            break;
        case Qt::Key_Escape:
            vk = VK_ESCAPE;
            break;
        default:
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        // A multi-line editor keeps Enter for its own line break; its Tab and Esc still go to the
        // dialog.
        if (vk == VK_RETURN && widget && widget->inherits("QPlainTextEdit"))
            return false;
        // An open drop-down list takes its own Enter and Esc.
        if (widget && widget->window()->windowType() == Qt::Popup)
            return false;
        HWindow h = HandleFromWidget(widget);
        if (!h)
            return false;
        PostMessage(h, WM_KEYDOWN, static_cast<WParam>(vk), flags);
        return true;
    }
};

// Created at first use as a child of the application object, which must exist by then. One filter
// can serve all widgets because it keeps no state and works from the watched widget.
DialogKeyFilter* KeyFilter()
{
    static DialogKeyFilter* filter = new DialogKeyFilter(QApplication::instance());
    return filter;
}

// The inner widgets are covered too, since in a composite control such as an editable drop-down
// list the inner editor gets the keys. A widget reached twice, directly and through its group box,
// is still filtered once: installing the same filter again only moves it to the front.
void FilterKeys(QWidget* widget)
{
    widget->installEventFilter(KeyFilter());
    for (QWidget* child : widget->findChildren<QWidget*>())
        child->installEventFilter(KeyFilter());
}

// Rounds to the nearest pixel for sizes of zero or more. With a base width of 7, 50 units give
// (350 + 2) / 4 = 88 pixels.
int DuX(int x)
{
    return (x * GetDialogBaseUnits().cx + 2) / 4;
}
// With a base height of 15, 14 units give (210 + 4) / 8 = 26 pixels; adding 4 is half the divisor,
// as the 2 is in DuX.
int DuY(int y)
{
    return (y * GetDialogBaseUnits().cy + 4) / 8;
}

} // namespace

// Builds the widgets of a template: controls, containers, radio groups, the button row.
struct DialogAccess {
    Dialog& dialog;
    std::vector<Control*> controls; // creation order = tab order
    std::vector<QWidget*> buttonRow;
    std::vector<QButtonGroup*> groups;
    // The group the next radio button joins; null makes that button open a new one.
    QButtonGroup* radioGroup = nullptr;
    std::vector<Control*> moreControls;
    // True while the children of a "more" block are made, so that Make also lists them for
    // Collapse and Expand.
    bool inMore = false;

    Control* Make(const TControlTemplate& t, QWidget* area)
    {
        auto* control = new Control(&dialog, t);
        if (!control->Create())
            return nullptr;
        controls.push_back(control);
        if (inMore)
            moreControls.push_back(control);
        if (control->Kind() == ck_RadioButton) {
            // Radio buttons made one after another share a group until one carries cs_Group or
            // another kind of control comes between. Three radio buttons, a check box and two more
            // radio buttons give two groups, of three and two.
            if (!radioGroup || (t.Style & cs_Group)) {
                radioGroup = new QButtonGroup(area);
                radioGroup->setExclusive(true);
                groups.push_back(radioGroup);
            }
            radioGroup->addButton(qobject_cast<QAbstractButton*>(control->Widget()));
            control->SetRadioGroup(radioGroup);
        } else
            radioGroup = nullptr;
        QWidget* w = control->Widget();
        // A width or height of 0 in the template leaves that direction to the layout.
        if (t.Width > 0)
            w->setFixedWidth(DuX(t.Width));
        if (t.Height > 0)
            w->setFixedHeight(DuY(t.Height));
        // A static given a height holds several lines: its text wraps within the width.
        if (control->Kind() == ck_Static && t.Height > 0)
            if (auto* label = qobject_cast<QLabel*>(w))
                label->setWordWrap(true);
        // An owner-drawn button without a size in the template gets 12 by 12 dialog units, each
        // direction on its own.
        if (control->Kind() == ck_OwnerDrawButton) {
            if (t.Width <= 0)
                w->setFixedWidth(DuX(12));
            if (t.Height <= 0)
                w->setFixedHeight(DuY(12));
        }
        return control;
    }

    // One control or container, as a widget for a layout (null when hidden).
    QWidget* Item(const TControlTemplate& t, QWidget* area, bool topLevel)
    {
        switch (t.Kind) {
        case ck_Row:
        case ck_Column:
        case ck_More: {
            auto* box = new QWidget(area);
            // Saved and restored because containers nest: a row inside a "more" block must leave
            // the flag set for the controls that follow it in the block.
            bool wasInMore = inMore;
            if (t.Kind == ck_More) {
                inMore = true;
                dialog.more_ = box;
            }
            QBoxLayout* layout = t.Kind == ck_Row ? static_cast<QBoxLayout*>(new QHBoxLayout(box))
                                                  : static_cast<QBoxLayout*>(new QVBoxLayout(box));
            layout->setContentsMargins(0, 0, 0, 0);
            if (t.Kind == ck_Row)
                Row(t.Children, box, layout);
            else
                Flow(t.Children, box, layout, false);
            inMore = wasInMore;
            // Ends the run of radio buttons at the container's edge, so one placed after it cannot
            // join a group begun inside.
            radioGroup = nullptr;
            return box;
        }
        case ck_GroupBox: {
            Control* group = Make(t, area);
            if (!group)
                return nullptr;
            radioGroup = nullptr;
            QWidget* frame = group->Widget();
            if (t.Columns > 1) {
                auto* grid = new QGridLayout(frame);
                int n = 0;
                for (const TControlTemplate& child : t.Children)
                    if (QWidget* w = Labelled(child, frame)) {
                        // n counts only the children that gave a widget, so a hidden one leaves no
                        // gap. With 3 columns the fifth shown child has n = 4 and lands in row 1,
                        // column 1, both counted from 0.
                        grid->addWidget(w, n / t.Columns, n % t.Columns);
                        ++n;
                    }
            } else {
                auto* layout = new QVBoxLayout(frame);
                Flow(t.Children, frame, layout, false);
            }
            radioGroup = nullptr;
            // The children of a hidden group are still made and recorded, so they keep their place
            // in controls; only the frame is kept out of the layout.
            return (t.Style & cs_Hidden) ? nullptr : frame;
        }
        default: {
            Control* control = Make(t, area);
            if (!control || (t.Style & cs_Hidden))
                return nullptr;
            // Only the outermost Flow passes topLevel as true. Its push buttons are set aside for
            // the row SetupWindow adds at the bottom, and null tells Flow not to place them;
            // buttons inside containers stay where the template has them.
            if (topLevel && t.Kind == ck_PushButton) {
                buttonRow.push_back(control->Widget());
                return nullptr;
            }
            return control->Widget();
        }
        }
    }

    // A control with its label beside it.
    QWidget* Labelled(const TControlTemplate& t, QWidget* area)
    {
        if (t.Label.empty())
            return Item(t, area, false);
        auto* pair = new QWidget(area);
        auto* layout = new QHBoxLayout(pair);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* label = new QLabel(QString::fromStdString(t.Label), pair);
        layout->addWidget(label);
        if (QWidget* w = Item(t, pair, false)) {
            label->setBuddy(w);
            layout->addWidget(w, 1);
        }
        return pair;
    }

    void Row(const std::vector<TControlTemplate>& items, QWidget* area, QBoxLayout* layout)
    {
        for (const TControlTemplate& t : items) {
            if (!t.Label.empty()) {
                auto* label = new QLabel(QString::fromStdString(t.Label), area);
                layout->addWidget(label);
                if (QWidget* w = Item(t, area, false)) {
                    label->setBuddy(w);
                    // A control of fixed width takes no stretch; those without one share the space
                    // left over in the row.
                    layout->addWidget(w, t.Width > 0 ? 0 : 1);
                }
            } else if (QWidget* w = Item(t, area, false))
                layout->addWidget(w, t.Width > 0 ? 0 : 1);
        }
    }

    // Controls one below the other; runs of labelled controls share a form, so
    // their labels line up.
    void Flow(const std::vector<TControlTemplate>& items, QWidget* area, QBoxLayout* layout, bool topLevel)
    {
        // The form that the current run of labelled controls goes into, null between runs. Two
        // labelled controls, a plain one and another labelled one give a form of two rows, the
        // plain control and a second form of one row.
        QFormLayout* form = nullptr;
        for (const TControlTemplate& t : items) {
            if (!t.Label.empty()) {
                if (!form) {
                    form = new QFormLayout();
                    form->setContentsMargins(0, 0, 0, 0);
                    layout->addLayout(form);
                }
                QWidget* w = Item(t, area, topLevel);
                if (w)
                    form->addRow(QString::fromStdString(t.Label), w);
                continue;
            }
            // A labelled control further down must start a new form; added to the old one, it
            // would appear above this control.
            form = nullptr;
            if (QWidget* w = Item(t, area, topLevel))
                layout->addWidget(w);
        }
    }
};

Dialog::Dialog(Window* parent, const std::string& templateName)
    : Window(parent)
{
    // The template is copied into the object. When the name is unknown only found_ stays false,
    // and the failure shows later, when MakeWidget returns null.
    if (const TDialogTemplate* t = FindDialogTemplate(templateName)) {
        template_ = *t;
        found_ = true;
    } else
        template_.Name = templateName;
    SetTitleField(template_.Caption);
    Attr.Style = template_.Child ? (WS_CHILD | WS_VISIBLE) : (WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE);
}

Dialog::Dialog(Window* parent, const TDialogTemplate& dialogTemplate)
    : Window(parent)
    , template_(dialogTemplate)
    , found_(true)
{
    SetTitleField(template_.Caption);
    Attr.Style = template_.Child ? (WS_CHILD | WS_VISIBLE) : (WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE);
}

// A child dialog becomes a plain widget inside the parent's area. Any other gets a window of its
// own, owned by the parent's top-level window rather than by the area within it.
QWidget* Dialog::MakeWidget(QWidget* parentArea)
{
    if (!found_)
        return nullptr;
    QWidget* widget;
    if (template_.Child)
        widget = new QWidget(parentArea);
    else {
        widget = new QWidget(parentArea ? parentArea->window() : nullptr, Qt::Dialog);
        widget->setWindowTitle(QString::fromStdString(template_.Caption));
        if (template_.SystemModal)
            widget->setWindowFlag(Qt::WindowStaysOnTopHint);
    }
    return widget;
}

void Dialog::SetupWindow()
{
    QWidget* area = NativeClientWidget(Handle());
    if (!area)
        return;
    auto* root = new QVBoxLayout(area);
    if (template_.Child) {
        root->setContentsMargins(2, 1, 2, 1);
        root->setSpacing(2);
    }
    // The values are given by position, so a field added to DialogAccess or moved there must be
    // matched here.
    DialogAccess build { *this, {}, {}, {}, nullptr, {}, false };
    build.Flow(template_.Controls, area, root, true);
    if (!build.buttonRow.empty()) {
        auto* row = new QHBoxLayout();
        // The stretch comes before the buttons and takes the spare width, which pushes them to the
        // end of the row.
        row->addStretch(1);
        for (QWidget* button : build.buttonRow)
            row->addWidget(button);
        root->addLayout(row);
    }
    if (more_ && !GetDlgItem(Handle(), IDC_PLACEHOLDER)) {
        // The placeholder marks a dialog that opens collapsed; it is never shown.
        TControlTemplate placeholder;
        placeholder.Kind = ck_Static;
        placeholder.Id = IDC_PLACEHOLDER;
        placeholder.Style = cs_Hidden;
        // Make is called directly and its widget is put in no layout, so the placeholder takes no
        // space. It can be found by its id, as GetDlgItem does above.
        build.Make(placeholder, area);
    }
    for (Control* c : build.controls) {
        // The first control marked default wins, and a default already set before this point is
        // kept. IDOK is the fallback after the loop, and only if such a control exists.
        if (!defaultId_ && (c->Template().Style & cs_Default))
            defaultId_ = c->Id();
        FilterKeys(c->Widget());
    }
    // The area itself is watched too, so the dialog keys work while no control has the focus.
    area->installEventFilter(KeyFilter());
    if (!defaultId_ && GetDlgItem(Handle(), IDOK))
        defaultId_ = IDOK;
    moreControls_ = build.moreControls;
    // Handles are kept, not pointers: TabOrder looks each one up again and skips those that no
    // longer lead to a control.
    for (Control* c : build.controls)
        controls_.push_back(c->Handle());
    if (template_.Width > 0 && template_.Height > 0) {
        QSize size(DuX(template_.Width), DuY(template_.Height));
        if (template_.Child)
            area->setFixedHeight(size.height());
        // The template's size is a minimum for a window of its own. 200 by 100 units with a base
        // of 7 by 15 make 350 by 188 pixels; if the layout needs a width of 370, the window
        // becomes 370 by 188. A child dialog takes the size as given.
        area->resize(size.expandedTo(template_.Child ? QSize(0, 0) : area->minimumSizeHint()));
    } else
        area->adjustSize();
    if (template_.Modeless) {
        InstallDialogHooks();
        ModelessDialogs().push_back(this);
    }
}

Dialog::~Dialog()
{
    auto& list = ModelessDialogs();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // Set only when the window goes while Execute is still looping. The flag lives in Execute's
    // stack frame, so the loop can read it after this object is gone.
    if (loop_) {
        loop_->destroyed = true;
        // The modal loop waits in GetMessage: wake it to see the window gone.
        PostMessage(0, WM_NULL, 0, 0);
    }
}

// The old button loses its default look before the id changes. The id is stored even when no push
// button has it, and 0 makes Enter fall back to IDOK.
void Dialog::SetDefaultButton(int id)
{
    if (Control* old = FindDialogControl(Handle(), defaultId_))
        if (auto* button = qobject_cast<QPushButton*>(old->Widget()))
            button->setDefault(false);
    defaultId_ = id;
    if (Control* c = FindDialogControl(Handle(), id))
        if (auto* button = qobject_cast<QPushButton*>(c->Widget()))
            button->setDefault(true);
}

// Worked out anew at each call, so controls that were disabled, hidden or collapsed since the last
// Tab drop out at once.
std::vector<HWindow> Dialog::TabOrder() const
{
    std::vector<HWindow> order;
    for (HWindow c : controls_)
        if (Control* control = ControlFromHandle(c))
            if (control->TakesTabFocus() && IsWindowEnabled(c) && IsWindowVisible(c))
                order.push_back(c);
    return order;
}

bool Dialog::HasCollapsedPart() const
{
    return more_ != nullptr;
}

void Dialog::Collapse()
{
    if (!more_ || collapsed_)
        return;
    // Hiding alone is not enough: code that checks only whether a control is enabled, as the Enter
    // key does for its button, must find these off too.
    for (Control* c : moreControls_)
        EnableWindow(c->Handle(), false);
    more_->hide();
    collapsed_ = true;
    if (QWidget* area = NativeClientWidget(Handle())) {
        // Any minimum size is lifted first, since it would stop the window from shrinking to what
        // the remaining controls need.
        area->setMinimumSize(0, 0);
        area->adjustSize();
        area->resize(area->minimumSizeHint());
    }
}

void Dialog::Expand()
{
    if (!more_ || !collapsed_)
        return;
    // All controls of the block are enabled, whatever state they had before Collapse.
    for (Control* c : moreControls_)
        EnableWindow(c->Handle(), true);
    more_->show();
    collapsed_ = false;
    if (QWidget* area = NativeClientWidget(Handle()))
        area->adjustSize();
}

void Dialog::DefaultProcessing(Message& msg)
{
    if (msg.id == WM_COMMAND) {
        int id = LoWord(msg.wparam);
        // A derived dialog's own binding comes before the defaults.
        if (RunCommand(id, msg))
            return;
        if (id == IDOK) {
            Ok(msg);
            return;
        }
        if (id == IDCANCEL) {
            Cancel(msg);
            return;
        }
        // When nothing is collapsed the command is not taken here and goes on to
        // Window::DefaultProcessing.
        if (id == IDC_EXPAND && HasCollapsedPart() && collapsed_) {
            Expand();
            EnableWindow(GetDlgItem(Handle(), IDC_EXPAND), false);
            // The focus moves on because the expand button, which may have held it, has just been
            // disabled.
            SetFocus(GetDlgItem(Handle(), IDOK));
            return;
        }
    }
    if (msg.id == WM_CLOSE) {
        Cancel(msg);
        return;
    }
    Window::DefaultProcessing(msg);
}

void Dialog::Ok(Message&)
{
    // When CanClose refuses, nothing is recorded and the dialog stays open. Cancel, and so
    // WM_CLOSE, does not ask.
    if (CanClose())
        EndDialog(IDOK);
}

void Dialog::Cancel(Message&)
{
    EndDialog(IDCANCEL);
}

// A modal dialog is only marked as ended here; Execute destroys the window once the current
// message has been handled, so a handler can still use the object after this call. Without a modal
// loop the window is destroyed at once, and the caller must not touch the dialog afterwards.
void Dialog::EndDialog(int result)
{
    result_ = result;
    if (loop_) {
        loop_->ended = true;
        loop_->result = result;
        // Wakes the modal loop when nothing else is waiting.
        PostMessage(0, WM_NULL, 0, 0);
        return;
    }
    if (Handle())
        DestroyWindow(Handle());
}

int Dialog::Execute()
{
    Window* parent = Parent();
    // Keeps Create from showing the window before it has been made modal and moved into place.
    Attr.Style &= ~WS_VISIBLE;
    if (!found_ || !Create()) {
        // Without a handle there is no window whose end would delete the object, so it is deleted
        // here. Either way the dialog must not be used after the -1.
        if (!Handle())
            delete this;
        else
            DestroyWindow(Handle());
        return -1;
    }
    // Handle and loop state are locals because a message handled in the loop may destroy the
    // window and this object with it; the loop test reads only these.
    const HWindow h = Handle();
    ModalLoop loop;
    loop_ = &loop;
    running_ = true;
    ++ModalLoopDepth;
    if (QWidget* w = NativeWidget(h)) {
        w->setWindowModality(Qt::ApplicationModal);
        QRect over;
        if (parent && NativeWidget(parent->Handle()))
            over = NativeWidget(parent->Handle())->window()->geometry();
        else if (QScreen* screen = QGuiApplication::primaryScreen())
            over = screen->availableGeometry();
        // Centred over the parent's window, or over the free area of the primary screen when there
        // is no parent widget.
        if (over.isValid())
            w->move(over.center() - QPoint(w->width() / 2, w->height() / 2));
    }
    // Must come before TabOrder is asked, since that lists only visible controls.
    ShowWindow(h, SW_SHOW);
    // The control the dialog chose, else the first control that takes Tab, gets the focus.
    std::vector<HWindow> order = TabOrder();
    HWindow first = firstFocusId_ ? GetDlgItem(h, firstFocusId_) : 0;
    // A chosen control that is missing, disabled or hidden is passed over in favour of the first
    // in the order.
    if (first && std::find(order.begin(), order.end(), first) != order.end())
        SetFocus(first);
    else if (!order.empty())
        SetFocus(order.front());
    bool quit = false;
    int quitCode = 0;
    while (!loop.ended && !loop.destroyed && IsWindow(h)) {
        Message msg;
        if (!GetMessage(msg)) {
            quit = true;
            quitCode = static_cast<int>(msg.wparam);
            break;
        }
        // Such messages only wake the loop so that its condition is tested again; EndDialog and
        // the destructor post them.
        if (msg.id == WM_NULL && msg.window == 0)
            continue;
        if (!IsDialogMessage(h, msg)) {
            TranslateMessage(msg);
            DispatchMessage(msg);
        }
    }
    // A window destroyed from elsewhere, or a quit message, counts as a cancel unless EndDialog
    // had already set a result.
    int result = loop.ended ? loop.result : IDCANCEL;
    if (--ModalLoopDepth == 0)
        PostMessage(0, WM_NULL, 0, 0);
    // After a destroyed loop no member may be touched. Otherwise loop_ is cleared first, so the
    // destructor does not mark a loop that has finished or post another wake-up.
    if (!loop.destroyed) {
        running_ = false;
        loop_ = nullptr;
        DestroyWindow(h);
    }
    // This loop took the quit message out of the queue; posting it again lets the loop beneath end
    // as well, with the same code.
    if (quit)
        PostQuitMessage(quitCode);
    return result;
}

int GetModalLoopDepth()
{
    return ModalLoopDepth;
}

int DialogBox(Window* parent, const std::string& templateName)
{
    // Nothing is deleted here: Execute sees to the object both when creation fails and when the
    // dialog ends.
    return (new Dialog(parent, templateName))->Execute();
}

HWindow CreateDialog(Window* parent, const std::string& templateName)
{
    auto* dialog = new Dialog(parent, templateName);
    if (!dialog->HasTemplate()) {
        delete dialog;
        return 0;
    }
    if (!dialog->Create()) {
        if (!dialog->Handle())
            delete dialog;
        return 0;
    }
    return dialog->Handle();
}

Dialog* DialogFromHandle(HWindow h)
{
    return dynamic_cast<Dialog*>(WindowFromHandle(h));
}

bool IsDialogMessage(HWindow dialog, Message& msg)
{
    // Takes keys aimed at the dialog or at a window inside it. Each false answer comes before
    // anything has been done, so the caller can still dispatch the message normally.
    if (msg.id != WM_KEYDOWN || !dialog || (msg.window != dialog && !IsChild(dialog, msg.window)))
        return false;
    Dialog* d = DialogFromHandle(dialog);
    if (!d)
        return false;
    switch (static_cast<int>(msg.wparam)) {
    case VK_TAB: {
        bool back = (msg.lparam & kBackTab) || GetKeyState(VK_SHIFT) < 0;
        std::vector<HWindow> order = d->TabOrder();
        if (order.empty())
            return true;
        HWindow focus = GetFocus();
        auto it = std::find(order.begin(), order.end(), focus);
        std::size_t n = order.size();
        // Going back is a step of n - 1, which avoids a negative index. With 4 controls, back from
        // index 0 gives (0 + 3) % 4 = 3 and forward from 3 gives 0. If the focus is on none of
        // them, Tab goes to the first and Shift+Tab to the last.
        std::size_t at = it == order.end() ? (back ? n - 1 : 0)
                                           : (static_cast<std::size_t>(it - order.begin()) + (back ? n - 1 : 1)) % n;
        SetFocus(order[at]);
        return true;
    }
    case VK_RETURN: {
        if (d->IsChildDialog())
            return true;
        int id = d->DefaultButton();
        // A focused push button of this very dialog goes before the default; one that belongs to a
        // nested dialog does not count.
        if (Control* focused = ControlFromHandle(GetFocus()))
            if (focused->DialogHandle() == dialog && focused->Kind() == ck_PushButton)
                id = focused->Id();
        if (!id)
            id = IDOK;
        HWindow button = GetDlgItem(dialog, id);
        // A disabled button still uses up the key. With no such button at all the command is sent
        // anyway, with an lparam of 0, so Enter works in a dialog without an OK button.
        if (button && !IsWindowEnabled(button))
            return true;
        // The command may close the dialog and delete it, so d is not used after this.
        SendMessage(dialog, WM_COMMAND, MakeWParam(id, BN_CLICKED), static_cast<LParam>(button));
        return true;
    }
    case VK_ESCAPE: {
        if (d->IsChildDialog())
            return true;
        HWindow button = GetDlgItem(dialog, IDCANCEL);
        if (button && !IsWindowEnabled(button))
            return true;
        SendMessage(dialog, WM_COMMAND, MakeWParam(IDCANCEL, BN_CLICKED), static_cast<LParam>(button));
        return true;
    }
    default:
        return false;
    }
}

bool IsAnyDialogMessage(Message& msg)
{
    // A copy: a dialog key may close a dialog and change the list.
    std::vector<Dialog*> dialogs = ModelessDialogs();
    // The search goes on only after a false answer, which runs no handlers; once a key has been
    // handled it returns without looking at another dialog.
    for (Dialog* d : dialogs)
        if (IsDialogMessage(d->Handle(), msg))
            return true;
    return false;
}

void InstallDialogHooks()
{
    static bool installed = false;
    if (!installed)
        SetIsDialogMessageHook(&IsAnyDialogMessage);
    installed = true;
}

Size GetDialogBaseUnits()
{
    QFontMetrics metrics(QApplication::font());
    // The average width over the letters, as the dialog units were defined.
    int width = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The string has 52 letters, so dividing by 26 gives twice the average, and (n + 1) / 2 halves
    // it with rounding. A width of 390 gives 15, then 16 / 2 = 8.
    return { (width / 26 + 1) / 2, metrics.height() };
}

Rect MapDialogRect(const Rect& du)
{
    // Edges are converted, not sizes, so two rectangles that touch in dialog units still touch in
    // pixels.
    return { DuX(du.left), DuY(du.top), DuX(du.right), DuY(du.bottom) };
}
