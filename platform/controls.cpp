// Dialog controls: the toolkit widget of each kind, its notifications, the control messages and the calls by id.
#include "platform/controls.h"

#include "platform/control_window.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/native.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QValidator>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

namespace {

// Upper-case edits turn every letter into upper case as it is typed.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Rewrites the input in place and accepts whatever comes; the line edit takes over the changed
    // string, so typing "ab1" shows "AB1".
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

// The items of an owner-drawn list box: the dialog draws each one with the GDI
// into a context of the item's size, which is then shown in the list.
class OwnerDrawDelegate : public QStyledItemDelegate {
public:
    OwnerDrawDelegate(Control* control, QObject* parent)
        : QStyledItemDelegate(parent)
        , control_(control)
    {
    }

    // Turns the painting of one row into a WM_DRAWITEM for the dialog: a memory context with a
    // bitmap of the row's size is made, the dialog draws into it, and the pixels are copied into
    // an image that the painter puts at the row's place. Rows without width or height are skipped,
    // as no bitmap could hold them.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int w = option.rect.width();
        const int h = option.rect.height();
        if (w <= 0 || h <= 0)
            return;
        HDc dc = CreateCompatibleDC(0);
        HGdiObj bitmap = CreateCompatibleBitmap(dc, w, h);
        if (!dc || !bitmap) {
            if (dc)
                DeleteDC(dc);
            return;
        }
        HGdiObj old = SelectObject(dc, bitmap);
        DrawItemInfo item;
        item.CtlType = ODT_LISTBOX;
        item.CtlID = control_->Id();
        item.ItemID = index.row();
        item.Item = control_->Handle();
        item.Dc = dc;
        // The bitmap holds just this row, so the dialog draws from 0, 0; the row's position in the
        // list comes in only at drawImage.
        item.ItemRect = { 0, 0, w, h };
        // The same role that LB_SETITEMDATA writes, so the dialog gets its own value back; a row
        // that never had data gives 0.
        item.ItemData = static_cast<LParam>(index.data(Qt::UserRole).toLongLong());
        if (option.state & QStyle::State_Selected)
            item.ItemState |= ODS_SELECTED;
        if (option.state & QStyle::State_HasFocus)
            item.ItemState |= ODS_FOCUS;
        if (!(option.state & QStyle::State_Enabled))
            item.ItemState |= ODS_DISABLED;
        // Sent and not posted: item and dc live only during this call, so the drawing must be
        // finished before the pixels are read below.
        SendMessage(control_->DialogHandle(), WM_DRAWITEM, static_cast<WParam>(control_->Id()),
            reinterpret_cast<LParam>(&item));
        QImage image(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // A ColorRef has red in its lowest byte while QRgb has blue there, so the three
                // channels are taken apart and packed again.
                ColorRef c = GetPixel(dc, x, y);
                image.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
            }
        // The old bitmap goes back into the context first, because the GDI does not delete a
        // bitmap that is still selected.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        painter->drawImage(option.rect.topLeft(), image);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // A row is at least the font's height plus 4: with a 14-pixel font a style hint of 15
        // becomes 18, while a hint of 20 stays.
        return { size.width(), std::max(size.height(), option.fontMetrics.height() + 4) };
    }

private:
    Control* control_;
};

bool SameNoCase(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Texts arrive as const char* in lparam; a null pointer is the empty text.
std::string TextParam(LParam l)
{
    const char* p = reinterpret_cast<const char*>(l);
    return p ? std::string(p) : std::string();
}

// The way back uses a std::string* in lparam and not a character buffer, so the receiver passes no
// size; with a null pointer nothing is stored and the caller still gets the length as the
// message's result.
void PutText(LParam l, const std::string& text)
{
    if (auto* out = reinterpret_cast<std::string*>(l))
        *out = text;
}

} // namespace

