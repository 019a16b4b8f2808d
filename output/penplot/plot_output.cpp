// The plot output channel.
#include "output/penplot/plot_output.h"

#include "model/settings_records.h"
#include "services/safe_file.h"
#include "services/services.h"

// Carries plot text to one destination at a time, chosen by PortId: a serial handle, the file
// buffer, or nothing. An open call sets PortId, WritePlotOutput routes by it, and ClosePlotOutput
// stores the gathered text or closes the port before marking the channel closed. Serial settings
// are kept by COM number and read when a port is opened.
std::array<TSerialPortSettings, 5> SerialPortSettings;
std::array<std::string, 5> SerialPortDevices = { "", "/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3" };
TSerialPortHooks SerialPortHooks;
std::string PlotFileName;

namespace {

std::int16_t PortId = PlotPortClosed;
std::string FileText;

} // namespace

void ResetSerialPortSettings()
{
    SerialPortSettings.fill(TSerialPortSettings {});
}

int SerialBaudRate(int Index)
{
    static const int Rates[] = { 110, 150, 300, 600, 1200, 2400, 4800, 9600, 19200 };
    // An index outside 0 to 8 falls back to entry 7, which is 9600 baud.
    return Rates[(Index >= 0 && Index <= 8) ? Index : 7];
}

int SerialDataBits(int Index)
{
    // Index 2 gives 7 bits; an index out of range gives 8.
    return (Index >= 0 && Index <= 3) ? 5 + Index : 8;
}

std::int16_t GetPlotPortId()
{
    return PortId;
}

bool OpenComPort(int N)
{
    if (N < 1 || N > 4)
        return false;
    std::string Error;
    const int Handle = SerialPortHooks.Open ? SerialPortHooks.Open(SerialPortDevices[static_cast<std::size_t>(N)],
                           SerialPortSettings[static_cast<std::size_t>(N)], Error)
                                            : -1;
    if (Handle < 0) {
        // A port that cannot be opened or set up is told, with the reason.
        ShowStopMessage("COM" + std::to_string(N) + ": "
            + (Error.empty() ? std::string("The device is invalid or unsupported") : Error));
        PortId = PlotPortClosed;
        return false;
    }
    PortId = static_cast<std::int16_t>(Handle);
    return true;
}

void OpenPlotFile()
{
    FileText.clear();
    PortId = PlotPortFile;
}

void WritePlotOutput(const std::string& Text)
{
    if (AbortRequested)
        return;
    if (PortId == PlotPortFile) {
        FileText += Text;
        return;
    }
    if (PortId < 0 || !SerialPortHooks.Write)
        return;
    // Polls for an abort on each turn, so a plotter that has stopped reading can still be given
    // up. Without a Queued hook the wait ends at once.
    for (;;) {
        const std::int64_t Waiting = SerialPortHooks.Queued ? SerialPortHooks.Queued(PortId) : 0;
        PollAbort();
        if (Waiting < PlotQueueLimit || AbortRequested)
            break;
    }
    // An abort during the wait drops this text as well.
    if (!AbortRequested)
        SerialPortHooks.Write(PortId, Text);
}

bool ClosePlotOutput()
{
    bool Written = true;
    if (PortId == PlotPortFile) {
        // Written whole, so a plot that cannot be stored is reported and an older file is kept.
        Written = ReplaceFileContent(PlotFileName, FileText);
        if (!Written)
            CheckIOResult();
        FileText.clear();
    } else if (PortId >= 0 && SerialPortHooks.Close) {
        SerialPortHooks.Close(PortId);
    }
    PortId = PlotPortClosed;
    return Written;
}

bool PlotHandshakeIsXonXoff()
{
    const std::uint8_t Port = GetPrintPlotOptions()->PlotOutputPort;
    // Option values 0 to 3 stand for COM1 to COM4; a larger value, such as a file choice, reads
    // COM1's settings.
    const std::size_t N = Port <= 3 ? Port + 1u : 1u;
    return SerialPortSettings[N].Handshake == 1;
}
