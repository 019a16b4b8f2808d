// The batch design-rule check: the report of a fixture board against its netlist (golden), seeded
// clearance violations found exactly, the same findings with and without the spatial index, component
// clearances, nets past the old table size, and the components' sides kept.
#include "netlist/design_rule_check.h"

#include "model/session_settings.h"
#include "netlist/board_primitive_walk.h"
#include "netlist/drc_clearances.h"
#include "netlist/online_drc.h"
#include "tests/netlist/drc_fixture.h"
#include "tests/support/fake_services.h"
#include "tests/support/test_support.h"

#include <cstdlib>
#include <map>
#include <set>

namespace {

constexpr const char* FixtureNetlist = "[\nU1\nDIP14\n74HC00\n]\n[\nU2\nDIP8\n74LS04\n]\n[\nR1\nAXIAL\n10K\n]\n"
                                       "(\nCLK\nU1-1\nU2-1\nR1-1\n)\n(\nDATA\nU1-2\nU9-1\nU2-2\n)\n"
                                       "(\nVCC\nR1-2\nU1-7\n)\n(\nGHOST\nU8-1\n)\n";

class DesignRuleCheckTest : public DrcTest {
protected:
    // CLK is broken (U2-1 apart) and shorted to VCC, DATA runs past a loose track, R2 and R3 are not
    // in the netlist and overlap, U1 and U2 differ from the netlist in pattern and value.
    void FixtureBoard()
    {
        Comp("R3", "AXIAL", "1K", { { "1", 2050, 2020 }, { "2", 2150, 2020 } });
        Comp("R2", "AXIAL", "1K", { { "1", 2000, 2000 }, { "2", 2100, 2000 } });
        Comp("R1", "AXIAL", "10K", { { "1", 1500, 800 }, { "2", 1500, 1300 } });
        Comp("U2", "DIP8", "74HC04", { { "1", 1000, 1500 }, { "2", 1100, 1500 } });
        Comp("U1", "DIP8", "74HC00", { { "1", 1000, 1000 }, { "2", 1100, 1000 } });
        Wire(1000, 1000, 1000, 800);
        Wire(1000, 800, 1500, 800);
        Wire(1100, 1000, 1100, 1500);
        Wire(1500, 1300, 1500, 1700);
        Wire(1500, 1700, 1000, 1700);
        Wire(1000, 1700, 1000, 1500);
        Wire(1120, 1100, 1120, 1300);
        GetPlacementSetup()->SmallComponentClearance = Mil(400);
        GetPlacementSetup()->LargeComponentClearance = Mil(100);
    }

    std::vector<std::string> Run(const std::string& Netlist, bool UseIndex = true)
    {
        const std::string Report = Dir->PathOf("BOARD.DRC");
        const TDrcResult R = RunDesignRuleCheckOn(WriteNetlist(Netlist), Report, UseIndex);
        EXPECT_TRUE(R.Ran);
        EXPECT_TRUE(R.ReportWritten);
        return ReadLines(Report);
    }

    // The report with the test's directory written as "<dir>".
    std::string Portable(const std::vector<std::string>& Lines)
    {
        std::string Text;
        const std::string D = Dir->Path().string();
        for (std::string L : Lines) {
            for (std::size_t At; (At = L.find(D)) != std::string::npos;)
                L.replace(At, D.size(), "<dir>");
            Text += L + "\n";
        }
        return Text;
    }

    // Every marked primitive, by kind and position.
    static std::multiset<std::string> Markers()
    {
        std::multiset<std::string> Out;
        ForEachBoardPrimitive([&](int Kind, TPrimitive* P) {
            if (HasPrimitiveDrcError(P))
                Out.insert(std::to_string(Kind) + " " + DrcPrimitiveLineless(Kind, P));
        });
        ForEachComponent([&](TComponent* C) {
            if (HasComponentDrcError(C))
                Out.insert("component " + C->DesignatorString->Text);
        });
        return Out;
    }
    static std::string DrcPrimitiveLineless(int Kind, const TPrimitive* P)
    {
        switch (Kind) {
        case co_Track: {
            auto* T = static_cast<const TTrack*>(P);
            return std::to_string(T->X1) + "," + std::to_string(T->Y1) + "," + std::to_string(T->X2);
        }
        case co_Pad: {
            auto* D = static_cast<const TPad*>(P);
            return std::to_string(D->X) + "," + std::to_string(D->Y);
        }
        case co_Via: {
            auto* V = static_cast<const TVia*>(P);
            return std::to_string(V->X) + "," + std::to_string(V->Y);
        }
        default:
            return std::to_string(P->Layer);
        }
    }

