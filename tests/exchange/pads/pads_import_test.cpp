// The PADS-PCB import on hand-written files: settings, texts, lines and copper, decals, part types, parts
// and routes, the units of the header, and the records that are bad and left out on their own.
#include "tests/exchange/pads/pads_fixture.h"
#include "tests/support/fake_services.h"
#include "tests/support/model_session.h"

#include "exchange/common/imported_primitives.h"
#include "exchange/common/outline_hatching.h"
#include "exchange/pads/pads_import.h"
#include "exchange/pads/pads_reader.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/primitives.h"
#include "model/session_settings.h"
#include "model/settings_records.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr TCoord Mil = UnitsPerMil;

template <typename T>
std::vector<T*> Items(T* List)
{
    std::vector<T*> V;
    for (; List; List = static_cast<T*>(List->Next))
        V.push_back(List);
    return V;
}

std::vector<TTrack*> BoardTracks()
{
    std::vector<TTrack*> V;
    ForEachTrack([&](TTrack* T) { V.push_back(T); });
    return V;
}

TNet* NetNamed(const std::string& Name)
{
    for (TNet* N : Items(GetBoardNetList()))
        if (N->Name == Name)
            return N;
    return nullptr;
}

TComponent* Part(const std::string& Designator)
{
    for (TComponent* C : Items(GetBoardComponentList()))
        if (C->DesignatorString && C->DesignatorString->Text == Designator)
            return C;
    return nullptr;
}

TPad* PadNamed(TComponent* C, const std::string& Name)
{
    for (TPad* P : Items(C->PadList))
        if (P->Designator == Name)
            return P;
    return nullptr;
}

class PadsImportTest : public ModelSession {
protected:
    void SetUp() override
    {
        ModelSession::SetUp();
        OpenBoard();
    }
    FakeServices Services;
};

