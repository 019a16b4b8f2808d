// The Tango import on a hand-written file: components, nets, pads and their nodes, tracks, arcs, vias,
// fills, texts, connection lines, and records that are bad or refer to what the file does not hold.
#include "tests/support/fake_services.h"
#include "tests/support/model_session.h"

#include "exchange/common/imported_primitives.h"
#include "exchange/tango/tango_import.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/primitives.h"

#include <string>
#include <vector>

namespace {

constexpr TCoord Mil = UnitsPerMil;

template <typename T>
int Count(T* List)
{
    int N = 0;
    for (; List; List = static_cast<T*>(List->Next))
        ++N;
    return N;
}

TNet* NetNamed(const std::string& Name)
{
    for (TNet* N = GetBoardNetList(); N; N = static_cast<TNet*>(N->Next))
        if (N->Name == Name)
            return N;
    return nullptr;
}

TComponent* ComponentWithPattern(const std::string& Pattern)
{
    for (TComponent* C = GetBoardComponentList(); C; C = static_cast<TComponent*>(C->Next))
        if (C->Pattern == Pattern)
            return C;
    return nullptr;
}

// Two resistors, a four-pin connector; net VCC joins R1-1, R2-1 and J1-1, drawn by one connection line;
// net GND joins four pads without any; net SIG (no "NP") is never made.
const char* const Board = R"(TANGO PCB ASCII FILE VERSION 1.0
COMP R1 x 10K RES400 x 1000 2000 0 0 0 0 1 0
COMP R2 x 4K7 RES400 x 1000 3000 0 0 0 0 2 0
COMP J1 x HDR CON4 x 3000 2000 0 0 0 0 3 0
NET VCC 1 0 0 0 NP
NET GND 2 0 0 0 NP
NET SIG 3 0 0 0 XX
PAD SQ 60 60 32 TL PT 1 1000 2000 1 1 0
PAD RD 60 60 32 ML GT 2 1400 2000 2 1
  0
PAD RD 60 60 32 ML x 1 1000 3000 1 2 0
PAD RD 60 60 32 ML x 2 1400 3000 2 2 0
PAD RD 70 70 40 ML x 1 3000 2000 1 3 0
PAD RD 70 70 40 ML x 2 3000 2100 2 3 0
PAD RD 70 70 40 ML x 3 3000 2200 3 3 0
PAD RD 50 50 0 ML x FREE 500 500 0 0 0
LINE 10 15 1000 2000 3000 2000 1 0 0
LINE 10 15 1000 2000 2500 2500 1 0 0
LINE 12 0 1400 2000 1400 3000 2 0 0
TR 8 8 900 1900 1100 1900 0 1 0
ARC 100 0 0 10 8 5000 5000 0 0 0
ARC 50 90 180 10 0 6000 5000 2 0 0
VIA x 50 28 x 2000 2500 2 0 0
FILL 13 100 100 200 300 0 0 0
POLY 14 4 0 0 0 PNT 10 20 PNT 40 20 PNT 40 80 PNT 10 80
POLY 14 3 0 0 0 PNT 10 20 PNT 40 20 PNT 40 80
TEXT "say \"hi\"" 80 5 0 8 4000 4000 0 0 0 0 0 0
STR .REFDES 50 1 0 8 1100 2100 0 0 0 0 2 0
STR .TYPE 40 0 0 9 1100 2200 0 0 0 0 2 1
STR LABEL 40 0 0 8 1100 2300 0 0 0 0 2 0
UNKNOWN 1 2 3
LINE 10 0 -100 0 100 0 0 0 0
PAD RD 60 60 32 ML x 9 100 100 0 1001 0
VIA x 50 28 x 100 100 5000 0 0
TEXT "word	with tab" 60 0 0 8 100 100 0 0 0 0 0 0
)";

class TangoImportTest : public ModelSession {
protected:
    void SetUp() override
    {
        ModelSession::SetUp();
        OpenBoard();
    }
    FakeServices Services;
};

// A read stopped in its second pass, with the components and nets of the first already read, leaves
// the board as it was.
TEST_F(TangoImportTest, AStoppedReadLeavesTheBoardAsItWas)
{
    Services.AbortAtStep(50);
    EXPECT_FALSE(ImportTangoText(Board));
    EXPECT_TRUE(AbortRequested);
    EXPECT_TRUE(BoardHoldsNothing());
    AbortRequested = false;
}

