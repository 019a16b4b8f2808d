// Printing driven through the frame: the set-up dialogs (503, 504) choose the printer and options and post
// the print (225, 226); PDF and PostScript files are read back by Ghostscript (pages, extents at scale 1,
// pixels); Cancel in the progress window drops the print and leaves the board as it was.
#include "tests/shell/frame_fixture.h"
#include "tests/shell/input_script.h"

#include "model/factory.h"
#include "model/settings_records.h"
#include "model/units.h"
#include "output/print/print_device.h"
#include "output/print/print_progress.h"
#include "platform/controls.h"
#include "platform/input.h"
#include "platform/message_box.h"
#include "platform/printer.h"
#include "ui/output/print_progress_dialog.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

TCoord M(double Mil)
{
    return MilToUnits(Mil);
}

bool HaveGhostscript()
{
    return std::system("command -v gs >/dev/null 2>&1") == 0;
}

struct TBox {
    double X1, Y1, X2, Y2;
};

// One bounding box per page, in points, as Ghostscript's bbox device measures them.
std::vector<TBox> GhostscriptBoxes(const std::string& File)
{
    const std::string Out = File + ".bbox";
    const std::string Command
        = "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=bbox '" + File + "' >/dev/null 2>'" + Out + "'";
    std::vector<TBox> Boxes;
    if (std::system(Command.c_str()) != 0)
        return Boxes;
    std::ifstream In(Out);
    std::string Line;
    const std::regex Hi(R"(%%HiResBoundingBox: ([-0-9.]+) ([-0-9.]+) ([-0-9.]+) ([-0-9.]+))");
    std::smatch Match;
    while (std::getline(In, Line))
        if (std::regex_search(Line, Match, Hi))
            Boxes.push_back({ std::stod(Match[1]), std::stod(Match[2]), std::stod(Match[3]), std::stod(Match[4]) });
    return Boxes;
}

struct TRaster {
    int W = 0, H = 0;
    std::vector<unsigned char> Rgb;
    // (X, Y) from the page's lower-left corner, in pixels.
    std::array<int, 3> At(int X, int Y) const
    {
        const std::size_t I = (static_cast<std::size_t>(H - 1 - Y) * W + X) * 3;
        return { Rgb[I], Rgb[I + 1], Rgb[I + 2] };
    }
};

TRaster GhostscriptRaster(const std::string& File, int Dpi)
{
    const std::string Ppm = File + ".ppm";
    const std::string Command = "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=ppmraw -r" + std::to_string(Dpi)
        + " -dFirstPage=1 -dLastPage=1 -sOutputFile='" + Ppm + "' '" + File + "' >/dev/null 2>&1";
    TRaster R;
    if (std::system(Command.c_str()) != 0)
        return R;
    std::ifstream In(Ppm, std::ios::binary);
    std::string Magic;
    int Max = 0;
    In >> Magic;
    // Ghostscript puts a comment line after the magic number.
    while (In >> std::ws && In.peek() == '#') {
        std::string Comment;
        std::getline(In, Comment);
    }
    In >> R.W >> R.H >> Max;
    In.get();
    if (Magic != "P6")
        return {};
    R.Rgb.resize(static_cast<std::size_t>(R.W) * R.H * 3);
    In.read(reinterpret_cast<char*>(R.Rgb.data()), static_cast<std::streamsize>(R.Rgb.size()));
    return R;
}

class PrintCommandTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        SetMessageBoxResponder([this](MessageBoxKind Kind, const std::string& Text, const std::string&) {
            Shown.push_back(Text);
            return Answer ? Answer : DefaultMessageBoxAnswer(Kind);
        });
        PostCommand(110); // File > New
        Pump();
        ASSERT_NE(CurrentBoard, nullptr);
        CurrentBoard->Title = (Home / "BOARD.PCB").string();
        SetBoardImperialUnits(true);
        // A 2,000 x 1,000 mil frame of 20 mil tracks on the top layer from (1000, 1000).
        const double X[] = { 1000, 3000, 3000, 1000 }, Y[] = { 1000, 1000, 2000, 2000 };
        for (int I = 0; I < 4; ++I) {
            TTrack T;
            T.Layer = 1;
            T.X1 = M(X[I]);
            T.Y1 = M(Y[I]);
            T.X2 = M(X[(I + 1) % 4]);
            T.Y2 = M(Y[(I + 1) % 4]);
            T.Width = M(20);
            AddTrack(T);
        }
        TPad P;
        CopyPadDefaults(&P);
        P.Layer = MultiLayer;
        P.X = M(2000);
        P.Y = M(1500);
        P.TopXSize = P.TopYSize = P.MidXSize = P.MidYSize = P.BottomXSize = P.BottomYSize = M(100);
        P.HoleSize = M(40);
        AddPad(P);
        TArtworkOptions& A = *GetArtworkOptions();
        A.PlotLayers.fill(0);
        A.PlotLayers[1] = A.PlotLayers[16] = 1;
        A.FlipLayers.fill(0);
        TPrintPlotOptions& O = *GetPrintPlotOptions();
        O.PrintScale = O.PrintXCorrect = O.PrintYCorrect = 1.0;
        O.PrintScaleToFit = 0;
        O.PrintBatchType = 0;
    }
    void TearDown() override
    {
        ClosePrintProgress();
        FrameTest::TearDown();
    }

    // Runs the set-up dialog of Command on the printer named Device, then answers the file prompt.
    void PrintThroughDialog(int Command, const std::string& Template, const std::string& Device,
        const std::string& File, void (*More)(HWindow) = nullptr)
    {
        TInputScript* Script = TInputScript::Start();
        Script->WaitFor(Template);
        Script->Do([Device, More](HWindow D) {
            SetDlgItemCurSel(D, 999, FindDlgItemString(D, 999, Device + " on "));
            if (More)
                More(D);
        });
        Script->Click(IDOK);
        Script->WaitFor("GET_SAVE_AS_FILENAME");
        Script->Type(100, File);
        Script->Click(IDOK);
        PostCommand(Command);
        Pump();
        EXPECT_TRUE(Script->Done());
        TInputScript::Stop(Script);
    }

    std::vector<std::string> Shown;
    int Answer = 0;
};

TEST_F(PrintCommandTest, FinalArtworkToPdfHasAPagePerPlotAtTheBoardsSize)
{
    if (!HaveGhostscript())
        GTEST_SKIP() << "Ghostscript is not installed";
    // The file prompt puts the printer's extension on the name typed.
    const std::string File = (Home / "final.PDF").string();
    PrintThroughDialog(504, "SETUP_PRINTER_FINAL", "PDF File", (Home / "final").string());
    ASSERT_TRUE(std::filesystem::exists(File));
    EXPECT_EQ(GetPrintPlotOptions()->PrintDevice, "PDF File");
    EXPECT_EQ(GetPrintPlotOptions()->PrintDriver, "PDF");
    const std::vector<TBox> Boxes = GhostscriptBoxes(File);
    ASSERT_EQ(Boxes.size(), 2u);
    // The top layer: 2,020 x 1,020 mil (the frame with its track width) is 145.4 x 73.4 points at
    // scale 1. The bottom layer holds only the 100 mil pad, 7.2 points, in the frame's middle.
    EXPECT_NEAR(Boxes[0].X2 - Boxes[0].X1, 145.4, 1.0);
    EXPECT_NEAR(Boxes[0].Y2 - Boxes[0].Y1, 73.4, 1.0);
    EXPECT_NEAR(Boxes[1].X2 - Boxes[1].X1, 7.2, 0.5);
    EXPECT_NEAR((Boxes[1].X1 + Boxes[1].X2) / 2, (Boxes[0].X1 + Boxes[0].X2) / 2, 0.5);
    EXPECT_TRUE(Shown.empty());
}

