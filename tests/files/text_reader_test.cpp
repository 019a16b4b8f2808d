// The text reader on the "one of each" board in all ten versions, on lists that span lines, on the
// format's line rules and on damaged files.
#include "files/board_file_format.h"
#include "files/board_file_io.h"
#include "files/file_services.h"
#include "files/load_validation.h"
#include "files/text_board_format.h"
#include "files/text_board_reader.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/primitive_access.h"
#include "model/primitive_fields.h"
#include "model/status_word.h"
#include "tests/files/files_fixture.h"
#include "tests/files/text_fixtures.h"
#include "tests/support/board_generator.h"
#include "tests/support/pipe_watch.h"

#include <fstream>
#include <random>

namespace {

// Board units in one mil, so that expected values can be written in mils. From 2.00 on the fixture
// writes thousandths of a mil, each worth 10 units: "30000" for a 30 mil hole becomes 300,000.
constexpr TCoord Mil = 10'000;

// Gathers what a ForEach walk visits, in the order of the walk. The pointers still belong to the
// board and are good only until it drops the records. The record type has to be spelled out by the
// caller.
template <class T>
std::vector<T*> Collect(void (*Walk)(TFunctionRef<void(T*)>))
{
    std::vector<T*> All;
    Walk([&](T* R) { All.push_back(R); });
    return All;
}

// Hands the bytes straight to the text reader, without the steps that LoadBoardFile adds around
// it, such as the clamp of the current layer. The path need not exist: it only supplies the name
// in the progress title and the default ECO log name.
bool ReadText(const std::string& Text, int V, bool* View = nullptr)
{
    bool ViewRestored = false;
    const bool Ok = ReadTextBoardBytes(Text, V, "/boards/ONE.PCB", ViewRestored);
    if (View)
        *View = ViewRestored;
    return Ok;
}

} // namespace

// The parameter is the version's index. Indexes rise with the versions, which is what comparisons
// such as V >= tv_270 rely on.
class TextReaderVersions : public FilesTest, public ::testing::WithParamInterface<int> { };

