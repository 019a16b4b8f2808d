// The pen plot's output channel: a plotter on one of the serial ports COM1 to COM4, or a plot file. The
// channel is opened and configured from the serial settings, written command by command with the
// serial output queue kept below 500 bytes, and closed at the end of the plot.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// Five list indexes, in the order of the settings file.
struct TSerialPortSettings {
    std::uint8_t Parity = 0; // None, Even, Odd, Mark, Space
    std::uint8_t DataBits = 3; // 5, 6, 7, 8
    std::uint8_t StopBits = 0; // 1, 1.5, 2
    std::uint8_t BaudRate = 7; // 110 .. 19200
    std::uint8_t Handshake = 1; // None, Xon/Xoff, Hardwire
    bool operator==(const TSerialPortSettings&) const = default;
};

// COM1..COM4 (element 0 unused), process-wide; and the device each stands for on this system.
extern std::array<TSerialPortSettings, 5> SerialPortSettings;
extern std::array<std::string, 5> SerialPortDevices;
void ResetSerialPortSettings();

int SerialBaudRate(int Index);
int SerialDataBits(int Index);

// The serial device, reached through the platform layer.
struct TSerialPortHooks {
    // Opens and configures Device; a handle of 0 or more, or -1 with Error saying why.
    int (*Open)(const std::string& Device, const TSerialPortSettings& Settings, std::string& Error) = nullptr;
    void (*Write)(int Handle, const std::string& Bytes) = nullptr;
    std::int64_t (*Queued)(int Handle) = nullptr; // bytes still waiting to go out
    void (*Close)(int Handle) = nullptr;
};
extern TSerialPortHooks SerialPortHooks;

constexpr std::int16_t PlotPortClosed = -1;
constexpr std::int16_t PlotPortFile = -1000;
// The queue fill at which the writer waits.
constexpr std::int64_t PlotQueueLimit = 500;

std::int16_t GetPlotPortId();
// The plot file's name, set before OpenPlotFile.
extern std::string PlotFileName;

// COMn (1..4): opens its device with its settings; a failure is shown in the stop box.
bool OpenComPort(int N);
// The file output: the text is gathered and written whole when the output closes.
void OpenPlotFile();
// Sends the text to the open output; nothing while AbortRequested is set.
void WritePlotOutput(const std::string& Text);
// Closes the output; a plot file that cannot be written is reported. False when it could not be.
bool ClosePlotOutput();

// Whether the output in use has the Xon/Xoff handshake (a file uses COM1's settings).
bool PlotHandshakeIsXonXoff();
