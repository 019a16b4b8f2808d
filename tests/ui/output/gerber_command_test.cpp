// Photoplots driven through the frame: the aperture table built from the board (67), then the
// photoplots written under the name given in the prompt (221) with the closing message.
#include "tests/shell/frame_fixture.h"
#include "tests/shell/input_script.h"

#include "model/containers.h"
#include "model/factory.h"
#include "model/settings_records.h"
#include "model/units.h"
#include "output/gerber/aperture_table.h"
#include "output/gerber/status_window.h"
#include "platform/gdi.h"
#include "platform/input.h"
#include "platform/message_box.h"
#include "ui/output/gerber_status_dialog.h"
#include "view/redraw.h"
#include "view/zoom_pan.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

class GerberCommandTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        SetMessageBoxResponder([this](MessageBoxKind Kind, const std::string& Text, const std::string&) {
            Shown.push_back(Text);
            return DefaultMessageBoxAnswer(Kind);
        });
        PostCommand(110); // File > New
        Pump();
        ASSERT_NE(CurrentBoard, nullptr);
        CurrentBoard->Title = (Home / "BOARD.PCB").string();
        SetBoardImperialUnits(true);
        ClearApertureTable();
        TTrack T;
        T.Layer = 1;
        T.X1 = MilToUnits(1000);
        T.Y1 = T.Y2 = MilToUnits(1000);
        T.X2 = MilToUnits(2000);
        T.Width = MilToUnits(12);
        AddTrack(T);
        TPad P;
        CopyPadDefaults(&P);
        P.Layer = MultiLayer;
        P.X = P.Y = MilToUnits(1000);
        P.TopXSize = P.TopYSize = P.MidXSize = P.MidYSize = P.BottomXSize = P.BottomYSize = MilToUnits(60);
        P.HoleSize = MilToUnits(32);
        AddPad(P);
        TArtworkOptions& A = *GetArtworkOptions();
        A.PlotLayers.fill(0);
        A.PlotLayers[1] = A.PlotLayers[16] = 1;
        GetGerberOptions()->EmbeddedApertures = 1;
    }
    void TearDown() override
    {
        ClearApertureTable();
        FrameTest::TearDown();
    }
    std::vector<std::string> Shown;
};

TEST_F(GerberCommandTest, TheTableFromTheBoardThenThePhotoplotsUnderTheChosenName)
{
    PostCommand(67);
    Pump();
    ASSERT_GE(ApertureCount(), 2);
    EXPECT_EQ(ApertureTable[0].DCode, 11);
    RunSavingAs(221, (Home / "film").string());
    EXPECT_TRUE(std::filesystem::exists(Home / "film.GTL"));
    EXPECT_TRUE(std::filesystem::exists(Home / "film.GBL"));
    EXPECT_EQ(Shown, std::vector<std::string> { "Photo-Plot is Finished" });
}

// A board in a folder with a dot in its name: the proposed name is the board's, in its folder, and the
// plots go there.
TEST_F(GerberCommandTest, TheProposedNameKeepsTheBoardsFolder)
{
    std::filesystem::create_directories(Home / "v1.2" / "out");
    CurrentBoard->Title = (Home / "v1.2" / "out" / "BOARD.PCB").string();
    PostCommand(67);
    Pump();
    TInputScript* Script = TInputScript::Start();
    Script->WaitFor("GET_SAVE_AS_FILENAME");
    Script->Click(IDOK);
    PostCommand(221);
    Pump();
    EXPECT_TRUE(Script->Done());
    TInputScript::Stop(Script);
    EXPECT_TRUE(std::filesystem::exists(Home / "v1.2" / "out" / "BOARD.GTL"));
    EXPECT_TRUE(std::filesystem::exists(Home / "v1.2" / "out" / "BOARD.GBL"));
    EXPECT_FALSE(std::filesystem::exists(Home / "v1.GTL"));
    EXPECT_EQ(Shown, std::vector<std::string> { "Photo-Plot is Finished" });
}

TEST_F(GerberCommandTest, WithoutAperturesNothingIsAskedOrWritten)
{
    PostCommand(221);
    Pump();
    EXPECT_EQ(Shown, std::vector<std::string> { "No Apertures Loaded" });
    EXPECT_FALSE(std::filesystem::exists(Home / "BOARD.GTL"));
}

} // namespace

