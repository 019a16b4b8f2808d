// Convert Selected > Add Teardrops and Remove Teardrops from the menu: a fan at the selected pad, one
// Undo takes it away, and removal takes it off again; with the whole board selected no fan runs into
// another net's copper.
#include "tests/shell/frame_fixture.h"

#include "model/containers.h"
#include "model/factory.h"
#include "model/settings_records.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "model/units.h"
#include "netlist/design_rule_check.h"

#include <fstream>

namespace {

constexpr int NewBoardCommand = 110, SelectAllCommand = 34, AddTeardropsCommand = 4;

class TeardropCommandsTest : public FrameTest { };

int TeardropCount()
{
    int N = 0;
    ForEachTrack([&](TTrack* T) { N += T->Teardrop ? 1 : 0; });
    return N;
}

TEST_F(TeardropCommandsTest, AddUndoAndRemoveFromTheMenu)
{
    PostCommand(110);
    Pump();
    ASSERT_NE(CurrentBoard, nullptr);
    TNet* Net = AddNet();
    TPad P;
    CopyPadDefaults(&P);
    P.Layer = MultiLayer;
    P.X = P.Y = MilToUnits(1000);
    P.TopXSize = P.TopYSize = P.MidXSize = P.MidYSize = P.BottomXSize = P.BottomYSize = MilToUnits(80);
    TPad* Pad = AddPad(P);
    Pad->Net = Net;
    TTrack T;
    CopyTrackDefaults(&T);
    T.Layer = TopLayer;
    T.X1 = T.Y1 = MilToUnits(1000);
    T.X2 = MilToUnits(1500);
    T.Y2 = MilToUnits(1000);
    T.Width = MilToUnits(10);
    AddTrack(T)->Net = Net;
    SelectPrimitive(Pad);
    PostCommand(4);
    Pump();
    const int Added = TeardropCount();
    EXPECT_GT(Added, 0);
    PostCommand(99); // Undo
    Pump();
    EXPECT_EQ(TeardropCount(), 0);
    PostCommand(98); // Redo
    Pump();
    EXPECT_EQ(TeardropCount(), Added);
    SelectPrimitive(Pad);
    PostCommand(261);
    Pump();
    EXPECT_EQ(TeardropCount(), 0);
}

// A component of one 60-mil round through-hole pad on Net at the point (in mil).
TPad* OnePadComponent(const std::string& Designator, double X, double Y, TNet* Net)
{
    TComponent* C = AddComponent(TComponent {});
    TStringPrim Name;
    Name.Text = Designator;
    Name.Layer = TopOverlayLayer;
    C->DesignatorString = NewString(Name);
    C->DesignatorString->Component = C;
    TPad P;
    P.Designator = "1";
    P.X = MilToUnits(X), P.Y = MilToUnits(Y);
    P.Layer = MultiLayer;
    P.TopXSize = P.TopYSize = P.MidXSize = P.MidYSize = P.BottomXSize = P.BottomYSize = MilToUnits(60);
    P.TopShape = P.MidShape = P.BottomShape = ShapeRound;
    P.HoleSize = MilToUnits(30);
    TPad* Made = NewPad(P);
    InsertComponentPad(Made, C);
    Made->Net = Net;
    return Made;
}

TEST_F(TeardropCommandsTest, WithTheWholeBoardSelectedNoFanMakesAClearanceError)
{
    PostCommand(NewBoardCommand);
    Pump();
    ASSERT_NE(CurrentBoard, nullptr);
    TDesignRules* R = GetDesignRules();
    R->TrackClearance = R->PadClearance = R->ViaClearance = MilToUnits(8);
    R->ArcClearance = R->FillClearance = R->TextClearance = MilToUnits(8);
    R->CheckComponentClearances = 0;
    TNet* A = AddNet();
    A->Name = "A";
    TNet* B = AddNet();
    B->Name = "B";
    // B's pad sits clear of A's track, but a full flare at A's pad would come too close to it; U1's pad
    // is taken first, while U2's is still to come.
    OnePadComponent("U2", 1060, 1052, B);
    OnePadComponent("U1", 1000, 1000, A);
    const auto Wire = [](double X1, double Y1, double X2, double Y2, TNet* Net) {
        TTrack T;
        CopyTrackDefaults(&T);
        T.Layer = TopLayer;
        T.X1 = MilToUnits(X1), T.Y1 = MilToUnits(Y1), T.X2 = MilToUnits(X2), T.Y2 = MilToUnits(Y2);
        T.Width = MilToUnits(10);
        AddTrack(T)->Net = Net;
    };
    Wire(1000, 1000, 1500, 1000, A);
    Wire(1060, 1052, 1060, 1500, B);
    const std::string NetFile = (Home / "BOARD.NET").string(), Report = (Home / "BOARD.DRC").string();
    std::ofstream(NetFile, std::ios::binary) << "(\nA\nU1-1\n)\n(\nB\nU2-1\n)\n";
    const auto ClearanceErrors = [&] {
        EXPECT_TRUE(RunDesignRuleCheckOn(NetFile, Report).ReportWritten);
        std::ifstream In(Report);
        int N = 0;
        for (std::string Line; std::getline(In, Line);)
            N += Line.rfind("Clearance Error", 0) == 0;
        return N;
    };
    ASSERT_EQ(ClearanceErrors(), 0);
    PostCommand(SelectAllCommand);
    Pump();
    PostCommand(AddTeardropsCommand);
    Pump();
    EXPECT_GT(TeardropCount(), 0);
    EXPECT_EQ(ClearanceErrors(), 0);
}

} // namespace