std::string StripMnemonic(const std::string& text)
{
    std::string out;
    // "&Save && Exit" becomes "Save & Exit": at a pair one '&' is kept and the extra step over the
    // second stops it from being read as a new mark. A single '&' at the very end is dropped as
    // well.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&')
                out += '&', ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

// Only takes over the template and fills in the window attributes. The toolkit widget comes later,
// from MakeWidget; until then widget_ is null, the casts in Text and SetText find nothing, and
// text_ holds the text.
Control::Control(Dialog* dialog, const TControlTemplate& controlTemplate)
    : Window(dialog, controlTemplate.Text)
    , template_(controlTemplate)
    , dialog_(dialog)
    , text_(controlTemplate.Text)
    , limit_(controlTemplate.Limit)
{
    Attr.Style = WS_CHILD;
    if (!(template_.Style & cs_Hidden))
        Attr.Style |= WS_VISIBLE;
    if (template_.Style & cs_Disabled)
        Attr.Style |= WS_DISABLED;
    Attr.Id = template_.Id;
    Attr.X = Attr.Y = 0;
    Attr.W = Attr.H = 0;
}

HWindow Control::DialogHandle() const
{
    return dialog_ ? dialog_->Handle() : 0;
}

bool Control::TakesTabFocus() const
{
    // An owner-drawn button falls under the default and is passed over by Tab, like labels,
    // pictures, lines and groups.
    switch (Kind()) {
    case ck_Edit:
    case ck_CheckBox:
    case ck_RadioButton:
    case ck_PushButton:
    case ck_ListBox:
    case ck_ComboBox:
        return true;
    default:
        return false;
    }
}

void Control::GetWindowClass(WindowClass& wc)
{
    Window::GetWindowClass(wc);
    // Without this class style a window gets no WM_LBUTTONDBLCLK, which DefaultProcessing needs to
    // report BN_DOUBLECLICKED for an owner-drawn button.
    wc.Style |= CS_DBLCLKS;
}

// Builds the Qt widget for the template's kind, sets it up from the style bits and connects its
// signals to Notify. The lambdas hold this, and each connection names a widget as its context, so
// Qt drops them together with that widget.
QWidget* Control::MakeWidget(QWidget* parentArea)
{
    const std::uint32_t style = template_.Style;
    switch (Kind()) {
    case ck_Static: {
        // The '&' marks are taken out here because the label should not show them, while text_
        // keeps them for Text. Plain text format stops QLabel from treating text that looks like
        // markup as rich text.
        auto* label = new QLabel(Q(StripMnemonic(text_)), parentArea);
        label->setTextFormat(Qt::PlainText);
        widget_ = label;
        break;
    }
    case ck_Edit:
        if (style & cs_Multiline) {
            auto* edit = new QPlainTextEdit(Q(text_), parentArea);
            edit->setReadOnly((style & cs_ReadOnly) != 0);
            // textChanged also fires when the program sets the text, and programmatic_ is not
            // asked, so SetText sends EN_CHANGE just as typing does. The title is synced before
            // the notification goes out. The starting text was given to the constructor, before
            // the connection, and so notifies nobody.
            QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [this] {
                SyncTitle();
                Notify(EN_CHANGE);
            });
            widget_ = edit;
        } else {
            auto* edit = new QLineEdit(Q(text_), parentArea);
            // A limit of 0 leaves QLineEdit's own maximum of 32767. Setting the limit before the
            // connection below means that a starting text cut by it sends no EN_CHANGE.
            if (limit_ > 0)
                edit->setMaxLength(limit_);
            if (style & cs_UpperCase)
                edit->setValidator(new UpperCaseValidator(edit));
            if (style & cs_Password)
                edit->setEchoMode(QLineEdit::Password);
            edit->setReadOnly((style & cs_ReadOnly) != 0);
            QObject::connect(edit, &QLineEdit::textChanged, edit, [this] {
                SyncTitle();
                Notify(EN_CHANGE);
            });
            widget_ = edit;
        }
        break;
    case ck_CheckBox: {
        auto* box = new QCheckBox(Q(text_), parentArea);
        // clicked fires for a user's click and for click(), but not when the state is set by code,
        // so SetCheck sends no BN_CLICKED.
        QObject::connect(box, &QCheckBox::clicked, box, [this] { Notify(BN_CLICKED); });
        widget_ = box;
        break;
    }
    case ck_RadioButton: {
        auto* radio = new QRadioButton(Q(text_), parentArea);
        // The dialog's button groups make each group exclusive.
        radio->setAutoExclusive(false);
        QObject::connect(radio, &QRadioButton::clicked, radio, [this] { Notify(BN_CLICKED); });
        widget_ = radio;
        break;
    }
    case ck_PushButton: {
        auto* button = new QPushButton(Q(text_), parentArea);
        // With autoDefault on, Qt may make the button that has the focus the default one; with it
        // off, the template's cs_Default alone decides which button answers Enter.
        button->setAutoDefault(false);
        button->setDefault((style & cs_Default) != 0);
        QObject::connect(button, &QPushButton::clicked, button, [this] { Notify(BN_CLICKED); });
        widget_ = button;
        break;
    }
    case ck_OwnerDrawButton: {
        // A drawing surface of the platform core: the dialog paints it in WM_DRAWITEM.
        widget_ = Window::MakeWidget(parentArea);
        break;
    }
    case ck_ListBox: {
        auto* list = new QListWidget(parentArea);
        list->setSelectionMode(
            (style & cs_MultiSelect) ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
        // Items run down a column and wrap into the next one. Adjust lays them out again when the
        // list changes size; the column width itself comes from LB_SETCOLUMNWIDTH.
        if (style & cs_MultiColumn) {
            list->setFlow(QListView::TopToBottom);
            list->setWrapping(true);
            list->setResizeMode(QListView::Adjust);
            list->setUniformItemSizes(true);
        }
        if (style & cs_OwnerDraw)
            list->setItemDelegate(new OwnerDrawDelegate(this, list));
        // ListMessage raises programmatic_ around its own changes, so a selection made through a
        // message sends no LBN_SELCHANGE. The double click below needs no such test, since it
        // comes from the mouse.
        QObject::connect(list, &QListWidget::itemSelectionChanged, list, [this] {
            if (!programmatic_)
                Notify(LBN_SELCHANGE);
        });
        QObject::connect(list, &QListWidget::itemDoubleClicked, list, [this] { Notify(LBN_DBLCLK); });
        widget_ = list;
        break;
    }
    case ck_ComboBox: {
        auto* combo = new QComboBox(parentArea);
        combo->setEditable((style & cs_Editable) != 0);
        // Otherwise Enter in an editable combo would add the typed text as a new item, and the
        // indexes the dialog works with would no longer fit.
        combo->setInsertPolicy(QComboBox::NoInsert);
        // The title follows every change of the text, including the program's own; just the
        // CBN_SELCHANGE below is held back while programmatic_ is set.
        QObject::connect(combo, &QComboBox::currentTextChanged, combo, [this] { SyncTitle(); });
        QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [this] {
            if (!programmatic_)
                Notify(CBN_SELCHANGE);
        });
        // Only an editable combo has a line edit. Its textEdited signal fires for typing and not
        // for setEditText, so SetText causes no CBN_EDITCHANGE.
        if (combo->lineEdit()) {
            if (limit_ > 0)
                combo->lineEdit()->setMaxLength(limit_);
            QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, combo, [this] { Notify(CBN_EDITCHANGE); });
        }
        widget_ = combo;
        break;
    }
    case ck_Picture: {
        auto* label = new QLabel(parentArea);
        // The control's text is the name of an icon here and is not displayed; any text other than
        // the three words below gives the information icon.
        QStyle::StandardPixmap kind = QStyle::SP_MessageBoxInformation;
        if (text_ == "question")
            kind = QStyle::SP_MessageBoxQuestion;
        else if (text_ == "stop")
            kind = QStyle::SP_MessageBoxCritical;
        else if (text_ == "warning")
            kind = QStyle::SP_MessageBoxWarning;
        label->setPixmap(label->style()->standardIcon(kind).pixmap(32, 32));
        label->setAlignment(Qt::AlignTop);
        widget_ = label;
        break;
    }
    case ck_Line: {
        auto* line = new QFrame(parentArea);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        widget_ = line;
        break;
    }
    case ck_GroupBox:
        widget_ = new QGroupBox(Q(text_), parentArea);
        break;
    default:
        widget_ = new QWidget(parentArea);
        break;
    }
    // Qt shows a parent's children along with it unless they were hidden explicitly, so this call
    // is what keeps the control invisible when the dialog opens.
    if (template_.Style & cs_Hidden)
        widget_->hide();
    if (template_.Style & cs_Disabled)
        widget_->setEnabled(false);
    return widget_;
}

