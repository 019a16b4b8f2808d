// Bringing the window system up: one QApplication for the process.
#include "platform/platform_init.h"

#include <QApplication>

namespace {
QApplication* app = nullptr;
}

void InitPlatform(int& argc, char** argv)
{
    if (!app)
        app = new QApplication(argc, argv);
}

bool IsPlatformRunning()
{
    return app != nullptr;
}
