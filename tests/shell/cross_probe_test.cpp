// The schematic editor's stand-in, another process, names a component through the scratch file and
// message 0x30D7; the frame hands the request on and the board shows the component.
#include "frame_fixture.h"
#include "input_script.h"

#include "model/factory.h"
#include "platform/cross_app_messages.h"
#include "platform/dialog.h"
#include "services/services.h"
#include "uikit/service_routines.h"
#include "view/jump_commands.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>

extern char** environ;

namespace {

constexpr TCoord Mil = 10'000;

// Writes the scratch file and sends one request, as the companion program does.
void RunSchematicPeer(const std::string& Scratch, const std::string& Name, unsigned Request)
{
    std::string Script = "import os,socket,sys\n"
                         "open(sys.argv[2],'w').write(sys.argv[3]+'\\r\\n')\n"
                         "d=sys.argv[1]\n"
                         "for n in os.listdir(d):\n"
                         "  if n.startswith('peer-') and n.endswith('.sock'):\n"
                         "    s=socket.socket(socket.AF_UNIX,socket.SOCK_DGRAM)\n"
                         "    s.sendto(('KDXPEER 1 12503 %s 1200\\n'%sys.argv[4]).encode(),os.path.join(d,n))\n";
    std::string Dir = GetPeerDirectoryPath(), Code = std::to_string(Request);
    const char* Argv[]
        = { "python3", "-c", Script.c_str(), Dir.c_str(), Scratch.c_str(), Name.c_str(), Code.c_str(), nullptr };
    pid_t Pid = 0;
    ASSERT_EQ(posix_spawnp(&Pid, "python3", nullptr, nullptr, const_cast<char**>(Argv), environ), 0);
    int Status = 0;
    waitpid(Pid, &Status, 0);
    ASSERT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
}

class CrossProbeTest : public FrameTest {
protected:
    void SetUp() override
    {
        if (const char* Old = std::getenv("XDG_RUNTIME_DIR"))
            SavedRuntime = Old;
        FrameTest::SetUp();
        ::setenv("XDG_RUNTIME_DIR", Home.c_str(), 1);
        std::filesystem::permissions(Home, std::filesystem::perms::owner_all);
        RegisterJumpCommands();
        // The frame's link was made in the directory of before; it moves to this test's own.
        StopPeerLink();
        ASSERT_TRUE(StartPeerLink(FrameWindowHandle));
    }
    void TearDown() override
    {
        StopPeerLink();
        FrameTest::TearDown();
        ::setenv("XDG_RUNTIME_DIR", SavedRuntime.c_str(), 1);
    }
    std::string SavedRuntime;
    // Runs the main loop's turns until Done or a second has passed.
    template <class F>
    bool PumpUntil(F Done)
    {
        auto End = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (std::chrono::steady_clock::now() < End) {
            WaitMessage(20);
            Pump();
            if (Done())
                return true;
        }
        return false;
    }
};

TEST_F(CrossProbeTest, PeerNamesAComponentAndTheBoardShowsIt)
{
    OpenBoardWindow("PROBE");
    SetBoardViewArea(0, 0, 200 * Mil, 150 * Mil);
    TComponent R;
    R.RefX = 5000 * Mil;
    R.RefY = 4000 * Mil;
    R.X1 = 4990 * Mil;
    R.Y1 = 3990 * Mil;
    R.X2 = 5050 * Mil;
    R.Y2 = 4010 * Mil;
    TComponent* C = AddComponent(R);
    TStringPrim D;
    D.Text = "U7";
    C->DesignatorString = NewString(D);

    RunSchematicPeer(GetCrossProbeFileName(), "u7", 0xFF06);
    ASSERT_TRUE(PumpUntil([] { return GetBoardViewX2() >= 5050 * Mil; }));
    EXPECT_LE(GetBoardViewX1(), 4990 * Mil - 150 * Mil);
    EXPECT_GE(GetBoardViewX2(), 5050 * Mil + 150 * Mil);
    EXPECT_LE(GetBoardViewY1(), 3990 * Mil - 150 * Mil);
    EXPECT_GE(GetBoardViewY2(), 4010 * Mil + 150 * Mil);
}

// A probe for a missing component answers with a stop box. A flood of probes while that box is open
// never runs a receiver inside it: the last one waits, replacing the others, and is answered after.
int ProbeCalls = 0, ProbeDepth = 0, DeepestProbe = 0;
void CountingReceiver()
{
    ++ProbeCalls;
    DeepestProbe = std::max(DeepestProbe, ++ProbeDepth);
    if (ProbeCalls == 1)
        ShowProbedComponent();
    --ProbeDepth;
}

TEST_F(CrossProbeTest, AFloodOfProbesNeverNestsTheirAnswers)
{
    OpenBoardWindow("FLOOD");
    ASSERT_TRUE(WritePrivateTextLines(GetCrossProbeFileName(), { "U99" }));
    ProbeCalls = ProbeDepth = DeepestProbe = 0;
    SetPeerProbeReceiver(0xFF06, CountingReceiver);
    TInputScript* Script = TInputScript::Start();
    std::string Shown;
    int Depth = 0;
    Script->WaitFor("MESSAGE_BOX");
    // The box's own loop takes whatever arrives meanwhile.
    Script->Do([](HWindow) {
        for (int I = 0; I < 50; ++I)
            PostMessage(FrameWindowHandle, WM_KESTRA_PROBE, 0xFF06, KestraPeerTag);
    });
    Script->Do([](HWindow) {});
    Script->Do([&](HWindow D) {
        Shown = GetDlgItemText(D, 101);
        Depth = GetModalLoopDepth();
    });
    Script->Click(IDOK);
    PostMessage(FrameWindowHandle, WM_KESTRA_PROBE, 0xFF06, KestraPeerTag);
    Pump();
    SetPeerProbeReceiver(0xFF06, ShowProbedComponent);
    EXPECT_TRUE(Script->Done());
    EXPECT_EQ(Shown, "Component Not Found");
    EXPECT_EQ(Depth, 1);
    EXPECT_EQ(DeepestProbe, 1);
    EXPECT_EQ(ProbeCalls, 2) << "the first probe, then the last of the flood";
    TInputScript::Stop(Script);
}

// A probe that arrives while another modal dialog is open waits until it has closed.
TEST_F(CrossProbeTest, AProbeWaitsForTheOpenDialogToClose)
{
    OpenBoardWindow("WAIT");
    ASSERT_TRUE(WritePrivateTextLines(GetCrossProbeFileName(), { "U99" }));
    TInputScript* Script = TInputScript::Start();
    std::string First, Second;
    int Depth = 0;
    Script->WaitFor("MESSAGE_BOX");
    Script->Do([](HWindow) { PostMessage(FrameWindowHandle, WM_KESTRA_PROBE, 0xFF06, KestraPeerTag); });
    Script->Do([](HWindow) {});
    Script->Do([&](HWindow D) {
        First = GetDlgItemText(D, 101);
        Depth = GetModalLoopDepth();
    });
    Script->Click(IDNO);
    Script->WaitFor("MESSAGE_BOX");
    Script->Do([&](HWindow D) { Second = GetDlgItemText(D, 101); });
    Script->Click(IDOK);
    EXPECT_EQ(MessageYesNoWithText(0, "Keep going?"), IDNO);
    Pump();
    EXPECT_TRUE(Script->Done());
    EXPECT_EQ(First, "Keep going?");
    EXPECT_EQ(Depth, 1);
    EXPECT_EQ(Second, "Component Not Found");
    TInputScript::Stop(Script);
}

} // namespace
