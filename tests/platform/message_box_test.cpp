// The five message dialogs: the test responder and the real boxes in our modal loop.
#include <gtest/gtest.h>

#include "platform/control_window.h"
#include "platform/controls.h"
#include "platform/input.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "tests/platform/ui_test_helpers.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QStyle>

#include <vector>

namespace {

// The responder and the record of boxes are shared by the tests. The destructor clears both, even
// when a failed assertion leaves the test early, so the next test starts without them.
struct ResponderReset {
    ~ResponderReset()
    {
        SetMessageBoxResponder({});
        ClearRecordedMessageBoxes();
    }
};

// Presses and releases at 4, 4, counted from the button's own corner, so the box is answered
// through its button and not by setting a result.
void Click(HWindow dialog, int id)
{
    HWindow button = GetDlgItem(dialog, id);
    SimulateMouse(button, WM_LBUTTONDOWN, 4, 4);
    SimulateMouse(button, WM_LBUTTONUP, 4, 4);
}

} // namespace

TEST(MessageBox, ResponderAnswersAndRecordsWithDefaultCaptions)
{
    ResponderReset reset;
    std::vector<MessageBoxKind> asked;
    // Once a responder is set, its return value is the answer and no box waits for the user. This
    // one says Yes to the Yes/No kind and OK to the others.
    SetMessageBoxResponder([&](MessageBoxKind kind, const std::string&, const std::string&) {
        asked.push_back(kind);
        return kind == mbk_YesNo ? IDYES : IDOK;
    });
    EXPECT_TRUE(HasMessageBoxResponder());
    // The first two calls leave the caption out and get one by kind: "Confirm" for the question
    // and "Message" for the stop box. The third gives its own, which is kept.
    EXPECT_EQ(RunMessageBox(0, mbk_YesNo, "Save?"), IDYES);
    EXPECT_EQ(RunMessageBox(0, mbk_OkStop, "Bad file"), IDOK);
    EXPECT_EQ(RunMessageBox(0, mbk_OkInfo, "Done", "Own"), IDOK);
    ASSERT_EQ(RecordedMessageBoxes().size(), 3u);
    EXPECT_EQ(RecordedMessageBoxes()[0].Caption, "Confirm");
    EXPECT_EQ(RecordedMessageBoxes()[0].Text, "Save?");
    EXPECT_EQ(RecordedMessageBoxes()[1].Caption, "Message");
    EXPECT_EQ(RecordedMessageBoxes()[2].Caption, "Own");
    EXPECT_EQ(RecordedMessageBoxes()[2].Answer, IDOK);
    EXPECT_EQ(asked, (std::vector<MessageBoxKind> { mbk_YesNo, mbk_OkStop, mbk_OkInfo }));
}

TEST(MessageBox, RealBoxAnswersTheButtonClickedOrEsc)
{
    ResponderReset reset;
    SetMessageBoxResponder({});
    struct Case {
        MessageBoxKind Kind;
        int Press; // a button id, or 0 for Esc
        int Answer;
    };
    // Esc does not give the same answer everywhere. It means Cancel for Yes/No/Cancel and No for
    // plain Yes/No, and the two boxes tried with just OK pressed or Esc answer IDCANCEL and not
    // IDOK.
    const Case cases[] = {
        { mbk_YesNo, IDYES, IDYES },
        { mbk_YesNo, IDNO, IDNO },
        { mbk_YesNo, 0, IDNO },
        { mbk_YesNoCancel, IDNO, IDNO },
        { mbk_YesNoCancel, 0, IDCANCEL },
        { mbk_OkCancel, IDOK, IDOK },
        { mbk_OkStop, IDOK, IDOK },
        { mbk_OkStop, 0, IDCANCEL },
        { mbk_OkInfo, 0, IDCANCEL },
    };
    for (const Case& c : cases) {
        std::string shownText;
        // RunMessageBox blocks until the box is answered, so this is scheduled first and runs
        // inside its modal loop. The locals captured by reference are still alive then, because
        // the loop turn has not ended.
        Later([&] {
            HWindow box = RunningModal();
            ASSERT_NE(box, 0u);
            // The text is read before any button is pressed, while the box still exists.
            shownText = GetDlgItemText(box, 101);
            if (c.Press)
                Click(box, c.Press);
            else
                SimulateKey(
                    GetDlgItem(box, IDCANCEL) ? GetDlgItem(box, IDCANCEL) : GetDlgItem(box, IDNO), VK_ESCAPE, true);
            // Releases the Esc key pressed above. It is sent after a click as well, where it must
            // not change the answer.
            SimulateKey(GetDlgItem(box, IDOK) ? GetDlgItem(box, IDOK) : GetDlgItem(box, IDNO), VK_ESCAPE, false);
        });
        EXPECT_EQ(RunMessageBox(0, c.Kind, "The text"), c.Answer) << c.Kind << " " << c.Press;
        EXPECT_EQ(shownText, "The text");
        // The modal loop has to be over as well, or the next case would find the wrong box.
        EXPECT_EQ(RunningModal(), 0u);
    }
}

TEST(MessageBox, OwnerClosedUnderTheBoxEndsItWithItsDefault)
{
    ResponderReset reset;
    auto* owner = new Window(nullptr, "owner");
    ASSERT_TRUE(owner->Create());
    // The handle is copied because it is needed inside the box's loop and again after the owner's
    // window is destroyed.
    HWindow h = owner->Handle();
    Later([h] { DestroyWindow(h); });
    // The box must not outlive its owner. The answer is IDCANCEL, the same as Esc gives for this
    // kind.
    EXPECT_EQ(RunMessageBox(h, mbk_YesNoCancel, "Save?"), IDCANCEL);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(RunningModal(), 0u);
}

