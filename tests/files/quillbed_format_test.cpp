// The earlier program's board format: the code tables, a hand-written file of both versions, a save that
// reads back the same board, nets of any size, damaged files and the board-file hub.
#include "tests/files/files_fixture.h"

#include "files/board_file_io.h"
#include "files/quillbed_board_format.h"
#include "model/containers.h"
#include "model/primitive_access.h"
#include "model/primitive_fields.h"
#include "model/units.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace {

// Feeds hand-written board text to ReadQuillbedBytes and inspects the objects it builds on the
// open board, then writes that board with WriteQuillbedBoard and compares the text. The reader
// fills the shared board, so OpenBoard has to supply a fresh one before a second read. Find and
// PadsOf look up what was built, and Written collects the writer's output in a string. Sizes in
// the text are mils, hence MilToUnits in the expected values. The last test goes through the
// board-file hub, which reaches the format by way of BoardFormatHooks.
class QuillbedTest : public FilesTest {
protected:
    void SetUp() override
    {
        FilesTest::SetUp();
        OpenBoard();
    }
    // Walks the whole component list and gives null when nothing matches, which the save test uses
    // to show that R1 is gone. With duplicate designators the last one visited would win.
    static TComponent* Find(const std::string& Designator)
    {
        TComponent* Found = nullptr;
        ForEachComponent([&](TComponent* C) {
            if (C->DesignatorString && C->DesignatorString->Text == Designator)
                Found = C;
        });
        return Found;
    }
    // Keyed by designator, so two pads of one name would collapse into one entry and a size check
    // also proves the names distinct. Looking up a missing name with [] yields a null pad.
    static std::map<std::string, TPad*> PadsOf(TComponent* C)
    {
        std::map<std::string, TPad*> Out;
        for (TPad* P = C->PadList; P; P = static_cast<TPad*>(P->Next))
            Out[P->Designator] = P;
        return Out;
    }
    // The callback receives the text in pieces and returns true to accept each one. EXPECT_TRUE is
    // needed here because ASSERT macros cannot be used in a function that returns a value.
    static std::string Written()
    {
        std::string Bytes;
        EXPECT_TRUE(WriteQuillbedBoard(
            [&](std::string_view B) {
                Bytes.append(B);
                return true;
            },
            "Q.PCB"));
        return Bytes;
    }
};

TEST(QuillbedCodes, ArcMasksLayersAndRotationCodes)
{
    // Bits 1, 2, 4 and 8 stand for the quadrants starting at 0, 90, 180 and 270 degrees, and a
    // quadrant that is only partly covered counts. So 300..60 touches the last and the first, 8 +
    // 1 = 9; 10..100 gives 1 + 2 = 3; equal angles mean a full circle, 15.
    struct {
        double Start, End;
        int Mask;
    } const Arcs[] = { { 300, 60, 9 }, { 10, 100, 3 }, { 0, 90, 1 }, { 45, 45, 15 }, { 180, 0, 12 }, { 90, 270, 6 } };
    for (const auto& A : Arcs)
        EXPECT_EQ(ArcQuadrantMask(A.Start, A.End), A.Mask) << A.Start << ".." << A.End;
    // A code of 0 marks a layer the format cannot hold: QuillbedLayerOf then returns false.
    const std::pair<TLayer, int> Layers[] = { { 1, 1 }, { 8, 4 }, { 14, 2 }, { 15, 5 }, { 16, 6 }, { 18, 8 }, { 19, 0 },
        { 22, 0 }, { 25, 9 }, { 26, 10 }, { 27, 0 }, { 28, 12 }, { 31, 11 }, { 33, 0 }, { 34, 13 } };
    for (const auto& [Layer, Code] : Layers) {
        // Starts at a value no case expects, so the check on Q also proves that it is set to 0 on
        // refusal.
        int Q = -1;
        EXPECT_EQ(QuillbedLayerOf(Layer, Q), Code != 0) << Layer;
        EXPECT_EQ(Q, Code) << Layer;
    }
    // Mirroring adds 16 and makes the quarter turns count the other way: 90 mirrored is 16 + 3 =
    // 19, while 270 unmirrored is plain 3.
    EXPECT_EQ(StringRotationCode(90, true), 19);
    EXPECT_EQ(StringRotationCode(270, false), 3);
    for (int Code : { 0, 1, 2, 3, 16, 17, 18, 19, 32, 35, 48, 51 }) {
        double Rotation = 0;
        bool Mirrored = false;
        DecodeQuillbedRotation(Code, Rotation, Mirrored);
        EXPECT_GE(Rotation, 0);
        EXPECT_LT(Rotation, 360);
        // The angle and mirror flag are compared after a second decoding, not the codes, so a code
        // may come back as a different number with the same meaning.
        const int Again = StringRotationCode(Rotation, Mirrored);
        double Back = 0;
        bool BackMirrored = false;
        DecodeQuillbedRotation(Again, Back, BackMirrored);
        EXPECT_EQ(Back, Rotation) << Code;
        EXPECT_EQ(BackMirrored, Mirrored) << Code;
    }
}