TEST_P(TextReaderVersions, OneOfEachBoardLoadsItsRecords)
{
    const int V = GetParam();
    OpenBoard();
    bool ViewRestored = false;
    ASSERT_TRUE(ReadText(OneOfEachText(V), V, &ViewRestored)) << ::testing::PrintToString(Messages());
    EXPECT_TRUE(ViewRestored);
    EXPECT_TRUE(Messages().empty()) << ::testing::PrintToString(Messages());

    auto Components = Collect<TComponent>(ForEachComponent);
    ASSERT_EQ(Components.size(), 1u);
    TComponent* C = Components[0];
    EXPECT_EQ(C->Pattern, "DIP2");
    EXPECT_EQ(C->RefX, 1000 * Mil);
    EXPECT_EQ(C->Layer, TopLayer);
    ASSERT_NE(C->DesignatorString, nullptr);
    EXPECT_EQ(C->DesignatorString->Text, "U1");
    EXPECT_EQ(C->CommentString->Text, "DIP2");
    EXPECT_EQ(C->DesignatorString->Component, C);
    EXPECT_EQ(C->Rotation, V >= tv_270 ? 90.0 : 0.0);
    EXPECT_EQ(C->Unlocked, 0);
    ASSERT_NE(C->PadList, nullptr);
    EXPECT_EQ(C->PadList->Component, C);
    EXPECT_EQ(C->PadList->HoleSize, 30 * Mil);
    EXPECT_EQ(C->PadList->BottomXSize, 60 * Mil);
    ASSERT_NE(C->TrackList, nullptr);
    EXPECT_EQ(C->TrackList->X2, 1100 * Mil);
    EXPECT_EQ(C->TrackList->Width, 10 * Mil);

    auto Polygons = Collect<TPolygon>(ForEachPolygon);
    ASSERT_EQ(Polygons.size(), V >= tv_200 ? 1u : 0u);
    if (V >= tv_200) {
        TPolygon* G = Polygons[0];
        // The file's count is the index of the last vertex, so four vertices give 3, and
        // Vertices[2] is the corner at 900, 700.
        EXPECT_EQ(G->VertexCount, 3);
        EXPECT_EQ(G->Vertices[2].Y, 700 * Mil);
        EXPECT_EQ(G->UseFills, V >= tv_220 ? 1 : 0);
        // The fixture writes 0 for this flag from 2.60 on. Earlier files lack the flag and get 1.
        EXPECT_EQ(G->PourOverSameNet, V >= tv_260 ? 0 : 1);
        EXPECT_EQ(G->GridSize, 20 * Mil);
        // The polygon comes before the nets in the file, so its net number can be resolved only
        // once the nets have been read.
        EXPECT_NE(G->Net, nullptr);
        // The vertex flags are " 0 1 0 0" from 2.20 on, so the arc belongs to index 1.
        EXPECT_EQ(G->VertexArcs[1] != nullptr, V >= tv_220);
        if (G->VertexArcs[1]) {
            EXPECT_EQ(static_cast<TArc*>(G->VertexArcs[1])->Radius, 300 * Mil);
        }
    }

    auto Strings = Collect<TStringPrim>(ForEachString);
    ASSERT_EQ(Strings.size(), 1u);
    EXPECT_EQ(Strings[0]->Text, "HELLO");
    EXPECT_EQ(Strings[0]->Height, 60 * Mil);
    // Absent stroke widths come from the height in board units: 60 mil gives 8 mil.
    EXPECT_EQ(Strings[0]->LineWidth, V >= tv_270 ? 9 * Mil : 8 * Mil);

    auto Tracks = Collect<TTrack>(ForEachTrack);
    ASSERT_EQ(Tracks.size(), 1u);
    EXPECT_EQ(Tracks[0]->Y1, 3000 * Mil);
    EXPECT_EQ(Tracks[0]->Width, 12 * Mil);
    ASSERT_NE(Tracks[0]->Net, nullptr);
    EXPECT_EQ(Tracks[0]->Net->Name, "GND");
    // The track line ends in "1 1", net 1 and its connection 1, and both come later in the file.
    EXPECT_NE(Tracks[0]->RouteConnection, nullptr);

    auto Fills = Collect<TFill>(ForEachFill);
    ASSERT_EQ(Fills.size(), 1u);
    // The file gives the corner at 3000 first and the one at 2900 second. The reader orders them,
    // so X1 is the smaller and Y2 the larger.
    EXPECT_EQ(Fills[0]->X1, 2900 * Mil);
    EXPECT_EQ(Fills[0]->Y2, 3000 * Mil);
    EXPECT_EQ(Fills[0]->Layer, KeepOutLayer);

    auto Arcs = Collect<TArc>(ForEachArc);
    // From 2.20 on the file holds two "FA" entries, but the first is the polygon's edge arc and
    // must not turn up among the free arcs.
    ASSERT_EQ(Arcs.size(), 1u);
    // Equal angles of 0 and 0 mean a full circle, which is kept as 0 to 360. Its start point lies
    // at angle 0, one radius to the right of the centre: 4000 + 100 mil.
    EXPECT_EQ(Arcs[0]->EndAngle, 360.0);
    EXPECT_EQ(Arcs[0]->StartX, 4100 * Mil);

    auto Vias = Collect<TVia>(ForEachVia);
    ASSERT_EQ(Vias.size(), 1u);
    EXPECT_EQ(Vias[0]->Diameter, 50 * Mil);
    EXPECT_EQ(Vias[0]->PlacedMark, 1);
    // Every version without them takes the mil defaults, 2.00 too.
    EXPECT_EQ(Vias[0]->SolderMaskExpansion, V >= tv_270 ? 3 * Mil : 5 * Mil);
    EXPECT_EQ(Vias[0]->PlaneClearance, V >= tv_270 ? 15 * Mil : 20 * Mil);

    auto Pads = Collect<TPad>(ForEachPad);
    // The walk covers free pads only; the pad of U1 is reached through its component.
    ASSERT_EQ(Pads.size(), 1u);
    TPad* P = Pads[0];
    EXPECT_EQ(P->Designator, "TP");
    EXPECT_EQ(P->TopShape, ShapeRectangle);
    EXPECT_EQ(P->MidYSize, 50 * Mil);
    // There are three cases: 2.70 states the angle, 2.50 and 2.60 give 0, and older versions take
    // the angle of the default pad.
    EXPECT_EQ(P->Rotation, V >= tv_270 ? 45.0 : V >= tv_250 ? 0.0 : DefaultPad->Rotation);
    EXPECT_EQ(P->SolderMaskExpansion, V >= tv_270 ? 4 * Mil : 5 * Mil);
    EXPECT_EQ(P->ReliefGap, V >= tv_270 ? 11 * Mil : 10 * Mil);
    EXPECT_EQ(P->ReliefEntries, V >= tv_270 ? 2 : 4);

    auto Nets = Collect<TNet>(ForEachNet);
    ASSERT_EQ(Nets.size(), 1u);
    TNet* N = Nets[0];
    // Version 1.0 has no line of widths after the net's name, so the width stays 0 and the
    // topology is the shortest one.
    EXPECT_EQ(N->TrackWidth, V >= tv_11 ? 12 * Mil : 0);
    EXPECT_EQ(N->Topology, V >= tv_11 ? nt_DaisyChain : nt_Shortest);
    EXPECT_EQ(N->Class, V >= tv_220 ? 5 : 0);
    if (V >= tv_270) {
        EXPECT_EQ(N->Color, 255u);
    }
    // The file lists three nodes, but U1 has no pad 7. That node is dropped, and the connection
    // from node 1 to node 3 goes with it.
    ASSERT_EQ(CountList(N->NodeList), 2);
    EXPECT_EQ(N->NodeList->Pad, C->PadList);
    // Version 1.0 calls this pad number 2, counting on from U1's pad; later versions call it 1.
    // Both must lead to the same pad.
    EXPECT_EQ(static_cast<TNode*>(N->NodeList->Next)->Pad, P);
    ASSERT_EQ(CountList(N->ConnectionList), 1);
    EXPECT_EQ(N->ConnectionList->Flags, cf_Routed);
    // The line with the source and terminal nodes exists from 2.10 on. Its first number, 1, is the
    // first node of the list.
    EXPECT_EQ(N->SourceNode, V >= tv_210 ? N->NodeList : nullptr);

    const TBoardViewState& View = CurrentBoard->View;
    // The fixture writes 100 in each version. In 1.0 and 1.1 that is mils and becomes 1,000,000
    // units; from 2.00 on it is already in board units and is taken unchanged, unlike the lengths
    // of records.
    EXPECT_EQ(View.OriginX, V <= tv_11 ? 100 * Mil : 100);
    EXPECT_EQ(View.VisibleGrid2, V <= tv_11 ? 10.0 * Mil : 10.0);
    EXPECT_EQ(View.CurrentLayer, 3);
    EXPECT_EQ(View.Zoom, V == tv_10 ? 2.0 : 0.002);
    // The 42 layer switches are numbered from 1, and the fixture turns off the second.
    EXPECT_EQ(View.Visible[2], 0);
    EXPECT_EQ(View.Visible[42], 1);
    EXPECT_EQ(View.EcoLogging, V >= tv_220 ? 0 : 1);
    // Before 2.20 the file names no log, so the name is made from the board's path, with ".ECO" in
    // place of ".PCB", and logging is on.
    EXPECT_EQ(View.EcoFileName, V >= tv_220 ? "/boards/one.eco" : "/boards/ONE.ECO");
    EXPECT_FALSE(CurrentBoard->Modified);
}

