// Accelerator tables: matching key-downs and characters against the table's entries.
#include "platform/accelerators.h"

#include "platform/application.h"
#include "platform/input.h"
#include "resources/resource_script.h"

#include <map>

namespace {

std::map<HAccel, const TAcceleratorTable*> tables;
HAccel nextTable = 1;

} // namespace

HAccel LoadAcceleratorTable(const std::string& name)
{
    InstallAcceleratorHook();
    const TAcceleratorTable* table = FindAcceleratorTable(name);
    if (!table)
        return 0;
    HAccel h = nextTable++;
    tables[h] = table;
    return h;
}

bool DestroyAcceleratorTable(HAccel table)
{
    return tables.erase(table) != 0;
}

bool TranslateAccelerator(HWindow window, HAccel table, Message& msg)
{
    auto it = tables.find(table);
    if (it == tables.end() || !window)
        return false;
    const bool isKey = msg.id == WM_KEYDOWN || msg.id == WM_SYSKEYDOWN;
    const bool isChar = msg.id == WM_CHAR || msg.id == WM_SYSCHAR;
    if (!isKey && !isChar)
        return false;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    const bool alt = msg.id == WM_SYSKEYDOWN || GetKeyState(VK_MENU) < 0;
    const int code = static_cast<int>(msg.wparam);
    for (const TAcceleratorEntry& e : it->second->Entries) {
        bool match = false;
        if (isKey && !e.IsChar)
            match = e.Code == code && e.Shift == shift && e.Ctrl == ctrl && e.Alt == alt;
        else if (msg.id == WM_CHAR && e.IsChar)
            match = e.Code == code;
        if (!match)
            continue;
        // The high word 1 marks a command that came from an accelerator.
        SendMessage(window, WM_COMMAND, MakeWParam(e.Command, 1), 0);
        return true;
    }
    return false;
}

void InstallAcceleratorHook()
{
    // Installed again on every call, so that a test that borrowed the hook cannot leave the loop without it.
    SetTranslateAcceleratorHook(
        [](HWindow window, HAccel table, Message& msg) { return TranslateAccelerator(window, table, msg); });
}
