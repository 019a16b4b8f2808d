// Cross probes to the schematic editor: a component and a pin picked with the mouse go into the scratch
// file and reach a stand-in peer process as message 0x30D7; Esc sends nothing; the lines of a net probe.
#include "tests/shell/frame_fixture.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/extents.h"
#include "model/factory.h"
#include "model/units.h"
#include "platform/cross_app_messages.h"
#include "platform/input.h"
#include "services/file_helpers.h"
#include "ui/netlist/schematic_link.h"
#include "uikit/service_routines.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

// POSIX leaves it to the program to declare environ. StartPeer hands it to posix_spawnp so that
// the child gets the variables of this process.
extern char** environ;

namespace {

// Board coordinate of the left and lower edge of the view. At 100'000 units a pixel, pixel 50 lies
// at 1'000'000 + 5'000'000 = 6'000'000, which is where SetUp puts the pad.
constexpr TCoord ViewLow = 1'000'000;

std::string ReadFile(const std::string& Path)
{
    std::ifstream In(Path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
}

class SchematicLinkTest : public FrameTest {
protected:
    void SetUp() override
    {
        // The old value is copied into a string at once, because the setenv below may invalidate
        // the pointer that getenv returned.
        if (const char* Old = std::getenv("XDG_RUNTIME_DIR"))
            SavedRuntime = Old;
        FrameTest::SetUp();
        ::setenv("XDG_RUNTIME_DIR", Home.c_str(), 1);
        std::filesystem::permissions(Home, std::filesystem::perms::owner_all);
        // The link is stopped and started again after the runtime directory has changed, so that
        // it does not go on with a directory chosen earlier.
        StopPeerLink();
        ASSERT_TRUE(StartPeerLink(FrameWindowHandle));
        Board = OpenBoardWindow("LINK.PCB", 0, 0, 420, 320);
        Window = Board->Handle();
        Rect Client;
        GetClientRect(Window, Client);
        Height = Client.Height();
        Board->StoreClientRect();
        SetBoardZoom(1e-5); // one pixel is 10 mil
        SetBoardOrigin(0, 0);
        // Pixels and units must agree here with the zoom above: the view spans the client size
        // times 100'000. Window rows count downwards and board Y upwards, so the pad is clicked at
        // Height - 50.
        SetBoardViewArea(ViewLow, ViewLow, ViewLow + Client.Width() * 100'000, ViewLow + Height * 100'000);
        // U1 with pad 7 at pixel (50, Height - 50).
        TComponent C;
        CopyComponentDefaults(&C);
        U1 = AddComponent(C);
        TStringPrim S;
        CopyStringDefaults(&S);
        S.Text = "U1";
        U1->DesignatorString = NewString(S);
        S.Text = "";
        U1->CommentString = NewString(S);
        TPad P;
        CopyPadDefaults(&P);
        P.Layer = MultiLayer;
        P.X = P.Y = ViewLow + 50 * 100'000;
        P.TopXSize = P.TopYSize = P.MidXSize = P.MidYSize = P.BottomXSize = P.BottomYSize = MilToUnits(60);
        P.Designator = "7";
        InsertComponentPad(NewPad(P), U1);
        UpdateComponentExtents(U1);
    }
    void TearDown() override
    {
        StopPeerLink();
        FrameTest::TearDown();
        ::setenv("XDG_RUNTIME_DIR", SavedRuntime.c_str(), 1);
    }
    // A stand-in of the schematic editor: listens in the peer directory and writes what it hears.
    pid_t StartPeer(const std::string& Heard)
    {
        // The ready file is written only after the bind, so nothing can be sent before the socket
        // exists. If no message comes within 5 seconds, recv raises and the child ends, which
        // keeps waitpid from blocking for good.
        std::string Script = "import os,socket,sys\n"
                             "p=os.path.join(sys.argv[1],'peer-%d.sock'%os.getpid())\n"
                             "s=socket.socket(socket.AF_UNIX,socket.SOCK_DGRAM)\n"
                             "s.bind(p)\n"
                             "open(sys.argv[2]+'.ready','w').write('1')\n"
                             "s.settimeout(5)\n"
                             "m=s.recv(512)\n"
                             "open(sys.argv[2],'wb').write(m)\n"
                             "os.unlink(p)\n";
        std::string Dir = GetPeerDirectoryPath();
        const char* Argv[] = { "python3", "-c", Script.c_str(), Dir.c_str(), Heard.c_str(), nullptr };
        pid_t Pid = 0;
        EXPECT_EQ(posix_spawnp(&Pid, "python3", nullptr, nullptr, const_cast<char**>(Argv), environ), 0);
        // Waits at most 200 times 10 ms, about 2 seconds, for the child to announce its socket.
        for (int I = 0; I < 200 && !std::filesystem::exists(Heard + ".ready"); ++I)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return Pid;
    }
    void ClickAt(int X, int Y)
    {
        SimulateMouse(Window, WM_MOUSEMOVE, X, Y);
        SimulateMouse(Window, WM_LBUTTONDOWN, X, Y);
        SimulateMouse(Window, WM_LBUTTONUP, X, Y);
    }
    std::string SavedRuntime;
    TBoardWindow* Board = nullptr;
    HWindow Window = 0;
    int Height = 0;
    TComponent* U1 = nullptr;
};

TEST_F(SchematicLinkTest, APickedPinReachesThePeerWithItsNamesInTheScratchFile)
{
    const std::string Heard = (Home / "heard").string();
    pid_t Peer = StartPeer(Heard);
    PostCommand(70);
    ClickAt(50, Height - 50);
    Pump();
    int Status = 0;
    // The child writes what it heard before it exits, so the file may be read only after this
    // wait.
    waitpid(Peer, &Status, 0);
    EXPECT_EQ(ReadFile(GetCrossProbeFileName()), "U1\r\n7\r\n");
    const std::string Message = ReadFile(Heard);
    // 12503 is 0x30D7 in decimal; the message carries its numbers as text.
    EXPECT_NE(Message.find("12503 " + std::to_string(0xFF0A) + " 1000"), std::string::npos) << Message;
}

TEST_F(SchematicLinkTest, EscapeInThePickSendsNothing)
{
    // A file left from an earlier probe would make the check below fail, so it goes first.
    std::filesystem::remove(GetCrossProbeFileName());
    PostCommand(69);
    SimulateKey(Window, VK_ESCAPE, true);
    SimulateKey(Window, VK_ESCAPE, false);
    Pump();
    EXPECT_FALSE(std::filesystem::exists(GetCrossProbeFileName()));
}

TEST(SchematicLinkLines, ANetWithoutNodesWritesItsFirstNodeLinesEmpty)
{
    // This needs no window or peer: the lines are built from the net alone, and the two node lines
    // stay in place as empty strings.
    TNet Net;
    Net.Name = "GND";
    EXPECT_EQ(NetProbeLines(&Net), (std::vector<std::string> { "GND", "", "" }));
}

} // namespace