// Range leaves out its end, so the indexes run from 0 to TextVersionCount - 1.
INSTANTIATE_TEST_SUITE_P(AllVersions, TextReaderVersions, ::testing::Range(0, TextVersionCount));

TEST_F(FilesTest, NodeAndConnectionListsMayBreakAnywhere)
{
    TTextFixtureEdits E;
    E.Lines = [](std::vector<std::string>& L) {
        auto Open = std::find(L.begin(), L.end(), "(");
        ASSERT_NE(Open, L.end());
        // "( 1 1 0 1 1 7 )" over other lines, then the connections with the node numbers split.
        Open = L.erase(Open + 1, Open + 4);
        // Read as one stream, these lines still give the pairs 1 1, 0 1 and 1 7. The iterators are
        // taken anew from erase and insert because both can invalidate the old ones.
        Open = L.insert(Open, { " 1", "1 0", "", " 1 1 7 " });
        auto Brace = std::find(L.begin(), L.end(), "{");
        // After the two connection lines are erased, Brace stands on the closing "}", so the new
        // lines go in ahead of it. Together they read 1 2 1 0 0 and 1 3 0 0 0, with a break inside
        // each connection.
        Brace = L.erase(Brace + 1, Brace + 3);
        L.insert(Brace, { " 1", "  2 1 0", "0 1 3 0 0 0" });
    };
    OpenBoard();
    ASSERT_TRUE(ReadText(OneOfEachText(tv_270, E), tv_270)) << ::testing::PrintToString(Messages());
    TNet* N = GetBoardNetList();
    ASSERT_NE(N, nullptr);
    EXPECT_EQ(CountList(N->NodeList), 2);
    EXPECT_EQ(CountList(N->ConnectionList), 1);
    EXPECT_EQ(N->ConnectionList->Flags, cf_Routed);
}

TEST_F(FilesTest, LineEndsAndTheEndOfFileMarkAreAccepted)
{
    for (const char* End : { "\r\n", "\n" }) {
        TTextFixtureEdits E;
        E.LineEnd = End;
        OpenBoard();
        // The byte 0x1A ends the text, so what follows it is not read.
        ASSERT_TRUE(ReadText(OneOfEachText(tv_270, E) + "\x1A" + "garbage", tv_270)) << End;
        EXPECT_EQ(CountList(GetBoardComponentList()), 1);
        EXPECT_EQ(CountList(GetBoardNetList()), 1);
    }
}

TEST_F(FilesTest, KeywordRulesOfTheBody)
{
    // NETDEF in any case and position starts a net; "COMP" only as the whole line; other lines pass.
    TTextFixtureEdits E;
    E.Lines = [](std::vector<std::string>& L) {
        std::replace(L.begin(), L.end(), std::string("NETDEF"), std::string("-- netdef --"));
        // Index 2 is past the version header and the counts line, so these are the first lines of
        // the body. "COMP2" begins like a keyword but must not start a second component.
        L.insert(L.begin() + 2, { "COMP2", "not a keyword", "FX" });
    };
    OpenBoard();
    ASSERT_TRUE(ReadText(OneOfEachText(tv_270, E), tv_270)) << ::testing::PrintToString(Messages());
    EXPECT_EQ(CountList(GetBoardComponentList()), 1);
    EXPECT_EQ(CountList(GetBoardNetList()), 1);
}

