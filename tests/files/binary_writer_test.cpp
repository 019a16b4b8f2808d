// The binary writer: the layout of what it writes, and write-read-write giving the same bytes.
#include "files/binary_board_reader.h"
#include "files/binary_board_writer.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/primitive_access.h"
#include "model/status_word.h"
#include "tests/files/binary_fixtures.h"
#include "tests/files/files_fixture.h"
#include "tests/support/board_generator.h"

namespace {

// Copies R onto the heap with both list links cleared, so a test can keep reusing its stack
// template while each insert call gets a separate, unlinked record.
template <class T>
T* Clone(const T& R)
{
    T* P = new T(R);
    P->Next = P->Prev = nullptr;
    return P;
}

// Writes the current board and joins the blocks the writer hands over. The callback accepts each
// block by returning true. A failed write is recorded as a test failure, but the bytes gathered so
// far are still returned.
std::string Encode()
{
    std::string Bytes;
    const bool Ok = WriteBinaryBoard(
        [&](std::string_view Block) {
            Bytes.append(Block);
            return true;
        },
        "TEST.PCB");
    EXPECT_TRUE(Ok);
    return Bytes;
}

// Pairs bytes low byte first: 0x02 then 0xA1 gives 0xA102. An odd last byte is dropped.
std::vector<std::uint16_t> Words(const std::string& Bytes)
{
    std::vector<std::uint16_t> W;
    for (std::size_t I = 0; I + 1 < Bytes.size(); I += 2)
        W.push_back(static_cast<std::uint16_t>(
            static_cast<unsigned char>(Bytes[I]) | static_cast<unsigned char>(Bytes[I + 1]) << 8));
    return W;
}

// The string items of a stream in order (the tags and texts), found by scanning the words as the reader does.
std::vector<std::string> StringItems(const std::string& Bytes)
{
    std::vector<std::string> Items;
    const auto W = Words(Bytes);
    for (std::size_t I = 0; I < W.size();) {
        // A word with high byte 0xA2 ends the scan, so padding after it is never taken for
        // strings.
        if ((W[I] >> 8) == 0xA2)
            break;
        if ((W[I] >> 8) == 0xA1) {
            // The low byte of a string tag is its length in characters, so 0xA102 announces two.
            const std::size_t Length = W[I] & 0xFF;
            std::string Text;
            for (std::size_t K = 0; K < Length; ++K)
                Text.push_back(static_cast<char>(K % 2 ? W[I + 1 + K / 2] >> 8 : W[I + 1 + K / 2] & 0xFF));
            Items.push_back(Text);
            // Steps over the tag and its characters, rounded up to whole words. The 23-character
            // header takes 1 + 12 = 13 words.
            I += 1 + (Length + 1) / 2;
        } else {
            ++I;
        }
    }
    return Items;
}

} // namespace

TEST_F(FilesTest, AnEmptyBoardIsOneBlockOfSectionTags)
{
    OpenBoard();
    const std::string Bytes = Encode();
    ASSERT_EQ(Bytes.size(), 4096u);
    std::vector<std::string> Tags;
    // Keeps the header and strings of one or two characters; anything else is not a section tag.
    for (const std::string& S : StringItems(Bytes))
        if ((!S.empty() && S.size() <= 2) || S.rfind("PCB FILE", 0) == 0)
            Tags.push_back(S);
    const std::vector<std::string> Expected
        = { "PCB FILE 9 VERSION 2.70", "G", "X", "TH", "TV", "T+", "T-", "TN", "F", "A", "V", "P", "D", "O", "Z" };
    EXPECT_EQ(Tags, Expected);
    const auto W = Words(Bytes);
    // Header string (13 words), then ten zero counts.
    for (std::size_t I = 13; I < 33; ++I)
        EXPECT_EQ(W[I], 0) << I;
}