namespace {

// File > Gerber... (500): the dialog shows the options, OK stores them and starts the run.
TEST_F(GerberCommandTest, TheDialogStoresItsOptionsAndStartsTheRun)
{
    PostCommand(67);
    Pump();
    GetGerberOptions()->EmbeddedApertures = 0;
    TInputScript* Script = TInputScript::Start();
    Script->WaitFor("SETUP_PHOTOPLOTTER");
    Script->Click(134); // Embeded Apertures
    Script->Click(108); // 2:5
    Script->Type(122, "0");
    Script->Click(IDOK);
    Script->WaitFor("GET_SAVE_AS_FILENAME");
    Script->Type(100, (Home / "dlg").string());
    Script->Click(IDOK);
    PostCommand(500);
    Pump();
    Pump();
    EXPECT_TRUE(Script->Done());
    TInputScript::Stop(Script);
    const TGerberOptions& G = *GetGerberOptions();
    EXPECT_EQ(G.EmbeddedApertures, 1);
    EXPECT_EQ(G.DecimalDigits, 5);
    EXPECT_EQ(G.ToleranceMinus, 5);
    EXPECT_TRUE(std::filesystem::exists(Home / "dlg.GTL"));
    EXPECT_FALSE(std::filesystem::exists(Home / "dlg.ATL"));
    EXPECT_EQ(Shown, std::vector<std::string> { "Photo-Plot is Finished" });
}

} // namespace

namespace {

int StatusOpened = 0;
std::vector<std::string> StatusTexts;
TGerberStatusHooks Installed;

// The status window opens for the run, is told each file, plot and aperture, and is gone at the end.
TEST_F(GerberCommandTest, TheStatusWindowFollowsTheRun)
{
    PostCommand(67);
    Pump();
    Installed = GerberStatusHooks;
    StatusOpened = 0;
    StatusTexts.clear();
    GerberStatusHooks.Open = [] {
        const bool Made = Installed.Open();
        StatusOpened += Made ? 1 : 0;
        return Made;
    };
    GerberStatusHooks.ShowText = [](int Id, const std::string& Text) {
        Installed.ShowText(Id, Text);
        StatusTexts.push_back(std::to_string(Id) + " " + Text);
    };
    RunSavingAs(221, (Home / "st").string());
    GerberStatusHooks = Installed;
    EXPECT_EQ(StatusOpened, 1);
    ASSERT_FALSE(StatusTexts.empty());
    EXPECT_EQ(StatusTexts[0], "103 Top Layer");
    EXPECT_NE(
        std::find(StatusTexts.begin(), StatusTexts.end(), "101 " + (Home / "st.GTL").string()), StatusTexts.end());
    EXPECT_NE(std::find(StatusTexts.begin(), StatusTexts.end(), "102 D11"), StatusTexts.end());
    EXPECT_EQ(Shown, std::vector<std::string> { "Photo-Plot is Finished" });
}

} // namespace

namespace {

// Enter in the Gerber dialog, as a person presses it right after it opens, is OK: the run starts and asks
// for the file name; the aperture library does not open.
TEST_F(GerberCommandTest, EnterInTheDialogPressesOk)
{
    PostCommand(67);
    Pump();
    std::vector<std::string> Opened;
    TInputScript* Script = TInputScript::Start();
    Script->WaitFor("SETUP_PHOTOPLOTTER");
    Script->Press(VK_RETURN);
    // Whichever dialog comes next is noted and cancelled; were it the library, the Gerber dialog after it.
    Script->Then([&Opened, Script] {
        Dialog* D = TInputScript::RunningDialog();
        if (!D || D->TemplateName() == "SETUP_PHOTOPLOTTER" || !D->IsRunning())
            return false;
        Opened.push_back(D->TemplateName());
        if (D->TemplateName() != "GET_SAVE_AS_FILENAME") {
            Script->WaitFor("SETUP_PHOTOPLOTTER");
            Script->Press(VK_ESCAPE);
        }
        TInputScript::Key(D->Handle(), VK_ESCAPE);
        return true;
    });
    PostCommand(500);
    Pump();
    Pump();
    EXPECT_TRUE(Script->Done());
    TInputScript::Stop(Script);
    EXPECT_EQ(Opened, std::vector<std::string> { "GET_SAVE_AS_FILENAME" });
}

} // namespace

namespace {

// With no plot switched on the run says so, asks for no file name and writes nothing.
TEST_F(GerberCommandTest, NoPlotLayerSelectedIsSaidNotFinished)
{
    PostCommand(67);
    Pump();
    GetArtworkOptions()->PlotLayers.fill(0);
    bool Asked = false;
    TInputScript* Script = TInputScript::Start();
    Script->WaitFor("GET_SAVE_AS_FILENAME");
    Script->Do([&Asked](HWindow D) {
        Asked = true;
        TInputScript::Key(D, VK_ESCAPE);
    });
    PostCommand(221);
    Pump();
    TInputScript::Stop(Script);
    EXPECT_FALSE(Asked);
    EXPECT_EQ(Shown, std::vector<std::string> { "No Plot Layer Selected" });
    for (const auto& E : std::filesystem::directory_iterator(Home))
        EXPECT_NE(E.path().extension().string().substr(0, 2), ".G") << E.path();
}

} // namespace

