// The program's life: module initialisation in its fixed order, the application object that loads the
// menus and accelerators and creates the frame, the main loop with its auto-backup check, shutdown and
// floating-point handling.
#pragma once

#include "platform/application.h"

#include <string>
#include <vector>

class TMainFrame;

constexpr const char* ApplicationTitle = "Kestra Design System - PCB Design";

// Exit codes: start-up failures are reported to the caller as failures.
constexpr int ExitSuccess = 0;
constexpr int ExitNoResources = 2;
constexpr int ExitNoMemory = 3;
constexpr int ExitNoFrame = 4;

// The command line after the program name; the first argument is the board to open.
extern std::vector<std::string> ProgramArguments;

extern bool MainWindowCreated;
// The frame reaches the settings file only through these.
extern void (*SettingsReader)(TMainFrame* Frame);
extern void (*SettingsWriter)();

class TPcbApplication : public Application {
public:
    explicit TPcbApplication(const std::string& Name);
    void InitMainWindow() override;
    // The inherited processing answers; the auto-backup check runs after every message.
    bool ProcessAppMsg(Message& Msg) override;
    void Done() override;
    // Why the frame was not made (0 while it was).
    int StartupFailure = 0;
};

// Every module's own state, lowest layer first; false when a fixed allocation failed (the message has
// been shown).
bool InitModules();
// The whole program: initialisation, the frame, the message loop; answers the exit code.
int MainProgram(int argc, char** argv);

// Floating point: exceptions never trap; the flags a computation raises are cleared after each command.
void InitFloatingPointUnit();
void InstallFloatingPointHandler();
void FloatingPointExceptionHandler();
void FloatingPointExitProc();
