// Load validation: the value rules, the view clamp, the board pass with its report, and the net checks.
#include "files/load_validation.h"
#include "model/containers.h"
#include "model/extents.h"
#include "services/date_time.h"
#include "services/file_helpers.h"
#include "tests/files/files_fixture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <vector>

namespace {

// Checks load validation from the bottom up: single values against the rules, then the view clamp,
// then ValidateBoard over whole boards. The board tests build objects in memory, damage chosen
// fields, run ValidateBoard and look at its result code, the repaired fields, the .VLD report and
// the messages shown. ValidationTest fixes the clock, the board title and the working directory so
// that a whole report can be compared as text. The hooks and the working directory belong to the
// process, so its TearDown puts them back for the next test.
struct RuleCase {
    TValueRule Rule;
    std::int64_t Value;
    std::int64_t Expected;
    bool Repaired;
};

// Both edges of every range and the repair on each side.
const RuleCase RuleCases[] = {
    { vr_Coord, -1, 0, true },
    { vr_Coord, 0, 0, false },
    { vr_Coord, 999'990'000, 999'990'000, false },
    { vr_Coord, 999'990'001, 999'990'000, true },
    { vr_Layer, 0, 32, true },
    { vr_Layer, 1, 1, false },
    { vr_Layer, 34, 34, false },
    { vr_Layer, 35, 32, true },
    { vr_Width, 9, 10, true },
    { vr_Width, 99'990'001, 99'990'000, true },
    { vr_ViaSize, 10, 20, true },
    { vr_ViaSize, 20, 20, false },
    { vr_Height, 50, 100, true },
    { vr_Height, 100'000'000, 99'990'000, true },
    { vr_Radius, 160'000'000, 160'000'000, false },
    { vr_Radius, 160'000'001, 160'000'000, true },
    { vr_PadSize, -1, 0, true },
    { vr_Hole, 20'000'000, 10'000'000, true },
    { vr_Expansion, -10'000'000, 0, true },
    { vr_Expansion, -9'990'000, -9'990'000, false },
    { vr_Expansion, 10'000'000, 9'990'000, true },
    { vr_Relief, -5, 0, true },
    { vr_NetSize, 2'550'001, 2'550'000, true },
    { vr_ZeroOnly, 5, 0, true },
    { vr_ZeroOnly, -5, 0, true },
    { vr_Shape, 4, 1, true },
    { vr_Shape, 6, 6, false },
    // Every user of a shape looks at the whole value: one with a high byte is brought to its low byte.
    { vr_Shape, 0x0103, 3, true },
    { vr_Shape, 257, 1, true },
    { vr_Shape, -32767, 1, true },
    { vr_Shape, 0x0109, 1, true },
    { vr_Shape, 0, 1, true },
    { vr_Font, 7, 1, true },
    { vr_Font, 3, 3, false },
    { vr_PlaneConnection, 13, 0, true },
    { vr_PlaneConnection, 12, 12, false },
    { vr_LayerPair, 9, 0, true },
    { vr_Priority, 5, 2, true },
    { vr_Topology, 6, 6, false },
    { vr_Topology, 7, 7, false },
    { vr_Topology, 8, 2, true },
};

} // namespace

// Two kinds of repair meet in the table. Most measures go to the nearest bound, as width 9 does to
// 10, while choices fall back to a fixed value, as layer 35 does to 32. Expansion mixes the two:
// 10'000'000 comes down to 9'990'000, but -10'000'000 becomes 0.
TEST(ValueRules, EveryRuleKeepsItsRangeAndRepairsBothSides)
{
    for (const RuleCase& C : RuleCases) {
        // The rule repairs its argument in place, so it works on a copy and leaves the table row
        // intact for the failure text.
        std::int64_t V = C.Value;
        EXPECT_EQ(ApplyValueRule(C.Rule, V), C.Repaired) << ValueRules[C.Rule].Name << " " << C.Value;
        EXPECT_EQ(V, C.Expected) << ValueRules[C.Rule].Name << " " << C.Value;
    }
}

TEST(ValueRules, AnglesAreNormalisedAndAFullTurnIsValid)
{
    // Whole turns are added or taken away: -90 + 360 = 270 and 450 - 360 = 90. A value of 360 is
    // kept and not folded to 0, or a full circle from 0 to 360 would shrink to nothing. NaN has no
    // place in any range and becomes 0.
    const struct {
        double Angle, Expected;
        bool Repaired;
    } Cases[] = { { -90, 270, true }, { 360, 360, false }, { 0, 0, false }, { 450, 90, true },
        { std::numeric_limits<double>::quiet_NaN(), 0, true } };
    for (const auto& C : Cases) {
        double A = C.Angle;
        EXPECT_EQ(ApplyAngleRule(A), C.Repaired) << C.Angle;
        EXPECT_DOUBLE_EQ(A, C.Expected) << C.Angle;
    }
}