TEST_F(PrintCommandTest, CompositeToPostScriptPrintsTheTracksInTheLayersColourWithRoundCaps)
{
    if (!HaveGhostscript())
        GTEST_SKIP() << "Ghostscript is not installed";
    const std::string File = (Home / "comp.PS").string();
    GetPrintPlotOptions()->ColorLayerColors[1] = MakeRgb(255, 0, 0);
    GetPrintPlotOptions()->PrintCompositeType = 0;
    PrintThroughDialog(
        503, "SETUP_PRINTER_COMPOSITE", "PostScript File", File, [](HWindow D) { CheckRadioButton(D, 114, 113, 114); });
    ASSERT_TRUE(std::filesystem::exists(File));
    std::ifstream In(File);
    std::stringstream Text;
    Text << In.rdbuf();
    EXPECT_NE(Text.str().find(" 1 setlinecap 1 setlinejoin "), std::string::npos);
    EXPECT_EQ(GhostscriptBoxes(File).size(), 1u);
    // At 100 dpi one pixel is 10 mil: find the bottom track of the frame and the empty middle.
    const TRaster R = GhostscriptRaster(File, 100);
    ASSERT_GT(R.W, 0);
    int Red = 0, X1 = R.W, Y1 = R.H, X2 = -1, Y2 = -1;
    for (int Y = 0; Y < R.H; ++Y)
        for (int X = 0; X < R.W; ++X) {
            const auto P = R.At(X, Y);
            if (P[0] > 200 && P[1] < 80 && P[2] < 80) {
                ++Red;
                X1 = std::min(X1, X);
                Y1 = std::min(Y1, Y);
                X2 = std::max(X2, X);
                Y2 = std::max(Y2, Y);
            }
        }
    // The red frame is 2,020 x 1,020 mil, centred on the page; its middle holds the pad and nothing red.
    EXPECT_NEAR(X2 - X1 + 1, 202, 3);
    EXPECT_NEAR(Y2 - Y1 + 1, 102, 3);
    EXPECT_NEAR((X1 + X2) / 2, R.W / 2, 3);
    EXPECT_NEAR((Y1 + Y2) / 2, R.H / 2, 3);
    EXPECT_GT(Red, 1000);
    EXPECT_LT(Red, 2500);
    const auto Middle = R.At((X1 + X2) / 2, (Y1 + Y2) / 2), Beside = R.At((X1 + X2) / 2 + 25, (Y1 + Y2) / 2);
    EXPECT_FALSE(Middle[0] == 255 && Middle[1] == 255 && Middle[2] == 255); // the pad
    EXPECT_FALSE(Middle[0] > 200 && Middle[1] < 80);
    EXPECT_EQ(Beside, (std::array<int, 3> { 255, 255, 255 }));
}

TEST_F(PrintCommandTest, CancelInTheProgressWindowDropsThePrintAndRestoresTheBoard)
{
    const std::string File = (Home / "gone.PDF").string();
    ASSERT_NE(CurrentBoard->PadLists[MultiLayer], nullptr);
    const TCoord X = CurrentBoard->PadLists[MultiLayer]->X;
    const double Zoom = GetBoardZoom();
    Answer = IDYES;
    static TPrintProgressHooks Installed;
    Installed = PrintProgressHooks;
    PrintProgressHooks.ShowText = [](int Id, const std::string& Text) {
        Installed.ShowText(Id, Text);
        if (Id == 101 && Text == "2 of 2") {
            HWindow Button = GetDlgItem(PrintProgressWindow, 2);
            SimulateMouse(Button, WM_LBUTTONDOWN, 4, 4);
            SimulateMouse(Button, WM_LBUTTONUP, 4, 4);
        }
    };
    PrintThroughDialog(504, "SETUP_PRINTER_FINAL", "PDF File", File);
    PrintProgressHooks = Installed;
    ASSERT_FALSE(Shown.empty());
    EXPECT_EQ(Shown.back(), "Confirm Abort Process");
    EXPECT_FALSE(std::filesystem::exists(File));
    EXPECT_FALSE(AbortRequested);
    EXPECT_EQ(CurrentBoard->PadLists[MultiLayer]->X, X);
    EXPECT_DOUBLE_EQ(GetBoardZoom(), Zoom);
    EXPECT_EQ(PrintProgressWindow, 0u);
    EXPECT_TRUE(IsWindowEnabled(FrameWindowHandle));
}

std::vector<TPrinterEntry> FakePrinters;

