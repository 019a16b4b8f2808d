// A fixture that brings up the real application and frame under the offscreen platform, makes board
// windows, pumps the queue as the main loop would, and tears everything down after each test.
#pragma once

#include <gtest/gtest.h>

#include "model/board.h"
#include "model/open_boards.h"
#include "platform/gdi.h"
#include "platform/input.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "services/services.h"
#include "shell/board_window.h"
#include "shell/file_commands.h"
#include "shell/main_frame.h"
#include "shell/pcb_application.h"
#include "tests/shell/input_script.h"
#include "tests/support/scoped_temp_dir.h"
#include "uikit/command_dispatch.h"
#include "uikit/file_name_dialog.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The settings and scratch files of a test never touch the user's own.
        Scratch = std::make_unique<ScopedTempDir>("frame-" + ScopedTempDir::CurrentTestTag());
        Home = Scratch->Path();
        ::setenv("KDX_HOME", Home.c_str(), 1);
        // Files written beside the current directory (the ECO log of an untitled board) land there too.
        SavedDirectory = std::filesystem::current_path();
        std::filesystem::current_path(Home);
        // No key or button is still held from the test before.
        ReleaseHeldInput();
        // No test starts a program of the desktop (a report viewer, an editor); those that start one
        // put their own starter in.
        SetProgramStarter(StartNoProgram);
        ASSERT_TRUE(InitModules());
        App = std::make_unique<TPcbApplication>(ApplicationTitle);
        ASSERT_TRUE(App->InitInstance());
        ASSERT_NE(MainFrame, nullptr);
        DropStartupFileOpen();
        Pump();
    }

    static bool StartNoProgram(const std::string&, const std::vector<std::string>&, std::string& Error)
    {
        Error = "Programs are not started by the tests";
        return false;
    }

    // With no board and no argument the frame posts File Open at start; its dialog would wait for a
    // person, so the tests take it off the queue.
    static void DropStartupFileOpen()
    {
        std::vector<Message> Kept;
        Message Msg;
        while (PeekMessage(Msg, FrameWindowHandle, WM_COMMAND, WM_COMMAND, PM_REMOVE))
            if (LoWord(Msg.wparam) != FileOpenCommand)
                Kept.push_back(Msg);
        for (const Message& M : Kept)
            PostMessage(M.window, M.id, M.wparam, M.lparam);
    }

    void TearDown() override
    {
        SetMessageBoxResponder({});
        if (FrameWindowHandle)
            DestroyWindow(FrameWindowHandle);
        Drain();
        if (App)
            App->Done();
        App.reset();
        Drain();
        SetProgramStarter(nullptr);
        std::error_code Ignored;
        std::filesystem::current_path(SavedDirectory, Ignored);
        Scratch.reset();
    }

    // Runs every waiting message as the main loop does (accelerators, then the window), without waiting.
    void Pump()
    {
        Message Msg;
        for (int Guard = 0; Guard < 10000 && PeekMessage(Msg, 0, 0, 0, PM_REMOVE); ++Guard) {
            if (Msg.id == WM_QUIT)
                break;
            if (!App->ProcessAppMsg(Msg))
                DispatchMessage(Msg);
        }
    }

    // Empties the queue after the frame is gone.
    static void Drain()
    {
        Message Msg;
        for (int Guard = 0; Guard < 10000 && PeekMessage(Msg, 0, 0, 0, PM_REMOVE); ++Guard)
            if (Msg.id != WM_QUIT)
                DispatchMessage(Msg);
    }

    TBoardWindow* OpenBoardWindow(const std::string& Title, int X = 0, int Y = 0, int W = 0, int H = 0)
    {
        auto* Window = new TBoardWindow(MainFrame, Title, X, Y, W, H);
        EXPECT_TRUE(Window->Create());
        CurrentBoard = Window->Document;
        SetBoardTitle(Title);
        SetBoardViewReady();
        Pump();
        return Window;
    }

    // A 460 x 360 board window where one pixel is Pixel board units, the client's corner shows (Low, Low) and
    // the snap grid falls on the pixels, so a click lands on a known board point.
    // Its mouse and keys post what a person's hand would at a board point.
    struct TPixelBoard {
        TBoardWindow* Board = nullptr;
        HWindow Window = 0;
        int Height = 0;
        TCoord Low = 0, Pixel = 1;

        int PX(TCoord X) const { return static_cast<int>((X - Low) / Pixel); }
        int PY(TCoord Y) const { return Height - static_cast<int>((Y - Low) / Pixel); }
        void MoveTo(TCoord X, TCoord Y, unsigned Keys = 0) const
        {
            SimulateMouse(Window, WM_MOUSEMOVE, PX(X), PY(Y), Keys);
        }
        void Click(TCoord X, TCoord Y, unsigned Keys = 0) const
        {
            MoveTo(X, Y, Keys);
            SimulateMouse(Window, WM_LBUTTONDOWN, PX(X), PY(Y), Keys);
            SimulateMouse(Window, WM_LBUTTONUP, PX(X), PY(Y), Keys);
        }
        void RightClick() const
        {
            SimulateMouse(Window, WM_RBUTTONDOWN, 5, 5);
            SimulateMouse(Window, WM_RBUTTONUP, 5, 5);
        }
        void Key(int Vk) const
        {
            SimulateKey(Window, Vk, true);
            SimulateKey(Window, Vk, false);
        }
    };
    TPixelBoard OpenPixelBoard(const std::string& Title, TCoord Low, TCoord Pixel)
    {
        TPixelBoard P;
        P.Low = Low;
        P.Pixel = Pixel;
        P.Board = OpenBoardWindow(Title, 0, 0, 460, 360);
        P.Window = P.Board->Handle();
        Rect Client;
        GetClientRect(P.Window, Client);
        P.Height = Client.Height();
        P.Board->StoreClientRect();
        SetBoardZoom(1.0 / double(Pixel));
        SetBoardOrigin(0, 0);
        SetBoardViewArea(Low, Low, Low + Client.Width() * Pixel, Low + P.Height * Pixel);
        SetSnapGrid(double(Pixel));
        return P;
    }

    void PostCommand(int Command) { PostMessage(FrameWindowHandle, WM_COMMAND, static_cast<WParam>(Command)); }

    // Chooses Command as from the menu and answers its file prompt with Name, typed and confirmed with OK.
    void RunSavingAs(int Command, const std::string& Name)
    {
        TInputScript* Script = TInputScript::Start();
        Script->WaitFor("GET_SAVE_AS_FILENAME");
        Script->Type(100, Name);
        Script->Click(IDOK);
        PostCommand(Command);
        Pump();
        EXPECT_TRUE(Script->Done());
        TInputScript::Stop(Script);
    }

    // Every pixel of Window's client area, row by row from the top.
    static std::vector<ColorRef> ClientPixels(HWindow Window)
    {
        Rect Client;
        GetClientRect(Window, Client);
        std::vector<ColorRef> Pixels;
        for (int Y = 0; Y < Client.Height(); ++Y)
            for (int X = 0; X < Client.Width(); ++X)
                Pixels.push_back(GetWindowPixel(Window, X, Y));
        return Pixels;
    }

    std::unique_ptr<ScopedTempDir> Scratch;
    std::filesystem::path Home;
    std::filesystem::path SavedDirectory;
    std::unique_ptr<TPcbApplication> App;
};

// A frame test whose dialogs are answered by a script, whose file dialogs start in the test's directory
// and whose commands are chosen as from the menu. The abort flag a reported error leaves is cleared.
class ScriptedFrameTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        Script = TInputScript::Start();
        ClearRecordedMessageBoxes();
        SetFileDialogDirectory(Home.string());
    }
    void TearDown() override
    {
        EXPECT_TRUE(Script->Done()) << "script steps left over";
        TInputScript::Stop(Script);
        AbortRequested = false;
        FrameTest::TearDown();
    }
    void Run(int Command)
    {
        PostCommand(Command);
        Pump();
    }
    TInputScript* Script = nullptr;
};