// Because it is posted, the dialog reacts after the widget's own signal handling has returned and
// may then freely change the control. The id goes into the low word of wparam, the code into the
// high word and the control's handle into lparam. While the dialog has no handle the notification
// is dropped.
void Control::Notify(int code)
{
    if (HWindow dialog = DialogHandle())
        PostMessage(dialog, WM_COMMAND, MakeWParam(Id(), code), static_cast<LParam>(Handle()));
}

void Control::FocusChanged(bool focused)
{
    // A combo's edit field and the combo both see the focus: one notification.
    if (focused == focused_)
        return;
    focused_ = focused;
    // Other kinds still keep focused_ up to date but tell the dialog nothing.
    switch (Kind()) {
    case ck_Edit:
        Notify(focused ? EN_SETFOCUS : EN_KILLFOCUS);
        break;
    case ck_ListBox:
        Notify(focused ? LBN_SETFOCUS : LBN_KILLFOCUS);
        break;
    case ck_ComboBox:
        Notify(focused ? CBN_SETFOCUS : CBN_KILLFOCUS);
        break;
    default:
        break;
    }
}

// Serves the owner-drawn button alone, as the other kinds are Qt widgets that paint themselves. It
// passes the window's own context on to the dialog in a WM_DRAWITEM, which must be sent and not
// posted because the item lives on the stack.
void Control::Paint(HDc dc, const PaintInfo& info)
{
    if (Kind() != ck_OwnerDrawButton)
        return;
    DrawItemInfo item;
    item.CtlID = Id();
    item.Item = Handle();
    item.Dc = dc;
    GetClientRect(Handle(), item.ItemRect);
    if (!IsWindowEnabled(Handle()))
        item.ItemState |= ODS_DISABLED;
    if (GetFocus() == Handle())
        item.ItemState |= ODS_FOCUS;
    SendMessage(DialogHandle(), WM_DRAWITEM, static_cast<WParam>(Id()), reinterpret_cast<LParam>(&item));
}

// Edits and combos are asked directly, since the user may have changed them. A list box has no
// text of its own and gives an empty one; the remaining kinds answer text_, with its '&' marks.
std::string Control::Text() const
{
    if (auto* edit = qobject_cast<QLineEdit*>(widget_))
        return edit->text().toStdString();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(widget_))
        return edit->toPlainText().toStdString();
    if (auto* combo = qobject_cast<QComboBox*>(widget_))
        return combo->currentText().toStdString();
    if (Kind() == ck_ListBox)
        return {};
    return text_;
}

