// The Info menu through the frame: a list shown and dumped on OK, the plane pins, the refusal without
// nets, Length of Selection, and Measure Distance picked with the mouse.
#include "tests/shell/frame_fixture.h"
#include "tests/shell/input_script.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/status_word.h"
#include "model/units.h"
#include "platform/input.h"
#include "platform/message_box.h"
#include "services/text_helpers.h"
#include "shell/main_frame.h"
#include "shell/status_window.h"
#include "view/pick_loop.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Each test posts a menu command by number, lets Pump handle it, and compares the recorded box
// texts or the dumped file with exact strings. The fixture fixes zoom, origin and view area and
// swaps the message box for a recorder, so pixel positions and texts are predictable. Component
// supplies selected pads as input for the pin commands. Scripts and mouse input are queued before
// Pump, because the dialogs and the pick loop run inside it.
std::string ReadFile(const std::filesystem::path& Path)
{
    // Binary mode keeps the CR LF pairs as they are on disk. A file that can't be opened gives an
    // empty string, so a missing dump shows up as a failed comparison.
    std::ifstream In(Path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
}

// In board units, 10,000 to the mil: the view starts 100 mil, or ten pixels, from the origin.
constexpr TCoord ViewLow = 1'000'000;

class InfoCommandsTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        Board = OpenBoardWindow("INFO.PCB", 0, 0, 420, 320);
        Window = Board->Handle();
        Rect Client;
        GetClientRect(Window, Client);
        Height = Client.Height();
        Board->StoreClientRect();
        CurrentBoard->Title = (Home / "INFO.PCB").string();
        SetBoardImperialUnits(true);
        SetBoardZoom(1e-5); // one pixel is 10 mil
        SetBoardOrigin(0, 0);
        // The area is the client size times 100,000 units, the same scale as the zoom, so area and
        // zoom agree.
        SetBoardViewArea(ViewLow, ViewLow, ViewLow + Client.Width() * 100'000, ViewLow + Height * 100'000);
        Boxes.clear();
        SetMessageBoxResponder([this](MessageBoxKind Kind, const std::string& Text, const std::string&) {
            Boxes.push_back(Text);
            return DefaultMessageBoxAnswer(Kind);
        });
    }
    // Pads are numbered from 1, which gives pin names such as U1-1. Each is left selected and
    // carries the same plane code.
    TComponent* Component(const std::string& Designator, int Pads, std::uint8_t Plane = 0)
    {
        TComponent C;
        CopyComponentDefaults(&C);
        TComponent* Made = AddComponent(C);
        TStringPrim S;
        CopyStringDefaults(&S);
        S.Text = Designator;
        Made->DesignatorString = NewString(S);
        S.Text = "";
        Made->CommentString = NewString(S);
        for (int I = 1; I <= Pads; ++I) {
            TPad P;
            CopyPadDefaults(&P);
            P.Designator = std::to_string(I);
            P.PlaneConnection = Plane;
            TPad* Pad = NewPad(P);
            InsertComponentPad(Pad, Made);
            SelectPrimitive(Pad);
        }
        return Made;
    }

    TBoardWindow* Board = nullptr;
    HWindow Window = 0;
    int Height = 0;
    std::vector<std::string> Boxes;
};

TEST_F(InfoCommandsTest, SelectedPinsAreListedAndDumpedThreeToALine)
{
    Component("U1", 7);
    TInputScript* Script = TInputScript::Start();
    Script->WaitFor("INFO");
    Script->Click(IDOK);
    Script->WaitFor("GET_SAVE_AS_FILENAME");
    Script->Type(100, (Home / "pins").string());
    Script->Click(IDOK);
    PostCommand(143);
    Pump();
    EXPECT_TRUE(Script->Done());
    TInputScript::Stop(Script);
    const std::string Dump = ReadFile(Home / "pins.DMP");
    auto Pin = [](int N) { return PadRight("U1-" + std::to_string(N), 20); };
    // The line break stands before each row, not after it: seven pins give rows of 3, 3 and 1, so
    // the text starts with CR LF and ends without one. The last name is padded to 20 characters
    // too.
    EXPECT_EQ(Dump, "\r\n" + Pin(1) + Pin(2) + Pin(3) + "\r\n" + Pin(4) + Pin(5) + Pin(6) + "\r\n" + Pin(7));
}

TEST_F(InfoCommandsTest, RefusalsWithoutNetsPinsOrPlanePins)
{
    // Both commands wait in the queue for one Pump and run in the order posted, which fixes the
    // order of the first two boxes.
    PostCommand(145);
    PostCommand(143);
    Pump();
    Component("U2", 2, 5); // plane 2 codes are 4..6
    PostCommand(146);
    Pump();
    EXPECT_EQ(
        Boxes, (std::vector<std::string> { "No Nets Loaded", "No Pins Have Been Selected", "No Pins On Power Plane" }));
}

TEST_F(InfoCommandsTest, LengthOfSelectionAddsTracksAndArcsInTheBoardsUnit)
{
    TTrack T;
    CopyTrackDefaults(&T);
    T.Layer = TopLayer;
    T.X2 = MilToUnits(1000);
    T.Width = MilToUnits(10);
    SelectPrimitive(AddTrack(T));
    TArc A;
    CopyArcDefaults(&A);
    A.Layer = TopLayer;
    A.Radius = MilToUnits(1000);
    A.StartAngle = 350; // a sweep of 20 degrees across 0: 349 mil
    A.EndAngle = 10;
    SelectPrimitive(AddArc(A));
    PostCommand(180);
    Pump();
    // Only the unit changes; the same selection is measured again. 1000 + 349.07 mil is 1.349
    // inch, and times 25.4 that is 34.266 mm.
    SetBoardImperialUnits(false);
    PostCommand(180);
    Pump();
    EXPECT_EQ(Boxes, (std::vector<std::string> { "Distance Measured = 1.349 Inch", "Distance Measured = 34.266 mm" }));
}

TEST_F(InfoCommandsTest, MeasureDistanceBetweenTwoClickedPointsAndKeepsTheGrid)
{
    SetSnapGrid(100'000.0);
    PostCommand(179);
    // Window y grows downwards, so Height - 30 is 30 pixels above the bottom edge. The points lie
    // 30 pixels apart across and 40 up, at 10 mil each: 300 and 400 mil, with a distance of 500.
    SimulateMouse(Window, WM_MOUSEMOVE, 30, Height - 30);
    SimulateMouse(Window, WM_LBUTTONDOWN, 30, Height - 30);
    SimulateMouse(Window, WM_LBUTTONUP, 30, Height - 30);
    SimulateMouse(Window, WM_MOUSEMOVE, 60, Height - 70);
    SimulateMouse(Window, WM_LBUTTONDOWN, 60, Height - 70);
    SimulateMouse(Window, WM_LBUTTONUP, 60, Height - 70);
    SimulateMouse(Window, WM_RBUTTONDOWN, 60, Height - 70);
    SimulateMouse(Window, WM_RBUTTONUP, 60, Height - 70);
    Pump();
    ASSERT_EQ(Boxes.size(), 1u);
    // Each figure on a line of its own.
    EXPECT_EQ(Boxes[0], "Distance Measured = 500mil\nX Distance = 300mil\nY Distance = 400mil");
    EXPECT_EQ(GetSnapGrid(), 100'000.0);
    // The status line shows the board's grid again, not the one the points were taken on.
    const std::string Status = GetDlgItemText(StatusWindowHandle, StatusMessagePane);
    EXPECT_NE(Status.find("G:10mil"), std::string::npos) << Status;
}

} // namespace