TEST_F(PrintCommandTest, ThePrinterListKeepsTheStoredPrinterOrTheFirstAndCancelStoresNothing)
{
    const TPrintDeviceHooks Installed = PrintDeviceHooks;
    FakePrinters = { { "LaserJet", "HPPCL", "LPT1:" }, { "LaserJet", "HPPCL", "LPT2:" }, { "Plotter", "HPGL", "COM1:" },
        { "LaserJet", "HPPCL", "LPT2:" } };
    PrintDeviceHooks.ListPrinters = [] { return FakePrinters; };
    PrintDeviceHooks.Open = [](const TPrinterEntry&) -> std::unique_ptr<TPrintDevice> { return nullptr; };
    TPrintPlotOptions& O = *GetPrintPlotOptions();
    struct TCase {
        std::string Device, Port;
        int Selected;
    };
    for (const TCase& C : { TCase { "LaserJet", "LPT2:", 3 }, TCase { "Gone", "LPT9:", 0 } }) {
        O.PrintDevice = C.Device;
        O.PrintDriver = "HPPCL";
        O.PrintOutput = C.Port;
        O.PrintScale = 1.0;
        int Selected = -2;
        std::string Item;
        TInputScript* Script = TInputScript::Start();
        Script->WaitFor("SETUP_PRINTER_FINAL");
        Script->Do([&Selected, &Item](HWindow D) {
            Selected = GetDlgItemCurSel(D, 999);
            Item = GetDlgItemString(D, 999, 1);
            SetDlgItemText(D, 121, "2.5");
            CheckRadioButton(D, 111, 112, 112);
        });
        Script->Click(IDCANCEL);
        PostCommand(504);
        Pump();
        EXPECT_TRUE(Script->Done());
        TInputScript::Stop(Script);
        EXPECT_EQ(Selected, C.Selected) << C.Device;
        EXPECT_EQ(Item, "LaserJet on LPT2:");
        EXPECT_EQ(O.PrintScale, 1.0);
        EXPECT_EQ(O.PrintBatchType, 0);
    }
    // No printers: OK stores the options, clears the printer and says so; nothing is printed.
    FakePrinters.clear();
    TInputScript* Script = TInputScript::Start();
    Script->WaitFor("SETUP_PRINTER_COMPOSITE");
    Script->Do([](HWindow D) {
        SetDlgItemText(D, 121, "2.5");
        CheckRadioButton(D, 1501, 1503, 1502); // tracks in draft
    });
    Script->Click(IDOK);
    PostCommand(503);
    Pump();
    EXPECT_TRUE(Script->Done());
    TInputScript::Stop(Script);
    PrintDeviceHooks = Installed;
    EXPECT_EQ(Shown, std::vector<std::string> { "No Printer Selected" });
    EXPECT_EQ(O.PrintDevice, "");
    EXPECT_EQ(O.PrintOutput, "");
    EXPECT_DOUBLE_EQ(O.PrintScale, 2.5);
    EXPECT_EQ(O.PlotModes[2], 1);
}

} // namespace

namespace {

// A gray printer (its driver set to gray scale) gets the gray layer table: a swatch takes the gray
// picked in the selector's grid, and All Layers Off clears every layer box.
TEST_F(PrintCommandTest, AGrayPrinterEditsTheGrayTableThroughTheGrayScaleSelector)
{
    TPrintPlotOptions& O = *GetPrintPlotOptions();
    const auto Colours = O.ColorLayerColors;
    O.CompositePrintLayers.fill(1);
    O.PrintDevice = "PostScript File";
    O.PrintDriver = "PSCRIPT";
    O.PrintOutput = "FILE:";
    TInputScript* Script = TInputScript::Start();
    Script->WaitFor("SETUP_PRINTER_COMPOSITE");
    Script->Click(102);
    Script->WaitFor("PRINTER_DRIVER_SETUP");
    Script->Do([](HWindow D) { CheckRadioButton(D, 121, 122, 122); });
    Script->Click(IDOK);
    Script->WaitFor("SETUP_PRINTER_COMPOSITE");
    Script->Click(410);
    Script->WaitFor("SETUP_GRAY");
    Script->Click(201);
    Script->WaitFor("GRAY_MAP");
    Script->Do([](HWindow D) {
        // Column 3, row 5 of the 8 x 8 grid.
        HWindow Grid = GetDlgItem(D, 101);
        Rect R;
        GetWindowRect(Grid, R);
        SetCursorPos(R.left + 3 * R.Width() / 8 + 2, R.top + 5 * R.Height() / 8 + 2);
        SimulateMouse(Grid, WM_LBUTTONDOWN, 3 * R.Width() / 8 + 2, 5 * R.Height() / 8 + 2);
        SimulateMouse(Grid, WM_LBUTTONUP, 3 * R.Width() / 8 + 2, 5 * R.Height() / 8 + 2);
    });
    Script->WaitFor("SETUP_GRAY");
    Script->Click(301);
    Script->Click(IDOK);
    Script->WaitFor("SETUP_PRINTER_COMPOSITE");
    Script->Click(IDCANCEL);
    PostCommand(503);
    Pump();
    EXPECT_TRUE(Script->Done());
    TInputScript::Stop(Script);
    PrinterSetupFor("PostScript File").Gray = false;
    EXPECT_EQ(O.MonochromeLayerColors[1], MakeRgb(116, 116, 116));
    EXPECT_EQ(O.ColorLayerColors, Colours);
    EXPECT_EQ(O.CompositePrintLayers[1], 0);
    EXPECT_EQ(O.CompositePrintLayers[36], 0);
    EXPECT_EQ(O.CompositePrintLayers[35], 1); // no box: passed through
}

} // namespace