void Control::SetText(const std::string& text)
{
    // Only labels are cut here: with a limit of 5, "Resistor" becomes "Resis". A single-line edit
    // is held to its limit by the widget's own maximum length.
    std::string cut
        = limit_ > 0 && Kind() == ck_Static && static_cast<int>(text.size()) > limit_ ? text.substr(0, limit_) : text;
    if (auto* edit = qobject_cast<QLineEdit*>(widget_)) {
        // No title update is needed before returning, because the change signal of the edit runs
        // SyncTitle.
        edit->setText(Q(cut));
        return;
    }
    if (auto* edit = qobject_cast<QPlainTextEdit*>(widget_)) {
        edit->setPlainText(Q(cut));
        return;
    }
    if (auto* combo = qobject_cast<QComboBox*>(widget_)) {
        // A combo without an edit field ignores the text; its choice changes through CB_SETCURSEL
        // or CB_SELECTSTRING.
        if (combo->isEditable())
            combo->setEditText(Q(cut));
        return;
    }
    // The marks stay in text_, so Text gives back what was set. Only the label gets a stripped
    // copy, as Qt's buttons and groups interpret '&' themselves.
    text_ = cut;
    SetTitleField(cut);
    if (auto* label = qobject_cast<QLabel*>(widget_))
        label->setText(Q(StripMnemonic(cut)));
    else if (auto* button = qobject_cast<QAbstractButton*>(widget_))
        button->setText(Q(cut));
    else if (auto* group = qobject_cast<QGroupBox*>(widget_))
        group->setTitle(Q(cut));
    else if (Kind() == ck_OwnerDrawButton)
        InvalidateRect(Handle(), nullptr, false);
}

int Control::Check() const
{
    if (auto* box = qobject_cast<QCheckBox*>(widget_))
        return box->checkState() == Qt::Checked         ? BST_CHECKED
            : box->checkState() == Qt::PartiallyChecked ? BST_INDETERMINATE
                                                        : BST_UNCHECKED;
    if (auto* radio = qobject_cast<QRadioButton*>(widget_))
        return radio->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    return BST_UNCHECKED;
}

void Control::SetCheck(int state)
{
    if (auto* box = qobject_cast<QCheckBox*>(widget_)) {
        // The box stays tristate afterwards, so later clicks by the user also pass through the
        // partial state.
        if (state == BST_INDETERMINATE)
            box->setTristate(true);
        box->setCheckState(state == BST_CHECKED ? Qt::Checked
                : state == BST_INDETERMINATE    ? Qt::PartiallyChecked
                                                : Qt::Unchecked);
        return;
    }
    if (auto* radio = qobject_cast<QRadioButton*>(widget_)) {
        // An exclusive group refuses to clear its checked button; the program may.
        bool exclusive = radioGroup_ && radioGroup_->exclusive();
        // Exclusiveness is lifted just for the clearing and restored right after, which can leave
        // the group with no button checked. Checking a button needs no such step, since the group
        // then clears the others itself.
        if (exclusive && state != BST_CHECKED)
            radioGroup_->setExclusive(false);
        radio->setChecked(state == BST_CHECKED);
        if (exclusive && state != BST_CHECKED)
            radioGroup_->setExclusive(true);
    }
}

int Control::ListCount() const
{
    if (auto* list = qobject_cast<QListWidget*>(widget_))
        return list->count();
    if (auto* combo = qobject_cast<QComboBox*>(widget_))
        return combo->count();
    return 0;
}

// An index outside the list gives an empty text for both kinds: item() returns null for it and
// itemText() an empty string.
std::string Control::ListText(int index) const
{
    if (auto* list = qobject_cast<QListWidget*>(widget_))
        return list->item(index) ? list->item(index)->text().toStdString() : std::string();
    if (auto* combo = qobject_cast<QComboBox*>(widget_))
        return combo->itemText(index).toStdString();
    return {};
}

// An index below 0 or past the end appends: with 3 items, -1 and 7 both become 3. The result is
// the row actually used. The flag matters because a combo selects its first item by itself when it
// was empty, which would otherwise reach the dialog as a CBN_SELCHANGE.
int Control::ListInsert(int index, const std::string& text)
{
    int count = ListCount();
    if (index < 0 || index > count)
        index = count;
    programmatic_ = true;
    if (auto* list = qobject_cast<QListWidget*>(widget_))
        list->insertItem(index, Q(text));
    else if (auto* combo = qobject_cast<QComboBox*>(widget_))
        combo->insertItem(index, Q(text));
    programmatic_ = false;
    return index;
}

// Searches from the item after start, wraps at the end and tries start itself last: with 4 items
// and start 2 the order is 3, 0, 1, 2. A start of -1, or one out of range, searches from the first
// item. Case is ignored both for whole texts and for beginnings.
int Control::ListFind(const std::string& text, int start, bool exact) const
{
    int count = ListCount();
    if (count == 0)
        return LB_ERR;
    QString wanted = Q(text);
    if (start < -1 || start >= count)
        start = -1;
    for (int n = 1; n <= count; ++n) {
        int i = (start + n) % count;
        QString item = Q(ListText(i));
        if (exact ? SameNoCase(item, wanted) : item.startsWith(wanted, Qt::CaseInsensitive))
            return i;
    }
    return LB_ERR;
}