    FakeServices Services;
};

TEST_F(DesignRuleCheckTest, FixtureBoardReportMatchesTheGoldenFile)
{
    FixtureBoard();
    const std::string Got = Portable(Run(FixtureNetlist));
    const std::string Golden = SourcePath("tests/netlist/golden/fixture_board.DRC");
    if (std::getenv("KDX_UPDATE_GOLDEN"))
        std::ofstream(Golden, std::ios::binary) << Got;
    EXPECT_EQ(Got, ReadText(Golden));
    EXPECT_EQ(SessionSettings->OnlineDrc, 0);
}

TEST_F(DesignRuleCheckTest, SameFindingsAndMarkersWithAndWithoutTheIndex)
{
    FixtureBoard();
    const auto WithIndex = Run(FixtureNetlist, true);
    const auto MarkedWith = Markers();
    const auto WithoutIndex = Run(FixtureNetlist, false);
    EXPECT_EQ(WithIndex, WithoutIndex);
    EXPECT_EQ(MarkedWith, Markers());
    EXPECT_EQ(CountLines(WithoutIndex, "Clearance Error  (Un-Manufacturable)"), 1);
}

TEST_F(DesignRuleCheckTest, GeneratedBoardGivesTheSameNetFindingsWithAndWithoutTheIndex)
{
    // Every finding, the clashes and the order they are named in included: the generated pads reach
    // one another through the planes, so this also holds the trace's plane walks to the lists' answer.
    DenseBoard(7, 600);
    std::string Netlist;
    ForEachNet([&](TNet* N) {
        Netlist += "(\n" + N->Name + "\n";
        for (TNode* Node = N->NodeList; Node; Node = static_cast<TNode*>(Node->Next))
            if (Node->Component && Node->Pad)
                Netlist += Node->Component->DesignatorString->Text + "-" + Node->Pad->Designator + "\n";
        Netlist += ")\n";
    });
    const auto NetFindings = [](std::vector<std::string> Lines) {
        const auto First = std::find_if(
            Lines.begin(), Lines.end(), [](const std::string& L) { return L.rfind("Clearance Error", 0) == 0; });
        Lines.erase(First, Lines.end());
        return Lines;
    };
    const auto WithIndex = Run(Netlist, true);
    const auto WithoutIndex = Run(Netlist, false);
    EXPECT_EQ(NetFindings(WithIndex), NetFindings(WithoutIndex));
    EXPECT_GT(NetFindings(WithIndex).size(), 40u);
    EXPECT_EQ(CountLines(WithIndex, "Clearance Error"), CountLines(WithoutIndex, "Clearance Error"));
    EXPECT_GT(CountLines(WithIndex, "Clearance Error"), 0);
    EXPECT_EQ(WithIndex, WithoutIndex);
}

TEST_F(DesignRuleCheckTest, SeededViolationsAreReportedExactly)
{
    // Two nets routed cleanly, then three pieces of foreign copper placed too close.
    Comp("U1", "DIP8", "", { { "1", 1000, 1000 }, { "2", 1000, 1400 } });
    Comp("U2", "DIP8", "", { { "1", 2000, 1000 }, { "2", 2000, 1400 } });
    Wire(1000, 1000, 2000, 1000);
    Wire(1000, 1400, 2000, 1400);
    GetDesignRules()->CheckComponentClearances = 0;
    const char* Netlist = "(\nA\nU1-1\nU2-1\n)\n(\nB\nU1-2\nU2-2\n)\n";
    EXPECT_EQ(CountLines(Run(Netlist), "Clearance Error"), 0);
    TTrack* NearTrack = Wire(1200, 1020, 1800, 1020); // 10 mil from A's track
    TVia* NearPad = Via(Mil(1000), Mil(1060), Mil(40), Mil(20)); // 10 mil from U1-1
    TFill* NearB = Fill(TopLayer, Mil(1300), Mil(1410), Mil(1400), Mil(1450)); // 5 mil from B's track
    const auto Lines = Run(Netlist);
    EXPECT_EQ(CountLines(Lines, "Clearance Error"), 3);
    const std::vector<std::string> Expected {
        " Track (1000mil,1000mil  2000mil,1000mil)  Top Layer A",
        " Track (1200mil,1020mil  1800mil,1020mil)  Top Layer No Net",
        " Fill (1300mil,1410mil  1400mil,1450mil)  Top Layer No Net",
        " Track (1000mil,1400mil  2000mil,1400mil)  Top Layer B",
    };
    for (const std::string& E : Expected)
        EXPECT_EQ(CountLines(Lines, E), 1) << E;
    const auto Marked = Markers();
    EXPECT_EQ(Marked.size(), 6u);
    EXPECT_TRUE(HasPrimitiveDrcError(NearTrack));
    EXPECT_TRUE(HasPrimitiveDrcError(NearPad));
    EXPECT_TRUE(HasPrimitiveDrcError(NearB));
}

TEST_F(DesignRuleCheckTest, EveryViolatingPairIsReportedOnceWithAndWithoutTheIndex)
{
    // A's track passes 10 mil from the pads of B and C: two pairs, both found from the track's side.
    Comp("U1", "DIP8", "", { { "1", 1000, 1000 }, { "2", 1000, 2000 } });
    Comp("U2", "SIP1", "", { { "1", 1045, 1300 } });
    Comp("U3", "SIP1", "", { { "1", 1045, 1700 } });
    TTrack* A = Wire(1000, 1000, 1000, 2000);
    GetDesignRules()->CheckComponentClearances = 0;
    const char* Netlist = "(\nA\nU1-1\nU1-2\n)\n(\nB\nU2-1\n)\n(\nC\nU3-1\n)\n";
    for (const bool UseIndex : { true, false }) {
        const auto Lines = Run(Netlist, UseIndex);
        EXPECT_EQ(CountLines(Lines, "Clearance Error"), 2) << UseIndex;
        EXPECT_EQ(CountLines(Lines, " Track (1000mil,1000mil  1000mil,2000mil)  Top Layer A"), 2) << UseIndex;
        for (const char* Pad : { " Pad (1045mil,1300mil)  Multi-Layer B", " Pad (1045mil,1700mil)  Multi-Layer C" })
            EXPECT_EQ(CountLines(Lines, Pad), 1) << Pad << UseIndex;
        EXPECT_TRUE(HasPrimitiveDrcError(A));
        ForEachComponentPad([&](TPad* P) { EXPECT_EQ(HasPrimitiveDrcError(P), P->X == Mil(1045)) << P->Y; });
    }
}

TEST_F(DesignRuleCheckTest, AMultiLayerTrackCarriesTheNetOnEveryLayerWithAndWithoutTheIndex)
{
    // Each net's first pad leaves on both sides to a multi-layer track, which goes on to the second pad
    // on one side only (the top for A, the bottom for B): the trace must go on from the multi-layer track
    // on that side, whichever side reached it first.
    const struct {
        const char* First;
        const char* Second;
        double Y;
        int Far;
    } Nets[] = { { "U1", "U2", 1000, TopLayer }, { "U3", "U4", 2000, BottomLayer } };
    for (const auto& N : Nets) {
        const int Near = N.Far == TopLayer ? BottomLayer : TopLayer;
        Comp(N.First, "SIP1", "", { { "1", 1000, N.Y } });
        Comp(N.Second, "SIP1", "", { { "1", 2500, N.Y } });
        Wire(1000, N.Y, 1500, N.Y, 10, Near);
        Wire(1000, N.Y, 1500, N.Y, 10, N.Far);
        Wire(1500, N.Y, 2000, N.Y, 10, MultiLayer);
        Wire(2000, N.Y, 2500, N.Y, 10, N.Far);
    }
    GetDesignRules()->CheckComponentClearances = 0;
    for (const bool UseIndex : { true, false }) {
        const auto Lines = Run("(\nA\nU1-1\nU2-1\n)\n(\nB\nU3-1\nU4-1\n)\n", UseIndex);
        EXPECT_EQ(CountLines(Lines, "Net "), 0) << UseIndex;
        EXPECT_EQ(CountLines(Lines, "Clearance Error"), 0) << UseIndex;
    }
}

TEST_F(DesignRuleCheckTest, AShortIsReportedWhereTheTwoNetsCopperMeets)
{
    // Two pairs of nets, each a track between two pads on the top: A above B, shorted by a fill across
    // a stub of A's; C above D, shorted by a via where a bottom track from D's first pad ends on C's
    // track.
    const auto Pair = [&](const char* First, const char* Second, double X) {
        Comp(First, "SIP2", "", { { "1", X, 1000 }, { "2", X + 1000, 1000 } });
        Comp(Second, "SIP2", "", { { "1", X, 1400 }, { "2", X + 1000, 1400 } });
        Wire(X, 1000, X + 1000, 1000);
        Wire(X, 1400, X + 1000, 1400);
    };
    Pair("U1", "U2", 1000);
    Wire(1400, 1000, 1400, 1200);
    Fill(TopLayer, Mil(1350), Mil(1150), Mil(1450), Mil(1430));
    Pair("U3", "U4", 4000);
    Wire(4000, 1400, 4400, 1000, 10, BottomLayer);
    Via(Mil(4400), Mil(1000), Mil(40), Mil(20));
    GetDesignRules()->CheckComponentClearances = 0;
    const char* Netlist = "(\nA\nU1-1\nU1-2\n)\n(\nB\nU2-1\nU2-2\n)\n(\nC\nU3-1\nU3-2\n)\n(\nD\nU4-1\nU4-2\n)\n";
    for (const bool UseIndex : { true, false }) {
        const auto Lines = Run(Netlist, UseIndex);
        // Neither later net is broken, and none of their pads clashes with their own copper.
        EXPECT_EQ(CountLines(Lines, "Net "), 0) << UseIndex;
        EXPECT_EQ(CountLines(Lines, " Pad "), 0) << UseIndex;
        // The earlier net's copper still reaches the later net's pads.
        EXPECT_EQ(CountLines(Lines, "Extra Pin On Net A : U2-1 should be on net B"), 1) << UseIndex;
        EXPECT_EQ(CountLines(Lines, "Extra Pin On Net C : U4-1 should be on net D"), 1) << UseIndex;
        // The fill and the via are named where the nets meet.
        EXPECT_EQ(CountLines(Lines, " Fill (1350mil,1150mil  1450mil,1430mil)  Top Layer "), 1) << UseIndex;
        EXPECT_EQ(CountLines(Lines, " Via (4400mil,1000mil) "), 1) << UseIndex;
        EXPECT_EQ(CountLines(Lines, "Clearance Error"), 2) << UseIndex;
    }
}

TEST_F(DesignRuleCheckTest, ComponentClearanceCases)
{
    struct TCase {
        const char* Name;
        double SecondX;
        int SecondSide;
        int SecondPads;
        const char* FirstLine; // "" for no clash
    };
    // The first part is 2 pads at x 1000 and 1100 on top; the small clearance is 200 mil (100 each side)
    // and the large 600 mil (300 each side).
    const TCase Cases[] = {
        { "overlapping boxes", 1120, TopLayer, 2, "Clearance Error  (Un-Manufacturable)" },
        { "top and bottom never clash", 1120, BottomLayer, 2, "" },
        { "small parts within 200 mil", 1300, TopLayer, 2, "Clearance Error " },
        { "small parts apart", 1400, TopLayer, 2, "" },
        { "a large part reaches further", 1400, TopLayer, 8, "Clearance Error " },
        { "seven pads are small", 1400, TopLayer, 7, "" },
    };
    GetDesignRules()->CheckClearances = 0;
    GetPlacementSetup()->SmallComponentClearance = Mil(200);
    GetPlacementSetup()->LargeComponentClearance = Mil(600);
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        while (TComponent* Old = GetBoardComponentList()) {
            UnlinkComponent(Old);
            FreeComponentWithContents(Old);
        }
        static const char* Names[] = { "1", "2", "3", "4", "5", "6", "7", "8" };
        const auto Part = [&](const char* Designator, double X, int Side, int Pads, double Step) {
            TComponent* P = Comp(Designator, "P", "", {}, Side);
            for (int I = 0; I < Pads; ++I) {
                TPad D;
                D.Designator = Names[I];
                D.X = Mil(X + Step * I), D.Y = Mil(1000);
                D.Layer = static_cast<TLayer>(Side);
                D.TopXSize = D.TopYSize = D.BottomXSize = D.BottomYSize = Mil(60);
                InsertComponentPad(NewPad(D), P);
            }
            UpdateComponentExtents(P);
            return P;
        };
        Part("A1", 1000, TopLayer, 2, 100);
        Part("B1", C.SecondX, C.SecondSide, C.SecondPads, 10);
        const auto Lines = Run("(\nN\nA1-1\n)\n");
        int Clashes = 0;
        for (std::size_t I = 0; I + 2 < Lines.size(); ++I)
            if (Lines[I].rfind("Clearance Error", 0) == 0 && Lines[I + 1].rfind(" Component ", 0) == 0) {
                ++Clashes;
                EXPECT_EQ(Lines[I], C.FirstLine);
            }
        EXPECT_EQ(Clashes, std::string(C.FirstLine).empty() ? 0 : 1);
    }
}