TEST_F(PadsImportTest, AHandWrittenBoardImportsWithTheExpectedRecords)
{
    SessionSettings->TrackWidth = 33 * Mil;
    TPadsImportCounts Counts;
    ASSERT_TRUE(ImportPadsText(PadsBoard, &Counts));

    // Settings: text heights at six tenths, half the pad-to-pad clearance, the snap grid back at 20 mil and
    // the session's track width put back.
    EXPECT_EQ(SessionSettings->StringSize, 60 * Mil);
    EXPECT_EQ(SessionSettings->DesignatorDefaults.TextHeight, 60 * Mil);
    EXPECT_EQ(GetDesignRules()->PadClearance, 65'000);
    EXPECT_EQ(GetDesignRules()->ViaClearance, 65'000);
    EXPECT_DOUBLE_EQ(GetSnapGrid(), 20.0 * Mil);
    EXPECT_EQ(SessionSettings->TrackWidth, 33 * Mil);

    std::vector<TStringPrim*> Strings;
    ForEachString([&](TStringPrim* S) { Strings.push_back(S); });
    ASSERT_EQ(Strings.size(), 1u);
    EXPECT_EQ(Strings[0]->Text, "HELLO");
    EXPECT_EQ(Strings[0]->Height, 60 * Mil);
    EXPECT_EQ(Strings[0]->Mirrored, 1);

    // The board outline: four tracks of 10 mil on the multi-layer; the trace in net VCC on layer 1.
    int Outline = 0;
    TTrack* Trace = nullptr;
    for (TTrack* T : BoardTracks()) {
        if (T->Layer == MultiLayer && T->Width == 10 * Mil)
            ++Outline;
        if (T->Layer == 1 && T->Width == 12 * Mil && T->Y1 == 100 * Mil)
            Trace = T;
    }
    EXPECT_EQ(Outline, 4);
    ASSERT_NE(Trace, nullptr);
    ASSERT_NE(Trace->Net, nullptr);
    EXPECT_EQ(Trace->Net->Name, "VCC");

    std::vector<TArc*> Arcs;
    ForEachArc([&](TArc* A) { Arcs.push_back(A); });
    ASSERT_EQ(Arcs.size(), 1u);
    EXPECT_EQ(Arcs[0]->Radius, 100 * Mil);
    EXPECT_EQ(Arcs[0]->CenterX, 500 * Mil);
    EXPECT_EQ(Arcs[0]->CenterY, 2500 * Mil);
    EXPECT_DOUBLE_EQ(Arcs[0]->StartAngle, 0);
    EXPECT_DOUBLE_EQ(Arcs[0]->EndAngle, 90);

    // The GND pour is one fill in a new net; the copper area of each part of decal RES one fill as well.
    std::vector<TFill*> Fills;
    ForEachFill([&](TFill* F) { Fills.push_back(F); });
    ASSERT_EQ(Fills.size(), 3u);
    TNet* Gnd = NetNamed("GND");
    ASSERT_NE(Gnd, nullptr);
    int GndFills = 0;
    for (TFill* F : Fills)
        GndFills += F->Net == Gnd && F->X1 == 3000 * Mil && F->Y2 == 2500 * Mil;
    EXPECT_EQ(GndFills, 1);

    // Parts: the unknown type is left out alone, and told; the rest are placed.
    EXPECT_EQ(Counts.MissingParts, 1);
    ASSERT_EQ(Services.Messages.size(), 1u);
    EXPECT_NE(Services.Messages[0].Text.find("Missing Part Type For Component : NOSUCH"), std::string::npos);
    EXPECT_NE(Services.Messages[0].Text.find("Unknown pin in connection R9.1 R1.K"), std::string::npos);
    ASSERT_EQ(Items(GetBoardComponentList()).size(), 3u);
    TComponent* R1 = Part("R1");
    ASSERT_NE(R1, nullptr);
    EXPECT_EQ(R1->Pattern, "RES");
    EXPECT_EQ(R1->CommentString->Text, "RESISTOR");
    EXPECT_EQ(R1->CommentShown, 0);
    EXPECT_EQ(R1->DesignatorString->Y, 1100 * Mil);
    EXPECT_EQ(R1->CommentString->Y, 1100 * Mil - 72 * Mil);
    ASSERT_EQ(Items(R1->PadList).size(), 3u);
    TPad* A = PadNamed(R1, "A");
    TPad* K = PadNamed(R1, "K");
    TPad* W = PadNamed(R1, "W");
    ASSERT_TRUE(A && K && W);
    // Pins 1 and 3 take the stack for every pin, pin 2 its own.
    EXPECT_EQ(A->X, 900 * Mil);
    EXPECT_EQ(A->TopShape, ShapeRound);
    EXPECT_EQ(A->TopXSize, 60 * Mil);
    EXPECT_EQ(A->Layer, MultiLayer);
    EXPECT_EQ(A->HoleSize, 30 * Mil);
    EXPECT_EQ(K->TopShape, ShapeRectangle);
    EXPECT_EQ(K->TopXSize, 40 * Mil);
    EXPECT_EQ(W->X, 1100 * Mil);
    EXPECT_EQ(Items(R1->TrackList).size(), 1u);
    EXPECT_EQ(Items(R1->StringList).size(), 1u);

    TComponent* R2 = Part("R2");
    ASSERT_NE(R2, nullptr);
    EXPECT_EQ(R2->LockedFlag || !R2->Unlocked, true);
    // Turned by 90 degrees and flipped about the reference point: the pins run along Y.
    TPad* R2A = PadNamed(R2, "A");
    ASSERT_NE(R2A, nullptr);
    EXPECT_EQ(R2A->X, 2000 * Mil);
    EXPECT_EQ(std::abs(R2A->Y - 1000 * Mil), 100 * Mil);

    // The second decal of the part type, with the label where the part line puts it.
    TComponent* R3 = Part("R3");
    ASSERT_NE(R3, nullptr);
    EXPECT_EQ(R3->Pattern, "RESALT");
    EXPECT_EQ(Items(R3->PadList).size(), 2u);
    EXPECT_EQ(R3->DesignatorString->X, 3010 * Mil);
    EXPECT_EQ(R3->DesignatorString->Y, 1020 * Mil);
    EXPECT_EQ(R3->PadList->BottomXSize, 50 * Mil);
    EXPECT_EQ(R3->PadList->TopXSize, 0);

    // Routes: the net of the copper trace gets the signal width; the connection naming an unknown part is
    // left out and the one after it still read.
    TNet* Vcc = NetNamed("VCC");
    ASSERT_NE(Vcc, nullptr);
    EXPECT_EQ(Vcc->TrackWidth, 12 * Mil);
    EXPECT_EQ(Counts.BadConnections, 1);
    ASSERT_EQ(Items(Vcc->ConnectionList).size(), 3u);
    EXPECT_EQ(A->Net, Vcc);
    EXPECT_EQ(PadNamed(R2, "A")->Net, Vcc);

    int Routed = 0, Unrouted = 0;
    for (TConnection* C : Items(Vcc->ConnectionList)) {
        int Tracks = 0;
        for (TTrack* T : BoardTracks())
            Tracks += T->RouteConnection == C;
        if (C->Flags & cf_Routed) {
            ++Routed;
            EXPECT_EQ(C->RoutedBy, 99);
            EXPECT_EQ(Tracks, 3);
        } else {
            ++Unrouted;
        }
        ASSERT_NE(C->Node1, nullptr);
        ASSERT_NE(C->Node2, nullptr);
    }
    EXPECT_EQ(Routed, 1);
    EXPECT_EQ(Unrouted, 2);

    // The layer change of the routed connection: a via of the via decal's size.
    std::vector<TVia*> Vias;
    ForEachVia([&](TVia* V) { Vias.push_back(V); });
    TVia* Through = nullptr;
    for (TVia* V : Vias)
        if (V->X == 1500 * Mil && V->Y == 1000 * Mil)
            Through = V;
    ASSERT_NE(Through, nullptr);
    EXPECT_EQ(Through->Diameter, 30 * Mil);
    EXPECT_EQ(Through->HoleSize, 15 * Mil);
    EXPECT_EQ(Through->Net, Vcc);
}

// The copper area of a part lies where the turned and flipped part has it, beside its pads.
// A read stopped at its last step, with the parts, nets, routes and copper read, leaves the board as it
// was.
TEST_F(PadsImportTest, AStoppedReadLeavesTheBoardAsItWas)
{
    ASSERT_TRUE(ImportPadsText(PadsBoard));
    const int Steps = Services.ProgressSteps;
    ASSERT_GT(Steps, 2);
    OpenBoard();
    Services.ProgressSteps = 0;
    Services.AbortAtStep(Steps);
    EXPECT_FALSE(ImportPadsText(PadsBoard));
    EXPECT_TRUE(AbortRequested);
    EXPECT_TRUE(BoardHoldsNothing());
    AbortRequested = false;
}

TEST_F(PadsImportTest, PartCopperFollowsTheTurnedAndFlippedPart)
{
    ASSERT_TRUE(ImportPadsText(PadsBoard));
    TComponent* R2 = Part("R2");
    ASSERT_NE(R2, nullptr);
    // The decal's area spans X 20..60 and Y -20..20 mil from the reference point; pin 3 sits at X 100.
    TPad* W = PadNamed(R2, "W");
    ASSERT_NE(W, nullptr);
    const TCoord DX = W->X - R2->RefX, DY = W->Y - R2->RefY;
    ASSERT_EQ(std::abs(DX) + std::abs(DY), 100 * Mil);
    ASSERT_EQ(DX, 0); // turned: pin 3 no longer lies along X
    // The area's centre lies 40 mil from the reference point, towards pin 3.
    TFill* Area = nullptr;
    ForEachFill([&](TFill* F) {
        if ((F->X1 + F->X2) / 2 == R2->RefX + DX * 2 / 5 && (F->Y1 + F->Y2) / 2 == R2->RefY + DY * 2 / 5)
            Area = F;
    });
    EXPECT_NE(Area, nullptr);
}

struct TUnitsCase {
    const char* Header;
    const char* Units; // the *PCB* line, or empty
    TCoord Length; // of a track 1 file unit long
    bool Millimetres;
};

TEST_F(PadsImportTest, HeaderAndUnitsSetTheScaleOfEveryNumber)
{
    const TUnitsCase Cases[] = {
        { "*PADS-PCB*-INCHES*", "UNITS 0", 1 * Mil, false },
        { "*PADS2000-INCHES*", "UNITS 0", 1000 * Mil, false },
        { "*PADS2000-INCHES*", "", 1 * Mil, false },
        { "*PADS2000-MILS*", "UNITS 1", 100'000'000 / 254, true },
        // The factor of an inches header is not carried into the next import.
        { "*PADS-XYZ*", "UNITS 0", 1 * Mil, false },
    };
    for (const TUnitsCase& C : Cases) {
        SCOPED_TRACE(std::string(C.Header) + " " + C.Units);
        OpenBoard();
        const std::string Text
            = std::string(C.Header) + "\n*PCB*\n" + C.Units + "\n*LINES*\nL LINES 0 0 1\nOPEN 2 0 1\n1 1\n2 1\n*END*\n";
        ASSERT_TRUE(ImportPadsText(Text));
        const std::vector<TTrack*> Tracks = BoardTracks();
        ASSERT_EQ(Tracks.size(), 1u);
        EXPECT_NEAR(Tracks[0]->X2 - Tracks[0]->X1, C.Length, 1);
        EXPECT_EQ(IsBoardImperialUnits(), !C.Millimetres);
    }
}

// Records that name layers outside the map, pins that do not exist or lie off the board are left out one by
// one, counted and reported once; the rest of their section is read.
TEST_F(PadsImportTest, BadRecordsAreLeftOutAloneAndReported)
{
    const char* Text = R"(*PADS-PCB*
*LINES*
L1 LINES 0 0 2
OPEN 2 5 77
0 0
10 0
OPEN 2 5 2
0 0
10 0
L2 LINES 99999999999 0 1
OPEN 2 5 1
0 0
10 0
*PARTDECAL*
D 0 0 0 0 0 0 2 1 0
T0 0
T100 0
PAD 0 2
-2 60 R 30
0 60 R 30
BURIEDVIA 0 0 0 0 0 0 0 1 0
PAD 0 2
-2 20 R 10
0 20 R 10
*PARTTYPE*
P D X 0 0 0
*PART*
U1 P 1000 1000 0 U N 0 0 0 0
*ROUTE*
*SIGNAL* THIS_NET_NAME_IS_LONGER_THAN_TWENTY 10 0
U1.1 U7.2 R
1000 1000 V1 0
1100 1000 V31 0
U1.1 U1.2 R
1000 1000 V3 0
1050 1000 B5 0
1100 1000 V5 0
1100 1100 B1 0
1100 1000 V31 0
*END*
)";
    TPadsImportCounts Counts;
    ASSERT_TRUE(ImportPadsText(Text, &Counts));
    EXPECT_EQ(Counts.BadLayers, 1);
    EXPECT_EQ(Counts.OffBoard, 1);
    EXPECT_EQ(Counts.BadConnections, 1);
    // The blind via from layer 3 to 5 fits no pair and is counted; 5 to 1 keeps the through via.
    EXPECT_EQ(Counts.BadBlindVias, 1);
    ASSERT_EQ(GetBoardNetList() ? Items(GetBoardNetList()).size() : 0u, 1u);
    TNet* Net = GetBoardNetList();
    EXPECT_EQ(Net->Name.size(), 20u);
    ASSERT_EQ(Items(Net->ConnectionList).size(), 1u);
    EXPECT_TRUE(Net->ConnectionList->Flags & cf_Routed);
    int Vias = 0;
    ForEachVia([&](TVia* V) {
        ++Vias;
        EXPECT_EQ(V->Diameter, 20 * Mil);
    });
    EXPECT_EQ(Vias, 2);
    bool Reported = false;
    for (const auto& M : Services.Messages)
        Reported = Reported
            || M.Text == "Bad Layer Assignment for Blind/Buried Vias.\n1 Blind/Buried Vias Set to Through-Hole.";
    EXPECT_TRUE(Reported);
}

// A small file of many board-sized copper triangles with a 1 mil hatch would lay millions of tracks:
// the import stops at its bound, says how many outlines it left unfilled, and each problem is a line.
TEST_F(PadsImportTest, HatchingStopsAtTheImportsBoundAndSaysWhatWasLeftOut)
{
    std::string Text = "*PADS-PCB*\n*LINES*\n";
    for (int I = 1; I <= 100; ++I)
        Text += "P" + std::to_string(I) + " COPPER 0 0 1 GND\nCOPPER 4 1 1\n100 100\n99000 100\n50000 99000\n100 100\n";
    Text += "L1 LINES 0 0 1\nOPEN 2 5 77\n0 0\n10 0\n*END*\n";
    TPadsImportCounts Counts;
    ASSERT_TRUE(ImportPadsText(Text, &Counts));
    const std::size_t Tracks = BoardTracks().size();
    EXPECT_GT(Tracks, static_cast<std::size_t>(MaxImportHatchTracks) * 9 / 10);
    EXPECT_LE(Tracks, static_cast<std::size_t>(MaxImportHatchTracks) + 100 * 3); // the outlines' edges too
    EXPECT_EQ(Counts.OutlinesCut, 98);
    ASSERT_EQ(Services.Messages.size(), 1u);
    const std::string& M = Services.Messages[0].Text;
    EXPECT_NE(M.find(HatchBoundText(98) + "\n"), std::string::npos) << M;
    EXPECT_NE(M.find("\n1 PADS-PCB records were left out"), std::string::npos) << M;
    EXPECT_EQ(M.find('\r'), std::string::npos) << M;
}

// A board drawn left of the origin is moved into the board's range: 100 mil from its edge, whole mil.
TEST_F(PadsImportTest, ABoardWithNegativeExtentsIsMovedIntoRange)
{
    ASSERT_TRUE(ImportPadsText("*PADS-PCB*\n*LINES*\nL LINES -5000 200 1\nOPEN 2 0 1\n0 0\n1000 0\n*END*\n"));
    const std::vector<TTrack*> Tracks = BoardTracks();
    ASSERT_EQ(Tracks.size(), 1u);
    EXPECT_EQ(Tracks[0]->X1, 100 * Mil);
    EXPECT_EQ(Tracks[0]->X2, 1100 * Mil);
    EXPECT_EQ(Tracks[0]->Y1, 200 * Mil);
}

// With a header that carries units words, a decal's own word sets its scale for that decal alone.
TEST_F(PadsImportTest, ADecalsUnitsWordHoldsForThatDecalOnly)
{
    const char* Text = "*PADS2000-MILS*\n*PARTDECAL*\n"
                       "MM M 0 0 0 0 0 0 2 1 0\nT0 0\nT1 0\nPAD 0 0\n"
                       "MIL I 0 0 0 0 0 0 2 1 0\nT0 0\nT100 0\nPAD 0 0\n"
                       "*PARTTYPE*\nA MM U X 0 0 0\nB MIL U X 0 0 0\n"
                       "*PART*\nU1 A 1000 1000 0 U N 0 0 0 0\nU2 B 1000 2000 0 U N 0 0 0 0\n*END*\n";
    ASSERT_TRUE(ImportPadsText(Text));
    const TComponent* U1 = Part("U1");
    const TComponent* U2 = Part("U2");
    ASSERT_TRUE(U1 && U2);
    ASSERT_TRUE(U1->PadList && U1->PadList->Next && U2->PadList && U2->PadList->Next);
    // One millimetre between the pins of the first decal, 100 mil in the second.
    EXPECT_NEAR(std::abs(U1->PadList->X - Items(U1->PadList)[1]->X), 393'701, 1);
    EXPECT_EQ(std::abs(U2->PadList->X - Items(U2->PadList)[1]->X), 100 * Mil);
}

struct TStackCase {
    const char* Lines;
    std::int16_t Layer;
    TCoord TopX, MidX, BottomX;
};

TEST_F(PadsImportTest, PadStacksGiveTheirLayerAndSizes)
{
    const TStackCase Cases[] = {
        { "PAD 0 2\n-2 40 R 20\n0 40 R 20\n", MultiLayer, 40 * Mil, 50 * Mil, 40 * Mil },
        { "PAD 0 1\n0 40 S 0\n", BottomLayer, 0, 0, 40 * Mil },
        { "PAD 0 1\n-2 40 S 0\n", TopLayer, 40 * Mil, 50 * Mil, 50 * Mil },
        { "PAD 0 0\n", MultiLayer, 50 * Mil, 50 * Mil, 50 * Mil },
        // An inner signal layer keeps the smaller width.
        { "PAD 0 3\n-2 60 R 20\n0 60 R 20\n3 40 R\n", MultiLayer, 60 * Mil, 40 * Mil, 60 * Mil },
        { "PAD 0 3\n-2 60 R 20\n0 60 R 20\n3 70 R\n", MultiLayer, 60 * Mil, 50 * Mil, 60 * Mil },
    };
    for (const TStackCase& C : Cases) {
        SCOPED_TRACE(C.Lines);
        OpenBoard();
        const std::string Text = std::string("*PADS-PCB*\n*PARTDECAL*\nD 0 0 0 0 0 0 1 1 0\nT0 0\n") + C.Lines
            + "*PARTTYPE*\nP D X 0 0 0\n*PART*\nU1 P 1000 1000 0 U N 0 0 0 0\n*END*\n";
        ASSERT_TRUE(ImportPadsText(Text));
        ASSERT_NE(GetBoardComponentList(), nullptr);
        TPad* P = GetBoardComponentList()->PadList;
        ASSERT_NE(P, nullptr);
        EXPECT_EQ(P->Layer, C.Layer);
        EXPECT_EQ(P->TopXSize, C.TopX);
        EXPECT_EQ(P->MidXSize, C.MidX);
        EXPECT_EQ(P->BottomXSize, C.BottomX);
        EXPECT_EQ(P->Designator, "1");
    }
}

TEST(PadsReader, WordsLinesAndNumbers)
{
    TPadsReader R("  *PCB*\tGENERAL\r\nUNITS 1.5e1 x\n\nlast");
    EXPECT_EQ(R.Word(), "*PCB*");
    EXPECT_EQ(R.Line(), "\tGENERAL");
    EXPECT_EQ(R.Word(), "UNITS");
    EXPECT_EQ(R.Integer(), 15);
    EXPECT_EQ(R.Integer(), 0);
    EXPECT_EQ(R.Line(), "");
    EXPECT_EQ(R.Word(), "last");
    EXPECT_EQ(R.Word(), "");
    EXPECT_TRUE(R.AtEnd());

    std::string Line = " \tR1.A\tX R2.B  P";
    EXPECT_EQ(NextLineWord(Line), "R1.A\tX");
    EXPECT_EQ(NextLineWord(Line), "R2.B");
    EXPECT_TRUE(LineHasMore(Line));
    EXPECT_EQ(NextLineWord(Line), "P");
    EXPECT_FALSE(LineHasMore(Line));
    EXPECT_EQ(PadsInteger("nan"), 0);
    EXPECT_EQ(PadsInteger("1e99"), 2147483647);
    EXPECT_TRUE(ContainsText("*remark", "*REMARK*"));
    EXPECT_FALSE(EndsPadsSection("*REMARK*"));
    EXPECT_TRUE(EndsPadsSection("*END*"));
}

} // namespace
