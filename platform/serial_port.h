// Serial ports: a device opened with its line settings, written without blocking, and asked how much
// still waits to go out.
#pragma once

#include <cstdint>
#include <string>

struct TSerialLine {
    int BaudRate = 9600;
    int DataBits = 8;
    int Parity = 0; // 0 none, 1 even, 2 odd, 3 mark, 4 space
    int StopBits = 0; // 0 one, 1 one and a half, 2 two
    int Handshake = 1; // 0 none, 1 Xon/Xoff, 2 hardware
};

// A handle of 0 or more, or -1 with Error saying why (also when a setting cannot be applied).
int OpenSerialDevice(const std::string& Device, const TSerialLine& Line, std::string& Error);
void WriteSerialDevice(int Handle, const std::string& Bytes);
std::int64_t SerialDeviceQueued(int Handle);
// Sends what is still queued (waiting a little for it), then closes.
void CloseSerialDevice(int Handle);
