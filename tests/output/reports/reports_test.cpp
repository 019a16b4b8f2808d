// The sort keys, the bill of materials and the nets report, in both layouts, against kept files; the
// comma-separated files are read back by Python's csv module in strict mode.
#include "tests/support/fake_services.h"
#include "tests/support/model_session.h"
#include "tests/support/scoped_temp_dir.h"
#include "tests/support/test_support.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/units.h"
#include "output/reports/bill_of_materials.h"
#include "output/reports/board_specifications.h"
#include "output/reports/netlist_status.h"
#include "output/reports/pick_and_place.h"
#include "output/reports/sort_keys.h"
#include "services/date_time.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

// Writes each report from a small board built in code and compares the result byte for byte with a
// kept copy. ReportsTest opens the board, holds the clock still and gives each test a scratch
// directory; its helpers make the parts and CheckGolden does the comparing. Both layouts are
// usually written from the same board, and StrictCsv reads the comma-separated one back where
// Python is present. Some tests also check single facts directly, such as the order left in the
// board. The sort key test needs no board.
std::string ReadFile(const std::string& Path)
{
    // Binary mode keeps the carriage returns, which the comparisons count. A file that cannot be
    // opened reads as an empty string.
    std::ifstream In(Path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
}

// Goes into ClockHooks.Now, so a date or time taken from that clock is the same on every run.
std::int64_t FixedClock()
{
    return 1798280430; // 26 December 2026, 10:20:30
}

class ReportsTest : public ModelSession {
protected:
    void SetUp() override
    {
        ModelSession::SetUp();
        Services = std::make_unique<FakeServices>();
        Scratch = std::make_unique<ScopedTempDir>("reports-" + ScopedTempDir::CurrentTestTag());
        ClockHooks.Now = FixedClock;
        Board = OpenBoard();
        Board->Title = "FIXTURE.PCB";
        SetBoardImperialUnits(true);
    }
    void TearDown() override
    {
        ClockHooks.Now = nullptr;
        // Reset by hand because members are destroyed only after TearDown, when ModelSession would
        // already be torn down.
        Services.reset();
        ModelSession::TearDown();
        Scratch.reset();
    }
    std::string Path(const std::string& Name) const { return (Scratch->Path() / Name).string(); }

    static TStringPrim* Text(const std::string& T)
    {
        TStringPrim S;
        CopyStringDefaults(&S);
        S.Text = T;
        return NewString(S);
    }
    static TComponent* Part(const std::string& Designator, const std::string& Comment, const std::string& Pattern)
    {
        TComponent C;
        CopyComponentDefaults(&C);
        C.Pattern = Pattern;
        TComponent* Made = AddComponent(C);
        // The texts go on the record that AddComponent returns; C only served as its pattern and
        // ends with this call.
        Made->DesignatorString = Text(Designator);
        Made->CommentString = Text(Comment);
        return Made;
    }
    // Reads the board's list in its present order, so a test can see how a report has sorted it.
    // Each component must have a designator text, as those from Part do, since the pointer is not
    // checked.
    static std::vector<std::string> Designators()
    {
        std::vector<std::string> Out;
        for (TComponent* C = CurrentBoard->ComponentList; C; C = static_cast<TComponent*>(C->Next))
            Out.push_back(C->DesignatorString->Text);
        return Out;
    }
    void CheckGolden(const std::string& File, const std::string& Golden)
    {
        const std::string Got = ReadFile(Path(File));
        // With the variable set, the kept copy is overwritten before the comparison, which then
        // passes; the changed copy has to be checked by eye. The stream is a temporary, so it is
        // closed at the end of the statement and the read below sees the whole text.
        if (std::getenv("KDX_UPDATE_GOLDEN"))
            std::ofstream(SourcePath("tests/output/golden/" + Golden), std::ios::binary) << Got;
        EXPECT_EQ(Got, ReadFile(SourcePath("tests/output/golden/" + Golden))) << Golden;
    }
    // Every row parses as comma-separated values in strict mode; answers the rows' field counts.
    std::string StrictCsv(const std::string& File)
    {
        const std::string Script = Path("check.py");
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before Python starts.
        std::ofstream(Script) << "import csv, sys\n"
                                 "rows = list(csv.reader(open(sys.argv[1], newline=''), strict=True))\n"
                                 "print(' '.join(str(len(r)) for r in rows))\n";
        const std::string Out = Path("csv.out");
        // The quotes keep a scratch path with blanks in one piece for the shell.
        const std::string Command = "python3 '" + Script + "' '" + Path(File) + "' > '" + Out + "'";
        // In strict mode the csv module raises an error on bad quoting; Python then ends with a
        // non-zero status, which fails this check.
        EXPECT_EQ(std::system(Command.c_str()), 0) << File << " is not strict CSV";
        return ReadFile(Out);
    }

    std::unique_ptr<FakeServices> Services;
    std::unique_ptr<ScopedTempDir> Scratch;
    TBoard* Board = nullptr;
};

TEST(SortKeys, DesignatorsSplitAndCompareAsTheDesignerReadsThem)
{
    struct Row {
        const char* A;
        const char* B;
        bool Less;
    };
    // The number is compared before the suffix, so R1A comes before R9, and as a number, so R9
    // comes before R10. Capitals precede small letters, and a bare number precedes a name with a
    // prefix. The CONNECTOR pair is false both ways round, so the two rank as equal.
    for (Row R :
        { Row { "R1", "R1A", true }, Row { "R1A", "R9", true }, Row { "R9", "R10", true }, Row { "C1", "c1", true },
            Row { "IC1", "R1", true }, Row { "J", "J1", true }, Row { "2", "10", true }, Row { "10", "A1", true },
            Row { "CONNECTOR1", "CONNECTOR2", false }, Row { "CONNECTOR2", "CONNECTOR1", false } })
        EXPECT_EQ(CompareDesignators(R.A, R.B, 3), R.Less) << R.A << " < " << R.B;
    std::string Prefix, Suffix;
    std::int32_t Number = 0;
    SplitDesignator("U12B", Prefix, Suffix, Number);
    EXPECT_EQ(Prefix, "U");
    EXPECT_EQ(Number, 12);
    EXPECT_EQ(Suffix, "B");
}

TEST_F(ReportsTest, TheBillGroupsByCommentAndPatternInDesignatorOrder)
{
    // As plain text R10 would follow R1 directly. These ten therefore show that the bill orders
    // designators by number.
    for (int I = 10; I >= 1; --I)
        Part("R" + std::to_string(I), "10K", "AXIAL0.4");
    // Same comment as the ten above but another pattern, so it needs a group of its own.
    Part("R20", "10K", "R0805");
    // Quotes and a comma inside the comment test the quoting of the comma-separated layout.
    Part("C1", "100n \"X7R\", 50V", "C0805");
    // Comment and pattern joined give "10KR" for K1 and for K2 alike. Grouping has to compare the
    // two fields separately, or these parts would fall into one row.
    Part("K1", "10", "KR");
    Part("K2", "10K", "R");
    Part("U1", "A comment of 25 chars ..", "DIP14");
    ASSERT_TRUE(WriteBillOfMaterials(Path("a.BOM"), false));
    CheckGolden("a.BOM", "bom_columns.BOM");
    ASSERT_TRUE(WriteBillOfMaterials(Path("b.BOM"), true));
    CheckGolden("b.BOM", "bom_csv.BOM");
    // The order stays in the board: comment, pattern, designator.
    const std::vector<std::string> Order = Designators();
    ASSERT_GE(Order.size(), 12u);
    // "10" before "100n ..." before "10K"; then patterns AXIAL0.4, R, R0805.
    EXPECT_EQ(Order[0], "K1");
    EXPECT_EQ(Order[1], "C1");
    EXPECT_EQ(Order[2], "R1");
    // The ten resistors fill places 2 to 11, with R10 last because 10 is above 9.
    EXPECT_EQ(Order[11], "R10");
    EXPECT_EQ(Order[12], "K2");
    EXPECT_EQ(Order[13], "R20");
    // Asks first whether Python and its csv module can run; where they cannot, the read-back is
    // skipped and the test still counts.
    if (std::system("python3 -c 'import csv' 2>/dev/null") == 0)
        StrictCsv("b.BOM");
}

TEST_F(ReportsTest, ABoardWithoutComponentsHasNoStrayQuote)
{
    ASSERT_TRUE(WriteBillOfMaterials(Path("e.BOM"), true));
    const std::string Text = ReadFile(Path("e.BOM"));
    const std::string Heading = "\"Comment\",\"Pattern\",\"Quantity\",\"Components\"\r\n";
    ASSERT_NE(Text.find(Heading), std::string::npos);
    // Only a single line end may follow the heading. A quote opened or closed for a part that is
    // not there would show up here.
    EXPECT_EQ(Text.substr(Text.find(Heading) + Heading.size()), "\r\n");
}

TEST_F(ReportsTest, TheNetsReportListsEveryConnectionWithItsState)
{
    TComponent* U1 = Part("U1", "LM358", "DIP8");
    TComponent* U2 = Part("U2", "LM358", "DIP8");
    // Makes a pad that belongs to a component, unlike AddPad below, which makes a free one. The
    // pointer is returned because the net nodes refer to the pad.
    auto AddPadTo = [](TComponent* C, const std::string& Pin) {
        TPad P;
        CopyPadDefaults(&P);
        P.Designator = Pin;
        TPad* Made = NewPad(P);
        InsertComponentPad(Made, C);
        return Made;
    };
    TPad* A = AddPadTo(U1, "1");
    TPad* B = AddPadTo(U2, "3");
    TPad Free;
    CopyPadDefaults(&Free);
    Free.Designator = "5";
    TPad* F = AddPad(Free);
    // The nets are added as VCC, GND, NC. Neither that order nor its reverse starts with GND, so
    // finding GND at the head later shows that the report sorted the list.
    TNet* Vcc = AddNet();
    Vcc->Name = "VCC";
    Vcc->Layer = 24;
    TNet* Gnd = AddNet();
    Gnd->Name = "GND";
    // A net with no nodes and no connections, so the report also runs over empty lists.
    TNet* Empty = AddNet();
    Empty->Name = "NC";
    // Adds the node to the net's own list and returns it, so a connection can point to a node that
    // its net holds.
    auto Node = [](TNet* N, TComponent* C, TPad* P) {
        TNode* Made = AddNodeToList(N->NodeList);
        Made->Component = C;
        Made->Pad = P;
        return Made;
    };
    TConnection* Routed = AddConnectionToList(Gnd->ConnectionList);
    Routed->Node1 = Node(Gnd, U1, A);
    Routed->Node2 = Node(Gnd, U2, B);
    Routed->Flags = cf_Routed;
    Routed->RoutedBy = 5;
    TConnection* Open = AddConnectionToList(Vcc->ConnectionList);
    Open->Node1 = Node(Vcc, U1, A);
    // A free pad has no component, so this end covers a node whose Component is null.
    Open->Node2 = Node(Vcc, nullptr, F);
    TTrack T;
    CopyTrackDefaults(&T);
    T.Layer = TopLayer;
    T.X2 = MilToUnits(250);
    T.Width = MilToUnits(10);
    AddTrack(T)->Net = Gnd; // a new record starts without a net
    ASSERT_TRUE(WriteNetlistStatus(Path("n.REP"), false));
    CheckGolden("n.REP", "nets_columns.REP");
    ASSERT_TRUE(WriteNetlistStatus(Path("m.REP"), true));
    CheckGolden("m.REP", "nets_csv.REP");
    // Sorted by name, and the order stays.
    EXPECT_EQ(CurrentBoard->NetList->Name, "GND");
    if (std::system("python3 -c 'import csv' 2>/dev/null") == 0)
        StrictCsv("m.REP");
}

} // namespace