TEST_F(FilesTest, AFileThatEndsInsideAComponentStillGivesTheComponent)
{
    TTextFixtureEdits E;
    E.Lines = [](std::vector<std::string>& L) {
        // Drops ENDCOMP and the rest of the file, ENDPCB included. The component's pad and first
        // track are whole by then.
        auto End = std::find(L.begin(), L.end(), "ENDCOMP");
        L.erase(End, L.end());
        // A track cut in the middle of its line.
        L.push_back("CT");
        L.push_back("0 0 100");
    };
    OpenBoard();
    ASSERT_TRUE(ReadText(OneOfEachText(tv_270, E), tv_270)) << ::testing::PrintToString(Messages());
    TComponent* C = GetBoardComponentList();
    ASSERT_NE(C, nullptr);
    EXPECT_EQ(CountList(C->PadList), 1);
    // Only the complete track is kept. The one cut after three numbers is dropped without failing
    // the read.
    EXPECT_EQ(CountList(C->TrackList), 1);
}

TEST_F(FilesTest, ATwoSeventyPadLineReadAsTwoSixtyKeepsTheDefaults)
{
    std::string Text = OneOfEachText(tv_270);
    // Only the header changes. The lines keep their 2.70 columns, which a reader working by the
    // rules of 2.60 must pass over.
    Text.replace(0, TextVersionHeader(tv_270).size(), TextVersionHeader(tv_260));
    OpenBoard();
    ASSERT_TRUE(ReadText(Text, tv_260)) << ::testing::PrintToString(Messages());
    TPad* P = nullptr;
    ForEachPad([&](TPad* R) { P = R; });
    ASSERT_NE(P, nullptr);
    // The pad line holds 45 degrees and a 4 mil mask expansion, but neither may be taken. The
    // designator on the next line shows that the reader kept its place.
    EXPECT_EQ(P->Rotation, 0.0);
    EXPECT_EQ(P->SolderMaskExpansion, 5 * Mil);
    EXPECT_EQ(P->Designator, "TP");
}

TEST_F(FilesTest, ABlankInTheEcoLogNameIsKeptButTheSeparatorIsNot)
{
    TTextFixtureEdits E;
    E.Lines = [](std::vector<std::string>& L) {
        // The first blank separates the flag from the name, and the second is part of the name.
        std::replace(L.begin(), L.end(), std::string("0 /boards/one.eco"), std::string("1  lead.eco"));
    };
    OpenBoard();
    ASSERT_TRUE(ReadText(OneOfEachText(tv_270, E), tv_270));
    EXPECT_EQ(CurrentBoard->View.EcoFileName, " lead.eco");
    EXPECT_EQ(CurrentBoard->View.EcoLogging, 1);
}

TEST_F(FilesTest, ADamagedDefaultsBlockStopsThereWithoutAMessage)
{
    TTextFixtureEdits E;
    E.Lines = [](std::vector<std::string>& L) {
        // Two lines of the block, the origin and the view centre, come before the damaged one.
        auto D = std::find(L.begin(), L.end(), "DEFAULTS");
        *(D + 3) = "x";
    };
    OpenBoard();
    // Values read ahead of the damage are kept and not rolled back, while those after it stay as
    // they were. The copy gives the values to compare the second group with.
    const TBoardViewState Before = CurrentBoard->View;
    ASSERT_TRUE(ReadText(OneOfEachText(tv_270, E), tv_270));
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(CurrentBoard->View.OriginX, 100);
    EXPECT_EQ(CurrentBoard->View.ViewCenterY, 300);
    EXPECT_EQ(CurrentBoard->View.CurrentLayer, Before.CurrentLayer);
    EXPECT_EQ(CurrentBoard->View.EcoFileName, Before.EcoFileName);
}

// One damaged file and the message it must give. MakeFile takes precedence when it is set, and
// Edit is not used then.
struct TDamage {
    // Also becomes part of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char* Name;
    std::function<void(std::vector<std::string>&)> Edit;
    // Set for what is wrong with the file rather than its lines: it makes the file and gives the message.
    std::function<void(const std::string& Path)> MakeFile = nullptr;
    const char* Message = "File Corruption Error";
};

class TextDamage : public FilesTest, public ::testing::WithParamInterface<TDamage> { };