TEST_F(DesignRuleCheckTest, NetsPastSixteenHundredKeepTheirNames)
{
    Comp("U1", "P", "", { { "1", 1000, 1000 } });
    Comp("U2", "P", "", { { "1", 1200, 1000 } });
    Wire(1000, 1000, 1000, 1500);
    Wire(1200, 1000, 1200, 1500);
    Wire(1012, 1600, 1012, 1800); // no net, 2 mil from nothing: a third name, "No Net"
    Rules(100);
    GetDesignRules()->CheckComponentClearances = 0;
    std::string Netlist;
    for (int I = 1; I <= 1698; ++I)
        Netlist += "(\nN" + std::to_string(I) + "\nX" + std::to_string(I) + "-1\n)\n";
    Netlist += "(\nN1699\nU1-1\n)\n(\nN1700\nU2-1\n)\n";
    GetDesignRules()->CheckMissingComponents = GetDesignRules()->CheckExtraNets = 0;
    const auto Lines = Run(Netlist);
    EXPECT_GE(CountLines(Lines, " Track (1000mil,1000mil  1000mil,1500mil)  Top Layer N1699"), 1);
    EXPECT_GE(CountLines(Lines, " Track (1200mil,1000mil  1200mil,1500mil)  Top Layer N1700"), 1);
    EXPECT_EQ(CountLines(Lines, " Track (1000mil,1000mil  1000mil,1500mil)  Top Layer N1700"), 0);
    EXPECT_GE(CountLines(Lines, " Track (1012mil,1600mil  1012mil,1800mil)  Top Layer No Net"), 1);
}