namespace {

TEST_F(ReportsTest, TheSpecificationsSumUpSizeDensityLayersPairsAndHoles)
{
    // A 2 x 1.5 inch board of 40 component pins: 2 * 1.5 * 14 / 40 = 1.050 sq in a 14-pin part.
    TTrack Edge;
    // Two thin tracks on the mechanical layer, one along each axis, are enough to span the 2000 by
    // 1500 mil size; no closed outline is needed.
    CopyTrackDefaults(&Edge);
    Edge.Layer = FirstMechLayer;
    Edge.X2 = MilToUnits(2000);
    Edge.Width = MilToUnits(1);
    AddTrack(Edge);
    // The record is used again: X2 goes back to 0 so that the second track runs straight up.
    Edge.X2 = 0;
    Edge.Y2 = MilToUnits(1500);
    AddTrack(Edge);
    TComponent* U1 = Part("U1", "MCU", "QFP40");
    // The first 20 pads lie on the top layer without a hole, the other 20 go through all layers
    // with 32 mil holes. The last one sits at X = 100 + 10 * 39 = 490 mil, inside the board.
    for (int I = 0; I < 40; ++I) {
        TPad P;
        CopyPadDefaults(&P);
        P.Layer = I < 20 ? TopLayer : MultiLayer;
        P.X = MilToUnits(100 + 10 * I);
        P.Y = MilToUnits(100);
        P.HoleSize = I < 20 ? 0 : MilToUnits(32);
        InsertComponentPad(NewPad(P), U1);
    }
    TVia V;
    CopyViaDefaults(&V);
    V.X = V.Y = MilToUnits(500);
    // Differs from the 32 mil of the pads, so the report has two hole sizes to tell apart.
    V.HoleSize = MilToUnits(20);
    V.LayerPair = 3;
    AddVia(V);
    CurrentBoard->RouterSetup->LayerDirection[1] = 1;
    ASSERT_TRUE(WriteBoardSpecifications(Path("s.REP"), false));
    CheckGolden("s.REP", "specs_columns.REP");
    ASSERT_TRUE(WriteBoardSpecifications(Path("t.REP"), true));
    CheckGolden("t.REP", "specs_csv.REP");
    // Searched for besides the comparison, so renewing the kept copies cannot hide a wrong size or
    // density.
    const std::string Text = ReadFile(Path("s.REP"));
    EXPECT_NE(Text.find("2 x 1.5 sq in"), std::string::npos);
    EXPECT_NE(Text.find("1.050 sq in/14 pin component"), std::string::npos);
    EXPECT_NE(Text.find("Horizont"), std::string::npos);
    if (std::system("python3 -c 'import csv' 2>/dev/null") == 0)
        StrictCsv("t.REP");
}

TEST_F(ReportsTest, ThePickAndPlaceFileWritesPositionsRelativeToTheOrigin)
{
    // With the origin at 1000, 1000, the reference point 1500, 800 must come out as 500 and -200.
    // The second value also tests the sign.
    SetBoardOrigin(MilToUnits(1000), MilToUnits(1000));
    TComponent* C = Part("CONNECTOR123", "Header", "HDR1X2");
    C->RefX = MilToUnits(1500);
    C->RefY = MilToUnits(800);
    C->Layer = BottomLayer;
    C->Rotation = 270;
    TPad P;
    CopyPadDefaults(&P);
    P.X = MilToUnits(1500);
    P.Y = MilToUnits(800);
    InsertComponentPad(NewPad(P), C);
    Part("R1", "10K", "R0805"); // no pads: its positions are minus the origin
    ASSERT_TRUE(WritePickAndPlace(Path("p.PIK"), false));
    CheckGolden("p.PIK", "place_columns.PIK");
    ASSERT_TRUE(WritePickAndPlace(Path("q.PIK"), true));
    CheckGolden("q.PIK", "place_csv.PIK");
    const std::string Text = ReadFile(Path("p.PIK"));
    // The designator has 12 characters and the column layout shows the first 10, so CONNECTOR123
    // ends as CONNECTOR1.
    EXPECT_NE(Text.find("CONNECTOR1 HDR1X2"), std::string::npos);
    EXPECT_NE(Text.find("500mil       -200mil"), std::string::npos);
    EXPECT_NE(Text.find("  B       270.000"), std::string::npos);
    if (std::system("python3 -c 'import csv' 2>/dev/null") == 0)
        StrictCsv("q.PIK");
}

} // namespace