// Answers the list messages in two steps: first those that list boxes and combos share, then those
// of list boxes alone. handled becomes false for any message that neither switch knows, and
// DefaultProcessing then passes it on to the base class. count is taken before the message acts,
// so it is the old number of items.
LResult Control::ListMessage(Message& msg, bool& handled)
{
    handled = true;
    auto* list = qobject_cast<QListWidget*>(widget_);
    auto* combo = qobject_cast<QComboBox*>(widget_);
    const int count = ListCount();
    // wparam is unsigned, so the signed cast is needed to get back a -1 that Index() put in.
    const int index = static_cast<int>(static_cast<std::intptr_t>(msg.wparam));
    auto valid = [&](int i) { return i >= 0 && i < count; };
    auto setCurrent = [&](int i) -> LResult {
        programmatic_ = true;
        if (list) {
            // Both steps are needed to clear: dropping the selection leaves the current row where
            // it was, and a multi-selection list reports that row as its current one.
            if (i < 0) {
                list->clearSelection();
                list->setCurrentRow(-1);
            } else
                list->setCurrentRow(i, QItemSelectionModel::ClearAndSelect);
        } else if (combo)
            combo->setCurrentIndex(i);
        programmatic_ = false;
        // Clearing with -1 thus answers LB_ERR although it worked, as LB_SETCURSEL does in Win32.
        return valid(i) ? i : LB_ERR;
    };
    // In a single-selection list the selected item counts and not the current row, as a row can
    // hold the focus without being selected. In a multi-selection list, where many rows may be
    // selected, the row with the focus is the answer.
    auto current = [&]() -> int {
        if (combo)
            return combo->currentIndex();
        if (list->selectionMode() == QAbstractItemView::MultiSelection)
            return list->currentRow();
        auto selected = list->selectedItems();
        return selected.isEmpty() ? -1 : list->row(selected.first());
    };
    // The item is used without a null test, so the index has to be checked with valid() first.
    auto itemData = [&](int i) -> QVariant {
        return list ? list->item(i)->data(Qt::UserRole) : combo->itemData(i, Qt::UserRole);
    };
    switch (msg.id) {
    case LB_ADDSTRING:
    case CB_ADDSTRING: {
        std::string text = TextParam(msg.lparam);
        // In a sorted list the text goes before the first item that sorts after it: "C" added to
        // "B", "D" lands at 1. Texts that are equal apart from case stay in order of arrival, and
        // without a greater item, or without cs_Sorted, the text goes to the end.
        int at = count;
        if (template_.Style & cs_Sorted)
            for (int i = 0; i < count; ++i)
                if (Q(ListText(i)).compare(Q(text), Qt::CaseInsensitive) > 0) {
                    at = i;
                    break;
                }
        return ListInsert(at, text);
    }
    case LB_INSERTSTRING:
    case CB_INSERTSTRING:
        // An index past the end is refused here, while -1 gets through and makes ListInsert
        // append.
        if (index > count)
            return LB_ERR;
        return ListInsert(index, TextParam(msg.lparam));
    case LB_DELETESTRING:
    case CB_DELETESTRING:
        if (!valid(index))
            return LB_ERR;
        programmatic_ = true;
        // takeItem hands the item over to the caller, so it has to be deleted here; removeItem
        // frees the combo's item itself.
        if (list)
            delete list->takeItem(index);
        else
            combo->removeItem(index);
        programmatic_ = false;
        return count - 1;
    case LB_RESETCONTENT:
    case CB_RESETCONTENT:
        programmatic_ = true;
        if (list)
            list->clear();
        else
            combo->clear();
        programmatic_ = false;
        return 0;
    case LB_GETCOUNT:
    case CB_GETCOUNT:
        return count;
    case LB_SETCURSEL:
    case CB_SETCURSEL:
        // An index out of range clears the selection and does not leave the old one in place.
        return setCurrent(valid(index) ? index : -1);
    case LB_GETCURSEL:
    case CB_GETCURSEL:
        return current();
    case LB_GETTEXT:
    case CB_GETLBTEXT:
        if (!valid(index))
            return LB_ERR;
        PutText(msg.lparam, ListText(index));
        return static_cast<LResult>(ListText(index).size());
    case LB_GETTEXTLEN:
    case CB_GETLBTEXTLEN:
        return valid(index) ? static_cast<LResult>(ListText(index).size()) : LB_ERR;
    case LB_FINDSTRING:
    case CB_FINDSTRING:
        return ListFind(TextParam(msg.lparam), index, false);
    case LB_FINDSTRINGEXACT:
    case CB_FINDSTRINGEXACT:
        return ListFind(TextParam(msg.lparam), index, true);
    case LB_SELECTSTRING:
    case CB_SELECTSTRING: {
        // wparam is the item to start after, as in the find messages. Without a match the
        // selection stays as it is.
        int found = ListFind(TextParam(msg.lparam), index, false);
        if (found != LB_ERR)
            setCurrent(found);
        return found;
    }
    case LB_GETITEMDATA:
    case CB_GETITEMDATA:
        return valid(index) ? static_cast<LResult>(itemData(index).toLongLong()) : LB_ERR;
    case LB_SETITEMDATA:
    case CB_SETITEMDATA:
        if (!valid(index))
            return LB_ERR;
        if (list)
            list->item(index)->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(msg.lparam));
        else
            combo->setItemData(index, QVariant::fromValue<qlonglong>(msg.lparam), Qt::UserRole);
        return 0;
    case CB_SHOWDROPDOWN:
        if (!combo)
            break;
        if (msg.wparam)
            combo->showPopup();
        else
            combo->hidePopup();
        return 1;
    case CB_LIMITTEXT:
        // Zero or a negative number lifts the limit by going back to Qt's 32767; a combo without
        // an edit field has nothing to limit.
        if (combo && combo->lineEdit())
            combo->lineEdit()->setMaxLength(index > 0 ? index : 32767);
        return 1;
    default:
        break;
    }
    // From here on the messages need the list widget, so a combo's remaining ones go back
    // unhandled.
    if (!list) {
        handled = false;
        return 0;
    }
    const bool multi = list->selectionMode() == QAbstractItemView::MultiSelection;
    const int item = static_cast<int>(msg.lparam);
    switch (msg.id) {
    case LB_SETSEL: {
        // This message has its arguments the other way round: wparam says whether to select and
        // lparam which row. The row -1 stands for all rows, so it counts as valid here.
        if (!multi || item < -1 || item >= count)
            return LB_ERR;
        programmatic_ = true;
        for (int i = 0; i < count; ++i)
            if (item == -1 || i == item)
                list->item(i)->setSelected(msg.wparam != 0);
        programmatic_ = false;
        return 0;
    }
    case LB_GETSEL:
        return valid(index) ? (list->item(index)->isSelected() ? 1 : 0) : LB_ERR;
    case LB_GETSELCOUNT:
        return multi ? static_cast<LResult>(list->selectedItems().size()) : LB_ERR;
    case LB_GETSELITEMS: {
        if (!multi)
            return LB_ERR;
        std::vector<int> rows;
        // Going through the rows gives them in rising order, which the order of selectedItems does
        // not promise.
        for (int i = 0; i < count; ++i)
            if (list->item(i)->isSelected())
                rows.push_back(i);
        if (auto* out = reinterpret_cast<std::vector<int>*>(msg.lparam))
            *out = rows;
        return static_cast<LResult>(rows.size());
    }
    case LB_SETCOLUMNWIDTH:
        // The grid cell's width sets the column width, and its height is the font's plus 2, so a
        // width of 80 with a 14-pixel font makes cells of 80 by 16.
        if (index > 0)
            list->setGridSize(QSize(index, list->fontMetrics().height() + 2));
        return 0;
    case LB_GETTOPINDEX: {
        // The item under a point just inside the upper left corner is the first visible one. With
        // no item there the answer is 0.
        QListWidgetItem* top = list->itemAt(1, 1);
        return top ? list->row(top) : 0;
    }
    case LB_SETTOPINDEX:
        if (!valid(index))
            return LB_ERR;
        list->scrollToItem(list->item(index), QAbstractItemView::PositionAtTop);
        return 0;
    default:
        handled = false;
        return 0;
    }
}

