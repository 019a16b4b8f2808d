// A board past what the readers take back is refused before saving, and the
// previous file stays as it was.
#include "files/board_file_io.h"
#include "files/file_services.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/load_support.h"
#include "tests/files/files_fixture.h"

TEST_F(FilesTest, SaveRefusesMoreComponentsThanTheReadersTake)
{
    OpenBoard();
    for (int I = 0; I < 16001; ++I)
        ASSERT_NE(AddComponent(TComponent {}), nullptr);
    WriteFile(PathOf("BIG.PCB"), "previous board");
    EXPECT_FALSE(WriteBoardInFormat(PathOf("BIG.PCB"), bsf_Binary));
    EXPECT_TRUE(AbortRequested);
    EXPECT_EQ(ReadFile(PathOf("BIG.PCB")), "previous board");
    ASSERT_EQ(Services->Messages.size(), 1u);
}

// A free pad's number travels in one data word, and a word from 0xA000 on reads as a tag: the last
// number a board file holds is 40,959.
TEST_F(FilesTest, FreePadsStayBelowTheNumbersThatReadAsTags)
{
    OpenBoard();
    TPad Template;
    Template.TopXSize = Template.TopYSize = Template.MidXSize = Template.MidYSize = Template.BottomXSize
        = Template.BottomYSize = 600'000;
    Template.Layer = 34;
    TPad* Last = nullptr;
    for (int I = 0; I < MaxFreePads; ++I) {
        Template.X = 10'000 * (I % 1000);
        Template.Y = 10'000 * (I / 1000);
        Last = AddPad(Template);
        ASSERT_NE(Last, nullptr);
    }
    const std::string Path = PathOf("PADS.PCB");
    WriteFile(Path, "previous board");
    EXPECT_FALSE(WriteBoardInFormat(Path, bsf_Binary));
    EXPECT_EQ(ReadFile(Path), "previous board");
    EXPECT_EQ(Messages(),
        std::vector<std::string> {
            "Board Too Large To Save (16000 Components, Nets, Polygons or Pins of a Net Limit)" });
    AbortRequested = false;

    // One fewer saves, and a node on the pad numbered 40,959 finds it again.
    TPad* First = nullptr;
    ForEachPad([&](TPad* P) { First = First || P == Last ? First : P; });
    UnlinkPad(First);
    FreePad(First);
    TNet* Net = AddNet();
    Net->Name = "LAST";
    TNode* Node = AddNodeToList(Net->NodeList);
    Node->Pad = Last;
    Last->Net = Net;
    ASSERT_TRUE(WriteBoardInFormat(Path, bsf_Binary));
    OpenBoard();
    bool ViewRestored = false;
    ASSERT_EQ(LoadBoardFile(Path, ViewRestored), lr_Loaded);
    int Pads = 0;
    ForEachPad([&](TPad*) { ++Pads; });
    EXPECT_EQ(Pads, MaxFreePads - 1);
    ASSERT_NE(GetBoardNetList(), nullptr);
    ASSERT_NE(GetBoardNetList()->NodeList, nullptr);
    EXPECT_NE(GetBoardNetList()->NodeList->Pad, nullptr);
}

// A name is never cut on its way into a file: the save is refused and says which setting is too long.
TEST_F(FilesTest, NamesTheFileCannotHoldRefuseTheSave)
{
    TBoard* Board = OpenBoard();
    const std::string Path = PathOf("NAMES.PCB");
    // A load hands the board new settings records, so each field is found again through the board.
    const struct {
        std::string& (*Field)(TBoard*);
        std::size_t Limit;
        const char* Name;
    } Cases[] = {
        { [](TBoard* B) -> std::string& { return B->GerberOptions->ApertureFileName; }, 80, "Aperture File" },
        { [](TBoard* B) -> std::string& { return B->RouterSetup->LogFileName; }, 80, "Router Log File" },
        { [](TBoard* B) -> std::string& { return B->RouterSetup->OutputFileName; }, 80, "Router Output File" },
        { [](TBoard* B) -> std::string& { return B->PrintPlotOptions->PrintOutput; }, 80, "Print Output File" },
        { [](TBoard* B) -> std::string& { return B->View.EcoFileName; }, 255, "ECO File" },
    };
    for (const auto& C : Cases) {
        WriteFile(Path, "previous board");
        Services->Messages.clear();
        C.Field(Board) = "/" + std::string(C.Limit, 'n');
        EXPECT_FALSE(SaveBoardFile(Path, bsf_Binary)) << C.Name;
        EXPECT_EQ(ReadFile(Path), "previous board") << C.Name;
        ASSERT_EQ(Messages().size(), 1u) << C.Name;
        EXPECT_NE(Messages()[0].find(std::string("the ") + C.Name + " name"), std::string::npos) << Messages()[0];
        EXPECT_EQ(C.Field(Board).size(), C.Limit + 1) << C.Name;
        // At the limit the name is saved and read back whole.
        C.Field(Board).pop_back();
        const std::string Kept = C.Field(Board);
        ASSERT_TRUE(SaveBoardFile(Path, bsf_Binary)) << C.Name;
        C.Field(Board).clear();
        bool ViewRestored = false;
        ASSERT_NE(LoadBoardFile(Path, ViewRestored), lr_Failed) << C.Name;
        EXPECT_EQ(C.Field(Board), Kept) << C.Name;
        C.Field(Board).clear();
    }
}