namespace {

// Without a printer that can be opened the layers come up in gray mode. The gray selector opens at the
// mouse, turned back over it near the screen's corner; cancelling it keeps the swatch, Used Layers On
// checks just the layers in use, and Cancel stores nothing.
TEST_F(PrintCommandTest, TheGraySelectorStaysOnScreenAndCancelKeepsEverything)
{
    const TPrintDeviceHooks Installed = PrintDeviceHooks;
    PrintDeviceHooks.Open = [](const TPrinterEntry&) -> std::unique_ptr<TPrintDevice> { return nullptr; };
    TPrintPlotOptions& O = *GetPrintPlotOptions();
    const TPrintPlotOptions Before = O;
    const int ScreenW = GetSystemMetrics(SM_CXSCREEN), ScreenH = GetSystemMetrics(SM_CYSCREEN);
    Rect Placed;
    bool TopChecked = false, MidChecked = true;
    TInputScript* Script = TInputScript::Start();
    Script->WaitFor("SETUP_PRINTER_COMPOSITE");
    Script->Click(410);
    Script->WaitFor("SETUP_GRAY");
    // The mouse rests in the corner while the swatch is pressed from the keyboard.
    Script->Do([ScreenW, ScreenH](HWindow D) {
        SetCursorPos(ScreenW - 3, ScreenH - 3);
        PostMessage(D, WM_COMMAND, MakeWParam(201, BN_CLICKED), static_cast<LParam>(GetDlgItem(D, 201)));
    });
    Script->WaitFor("GRAY_MAP");
    Script->Do([&Placed](HWindow D) { GetWindowRect(D, Placed); });
    Script->Click(IDCANCEL);
    Script->WaitFor("SETUP_GRAY");
    Script->Click(303);
    Script->Do([&TopChecked, &MidChecked](HWindow D) {
        TopChecked = IsDlgButtonChecked(D, 101) == BST_CHECKED;
        MidChecked = IsDlgButtonChecked(D, 102) == BST_CHECKED;
    });
    Script->Click(IDCANCEL);
    Script->WaitFor("SETUP_PRINTER_COMPOSITE");
    Script->Click(IDCANCEL);
    PostCommand(503);
    Pump();
    EXPECT_TRUE(Script->Done());
    TInputScript::Stop(Script);
    PrintDeviceHooks = Installed;
    EXPECT_EQ(Placed.right, ScreenW - 3); // it ends at the cursor
    EXPECT_EQ(Placed.bottom, ScreenH - 3);
    EXPECT_GT(Placed.Width(), 0);
    EXPECT_TRUE(TopChecked);
    EXPECT_FALSE(MidChecked);
    EXPECT_EQ(O.MonochromeLayerColors, Before.MonochromeLayerColors);
    EXPECT_EQ(O.CompositePrintLayers, Before.CompositePrintLayers);
}

} // namespace
