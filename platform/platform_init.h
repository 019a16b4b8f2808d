// Bringing the window system up and down: the one place the toolkit is started.
#pragma once

// Starts the window system for this process; safe to call more than once.
void InitPlatform(int& argc, char** argv);
bool IsPlatformRunning();
