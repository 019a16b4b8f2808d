// Bringing the window system up: one QApplication for the process, with the
// floating-point state and the number forms the program relies on.
#include "platform/platform_init.h"

#include <QApplication>

#include <cfenv>
#include <clocale>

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
        // Qt takes the C locale from the environment; the program's numbers (in its files and its
        // dialogs alike) always have a point, so the C library's number forms stay the standard ones.
        std::setlocale(LC_NUMERIC, "C");
    }
}

bool IsPlatformRunning()
{
    return app != nullptr;
}