TEST_F(FilesTest, TracksGoToTheSectionOfTheirDirectionAndZeroLengthOnesAreDropped)
{
    OpenBoard();
    TTrack T;
    CopyTrackDefaults(&T);
    T.Layer = 1;
    T.X1 = 100;
    T.Y1 = 200;
    T.X2 = 300;
    T.Y2 = 0;
    // Runs from (100, 200) to (300, 0): X grows by 200 while Y falls by 200, which makes it a "T-"
    // diagonal.
    InsertTrack(Clone(T));
    TTrack* Dot = Clone(T);
    Dot->X2 = Dot->X1;
    Dot->Y2 = Dot->Y1;
    Dot->Component = nullptr;
    // The board refuses a free dot; a component may still own one.
    TComponent* C = AddComponent(TComponent {});
    InsertComponentTrack(Dot, C);
    const auto W = Words(Encode());
    const auto Items = StringItems(Encode());
    // Tracks counted: one (the dot is not).
    EXPECT_EQ(W[15], 0);
    // Words 15 and 16 hold the second count, high word first, so a count of one reads as 0 then 1.
    EXPECT_EQ(W[16], 1);
    // "T-" is followed by X1, Y1 and D = 200.
    std::size_t Minus = 0;
    // Leaves Minus on the word after the tag. A match gives at least 2, so 0 can stand for not
    // found.
    for (std::size_t I = 0; I + 1 < W.size(); ++I)
        if (W[I] == 0xA102 && W[I + 1] == ('T' | '-' << 8))
            Minus = I + 2;
    ASSERT_NE(Minus, 0u);
    // Steps over the attributes between the tag and the first track. Each is a tag word and one
    // value word, except the width, whose value takes two.
    while ((W[Minus] >> 8) == 0xA3)
        Minus += (W[Minus] & 0xFF) == ba_TrackWidth ? 3 : 2;
    // Coordinates are two words, high word first, so the small values here sit at the odd offsets
    // 1, 3 and 5.
    EXPECT_EQ(W[Minus + 1], 100);
    EXPECT_EQ(W[Minus + 3], 200);
    EXPECT_EQ(W[Minus + 5], 200);
}

TEST_F(FilesTest, SharedValuesAreWrittenOnceAsAttributes)
{
    OpenBoard();
    TNet* N = AddNet();
    N->Name = "A";
    // Both tracks are horizontal at Y = 7, from 1000 to 1500 and from 2000 to 2500. They share a
    // section and differ only in X, so layer, width and net need stating once.
    for (int I = 0; I < 2; ++I) {
        TTrack T;
        CopyTrackDefaults(&T);
        T.Layer = 1;
        T.Width = 120'000;
        T.Net = N;
        T.X1 = 1000 * (I + 1);
        T.X2 = T.X1 + 500;
        T.Y1 = T.Y2 = 7;
        InsertTrack(Clone(T));
    }
    int LayerItems = 0, WidthItems = 0, NetItems = 0;
    // Counts whole words equal to each attribute tag. The coordinates and the width of 120,000
    // (0x0001, 0xD4C0) contain no such word, so only real attributes are counted.
    for (std::uint16_t W : Words(Encode())) {
        LayerItems += W == 0xA300 + ba_Layer;
        WidthItems += W == 0xA300 + ba_TrackWidth;
        NetItems += W == 0xA300 + ba_Net;
    }
    EXPECT_EQ(LayerItems, 1);
    EXPECT_EQ(WidthItems, 1);
    EXPECT_EQ(NetItems, 1);
}

TEST_F(FilesTest, LockedPrimitivesStayLockedThroughASave)
{
    OpenBoard();
    TVia V;
    CopyViaDefaults(&V);
    V.Unlocked = 0;
    V.X = 5;
    InsertVia(Clone(V));
    const std::string Bytes = Encode();
    // Opens a fresh board before reading, so the via found below can only have come from the
    // bytes.
    OpenBoard();
    bool ViewRestored = false;
    ASSERT_TRUE(ReadBinaryBoardBytes(Bytes, bv_270, "T.PCB", ViewRestored));
    int Vias = 0;
    ForEachVia([&](TVia* R) {
        ++Vias;
        EXPECT_EQ(R->Unlocked, 0);
    });
    // Without this count the check inside the callback would pass unnoticed if no via had been
    // read.
    EXPECT_EQ(Vias, 1);
}

