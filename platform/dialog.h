// Dialog windows made from the templates of resources/dialogs: their controls,
// the layout, our own modal loop, modeless dialog keys and the collapsed form.
#pragma once

#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/window.h"
#include "resources/resource_script.h"

// The id of the placeholder static that a template with a "more" block gets, and
// of the button that shows the hidden part.
enum : int { IDC_PLACEHOLDER = 502, IDC_EXPAND = 501 };

class Control;

class Dialog : public Window {
public:
    // The template by name; a missing template makes Create fail.
    Dialog(Window* parent, const std::string& templateName);
    // A template made by the program itself (the message boxes).
    Dialog(Window* parent, const TDialogTemplate& dialogTemplate);
    ~Dialog() override;

    const std::string& TemplateName() const { return template_.Name; }
    bool HasTemplate() const { return found_; }
    bool IsModeless() const { return template_.Modeless; }
    bool IsChildDialog() const { return template_.Child; }

    // Runs the dialog modally in our own loop over the queue and answers the id
    // that ended it (IDOK, IDCANCEL, ...), or -1 when it could not be made. The
    // object is deleted when the window goes, so make it with new.
    int Execute();
    // Ends a modal dialog with result; closes a modeless one.
    void EndDialog(int result);
    bool IsRunning() const { return running_; }
    int Result() const { return result_; }

    // The default push button (the template's "default", else IDOK when present).
    int DefaultButton() const { return defaultId_; }
    void SetDefaultButton(int id);
    // The controls that take the focus with Tab, in template order (enabled and visible).
    std::vector<HWindow> TabOrder() const;
    // The control a modal run gives the focus first (set before Execute); 0 means the first in TabOrder.
    void SetFirstFocus(int id) { firstFocusId_ = id; }

    // The collapsed form: a template with a "more" block opens with that part
    // shown; Collapse hides it (its controls disabled, the window shrunk to the
    // rest), Expand shows it again at the full size.
    bool HasCollapsedPart() const;
    void Collapse();
    void Expand();
    bool IsCollapsed() const { return collapsed_; }

    // Creates the controls from the template and lays them out; a derived
    // dialog calls it first from its own SetupWindow.
    void SetupWindow() override;
    // A command binding of the dialog runs first; else IDOK runs Ok, IDCANCEL
    // runs Cancel, IDC_EXPAND expands; WM_CLOSE runs Cancel.
    void DefaultProcessing(Message& msg) override;
    // Ok ends with IDOK when CanClose agrees; Cancel ends with IDCANCEL.
    virtual void Ok(Message& msg);
    virtual void Cancel(Message& msg);

protected:
    QWidget* MakeWidget(QWidget* parentArea) override;

private:
    friend struct DialogAccess;
    // The state of a running modal loop, which outlives the object when the
    // window is destroyed under it.
    struct ModalLoop {
        bool ended = false;
        bool destroyed = false;
        int result = 0;
    };
    ModalLoop* loop_ = nullptr;
    std::vector<Control*> moreControls_;
    std::vector<HWindow> controls_; // in template order, the order of Tab
    TDialogTemplate template_;
    bool found_ = false;
    bool running_ = false;
    bool ended_ = false;
    bool collapsed_ = false;
    int result_ = 0;
    int defaultId_ = 0;
    int firstFocusId_ = 0;
    QWidget* more_ = nullptr;
};

// Runs the named template as a plain modal dialog; answers its result.
int DialogBox(Window* parent, const std::string& templateName);
// How many modal dialog loops (message boxes included) are running, nested; when the last one ends a
// WM_NULL for no window wakes the loop beneath, so work that waited for it can run.
int GetModalLoopDepth();
// Creates the named template as a modeless dialog (shown unless hidden); 0 on failure.
HWindow CreateDialog(Window* parent, const std::string& templateName);
Dialog* DialogFromHandle(HWindow h);

// The dialog keys of one dialog: Tab and Shift+Tab move between its controls,
// Enter presses the focused push button or else the default button, Esc sends
// IDCANCEL. True when msg was one of them (and was handled). In a child dialog
// (a panel of its parent, as the status window) Enter and Esc do nothing: they
// neither close it nor reach the accelerators.
bool IsDialogMessage(HWindow dialog, Message& msg);
// The same for every modeless dialog; the main loop calls it (installed into
// the application object by InstallDialogHooks, which the first modeless dialog runs).
bool IsAnyDialogMessage(Message& msg);
void InstallDialogHooks();

// Dialog units of the dialog font, in pixels: a quarter of the average character
// width across, an eighth of the character height down.
Size GetDialogBaseUnits();
Rect MapDialogRect(const Rect& dialogUnits);
