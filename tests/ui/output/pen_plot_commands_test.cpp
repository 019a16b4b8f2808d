// The pen plot through the frame: the composite dialog's OK plots into a file, the pens and serial
// dialogs store what was chosen, a serial port is set up as chosen and receives exactly what the file
// would, and 1.5 stop bits are refused with a reason.
#include "tests/shell/frame_fixture.h"
#include "tests/shell/input_script.h"

#include "model/board.h"
#include "model/extents.h"
#include "model/factory.h"
#include "model/settings_records.h"
#include "model/units.h"
#include "output/penplot/plot_output.h"
#include "output/print/print_device.h"
#include "platform/message_box.h"
#include "platform/serial_port.h"
#include "uikit/command_dispatch.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

std::string ReadFile(const std::filesystem::path& Path)
{
    std::ifstream In(Path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
}

// A pseudo-terminal pair: the plot goes to the slave, a thread gathers what arrives at the master.
class TPty {
public:
    TPty()
    {
        Master = posix_openpt(O_RDWR | O_NOCTTY);
        if (Master < 0 || grantpt(Master) != 0 || unlockpt(Master) != 0)
            return;
        Slave = ptsname(Master);
        // Raw, so the line discipline passes the bytes as they are.
        termios T {};
        tcgetattr(Master, &T);
        cfmakeraw(&T);
        tcsetattr(Master, TCSANOW, &T);
        Reader = std::thread([this] {
            char Buffer[4096];
            while (!Stop) {
                pollfd P { Master, POLLIN, 0 };
                if (poll(&P, 1, 20) > 0) {
                    const ssize_t N = read(Master, Buffer, sizeof Buffer);
                    if (N > 0)
                        Received.append(Buffer, static_cast<std::size_t>(N));
                }
            }
        });
    }
    ~TPty()
    {
        Stop = true;
        if (Reader.joinable())
            Reader.join();
        if (Master >= 0)
            close(Master);
    }
    std::string Take()
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        Stop = true;
        Reader.join();
        return Received;
    }
    int Master = -1;
    std::string Slave;

private:
    std::atomic<bool> Stop { false };
    std::thread Reader;
    std::string Received;
};

class PenPlotCommandsTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        SetMessageBoxResponder([this](MessageBoxKind Kind, const std::string& Text, const std::string&) {
            Boxes.push_back(Text);
            return DefaultMessageBoxAnswer(Kind);
        });
        ResetSerialPortSettings();
        PostCommand(110); // File > New
        Pump();
        ASSERT_NE(CurrentBoard, nullptr);
        CurrentBoard->Title = (Home / "PP.PCB").string();
        TTrack T;
        CopyTrackDefaults(&T);
        T.X1 = MilToUnits(1000), T.Y1 = MilToUnits(1000), T.X2 = MilToUnits(2000), T.Y2 = MilToUnits(1000);
        T.Width = MilToUnits(40);
        T.Layer = 1;
        AddTrack(T);
        TPad P;
        CopyPadDefaults(&P);
        P.Layer = MultiLayer;
        P.X = MilToUnits(2200), P.Y = MilToUnits(1000);
        P.TopXSize = P.MidXSize = P.BottomXSize = P.TopYSize = P.MidYSize = P.BottomYSize = MilToUnits(60);
        AddPad(P);
        UpdateBoardExtents();
    }
    void TearDown() override
    {
        ResetSerialPortSettings();
        SerialPortDevices[2] = "/dev/ttyS1";
        FrameTest::TearDown();
    }
    // The composite dialog with its output port set, OK, then the plot file's prompt when it asks.
    void PlotComposite(int Port, const std::string& File)
    {
        TInputScript* Script = TInputScript::Start();
        Script->WaitFor("SETUP_PLOTTER_COMPOSITE");
        Script->Do([Port](HWindow D) { SendDlgItemMessage(D, 101, CB_SETCURSEL, static_cast<WParam>(Port)); });
        Script->Click(IDOK);
        if (!File.empty()) {
            Script->WaitFor("GET_SAVE_AS_FILENAME");
            Script->Type(100, File);
            Script->Click(IDOK);
        }
        PostCommand(501);
        Pump();
        EXPECT_TRUE(Script->Done());
        TInputScript::Stop(Script);
    }
    std::vector<std::string> Boxes;
};