TEST_F(FilesTest, ReferencesAfterAConnectionWithoutItsNodeStillNameTheirConnection)
{
    OpenBoard();
    TNet* N = AddNet();
    TPad P;
    CopyPadDefaults(&P);
    P.Layer = 1;
    TPad* Pads[3];
    TNode* Nodes[3];
    for (int I = 0; I < 3; ++I) {
        P.X = 1000 * I;
        P.Designator = std::to_string(I);
        Pads[I] = AddPad(P);
        Pads[I]->Net = N;
        Nodes[I] = NewNode();
        Nodes[I]->Pad = Pads[I];
        // Each node is pushed at the head, so the list ends up in the order 2, 1, 0.
        Nodes[I]->Next = N->NodeList;
        N->NodeList = Nodes[I];
    }
    TConnection* Broken = NewConnection();
    // Only the first end is set. This connection is left out of the file, as the count of one
    // after reading shows.
    Broken->Node1 = Nodes[0];
    TConnection* Good = NewConnection();
    Good->Node1 = Nodes[1];
    Good->Node2 = Nodes[2];
    N->ConnectionList = Broken;
    Broken->Next = Good;
    TTrack T;
    CopyTrackDefaults(&T);
    T.Layer = 1;
    T.X2 = 1000;
    T.Net = N;
    // Good is second in the list in memory but first among the connections written. A reference
    // numbered by list position would point past the only one in the file.
    T.RouteConnection = Good;
    InsertTrack(Clone(T));
    const std::string Bytes = Encode();

    OpenBoard();
    bool ViewRestored = false;
    ASSERT_TRUE(ReadBinaryBoardBytes(Bytes, bv_270, "T.PCB", ViewRestored));
    TNet* Read = GetBoardNetList();
    ASSERT_NE(Read, nullptr);
    ASSERT_EQ(CountList(Read->ConnectionList), 1);
    int Tracks = 0;
    ForEachTrack([&](TTrack* R) {
        ++Tracks;
        EXPECT_EQ(R->RouteConnection, Read->ConnectionList);
    });
    EXPECT_EQ(Tracks, 1);
}

TEST_F(FilesTest, AValueThatLooksLikeATagWarnsOnceAndReadsBack)
{
    OpenBoard();
    TTrack T;
    CopyTrackDefaults(&T);
    T.Layer = 1;
    // As 32 bits this is 0xA0A1F000, whose high word 0xA0A1 is what looks like a tag.
    T.X1 = -1'600'000'000;
    T.X2 = T.X1 + 10;
    InsertTrack(Clone(T));
    T.Y1 = T.Y2 = 5;
    InsertTrack(Clone(T));
    const std::string Bytes = Encode();
    // Both tracks carry such a value, yet one message is expected for the whole save.
    EXPECT_EQ(Messages(),
        std::vector<std::string> { "Data Integrity Error. Binary File May not Reload Later. Save as TEXT" });
    OpenBoard();
    bool ViewRestored = false;
    ASSERT_TRUE(ReadBinaryBoardBytes(Bytes, bv_270, "T.PCB", ViewRestored));
    int Found = 0;
    ForEachTrack([&](TTrack* R) { Found += R->X1 == -1'600'000'000; });
    EXPECT_EQ(Found, 2);
}

class BinaryRoundTrip : public FilesTest, public ::testing::WithParamInterface<std::uint32_t> { };

// Comparing bytes covers the fields that a comparison of record counts would miss. The view must
// be restored and no message raised along the way.
TEST_P(BinaryRoundTrip, WriteReadWriteGivesTheSameBytes)
{
    OpenBoard();
    TBoardShape Shape;
    GenerateBoard(GetParam(), Shape);
    const std::string First = Encode();
    OpenBoard();
    bool ViewRestored = false;
    ASSERT_TRUE(ReadBinaryBoardBytes(First, bv_270, "R.PCB", ViewRestored)) << ::testing::PrintToString(Messages());
    EXPECT_TRUE(ViewRestored);
    const std::string Second = Encode();
    ASSERT_EQ(First.size(), Second.size());
    // Compared as a bool so that a failure does not print two binary strings; the size check above
    // has already stopped on a difference in length.
    EXPECT_TRUE(First == Second);
    EXPECT_TRUE(Messages().empty()) << ::testing::PrintToString(Messages());
}

INSTANTIATE_TEST_SUITE_P(Seeds, BinaryRoundTrip, ::testing::Values(1u, 2u, 3u, 42u, 1234u));

TEST_F(FilesTest, EveryOlderVersionSavesAsTheSameBoardOnceRead)
{
    // Reading a version then saving it in 2.70 and reading that back changes nothing further.
    for (int V = 0; V < BinaryVersionCount; ++V) {
        OpenBoard();
        bool ViewRestored = false;
        ASSERT_TRUE(ReadBinaryBoardBytes(OneOfEachBoard(V).Bytes(), V, "ONE.PCB", ViewRestored)) << V;
        // The comparison starts from this save, not from the fixture's bytes, because reading an
        // older version may fill in what that version lacks. From here on both sides are 2.70.
        const std::string First = Encode();
        OpenBoard();
        ASSERT_TRUE(ReadBinaryBoardBytes(First, bv_270, "ONE.PCB", ViewRestored)) << V;
        EXPECT_TRUE(First == Encode()) << V;
    }
}