// U1 has no lock value (locked) and five pads of every shape; R1 is a second component; free records of
// each kind, a target cross and rings, and a net whose connection lines name nodes outside the net.
const char* Fixture = "PCB FILE 4\r\n"
                      "COMP\r\n"
                      "  U1 \r\n"
                      "DIP8\r\n"
                      "LM358\r\n"
                      "100 200 60 0 6 7\r\n"
                      "100 300 60 19 6 7\r\n"
                      "1000 1000 1 0\r\n"
                      "CP\r\n1000 1000 60 60 1 32 2 13\r\n1\r\n"
                      "CP\r\n1100 1000 60 40 2 32 1 13\r\n2\r\n"
                      "CP\r\n1200 1000 60 40 3 32 7 13\r\n3\r\n"
                      "CP\r\n1300 1000 60 40 4 32 6 13\r\n4\r\n"
                      "CP\r\n1400 1000 60 60 1 32 1 13\r\n5\r\n"
                      "CT\r\n1000 900 1400 900 10 7 1\r\n"
                      "ENDCOMP\r\n"
                      "COMP\r\nR1\r\nR0805\r\n10K\r\n0 0 40 0 4 7\r\n0 50 40 0 4 7\r\n2000 100 1 1 1\r\n"
                      "CP\r\n2000 100 50 60 2 0 1 1\r\nA\r\n"
                      "ENDCOMP\r\n"
                      "FA\r\n3000 3000 100 9 10 1\r\n"
                      "FA\r\n3000 3000 200 5 10 6\r\n"
                      "FT\r\n0 0 100 0 12 4 1\r\n"
                      "FV\r\n500 500 50 28\r\n"
                      "FF\r\n50 60 10 20 12\r\n"
                      "FP\r\n2000 2000 300 300 5 0 1 13\r\nX\r\n"
                      "FP\r\n2500 2500 300 300 6 0 1 13\r\nX\r\n"
                      "FP\r\n3000 100 50 50 2 20 1 1\r\nT\r\n"
                      "FS\r\n10 20 80 0 8 7\r\nHELLO\r\n"
                      "NETDEF\r\nGND\r\n1\r\n(\r\nU1-1\r\nU1-2\r\nU9-1\r\nU1-3\r\nU1-4\r\nU1-5\r\n)\r\n"
                      "{\r\n3 5 1\r\n1 2 0\r\n0 2 1\r\n1 9 1\r\n}\r\n"
                      "NETDEF\r\nLOST\r\n0\r\n(\r\nU9-1\r\n)\r\n{\r\n}\r\n"
                      "ENDPCB\r\n";