// Replaces the line after the first line equal to Keyword (Offset lines on).
auto Replace(const char* Keyword, int Offset, std::string Line)
{
    // Captures by value because the function is called after Replace has returned. Keyword is
    // copied as a pointer only, so it must outlive the call, as a string literal does. Offset is
    // not checked against the number of lines.
    return [=](std::vector<std::string>& L) {
        auto It = std::find(L.begin(), L.end(), Keyword);
        ASSERT_NE(It, L.end());
        *(It + Offset) = Line;
    };
}

// Loads into a fresh board while a filled one is open beside it. The failure must leave the fresh
// board empty and current, and the filled one with the tracks it had.
TEST_P(TextDamage, GivesTheMessageAndLeavesTheOpenBoardsAlone)
{
    TBoard* Open = OpenBoard();
    GenerateBoard(7, TBoardShape {});
    const int OpenTracks = static_cast<int>(Collect<TTrack>(ForEachTrack).size());
    TBoard* Fresh = OpenBoard();
    // The hooks are global and decide which formats LoadBoardFile can read. They are put back
    // right after the load, so later tests find them as they were.
    TBoardFormatHooks Saved = BoardFormatHooks;
    InstallTextBoardFormat();
    const std::string Path = PathOf("BAD.PCB");
    if (GetParam().MakeFile) {
        GetParam().MakeFile(Path);
    } else {
        TTextFixtureEdits E;
        E.Lines = GetParam().Edit;
        WriteFile(Path, OneOfEachText(tv_270, E));
    }
    // Opening a named pipe for reading normally waits until someone writes to it, which would hang
    // the test. The watch has to be running before the load starts.
    TPipeWatch Watch(Path);
    // Starts out true so that the check below proves that a failed load sets it to false.
    bool ViewRestored = true;
    EXPECT_EQ(LoadBoardFile(Path, ViewRestored), lr_Failed);
    EXPECT_FALSE(Watch.Stop()) << "the open waited on a pipe";
    BoardFormatHooks = Saved;
    EXPECT_FALSE(ViewRestored);
    EXPECT_EQ(Messages(), std::vector<std::string> { GetParam().Message });
    EXPECT_EQ(CurrentBoard, Fresh);
    EXPECT_EQ(Fresh->ComponentList, nullptr);
    EXPECT_EQ(Fresh->NetList, nullptr);
    EXPECT_TRUE(Collect<TTrack>(ForEachTrack).empty());
    // The walks go over the current board, so the filled board must be made current before its
    // tracks are counted.
    CurrentBoard = Open;
    AbortRequested = false;
    EXPECT_EQ(static_cast<int>(Collect<TTrack>(ForEachTrack).size()), OpenTracks);
}

// Replace acts on the first match, so "FA" hits the polygon's edge arc, which comes before the
// free arc. The value 999999999 would be 9,999,999,990 board units, more than 32 bits hold. Five
// lines after "PG" stands the vertex count. The last case is just one byte over the size limit.
INSTANTIATE_TEST_SUITE_P(Files, TextDamage,
    ::testing::Values(TDamage { "CountsNotNumbers", Replace("PCB FILE 6 VERSION 2.70", 1, "1 2 three") },
        TDamage { "TrackWordInANumber", Replace("FT", 1, "0 0 2000000 x 2500000 3000000 12000 1 0 1 1") },
        TDamage { "CoordinateOutOfRange", Replace("FV", 1, "0 0 999999999 5 50 28 0 0 1 0 3 15 1") },
        TDamage { "AngleNotANumber", Replace("FA", 1, "0 0 4 4 100 zero 0.000 10 1 0 0") },
        TDamage { "PolygonOf600Vertices", Replace("PG", 5, "600") },
        TDamage { "NetWidthsNotNumbers", Replace("GND", 1, "12000 x 3 1") },
        TDamage { "ANamedPipe", nullptr, [](const std::string& Path) { ASSERT_TRUE(MakeNamedPipe(Path)); },
            "Invalid File Access" },
        // Refused before it is read: the whole of it would be held in memory first.
        TDamage { "LargerThanAnyBoard", nullptr,
            [](const std::string& Path) { WriteSparseFile(Path, OneOfEachText(tv_270), MaxBoardFileBytes + 1); },
            "Drive Read Error" }),
    [](const auto& Info) { return Info.param.Name; });

// An odd value and the check that it was put right. Repaired is called after the load and looks at
// the current board.
struct TRepair {
    const char* Name;
    std::function<void(std::vector<std::string>&)> Edit;
    std::function<bool()> Repaired;
    // A piece of the validation report's entry for the record, where the test names one.
    const char* Reported = nullptr;
};

class TextRepair : public FilesTest, public ::testing::WithParamInterface<TRepair> { };