TEST_F(TangoImportTest, AHandWrittenBoardImportsWithTheExpectedRecords)
{
    TTangoImportCounts Counts;
    ASSERT_TRUE(ImportTangoText(Board, &Counts));
    EXPECT_EQ(Count(GetBoardComponentList()), 3);
    TComponent* R2 = ComponentWithPattern("RES400");
    ASSERT_NE(R2, nullptr);
    TComponent* J1 = ComponentWithPattern("CON4");
    ASSERT_NE(J1, nullptr);
    EXPECT_EQ(J1->RefX, 3000 * Mil);
    EXPECT_EQ(J1->DesignatorString->Text, "J1");
    EXPECT_EQ(J1->CommentString->Text, "HDR");
    EXPECT_EQ(Count(J1->PadList), 3);

    // Nets: only those flagged NP; pads of components become their nodes.
    TNet* Vcc = NetNamed("VCC");
    TNet* Gnd = NetNamed("GND");
    ASSERT_NE(Vcc, nullptr);
    ASSERT_NE(Gnd, nullptr);
    EXPECT_EQ(NetNamed("SIG"), nullptr);
    EXPECT_EQ(Count(Vcc->NodeList), 3);
    EXPECT_EQ(Count(Gnd->NodeList), 3);
    // VCC keeps its one given connection (the line to a point without a pad makes none); GND, without
    // lines, is connected by its topology: a tree over its three nodes, nothing routed and no end missing.
    ASSERT_EQ(Count(Vcc->ConnectionList), 1);
    EXPECT_NE(Vcc->ConnectionList->Node1, nullptr);
    EXPECT_NE(Vcc->ConnectionList->Node2, nullptr);
    EXPECT_EQ(Count(Gnd->ConnectionList), 2);
    for (TConnection* C = Gnd->ConnectionList; C; C = static_cast<TConnection*>(C->Next)) {
        EXPECT_NE(C->Node1, nullptr);
        EXPECT_NE(C->Node2, nullptr);
    }

    // Pads: shape, side, plane connection, designator; the free pad on the board.
    std::vector<TPad> Free;
    ForEachPad([&](TPad* P) { Free.push_back(*P); });
    ASSERT_EQ(Free.size(), 1u);
    EXPECT_EQ(Free[0].Designator, "FREE");
    EXPECT_EQ(Free[0].X, 500 * Mil);
    EXPECT_EQ(Free[0].Layer, MultiLayer);
    TPad* First = nullptr;
    for (TComponent* C = GetBoardComponentList(); C; C = static_cast<TComponent*>(C->Next))
        for (TPad* P = C->PadList; P; P = static_cast<TPad*>(P->Next))
            if (P->X == 1000 * Mil && P->Y == 2000 * Mil)
                First = P;
    ASSERT_NE(First, nullptr);
    EXPECT_EQ(First->TopShape, ShapeRectangle);
    EXPECT_EQ(First->Layer, TopLayer);
    EXPECT_EQ(First->TopXSize, 60 * Mil);
    EXPECT_EQ(First->HoleSize, 32 * Mil);
    EXPECT_EQ(First->Net, Vcc);
    for (TPad* P = First->Component->PadList; P; P = static_cast<TPad*>(P->Next))
        if (P->Designator == "2") {
            EXPECT_EQ(P->PlaneConnection, 1); // GT on a multi-layer pad
        }

    // Tracks, arcs, vias, fills on the translated layers.
    std::vector<TTrack> Tracks;
    ForEachTrack([&](TTrack* T) { Tracks.push_back(*T); });
    ASSERT_EQ(Tracks.size(), 1u);
    EXPECT_EQ(Tracks[0].Layer, 1);
    EXPECT_EQ(Tracks[0].Width, 12 * Mil);
    EXPECT_EQ(Tracks[0].Net, Gnd);
    std::vector<TArc> Arcs;
    ForEachArc([&](TArc* A) { Arcs.push_back(*A); });
    ASSERT_EQ(Arcs.size(), 2u);
    for (const TArc& A : Arcs) {
        if (A.CenterX == 5000 * Mil) {
            EXPECT_EQ(A.Layer, 17); // Tango 8
            EXPECT_EQ(A.EndAngle - A.StartAngle, 360); // sweep 0: a full circle
        } else {
            EXPECT_EQ(A.StartAngle, 90);
            EXPECT_EQ(A.EndAngle, 270);
            EXPECT_EQ(A.Net, Gnd);
        }
    }
    std::vector<TVia> Vias;
    ForEachVia([&](TVia* V) { Vias.push_back(*V); });
    ASSERT_EQ(Vias.size(), 1u);
    EXPECT_EQ(Vias[0].Diameter, 50 * Mil);
    EXPECT_EQ(Vias[0].Net, Gnd);
    std::vector<TFill> Fills;
    ForEachFill([&](TFill* F) { Fills.push_back(*F); });
    ASSERT_EQ(Fills.size(), 2u); // FILL, and the POLY of four points; the POLY of three makes nothing
    for (const TFill& F : Fills) {
        if (F.Layer == 30) {
            EXPECT_EQ(F.X2, 200 * Mil);
        } else {
            EXPECT_EQ(F.Layer, 31);
            EXPECT_EQ(F.X1, 10 * Mil);
            EXPECT_EQ(F.Y2, 80 * Mil);
        }
    }

    // Texts: the escaped quote; rotation 5 mirrored at 90 degrees; a tab inside one word.
    std::vector<TStringPrim> Strings;
    ForEachString([&](TStringPrim* S) { Strings.push_back(*S); });
    ASSERT_EQ(Strings.size(), 2u);
    for (const TStringPrim& S : Strings) {
        if (S.X == 4000 * Mil) {
            EXPECT_EQ(S.Text, "say \"hi\"");
            EXPECT_EQ(S.Rotation, 90);
            EXPECT_EQ(S.Mirrored, 1);
            EXPECT_EQ(S.Height, 80 * Mil);
        } else {
            EXPECT_EQ(S.Text, "word\twith tab");
        }
    }
    // .REFDES and .TYPE place the component's own strings; other texts join its list.
    EXPECT_EQ(R2->DesignatorString->X, 1100 * Mil);
    EXPECT_EQ(R2->DesignatorString->Rotation, 90);
    EXPECT_EQ(R2->DesignatorString->Text, "R2");
    EXPECT_EQ(R2->CommentString->Layer, 18);
    EXPECT_EQ(R2->CommentString->Text, "4K7");
    ASSERT_EQ(Count(R2->StringList), 1);
    EXPECT_EQ(R2->StringList->Text, "LABEL");

    // Off-board line, pad of component 1001, via of net 5000: reported and skipped, nothing else lost.
    EXPECT_EQ(Counts.Skipped, 3);
    ASSERT_EQ(Services.MessageTexts().size(), 1u);
    EXPECT_NE(Services.MessageTexts()[0].find("3 Tango records"), std::string::npos);
    EXPECT_FALSE(CurrentBoard->Modified);
}

TEST_F(TangoImportTest, TheLayerTable)
{
    const std::vector<std::pair<long, TLayer>> Cases = { { 0, 1 }, { 1, 16 }, { 2, 23 }, { 7, 5 }, { 8, 17 },
        { 12, 29 }, { 15, 14 }, { 16, 33 }, { 18, 32 }, { 19, 6 }, { 22, 9 }, { 23, 15 }, { -1, 15 }, { 999, 15 } };
    for (auto [Tango, Layer] : Cases)
        EXPECT_EQ(TangoLayer(Tango), Layer) << Tango;
}

TEST_F(TangoImportTest, EmptyAndGarbageInputsMakeAnEmptyBoard)
{
    for (const char* Text : { "", "TANGO\n", "\"unterminated", "COMP", "POLY 1 4 0 0 0 PNT" }) {
        ASSERT_TRUE(ImportTangoText(Text)) << Text;
        EXPECT_EQ(GetBoardComponentList(), nullptr) << Text;
        int Pads = 0;
        ForEachPad([&](TPad*) { ++Pads; });
        EXPECT_EQ(Pads, 0) << Text;
    }
}

} // namespace