TEST_F(DesignRuleCheckTest, ComponentsKeepTheirOwnSides)
{
    // Texts moved to the other side must not flip the part; a part with copper on both sides is
    // taken as both for the clash test only.
    TComponent* Top = Comp("U1", "P", "", { { "1", 1000, 1000 } });
    Top->DesignatorString->Layer = Top->CommentString->Layer = BottomOverlayLayer;
    Top->Layer = TopLayer;
    TComponent* Bottom = Comp("U2", "P", "", { { "1", 3000, 1000 } }, BottomLayer);
    Bottom->DesignatorString->Layer = Bottom->CommentString->Layer = TopOverlayLayer;
    Bottom->Layer = BottomLayer;
    Run("(\nN\nU1-1\nU2-1\n)\n");
    EXPECT_EQ(Top->Layer, TopLayer);
    EXPECT_EQ(Bottom->Layer, BottomLayer);
}

TEST_F(DesignRuleCheckTest, AllChecksOffDoesNothing)
{
    TDesignRules* R = GetDesignRules();
    const TDesignRules Saved = *R;
    *R = TDesignRules {};
    R->GenerateReportFile = R->GenerateMarkers = 1;
    const TDrcResult Result = RunDesignRuleCheckOn(WriteNetlist(FixtureNetlist), Dir->PathOf("BOARD.DRC"));
    EXPECT_FALSE(Result.Ran);
    EXPECT_FALSE(std::filesystem::exists(Dir->PathOf("BOARD.DRC")));
    *R = Saved;
}

TEST_F(DesignRuleCheckTest, ReportNameTakesTheExtensionDrc)
{
    CurrentBoard->Title = "BOARD.PCB";
    EXPECT_EQ(DrcReportFileName(), "BOARD.DRC");
    CurrentBoard->Title = "BOARD";
    EXPECT_EQ(DrcReportFileName(), "BOARD.DRC");
}

} // namespace