namespace {

// The run previews each plot on the film in the board window; when it ends the board is shown again as
// it was, with nothing of the preview left over it.
TEST_F(GerberCommandTest, TheBoardViewComesBackAfterTheRun)
{
    PostCommand(67);
    Pump();
    GetGerberOptions()->CenterOnFilm = 1;
    const HWindow Window = static_cast<HWindow>(GetBoardWindow());
    ASSERT_NE(Window, 0u);
    ZoomToBoardExtents();
    RefreshBoardWindow();
    Pump();
    const double Zoom = GetBoardZoom();
    const auto Shot = [Window] { return ClientPixels(Window); };
    const std::vector<ColorRef> Before = Shot();
    // The window as the last plot is written, taken when the run closes its status window.
    static std::function<void()> TakePreview;
    std::vector<ColorRef> Preview;
    TakePreview = [&] { Preview = Shot(); };
    const TGerberStatusHooks Installed = GerberStatusHooks;
    static void (*InstalledClose)() = Installed.Close;
    InstalledClose = Installed.Close;
    GerberStatusHooks.Close = [] {
        TakePreview();
        InstalledClose();
    };
    TInputScript* Script = TInputScript::Start();
    Script->WaitFor("SETUP_PHOTOPLOTTER");
    Script->Click(IDOK);
    Script->WaitFor("GET_SAVE_AS_FILENAME");
    Script->Type(100, (Home / "view").string());
    Script->Click(IDOK);
    PostCommand(500);
    Pump();
    Pump();
    EXPECT_TRUE(Script->Done());
    TInputScript::Stop(Script);
    GerberStatusHooks = Installed;
    TakePreview = nullptr;
    Pump();
    ASSERT_EQ(Shown, std::vector<std::string> { "Photo-Plot is Finished" });
    ASSERT_EQ(Preview.size(), Before.size());
    const ColorRef Background = Before.front();
    EXPECT_NE(Preview, Before);
    EXPECT_NE(std::count(Preview.begin(), Preview.end(), Background), static_cast<std::ptrdiff_t>(Preview.size()))
        << "nothing of the plots was previewed";
    EXPECT_EQ(GetBoardZoom(), Zoom);
    const std::vector<ColorRef> After = Shot();
    ASSERT_EQ(After.size(), Before.size());
    std::size_t Changed = 0;
    for (std::size_t I = 0; I < Before.size(); ++I)
        Changed += Before[I] != After[I] ? 1 : 0;
    EXPECT_EQ(Changed, 0u);
}

} // namespace

namespace {

TGerberStatusHooks StatusBeforeCancel;

// Cancel in the status window during the second plot, confirmed: the first file is listed as written
// whole and the second, ended early, apart from it; while "Confirm Abort Process" waits no temporary file
// of the run lies in the output folder, and none is left after it.
TEST_F(GerberCommandTest, CancelListsTheFileEndedEarlyApartAndLeavesNoTemporaryFile)
{
    PostCommand(67);
    Pump();
    const auto Temporaries = [this] {
        std::vector<std::string> Found;
        for (const auto& E : std::filesystem::directory_iterator(Home))
            if (E.path().filename().string().find(".kdx-tmp") != std::string::npos)
                Found.push_back(E.path().filename().string());
        return Found;
    };
    std::vector<std::string> WhileAsked { "not asked" };
    SetMessageBoxResponder([&](MessageBoxKind Kind, const std::string& Text, const std::string&) {
        Shown.push_back(Text);
        if (Text != "Confirm Abort Process")
            return DefaultMessageBoxAnswer(Kind);
        WhileAsked = Temporaries();
        return int { IDYES };
    });
    StatusBeforeCancel = GerberStatusHooks;
    GerberStatusHooks.ShowText = [](int Id, const std::string& Text) {
        StatusBeforeCancel.ShowText(Id, Text);
        if (Id == 103 && Text == "Bottom Layer") {
            const HWindow Button = GetDlgItem(GerberStatusWindow, IDCANCEL);
            SimulateMouse(Button, WM_LBUTTONDOWN, 4, 4);
            SimulateMouse(Button, WM_LBUTTONUP, 4, 4);
        }
    };
    RunSavingAs(221, (Home / "cut").string());
    GerberStatusHooks = StatusBeforeCancel;
    EXPECT_TRUE(WhileAsked.empty()) << WhileAsked.front();
    EXPECT_TRUE(Temporaries().empty());
    ASSERT_EQ(Shown.size(), 2u);
    EXPECT_EQ(Shown[0], "Confirm Abort Process");
    const std::string Whole = (Home / "cut.GTL").string(), Cut = (Home / "cut.GBL").string();
    EXPECT_EQ(Shown[1],
        "Photo-Plot is incomplete.\nWritten before the run stopped:\n" + Whole
            + "\nEnded early by the stop, not the whole plot:\n" + Cut);
    EXPECT_TRUE(std::filesystem::exists(Whole));
    EXPECT_TRUE(std::filesystem::exists(Cut));
}

} // namespace