// The clamp works without the report: every setting is corrected in the view itself and no message
// follows.
TEST_F(FilesTest, ClampBringsTheViewSettingsIntoRange)
{
    TBoard* B = OpenBoard();
    TBoardViewState& V = B->View;
    V.OriginX = -5;
    V.ViewCenterY = 1'000'000'000;
    // The field is a flag held as a number, so 7 comes back as 1.
    V.SnapGridImperial = 7;
    // A grid of 0 and the NaN grid below both become 10.0, while 50'000'000 is cut to the ceiling
    // of 10'000'000.
    V.SnapGrid = 0;
    V.VisibleGrid1 = 5000.0 * 10'000;
    V.ComponentGrid = std::numeric_limits<double>::quiet_NaN();
    // A value already in range, to show that the clamp leaves good settings alone.
    V.VisibleGrid2 = 250.0;
    V.CurrentLayer = 40;
    V.Zoom = 1.0;
    ClampBoardSettings();
    EXPECT_EQ(V.OriginX, 0);
    EXPECT_EQ(V.ViewCenterY, 999'990'000);
    EXPECT_EQ(V.SnapGridImperial, 1);
    EXPECT_EQ(V.SnapGrid, 10.0);
    EXPECT_EQ(V.VisibleGrid1, 10'000'000.0);
    EXPECT_EQ(V.ComponentGrid, 10.0);
    EXPECT_EQ(V.VisibleGrid2, 250.0);
    EXPECT_EQ(V.CurrentLayer, 32);
    EXPECT_LE(V.Zoom, MaxZoom);
    EXPECT_TRUE(Messages().empty());
}

