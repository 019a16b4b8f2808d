// Serial ports over the toolkit's serial port class.
#include "platform/serial_port.h"

#include <QSerialPort>

#include <map>
#include <memory>

namespace {

// Keeps open serial ports in a map under integer handles. OpenSerialDevice applies the line
// settings and stores the port only when they were accepted; writing, asking for the queue and
// closing then find it by handle. An unknown handle is ignored, or answers 0 for the queue.
std::map<int, std::unique_ptr<QSerialPort>> Ports;
int NextHandle = 0;

// Adds the port's own error text in brackets when there is one.
std::string Reason(const QSerialPort& Port, const char* What)
{
    const std::string Detail = Port.errorString().toStdString();
    return std::string(What) + (Detail.empty() ? std::string() : " (" + Detail + ")");
}

} // namespace

int OpenSerialDevice(const std::string& Device, const TSerialLine& Line, std::string& Error)
{
    Error.clear();
    if (Line.StopBits == 1) {
        // The POSIX line discipline has one or two stop bits, nothing between.
        Error = "1.5 stop bits are not available on this system";
        return -1;
    }
    auto Port = std::make_unique<QSerialPort>();
    Port->setPortName(QString::fromStdString(Device));
    if (!Port->open(QIODevice::WriteOnly)) {
        Error = Port->error() == QSerialPort::PermissionError   ? "The device is already open"
            : Port->error() == QSerialPort::DeviceNotFoundError ? "The device is invalid or unsupported"
                                                                : Reason(*Port, "The device cannot be opened");
        return -1;
    }
    // Indexed by TSerialLine::Parity, so the order must stay none, even, odd, mark, space. A value
    // outside 0 to 4 falls back to none.
    static const QSerialPort::Parity Parities[] = { QSerialPort::NoParity, QSerialPort::EvenParity,
        QSerialPort::OddParity, QSerialPort::MarkParity, QSerialPort::SpaceParity };
    // Each setting that the line refuses is named, so the designer knows what to change.
    const char* Refused = nullptr;
    // The chain stops at the first refusal, so Refused names one setting. Handshake 0 makes no
    // flow control call and keeps the port's default.
    if (!Port->setBaudRate(Line.BaudRate))
        Refused = "The baud rate cannot be set";
    else if (!Port->setDataBits(static_cast<QSerialPort::DataBits>(Line.DataBits)))
        Refused = "The data bits cannot be set";
    else if (!Port->setParity(Parities[(Line.Parity >= 0 && Line.Parity <= 4) ? Line.Parity : 0]))
        Refused = "The parity cannot be set";
    else if (!Port->setStopBits(Line.StopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop))
        Refused = "The stop bits cannot be set";
    else if (Line.Handshake == 1 && !Port->setFlowControl(QSerialPort::SoftwareControl))
        Refused = "The Xon/Xoff handshake cannot be set";
    else if (Line.Handshake == 2 && !Port->setFlowControl(QSerialPort::HardwareControl))
        Refused = "The hardware handshake cannot be set";
    if (Refused) {
        // A line that cannot take the settings is not used with others.
        Error = Reason(*Port, Refused);
        Port->close();
        return -1;
    }
    // Handles count up and a closed one is not given out again, so an old handle cannot reach a
    // newer port.
    const int Handle = NextHandle++;
    Ports[Handle] = std::move(Port);
    return Handle;
}

void WriteSerialDevice(int Handle, const std::string& Bytes)
{
    const auto It = Ports.find(Handle);
    if (It == Ports.end())
        return;
    // The port buffers the bytes; flush sends what the device takes now without waiting for the
    // rest.
    It->second->write(Bytes.data(), static_cast<qint64>(Bytes.size()));
    It->second->flush();
}

std::int64_t SerialDeviceQueued(int Handle)
{
    const auto It = Ports.find(Handle);
    if (It == Ports.end())
        return 0;
    // Let the port move what it can before it is asked.
    It->second->flush();
    return It->second->bytesToWrite();
}

void CloseSerialDevice(int Handle)
{
    const auto It = Ports.find(Handle);
    if (It == Ports.end())
        return;
    QSerialPort& Port = *It->second;
    // Waits at most 100 times 50 ms, about five seconds, so a device that has stopped taking data
    // cannot hold the program forever. Bytes still queued after that are dropped by the close.
    for (int I = 0; I < 100 && Port.bytesToWrite() > 0; ++I)
        Port.waitForBytesWritten(50);
    Port.close();
    Ports.erase(It);
}
