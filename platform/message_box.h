// The five message dialogs (yes/no, yes/no/cancel, OK/cancel, OK with the stop
// icon, OK with the information icon), the OK notice with the question icon, and
// the test hook that answers them. The picture control is 902 (question), 903
// (stop) or 904 (information).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/handles.h"

// In the order of the system's message kinds, so the shell can pass its kind on.
enum MessageBoxKind : int {
    mbk_YesNo,
    mbk_YesNoCancel,
    mbk_OkCancel,
    mbk_OkStop,
    mbk_OkInfo,
    // OK with the question picture (the notices of the custom-control library's own box).
    mbk_OkQuestion,
};

// Shows the box over owner (0: over the active window) in our own modal loop and
// answers the button: 1 OK, 2 Cancel, 6 Yes, 7 No. Esc answers Cancel (the two
// OK boxes keep a hidden Cancel for it), and No for yes/no. An empty caption gives
// "Confirm" for the three questions, "Message" for stop and "Information" for
// info. A system-modal box stays above every window of the program.
int RunMessageBox(HWindow owner, MessageBoxKind kind, const std::string& text, const std::string& caption = {},
    bool systemModal = false);

// The button a box answers when nobody can be asked (Esc, a box that cannot be shown).
int DefaultMessageBoxAnswer(MessageBoxKind kind);

// Tests: while a responder is set, every box asks it for the answer instead of
// showing itself, and is recorded. An empty function brings the real boxes back.
using MessageBoxResponder
    = std::function<int(MessageBoxKind kind, const std::string& text, const std::string& caption)>;
void SetMessageBoxResponder(MessageBoxResponder responder);
bool HasMessageBoxResponder();

struct RecordedMessageBox {
    MessageBoxKind Kind;
    std::string Text;
    std::string Caption; // the caption shown, defaults applied
    int Answer;
};
// Every box answered by the responder since the last clear, oldest first.
const std::vector<RecordedMessageBox>& RecordedMessageBoxes();
void ClearRecordedMessageBoxes();