TEST_F(QuillbedTest, AHandWrittenFileLoadsInBothVersions)
{
    for (const bool Version5 : { false, true }) {
        OpenBoard();
        std::string Bytes = Fixture;
        // Index 9 is the version digit at the end of "PCB FILE 4". The records stay the same, so
        // the differences checked below come from the version alone: the via hole reads 32 instead
        // of the 28 in the text, and the free pad's hole 0 instead of 20.
        if (Version5)
            Bytes[9] = '5';
        ASSERT_TRUE(ReadQuillbedBytes(Bytes)) << ::testing::PrintToString(Messages());
        TComponent* U1 = Find("U1");
        ASSERT_NE(U1, nullptr) << "the designator is trimmed";
        EXPECT_EQ(U1->Pattern, "DIP8");
        EXPECT_EQ(U1->CommentString->Text, "LM358");
        EXPECT_EQ(U1->Unlocked, 0) << "a line without its lock value loads locked";
        EXPECT_EQ(U1->DesignatorShown, 1);
        EXPECT_EQ(U1->CommentShown, 0);
        EXPECT_EQ(U1->RefX, MilToUnits(1000));
        // Of the two text lines in a component, the second, with code 19, places the designator.
        EXPECT_TRUE(U1->DesignatorString->Mirrored);
        EXPECT_EQ(U1->DesignatorString->Rotation, 90);
        EXPECT_EQ(U1->DesignatorString->Layer, TopOverlayLayer);
        EXPECT_EQ(Find("R1")->Unlocked, 1);
        auto Pads = PadsOf(U1);
        ASSERT_EQ(Pads.size(), 5u);
        // Shape code 3 takes its Y size from X, so 60 by 40 loads as 60 by 60. Code 4 is a round
        // pad that keeps both sizes. Plane codes 2, 1, 7, 6 and 1 give 1, 0, 6, 3 and 0, with 6
        // and 3 passed through NormalizePadPlaneConnection.
        struct {
            const char* Name;
            std::int16_t Shape;
            int X, Y;
            std::uint8_t Plane;
        } const Expected[] = { { "1", ShapeRound, 60, 60, 1 }, { "2", ShapeRectangle, 60, 40, 0 },
            { "3", ShapeOctagon, 60, 60, NormalizePadPlaneConnection(MultiLayer, 6) },
            { "4", ShapeRound, 60, 40, NormalizePadPlaneConnection(MultiLayer, 3) }, { "5", ShapeRound, 60, 60, 0 } };
        for (const auto& E : Expected) {
            const TPad* P = Pads[E.Name];
            ASSERT_NE(P, nullptr) << E.Name;
            EXPECT_EQ(P->TopShape, E.Shape) << E.Name;
            EXPECT_EQ(P->BottomShape, E.Shape) << E.Name;
            EXPECT_EQ(P->TopXSize, MilToUnits(E.X)) << E.Name;
            EXPECT_EQ(P->TopYSize, MilToUnits(E.Y)) << E.Name;
            EXPECT_EQ(P->PlaneConnection, E.Plane) << E.Name;
            EXPECT_EQ(P->HoleSize, MilToUnits(32)) << E.Name;
            EXPECT_EQ(P->Component, U1);
        }
        ASSERT_NE(U1->TrackList, nullptr);
        EXPECT_EQ(U1->TrackList->Layer, TopOverlayLayer);

        std::vector<TArc*> Arcs;
        ForEachArc([&](TArc* A) { Arcs.push_back(A); });
        // Sorted by layer, radius and start angle so the indices below do not depend on the order
        // in which ForEachArc visits the arcs.
        std::sort(Arcs.begin(), Arcs.end(), [](const TArc* L, const TArc* R) {
            return std::tuple(L->Layer, L->Radius, L->StartAngle) < std::tuple(R->Layer, R->Radius, R->StartAngle);
        });
        ASSERT_EQ(Arcs.size(), 5u) << "mask 9, mask 5 as two arcs, two rings";
        // Mask 9 joins its two quadrants across zero into a single arc, 270..90. Mask 5 is 1 + 4,
        // quadrants that do not touch, so it needs two arcs, 0..90 and 180..270.
        EXPECT_EQ(Arcs[0]->StartAngle, 270);
        EXPECT_EQ(Arcs[0]->EndAngle, 90);
        EXPECT_EQ(Arcs[0]->Radius, MilToUnits(100));
        EXPECT_EQ(Arcs[1]->Layer, BottomLayer);
        EXPECT_EQ(Arcs[1]->StartAngle, 0);
        EXPECT_EQ(Arcs[1]->EndAngle, 90);
        EXPECT_EQ(Arcs[2]->StartAngle, 180);
        EXPECT_EQ(Arcs[2]->EndAngle, 270);
        for (TArc* Ring : { Arcs[3], Arcs[4] }) {
            EXPECT_EQ(Ring->Layer, FirstMechLayer);
            EXPECT_EQ(Ring->Width, MilToUnits(35));
            // Accepts a ring stored either with equal angles or as a span of 360 degrees.
            EXPECT_EQ(std::fmod(Ring->EndAngle - Ring->StartAngle + 360, 360), 0);
        }
        EXPECT_EQ(Arcs[3]->Radius, MilToUnits(70));
        EXPECT_EQ(Arcs[4]->Radius, MilToUnits(140));

        std::vector<TTrack*> Tracks, Cross;
        // The free pads with shape codes 5 and 6 load as lines and rings on FirstMechLayer, so the
        // layer tells their lines from the ordinary track. U1's own track is not visited here, or
        // Tracks would hold two.
        ForEachTrack([&](TTrack* T) { (T->Layer == FirstMechLayer ? Cross : Tracks).push_back(T); });
        ASSERT_EQ(Tracks.size(), 1u);
        EXPECT_EQ(Tracks[0]->Layer, 4);
        EXPECT_EQ(Tracks[0]->Width, MilToUnits(12));
        EXPECT_EQ(Tracks[0]->PlacedMark, 1);
        ASSERT_EQ(Cross.size(), 2u) << "the target cross";
        for (TTrack* T : Cross) {
            // A cross line runs along one axis, so one of the differences is zero and the sum is
            // its length.
            EXPECT_EQ(T->X2 - T->X1 + T->Y2 - T->Y1, MilToUnits(300));
            EXPECT_EQ(T->Width, MilToUnits(12));
        }

        std::vector<TVia*> Vias;
        ForEachVia([&](TVia* V) { Vias.push_back(V); });
        ASSERT_EQ(Vias.size(), 1u);
        EXPECT_EQ(Vias[0]->HoleSize, MilToUnits(Version5 ? 32 : 28));
        EXPECT_EQ(Vias[0]->PlacedMark, 0);
        std::vector<TFill*> Fills;
        ForEachFill([&](TFill* F) { Fills.push_back(F); });
        ASSERT_EQ(Fills.size(), 1u);
        EXPECT_EQ(Fills[0]->Layer, KeepOutLayer);
        // The text gives the corners as 50 60 and 10 20; the reader orders them, so X1 is the
        // smaller value.
        EXPECT_EQ(Fills[0]->X1, MilToUnits(10));
        std::vector<TPad*> FreePads;
        ForEachPad([&](TPad* P) { FreePads.push_back(P); });
        ASSERT_EQ(FreePads.size(), 1u) << "targets are drawn instead of pads";
        EXPECT_EQ(FreePads[0]->HoleSize, Version5 ? 0 : MilToUnits(20));
        std::vector<TStringPrim*> Strings;
        ForEachString([&](TStringPrim* S) { Strings.push_back(S); });
        ASSERT_EQ(Strings.size(), 1u);
        EXPECT_EQ(Strings[0]->Text, "HELLO");
        EXPECT_EQ(Strings[0]->Height, MilToUnits(80));

        std::vector<TNet*> Nets;
        ForEachNet([&](TNet* N) { Nets.push_back(N); });
        // LOST names just U9-1, and the file has no component U9.
        ASSERT_EQ(Nets.size(), 1u) << "a net without resolvable nodes is dropped";
        TNet* Gnd = Nets[0];
        EXPECT_EQ(Gnd->Name, "GND");
        EXPECT_EQ(Gnd->Layer, MultiLayer);
        std::vector<std::string> Nodes;
        for (TNode* D = Gnd->NodeList; D; D = static_cast<TNode*>(D->Next)) {
            Nodes.push_back(D->Pad->Designator);
            EXPECT_EQ(D->Pad->Net, Gnd);
            EXPECT_EQ(D->Component, U1);
        }
        // U9-1 stands third in the text and leaves no gap: the nodes that resolve keep their file
        // order.
        EXPECT_EQ(Nodes, (std::vector<std::string> { "1", "2", "3", "4", "5" }));
        TConnection* K = Gnd->ConnectionList;
        ASSERT_NE(K, nullptr);
        // Connection lines count the nodes that were kept, not the lines between the brackets.
        // Line three of the list is U9-1, yet 3 means pad 3 and 5 means pad 5. The third number is
        // the routed flag.
        EXPECT_EQ(K->Node1->Pad, Pads["3"]);
        EXPECT_EQ(K->Node2->Pad, Pads["5"]);
        EXPECT_TRUE(IsConnectionRouted(K));
        EXPECT_TRUE(IsConnectionShown(K));
        ASSERT_NE(K->Next, nullptr);
        EXPECT_FALSE(IsConnectionRouted(static_cast<TConnection*>(K->Next)));
        EXPECT_EQ(K->Next->Next, nullptr) << "lines naming node 0 or past the net are passed over";
    }
}

