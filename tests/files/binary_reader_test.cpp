// The binary reader on the "one of each" board in all nine versions and on damaged streams.
#include "files/binary_board_reader.h"
#include "files/board_file_format.h"
#include "files/file_services.h"
#include "files/load_validation.h"
#include "model/containers.h"
#include "model/primitive_access.h"
#include "model/status_word.h"
#include "tests/files/binary_fixtures.h"
#include "tests/files/files_fixture.h"
#include "tests/support/pipe_watch.h"

#include <algorithm>
#include <random>

namespace {

// Turns one of the board's walk functions into a list that can be counted and indexed. The
// pointers still belong to the board and are good only while it keeps the records.
template <class T>
std::vector<T*> Collect(void (*Walk)(TFunctionRef<void(T*)>))
{
    std::vector<T*> All;
    Walk([&](T* R) { All.push_back(R); });
    return All;
}

} // namespace

// The parameter is the version index, 0 for 1.10 up to 8 for 2.70, and is used directly as a bv_
// value.
class BinaryReaderVersions : public FilesTest, public ::testing::WithParamInterface<int> { };

TEST_P(BinaryReaderVersions, OneOfEachBoardLoadsItsRecords)
{
    const int V = GetParam();
    OpenBoard();
    bool ViewRestored = false;
    // The bytes come from memory, so the path is no real file. It matters for the ECO file name
    // that is derived from it below.
    ASSERT_TRUE(ReadBinaryBoardBytes(OneOfEachBoard(V).Bytes(), V, "/boards/ONE.PCB", ViewRestored))
        << ::testing::PrintToString(Messages());
    EXPECT_TRUE(ViewRestored);
    EXPECT_TRUE(Messages().empty()) << ::testing::PrintToString(Messages());
    const TCoord Mil = 10'000;

    auto Components = Collect<TComponent>(ForEachComponent);
    ASSERT_EQ(Components.size(), 1u);
    TComponent* C = Components[0];
    EXPECT_EQ(C->Pattern, "DIP2");
    EXPECT_EQ(C->RefX, 1000 * Mil);
    EXPECT_EQ(C->Layer, TopLayer);
    ASSERT_NE(C->DesignatorString, nullptr);
    EXPECT_EQ(C->DesignatorString->Text, "U1");
    EXPECT_EQ(C->CommentString->Text, "LM358");
    // Fields that a version does not store must come back as fixed defaults, here 0. The
    // conditional checks below follow the same pattern.
    EXPECT_EQ(C->Rotation, V >= bv_270 ? 90.0 : 0.0);
    ASSERT_NE(C->PadList, nullptr);
    EXPECT_EQ(C->PadList->Component, C);
    EXPECT_EQ(C->PadList->HoleSize, 28 * Mil);
    EXPECT_EQ(C->PadList->TopXSize, 60 * Mil);
    ASSERT_NE(C->TrackList, nullptr);
    EXPECT_EQ(C->TrackList->X2, 1200 * Mil);

    auto Polygons = Collect<TPolygon>(ForEachPolygon);
    ASSERT_EQ(Polygons.size(), 1u);
    // VertexCount holds the index of the last vertex, so four vertices give 3.
    EXPECT_EQ(Polygons[0]->VertexCount, 3);
    EXPECT_EQ(Polygons[0]->Vertices[3].Y, 2100 * Mil);
    // Without their words in the file, UseFills is off and PourOverSameNet is on.
    EXPECT_EQ(Polygons[0]->UseFills, V >= bv_220 ? 1 : 0);
    EXPECT_EQ(Polygons[0]->PourOverSameNet, V >= bv_260 ? 0 : 1);
    EXPECT_EQ(Polygons[0]->VertexArcs[1] != nullptr, V >= bv_220);

    auto Strings = Collect<TStringPrim>(ForEachString);
    ASSERT_EQ(Strings.size(), 1u);
    // The fixture wrote blanks around this text and a control character after it.
    EXPECT_EQ(Strings[0]->Text, "HELLO");
    EXPECT_EQ(Strings[0]->Font, 2);
    // Before 2.70 the line width is not in the file, yet the same 8 mils must result for this
    // 80-mil text.
    EXPECT_EQ(Strings[0]->LineWidth, 8 * Mil);

    auto Tracks = Collect<TTrack>(ForEachTrack);
    // The five forms of free track; the component's own track is not among them.
    ASSERT_EQ(Tracks.size(), 5u);
    auto Horizontal = std::find_if(Tracks.begin(), Tracks.end(), [](TTrack* T) { return T->Y1 == T->Y2; });
    ASSERT_NE(Horizontal, Tracks.end());
    // Stored as 300 and then 100, so this also checks that the ends were put in order.
    EXPECT_EQ((*Horizontal)->X1, 100 * Mil);
    EXPECT_EQ((*Horizontal)->X2, 300 * Mil);
    EXPECT_EQ((*Horizontal)->Width, 12 * Mil);
    // The horizontal track starts at (100,200) too, so the last condition is needed to tell the
    // two apart.
    auto Falling = std::find_if(Tracks.begin(), Tracks.end(),
        [&](TTrack* T) { return T->Y1 == 200 * Mil && T->X1 == 100 * Mil && T->Y2 != T->Y1; });
    ASSERT_NE(Falling, Tracks.end());
    // 100 + 200 gives X 300 and 200 - 200 gives Y 0.
    EXPECT_EQ((*Falling)->X2, 300 * Mil);
    EXPECT_EQ((*Falling)->Y2, 0);
    EXPECT_EQ(std::count_if(Tracks.begin(), Tracks.end(), [](TTrack* T) { return T->Unlocked == 0; }), 1);

    auto Fills = Collect<TFill>(ForEachFill);
    ASSERT_EQ(Fills.size(), 1u);
    // The fixture stores X as 10 and then 5; the smaller one must end up in X1.
    EXPECT_EQ(Fills[0]->X1, 5 * Mil);
    EXPECT_EQ(Fills[0]->X2, 10 * Mil);
    auto Arcs = Collect<TArc>(ForEachArc);
    ASSERT_EQ(Arcs.size(), 1u);
    // Stored as 90 to 90, which means a full circle.
    EXPECT_EQ(Arcs[0]->StartAngle, 0.0);
    EXPECT_EQ(Arcs[0]->EndAngle, 360.0);
    auto Vias = Collect<TVia>(ForEachVia);
    ASSERT_EQ(Vias.size(), 1u);
    EXPECT_EQ(Vias[0]->X, 1'000'000);
    EXPECT_EQ(Vias[0]->Y, 2'000'000);
    // 5 mils here and 20 mils for the plane clearance are the defaults before 2.70.
    EXPECT_EQ(Vias[0]->SolderMaskExpansion, (V >= bv_270 ? 3 : 5) * Mil);
    EXPECT_EQ(Vias[0]->PlaneClearance, (V >= bv_270 ? 15 : 20) * Mil);
    EXPECT_EQ(Vias[0]->PlacedMark, 1);
    auto Pads = Collect<TPad>(ForEachPad);
    ASSERT_EQ(Pads.size(), 1u);
    EXPECT_EQ(Pads[0]->TopShape, ShapeRectangle);
    EXPECT_EQ(Pads[0]->Rotation, V >= bv_270 ? 45.0 : 0.0);
    EXPECT_EQ(Pads[0]->ReliefEntries, V >= bv_270 ? 2 : 4);
    EXPECT_EQ(Pads[0]->SolderMaskExpansion, (V >= bv_270 ? 4 : 5) * Mil);

    auto Nets = Collect<TNet>(ForEachNet);
    ASSERT_EQ(Nets.size(), 1u);
    TNet* N = Nets[0];
    EXPECT_EQ(N->Name, "GND");
    EXPECT_EQ(N->TrackWidth, 12 * Mil);
    // Three nodes are stored. The third names a pad that does not exist and is dropped, and the
    // connection that used it goes with it.
    EXPECT_EQ(CountList(N->NodeList), 2);
    ASSERT_EQ(CountList(N->ConnectionList), 1);
    EXPECT_EQ(N->ConnectionList->Node1->Pad, C->PadList);
    EXPECT_EQ(N->ConnectionList->Node2->Pad, Pads[0]);
    // Expected in all versions, although the two words that name these nodes are written only from
    // 2.10 on.
    EXPECT_EQ(N->SourceNode, N->ConnectionList->Node2);
    EXPECT_EQ(N->TerminalNode, N->ConnectionList->Node1);
    EXPECT_EQ(N->Class, V >= bv_240 ? 3 : 0);
    EXPECT_EQ((*Horizontal)->Net, N);
    // The track holds connection number 1 within its net, which has to become a pointer after the
    // net is read.
    EXPECT_EQ((*Horizontal)->RouteConnection, N->ConnectionList);
    EXPECT_EQ(C->PadList->Net, N);
    EXPECT_EQ(Polygons[0]->Net, N);

    const TBoardViewState& View = CurrentBoard->View;
    EXPECT_EQ(View.OriginX, 10 * Mil);
    EXPECT_EQ(View.ViewCenterY, 1000 * Mil);
    // In 1.10 the file holds 100 mils for this grid, so it must be scaled by 10,000.
    EXPECT_EQ(View.VisibleGrid2, 1'000'000.0);
    EXPECT_EQ(View.SnapGrid, 100'000.0);
    EXPECT_EQ(View.CurrentLayer, 16);
    // Layers count from 1 here, and 42 is the last flag in the file.
    EXPECT_FALSE(View.Visible[5]);
    EXPECT_TRUE(View.Visible[42]);
    EXPECT_EQ(View.EcoLogging, V >= bv_240 ? 0 : 1);
    // Before 2.40 the name is made from the board's path with the extension ECO.
    EXPECT_EQ(View.EcoFileName, V >= bv_240 ? "LOG.ECO" : "/boards/ONE.ECO");
    // Loading fills the board but must not mark it as changed.
    EXPECT_FALSE(CurrentBoard->Modified);
}

// Range leaves out its upper end, so this runs the indexes 0 to 8.
INSTANTIATE_TEST_SUITE_P(AllVersions, BinaryReaderVersions, ::testing::Range(0, BinaryVersionCount));

TEST_F(FilesTest, AFileWithoutViewBlockLeavesTheViewToTheCaller)
{
    OpenBoard();
    TFixtureEdits E;
    E.WithView = false;
    // Starts as true, so the reader has to clear it for the test to pass.
    bool ViewRestored = true;
    ASSERT_TRUE(ReadBinaryBoardBytes(OneOfEachBoard(bv_220, E).Bytes(), bv_220, "X.PCB", ViewRestored));
    EXPECT_FALSE(ViewRestored);
}

TEST_F(FilesTest, TrackLayersAboveOneHundredTwentySevenWrapAround)
{
    OpenBoard();
    TFixtureEdits E;
    E.BeforeFreeTracks
        = [](TWordStream& S) { S.Str("TV").AttrWord(ba_Layer, 129).Long(1).Long(2).Long(3).Word(0).Word(0); };
    bool ViewRestored = false;
    ASSERT_TRUE(ReadBinaryBoardBytes(OneOfEachBoard(bv_270, E).Bytes(), bv_270, "X.PCB", ViewRestored));
    bool Found = false;
    ForEachTrack([&](TTrack* T) { Found = Found || (T->X1 == 1 && T->Layer == 1); });
    EXPECT_TRUE(Found);
}

TEST_F(FilesTest, AFillerHighByteInsideABlockIsRecoveredAsData)
{
    OpenBoard();
    TFixtureEdits E;
    // A vertical track whose X is 0xA0A1xxxx: its high word looks like a filler.
    E.BeforeFreeTracks = [](TWordStream& S) { S.Str("TV").Raw(0xA0A1).Raw(0x0001).Long(2).Long(3).Word(0).Word(0); };
    bool ViewRestored = false;
    ASSERT_TRUE(ReadBinaryBoardBytes(OneOfEachBoard(bv_270, E).Bytes(), bv_270, "X.PCB", ViewRestored));
    // The load succeeds but warns, and just once.
    EXPECT_EQ(Messages(),
        std::vector<std::string> {
            "Data Integrity Error. Attempting to Recover. If Successful, Save as TEXT and Reload" });
    bool Found = false;
    // The value is above the largest signed 32-bit number, so the cast gives the negative
    // coordinate that the reader stores.
    ForEachTrack([&](TTrack* T) { Found = Found || T->X1 == static_cast<TCoord>(0xA0A10001u); });
    EXPECT_TRUE(Found);
}

struct DamageCase {
    const char* Name;
    // A function, so the stream is built when its test runs. It is null in the cases that set
    // MakeFile.
    std::function<std::string()> Bytes;
    const char* Message;
    // Set for what is wrong with the file rather than its bytes: it makes the file, which is read by name.
    std::function<void(const std::string& Path)> MakeFile = nullptr;
};

class BinaryReaderDamage : public FilesTest, public ::testing::WithParamInterface<DamageCase> { };

TEST_P(BinaryReaderDamage, DamagedStreamsGiveTheirMessageAndChangeNothing)
{
    TBoard* Board = OpenBoard();
    // Starts as true to show that a failed read clears it.
    bool ViewRestored = true;
    if (GetParam().MakeFile) {
        const std::string Path = PathOf("X.PCB");
        GetParam().MakeFile(Path);
        // Opening a named pipe for reading can block for ever when nobody writes to it. The watch
        // shows whether the reader got that far, where the right answer is to refuse the path
        // first.
        TPipeWatch Watch(Path);
        EXPECT_FALSE(ReadBinaryBoard(Path, bv_270, ViewRestored));
        EXPECT_FALSE(Watch.Stop()) << "the read waited on a pipe";
    } else {
        EXPECT_FALSE(ReadBinaryBoardBytes(GetParam().Bytes(), bv_270, "X.PCB", ViewRestored));
    }
    EXPECT_TRUE(AbortRequested);
    EXPECT_FALSE(ViewRestored);
    const std::string Expected
        = GetParam().Message == std::string("Read Error") ? IOErrorText(io_ReadError) : GetParam().Message;
    EXPECT_EQ(Messages(), std::vector<std::string> { Expected });
    // Much of the stream is sound in several cases, so its records are read before the damage is
    // met. None of them may reach the board: a read puts in everything or nothing.
    EXPECT_EQ(Board->ComponentList, nullptr);
    EXPECT_EQ(Board->NetList, nullptr);
    // These kinds are kept in one list per layer, and each list must still be empty.
    for (int L = 1; L <= LastLayer; ++L) {
        EXPECT_EQ(GetBoardPadList(L), nullptr);
        EXPECT_EQ(GetBoardFillList(L), nullptr);
        EXPECT_EQ(GetBoardStringList(L), nullptr);
        EXPECT_EQ(GetBoardPolygonList(L), nullptr);
    }
    EXPECT_TRUE(Collect<TTrack>(ForEachTrack).empty());
    EXPECT_TRUE(Collect<TVia>(ForEachVia).empty());
}

namespace {

const char* const Corruption = "File Corruption Error";

// Uses 2.70, the version the test passes to the reader.
std::string Damaged(std::function<void(TFixtureEdits&)> Edit)
{
    TFixtureEdits E;
    Edit(E);
    return OneOfEachBoard(bv_270, E).Bytes();
}

const DamageCase DamageCases[] = {
    { "UnknownAttributeInARecord",
        [] {
            // An unknown attribute inside a record is damage, whereas an unknown tag between
            // records is passed over, as UnknownTagsArePassedOver shows.
            return Damaged([](TFixtureEdits& E) { E.InFreePads = [](TWordStream& S) { S.AttrWord(ba_Unused, 1); }; });
        },
        Corruption },
    { "WrongItemKind",
        [] {
            return Damaged([](TFixtureEdits& E) {
                // A text stands where the track's second coordinate belongs.
                E.BeforeFreeTracks = [](TWordStream& S) { S.Str("TV").Long(1).Str("oops").Long(3).Word(0).Word(0); };
            });
        },
        Corruption },
    { "NotARealWhereARealBelongs",
        [] {
            return Damaged([](TFixtureEdits& E) {
                E.BeforeFreeTracks
                    = [](TWordStream& S) { S.Str("A").Long(1).Long(2).Long(3).Str("ninety").Real(1).Long(4).Word(0); };
            });
        },
        Corruption },
    { "DataWordWhereATagBelongs",
        [] { return Damaged([](TFixtureEdits& E) { E.BeforeEnd = [](TWordStream& S) { S.Word(5); }; }); }, Corruption },
    { "PolygonWithTooManyVertices", [] { return Damaged([](TFixtureEdits& E) { E.PolygonLastVertex = 501; }); },
        Corruption },
    { "EndWordInsideARecord",
        [] {
            TWordStream S(bv_270);
            S.Str(BinaryVersionHeader(bv_270));
            for (int I = 0; I < 10; ++I)
                S.Long(0);
            // The end word comes after two of the fill's four coordinates. The bytes are intact,
            // so this counts as corruption and not as a read error.
            S.Str("F").AttrWord(ba_Layer, 1).Long(1).Long(2).End();
            return S.Bytes();
        },
        Corruption },
    { "TruncatedLastBlock",
        [] {
            std::string B = OneOfEachBoard(bv_270).Bytes();
            // The stream loses its last 100 bytes and with them the end word, so the reader runs
            // out of file.
            B.resize(B.size() - 100);
            return B;
        },
        "Read Error" },
    { "NoEndWord",
        [] {
            TWordStream S(bv_270);
            S.Str(BinaryVersionHeader(bv_270));
            for (int I = 0; I < 10; ++I)
                S.Long(0);
            // One whole tag and no end word: the reader must look for more and meet the end of the
            // data.
            S.Str("G");
            return S.Bytes();
        },
        "Read Error" },
    { "EmptyFile", [] { return std::string(); }, "Read Error" },
    { "ANamedPipe", nullptr, "Invalid File Access", [](const std::string& Path) { ASSERT_TRUE(MakeNamedPipe(Path)); } },
    // Refused before it is read: the whole of it would be held in memory first.
    { "LargerThanAnyBoard", nullptr, "Read Error",
        [](const std::string& Path) { WriteSparseFile(Path, OneOfEachBoard(bv_270).Bytes(), MaxBoardFileBytes + 1); } },
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Damage, BinaryReaderDamage, ::testing::ValuesIn(DamageCases),
    [](const ::testing::TestParamInfo<DamageCase>& Info) { return std::string(Info.param.Name); });

TEST_F(FilesTest, UnknownTagsArePassedOver)
{
    OpenBoard();
    TFixtureEdits E;
    E.BeforeEnd = [](TWordStream& S) { S.Str("QQ").Str("ZZZ"); };
    bool ViewRestored = false;
    EXPECT_TRUE(ReadBinaryBoardBytes(OneOfEachBoard(bv_270, E).Bytes(), bv_270, "X.PCB", ViewRestored));
    EXPECT_TRUE(Messages().empty());
}

// Run by hand (--gtest_also_run_disabled_tests) to refresh the fuzz target's seeds: a version byte, then
// the "one of each" board of that version.
TEST(FuzzSeeds, DISABLED_WriteOneOfEachBoards)
{
    for (int V = 0; V < BinaryVersionCount; ++V) {
        std::ofstream Out(
            std::string(KDX_SOURCE_DIR) + "/tests/files/fuzz_corpus/binary_reader/one_of_each_" + std::to_string(V),
            std::ios::binary);
        // One byte with the version index, then the stream as the reader takes it.
        Out << static_cast<char>(V) << OneOfEachBoard(V).Bytes();
    }
}

TEST_F(FilesTest, MutatedStreamsNeverCrashAndFailCleanly)
{
    // A fixed seed gives the same damage on each run, so a failing round can be repeated.
    std::mt19937 Random(7);
    for (int Round = 0; Round < 300; ++Round) {
        // 300 rounds over nine versions give each version 33 or 34 streams.
        const int V = Round % BinaryVersionCount;
        std::string Bytes = OneOfEachBoard(V).Bytes();
        // Between one and eight bytes are overwritten; two of them may hit the same place.
        const int Flips = 1 + Round % 8;
        for (int F = 0; F < Flips; ++F)
            Bytes[Random() % Bytes.size()] = static_cast<char>(Random());
        TBoard* Board = OpenBoard();
        // A failed read sets this flag, so it is cleared before the next round.
        AbortRequested = false;
        bool ViewRestored = false;
        // A damaged stream may still load, when the change hits plain data for example. Just a
        // failed read has something to prove: that it left the board empty.
        if (!ReadBinaryBoardBytes(Bytes, V, "M.PCB", ViewRestored)) {
            EXPECT_EQ(Board->ComponentList, nullptr) << Round;
            EXPECT_EQ(Board->NetList, nullptr) << Round;
        }
    }
    // Leaves the flag clear for whatever runs after this test.
    AbortRequested = false;
}

TEST_F(FilesTest, NetCodesOutOfRangeTakeTheirDefaults)
{
    OpenBoard();
    TFixtureEdits E;
    E.BeforeEnd = [](TWordStream& S) {
        // 9 and 7 are out of range and must come back as nt_Shortest and 2. The node and
        // connection lists are empty, which is allowed.
        S.Str("N").Str("ODD").Long(0).Long(0).Word(9).Word(7).Str("(").Str(")").Str("{").Str("}");
        // The closing 5 is out of range as well and gives a PlaneConnection of 0.
        S.Word(0).Word(0).Word(0).Word(34).Long(0).Word(5);
    };
    bool ViewRestored = false;
    ASSERT_TRUE(ReadBinaryBoardBytes(OneOfEachBoard(bv_270, E).Bytes(), bv_270, "X.PCB", ViewRestored));
    TNet* Odd = nullptr;
    ForEachNet([&](TNet* N) {
        if (N->Name == "ODD")
            Odd = N;
    });
    ASSERT_NE(Odd, nullptr);
    EXPECT_EQ(Odd->Topology, nt_Shortest);
    EXPECT_EQ(Odd->Priority, 2);
    EXPECT_EQ(Odd->PlaneConnection, 0);
}

namespace {

struct RepairCase {
    const char* Name;
    int Version;
    // Puts the value that is out of range into the "one of each" board.
    std::function<void(TFixtureEdits&)> Edit;
    std::function<bool()> Repaired; // the repaired record is on the board
};

// The walk cannot be stopped early, but once a track has passed the test the others are no longer
// tried.
bool AnyTrack(std::function<bool(TTrack*)> Test)
{
    bool Found = false;
    ForEachTrack([&](TTrack* T) { Found = Found || Test(T); });
    return Found;
}

// A value out of its range is repaired before the record enters the board, not taken for damage.
const RepairCase RepairCases[] = {
    { "TrackLayerOutOfRange", bv_270,
        [](TFixtureEdits& E) {
            E.BeforeFreeTracks = [](TWordStream& S) {
                // Layer 40 becomes 32. The attribute stays in force after the record, so it is set
                // back to 1 to keep the tracks that follow out of the report.
                S.Str("TV").AttrWord(ba_Layer, 40).Long(1).Long(2).Long(3).Word(0).Word(0).AttrWord(ba_Layer, 1);
            };
        },
        [] { return AnyTrack([](TTrack* T) { return T->Layer == 32 && T->X1 == 1; }); } },
    { "TrackLayerOutOfRangeInOneTen", bv_110,
        [](TFixtureEdits& E) {
            E.BeforeFreeTracks = [](TWordStream& S) {
                // In 1.10 coordinates are single words in mils and the track has no extra closing
                // word. X is 1 mil, so the repaired track is looked up at 10,000.
                S.Str("TV").AttrWord(ba_Layer, 40).Word(1).Word(2).Word(3).Word(0).AttrWord(ba_Layer, 1);
            };
        },
        [] { return AnyTrack([](TTrack* T) { return T->Layer == 32 && T->X1 == 10'000; }); } },
    { "NegativeTrackWidth", bv_270,
        [](TFixtureEdits& E) {
            E.BeforeFreeTracks = [](TWordStream& S) {
                // The negative width becomes 10 internal units, and the next line puts back a
                // valid width.
                S.Str("TV").AttrLong(ba_TrackWidth, -50'000).Long(1).Long(2).Long(3).Word(0).Word(0);
                S.AttrLong(ba_TrackWidth, 100'000);
            };
        },
        [] { return AnyTrack([](TTrack* T) { return T->Width == 10 && T->X1 == 1; }); } },
    { "NegativeViaDiameterAndHole", bv_270,
        [](TFixtureEdits& E) {
            E.BeforeFreeTracks = [](TWordStream& S) {
                // The diameter of -10 becomes 20 and the hole of -20 becomes 0. The fixture's own
                // via sets both again, so nothing has to be put back.
                S.Str("V").AttrLong(ba_ViaDiameter, -10).AttrLong(ba_ViaHole, -20).AttrWord(ba_ViaLayerPair, 0);
                S.Long(7).Long(8).Long(0).Long(0).Word(0);
            };
        },
        [] {
            bool Found = false;
            ForEachVia([&](TVia* V) { Found = Found || (V->X == 7 && V->Diameter == 20 && V->HoleSize == 0); });
            return Found;
        } },
    { "NegativePadHole", bv_270,
        [](TFixtureEdits& E) { E.InFreePads = [](TWordStream& S) { S.AttrLong(ba_PadHole, -30); }; },
        [] {
            bool Found = false;
            // The designator "2" picks out the free pad; the component's pad is "1".
            ForEachPad([&](TPad* P) { Found = Found || (P->Designator == "2" && P->HoleSize == 0); });
            return Found;
        } },
    { "NegativeStringHeight", bv_270,
        [](TFixtureEdits& E) {
            E.BeforeFreeTracks = [](TWordStream& S) {
                S.Str("X").AttrLong(ba_StringHeight, -600'000);
                PutStringBody(S, 300, 300, "LOW");
            };
        },
        [] {
            bool Found = false;
            // The height of -600,000 becomes 100, the smallest size left after the repair here.
            ForEachString([&](TStringPrim* Str) { Found = Found || (Str->Text == "LOW" && Str->Height == 100); });
            return Found;
        } },
    { "FillLayerZero", bv_270, [](TFixtureEdits& E) { E.FillLayer = 0; },
        [] {
            bool Found = false;
            // Zero is below the first layer and also becomes 32.
            ForEachFill([&](TFill* F) { Found = Found || F->Layer == 32; });
            return Found;
        } },
    { "PadShapeOutOfRange", bv_270, [](TFixtureEdits& E) { E.FreePadShape = 9; },
        [] {
            bool Found = false;
            ForEachPad([&](TPad* P) { Found = Found || (P->TopShape == ShapeRound && P->Designator == "2"); });
            return Found;
        } },
    { "PadShapeWithAHighByte", bv_270, [](TFixtureEdits& E) { E.FreePadShape = 257; },
        [] {
            bool Found = false;
            // 257 is 0x0101, and its low byte alone is 1, a valid shape. The range check must see
            // the whole word, or the repair would go unreported.
            ForEachPad([&](TPad* P) { Found = Found || (P->TopShape == ShapeRound && P->Designator == "2"); });
            return Found;
        } },
    { "ArcAnglesOutsideATurn", bv_270,
        [](TFixtureEdits& E) {
            E.BeforeFreeTracks = [](TWordStream& S) {
                S.Str("A").AttrWord(ba_Layer, 1).Long(7'000'000).Long(7'000'000).Long(500'000);
                S.Real(-90.0).Real(450.0).Long(100'000).Word(0);
            };
        },
        [] {
            bool Found = false;
            ForEachArc([&](TArc* A) {
                // The angles are brought into one turn: -90 + 360 = 270 and 450 - 360 = 90.
                Found = Found || (A->CenterX == 7'000'000 && A->StartAngle == 270.0 && A->EndAngle == 90.0);
            });
            return Found;
        } },
    { "ViaLayerPairOutOfRange", bv_270, [](TFixtureEdits& E) { E.ViaLayerPair = 9; },
        [] {
            bool Found = false;
            ForEachVia([&](TVia* V) { Found = Found || V->LayerPair == 0; });
            return Found;
        } },
};

} // namespace

class BinaryReaderRepairs : public FilesTest, public ::testing::WithParamInterface<RepairCase> { };

TEST_P(BinaryReaderRepairs, OutOfRangeValuesAreRepairedAndReported)
{
    TFixtureEdits E;
    GetParam().Edit(E);
    const std::string Path = PathOf("REPAIR.PCB");
    // Goes through a real file and LoadBoardFile, since the report on the repairs is written
    // beside the board.
    WriteFile(Path, OneOfEachBoard(GetParam().Version, E).Bytes());
    OpenBoard();
    // The title must be set before the load, as the report takes its folder and name from it:
    // REPAIR.PCB gives REPAIR.VLD.
    SetBoardTitle(Path);
    bool ViewRestored = false;
    EXPECT_EQ(LoadBoardFile(Path, ViewRestored), lr_Repaired);
    EXPECT_EQ(Messages(), std::vector<std::string> { "Out of Range Data found, See file : " + PathOf("REPAIR.VLD") });
    EXPECT_TRUE(GetParam().Repaired());
    EXPECT_NE(ReadFile(PathOf("REPAIR.VLD")).find("New Values: "), std::string::npos);
    // The load must use up its list of repairs, so that the next load does not report them again.
    EXPECT_FALSE(HaveReadRepairs());
}

INSTANTIATE_TEST_SUITE_P(Repairs, BinaryReaderRepairs, ::testing::ValuesIn(RepairCases),
    [](const ::testing::TestParamInfo<RepairCase>& Info) { return std::string(Info.param.Name); });

TEST_F(FilesTest, ArcsOfComponentsAndPolygonEdgesGetTheirEndPoints)
{
    OpenBoard();
    bool ViewRestored = false;
    ASSERT_TRUE(ReadBinaryBoardBytes(OneOfEachBoard(bv_270).Bytes(), bv_270, "X.PCB", ViewRestored));
    int Checked = 0;
    auto Check = [&](TArc* A) {
        // Works on a copy, so that deriving the points again cannot change the arc being checked.
        TArc Derived = *A;
        UpdateArcEndPoints(&Derived);
        EXPECT_EQ(std::vector<TCoord>({ A->StartX, A->StartY, A->EndX, A->EndY }),
            std::vector<TCoord>({ Derived.StartX, Derived.StartY, Derived.EndX, Derived.EndY }));
        // Rules out end points that were never filled in and still hold four zeros.
        EXPECT_FALSE(A->StartX == 0 && A->StartY == 0 && A->EndX == 0 && A->EndY == 0);
        ++Checked;
    };
    // The fixture's component has no arcs, so in practice the arc on the polygon's second vertex
    // is what gets checked.
    ForEachComponent([&](TComponent* C) { ForEachArcInList(Check, C->ArcList); });
    ForEachPolygon([&](TPolygon* G) {
        // VertexCount is the last index, so the loop includes it.
        for (int I = 0; I <= G->VertexCount; ++I)
            if (G->VertexArcs[static_cast<std::size_t>(I)])
                Check(static_cast<TArc*>(G->VertexArcs[static_cast<std::size_t>(I)]));
    });
    // Without this the test would pass on a board where no arc was found.
    EXPECT_GE(Checked, 1);
}
