// The five message dialogs in our own modal loop, and the responder that answers them in tests.
#include "platform/message_box.h"

#include "platform/control_window.h"
#include "platform/dialog.h"
#include "platform/native.h"
#include "platform/window.h"

#include <QLabel>
#include <QWidget>

#include <algorithm>

namespace {

// The width of a box's text, in pixels: short texts get the narrowest, long ones wrap at the widest.
constexpr int MinTextWidth = 260;
constexpr int MaxTextWidth = 420;

MessageBoxResponder& Responder()
{
    static MessageBoxResponder responder;
    return responder;
}

std::vector<RecordedMessageBox>& Recorded()
{
    static std::vector<RecordedMessageBox> recorded;
    return recorded;
}

std::string CaptionFor(MessageBoxKind kind, const std::string& caption)
{
    if (!caption.empty())
        return caption;
    switch (kind) {
    case mbk_OkStop:
        return "Message";
    case mbk_OkInfo:
        return "Information";
    default:
        return "Confirm";
    }
}

TControlTemplate MakeControl(TControlKind kind, int id, const std::string& text, std::uint32_t style = 0)
{
    TControlTemplate t;
    t.Kind = kind;
    t.Id = id;
    t.Text = text;
    t.Style = style;
    return t;
}

TDialogTemplate BoxTemplate(MessageBoxKind kind, const std::string& text, const std::string& caption, bool systemModal)
{
    TDialogTemplate t;
    t.Name = "MESSAGE_BOX";
    t.Caption = caption;
    t.SystemModal = systemModal;
    TControlTemplate row = MakeControl(ck_Row, -1, "");
    const char* glyph = kind == mbk_OkStop ? "stop" : kind == mbk_OkInfo ? "info" : "question";
    const int picture = kind == mbk_OkStop ? 903 : kind == mbk_OkInfo ? 904 : 902;
    row.Children.push_back(MakeControl(ck_Picture, picture, glyph));
    row.Children.push_back(MakeControl(ck_Static, 101, text));
    t.Controls.push_back(row);
    t.Controls.push_back(MakeControl(ck_Line, -1, ""));
    switch (kind) {
    case mbk_YesNo:
        t.Controls.push_back(MakeControl(ck_PushButton, IDYES, "&Yes", cs_Default));
        t.Controls.push_back(MakeControl(ck_PushButton, IDNO, "&No"));
        break;
    case mbk_YesNoCancel:
        t.Controls.push_back(MakeControl(ck_PushButton, IDYES, "&Yes", cs_Default));
        t.Controls.push_back(MakeControl(ck_PushButton, IDNO, "&No"));
        t.Controls.push_back(MakeControl(ck_PushButton, IDCANCEL, "Cancel"));
        break;
    case mbk_OkCancel:
        t.Controls.push_back(MakeControl(ck_PushButton, IDOK, "OK", cs_Default));
        t.Controls.push_back(MakeControl(ck_PushButton, IDCANCEL, "Cancel"));
        break;
    case mbk_OkStop:
    case mbk_OkInfo:
    case mbk_OkQuestion:
        t.Controls.push_back(MakeControl(ck_PushButton, IDOK, "OK", cs_Default));
        // Out of sight, so Esc closes the box as well.
        t.Controls.push_back(MakeControl(ck_PushButton, IDCANCEL, "Cancel", cs_Hidden));
        break;
    }
    return t;
}

class MessageDialog : public Dialog {
public:
    MessageDialog(Window* parent, MessageBoxKind kind, const TDialogTemplate& t)
        : Dialog(parent, t)
        , kind_(kind)
    {
    }

    void SetupWindow() override
    {
        Dialog::SetupWindow();
        QLabel* label = nullptr;
        if (Control* text = FindDialogControl(Handle(), 101))
            if ((label = qobject_cast<QLabel*>(text->Widget()))) {
                label->setWordWrap(true);
                // The layout does not ask a wrapped label its height for the width it gives it, so the
                // width is fixed from the text here and the height that width needs is reserved;
                // otherwise a long question showed its first lines only.
                const int natural = label->fontMetrics().horizontalAdvance(label->text()) + 2 * label->margin()
                    + label->frameWidth() * 2 + 2;
                const int width = std::clamp(natural, MinTextWidth, MaxTextWidth);
                label->setMinimumWidth(width);
                label->setMinimumHeight(label->heightForWidth(width));
            }
        if (QWidget* area = NativeClientWidget(Handle())) {
            area->adjustSize();
            // A wrapped text asks for the height of the width it was first laid out at; at the width it
            // gets, lines that wrap again would be cut off above and below.
            if (label && label->heightForWidth(label->width()) > label->height()) {
                label->setMinimumHeight(label->heightForWidth(label->width()));
                area->adjustSize();
            }
        }
    }

    void DefaultProcessing(Message& msg) override
    {
        if (msg.id == WM_COMMAND) {
            int id = LoWord(msg.wparam);
            if (id == IDYES || id == IDNO || id == IDOK) {
                EndDialog(id);
                return;
            }
            if (id == IDCANCEL) {
                EndDialog(kind_ == mbk_YesNo ? IDNO : IDCANCEL);
                return;
            }
        }
        Dialog::DefaultProcessing(msg);
    }

private:
    MessageBoxKind kind_;
};

} // namespace

int DefaultMessageBoxAnswer(MessageBoxKind kind)
{
    switch (kind) {
    case mbk_YesNo:
        return IDNO;
    case mbk_YesNoCancel:
    case mbk_OkCancel:
        return IDCANCEL;
    default:
        return IDOK;
    }
}

int RunMessageBox(
    HWindow owner, MessageBoxKind kind, const std::string& text, const std::string& caption, bool systemModal)
{
    std::string shown = CaptionFor(kind, caption);
    if (Responder()) {
        int answer = Responder()(kind, text, shown);
        Recorded().push_back({ kind, text, shown, answer });
        return answer;
    }
    if (!owner)
        owner = GetActiveWindow();
    auto* box = new MessageDialog(WindowFromHandle(owner), kind, BoxTemplate(kind, text, shown, systemModal));
    int answer = box->Execute();
    return answer < 0 ? DefaultMessageBoxAnswer(kind) : answer;
}

void SetMessageBoxResponder(MessageBoxResponder responder)
{
    Responder() = std::move(responder);
}

bool HasMessageBoxResponder()
{
    return static_cast<bool>(Responder());
}

const std::vector<RecordedMessageBox>& RecordedMessageBoxes()
{
    return Recorded();
}

void ClearRecordedMessageBoxes()
{
    Recorded().clear();
}
