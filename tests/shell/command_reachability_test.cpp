// Every command a person can reach (the three menus, the hot keys, the toolbox) runs when it is
// posted to the frame as a click posts it: it reaches a handler, it is not answered with the
// not-built beep, and it ends by itself once its dialogs and picks are dismissed.
#include "tests/shell/frame_fixture.h"
#include "tests/shell/input_script.h"

#include "platform/input.h"
#include "platform/menu.h"
#include "resources/resource_script.h"
#include "shell/file_commands.h"
#include "shell/hot_keys.h"
#include "shell/toolbar.h"
#include "uikit/command_dispatch.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

std::vector<int> Dispatched;

void CollectMenuCommands(HMenu Menu, std::set<int>& Into)
{
    for (int Position = 0; Position < GetMenuItemCount(Menu); ++Position) {
        if (HMenu Sub = GetSubMenu(Menu, Position))
            CollectMenuCommands(Sub, Into);
        else if (int Id = GetMenuItemID(Menu, Position); Id > 0)
            Into.insert(Id);
    }
}

// What a person can reach, read from the resources and the toolbox, not from the command table.
std::set<int> ReachableCommands()
{
    std::set<int> Commands;
    for (int MenuId : { 1, 2, 3 }) {
        HMenu Menu = LoadMenuResource(MenuId);
        EXPECT_TRUE(Menu) << "menu " << MenuId;
        if (!Menu)
            continue;
        CollectMenuCommands(Menu, Commands);
        DestroyMenu(Menu);
    }
    const TAcceleratorTable* Keys = FindAcceleratorTable("HotKeys1");
    EXPECT_TRUE(Keys);
    if (Keys)
        for (const TAcceleratorEntry& Entry : Keys->Entries)
            Commands.insert(Entry.Command);
    for (const TToolButtonEntry& Button : ToolButtonTable)
        Commands.insert(Button.Command);
    return Commands;
}

// Dismisses whatever modal dialog runs: Esc first, then Cancel, then OK for a dialog that takes
// neither. Its timer runs inside every modal loop, as a person's hand would.
class TDialogDismisser : public Window {
public:
    TDialogDismisser()
        : Window(nullptr, "dialog dismisser")
    {
        Attr.Style = WS_POPUP;
        Bind(WM_TIMER, [this](Message&) { Turn(); });
    }
    int Dismissed = 0;

private:
    void Turn()
    {
        Dialog* D = TInputScript::RunningDialog();
        if (!D || !D->IsRunning()) {
            Tries = 0;
            return;
        }
        HWindow H = D->Handle();
        if (H != Last) {
            Last = H;
            Tries = 0;
            ++Dismissed;
        }
        switch (Tries++) {
        case 0: {
            HWindow F = GetFocus();
            TInputScript::Key(F && (F == H || IsChild(H, F)) ? F : H, VK_ESCAPE);
            break;
        }
        case 3:
            PostMessage(H, WM_COMMAND, IDCANCEL);
            break;
        case 6:
            PostMessage(H, WM_COMMAND, IDOK);
            break;
        default:
            break;
        }
    }
    HWindow Last = 0;
    int Tries = 0;
};

// Ends the test binary with the command's number when a command waits for a person after all.
class TWatchdog {
public:
    TWatchdog()
        : Thread([this] { Watch(); })
    {
    }
    ~TWatchdog()
    {
        {
            std::lock_guard<std::mutex> Lock(Mutex);
            Stop = true;
        }
        Wake.notify_all();
        Thread.join();
    }
    void Running(int Command)
    {
        std::lock_guard<std::mutex> Lock(Mutex);
        Current = Command;
        Since = std::chrono::steady_clock::now();
    }

private:
    void Watch()
    {
        std::unique_lock<std::mutex> Lock(Mutex);
        while (!Stop) {
            Wake.wait_for(Lock, std::chrono::seconds(1));
            if (!Stop && Current && std::chrono::steady_clock::now() - Since > std::chrono::seconds(60)) {
                std::fprintf(stderr,
                    "command %d waits for input nobody gives; see how to answer it at the "
                    "top of the reachability test\n",
                    Current);
                std::abort();
            }
        }
    }
    std::mutex Mutex;
    std::condition_variable Wake;
    bool Stop = false;
    int Current = 0;
    std::chrono::steady_clock::time_point Since;
    std::thread Thread;
};

bool StartNothing(const std::string&, const std::vector<std::string>&, std::string&)
{
    return true;
}

class ReachabilityTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        SavedHooks = GetServiceHooks();
        // Popups and named popups are dismissed; programs are not started.
        TServiceHooks Hooks = SavedHooks;
        Hooks.PickFromPopupMenu = [](const std::string&) { return 0; };
        InstallServiceHooks(Hooks);
        SetPopupRunner([](HMenu, int, int) { return 0; });
        SetProgramStarter(StartNothing);
        SetSchematicEditorCounter([] { return 0; });
        // Every question is answered the cautious way: Cancel, or No, or OK where there is nothing else.
        SetMessageBoxResponder([](MessageBoxKind Kind, const std::string&, const std::string&) {
            return Kind == mbk_YesNo ? IDNO : Kind == mbk_OkStop || Kind == mbk_OkInfo ? IDOK : IDCANCEL;
        });
        Dismisser = new TDialogDismisser;
        Dismisser->Create();
        SetTimer(Dismisser->Handle(), 1, 5);
        Dispatched.clear();
        SetDispatchObserver([](int Command) { Dispatched.push_back(Command); });
    }
    void TearDown() override
    {
        SetDispatchObserver(nullptr);
        if (IsWindow(Dismisser->Handle()))
            DestroyWindow(Dismisser->Handle());
        InstallServiceHooks(SavedHooks);
        SetPopupRunner(nullptr);
        SetProgramStarter(nullptr);
        SetSchematicEditorCounter(nullptr);
        FrameTest::TearDown();
    }

    // The main loop, except that a close of the frame or a quit is noted and not obeyed, so File
    // Exit is seen to work without ending the test.
    void PumpKeepingTheFrame()
    {
        Message Msg;
        for (int Guard = 0; Guard < 10000 && PeekMessage(Msg, 0, 0, 0, PM_REMOVE); ++Guard) {
            if (Msg.id == WM_QUIT || (Msg.id == WM_CLOSE && Msg.window == FrameWindowHandle)) {
                ++FrameCloses;
                continue;
            }
            if (!App->ProcessAppMsg(Msg)) {
                TranslateMessage(Msg);
                DispatchMessage(Msg);
            }
        }
    }

    TServiceHooks SavedHooks;
    TDialogDismisser* Dismisser = nullptr;
    int FrameCloses = 0;
};

} // namespace

// A command that waits for a person in a way none of the answers above gives (its own pick loop
// that ignores Esc, a window of its own, a question through another path) hangs this test until the
// watchdog names it. Answer it here the way a person would: set the hook or responder that stands
// for the person in SetUp, or queue the input it reads after posting it in the loop below.
TEST_F(ReachabilityTest, EveryReachableCommandThatIsBuiltRunsThroughTheFrame)
{
    const std::set<int> Commands = ReachableCommands();
    ASSERT_GT(Commands.size(), 300u);
    TWatchdog Watchdog;
    int Run = 0;
    for (int Command : Commands) {
        if (IsListedAsNotBuilt(Command))
            continue;
        if (Command >= FirstProgramCommand && Command <= LastProgramCommand) {
            TCommandHandler Handler = GetCommandHandler(Command);
            EXPECT_TRUE(Handler && Handler != CommandNotBuilt) << "command " << Command << " has no handler";
        }
        // Board commands need a board; the board of a command that closed it is opened again.
        if (BoardWindowCount == 0) {
            TBoardWindow* W = OpenBoardWindow("REACH.PCB", 0, 0, 500, 360);
            W->StoreClientRect();
        }
        HWindow Board = ActiveBoardWindow ? ActiveBoardWindow->Handle() : static_cast<HWindow>(GetBoardWindow());
        const int NotBuilt = NotBuiltAnswerCount();
        Dispatched.clear();
        Watchdog.Running(Command);
        PostCommand(Command);
        // A pick loop reads Esc as cancel; commands without one leave these keys to the board window.
        for (int Turn = 0; Turn < 3 && Board && IsWindow(Board); ++Turn)
            TInputScript::Key(Board, VK_ESCAPE);
        PumpKeepingTheFrame();
        Watchdog.Running(0);
        ++Run;
        EXPECT_EQ(NotBuiltAnswerCount(), NotBuilt) << "command " << Command << " answered as not built";
        if (Command >= FirstProgramCommand && Command <= LastProgramCommand) {
            EXPECT_FALSE(Dispatched.empty() || Dispatched.front() != Command)
                << "command " << Command << " did not reach its handler";
        }
        ASSERT_TRUE(IsWindow(FrameWindowHandle)) << "command " << Command;
    }
    EXPECT_GT(Run, 100);
    EXPECT_EQ(FrameCloses, 1) << "File Exit asks the frame to close, once";
}
