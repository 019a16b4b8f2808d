// The PDIF import on hand-written files: layers, units, pictures, pad stacks, symbols and their
// instances with pins and nets, polygons, the move into the positive range, and damaged input.
#include "tests/support/fake_services.h"
#include "tests/support/model_session.h"

#include "exchange/common/imported_primitives.h"
#include "exchange/common/layer_translation.h"
#include "exchange/common/outline_hatching.h"
#include "exchange/pdif/pdif_import.h"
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

// A board with two layers named in the file, one pad stack (top size and a hole: multi-layer), a
// resistor symbol with two pins placed twice (once turned by 90 degrees, once on the bottom side),
// a net drawn with a track and a via, an annotation picture and a polygon.
const char* const Board = R"(% hand-written test board
{COMPONENT testboard
 {ENVIRONMENT
  {LYRSTR "PADCOM" 1 "PADSLD" 2 "SLKSCR" 3 "PIN" 4 "BRDOUT" 5}
  {DBUNIT "MIL"}
 }
 {DETAIL
  {PAD_STACK
   {PAD 3 "RND60" "RND60"}
   {PAD_DEF RND60
    {PIC [LY PADCOM] [WD 0] {C 0 0 25}}
    {PIC [LY PIN] [WD 0] {C 0 0 15}}
   }
  }
  {SUBCOMP
   {COMP_DEF RES
    {PIC [LY SLKSCR] [WD 8] {L -50 0 50 0}}
    {PIN_DEF {P 1 {PLOC -100 0} {PT 3}} {P 2 {PLOC 100 0} {PT 3}}}
   }
   {I RES R1 {ATR {IN {PL 1000 1000} {RO 1}} {EX {AT VALUE "10K" 0 50}}} {ASG {PN "PN123" 10 20}}
    {CN 1 VCC 2 GND}}
   {I RES R2 {ATR {IN {PL 2000 1000} {PS B}}} {CN VCC}}
   {I NOSUCH U9 {ATR {IN {PL 3000 1000}}}}
  }
  {NET_DEF
   {N GND {DG [LY PADSLD] [WD 12] {W 1000 1100 2000 1100 2100 1200} {V 2100 1200 3}}}
   {N AVERYLONGNETNAMEOVERTWENTY {DG {W 0 0 10 10}}}
   {N AVERYLONGNETNAMEOVERTWENTY {DG {W 0 10 10 20}}}
  }
  {ANNOTATE
   {PIC [LY BRDOUT] [WD 0] [TS 80] [TR 2] {T "TOP SIDE" 500 500} {R 0 0 4000 3000}
    {FR 100 100 200 200} {A 300 300 50 0 90} {C 400 400 20}
    [LY NOWHERE] {T Label word 10 10}
    [LY PADCOM] {L 10 10}
    {POLY {POLYAP 10} {OL 0 3000 2000 3200 2000 3200 2200 3000 2200}}
    {POLY {POLYAP 10} {OL 0 3500 2000 3600 2100 3500 2200 3400 2100}}
   }
  }
 }
}
)";

class PdifImportTest : public ModelSession {
protected:
    void SetUp() override
    {
        ModelSession::SetUp();
        OpenBoard();
    }
    FakeServices Services;
};

TComponent* Designated(const std::string& Text)
{
    for (TComponent* C = GetBoardComponentList(); C; C = static_cast<TComponent*>(C->Next))
        if (C->DesignatorString && C->DesignatorString->Text == Text)
            return C;
    return nullptr;
}

TPad* PadOf(TComponent* C, const std::string& Name)
{
    for (TPad* P = C->PadList; P; P = static_cast<TPad*>(P->Next))
        if (P->Designator == Name)
            return P;
    return nullptr;
}

TNet* NetNamed(const std::string& Name)
{
    for (TNet* N = GetBoardNetList(); N; N = static_cast<TNet*>(N->Next))
        if (N->Name == Name)
            return N;
    return nullptr;
}

TEST_F(PdifImportTest, RecognisedByItsFirstBlockAfterComments)
{
    EXPECT_TRUE(IsPdifText(Board));
    EXPECT_TRUE(IsPdifText("{COMPONENT x}"));
    EXPECT_FALSE(IsPdifText("{SYMBOL x}"));
    EXPECT_FALSE(IsPdifText("PCB FILE 6 VERSION 2.70"));
    EXPECT_FALSE(IsPdifText(""));
}

