// The application object and its message loop.
#pragma once

#include <string>

#include "platform/messages.h"

class Window;

class Application {
public:
    explicit Application(std::string name);
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    const std::string& Name() const { return name_; }

    // Sets MainWindow; the default makes nothing.
    virtual void InitMainWindow() { }
    // True when the message was handled here and must not be dispatched: the
    // modeless dialogs, the MDI system keys and the accelerator table.
    virtual bool ProcessAppMsg(Message& msg);
    // After the loop: destroys the main window when it still exists.
    virtual void Done();

    // InitMainWindow, then creates and shows the main window; false without one.
    bool InitInstance();
    // GetMessage, ProcessAppMsg, else DispatchMessage, until WM_QUIT; answers
    // its exit code. An exception escaping a handler is reported and the loop goes on.
    int MessageLoop();
    // InitInstance and MessageLoop.
    int Run();

    Window* MainWindow = nullptr;
    HAccel Accelerators = 0;

private:
    std::string name_;
};

Application* GetApplication();

// The dialog and accelerator code install these; until then nothing is translated.
using TranslateAcceleratorHook = bool (*)(HWindow window, HAccel table, Message& msg);
using IsDialogMessageHook = bool (*)(Message& msg);
void SetTranslateAcceleratorHook(TranslateAcceleratorHook hook);
void SetIsDialogMessageHook(IsDialogMessageHook hook);
// Reports an exception the message loop caught; the default writes to stderr.
using UnexpectedErrorHook = void (*)(const std::string& what);
void SetUnexpectedErrorHook(UnexpectedErrorHook hook);
