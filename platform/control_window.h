// Inside the platform: the window object behind each dialog control and the toolkit widget it shows.
#pragma once

#include "platform/controls.h"
#include "platform/window.h"
#include "resources/resource_script.h"

#include <QWidget>

#include <string>

class Dialog;
class QButtonGroup;

class Control : public Window {
public:
    Control(Dialog* dialog, const TControlTemplate& controlTemplate);

    TControlKind Kind() const { return template_.Kind; }
    int Id() const { return template_.Id; }
    const TControlTemplate& Template() const { return template_; }
    HWindow DialogHandle() const;
    // The widget laid out in the dialog.
    QWidget* Widget() const { return widget_; }
    bool TakesTabFocus() const;

    std::string Text() const;
    void SetText(const std::string& text);
    int Check() const;
    void SetCheck(int state);
    // The exclusive group a radio button belongs to.
    void SetRadioGroup(QButtonGroup* group) { radioGroup_ = group; }
    QButtonGroup* RadioGroup() const { return radioGroup_; }

    // Posts WM_COMMAND (id, code) to the dialog, in arrival order.
    void Notify(int code);
    // Edits, lists and combos tell the dialog when they get and lose the focus.
    void FocusChanged(bool focused);
    // Keeps the window title equal to the control's text, so GetWindowText reads it.
    void SyncTitle() { SetTitleField(Text()); }

    void DefaultProcessing(Message& msg) override;
    void Paint(HDc dc, const PaintInfo& info) override;
    void GetWindowClass(WindowClass& wc) override;

protected:
    QWidget* MakeWidget(QWidget* parentArea) override;

private:
    LResult ListMessage(Message& msg, bool& handled);
    int ListCount() const;
    int ListInsert(int index, const std::string& text);
    std::string ListText(int index) const;
    int ListFind(const std::string& text, int start, bool exact) const;

    TControlTemplate template_;
    Dialog* dialog_ = nullptr;
    QWidget* widget_ = nullptr;
    QButtonGroup* radioGroup_ = nullptr;
    std::string text_; // buttons, labels and groups keep their '&'
    int limit_ = 0;
    // Set while the program changes a list or combo, so only the user's changes notify.
    bool programmatic_ = false;
    bool focused_ = false;
};

Control* ControlFromHandle(HWindow h);
Control* FindDialogControl(HWindow dialog, int id);
// The text as a label shows it: single '&' removed, "&&" kept as one '&'.
std::string StripMnemonic(const std::string& text);