namespace {

// Fixture for the tests that run ValidateBoard on a board titled DAMAGED.PCB, with helpers that
// make objects whose fields start out in range, so that each test adds just the damage it is
// about.
class ValidationTest : public FilesTest {
protected:
    // The base SetUp has to run first, since it creates the fake services and the scratch
    // directory used further down.
    void SetUp() override
    {
        FilesTest::SetUp();
        // Repairs an earlier test's reader left unreported are not this board's.
        DiscardReadRepairs();
        // A fixed clock, read in UTC, for the report's date line.
        setenv("TZ", "UTC", 1);
        // Makes the C library take up the TZ value just set; without it a zone read earlier could
        // stay in force.
        tzset();
        // The added terms come to 47'109 seconds, or 13:05:09. The base is a whole number of
        // 86'400-second days, so that is also the time of day in UTC.
        ClockHooks.Now = [] { return std::int64_t(1'798'243'200 + 13 * 3600 + 5 * 60 + 9); };
        // Records the report's name in place of showing it. The lambda captures nothing, which is
        // why Viewed is a static member.
        LoadValidationHooks.RunReportViewer = [](const std::string& Name, bool) { Viewed = Name; };
        // Viewed outlives each test object, so a name left by an earlier test would spoil the
        // check that nothing was viewed.
        Viewed.clear();
        // The board is known by a name relative to the scratch directory, so the report's header is the
        // same on every run.
        Previous = std::filesystem::current_path();
        // From here on a bare file name resolves in the scratch directory, so the tests can use
        // ReportName() without PathOf.
        std::filesystem::current_path(Dir);
        Board = OpenBoard();
        SetBoardTitle("DAMAGED.PCB");
        SetBoardImperialUnits(true);
    }
    void TearDown() override
    {
        ClockHooks.Now = nullptr;
        LoadValidationHooks = TLoadValidationHooks {};
        DiscardReadRepairs();
        // Has to come before the base TearDown, which removes the scratch directory: a directory
        // that is still the working one can't be removed on some platforms.
        std::filesystem::current_path(Previous);
        FilesTest::TearDown();
    }

    // Makes a string but puts it in no list itself. The caller passes it to InsertString or hangs
    // it on a component, and may damage its fields first.
    static TStringPrim* String(const char* Text, TCoord X, TCoord Y, TLayer Layer = 17)
    {
        TStringPrim S;
        S.Text = Text;
        S.X = X;
        S.Y = Y;
        S.Height = 600'000;
        S.Font = 1;
        S.Layer = Layer;
        S.LineWidth = 80'000;
        return NewString(S);
    }
    // Returns a plain value, so that a test can change a field before handing it to NewPad, AddPad
    // or AddPadToList. Unchanged, the pad has a 300'000 hole in a 600'000 body.
    static TPad PadAt(TCoord X, TCoord Y, const char* Designator)
    {
        TPad P;
        P.X = X;
        P.Y = Y;
        P.TopXSize = P.TopYSize = P.MidXSize = P.MidYSize = P.BottomXSize = P.BottomYSize = 600'000;
        P.HoleSize = 300'000;
        P.Layer = 34;
        P.Designator = Designator;
        P.SolderMaskExpansion = 40'000;
        P.ReliefWidth = P.ReliefGap = P.PlaneClearance = 100'000;
        return P;
    }
    // The component comes back with a designator but no other primitives. Callers add those and
    // then call UpdateComponentExtents, as the extents are not worked out here.
    TComponent* Component(const char* Designator, TCoord RefX, TCoord RefY)
    {
        TComponent C;
        C.RefX = RefX;
        C.RefY = RefY;
        C.Pattern = "DIP";
        TComponent* R = AddComponent(C);
        R->DesignatorString = String(Designator, RefX, RefY + 1'000'000);
        // The link is kept in both directions: the component points to its string and the string
        // back to its owner.
        R->DesignatorString->Component = R;
        return R;
    }
    std::string ReportName() const { return "DAMAGED.VLD"; }

    static std::string Viewed;
    std::filesystem::path Previous;
    TBoard* Board = nullptr;
};
std::string ValidationTest::Viewed;

} // namespace

// The counterpart of the damage tests: sound objects must leave no trace except the progress
// title, which appears even when nothing needs repair.
TEST_F(ValidationTest, ACleanBoardWritesNothingAndSaysNothing)
{
    TTrack T;
    T.X1 = 1'000'000;
    T.X2 = 2'000'000;
    T.Width = 100'000;
    T.Layer = 1;
    AddTrack(T);
    TComponent* C = Component("U1", 5'000'000, 5'000'000);
    InsertComponentPad(NewPad(PadAt(5'000'000, 5'000'000, "1")), C);
    UpdateComponentExtents(C);
    EXPECT_EQ(ValidateBoard(), vb_Clean);
    EXPECT_FALSE(std::filesystem::exists(ReportName()));
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(Viewed.empty());
    EXPECT_EQ(Services->ProgressTitles, std::vector<std::string> { "Validating DAMAGED.PCB" });
}

// One object of each kind with the faults a damaged file brings; the report is compared whole.
TEST_F(ValidationTest, DamagedObjectsAreRepairedAndReportedInTheGoldenReport)
{
    // A record on a layer out of range never enters a layer's list: the readers check it first.
    TStringPrim* S = String("LABEL", 1'000'000, 2'000'000);
    S->Font = 7;
    S->Height = 50;
    S->Rotation = -90;
    InsertString(S);

    TTrack Moved;
    Moved.X1 = -50'000;
    // The left end overhangs by 50'000, so both ends move right by that much, to 0 and 150'000.
    // The width of 5 is a separate fault and becomes 10.
    Moved.X2 = 100'000;
    Moved.Y1 = Moved.Y2 = 3'000'000;
    Moved.Width = 5;
    Moved.Layer = 1;
    TTrack* T1 = AddTrack(Moved);
    TTrack Long = Moved;
    // This track spans 1'000'000'010, more than the board's 999'990'000, so no shift could bring
    // both ends on.
    Long.X1 = -10;
    Long.X2 = 1'000'000'000;
    Long.Width = 100'000;
    TTrack* T2 = AddTrack(Long);

    TFill Thin;
    // A fill with no width. As a free fill it is widened by one unit, so X2 becomes 4'000'001.
    Thin.X1 = Thin.X2 = 4'000'000;
    Thin.Y1 = 4'000'000;
    Thin.Y2 = 5'000'000;
    Thin.Layer = 28;
    TFill* F = AddFill(Thin);

    TArc Turned;
    Turned.CenterX = Turned.CenterY = 6'000'000;
    Turned.Radius = 500'000;
    Turned.StartAngle = -90;
    Turned.EndAngle = 360;
    Turned.Width = 100'000;
    Turned.Layer = 17;
    TArc* A = AddArc(Turned);
    // Set again on the stored arc, so that validation meets -90 whatever AddArc did with the angle
    // it was given.
    A->StartAngle = -90;

    TVia Small;
    Small.X = Small.Y = 7'000'000;
    // Each field is repaired by its own rule, with no look at the others: the diameter ends at 20
    // while the hole ends at 10'000'000.
    Small.Diameter = 10;
    Small.HoleSize = 20'000'000;
    Small.SolderMaskExpansion = -10'000'000;
    Small.PlaneClearance = 10'000'000;
    TVia* V = AddVia(Small);

    TPad Flat = PadAt(8'000'000, 8'000'000, "F");
    // Zero lies inside the pad size range, so the sizes are left at 0.
    Flat.TopXSize = Flat.MidXSize = Flat.BottomXSize = 0;
    Flat.Layer = 1;
    TPad* P = AddPad(Flat);

    TComponent* C = Component("U7", 200'000, 9'000'000);
    C->DesignatorString->Layer = 0;
    // Designator n lands at 200'000 + 100'000 * (1 + n): the three pads called 1 share x = 400'000
    // and pad 2 sits at 500'000, which gives U7 duplicate pads.
    for (const char* D : { "1", "2", "1", "1" })
        AddPadToList(PadAt(200'000 + 100'000 * (1 + std::atoi(D)), 9'000'000, D), C->PadList);
    // AddPadToList is handed the list alone and can't know the owner, so the back pointers are set
    // here.
    for (TPad* Pad = C->PadList; Pad; Pad = static_cast<TPad*>(Pad->Next))
        Pad->Component = C;
    TFill CompFill;
    // Lies left of the board's edge and so gives the whole component its overhang. It also has no
    // width and an unknown layer.
    CompFill.X1 = CompFill.X2 = -300'000;
    CompFill.Y1 = 9'000'000;
    CompFill.Y2 = 9'100'000;
    CompFill.Layer = 50;
    InsertComponentFill(NewFill(CompFill), C);
    UpdateComponentExtents(C);
    // Taken before validation, which moves the component and changes its extents.
    const TCoord OverhangLeft = C->X1;

    // A second component with one faulty primitive of each kind and a comment string in an unknown font;
    // a net joins one of its pads to a virtual pad whose size is not zero.
    TComponent* D = Component("U8", 20'000'000, 20'000'000);
    D->CommentString = String("LM358", 20'000'000, 19'000'000);
    D->CommentString->Font = 9;
    D->CommentString->Component = D;
    TPad Hole = PadAt(20'000'000, 20'000'000, "1");
    Hole.HoleSize = 20'000'000;
    TPad* DPad = NewPad(Hole);
    InsertComponentPad(DPad, D);
    // Copies the width of 5 from Moved but gets ends that are on the board, so the width is its
    // one fault.
    TTrack Narrowed = Moved;
    Narrowed.X1 = 20'000'000;
    Narrowed.X2 = 21'000'000;
    InsertComponentTrack(NewTrack(Narrowed), D);
    TArc Tiny = Turned;
    Tiny.CenterX = Tiny.CenterY = 20'000'000;
    Tiny.Radius = 5;
    InsertComponentArc(NewArc(Tiny), D);
    // Keeps the diameter of 10 from Small; the hole and the two clearances are brought into range
    // so that they add no faults.
    TVia Narrow = Small;
    Narrow.X = Narrow.Y = 20'500'000;
    Narrow.HoleSize = 100'000;
    Narrow.SolderMaskExpansion = Narrow.PlaneClearance = 0;
    InsertComponentVia(NewVia(Narrow), D);
    UpdateComponentExtents(D);
    TNet* Net = AddNet();
    Net->Name = "SIG";
    TNode* Node = AddNodeToList(Net->NodeList);
    Node->Pad = DPad;
    Node->Component = D;
    TPad Virtual = PadAt(21'000'000, 21'000'000, "");
    // The shape is what makes the pad virtual. Its size of 5, its plane connection and the 300'000
    // hole from PadAt must all be brought to 0.
    Virtual.TopShape = Virtual.MidShape = Virtual.BottomShape = ShapeVirtual;
    Virtual.TopXSize = 5;
    Virtual.TopYSize = 0;
    Virtual.PlaneConnection = 4;
    TPad* V8 = AddPad(Virtual);
    // Ties the pad to a node of a real net. On a board without nets, virtual pads are removed, and
    // V8 could not be read after the validation.
    V8->VirtualNode = Node;
    V8->Net = Net;
    // Without an overhang the later check of the component's shift would prove nothing, so the
    // test stops here.
    ASSERT_LT(OverhangLeft, 0);
    const TCoord RefBefore = C->RefX;

    EXPECT_EQ(ValidateBoard(), vb_Repaired);

    EXPECT_EQ(S->Font, 1);
    EXPECT_EQ(S->Height, 100);
    EXPECT_DOUBLE_EQ(S->Rotation, 270);
    // Moved whole, length kept; one longer than the board is clamped at both ends.
    EXPECT_EQ(std::vector<TCoord>({ T1->X1, T1->X2, T1->Width }), std::vector<TCoord>({ 0, 150'000, 10 }));
    EXPECT_EQ(std::vector<TCoord>({ T2->X1, T2->X2 }), std::vector<TCoord>({ 0, 999'990'000 }));
    EXPECT_EQ(F->X2, 4'000'001);
    EXPECT_DOUBLE_EQ(A->StartAngle, 270);
    EXPECT_DOUBLE_EQ(A->EndAngle, 360);
    EXPECT_EQ(std::vector<TCoord>({ V->Diameter, V->HoleSize, V->SolderMaskExpansion, V->PlaneClearance }),
        std::vector<TCoord>({ 20, 10'000'000, 0, 9'990'000 }));
    EXPECT_EQ(P->TopXSize, 0);
    // The component moves right by exactly its overhang; its fill is not widened.
    EXPECT_EQ(C->RefX, RefBefore - OverhangLeft);
    EXPECT_EQ(C->X1, 0);
    EXPECT_EQ(C->FillList->X1, C->FillList->X2);
    EXPECT_EQ(C->FillList->Layer, 32);
    EXPECT_EQ(C->DesignatorString->Layer, 32);
    EXPECT_EQ(D->CommentString->Font, 1);
    EXPECT_EQ(DPad->HoleSize, 10'000'000);
    EXPECT_EQ(
        std::vector<TCoord>({ V8->TopXSize, V8->HoleSize, V8->PlaneConnection }), std::vector<TCoord>({ 0, 0, 0 }));

    const std::string Report = ReadFile(ReportName());
    const std::string GoldenPath = std::string(KDX_SOURCE_DIR) + "/tests/files/golden/damaged_board.VLD";
    // With the variable set, the golden file is overwritten first and the comparison below then
    // passes on any report. Read the changed golden file before keeping it.
    if (std::getenv("KDX_UPDATE_GOLDEN"))
        WriteFile(GoldenPath, Report);
    EXPECT_EQ(Report, ReadFile(GoldenPath));
    // However many faults there are, the user gets one message and one beep.
    EXPECT_EQ(Messages(), std::vector<std::string> { "Out of Range Data found, See file : " + ReportName() });
    EXPECT_EQ(Services->Beeps, 1);
    EXPECT_EQ(Viewed, ReportName());
    EXPECT_FALSE(AbortRequested);
}

// No value is out of range and none is changed here, yet the result is vb_Repaired, because a
// report was written.
TEST_F(ValidationTest, DuplicatePadsAloneWriteTheReport)
{
    TComponent* C = Component("J1", 5'000'000, 5'000'000);
    for (const char* D : { "A", "A" })
        InsertComponentPad(NewPad(PadAt(5'000'000, 5'000'000, D)), C);
    UpdateComponentExtents(C);
    EXPECT_EQ(ValidateBoard(), vb_Repaired);
    const std::string Report = ReadFile(ReportName());
    // The text searched for runs from the duplicate line straight into the closing line, so
    // nothing may stand between them. The designator is in doubled quotes and the lines end in CR
    // LF.
    EXPECT_NE(Report.find("\r\nDuplicate pads \"\"A\"\" in component J1\r\nEnd of Data Integrity Report\r\n"),
        std::string::npos)
        << Report;
}

// The node without a pad breaks the net, while the oversized hole calls for a report. The broken
// net decides the result code, but the repairs and the report are still made.
TEST_F(ValidationTest, BrokenNetsGiveThreeEvenWithAReport)
{
    TNet* Net = AddNet();
    Net->Name = "GND";
    Net->Topology = 9;
    TNode* Node = AddNodeToList(Net->NodeList);
    Node->Pad = nullptr;
    TPad Bad = PadAt(1'000'000, 1'000'000, "1");
    Bad.HoleSize = 20'000'000;
    AddPad(Bad);
    EXPECT_EQ(ValidateBoard(), vb_NetsBroken);
    EXPECT_EQ(Net->Topology, nt_Shortest);
    EXPECT_TRUE(std::filesystem::exists(ReportName()));
}

TEST_F(ValidationTest, ABoardWithoutNetsLosesItsVirtualPadsSilently)
{
    TPad Virtual = PadAt(1'000'000, 1'000'000, "");
    Virtual.TopShape = Virtual.MidShape = Virtual.BottomShape = ShapeVirtual;
    Virtual.TopXSize = Virtual.TopYSize = 0;
    // PadAt gives a 300'000 hole, which would be a fault in a virtual pad and spoil the clean
    // result.
    Virtual.HoleSize = 0;
    AddPad(Virtual);
    EXPECT_EQ(ValidateBoard(), vb_Clean);
    int Pads = 0;
    ForEachPad([&](TPad*) { ++Pads; });
    EXPECT_EQ(Pads, 0);
}

// Every track has the same single fault, so counting the widths of 10 afterwards tells how far the
// pass came before the abort.
TEST_F(ValidationTest, AnAbortKeepsTheRepairsAndTheBoardOpen)
{
    for (int I = 0; I < 20; ++I) {
        TTrack T;
        T.X1 = 0;
        T.X2 = 1'000'000;
        T.Y1 = T.Y2 = 100'000 * I;
        T.Width = 1;
        T.Layer = 1;
        AddTrack(T);
    }
    Services->AbortAtStep(5);
    EXPECT_EQ(ValidateBoard(), vb_Repaired);
    // The request is used up by the validation; left set, it could stop whatever runs next.
    EXPECT_FALSE(AbortRequested);
    const std::string Report = ReadFile(ReportName());
    EXPECT_NE(Report.find("End of Data Integrity Report"), std::string::npos);
    int Repaired = 0;
    ForEachTrack([&](TTrack* T) { Repaired += T->Width == 10; });
    // Bounds and not an exact count, since the number repaired by step 5 depends on how the pass
    // counts its steps.
    EXPECT_GT(Repaired, 0);
    EXPECT_LT(Repaired, 20);
}

// A free track lying wholly past an edge moves onto the board by its farther end's overhang, so that it
// keeps its length and shape and stays on the board (a track collapsed to a point had no list to go back to).
TEST_F(ValidationTest, FreeTracksWhollyPastAnEdgeMoveOnWhole)
{
    // The ends of a track before validation and the ends expected after it.
    struct Case {
        TCoord X1, Y1, X2, Y2;
        TCoord NewX1, NewY1, NewX2, NewY2;
    };
    constexpr TCoord Max = 999'990'000;
    // In the first row the farther end is 300'000 past the edge, so both ends move left by
    // 300'000, to Max - 200'000 and Max. In the last row the farther end is at -400'000, so Y
    // gains 400'000 and the ends become 300'000 and 0.
    const Case Cases[] = {
        // Right of the board, horizontal.
        { Max + 100'000, 5'000'000, Max + 300'000, 5'000'000, Max - 200'000, 5'000'000, Max, 5'000'000 },
        // Above it, vertical.
        { 6'000'000, Max + 100'000, 6'000'000, Max + 300'000, 6'000'000, Max - 200'000, 6'000'000, Max },
        // Below it, falling: the second end is the farther one.
        { 1'000'000, -100'000, 1'300'000, -400'000, 1'000'000, 300'000, 1'300'000, 0 },
    };
    using TEnds = std::array<TCoord, 4>;
    std::vector<TEnds> Expected;
    for (const Case& C : Cases) {
        TTrack T;
        T.X1 = C.X1, T.Y1 = C.Y1, T.X2 = C.X2, T.Y2 = C.Y2;
        T.Width = 100'000;
        T.Layer = 1;
        ASSERT_NE(AddTrack(T), nullptr);
        Expected.push_back({ C.NewX1, C.NewY1, C.NewX2, C.NewY2 });
    }
    EXPECT_EQ(ValidateBoard(), vb_Repaired);
    std::vector<TEnds> OnBoard;
    ForEachTrack([&](TTrack* T) { OnBoard.push_back({ T->X1, T->Y1, T->X2, T->Y2 }); });
    // A repaired track may come up in another order than it was added, so both lists are sorted
    // before they are compared.
    std::sort(OnBoard.begin(), OnBoard.end());
    std::sort(Expected.begin(), Expected.end());
    EXPECT_EQ(OnBoard, Expected);
}