TEST_F(QuillbedTest, ASaveReadsBackAsTheSameBoard)
{
    ASSERT_TRUE(ReadQuillbedBytes(Fixture));
    // What the format translates or leaves out.
    TTrack T;
    // Defaults are copied first because the whole record is handed to AddTrack; the lines after it
    // change just what this test needs.
    CopyTrackDefaults(&T);
    T.Layer = 8;
    T.X2 = MilToUnits(50);
    T.Width = MilToUnits(8);
    AddTrack(T);
    TPad Paste;
    CopyPadDefaults(&Paste);
    Paste.Layer = TopPasteLayer;
    AddPad(Paste);
    TArc A;
    CopyArcDefaults(&A);
    A.Radius = MilToUnits(30);
    A.StartAngle = 10;
    A.EndAngle = 100;
    AddArc(A);
    // The designator's layer decides for the whole component: with the text on a layer the format
    // cannot hold, R1 is left out together with its pad.
    Find("R1")->DesignatorString->Layer = TopSolderLayer;

    const std::string Bytes = Written();
    // The designator's blanks are gone, and the lock value missing from the fixture is now written
    // out as 2, which reads back as locked.
    EXPECT_EQ(Bytes.rfind("PCB FILE 4\r\nCOMP\r\nU1\r\nDIP8\r\nLM358\r\n100 200 60 0 6 7\r\n100 300 60 19 6 7\r\n"
                          "1000 1000 1 0 2\r\n",
                  0),
        0u)
        << Bytes.substr(0, 200);
    // Two layers share code 4, so the layer 8 track returns on layer 4 beside the fixture's own
    // track. That is why OnMid3 must be 2.
    EXPECT_NE(Bytes.find("FT\r\n0 0 50 0 8 4 1\r\n"), std::string::npos) << "mid layer 7 is written on 4";
    EXPECT_NE(Bytes.find("FA\r\n0 0 30 3 "), std::string::npos);
    EXPECT_EQ(Bytes.find("R0805"), std::string::npos) << "a component on the solder mask is not written";
    // With U9-1 and the two out-of-range lines gone, 3 5 and 1 2 still point at the same pads,
    // since the numbers already counted kept nodes.
    EXPECT_NE(
        Bytes.find("NETDEF\r\nGND\r\n1\r\n(\r\nU1-1\r\nU1-2\r\nU1-3\r\nU1-4\r\nU1-5\r\n)\r\n{\r\n3 5 1\r\n1 2 0\r\n}"),
        std::string::npos);
    EXPECT_TRUE(Bytes.ends_with("ENDPCB\r\n"));

    // A fresh board, so that what follows can come just from the saved bytes.
    OpenBoard();
    ASSERT_TRUE(ReadQuillbedBytes(Bytes)) << ::testing::PrintToString(Messages());
    EXPECT_EQ(Find("R1"), nullptr);
    TComponent* U1 = Find("U1");
    ASSERT_NE(U1, nullptr);
    EXPECT_EQ(U1->Unlocked, 0);
    EXPECT_TRUE(U1->DesignatorString->Mirrored);
    EXPECT_EQ(U1->DesignatorString->Rotation, 90);
    EXPECT_EQ(PadsOf(U1)["3"]->TopShape, ShapeOctagon);
    EXPECT_EQ(PadsOf(U1)["4"]->TopYSize, MilToUnits(40));
    int OnMid3 = 0, Pads = 0;
    ForEachTrack([&](TTrack* R) { OnMid3 += R->Layer == 4 ? 1 : 0; });
    ForEachPad([&](TPad*) { ++Pads; });
    EXPECT_EQ(OnMid3, 2) << "mid layer 7 reads back as mid layer 3";
    EXPECT_EQ(Pads, 1) << "the paste-mask pad is not written";
    bool Quadrants = false;
    // Radius 30 singles out the added arc. Its mask is 3, the first two quadrants, so the exact
    // angles are lost and it returns as 0..180.
    ForEachArc([&](TArc* R) { Quadrants |= R->Radius == MilToUnits(30) && R->StartAngle == 0 && R->EndAngle == 180; });
    EXPECT_TRUE(Quadrants) << "10..100 reads back as 0..180";
    ASSERT_NE(GetBoardNetList(), nullptr);
    EXPECT_TRUE(IsConnectionRouted(GetBoardNetList()->ConnectionList));
    // Tracks in one position bucket may come out in another order; the lines are the same.
    auto Lines = [](const std::string& Text) {
        std::vector<std::string> Out;
        // Takes the text up to each CR LF; a tail without one would not be included. Sorting drops
        // the order, so this compares which lines were written and how often, not their sequence.
        for (std::size_t At = 0, End; (End = Text.find("\r\n", At)) != std::string::npos; At = End + 2)
            Out.push_back(Text.substr(At, End - At));
        std::sort(Out.begin(), Out.end());
        return Out;
    };
    // What the format rounds or leaves out was already lost in the first save, so a second one has
    // nothing more to change.
    EXPECT_EQ(Lines(Written()), Lines(Bytes)) << "a second save writes the same records";
}

