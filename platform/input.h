// Cursors, the pointer position, key and button state, the beep, and the
// simulated input that tests post as a person would.
#pragma once

#include <cstdint>
#include <string>

#include "platform/handles.h"

// System cursors for LoadCursor.
enum : int {
    IDC_ARROW = 32512,
    IDC_IBEAM = 32513,
    IDC_WAIT = 32514,
    IDC_CROSS = 32515,
    IDC_UPARROW = 32516,
    IDC_SIZEALL = 32646,
    IDC_SIZENWSE = 32642,
    IDC_SIZENESW = 32643,
    IDC_SIZEWE = 32644,
    IDC_SIZENS = 32645,
    IDC_NO = 32648,
};

// System icons for LoadIcon.
enum : int {
    IDI_APPLICATION = 32512,
    IDI_HAND = 32513,
    IDI_QUESTION = 32514,
    IDI_EXCLAMATION = 32515,
    IDI_ASTERISK = 32516
};

// MessageBeep types.
enum : unsigned {
    MB_OK = 0x00000000,
    MB_ICONHAND = 0x00000010,
    MB_ICONQUESTION = 0x00000020,
    MB_ICONEXCLAMATION = 0x00000030,
    MB_ICONASTERISK = 0x00000040,
};

HCursor LoadCursor(int systemId);
// A named cursor from resources/cursors/<name>.png, its hot spot from
// <name>.txt ("x y") when present; a name without an image gives the cross.
HCursor LoadCursor(const std::string& name);
// Answers the cursor shown before.
HCursor SetCursor(HCursor cursor);
HCursor GetCursor();
HIcon LoadIcon(int systemId);
// A named icon from resources/icons/<name>.png; 0 when there is none.
HIcon LoadIcon(const std::string& name);

// The pointer in screen coordinates. It follows the real pointer, and what the
// program sets is read back even where the window system refuses to move it.
bool GetCursorPos(Point& p);
bool SetCursorPos(int x, int y);

// High bit (negative) while down; low bit toggles with each press.
std::int16_t GetKeyState(int vk);
std::int16_t GetAsyncKeyState(int vk);

bool MessageBeep(unsigned type);
// How many beeps were sounded so far (tests use it).
int GetBeepCount();

// Delivers a real toolkit event to the window at client (x, y), as a person's
// input would arrive: id is WM_MOUSEMOVE, WM_LBUTTONDOWN/UP/DBLCLK,
// WM_RBUTTONDOWN/UP/DBLCLK, WM_MBUTTONDOWN/UP; keys holds MK_SHIFT and MK_CONTROL
// (the button flags follow from the event). Nothing is read from the queue here.
void SimulateMouse(HWindow h, std::uint32_t id, int x, int y, unsigned keys = 0);
// A key press or release by virtual-key code, with the modifiers currently held
// through earlier SimulateKey calls; a press of a printable key also types its character.
void SimulateKey(HWindow h, int vk, bool down);
// Lets go of every key and button held down, as when the program loses the keyboard (and between
// scripted sessions, so one cannot leave a key held for the next).
void ReleaseHeldInput();
// A wheel turn by whole notches (positive away from the user).
void SimulateWheel(HWindow h, int x, int y, int notches, unsigned keys = 0);
