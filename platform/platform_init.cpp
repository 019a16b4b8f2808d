// Bringing the window system up: one QApplication for the process, with the
// floating-point state the program relies on.
#include "platform/platform_init.h"

#include <QApplication>

#include <cfenv>

namespace {
QApplication* app = nullptr;
}

void InitPlatform(int& argc, char** argv)
{
    // Floating-point faults never trap: a division by zero yields infinity and
    // the command goes on, whatever a library may have switched on.
    std::feclearexcept(FE_ALL_EXCEPT);
#if defined(__GLIBC__)
    fedisableexcept(FE_ALL_EXCEPT);
#endif
    if (!app) {
        app = new QApplication(argc, argv);
        app->setQuitOnLastWindowClosed(false);
    }
}

bool IsPlatformRunning()
{
    return app != nullptr;
}