TEST_F(QuillbedTest, ANetOfMoreThanAThousandNodesKeepsThemAll)
{
    std::string Bytes = "PCB FILE 4\r\nCOMP\r\nJ1\r\nHDR\r\nX\r\n0 0 40 0 4 7\r\n0 0 40 0 4 7\r\n0 0 1 1 1\r\n";
    std::string Nodes;
    // Pads and nodes share the numbers 1 to 1200, so node N must lead to pad N.
    for (int I = 1; I <= 1200; ++I) {
        Bytes += "CP\r\n" + std::to_string(I * 10) + " 0 20 20 1 10 1 13\r\n" + std::to_string(I) + "\r\n";
        Nodes += "J1-" + std::to_string(I) + "\r\n";
    }
    // The one connection joins the first node and the last, which proves that a number above a
    // thousand still finds its node.
    Bytes += "ENDCOMP\r\nNETDEF\r\nBIG\r\n0\r\n(\r\n" + Nodes + ")\r\n{\r\n1 1200 0\r\n}\r\nENDPCB\r\n";
    ASSERT_TRUE(ReadQuillbedBytes(Bytes));
    TNet* N = GetBoardNetList();
    ASSERT_NE(N, nullptr);
    EXPECT_EQ(CountList(N->NodeList), 1200);
    ASSERT_NE(N->ConnectionList, nullptr);
    EXPECT_EQ(N->ConnectionList->Node2->Pad->Designator, "1200");
}