// Answers text, check, edit and mouse messages in terms of the Qt widget. A case that returns has
// dealt with the message; one that breaks lets it go on to the base class at the end.
void Control::DefaultProcessing(Message& msg)
{
    switch (msg.id) {
    case WM_SETTEXT:
        SetText(TextParam(msg.lparam));
        msg.result = 1;
        return;
    case WM_GETTEXT:
        PutText(msg.lparam, Text());
        msg.result = static_cast<LResult>(Text().size());
        return;
    case BM_GETCHECK:
        msg.result = Check();
        return;
    case BM_SETCHECK:
        SetCheck(static_cast<int>(msg.wparam));
        msg.result = 0;
        return;
    case BM_CLICK:
        // click() makes the Qt button emit clicked, so the notification takes the same path as a
        // real click, and a disabled button does nothing. An owner-drawn button has no Qt button
        // behind it and notifies directly.
        if (auto* button = qobject_cast<QAbstractButton*>(widget_))
            button->click();
        else if (Kind() == ck_OwnerDrawButton)
            Notify(BN_CLICKED);
        msg.result = 0;
        return;
    case EM_LIMITTEXT:
        // Kept for every kind and not just for edits, because SetText cuts a label's text by it.
        limit_ = static_cast<int>(msg.wparam);
        if (auto* edit = qobject_cast<QLineEdit*>(widget_))
            edit->setMaxLength(limit_ > 0 ? limit_ : 32767);
        msg.result = 0;
        return;
    case EM_SETSEL:
        if (auto* edit = qobject_cast<QLineEdit*>(widget_)) {
            // Positions become a start and a length: 2 and 5 select 3 characters from position 2.
            // A negative end, or one past the text, means the end of the text, so 0 and -1 select
            // everything; a negative start removes the selection.
            int from = static_cast<int>(static_cast<std::intptr_t>(msg.wparam));
            int to = static_cast<int>(msg.lparam);
            int length = static_cast<int>(edit->text().size());
            if (from < 0)
                edit->deselect();
            else {
                if (to < 0 || to > length)
                    to = length;
                edit->setSelection(std::min(from, length), to - std::min(from, length));
            }
        }
        msg.result = 0;
        return;
    case EM_GETSEL:
        if (auto* edit = qobject_cast<QLineEdit*>(widget_)) {
            // Without a selection both ends are the cursor position. The start goes into the low
            // word of the result and the end into the high word.
            int from = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
            int to = edit->hasSelectedText() ? from + static_cast<int>(edit->selectedText().size()) : from;
            msg.result = MakeLParam(from, to);
        }
        return;
    case WM_LBUTTONUP:
        // The drawing surface knows nothing of clicks, so the release of the mouse button counts
        // as one. Other kinds and disabled buttons leave the message to the base class.
        if (Kind() == ck_OwnerDrawButton && IsWindowEnabled(Handle())) {
            Notify(BN_CLICKED);
            return;
        }
        break;
    case WM_LBUTTONDBLCLK:
        if (Kind() == ck_OwnerDrawButton && IsWindowEnabled(Handle())) {
            Notify(BN_DOUBLECLICKED);
            return;
        }
        break;
    default:
        if (Kind() == ck_ListBox || Kind() == ck_ComboBox) {
            bool handled = false;
            LResult r = ListMessage(msg, handled);
            if (handled) {
                msg.result = r;
                return;
            }
        }
        break;
    }
    Window::DefaultProcessing(msg);
}