// A stored pen outside 1..8 does not plot: the layer-pens dialog shows it "Off" and its OK keeps it out.
// "Set Used Layers To Pen" picks the layers the composite print's "Used Layers On" checks, the ratsnest
// and a keep-out drawn since the extents were last counted among them.
TEST_F(PenPlotCommandsTest, TheLayerPensShowWhatPlotsAndPickTheUsedLayersAsThePrintDoes)
{
    TPrintPlotOptions& O = *GetPrintPlotOptions();
    O.CompositePlotLayers[17] = 9;
    TTrack K;
    CopyTrackDefaults(&K);
    K.X1 = MilToUnits(500), K.Y1 = MilToUnits(500), K.X2 = MilToUnits(2500), K.Y2 = MilToUnits(500);
    K.Layer = KeepOutLayer;
    AddTrack(K);
    AddNet();
    const TPrintDeviceHooks Installed = PrintDeviceHooks;
    PrintDeviceHooks.Open = [](const TPrinterEntry&) -> std::unique_ptr<TPrintDevice> { return nullptr; };
    int Shown17 = -1;
    std::array<bool, 37> PenUsed {}, PrintUsed {}, PrintHasBox {};
    TInputScript* Script = TInputScript::Start();
    Script->WaitFor("SETUP_PLOTTER_COMPOSITE");
    Script->Click(204);
    Script->WaitFor("SETUP_PLOT_COMPOSITE_LAYERS");
    Script->Do([&Shown17](HWindow D) { Shown17 = GetDlgItemCurSel(D, 217); });
    Script->Click(IDOK);
    Script->WaitFor("SETUP_PLOTTER_COMPOSITE");
    Script->Click(IDCANCEL);
    PostCommand(501);
    Pump();
    EXPECT_EQ(Shown17, 0);
    const int Stored17 = O.CompositePlotLayers[17] & 0xFF;
    EXPECT_TRUE(Stored17 < 1 || Stored17 > 8) << Stored17;

    Script->WaitFor("SETUP_PLOTTER_COMPOSITE");
    Script->Click(204);
    Script->WaitFor("SETUP_PLOT_COMPOSITE_LAYERS");
    Script->Click(333); // Set Used Layers To Pen 3
    Script->Do([&PenUsed](HWindow D) {
        for (int L = 1; L <= 36; ++L)
            PenUsed[static_cast<std::size_t>(L)] = GetDlgItemCurSel(D, 200 + L) == 3;
    });
    Script->Click(IDCANCEL);
    Script->WaitFor("SETUP_PLOTTER_COMPOSITE");
    Script->Click(IDCANCEL);
    PostCommand(501);
    Pump();
    Script->WaitFor("SETUP_PRINTER_COMPOSITE");
    Script->Click(410);
    Script->WaitFor("SETUP_GRAY");
    Script->Click(303); // Used Layers On
    Script->Do([&PrintUsed, &PrintHasBox](HWindow D) {
        for (int L = 1; L <= 36; ++L) {
            PrintHasBox[static_cast<std::size_t>(L)] = GetDlgItem(D, 100 + L) != 0;
            PrintUsed[static_cast<std::size_t>(L)] = IsDlgButtonChecked(D, 100 + L) == BST_CHECKED;
        }
    });
    Script->Click(IDCANCEL);
    Script->WaitFor("SETUP_PRINTER_COMPOSITE");
    Script->Click(IDCANCEL);
    PostCommand(503);
    Pump();
    EXPECT_TRUE(Script->Done());
    TInputScript::Stop(Script);
    PrintDeviceHooks = Installed;
    for (int L : { 1, 28, 34, 36 })
        EXPECT_TRUE(PenUsed[static_cast<std::size_t>(L)]) << L;
    EXPECT_FALSE(PenUsed[16]);
    for (int L = 1; L <= 36; ++L) {
        if (PrintHasBox[static_cast<std::size_t>(L)]) {
            EXPECT_EQ(PenUsed[static_cast<std::size_t>(L)], PrintUsed[static_cast<std::size_t>(L)]) << L;
        }
    }
}