TEST_F(PdifImportTest, AHandWrittenBoardImportsWithTheExpectedRecords)
{
    TPdifImportCounts Counts;
    ASSERT_TRUE(ImportPdifText(Board, &Counts));
    EXPECT_EQ(PdifLayerTable.LastIndex, 4);

    // Instances: R1 turned by 90 degrees about its placement, R2 on the bottom side; U9 names no symbol.
    EXPECT_EQ(Counts.Components, 2);
    TComponent* R1 = Designated("R1");
    TComponent* R2 = Designated("R2");
    ASSERT_NE(R1, nullptr);
    ASSERT_NE(R2, nullptr);
    EXPECT_EQ(Designated("U9"), nullptr);
    EXPECT_EQ(R1->Pattern, "RES");
    TPad* R1Pin1 = PadOf(R1, "1");
    ASSERT_NE(R1Pin1, nullptr);
    EXPECT_EQ(R1Pin1->X, 1000 * Mil);
    EXPECT_EQ(R1Pin1->Y, 900 * Mil);
    // The pad stack: a top size and a hole make a multi-layer pad with the top copied down.
    EXPECT_EQ(R1Pin1->Layer, MultiLayer);
    // Twice the radius plus the line width (0 is 10 mil).
    EXPECT_EQ(R1Pin1->TopXSize, 60 * Mil);
    EXPECT_EQ(R1Pin1->BottomXSize, 60 * Mil);
    EXPECT_EQ(R1Pin1->HoleSize, 40 * Mil);
    ASSERT_EQ(Count(R1->TrackList), 1);
    EXPECT_EQ(R1->TrackList->X1, 1000 * Mil);
    EXPECT_EQ(R1->TrackList->Layer, 17);
    // The attribute text turns with the part; the part-number text only moves with it.
    ASSERT_EQ(Count(R1->StringList), 2);
    for (TStringPrim* S = R1->StringList; S; S = static_cast<TStringPrim*>(S->Next)) {
        if (S->Text == "VALUE 10K") {
            // Turned text is moved right by its extent's width, a few units here.
            EXPECT_NEAR(S->X, 950 * Mil, Mil);
            EXPECT_EQ(S->Y, 1000 * Mil);
            EXPECT_EQ(S->Rotation, 90);
        } else {
            EXPECT_EQ(S->Text, "PN123");
            EXPECT_EQ(S->X, 1010 * Mil);
            EXPECT_EQ(S->Y, 1020 * Mil);
        }
    }
    EXPECT_EQ(R2->Layer, BottomLayer);
    EXPECT_EQ(R2->DesignatorString->Layer, 18);

    // Nets from the pins: named on R1, positional on R2 (one net for two pads leaves the second free).
    TNet* Vcc = NetNamed("VCC");
    TNet* Gnd = NetNamed("GND");
    ASSERT_NE(Vcc, nullptr);
    ASSERT_NE(Gnd, nullptr);
    EXPECT_EQ(R1Pin1->Net, Vcc);
    EXPECT_EQ(PadOf(R1, "2")->Net, Gnd);
    EXPECT_EQ(PadOf(R2, "1")->Net, Vcc);
    EXPECT_EQ(PadOf(R2, "2")->Net, nullptr);
    EXPECT_EQ(Count(Vcc->NodeList), 2);
    EXPECT_EQ(Count(Vcc->ConnectionList), 1);
    EXPECT_EQ(Count(Gnd->NodeList), 1);
    // A long name is cut once and then found again.
    int Long = 0;
    ForEachNet([&](TNet* N) { Long += N->Name == "AVERYLONGNETNAMEOVER"; });
    EXPECT_EQ(Long, 1);

    // Net graphics on the bottom layer with the net; the via takes its size and hole from its stack.
    int GndTracks = 0;
    ForEachTrack([&](TTrack* T) {
        if (T->Net == Gnd) {
            ++GndTracks;
            EXPECT_EQ(T->Layer, 16);
            EXPECT_EQ(T->Width, 12 * Mil);
        }
    });
    EXPECT_EQ(GndTracks, 2);
    std::vector<TVia> Vias;
    ForEachVia([&](TVia* V) { Vias.push_back(*V); });
    ASSERT_EQ(Vias.size(), 1u);
    EXPECT_EQ(Vias[0].Diameter, 60 * Mil);
    EXPECT_EQ(Vias[0].HoleSize, 40 * Mil);
    EXPECT_EQ(Vias[0].Net, Gnd);

    // The picture: width 0 is 10 mil; the rectangle is four tracks; fill, arc, circle.
    int Outline = 0;
    ForEachTrack([&](TTrack* T) { Outline += T->Layer == 31 && T->Width == 10 * Mil; });
    EXPECT_EQ(Outline, 4);
    std::vector<TArc> Arcs;
    ForEachArc([&](TArc* A) { Arcs.push_back(*A); });
    ASSERT_EQ(Arcs.size(), 2u);
    // Texts: rotation code 2 is 180 degrees; an unknown layer is the top overlay; a word where the
    // position should be joins the text.
    std::vector<TStringPrim> Strings;
    ForEachString([&](TStringPrim* S) { Strings.push_back(*S); });
    ASSERT_EQ(Strings.size(), 2u);
    for (const TStringPrim& S : Strings) {
        EXPECT_EQ(S.Rotation, 180);
        EXPECT_EQ(S.Height, 80 * Mil);
        if (S.Layer == 17) {
            EXPECT_EQ(S.Text, "Label\" word");
        } else {
            EXPECT_EQ(S.Text, "TOP SIDE");
            EXPECT_EQ(S.Layer, 31);
        }
    }
    // Polygons: the rectangle becomes one fill and no plane; the diamond a plane with its outline and
    // hatching on the top layer.
    int TopFills = 0;
    ForEachFill([&](TFill* F) { TopFills += F->Layer == 1; });
    EXPECT_EQ(TopFills, 1);
    int Planes = 0;
    ForEachPolygon([&](TPolygon* P) {
        ++Planes;
        EXPECT_EQ(P->Layer, 1);
    });
    EXPECT_EQ(Planes, 1);
    int Hatch = 0;
    ForEachTrack([&](TTrack* T) { Hatch += T->Polygon != nullptr; });
    EXPECT_GT(Hatch, 4);

    // The instance of an unknown symbol is reported, not built from another symbol.
    EXPECT_EQ(Counts.Skipped, 1);
    EXPECT_FALSE(Services.MessageTexts().empty());
    EXPECT_FALSE(CurrentBoard->Modified);
}