Control* ControlFromHandle(HWindow h)
{
    // A handle of a window that is not a dialog control, such as the dialog itself, gives null,
    // which the functions by id below treat as a missing control.
    return dynamic_cast<Control*>(WindowFromHandle(h));
}

Control* FindDialogControl(HWindow dialog, int id)
{
    return ControlFromHandle(GetDlgItem(dialog, id));
}

// A missing control answers 0, which a real control may answer too; SendList therefore looks for
// the control first where the two must be told apart.
LResult SendDlgItemMessage(HWindow dialog, int id, std::uint32_t msg, WParam wparam, LParam lparam)
{
    HWindow item = GetDlgItem(dialog, id);
    return item ? SendMessage(item, msg, wparam, lparam) : 0;
}

bool SetDlgItemText(HWindow dialog, int id, const std::string& text)
{
    Control* c = FindDialogControl(dialog, id);
    if (!c)
        return false;
    c->SetText(text);
    return true;
}

std::string GetDlgItemText(HWindow dialog, int id, int maxChars)
{
    Control* c = FindDialogControl(dialog, id);
    if (!c)
        return {};
    std::string text = c->Text();
    // A negative maxChars means no limit, while 0 always gives an empty text.
    if (maxChars >= 0 && static_cast<int>(text.size()) > maxChars)
        text.resize(maxChars);
    return text;
}

bool SetDlgItemInt(HWindow dialog, int id, long value, bool isSigned)
{
    // Shows a negative value as its unsigned 32-bit pattern: where long has 64 bits, -1 is written
    // as 4294967295.
    if (!isSigned && value < 0)
        value = static_cast<long>(static_cast<unsigned long>(value) & 0xFFFFFFFFul);
    return SetDlgItemText(dialog, id, std::to_string(value));
}

// Reads the whole text as one decimal number, with blanks allowed around it. Failures give 0, so
// ok is the only way to tell them from a 0 that was typed; it starts as false and turns true only
// at the end.
long GetDlgItemInt(HWindow dialog, int id, bool* ok, bool isSigned)
{
    if (ok)
        *ok = false;
    Control* c = FindDialogControl(dialog, id);
    if (!c)
        return 0;
    std::string text = c->Text();
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        // A minus is refused outright for an unsigned number, while a plus is accepted in both
        // modes.
        if (text[i] == '-' && !isSigned)
            return 0;
        negative = text[i] == '-';
        ++i;
    }
    std::size_t digits = i;
    long long value = 0;
    // The digits are gathered without their sign, so a negative number gets a limit one higher:
    // "-2147483648" is read, "2147483648" is refused as signed but fits as unsigned.
    const long long limit = isSigned ? (negative ? -static_cast<long long>(INT_MIN) : INT_MAX) : UINT_MAX;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        value = value * 10 + (text[i] - '0');
        // Testing after each digit keeps value at no more than ten times the limit plus 9, so a
        // long long cannot overflow however many digits follow.
        if (value > limit)
            return 0;
        ++i;
    }
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    // An empty field stops here, and so does anything left over after the number, as in "12a".
    if (i == digits || i != text.size())
        return 0;
    if (ok)
        *ok = true;
    return static_cast<long>(negative ? -value : value);
}

bool CheckDlgButton(HWindow dialog, int id, int state)
{
    Control* c = FindDialogControl(dialog, id);
    if (!c)
        return false;
    c->SetCheck(state);
    return true;
}

int IsDlgButtonChecked(HWindow dialog, int id)
{
    Control* c = FindDialogControl(dialog, id);
    return c ? c->Check() : 0;
}

// Clears every other button from first to last and checks the chosen one at the end. Ids without a
// control are skipped, check may lie outside the range, and the result is true as soon as one
// control was found.
bool CheckRadioButton(HWindow dialog, int first, int last, int check)
{
    bool any = false;
    for (int id = first; id <= last; ++id)
        if (id != check)
            if (Control* c = FindDialogControl(dialog, id)) {
                c->SetCheck(BST_UNCHECKED);
                any = true;
            }
    if (Control* c = FindDialogControl(dialog, check)) {
        c->SetCheck(BST_CHECKED);
        any = true;
    }
    return any;
}

bool LimitDlgItemText(HWindow dialog, int id, int chars)
{
    HWindow item = GetDlgItem(dialog, id);
    if (!item)
        return false;
    SendMessage(item, EM_LIMITTEXT, static_cast<WParam>(chars), 0);
    return true;
}

