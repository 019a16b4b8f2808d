// Foreign boards opened through File Open, and the layer translation dialogs as a person fills them.
#include "tests/shell/frame_fixture.h"
#include "tests/shell/input_script.h"

#include "exchange/common/layer_translation.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/session_settings.h"
#include "platform/controls.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "ui/exchange/layer_translation_dialogs.h"
#include "uikit/command_dispatch.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

class ForeignBoardOpenTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        SetMessageBoxResponder([this](MessageBoxKind Kind, const std::string& Text, const std::string&) {
            Boxes.push_back(Text);
            return DefaultMessageBoxAnswer(Kind);
        });
        Script = TInputScript::Start();
    }
    void TearDown() override
    {
        TInputScript::Stop(Script);
        FrameTest::TearDown();
    }
    void Write(const std::string& Name, const std::string& Text)
    {
        std::ofstream(Home / Name, std::ios::binary) << Text;
    }
    // File Open of Name; Then adds the steps of the dialogs that the open brings up.
    void Open(const std::string& Name, const std::function<void()>& Then = {})
    {
        Script->WaitFor("FILE_OPEN");
        Script->Type(100, (Home / Name).string());
        Script->Click(IDOK);
        if (Then)
            Then();
        PostCommand(FileOpenCommand);
        Pump();
    }
    TInputScript* Script = nullptr;
    std::vector<std::string> Boxes;
};

TEST_F(ForeignBoardOpenTest, ATangoFileOpensAsABoardInMil)
{
    Write("TANGO.PCB",
        "TANGO PCB ASCII VERSION 1\r\n"
        "COMP U1 x 74HC00 DIP14 x 100 200 0 0 0 0 1 0\r\n"
        "NET CLK 1 0 0 0 NP\r\n"
        "PAD RD 60 60 32 ML x 1 100 200 1 1 0\r\n"
        "PAD RD 60 60 32 ML x 2 200 200 1 1 0\r\n"
        "LINE 10 0 100 200 200 200 1 0 0\r\n");
    Open("TANGO.PCB");
    ASSERT_NE(CurrentBoard, nullptr);
    ASSERT_NE(GetBoardComponentList(), nullptr);
    EXPECT_EQ(GetBoardComponentList()->RefX, 100 * UnitsPerMil);
    EXPECT_EQ(GetBoardComponentList()->Pattern, "DIP14");
    ASSERT_NE(GetBoardNetList(), nullptr);
    EXPECT_EQ(GetBoardNetList()->Name, "CLK");
    int Tracks = 0;
    ForEachTrack([&](TTrack* T) {
        ++Tracks;
        EXPECT_EQ(T->X2, 200 * UnitsPerMil);
        EXPECT_EQ(T->Net, GetBoardNetList());
    });
    EXPECT_EQ(Tracks, 1);
    EXPECT_TRUE(Script->Done());
}

TEST_F(ForeignBoardOpenTest, ATangoHeaderOverGarbageSaysNothingWasReadAndOpensNothing)
{
    std::string Garbage = "TANGO PCB ASCII VERSION 1\r\n";
    for (int I = 0; I < 600; ++I)
        Garbage += static_cast<char>((I * 37 + 11) % 256);
    Write("JUNK.PCB", Garbage);
    TBoard* Before = CurrentBoard;
    Open("JUNK.PCB");
    EXPECT_TRUE(Script->Done());
    EXPECT_EQ(CurrentBoard, Before);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0], "Nothing was read from " + (Home / "JUNK.PCB").string() + ": it holds no Tango records.");
}

TEST_F(ForeignBoardOpenTest, APdifFileOpensAfterItsLayerPageAndACancelledPageLoadsNothing)
{
    const std::string Pdif = "% hand-written\n{COMPONENT b\n {ENVIRONMENT {LYRSTR \"PADCOM\" 1 \"PADSLD\" 2}}\n"
                             " {DETAIL {ANNOTATE {PIC [LY PADSLD] [WD 8] {L 100 100 300 100}}}}\n}\n";
    Write("BOARD.PDF", Pdif);
    // The second layer is sent to Mid Layer 1 in the dialog.
    Open("BOARD.PDF", [this] {
        Script->WaitFor("PDIF_LAYERS");
        Script->Do([](HWindow D) {
            EXPECT_EQ(GetDlgItemText(D, 102), "PADSLD");
            EXPECT_EQ(GetDlgItemCurSel(D, 202), 15);
            SetDlgItemCurSel(D, 202, 1);
        });
        Script->Click(IDOK);
    });
    ASSERT_NE(CurrentBoard, nullptr);
    int Tracks = 0;
    ForEachTrack([&](TTrack* T) {
        ++Tracks;
        EXPECT_EQ(T->Layer, 2);
        EXPECT_EQ(T->Width, 8 * UnitsPerMil);
    });
    EXPECT_EQ(Tracks, 1);
    TBoard* Loaded = CurrentBoard;

    // Cancel on the page: the file is not loaded and the open board stays as it was.
    Write("OTHER.PDF", Pdif);
    Open("OTHER.PDF", [this] {
        Script->WaitFor("PDIF_LAYERS");
        Script->Click(IDCANCEL);
    });
    EXPECT_EQ(CurrentBoard, Loaded);
    Tracks = 0;
    ForEachTrack([&](TTrack*) { ++Tracks; });
    EXPECT_EQ(Tracks, 1);

    // A PDIF file that ends inside its board block is refused with a message.
    Write("CUT.PDF", "{COMPONENT b {DETAIL {ANNOTATE {PIC {L 0 0 10 10}}}}");
    Boxes.clear();
    Open("CUT.PDF");
    EXPECT_EQ(CurrentBoard, Loaded);
    ASSERT_FALSE(Boxes.empty());
    EXPECT_NE(Boxes.back().find("Unrecognised PCB File Format"), std::string::npos);
    EXPECT_TRUE(Script->Done());
}

