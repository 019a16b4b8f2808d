// Helpers of the menu, dialog and message box tests: pumping the queue, finding the running modal dialog.
#pragma once

#include "platform/dialog.h"
#include "platform/messages.h"
#include "platform/native.h"
#include "resources/resource_script.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>
#include <utility>
#include <vector>

// Dispatches everything waiting, the dialog keys first, as the main loop would.
inline void PumpMessages()
{
    Message msg;
    for (int guard = 0; guard < 10000 && PeekMessage(msg, 0, 0, 0, PM_REMOVE); ++guard) {
        if (msg.id == WM_QUIT)
            break;
        if (!IsAnyDialogMessage(msg))
            DispatchMessage(msg);
    }
}

// The one dialog template of a script text.
inline TDialogTemplate TemplateFrom(const std::string& text)
{
    TResourceScript script;
    TResourceErrors errors = ParseResourceScript(text, "test.txt", script);
    return errors.empty() && !script.Dialogs.empty() ? script.Dialogs[0] : TDialogTemplate {};
}

// The visible application-modal window: the running modal dialog or message box.
inline HWindow RunningModal()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowModality() == Qt::ApplicationModal)
            return HandleFromWidget(w);
    return 0;
}

// Runs action once the event loop of whatever runs next (a modal loop) turns.
inline void Later(std::function<void()> action)
{
    QTimer::singleShot(0, std::move(action));
}
