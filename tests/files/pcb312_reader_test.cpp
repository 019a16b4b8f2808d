// The integer-headed older format from hand-written files: vias and pads by style, surface pads, fills
// as pads, tracks and arcs, free and component texts, components owning their entity ranges.
#include "tests/files/files_fixture.h"

#include "files/board_file_io.h"
#include "files/pcb312_board_reader.h"
#include "model/containers.h"
#include "model/units.h"

namespace {

class Pcb312Test : public FilesTest {
protected:
    void SetUp() override
    {
        FilesTest::SetUp();
        OpenBoard();
    }
    static std::vector<TPad*> FreePads()
    {
        std::vector<TPad*> Out;
        ForEachPad([&](TPad* P) { Out.push_back(P); });
        return Out;
    }
};

// Entities: 1 a style-2 via; 2 a style-2 pad numbered 5; 3 a style-31 surface pad, orientation 1, on the
// top; 4 a track of kind 31; 5 a fill with a pad number (a top surface pad); 6 an arc over quadrant 1;
// 7 marked as owned but claimed by no component; 8..10 component U1: a pad, a text "ABC" over two lines.
const char* Fixture = "10\r\n"
                      "20 1000 2 1000 0 13\r\n"
                      "20 1100 2 1000 5 13\r\n"
                      "20 1200 287 1000 0 1\r\n"
                      "31 0 500 0 0 1\r\n"
                      "15 2000 2100 2000 2060 1537\r\n"
                      "11 3000 100 3000 1 1\r\n"
                      "30 0 10 0 10 129\r\n"
                      "20 4000 1 4000 1 141\r\n"
                      "50 4000 5 4100 0 145\r\n"
                      "0 16961 0 67 0 3\r\n"
                      "1\r\n"
                      "HELLO\r\n"
                      "5 500 600 7\r\n"
                      "0 0 0 0 0\r\n"
                      "1\r\n"
                      "U1\r\n"
                      "DIP8\r\n"
                      "LM358\r\n"
                      "0 0 0 0 8 3 4000 4000\r\n";

TEST_F(Pcb312Test, AHandWrittenFileLoadsEveryKindInItsStyle)
{
    ASSERT_TRUE(ReadPcb312Bytes(Fixture));
    std::vector<TVia*> Vias;
    ForEachVia([&](TVia* V) { Vias.push_back(V); });
    ASSERT_EQ(Vias.size(), 1u);
    EXPECT_EQ(Vias[0]->Diameter, MilToUnits(50));
    EXPECT_EQ(Vias[0]->HoleSize, MilToUnits(32));
    const std::vector<TPad*> Pads = FreePads();
    ASSERT_EQ(Pads.size(), 3u);
    int Through = 0, Surface = 0, FromFill = 0;
    for (TPad* P : Pads) {
        if (P->Designator == "5") {
            ++Through;
            EXPECT_EQ(P->TopXSize, MilToUnits(70));
            EXPECT_EQ(P->HoleSize, MilToUnits(32));
            EXPECT_EQ(P->Layer, MultiLayer);
        } else if (P->TopXSize == MilToUnits(500)) {
            ++Surface;
            EXPECT_EQ(P->TopYSize, MilToUnits(50));
            EXPECT_EQ(P->Layer, TopLayer);
            EXPECT_EQ(P->HoleSize, 0);
        } else {
            ++FromFill;
            EXPECT_EQ(P->Designator, "6");
            EXPECT_EQ(P->TopXSize, MilToUnits(100));
            EXPECT_EQ(P->TopYSize, MilToUnits(60));
        }
    }
    EXPECT_EQ(Through + Surface + FromFill, 3);
    int Tracks = 0;
    ForEachTrack([&](TTrack* T) {
        ++Tracks;
        EXPECT_EQ(T->Width, MilToUnits(30));
    });
    EXPECT_EQ(Tracks, 1) << "the owned track no component claims is not built";
    int Arcs = 0;
    ForEachArc([&](TArc* A) {
        ++Arcs;
        EXPECT_EQ(A->EndAngle, 90);
        EXPECT_EQ(A->Width, MilToUnits(10));
    });
    EXPECT_EQ(Arcs, 1);
    std::vector<TStringPrim*> Strings;
    ForEachString([&](TStringPrim* S) { Strings.push_back(S); });
    ASSERT_EQ(Strings.size(), 1u);
    EXPECT_EQ(Strings[0]->Text, "HELLO");
    EXPECT_EQ(Strings[0]->Height, MilToUnits(60));
    TComponent* C = GetBoardComponentList();
    ASSERT_NE(C, nullptr);
    EXPECT_EQ(C->Pattern, "DIP8");
    EXPECT_EQ(C->RefX, MilToUnits(4000));
    EXPECT_EQ(C->DesignatorString->Text, "U1");
    EXPECT_EQ(C->CommentString->Text, "LM358");
    ASSERT_NE(C->PadList, nullptr);
    EXPECT_EQ(C->PadList->Component, C);
    ASSERT_NE(C->StringList, nullptr);
    EXPECT_EQ(C->StringList->Text, "ABC");
}

TEST_F(Pcb312Test, DamagedFilesAreRefusedWithTheirMessage)
{
    for (const char* Bad : { "x\r\n", "2\r\n20 1 2 3 4 5\r\n", "1\r\n20 1 2 3 4 5\r\nz\r\n" }) {
        OpenBoard();
        EXPECT_FALSE(ReadPcb312Bytes(Bad)) << Bad;
        EXPECT_EQ(Messages().back(), "File Corruption Error");
        AbortRequested = false;
    }
}

// Run by hand (--gtest_also_run_disabled_tests) to refresh the fuzz target's seed.
TEST(FuzzSeeds, DISABLED_WritePcb312Board)
{
    std::ofstream(std::string(KDX_SOURCE_DIR) + "/tests/files/fuzz_corpus/pcb312_reader/hand_written", std::ios::binary)
        << Fixture;
}

TEST_F(Pcb312Test, AFileOpensThroughTheBoardFileHub)
{
    InstallPcb312BoardFormat();
    WriteFile(PathOf("old.pcb"), Fixture);
    OpenBoard();
    bool ViewRestored = false;
    EXPECT_NE(LoadBoardFile(PathOf("old.pcb"), ViewRestored), lr_Failed) << ::testing::PrintToString(Messages());
    ASSERT_NE(GetBoardComponentList(), nullptr);
    BoardFormatHooks.ReadPcb312 = nullptr;
}

} // namespace
