// The HyperLynx file of a small board checked against a kept file, and the value and class rules of
// its device records.
#include "tests/support/fake_services.h"
#include "tests/support/model_session.h"

#include "exchange/hyperlynx/hyperlynx_export.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/units.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

TCoord Mil(double M)
{
    return MilToUnits(M);
}

// Opened in binary so that line endings reach the comparison byte for byte. A file that cannot be
// opened reads as an empty string, so the mismatch shows up in the test's comparison and not here.
std::string Golden(const std::string& Name)
{
    std::ifstream In(std::string(KDX_SOURCE_DIR) + "/tests/exchange/hyperlynx/golden/" + Name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
}

class HyperLynxTest : public ModelSession {
protected:
    void SetUp() override
    {
        ModelSession::SetUp();
        Services = std::make_unique<FakeServices>();
        OpenBoard()->Title = "DEMO.PCB";
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the services were made after the base session, so they go
        // before it.
        Services.reset();
        ModelSession::TearDown();
    }
    TStringPrim* Text(const std::string& S, TComponent* C)
    {
        TStringPrim R;
        CopyStringDefaults(&R);
        R.Text = S;
        R.Component = C;
        return NewString(R);
    }
    // Positions and sizes are in mil and Component converts them. The defaults let a test write
    // only X, Y and layer for a round 60 by 60 pad with no plane connection.
    struct TPadSpec {
        double X, Y;
        TLayer Layer;
        std::int16_t Shape = ShapeRound;
        double XS = 60, YS = 60;
        std::uint8_t Plane = 0;
    };
    // The component is added before its texts and pads because they need the address of the
    // board's record, not of the local R. Callers get that record back to pass to Connect.
    TComponent* Component(const std::string& Ref, const std::string& Comment, const std::string& Pattern,
        const std::vector<TPadSpec>& Pads)
    {
        TComponent R;
        CopyComponentDefaults(&R);
        R.Pattern = Pattern;
        R.Layer = 1;
        TComponent* C = AddComponent(R);
        C->DesignatorString = Text(Ref, C);
        C->CommentString = Text(Comment, C);
        int N = 0;
        for (const TPadSpec& S : Pads) {
            TPad P;
            CopyPadDefaults(&P);
            P.X = Mil(S.X), P.Y = Mil(S.Y), P.Layer = S.Layer, P.TopShape = S.Shape;
            P.TopXSize = Mil(S.XS), P.TopYSize = Mil(S.YS), P.PlaneConnection = S.Plane;
            // Pads are numbered from 1 in the order of the list, which is how Connect finds them:
            // pad 2 of R1 is the one at 900, 500.
            P.Designator = std::to_string(++N);
            TPad* Pad = NewPad(P);
            InsertComponentPad(Pad, C);
        }
        return C;
    }
    // Ties a pad to a net from both sides, a node in the net's list and the pad's own Net pointer.
    // A pad number that does not exist fails the test, but the assertion leaves only this
    // function, so the caller runs on.
    static void Connect(TNet* N, TComponent* C, int PadNumber)
    {
        TPad* P = C->PadList;
        while (P && P->Designator != std::to_string(PadNumber))
            P = static_cast<TPad*>(P->Next);
        ASSERT_NE(P, nullptr);
        TNode* Node = AddNodeToList(N->NodeList);
        Node->Component = C;
        Node->Pad = P;
        P->Net = N;
    }
    std::unique_ptr<FakeServices> Services;
};

TEST_F(HyperLynxTest, ASmallBoardGivesTheKeptFile)
{
    TTrack T;
    CopyTrackDefaults(&T);
    T.Layer = KeepOutLayer;
    T.X1 = 0, T.Y1 = 0, T.X2 = Mil(2000), T.Y2 = 0, T.Width = Mil(10);
    AddTrack(T);
    TComponent* U1 = Component("U1", "74HC00", "DIP14",
        { { 1000, 1000, MultiLayer }, { 1100, 1000, MultiLayer }, { 1200, 1000, MultiLayer },
            { 1300, 1000, MultiLayer } });
    TComponent* R1 = Component("R1", "4.7K", "AXIAL0.4", { { 500, 500, MultiLayer }, { 900, 500, MultiLayer } });
    TComponent* C5 = Component(
        "C5", "100P", "0805", { { 300, 300, 1, ShapeRectangle, 60, 40 }, { 400, 300, 1, ShapeRectangle, 60, 40 } });
    Component("D1", "HYPERLYNX D 1N4148", "DO35", { { 100, 100, MultiLayer }, { 200, 100, MultiLayer } });
    Component("J1", "HEADER 4", "SIP4",
        { { 1500, 100, MultiLayer }, { 1600, 100, MultiLayer }, { 1700, 100, MultiLayer }, { 1800, 100, MultiLayer } });
    // Only the first pad has a plane connection, and neither pad is put in a net.
    Component("R3", "10K", "0603", { { 50, 50, 1, ShapeRound, 60, 60, 1 }, { 60, 50, 1 } });
    TNet* N = AddNet();
    N->Name = "VCC (5V)";
    Connect(N, U1, 1);
    Connect(N, R1, 2);
    Connect(N, C5, 1);
    // T is used again, so whatever is not set here carries over: this track keeps the 10 mil width
    // of the keep-out line. It runs from pad 1 of U1 to pad 2 of R1.
    T.Layer = 1, T.X1 = Mil(1000), T.Y1 = Mil(1000), T.X2 = Mil(900), T.Y2 = Mil(500);
    AddTrack(T)->Net = N;
    T.Layer = 16, T.X1 = Mil(900), T.Y1 = Mil(500), T.X2 = Mil(300), T.Y2 = Mil(300), T.Width = Mil(12);
    AddTrack(T)->Net = N;
    TVia V;
    CopyViaDefaults(&V);
    V.X = Mil(700), V.Y = Mil(400), V.Diameter = Mil(50);
    AddVia(V)->Net = N;
    const std::string Text = HyperLynxTextOfBoard();
    EXPECT_EQ(Text, Golden("demo.hyp")) << Text;
}

TEST_F(HyperLynxTest, ValuesAndCodesComeFromTheComment)
{
    struct TCase {
        std::string Comment, Capacitance, Resistance, Code;
    };
    const TCase Cases[] = {
        { "100P", "0.000000000100", "100.000", "" },
        { "100N", "100.000000000000", "100.000", "" },
        { "4.7K", "4.700000000000", "4700.000", "" },
        { "2.2U", "0.000002200000", "2.200", "" },
        { "1M", "0.001000000000", "1000000.000", "" },
        { "10 K", "0.000000000000", "0.000", "" },
        { "hyperlynx ic 74HC00 SO14", "0.000000000000", "0.000", "IC" },
        { "HYPERLYNX,BEAD", "0.000000000000", "0.000", "BE" },
    };
    for (const TCase& C : Cases) {
        std::string Cap = HypCapacitance(C.Comment), Res = HypResistance(C.Comment);
        // The values come padded with leading blanks, which are stripped so that the cases can
        // list bare numbers.
        Cap.erase(0, Cap.find_first_not_of(' '));
        Res.erase(0, Res.find_first_not_of(' '));
        EXPECT_EQ(Cap, C.Capacitance) << C.Comment;
        EXPECT_EQ(Res, C.Resistance) << C.Comment;
        EXPECT_EQ(HypDeviceCode(C.Comment), C.Code) << C.Comment;
    }
    EXPECT_EQ(HypDesignatorPrefix("C3_1"), "C");
    EXPECT_EQ(HypDesignatorPrefix("r12 "), "R");
    EXPECT_EQ(HypLayerName(1), "Top_Layer");
    EXPECT_EQ(HypLayerName(KeepOutLayer), "signal");
    // Lengths are written in inches with four decimals, so -500 mil becomes -0.5000.
    EXPECT_EQ(HypLength(Mil(-500)), "-0.5000");
}

} // namespace