TEST_F(PdifImportTest, ConvertingTheNetlistGivesPadsTheNetOfTheCopperTheyTouch)
{
    // R1's first pin lies on the end of net SIG's track; no CN list names it.
    const char* Text = R"({COMPONENT b {ENVIRONMENT {LYRSTR "PADCOM" 1}} {DETAIL
        {PAD_STACK {PAD 1 "P" "P"} {PAD_DEF P {PIC [LY PADCOM] {C 0 0 25}}}}
        {SUBCOMP {COMP_DEF R {PIN_DEF {P 1 {PLOC 0 0} {PT 1}} {P 2 {PLOC 200 0} {PT 1}}}}
                 {I R R1 {ATR {IN {PL 1000 1000}}}}}
        {NET_DEF {N SIG {DG [LY PADCOM] [WD 10] {W 1000 1000 1000 1500}}} {N EMPTY}}}})";
    Services.AnswerMessage(id_Yes);
    ASSERT_TRUE(ImportPdifText(Text));
    TComponent* R1 = Designated("R1");
    ASSERT_NE(R1, nullptr);
    TNet* Sig = NetNamed("SIG");
    ASSERT_NE(Sig, nullptr);
    EXPECT_EQ(PadOf(R1, "1")->Net, Sig);
    EXPECT_EQ(PadOf(R1, "2")->Net, nullptr);
    EXPECT_EQ(Count(Sig->NodeList), 1);
    // A net without copper gets no nodes.
    ASSERT_NE(NetNamed("EMPTY"), nullptr);
    EXPECT_EQ(NetNamed("EMPTY")->NodeList, nullptr);

    // Answered No, the pads keep only the nets their lists gave them.
    OpenBoard();
    Services.AnswerMessage(id_No);
    ASSERT_TRUE(ImportPdifText(Text));
    EXPECT_EQ(PadOf(Designated("R1"), "1")->Net, nullptr);
}

