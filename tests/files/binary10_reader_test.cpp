// The oldest binary board format, both variants, from byte images packed by the test: free and owned
// records, nets with their nodes and connections, the view block, the scaling, and files cut short.
#include "tests/files/files_fixture.h"

#include "files/binary10_board_reader.h"
#include "files/board_file_io.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/units.h"

namespace {

// Packs the records of the format: little-endian words and longs, counted texts.
struct TImage {
    // The image so far. The packers below append to it, so the order of the calls is the order of
    // the bytes in the file.
    std::string Bytes;
    // Keeps the low eight bits, which lets Word and Long pass shifted and negative values without
    // masking them first.
    void Byte(int V) { Bytes.push_back(static_cast<char>(V & 0xFF)); }
    // The low byte goes first: 2000 is 0x07D0 and becomes D0 07.
    void Word(int V)
    {
        Byte(V);
        Byte(V >> 8);
    }
    // Two words, the low one first, which gives four little-endian bytes.
    void Long(std::int32_t V)
    {
        Word(V & 0xFFFF);
        Word((V >> 16) & 0xFFFF);
    }
    // A count byte, then exactly Room bytes padded with zeros, so a record keeps its size whatever
    // the text. The count is not cut to Room, so T must fit: CONNECTOR12 has 11 characters, too
    // many for the 10 of variant 1.
    void Text(const std::string& T, std::size_t Room)
    {
        Byte(static_cast<int>(T.size()));
        for (std::size_t I = 0; I < Room; ++I)
            Byte(I < T.size() ? T[I] : 0);
    }
    // The 12 bytes that start the pad, string, track and component records after their tag.
    void Head(int Index, std::int32_t Net, int Layer)
    {
        Word(Index);
        Word(0);
        Long(Net);
        Word(Layer);
        Word(0);
    }
    // Size is written twice, for X and Y. Net is the number a net record carries, with 0 for no
    // net. Nothing in the record says whether the pad is free: that follows from its place before
    // or after the 'e' that ends a component group.
    void Pad(int Index, int X, int Y, int Size, int Hole, const std::string& Designator, std::int32_t Net = 0)
    {
        Byte('p');
        Head(Index, Net, 34);
        Word(X);
        Word(Y);
        Word(Size);
        Word(Size);
        Word(Hole);
        Word(1);
        Byte(0);
        Text(Designator, 4);
    }
    void String(const std::string& T, int X, int Y, int Height)
    {
        Byte('x');
        Head(0, 0, 17);
        for (int I = 0; I < 4; ++I)
            Word(0);
        Word(X);
        Word(Y);
        Word(Height);
        Word(1);
        Word(0);
        Byte(0);
        Text(T, 32);
    }
    void Track(int X1, int Y1, int X2, int Y2, int Width, std::int32_t Net)
    {
        Byte('t');
        Head(0, Net, 1);
        Word(X1);
        Word(Y1);
        Word(X2);
        Word(Y2);
        Word(Width);
        Long(0);
        Byte(0);
    }
    // The variants differ in the room for the pattern name, 10 or 12 characters, and every field
    // after it moves by two bytes.
    void Component(int Variant, int Index, const std::string& Pattern, int RefX, int RefY)
    {
        Byte('c');
        // Taken after the tag, so the tag is not part of the 82 or 84 bytes checked below.
        const std::size_t Start = Bytes.size();
        Head(Index, 0, 1);
        Long(0);
        Long(0);
        Text(Pattern, Variant == 1 ? 10 : 12);
        Byte(1);
        Byte(1);
        Word(RefX);
        Word(RefY);
        for (int I = 0; I < 4; ++I)
            Word(0);
        for (int I = 0; I < 6; ++I)
            Long(0);
        Byte(0);
        Long(0);
        Long(0);
        Word(0);
        Word(0);
        // Guards the packer itself: a field of the wrong width would shift all that follows and
        // look like a reader fault. For variant 1 the parts are 12 + 8 + 11 + 2 + 4 + 8 + 24 + 1 +
        // 8 + 4 = 82.
        EXPECT_EQ(Bytes.size() - Start, Variant == 1 ? 82u : 84u);
    }
};

// The same small board for either variant: a component group with two strings and two pads, then a
// free track and pad, a net with one node, and the view block. In the group the order of the
// strings gives them their role, the designator first and the comment second.
std::string Board(int Variant)
{
    TImage I;
    I.Bytes = Variant == 1 ? "PCB FILE 7\x1a" : "PCB FILE 8\x1a";
    I.Component(Variant, 1, Variant == 1 ? "DIP8" : "CONNECTOR12", 2000, 2000);
    I.String("U1", 2000, 2100, 60); // designator
    I.String("LM358", 2000, 1900, 60); // comment
    I.Pad(1, 2000, 2000, 60, 32, "1");
    I.Pad(2, 2100, 2000, 60, 32, "2");
    I.Byte('e'); // the group's end
    // Names net 1 before the net record has come, so the reader can link the two only once it
    // knows the nets.
    I.Track(1000, 2000, 2000, 2000, 10, 1);
    I.Pad(0, 1000, 2000, 60, 28, "", 1);
    // Net number 1, eight zero bytes, the name, then the track width of 12 mils and further
    // settings.
    I.Byte('n');
    I.Word(1);
    for (int K = 0; K < 8; ++K)
        I.Byte(0);
    I.Text("GND", 20);
    I.Word(12);
    I.Word(50);
    I.Byte(2);
    I.Byte(1);
    // A node of the net, which names its component and pad by their index numbers.
    I.Byte('d');
    I.Word(1);
    I.Long(1); // component 1
    I.Long(1); // its pad 1
    // The view block is 66 bytes long. Its first byte, 100, is the low byte of the origin's X,
    // which the load test checks.
    I.Byte('?');
    for (int K = 0; K < 66; ++K)
        I.Byte(K == 0 ? 100 : 0);
    I.Byte(0);
    return I.Bytes;
}

class Binary10Test : public FilesTest {
protected:
    void SetUp() override
    {
        FilesTest::SetUp();
        OpenBoard();
    }
};

TEST_F(Binary10Test, BothVariantsLoadTheirRecordsScaledToInternalUnits)
{
    for (int Variant : { 1, 2 }) {
        SCOPED_TRACE(Variant);
        // A new board for each variant, so that the second pass does not find the records of the
        // first.
        OpenBoard();
        bool ViewRestored = false;
        ASSERT_TRUE(ReadBinary10Bytes(Board(Variant), Variant, ViewRestored));
        EXPECT_TRUE(ViewRestored);
        TComponent* C = GetBoardComponentList();
        ASSERT_NE(C, nullptr);
        EXPECT_EQ(C->Pattern, Variant == 1 ? "DIP8" : "CONNECTOR12");
        EXPECT_EQ(C->RefX, MilToUnits(2000));
        ASSERT_NE(C->DesignatorString, nullptr);
        EXPECT_EQ(C->DesignatorString->Text, "U1");
        EXPECT_EQ(C->CommentString->Text, "LM358");
        int Owned = 0;
        // The component's own pads hang on its list and point back to it. The walk over the
        // board's pads further down finds just the free one.
        for (TPad* P = C->PadList; P; P = static_cast<TPad*>(P->Next)) {
            ++Owned;
            EXPECT_EQ(P->Component, C);
        }
        EXPECT_EQ(Owned, 2);
        std::vector<TPad*> Free;
        ForEachPad([&](TPad* P) { Free.push_back(P); });
        ASSERT_EQ(Free.size(), 1u);
        // 1000 mils at 10,000 units each give 10,000,000; likewise the hole of 28 mils gives
        // 280,000.
        EXPECT_EQ(Free[0]->X, 10'000'000);
        EXPECT_EQ(Free[0]->Y, 20'000'000);
        EXPECT_EQ(Free[0]->TopXSize, 600'000);
        EXPECT_EQ(Free[0]->BottomYSize, 600'000);
        EXPECT_EQ(Free[0]->HoleSize, 280'000);
        TNet* Net = GetBoardNetList();
        ASSERT_NE(Net, nullptr);
        EXPECT_EQ(Net->Name, "GND");
        EXPECT_EQ(Net->TrackWidth, MilToUnits(12));
        EXPECT_EQ(Free[0]->Net, Net);
        ASSERT_NE(Net->NodeList, nullptr);
        EXPECT_EQ(Net->NodeList->Component, C);
        ASSERT_NE(Net->NodeList->Pad, nullptr);
        // The node named pad index 1 of component 1, which is the pad with designator "1".
        EXPECT_EQ(Net->NodeList->Pad->Designator, "1");
        TTrack* Track = nullptr;
        ForEachTrack([&](TTrack* T) { Track = T; });
        ASSERT_NE(Track, nullptr);
        EXPECT_EQ(Track->Width, MilToUnits(10));
        EXPECT_EQ(Track->Net, Net);
        // A 60-mil text gets the stroke width of a 60-mil text.
        EXPECT_EQ(C->DesignatorString->LineWidth, MilToUnits(8));
        EXPECT_EQ(GetBoardOriginX(), 100); // the view block is in mils and is not scaled
        EXPECT_FALSE(IsBoardModified());
    }
}

TEST_F(Binary10Test, AFileWithoutTheViewBlockAndAFileCutShort)
{
    std::string Bytes = Board(1);
    // Cuts at the first '?' byte. This holds as long as no value packed before the view block
    // contains a 0x3F byte.
    Bytes.resize(Bytes.find('?'));
    // Starts as true, so the check shows that the reader itself clears it.
    bool ViewRestored = true;
    ASSERT_TRUE(ReadBinary10Bytes(Bytes, 1, ViewRestored));
    EXPECT_FALSE(ViewRestored);

    // Cut in the middle of the component group: what was read stays consistent, nothing crashes.
    OpenBoard();
    // 11 bytes of header, the component's tag and its 82 bytes make 94, so byte 120 falls inside
    // the designator's record, before any pad and before the group's end.
    Bytes = Board(1).substr(0, 120);
    // The result is left unchecked on purpose: the test asks that the call returns, not whether it
    // accepts the file.
    ReadBinary10Bytes(Bytes, 1, ViewRestored);
    SUCCEED();
}

// Every record went onto the board as it was read, so each list begins with the last record of its kind.
TEST_F(Binary10Test, EachListBeginsWithTheLastRecordRead)
{
    TImage I;
    I.Bytes = "PCB FILE 7\x1a";
    for (int C = 1; C <= 2; ++C) {
        I.Component(1, C, "P" + std::to_string(C), 1000 * C, 1000);
        I.String("U" + std::to_string(C), 1000 * C, 1100, 60);
        // An empty comment, which keeps the second string place of the group filled.
        I.String("", 1000 * C, 900, 60);
        I.Pad(1, 1000 * C, 1000, 60, 32, "1");
        I.Byte('e');
    }
    I.String("FIRST", 500, 500, 60);
    I.String("SECOND", 500, 800, 60);
    for (const char* Name : { "GND", "VCC" }) {
        I.Byte('n');
        // GND gets number 1 and VCC number 2.
        I.Word(Name[0] == 'G' ? 1 : 2);
        for (int K = 0; K < 8; ++K)
            I.Byte(0);
        I.Text(Name, 20);
        I.Word(12);
        I.Word(50);
        I.Byte(2);
        I.Byte(1);
        // The name is part of the loop condition, so GND gets a node on each component and VCC
        // gets none.
        for (int C = 1; C <= 2 && Name[0] == 'G'; ++C) {
            I.Byte('d');
            I.Word(C);
            I.Long(C); // component C
            I.Long(1); // its pad 1
        }
    }
    bool ViewRestored = false;
    ASSERT_TRUE(ReadBinary10Bytes(I.Bytes, 1, ViewRestored));
    ASSERT_NE(GetBoardComponentList(), nullptr);
    EXPECT_EQ(GetBoardComponentList()->Pattern, "P2");
    ASSERT_NE(GetBoardComponentList()->Next, nullptr);
    std::vector<std::string> Strings;
    ForEachString([&](TStringPrim* S) { Strings.push_back(S->Text); });
    // The strings inside the component groups do not show up here, as they belong to their
    // components.
    EXPECT_EQ(Strings, (std::vector<std::string> { "SECOND", "FIRST" }));
    TNet* Net = GetBoardNetList();
    ASSERT_NE(Net, nullptr);
    EXPECT_EQ(Net->Name, "VCC");
    Net = static_cast<TNet*>(Net->Next);
    ASSERT_NE(Net, nullptr);
    EXPECT_EQ(Net->Name, "GND");
    ASSERT_NE(Net->NodeList, nullptr);
    // The node of component 2 was read last and so comes first, as component 2 does in the
    // component list.
    EXPECT_EQ(Net->NodeList->Component, GetBoardComponentList());
    ASSERT_NE(Net->NodeList->Next, nullptr);
    EXPECT_EQ(static_cast<TNode*>(Net->NodeList->Next)->Component, GetBoardComponentList()->Next);
}

// Run by hand (--gtest_also_run_disabled_tests) to refresh the fuzz target's seeds: a variant byte, then
// the board of that variant.
TEST(FuzzSeeds, DISABLED_WriteBinary10Boards)
{
    for (int Variant = 1; Variant <= 2; ++Variant) {
        std::ofstream Out(
            std::string(KDX_SOURCE_DIR) + "/tests/files/fuzz_corpus/binary10_reader/variant_" + std::to_string(Variant),
            std::ios::binary);
        // The variant byte is 0 or 1, one less than the variant. The stream does not create
        // folders, so the corpus folder must exist already.
        Out << static_cast<char>(Variant - 1) << Board(Variant);
    }
}

TEST_F(Binary10Test, AFileOpensThroughTheBoardFileHub)
{
    InstallBinary10BoardFormat();
    WriteFile(PathOf("old.pcb"), Board(2));
    OpenBoard();
    SetBoardTitle(PathOf("old.pcb")); // as File Open names it, so any report lands beside the file
    bool ViewRestored = false;
    // A load with repairs would pass too, since just lr_Failed is ruled out. The messages are
    // printed to show why a load failed.
    EXPECT_NE(LoadBoardFile(PathOf("old.pcb"), ViewRestored), lr_Failed) << ::testing::PrintToString(Messages());
    ASSERT_NE(GetBoardComponentList(), nullptr);
    EXPECT_EQ(GetBoardComponentList()->Pattern, "CONNECTOR12");
    // The hook is shared by the whole program, so it is taken out again for the tests that follow.
    BoardFormatHooks.ReadBinary10 = nullptr;
}

} // namespace