TEST_F(QuillbedTest, DamagedFilesAreRefusedWithTheirMessage)
{
    // In turn: a field that is not a number, a via line with two of its four fields, a coordinate
    // too large once turned into units, a component cut short, a record name without its data, and
    // a version that is not read. 99999999 mils would be 999999990000 units, far over 32 bits.
    for (const char* Bad : { "PCB FILE 4\r\nFT\r\n1 2 x 4 5 6\r\n", "PCB FILE 4\r\nFV\r\n1 2\r\n",
             "PCB FILE 4\r\nFT\r\n0 0 99999999 0 10 1\r\n", "PCB FILE 4\r\nCOMP\r\nU1\r\nP\r\nC\r\n1 2 3\r\n",
             "PCB FILE 4\r\nFA\r\n", "PCB FILE 3\r\n" }) {
        OpenBoard();
        EXPECT_FALSE(ReadQuillbedBytes(Bad)) << Bad;
        // Guards the back() below, which must not be called on an empty list. Messages pile up
        // over the cases, so the newest one is compared.
        ASSERT_FALSE(Messages().empty());
        EXPECT_EQ(Messages().back(), "File Corruption Error") << Bad;
        // Reset so that an abort raised by one damaged text cannot affect the next case.
        AbortRequested = false;
    }
}

TEST_F(QuillbedTest, TheHubOpensAndSavesTheFormat)
{
    // Has to come before LoadBoardFile, as the hub finds the reader and writer through the hooks
    // set here.
    InstallQuillbedBoardFormat();
    WriteFile(PathOf("old.pcb"), Fixture);
    bool ViewRestored = false;
    ASSERT_NE(LoadBoardFile(PathOf("old.pcb"), ViewRestored), lr_Failed) << ::testing::PrintToString(Messages());
    ASSERT_NE(Find("U1"), nullptr);
    ASSERT_TRUE(SaveBoardFile(PathOf("saved"), bsf_Quillbed));
    // The path was given without an extension, and the hub added .PCB.
    const std::string Saved = ReadFile(PathOf("saved.PCB"));
    EXPECT_EQ(Saved.rfind("PCB FILE 4\r\n", 0), 0u);
    OpenBoard();
    ASSERT_NE(LoadBoardFile(PathOf("saved.PCB"), ViewRestored), lr_Failed);
    EXPECT_NE(Find("U1"), nullptr);
    // The hooks are shared beyond this test, so both are emptied once the file has been opened
    // again.
    BoardFormatHooks.ReadQuillbed = nullptr;
    BoardFormatHooks.WriteQuillbed = nullptr;
}

} // namespace