TEST_F(PdifImportTest, NegativeCoordinatesMoveTheBoardAndMissingOnesDropTheirRecord)
{
    const char* Text = R"({COMPONENT b {DETAIL {ANNOTATE {PIC [WD 10]
        {L -5000 200 -4000 300} {L 0 0 } {FR 10 10 x 20} {T "no place"}}}}})";
    TPdifImportCounts Counts;
    ASSERT_TRUE(ImportPdifText(Text, &Counts));
    std::vector<TTrack> Tracks;
    ForEachTrack([&](TTrack* T) { Tracks.push_back(*T); });
    ASSERT_EQ(Tracks.size(), 1u);
    // The extent starts at (-5000, 200) mil: 5100 mil to the right, nothing up.
    EXPECT_EQ(Tracks[0].X1, 100 * Mil);
    EXPECT_EQ(Tracks[0].Y1, 200 * Mil);
    EXPECT_EQ(Counts.Skipped, 2); // the fill and the text without their numbers
    int Fills = 0;
    ForEachFill([&](TFill*) { ++Fills; });
    EXPECT_EQ(Fills, 0);
}

TEST_F(PdifImportTest, UnitsAndGridResetWithEveryImport)
{
    ASSERT_TRUE(ImportPdifText(R"({COMPONENT a {ENVIRONMENT {DBUNIT "CENTIMIL"} {DBGRID 2}}
        {DETAIL {ANNOTATE {PIC {L 1.5 1 2.5 1}}}}})"));
    std::vector<TTrack> Tracks;
    ForEachTrack([&](TTrack* T) { Tracks.push_back(*T); });
    ASSERT_EQ(Tracks.size(), 1u);
    EXPECT_EQ(Tracks[0].X1, 3 * Mil);
    EXPECT_EQ(Tracks[0].X2, 5 * Mil);

    OpenBoard();
    ASSERT_TRUE(ImportPdifText("{COMPONENT b {DETAIL {ANNOTATE {PIC {L 100 100 200 100}}}}}"));
    Tracks.clear();
    ForEachTrack([&](TTrack* T) { Tracks.push_back(*T); });
    ASSERT_EQ(Tracks.size(), 1u);
    EXPECT_EQ(Tracks[0].X1, 100 * Mil);
}

// Polygons hatched at a 1 mil pitch over the whole board: the import stops at its bound and says so.
TEST_F(PdifImportTest, HatchingStopsAtTheImportsBoundAndSaysWhatWasLeftOut)
{
    std::string Text = "{COMPONENT b {ENVIRONMENT {LYRSTR \"PADCOM\" 1} {DBUNIT \"MIL\"}} {DETAIL {ANNOTATE "
                       "{PIC [LY PADCOM]\n";
    for (int I = 0; I < 60; ++I)
        Text += "{POLY {POLYAP 1} {OL 0 100 100 99000 100 50000 99000}}\n";
    Text += "}}}}\n";
    TPdifImportCounts Counts;
    ASSERT_TRUE(ImportPdifText(Text, &Counts));
    int Tracks = 0;
    ForEachTrack([&](TTrack*) { ++Tracks; });
    EXPECT_GT(Tracks, MaxImportHatchTracks * 9 / 10);
    EXPECT_LE(Tracks, MaxImportHatchTracks + 60 * 3); // the outlines' own edges besides the hatch
    EXPECT_EQ(Counts.OutlinesCut, 58);
    bool Told = false;
    for (const auto& M : Services.Messages)
        Told = Told || M.Text == HatchBoundText(58);
    EXPECT_TRUE(Told);
}

// A file that fails leaves the board as it was, with none of the nets read before the failure.
TEST_F(PdifImportTest, FilesThatAreNoBoardOrEndTooSoonFail)
{
    for (const char* Text : { "{SYMBOL x}", "{COMPONENT b {DETAIL {ANNOTATE {PIC {L 0 0 1 1}}}}", "", "%only\n",
             "{COMPONENT b {DETAIL {NET_DEF {N SIG {DG [LY PADCOM] [WD 10] {W 1000 1000 1000 1500}}} {N EMPTY}}" }) {
        AbortRequested = false;
        EXPECT_FALSE(ImportPdifText(Text)) << Text;
        EXPECT_TRUE(AbortRequested);
        EXPECT_TRUE(BoardHoldsNothing()) << Text;
    }
    AbortRequested = false;
}

} // namespace