TEST_F(PenPlotCommandsTest, TheCommandsAreNoLongerListedAsNotBuilt)
{
    for (int C : { 222, 223, 501, 502 })
        EXPECT_FALSE(IsListedAsNotBuilt(C)) << C;
}

TEST_F(PenPlotCommandsTest, TheCompositeDialogsOkPlotsIntoTheChosenFile)
{
    PlotComposite(4, (Home / "out").string());
    const std::string Text = ReadFile(Home / "out.PLT");
    EXPECT_TRUE(Text.starts_with("IN;")) << Text.substr(0, 20);
    EXPECT_TRUE(Text.ends_with("SP0;"));
    EXPECT_EQ(GetPrintPlotOptions()->PlotOutputPort, 4);
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(PenPlotCommandsTest, ThePensDialogClampsSpeedsAndTheSerialDialogStoresItsLists)
{
    TInputScript* Script = TInputScript::Start();
    Script->WaitFor("SETUP_PLOTTER_FINAL");
    Script->Click(206);
    Script->WaitFor("SETUP_PENS");
    Script->Type(101, "40000");
    Script->Type(102, "-40000");
    Script->Type(113, "20");
    Script->Click(IDOK);
    Script->WaitFor("SETUP_PLOTTER_FINAL");
    Script->Click(205);
    Script->WaitFor("SETUP_SERIAL");
    Script->Do([](HWindow D) {
        SendDlgItemMessage(D, 110, CB_SETCURSEL, 8); // COM2 19200 baud
        SendDlgItemMessage(D, 111, CB_SETCURSEL, 2); // odd
        SendDlgItemMessage(D, 114, CB_SETCURSEL, 2); // hardwire
    });
    Script->Click(IDOK);
    Script->WaitFor("SETUP_PLOTTER_FINAL");
    Script->Click(IDCANCEL);
    PostCommand(502);
    Pump();
    EXPECT_TRUE(Script->Done());
    TInputScript::Stop(Script);
    const TPrintPlotOptions& O = *GetPrintPlotOptions();
    EXPECT_EQ(O.Pens[1].PenSpeed, 32000);
    EXPECT_EQ(O.Pens[2].PenSpeed, -32000);
    EXPECT_EQ(O.Pens[3].PenWidth, MilToUnits(20));
    EXPECT_EQ(SerialPortSettings[2], (TSerialPortSettings { 2, 3, 0, 8, 2 }));
}

TEST_F(PenPlotCommandsTest, ASerialPortIsSetUpAsChosenAndReceivesWhatTheFileWould)
{
    TPty Pty;
    ASSERT_FALSE(Pty.Slave.empty());
    SerialPortDevices[2] = Pty.Slave;
    // 19200 baud, Xon/Xoff; the file takes COM1's handshake, the same. A pseudo-terminal keeps its own
    // character size, parity and stop bits, so those stay at 8, none and 1 here.
    SerialPortSettings[2] = TSerialPortSettings { 0, 3, 0, 8, 1 };

    // The line as the platform sets it.
    std::string Error;
    TSerialLine Line;
    Line.BaudRate = 19200, Line.DataBits = 8, Line.Parity = 0, Line.StopBits = 0, Line.Handshake = 1;
    const int Handle = OpenSerialDevice(Pty.Slave, Line, Error);
    ASSERT_GE(Handle, 0) << Error;
    const int Fd = open(Pty.Slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(Fd, 0);
    termios T {};
    ASSERT_EQ(tcgetattr(Fd, &T), 0);
    EXPECT_EQ(cfgetospeed(&T), B19200);
    EXPECT_EQ(cfgetispeed(&T), B19200);
    EXPECT_TRUE((T.c_iflag & IXON) && (T.c_iflag & IXOFF));
    close(Fd);
    CloseSerialDevice(Handle);

    PlotComposite(4, (Home / "same").string());
    const std::string File = ReadFile(Home / "same.PLT");
    ASSERT_FALSE(File.empty());
    PlotComposite(1, ""); // COM2
    EXPECT_EQ(Pty.Take(), File);
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(PenPlotCommandsTest, OneAndAHalfStopBitsAreRefusedWithTheReason)
{
    SerialPortSettings[1].StopBits = 1;
    PlotComposite(0, "");
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_NE(Boxes[0].find("1.5 stop bits"), std::string::npos) << Boxes[0];
}

} // namespace