// Each box shows its own picture: 902 the question, 903 the stop sign, 904 the information glyph.
TEST(MessageBox, EachKindShowsItsOwnPicture)
{
    ResponderReset reset;
    SetMessageBoxResponder({});
    struct Case {
        MessageBoxKind Kind;
        int Picture;
        QStyle::StandardPixmap Glyph;
    };
    const Case cases[] = {
        { mbk_YesNo, 902, QStyle::SP_MessageBoxQuestion },
        { mbk_OkCancel, 902, QStyle::SP_MessageBoxQuestion },
        { mbk_OkQuestion, 902, QStyle::SP_MessageBoxQuestion },
        { mbk_OkStop, 903, QStyle::SP_MessageBoxCritical },
        { mbk_OkInfo, 904, QStyle::SP_MessageBoxInformation },
    };
    for (const Case& c : cases) {
        // Looks for all three pictures and not just the expected one, so a box that shows a second
        // picture fails too.
        std::vector<int> present;
        QImage shown;
        Later([&] {
            HWindow box = RunningModal();
            ASSERT_NE(box, 0u);
            for (int id : { 902, 903, 904 })
                if (GetDlgItem(box, id))
                    present.push_back(id);
            // If the control is missing or is not a label, the image stays null and the check
            // below reports it.
            if (Control* picture = FindDialogControl(box, c.Picture))
                if (auto* label = qobject_cast<QLabel*>(picture->Widget()))
                    shown = label->pixmap().toImage();
            // Some kinds have an OK button and others Yes, so both are tried instead of choosing
            // by kind.
            Click(box, IDOK);
            Click(box, IDYES);
        });
        RunMessageBox(0, c.Kind, "The text");
        EXPECT_EQ(present, std::vector<int> { c.Picture }) << c.Kind;
        const QImage want = QApplication::style()->standardIcon(c.Glyph).pixmap(32, 32).toImage();
        EXPECT_FALSE(shown.isNull()) << c.Kind;
        // Both images are brought to one pixel format first, so that a difference in storage is
        // not taken for a difference in the picture.
        EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32), want.convertToFormat(QImage::Format_ARGB32)) << c.Kind;
    }
}

// A text of several lines, some longer than the box is wide, is shown whole: the text control is as tall
// as its wrapped lines, and it lies inside the box.
TEST(MessageBox, ALongTextOfSeveralLinesIsShownWhole)
{
    ResponderReset reset;
    SetMessageBoxResponder({});
    // The path has no spaces, so it offers no ordinary word break, and it is used three times to
    // make the text long as well as wide.
    const std::string Path = "/home/someone/boards/a-rather-long-directory-name/and-another-one/BOARD.GBL";
    const std::string Text = "Photo-Plot is incomplete.\nWritten before the run stopped:\n" + Path + "\n" + Path
        + "\nStopped part-way, not the whole plot:\n" + Path;
    // These starting values fail the checks at the end, so a text control that is never found
    // can't pass unnoticed.
    int Needed = 0, Height = -1;
    bool Inside = false;
    Later([&] {
        HWindow box = RunningModal();
        ASSERT_NE(box, 0u);
        if (Control* text = FindDialogControl(box, 101))
            if (auto* label = qobject_cast<QLabel*>(text->Widget())) {
                Needed = label->heightForWidth(label->contentsRect().width() + label->margin() * 2);
                Height = label->height();
                // The label's corner is turned into coordinates of the box, because its own
                // position counts from its direct parent.
                const QRect InBox(label->mapTo(label->window(), QPoint(0, 0)), label->size());
                Inside = label->window()->rect().contains(InBox);
            }
        Click(box, IDOK);
    });
    RunMessageBox(0, mbk_OkStop, Text);
    EXPECT_GT(Needed, 0);
    EXPECT_GE(Height, Needed);
    EXPECT_TRUE(Inside);
}

// A long question wraps onto as many lines as it needs, and the box is tall and wide enough to show them all.
TEST(MessageBox, LongTextIsShownWhole)
{
    ResponderReset reset;
    SetMessageBoxResponder({});
    const std::string texts[] = {
        "This File Has No Component Rotation Values. Update Now from Current Libraries?",
        "PERMANENTLY clear connection information. Autoroute Manual will not be able to re-route existing routes.",
        "Short",
    };
    for (const std::string& text : texts) {
        // Adds the text in use to each failure message, as the checks themselves show only
        // numbers.
        SCOPED_TRACE(text);
        int needed = 0, shownHeight = 0, shownWidth = 0;
        bool inside = false;
        Later([&] {
            HWindow box = RunningModal();
            ASSERT_NE(box, 0u);
            Control* control = FindDialogControl(box, 101);
            ASSERT_NE(control, nullptr);
            auto* label = qobject_cast<QLabel*>(control->Widget());
            ASSERT_NE(label, nullptr);
            QWidget* top = label->window();
            shownWidth = label->contentsRect().width();
            shownHeight = label->contentsRect().height();
            // Measures the text wrapped at the width the label really has. The height of 10,000 is
            // just generous room, so the result is the height the text needs and not the height it
            // was given.
            const QRect wanted = label->fontMetrics().boundingRect(
                QRect(0, 0, shownWidth, 10'000), Qt::TextWordWrap | int(label->alignment()), label->text());
            needed = wanted.height();
            const QRect onTop(label->mapTo(top, QPoint(0, 0)), label->size());
            inside = top->rect().contains(onTop);
            Click(box, IDYES);
        });
        RunMessageBox(0, mbk_YesNo, text, "Kestra Design System");
        EXPECT_GE(shownHeight, needed);
        // A label with no width would make the measured height meaningless, so the width is
        // checked as well.
        EXPECT_GT(shownWidth, 0);
        EXPECT_TRUE(inside);
    }
}
