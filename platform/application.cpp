// The application object: creates the main window and runs the message loop,
// with the last-resort handler that keeps the program running.
#include "platform/application.h"

#include "platform/mdi.h"
#include "platform/window.h"

#include <exception>
#include <iostream>

namespace {

// Points at the application constructed last; it is null until one exists and again once that one
// is destroyed.
Application* current = nullptr;
TranslateAcceleratorHook translateAccelerator = nullptr;
IsDialogMessageHook isDialogMessage = nullptr;
UnexpectedErrorHook reportError = nullptr;

void Report(const std::string& what)
{
    if (reportError)
        reportError(what);
    else
        std::cerr << "Unexpected error: " << what << '\n';
}

} // namespace

Application::Application(std::string name)
    : name_(std::move(name))
{
    current = this;
}

Application::~Application()
{
    // An older application that goes away after a newer one was constructed must not unregister
    // the newer one.
    if (current == this)
        current = nullptr;
}

Application* GetApplication()
{
    return current;
}

void SetTranslateAcceleratorHook(TranslateAcceleratorHook hook)
{
    translateAccelerator = hook;
}

void SetIsDialogMessageHook(IsDialogMessageHook hook)
{
    isDialogMessage = hook;
}

void SetUnexpectedErrorHook(UnexpectedErrorHook hook)
{
    reportError = hook;
}

bool Application::ProcessAppMsg(Message& msg)
{
    // The order decides who gets a key: the dialogs first, then the MDI client, and the
    // accelerators last, so a key that a dialog takes never becomes a menu command.
    if (isDialogMessage && isDialogMessage(msg))
        return true;
    if (auto* frame = dynamic_cast<FrameWindow*>(MainWindow)) {
        if (frame->ClientWindow() && TranslateMdiSysAccel(frame->ClientWindow()->Handle(), msg))
            return true;
    }
    if (MainWindow && Accelerators && translateAccelerator
        && translateAccelerator(MainWindow->Handle(), Accelerators, msg))
        return true;
    return false;
}

void Application::Done()
{
    // A window without a handle was never created, so its object is deleted directly; with no main
    // window at all the delete does nothing.
    if (MainWindow && MainWindow->Handle())
        DestroyWindow(MainWindow->Handle());
    else
        delete MainWindow;
    MainWindow = nullptr;
    // The loop is over: the quit that the main window's end posts is for nobody.
    Message quit;
    // Left in the queue, that WM_QUIT would end the next message loop at its first GetMessage.
    PeekMessage(quit, 0, WM_QUIT, WM_QUIT, PM_REMOVE);
}

bool Application::InitInstance()
{
    InitMainWindow();
    if (!MainWindow)
        return false;
    // When creation fails the object is deleted here and the pointer cleared, so a later Done
    // finds nothing to destroy.
    if (!MainWindow->Create()) {
        delete MainWindow;
        MainWindow = nullptr;
        return false;
    }
    return MainWindow != nullptr;
}

int Application::MessageLoop()
{
    Message msg;
    for (;;) {
        // The try stands inside the loop, so an exception gives up just the current message and
        // the next one is fetched as usual.
        try {
            if (!GetMessage(msg))
                return static_cast<int>(msg.wparam);
            if (!ProcessAppMsg(msg)) {
                TranslateMessage(msg);
                DispatchMessage(msg);
            }
        } catch (const std::exception& e) {
            Report(e.what());
        } catch (...) {
            Report("unknown exception");
        }
    }
}

int Application::Run()
{
    if (!InitInstance())
        return 0;
    return MessageLoop();
}