namespace {

// List boxes and combo boxes answer the same questions under different numbers.
std::uint32_t ListMsg(HWindow dialog, int id, std::uint32_t lb, std::uint32_t cb)
{
    // The 0 tells SendList that there is no such control. Everything that is not a combo gets the
    // list box number.
    Control* c = FindDialogControl(dialog, id);
    if (!c)
        return 0;
    return c->Kind() == ck_ComboBox ? cb : lb;
}

// The caller chooses what a missing control answers: 0 for a count, LB_ERR for an index or a
// success test. LB_ERR is also what ListMessage returns for combos, so the functions below compare
// with that one value for both kinds.
LResult SendList(HWindow dialog, int id, std::uint32_t lb, std::uint32_t cb, WParam w, LParam l, LResult missing)
{
    std::uint32_t msg = ListMsg(dialog, id, lb, cb);
    return msg ? SendDlgItemMessage(dialog, id, msg, w, l) : missing;
}

// Widens with the sign, so that -1 survives the trip through the unsigned wparam and ListMessage
// can read it back.
WParam Index(int i)
{
    return static_cast<WParam>(static_cast<std::intptr_t>(i));
}

} // namespace

int AddDlgItemString(HWindow dialog, int id, const std::string& text)
{
    // The pointer to the text is good for this call only, which is enough because the message is
    // sent and the item made from it before the call returns.
    return static_cast<int>(
        SendList(dialog, id, LB_ADDSTRING, CB_ADDSTRING, 0, reinterpret_cast<LParam>(text.c_str()), LB_ERR));
}

int InsertDlgItemString(HWindow dialog, int id, int index, const std::string& text)
{
    return static_cast<int>(SendList(
        dialog, id, LB_INSERTSTRING, CB_INSERTSTRING, Index(index), reinterpret_cast<LParam>(text.c_str()), LB_ERR));
}

int DeleteDlgItemString(HWindow dialog, int id, int index)
{
    return static_cast<int>(SendList(dialog, id, LB_DELETESTRING, CB_DELETESTRING, Index(index), 0, LB_ERR));
}

bool ResetDlgItemContent(HWindow dialog, int id)
{
    return SendList(dialog, id, LB_RESETCONTENT, CB_RESETCONTENT, 0, 0, LB_ERR) != LB_ERR;
}

int GetDlgItemCount(HWindow dialog, int id)
{
    return static_cast<int>(SendList(dialog, id, LB_GETCOUNT, CB_GETCOUNT, 0, 0, 0));
}

int GetDlgItemCurSel(HWindow dialog, int id)
{
    return static_cast<int>(SendList(dialog, id, LB_GETCURSEL, CB_GETCURSEL, 0, 0, LB_ERR));
}

bool SetDlgItemCurSel(HWindow dialog, int id, int index)
{
    return SendList(dialog, id, LB_SETCURSEL, CB_SETCURSEL, Index(index), 0, LB_ERR) != LB_ERR;
}

// lparam carries the address of the local string, which the control fills in. With a missing
// control or a bad index it is never written and stays empty.
std::string GetDlgItemString(HWindow dialog, int id, int index)
{
    std::string text;
    SendList(dialog, id, LB_GETTEXT, CB_GETLBTEXT, Index(index), reinterpret_cast<LParam>(&text), LB_ERR);
    return text;
}

// Pass the last hit as start to find the next one. As the search wraps, a result not above start
// means it has come round to the beginning.
int FindDlgItemString(HWindow dialog, int id, const std::string& text, int start, bool exact)
{
    return static_cast<int>(SendList(dialog, id, exact ? LB_FINDSTRINGEXACT : LB_FINDSTRING,
        exact ? CB_FINDSTRINGEXACT : CB_FINDSTRING, Index(start), reinterpret_cast<LParam>(text.c_str()), LB_ERR));
}

LParam GetDlgItemData(HWindow dialog, int id, int index)
{
    return SendList(dialog, id, LB_GETITEMDATA, CB_GETITEMDATA, Index(index), 0, LB_ERR);
}

bool SetDlgItemData(HWindow dialog, int id, int index, LParam data)
{
    return SendList(dialog, id, LB_SETITEMDATA, CB_SETITEMDATA, Index(index), data, LB_ERR) != LB_ERR;
}

std::vector<int> GetDlgItemSelection(HWindow dialog, int id)
{
    std::vector<int> rows;
    Control* c = FindDialogControl(dialog, id);
    if (!c || c->Kind() != ck_ListBox)
        return rows;
    // A single-selection list refuses this message and leaves rows empty, so its one selected row
    // is fetched separately. The caller gets a list of rows in both modes, empty when nothing is
    // selected.
    if (SendDlgItemMessage(dialog, id, LB_GETSELITEMS, 0, reinterpret_cast<LParam>(&rows)) == LB_ERR) {
        int current = GetDlgItemCurSel(dialog, id);
        if (current >= 0)
            rows.push_back(current);
    }
    return rows;
}

bool SetDlgItemSelected(HWindow dialog, int id, int index, bool selected)
{
    // The row travels in lparam here and the state in wparam; index -1 changes all rows. A
    // single-selection list refuses the message, which gives false.
    return SendDlgItemMessage(dialog, id, LB_SETSEL, selected ? 1 : 0, index) != LB_ERR;
}

bool IsDlgItemSelected(HWindow dialog, int id, int index)
{
    // Comparing with 1 and not just with zero matters, because a bad index answers LB_ERR, which
    // must not count as selected.
    return SendDlgItemMessage(dialog, id, LB_GETSEL, Index(index), 0) == 1;
}
