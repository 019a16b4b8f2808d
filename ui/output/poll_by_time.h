// For the length of a long run: its polls for Esc take in the window system's input a few times a
// second instead of at every call (what waits in the queue already is still seen at the next call). The runs that poll
// for every primitive they write would otherwise spend most of their time turning the queue (and showing what they drew
// since the last turn).
#pragma once

class TPollByTime {
public:
    TPollByTime();
    ~TPollByTime();
    TPollByTime(const TPollByTime&) = delete;
    TPollByTime& operator=(const TPollByTime&) = delete;

private:
    void (*Poll)() = nullptr; // the poll this one stands for
};