// Codes and sizes out of their ranges are repaired before the records enter the board, and reported.
TEST_P(TextRepair, ValuesOutOfRangeAreRepairedBeforeTheyAreUsed)
{
    OpenBoard();
    TBoardFormatHooks Saved = BoardFormatHooks;
    InstallTextBoardFormat();
    TTextFixtureEdits E;
    E.Lines = GetParam().Edit;
    const std::string Path = PathOf("ODD.PCB");
    SetBoardTitle(Path);
    WriteFile(Path, OneOfEachText(tv_270, E));
    bool ViewRestored = false;
    // Any other result fails, lr_Loaded included: an edit that no longer matches a fixture line
    // leaves nothing to repair and is noticed here.
    EXPECT_EQ(LoadBoardFile(Path, ViewRestored), lr_Repaired) << ::testing::PrintToString(Messages());
    BoardFormatHooks = Saved;
    EXPECT_TRUE(GetParam().Repaired());
    // Repairing must not cost the component, even where the odd value is in its own pad or arc.
    EXPECT_EQ(CountList(GetBoardComponentList()), 1);
    const std::string Report = ReadFile(PathOf("ODD.VLD"));
    EXPECT_NE(Report.find("New Values: "), std::string::npos) << Report;
    if (GetParam().Reported) {
        EXPECT_NE(Report.find(GetParam().Reported), std::string::npos) << Report;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, TextRepair,
    ::testing::Values(TRepair { "TrackLayer99", Replace("FT", 1, "0 0 2000000 3000000 2500000 3000000 12000 99 0 1 1"),
                          [] {
                              // Starts out false, so a track that was dropped fails the check just
                              // as an unrepaired one does.
                              bool Ok = false;
                              ForEachTrack([&](TTrack* T) { Ok = IsBoardLayer(T->Layer); });
                              return Ok;
                          } },
        TRepair { "PadShape9", Replace("CP", 1, "0 0 1 1 60 60 9 60 60 1 60 60 1 30 0 34 1 0 0.000 0 0 0 0 0 4 1"),
            [] {
                const TPad* P = GetBoardComponentList()->PadList;
                return P && P->TopShape >= ShapeRound && P->TopShape <= ShapeVirtual;
            } },
        TRepair { "NegativeWidth", Replace("FT", 1, "0 0 2000000 3000000 2500000 3000000 -5 1 0 1 1"),
            [] {
                bool Ok = false;
                ForEachTrack([&](TTrack* T) { Ok = T->Width >= 0; });
                return Ok;
            } },
        // Shapes with a high byte were judged by their low byte and kept whole, so that no painter drew them.
        TRepair { "PadShapesWithAHighByte",
            Replace("CP", 1, "0 0 1 1 60 60 257 60 60 -32767 60 60 258 30 0 34 1 0 0.000 0 0 0 0 0 4 1"),
            [] {
                // The low bytes of 257 and -32767 are both 1, the round shape, and that of 258 is
                // 2. The repaired pad must hold just these low bytes, and the shape used for
                // drawing a layer must agree.
                const TPad* P = GetBoardComponentList()->PadList;
                return P && P->TopShape == ShapeRound && P->MidShape == ShapeRound && P->BottomShape == 2
                    && GetPadShapeOnLayer(P, TopLayer) == ShapeRound;
            },
            "(Shape:257)" },
        // Angles outside a turn are reported before the arc's insertion reduces them.
        TRepair { "ArcAnglesOutsideATurn",
            [](std::vector<std::string>& L) {
                // The whole line has to match the fixture's text exactly, or nothing is replaced.
                std::replace(L.begin(), L.end(), std::string("0 0 4000000 4000000 100000 0.000 0.000 10000 1 0 0"),
                    std::string("0 0 4000000 4000000 100000 -90.000 1080.000 10000 1 0 0"));
            },
            [] {
                bool Ok = false;
                // Whole turns are taken off or added: -90 + 360 is 270, and 1080 is three full
                // turns, which leaves 0.
                ForEachArc([&](TArc* A) { Ok = A->StartAngle == 270.0 && A->EndAngle == 0.0; });
                return Ok;
            },
            "(Angle1 :-90.000) (Angle2 :1080.000)" },
        TRepair { "ComponentArcAngleOutsideATurn",
            [](std::vector<std::string>& L) {
                auto It = std::find(L.begin(), L.end(), "ENDCOMP");
                // Adds an arc as the component's last entry, ahead of ENDCOMP. Its end angle of
                // -30 becomes 330, while the report still shows the value from the file.
                L.insert(It, { "CA", "0 0 1000000 1000000 100000 0.000 -30.000 10000 1 0 0", " 0 1" });
            },
            [] {
                const TArc* A = GetBoardComponentList()->ArcList;
                return A && A->EndAngle == 330.0;
            },
            "Comp Arc  : (Comp :U1) (Radius :100mil) (Angle1 :0.000) (Angle2 :-30.000)" },
        TRepair { "ViaLayerPair12", Replace("FV", 1, "0 0 5 5 50 28 0 12 1 0 3 15 1"),
            [] {
                bool Ok = false;
                ForEachVia([&](TVia* V) { Ok = V->LayerPair <= 8; });
                return Ok;
            } },
        TRepair { "StringLayer0", Replace("FS", 1, "0 0 2 2 60000 0.000 0 1 0 2 2 3 3 9000 1"),
            [] {
                bool Ok = false;
                ForEachString([&](TStringPrim* S) { Ok = IsBoardLayer(S->Layer); });
                return Ok;
            } }),
    [](const auto& Info) { return Info.param.Name; });

TEST_F(FilesTest, ANetLayerOutOfRangeKeepsTheMultiLayer)
{
    TTextFixtureEdits E;
    // Twelve lines after the net's name stands the line with layer, colour and a flag. Layer 40 is
    // above the highest layer, 34, and the reader itself replaces it, since no LoadBoardFile is
    // involved here.
    E.Lines = Replace("GND", 12, "40 255 1");
    OpenBoard();
    ASSERT_TRUE(ReadText(OneOfEachText(tv_270, E), tv_270));
    ASSERT_NE(GetBoardNetList(), nullptr);
    EXPECT_EQ(GetBoardNetList()->Layer, MultiLayer);
}

// The clamp after the load makes a current layer outside 1..34 the fourth mechanical layer, as it does for
// every other format; one past 16 bits must not wrap into a real layer.
TEST_F(FilesTest, ACurrentLayerOutOfRangeBecomesThirtyTwo)
{
    TBoardFormatHooks Saved = BoardFormatHooks;
    InstallTextBoardFormat();
    // The values lie just below, above and far outside the range. Cut to 16 bits, 65537 would
    // become 1, a real layer.
    for (const char* Layer : { "0", "40", "-3", "65537" }) {
        TTextFixtureEdits E;
        E.Lines = Replace("DEFAULTS", 6, std::string(Layer) + " 0.002");
        const std::string Path = PathOf("LAYER.PCB");
        WriteFile(Path, OneOfEachText(tv_270, E));
        OpenBoard();
        // A valid layer beforehand shows that 32 comes from the load and is not merely the old
        // value left alone.
        CurrentBoard->View.CurrentLayer = 5;
        bool ViewRestored = false;
        EXPECT_NE(LoadBoardFile(Path, ViewRestored), lr_Failed) << Layer;
        EXPECT_EQ(CurrentBoard->View.CurrentLayer, 32) << Layer;
        // The zoom stands on the same line as the bad layer and must still be taken.
        EXPECT_EQ(CurrentBoard->View.Zoom, 0.002) << Layer;
    }
    BoardFormatHooks = Saved;
}

TEST_F(FilesTest, TextFilesBeforeTwoSeventyOfferToUpdateRotations)
{
    TBoardFormatHooks Saved = BoardFormatHooks;
    InstallTextBoardFormat();
    for (int V : { tv_260, tv_270 }) {
        // Boxes pile up over the test, so they are cleared to count the questions of each version
        // alone.
        Services->Boxes.clear();
        const std::string Path = PathOf("R" + std::to_string(V) + ".PCB");
        WriteFile(Path, OneOfEachText(V));
        OpenBoard();
        SetBoardTitle(Path);
        bool ViewRestored = false;
        // The answer to the question does not turn the result into a repair: both versions count
        // as loaded.
        const std::uint8_t Result = LoadBoardFile(Path, ViewRestored);
        EXPECT_EQ(Result, lr_Loaded) << V << ::testing::PrintToString(Messages());
        EXPECT_NE(GetBoardComponentList(), nullptr);
        int Questions = 0;
        for (const auto& Box : Services->Boxes)
            Questions += Box.Text == "This File Has No Component Rotation Values. Update Now from Current Libraries?";
        EXPECT_EQ(Questions, V < tv_270 ? 1 : 0) << V;
    }
    BoardFormatHooks = Saved;
}

TEST_F(FilesTest, TheLoadRunsUnderTheMeterAndStopsOnEsc)
{
    OpenBoard();
    ASSERT_TRUE(ReadText(OneOfEachText(tv_10), tv_10));
    ASSERT_TRUE(ReadText(OneOfEachText(tv_270), tv_270));
    // Only the older version is named by its number in the title; 2.70 appears as plain "Text".
    EXPECT_EQ(Services->ProgressTitles,
        (std::vector<std::string> { "Loading /boards/ONE.PCB (Text 1.0)", "Loading /boards/ONE.PCB (Text)" }));
    // Version 1.0 has no counts line: the records are counted first.
    EXPECT_EQ(Services->ProgressEnds, 2);
    OpenBoard();
    // Stops the third load at an early step. The read must fail without leaving any component or
    // free track on the board.
    Services->AbortAtStep(5);
    EXPECT_FALSE(ReadText(OneOfEachText(tv_270), tv_270));
    EXPECT_EQ(GetBoardComponentList(), nullptr);
    EXPECT_TRUE(Collect<TTrack>(ForEachTrack).empty());
    // The count runs over the whole test. The stopped load closes its meter too, which makes
    // three.
    EXPECT_EQ(Services->ProgressEnds, 3);
}

TEST_F(FilesTest, VirtualPadsStandForTheirNodeAndOrphansGo)
{
    // Two more free pads, both virtual (shape 6): the first on net 1 standing for its node 1, the second
    // without a net. A third node of GND is the first virtual pad (free pad number 2).
    TTextFixtureEdits E;
    E.Lines = [](std::vector<std::string>& L) {
        auto Net = std::find(L.begin(), L.end(), "NETDEF");
        // Holds the pad line up to its layer. The two numbers added below are the net and the node
        // the pad stands for: "1 1" for the first pad and "0 0" for the orphan.
        const std::string Virtual = "0 0 7000000 7000000 0 0 6 0 0 6 0 0 6 0 0 1 ";
        // Each pad takes three lines, the last being its empty designator. Placed ahead of NETDEF,
        // the pads follow "TP" and so get the free pad numbers 2 and 3.
        Net = L.insert(
            Net, { "FP", Virtual + "1 1 0.000 0 0 0 0 0 4 1", "", "FP", Virtual + "0 0 0.000 0 0 0 0 0 4 1", "" });
        // The new node goes in after the one on the pad that U1 lacks. It is the fourth in the
        // file but the third in the list once that one is dropped.
        auto Close = std::find(Net, L.end(), ")");
        L.insert(Close, " 0 2 ");
    };
    OpenBoard();
    ASSERT_TRUE(ReadText(OneOfEachText(tv_270, E), tv_270)) << ::testing::PrintToString(Messages());
    auto Pads = Collect<TPad>(ForEachPad);
    // "TP" and the first virtual pad are left. The next line picks the virtual one by its shape,
    // so the order of the walk does not matter.
    ASSERT_EQ(Pads.size(), 2u);
    TPad* Virtual = Pads[0]->TopShape == ShapeVirtual ? Pads[0] : Pads[1];
    ASSERT_EQ(Virtual->TopShape, ShapeVirtual);
    TNet* N = GetBoardNetList();
    ASSERT_NE(N, nullptr);
    EXPECT_EQ(Virtual->Net, N);
    EXPECT_EQ(Virtual->VirtualNode, N->NodeList);
    EXPECT_TRUE(Virtual->Designator.empty());
    ASSERT_EQ(CountList(N->NodeList), 3);
    TNode* OnVirtual = static_cast<TNode*>(N->NodeList->Next->Next);
    EXPECT_EQ(OnVirtual->Pad, Virtual);
    // The node on a virtual pad belongs to the component of the node the pad stands for.
    EXPECT_EQ(OnVirtual->Component, GetBoardComponentList());
}

// Run by hand (--gtest_also_run_disabled_tests) to refresh the fuzz target's seeds: a version byte, then
// the "one of each" board of that version.
TEST(FuzzSeeds, DISABLED_WriteOneOfEachTextBoards)
{
    for (int V = 0; V < TextVersionCount; ++V) {
        std::ofstream Out(
            std::string(KDX_SOURCE_DIR) + "/tests/files/fuzz_corpus/text_reader/one_of_each_" + std::to_string(V),
            std::ios::binary);
        // The version goes out as one raw byte, not as a digit, and the text follows at once.
        Out << static_cast<char>(V) << OneOfEachText(V);
    }
}

TEST_F(FilesTest, MutatedTextFilesNeverCrashAndFailCleanly)
{
    // The fixed seed makes each run produce the same damaged files, so a failing round can be
    // repeated.
    std::mt19937 Random(11);
    // Digits, separators, line ends and keyword letters, so that a change can damage numbers as
    // well as the structure. The terminating zero is left out when a character is picked.
    const char Alphabet[] = "0123456789 -.\r\nFCTPSVAGx";
    for (int Round = 0; Round < 300; ++Round) {
        const int V = Round % TextVersionCount;
        std::string Text = OneOfEachText(V);
        // Gives one to eight changes. Two may hit the same place or put back the same character.
        const int Changes = 1 + Round % 8;
        for (int C = 0; C < Changes; ++C)
            Text[Random() % Text.size()] = Alphabet[Random() % (sizeof Alphabet - 1)];
        // Every fifth round is also cut at a random length from 0 to one less than the whole, so
        // even an empty text may come up.
        if (Round % 5 == 0)
            Text.resize(Random() % Text.size());
        TBoard* Board = OpenBoard();
        AbortRequested = false;
        // A damaged text may still be readable, so success is accepted. Only a failed read is
        // checked, and it must leave no component and no net behind.
        if (!ReadText(Text, V)) {
            EXPECT_EQ(Board->ComponentList, nullptr) << Round;
            EXPECT_EQ(Board->NetList, nullptr) << Round;
        }
        // Clears the repairs noted by this read so that they do not carry over into the next
        // round.
        DiscardReadRepairs();
    }
    AbortRequested = false;
}