TEST_F(ForeignBoardOpenTest, ThePadsDialogEditsTheSessionMapOnOkAndLoadButNotOnCancel)
{
    for (int N = 1; N <= 30; ++N)
        SessionSettings->PadsLoaderLayers[static_cast<std::size_t>(N)] = static_cast<std::int16_t>(N);
    Script->WaitFor("PADS_LAYERS");
    Script->Do([](HWindow D) {
        EXPECT_EQ(GetDlgItemCount(D, 201), 34);
        EXPECT_EQ(GetDlgItemCurSel(D, 202), 1); // "Mid Layer 1" for PADS layer 2
        EXPECT_EQ(GetDlgItemCurSel(D, 230), 29);
        SetDlgItemCurSel(D, 202, 15);
    });
    Script->Click(IDOK);
    EXPECT_TRUE(RunPadsLayersDialog());
    EXPECT_EQ(SessionSettings->PadsLoaderLayers[2], 16);

    Script->WaitFor("PADS_LAYERS");
    Script->Do([](HWindow D) { SetDlgItemCurSel(D, 203, 0); });
    Script->Click(IDCANCEL);
    EXPECT_FALSE(RunPadsLayersDialog());
    EXPECT_EQ(SessionSettings->PadsLoaderLayers[3], 3);

    Script->WaitFor("PADS_LAYERS");
    Script->Do([](HWindow D) { SetDlgItemCurSel(D, 203, 0); });
    // "&Load" lies outside the visible part of the dialog; its command does what OK does.
    Script->Do([](HWindow D) {
        PostMessage(D, WM_COMMAND, MakeWParam(101, BN_CLICKED), static_cast<LParam>(GetDlgItem(D, 101)));
    });
    EXPECT_TRUE(RunPadsLayersDialog());
    EXPECT_EQ(SessionSettings->PadsLoaderLayers[3], 1);
    EXPECT_TRUE(Script->Done());
}

TEST_F(ForeignBoardOpenTest, PdifLayersShowTwentyAPageAndACancelledPageStops)
{
    TPdifLayerTable T;
    for (int I = 0; I < 21; ++I)
        T.Add(I == 0 ? "PADCOM" : I == 20 ? "PIN" : "X" + std::to_string(I), 0);
    // Page one: 20 rows; the first is moved to the bottom layer.
    Script->WaitFor("PDIF_LAYERS");
    Script->Do([](HWindow D) {
        EXPECT_EQ(GetDlgItemText(D, 101), "PADCOM");
        EXPECT_EQ(GetDlgItemCount(D, 201), 35);
        EXPECT_EQ(GetDlgItemCurSel(D, 201), 0);
        EXPECT_EQ(GetDlgItemString(D, 201, 34), "Hole Layer");
        SetDlgItemCurSel(D, 201, 15);
    });
    Script->Click(IDOK);
    // Page two: one row, the hole layer preselected; the other rows empty.
    Script->WaitFor("PDIF_LAYERS");
    Script->Do([](HWindow D) {
        EXPECT_EQ(GetDlgItemText(D, 101), "PIN");
        EXPECT_EQ(GetDlgItemCurSel(D, 201), 34);
        EXPECT_EQ(GetDlgItemText(D, 102), "");
        EXPECT_EQ(GetDlgItemCount(D, 202), 0);
    });
    Script->Click(IDOK);
    EXPECT_TRUE(RunPdifLayersDialogs(T));
    EXPECT_EQ(T.Entries[0].TargetLayer, 16);

    // Cancel on the first page: the import stops, what was confirmed before stays.
    Script->WaitFor("PDIF_LAYERS");
    Script->Click(IDCANCEL);
    EXPECT_FALSE(RunPdifLayersDialogs(T));
    EXPECT_EQ(T.Entries[0].TargetLayer, 16);

    // No names: one empty page.
    TPdifLayerTable Empty;
    Script->WaitFor("PDIF_LAYERS");
    Script->Click(IDOK);
    EXPECT_TRUE(RunPdifLayersDialogs(Empty));
    EXPECT_TRUE(Script->Done());
}

} // namespace
