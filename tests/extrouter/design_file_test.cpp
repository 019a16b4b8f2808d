// The router's design file: the text conventions and padstacks by case tables, whole files of fixture
// boards against kept copies, and every file read back by our parenthesis checker.
#include "tests/extrouter/sexpr_check.h"
#include "tests/support/fake_services.h"
#include "tests/support/model_session.h"
#include "tests/support/scoped_temp_dir.h"
#include "tests/support/test_support.h"

#include "extrouter/design_file.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/extents.h"
#include "model/factory.h"
#include "model/settings_records.h"
#include "services/safe_file.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

namespace {

// Builds small boards in memory, turns them into design file text and checks that text by exact
// case tables, kept copies, line searches and the parenthesis checker. The first cases call the
// text and padstack functions directly and need no board. The others run on the DesignFile
// fixture, which opens an empty board before each test; most then fill it with BuildFixture,
// change a few settings and only after that call BuildDesignFile, since the text reflects the
// board and settings at that moment. Coordinates are integers with 10'000 units to a mil, so 1000
// * Mil is one inch.
constexpr TCoord Mil = 10'000;

// Binary mode keeps the CR LF line ends, so comparisons are exact to the byte. A file that cannot
// be opened reads as an empty string and shows up as a mismatch in the caller.
std::string ReadFile(const std::string& Path)
{
    std::ifstream In(Path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
}

// Returns whole lines, so a line holding Part twice is listed once; use Count for repeated
// matches. The design text ends its lines with CR LF and getline splits at LF alone, hence the CR
// is cut off before the search.
std::vector<std::string> LinesWith(const std::string& Text, const std::string& Part)
{
    std::vector<std::string> Out;
    std::istringstream In(Text);
    for (std::string L; std::getline(In, L);) {
        if (!L.empty() && L.back() == '\r')
            L.pop_back();
        if (L.find(Part) != std::string::npos)
            Out.push_back(L);
    }
    return Out;
}

int Count(const std::string& Text, const std::string& Part)
{
    int N = 0;
    // The search resumes one character after the last match, so overlapping matches would count
    // too; the text searched for here, "J1-", cannot overlap itself.
    for (std::size_t At = Text.find(Part); At != std::string::npos; At = Text.find(Part, At + 1))
        ++N;
    return N;
}

// Gives each test a new board, and static helpers that make records through the model's factories.
// The helpers return the record held in the model's lists, not the local one it was made from, so
// later changes must go through the returned pointer.
class DesignFile : public ModelSession {
protected:
    void SetUp() override
    {
        // The base session comes up first and goes down last; the services and the board are made
        // inside it.
        ModelSession::SetUp();
        Services = std::make_unique<FakeServices>();
        Board = OpenBoard();
        // The blanks and parentheses are deliberate: the file must carry this title as
        // /work/MyBoard_revA_.PCB, with blanks dropped and each parenthesis turned into an
        // underscore.
        Board->Title = "/work/My Board (rev A).PCB";
        SetBoardImperialUnits(true);
    }
    void TearDown() override
    {
        Services.reset();
        ModelSession::TearDown();
    }

    // Gives the pad the same size and shape on top, middle and bottom layers. A test that needs a
    // pad differing by layer changes the record afterwards, as BuildFixture does with MidXSize.
    static TPad PadRecord(TCoord X, TCoord Y, int Layer, const std::string& Designator, TCoord XSize, TCoord YSize,
        std::int16_t Shape = ShapeRound, TCoord Hole = 0)
    {
        TPad P;
        CopyPadDefaults(&P);
        P.X = X;
        P.Y = Y;
        P.Layer = static_cast<TLayer>(Layer);
        P.Designator = Designator;
        P.TopXSize = P.MidXSize = P.BottomXSize = XSize;
        P.TopYSize = P.MidYSize = P.BottomYSize = YSize;
        P.TopShape = P.MidShape = P.BottomShape = Shape;
        P.HoleSize = Hole;
        P.Rotation = 0.0;
        P.PlaneConnection = 0;
        return P;
    }
    // The designator is not plain text in the component but a string record of its own, so it is
    // made separately and hung on the component after that has been added.
    static TComponent* Part(const std::string& Designator, const std::string& Pattern, TCoord X, TCoord Y, int Side)
    {
        TComponent C;
        CopyComponentDefaults(&C);
        C.Pattern = Pattern;
        C.RefX = X;
        C.RefY = Y;
        C.Layer = static_cast<TLayer>(Side);
        TComponent* Made = AddComponent(C);
        TStringPrim S;
        CopyStringDefaults(&S);
        S.Text = Designator;
        Made->DesignatorString = NewString(S);
        return Made;
    }
    // Pads also go in at the head of their list, so a component's pads are later walked last made
    // first. The numbering of unnamed pins and padstacks checked below depends on this order.
    static TPad* PinOf(TComponent* C, const TPad& P)
    {
        TPad* Made = AddPadToList(P, C->PadList);
        Made->Component = C;
        return Made;
    }
    // Links both ways: the nodes point to component and pad, and each pad points back to the net.
    // An empty list of pins gives a net without nodes.
    static TNet* Net(const std::string& Name, std::initializer_list<std::pair<TComponent*, TPad*>> Pins)
    {
        TNet* N = AddNet();
        N->Name = Name;
        // Nodes are pushed at the head: add them backwards so the list reads as given.
        for (auto It = std::rbegin(Pins); It != std::rend(Pins); ++It) {
            TNode* Node = AddNodeToList(N->NodeList);
            Node->Component = It->first;
            Node->Pad = It->second;
            It->second->Net = N;
        }
        return N;
    }
    // Joins two nodes that are already in the net's node list; the pair is what the file can list
    // as a from-to.
    static TConnection* Connect(TNet* N, TNode* A, TNode* B)
    {
        TConnection* K = AddConnectionToList(N->ConnectionList);
        K->Node1 = A;
        K->Node2 = B;
        return K;
    }

    // Two components, one on each side, three nets (one of a single pin), routed and locked copper, a via,
    // a free pad, keep-outs and a plane.
    void BuildFixture()
    {
        // The rule values differ from one another where they can be confused, such as 13 mil for
        // pads, 12 for vias and 10 for tracks, so a swapped clearance changes the text.
        TRouterSetup& R = *GetRouterSetup();
        R.TrackWidth = 10 * Mil;
        R.ViaSize = 50 * Mil;
        TDesignRules& D = *GetDesignRules();
        D.PadClearance = 13 * Mil;
        D.ViaClearance = 12 * Mil;
        D.TrackClearance = 10 * Mil;
        GetShapeRouterSetup()->WireGrid = 5 * Mil;
        GetShapeRouterSetup()->ViaGrid = 25 * Mil;

        TComponent* U1 = Part("U1", "DIP 8", 1000 * Mil, 1000 * Mil, TopLayer);
        TPad* U1p1
            = PinOf(U1, PadRecord(900 * Mil, 1000 * Mil, MultiLayer, "1", 60 * Mil, 60 * Mil, ShapeRound, 32 * Mil));
        TPad* U1p2 = PinOf(
            U1, PadRecord(900 * Mil, 1100 * Mil, MultiLayer, "2", 60 * Mil, 60 * Mil, ShapeRectangle, 32 * Mil));
        TPad* U1p3 = PinOf(U1, PadRecord(1100 * Mil, 1000 * Mil, TopLayer, "A 1", 60 * Mil, 100 * Mil));
        // The pad is 60 by 100 mil, so a quarter turn changes its outline. The half turn given to
        // R1p2 below leaves the outline of its rectangle as it was.
        U1p3->Rotation = 90.0;
        TPad* U1Blank = PinOf(U1, PadRecord(1100 * Mil, 1100 * Mil, TopLayer, "", 40 * Mil, 20 * Mil, ShapeRectangle));
        // The list is walked from its head, so this pad "0", made last, comes first and takes
        // _z001; the blank one made before it takes _z002. Adding or moving unnamed pads here
        // changes those names and the kept files.
        PinOf(U1, PadRecord(1200 * Mil, 1100 * Mil, MultiLayer, "0", 30 * Mil, 30 * Mil, ShapeRound, 40 * Mil));

        TComponent* R1 = Part("R(1)", "0805", 2000 * Mil, 1000 * Mil, BottomLayer);
        TPad* R1p1 = PinOf(R1, PadRecord(1960 * Mil, 1000 * Mil, BottomLayer, "1", 50 * Mil, 60 * Mil, ShapeRectangle));
        TPad* R1p2 = PinOf(R1, PadRecord(2040 * Mil, 1000 * Mil, BottomLayer, "2", 50 * Mil, 60 * Mil, ShapeRectangle));
        R1p2->Rotation = 180.0;
        TTrack Silk;
        CopyTrackDefaults(&Silk);
        Silk.Layer = BottomOverlayLayer;
        Silk.X1 = 1940 * Mil;
        Silk.Y1 = Silk.Y2 = 960 * Mil;
        Silk.X2 = 2060 * Mil;
        Silk.Width = 8 * Mil;
        AddTrackToList(Silk, R1->TrackList)->Component = R1;

        TNet* Gnd = Net("GND", { { U1, U1p1 }, { R1, R1p1 }, { U1, U1Blank } });
        Gnd->ViaDiameter = 40 * Mil;
        Gnd->TrackWidth = 12 * Mil;
        TNet* Sig = Net("SIG OUT", { { U1, U1p2 }, { U1, U1p3 }, { R1, R1p2 } });
        Sig->Priority = 0;
        // The source is the first node, U1 pin 2, as Net keeps the order in which the pins were
        // given.
        Sig->SourceNode = Sig->NodeList;
        TConnection* K1 = Connect(Sig, Sig->NodeList, static_cast<TNode*>(Sig->NodeList->Next));
        Connect(Sig, static_cast<TNode*>(Sig->NodeList->Next), static_cast<TNode*>(Sig->NodeList->Next->Next));
        // An empty node list, so the file is also built with a net that has no pins.
        Net("LONE", {});

        // The factories start records free of nets and links: those are set on the made record.
        TTrack T;
        CopyTrackDefaults(&T);
        T.Layer = TopLayer;
        T.Width = 12 * Mil;
        T.X1 = 900 * Mil;
        T.Y1 = 1100 * Mil;
        T.X2 = 1100 * Mil;
        T.Y2 = 1000 * Mil;
        TTrack* Routed = AddTrack(T);
        Routed->Net = Sig;
        Routed->RouteConnection = K1;
        // T is used again, so fields not set here carry over: this track keeps the 12 mil width,
        // and the third one keeps X from 1100 to 2040 mil and only moves to Y 1300 on the top
        // layer.
        T.Layer = BottomLayer;
        T.X1 = 1100 * Mil;
        T.X2 = 2040 * Mil;
        T.Y1 = T.Y2 = 1000 * Mil;
        TTrack* Locked = AddTrack(T);
        Locked->Net = Sig;
        Locked->RouteConnection = K1;
        Locked->Unlocked = 0;
        T.Layer = TopLayer;
        T.Y1 = T.Y2 = 1300 * Mil;
        AddTrack(T)->Net = Gnd; // hand-made: no connection

        TVia V;
        CopyViaDefaults(&V);
        V.X = 1500 * Mil;
        V.Y = 1200 * Mil;
        V.Diameter = 40 * Mil;
        V.HoleSize = 20 * Mil;
        AddVia(V)->Net = Gnd;

        TFill F;
        CopyFillDefaults(&F);
        F.Layer = BottomLayer;
        F.X1 = 1600 * Mil;
        F.Y1 = 1300 * Mil;
        F.X2 = 1700 * Mil;
        F.Y2 = 1400 * Mil;
        AddFill(F)->Net = Gnd;
        TArc A;
        CopyArcDefaults(&A);
        A.Layer = TopLayer;
        A.CenterX = 1800 * Mil;
        A.CenterY = 1300 * Mil;
        A.Radius = 50 * Mil;
        A.Width = 10 * Mil;
        A.StartAngle = 0;
        A.EndAngle = 90;
        AddArc(A);

        TPad Mount = PadRecord(500 * Mil, 500 * Mil, MultiLayer, "MH", 100 * Mil, 100 * Mil, ShapeRound, 125 * Mil);
        AddPad(Mount);

        TTrack Keep;
        CopyTrackDefaults(&Keep);
        Keep.Layer = KeepOutLayer;
        Keep.Width = 10 * Mil;
        Keep.X1 = 400 * Mil;
        Keep.Y1 = Keep.Y2 = 1500 * Mil;
        Keep.X2 = 2500 * Mil;
        AddTrack(Keep);
        TPad KeepPad = PadRecord(2400 * Mil, 600 * Mil, KeepOutLayer, "", 80 * Mil, 80 * Mil, ShapeOctagon);
        AddPad(KeepPad);
        // The second keep-out pad is a copy moved to X 2200 whose middle layers are 60 mil wide
        // against 80 on top and bottom, so the two cannot be described by one set of sizes.
        KeepPad.MidXSize = 60 * Mil;
        KeepPad.X = 2200 * Mil;
        AddPad(KeepPad);

        TPolygon* Plane = nullptr;
        // ASSERT_TRUE returns from the function it stands in, which is why BuildFixture must
        // return void.
        ASSERT_TRUE(AllocPolygonRecord(Plane));
        Plane->Layer = FirstPlaneLayer;
        Plane->Net = Gnd;
        Plane->TrackWidth = 10 * Mil;
        // With both hatch flags at zero the polygon counts as a plane and makes GND a plane net. A
        // hatched one does not give a plane, as the test with spares shows.
        Plane->HatchHorizontal = Plane->HatchVertical = 0;
        Plane->VertexCount = 4;
        Plane->Vertices[0] = { 300 * Mil, 300 * Mil };
        Plane->Vertices[1] = { 300 * Mil, 1600 * Mil };
        Plane->Vertices[2] = { 2600 * Mil, 1600 * Mil };
        Plane->Vertices[3] = { 2600 * Mil, 300 * Mil };
        ASSERT_TRUE(InsertPolygon(Plane));
        // Must come last, when the copper, keep-outs and plane are in place, so that the extents
        // take them in.
        RecalcBoardExtents();
    }

    // With KDX_UPDATE_GOLDEN set, the kept file is overwritten first and then compared with
    // itself, so such a run passes whatever the text says; read the changes before keeping them.
    // The temporary stream closes at the end of its statement, so the file is complete when it is
    // read back.
    void CheckGolden(const std::string& Got, const std::string& Golden)
    {
        const std::string Path = SourcePath("tests/extrouter/golden/" + Golden);
        if (std::getenv("KDX_UPDATE_GOLDEN"))
            std::ofstream(Path, std::ios::binary) << Got;
        EXPECT_EQ(Got, ReadFile(Path)) << Golden;
    }

    std::unique_ptr<FakeServices> Services;
    TBoard* Board = nullptr;
};

TEST(DesignText, InchValuesLayerNamesAndDirections)
{
    struct Inch {
        TCoord Value;
        const char* Text;
    };
    // The leading blank is part of the result. Values are rounded to the mil: 16'000 units are 1.6
    // mil and give 0.002, while 4'000 units are 0.4 mil and give 0.000. A negative value that
    // rounds to zero must lose its minus sign, as -4'000 does.
    for (Inch C : { Inch { 0, " 0.000" }, Inch { 10 * Mil, " 0.010" }, Inch { 1000 * Mil, " 1.000" },
             Inch { -25 * Mil, " -0.025" }, Inch { 12'345 * Mil, " 12.345" }, Inch { 4'000, " 0.000" },
             Inch { -4'000, " 0.000" }, Inch { 16'000, " 0.002" }, Inch { 999'990'000, " 99.999" } })
        EXPECT_EQ(FormatInchValue(C.Value), C.Text) << C.Value;

    struct Layer {
        int N;
        const char* Name;
    };
    // Middle layers are numbered from layer 2, so layer 15 is Mid_Layer_14, and planes from layer
    // 23. Layers 28 and 34 have no name of their own and give the general word "signal".
    for (Layer C : { Layer { 1, "Top_Layer" }, Layer { 2, "Mid_Layer_1" }, Layer { 15, "Mid_Layer_14" },
             Layer { 16, "Bottom_Layer" }, Layer { 23, "Internal_Plane_1" }, Layer { 26, "Internal_Plane_4" },
             Layer { 28, "signal" }, Layer { 34, "signal" } })
        EXPECT_EQ(DesignLayerName(C.N), C.Name) << C.N;

    const char* Words[] = { "off", "horizontal", "vertical", "orthogonal", "DIRECTION" };
    for (int D = 0; D <= 4; ++D)
        EXPECT_EQ(DirectionWord(D), Words[D]);
}

TEST(DesignText, BottomSideMirroringAndPinCounter)
{
    struct Mirror {
        int Side, Layer, Expected;
    };
    // On the bottom side, a layer from 1 to 16 becomes 17 minus itself, so 2 gives 15. Layers 28
    // and 34 lie outside that range and stay as they are.
    for (Mirror C : { Mirror { 1, 1, 1 }, Mirror { 1, 16, 16 }, Mirror { 16, 1, 16 }, Mirror { 16, 16, 1 },
             Mirror { 16, 2, 15 }, Mirror { 16, 34, 34 }, Mirror { 16, 28, 28 } })
        EXPECT_EQ(MirrorLayerForSide(C.Side, C.Layer), C.Expected) << C.Side << "/" << C.Layer;
    EXPECT_EQ(MirrorOffsetForSide(1, 7), 7);
    EXPECT_EQ(MirrorOffsetForSide(16, 7), -7);

    struct Counter {
        const char* From;
        const char* To;
    };
    // Three digits are a minimum width, not a limit: _z999 goes on to _z1000 and does not wrap
    // round.
    for (Counter C : { Counter { "_z001", "_z002" }, Counter { "_z009", "_z010" }, Counter { "_z099", "_z100" },
             Counter { "_z999", "_z1000" } })
        EXPECT_EQ(NextPinCounter(C.From), C.To) << C.From;
}

TEST(Padstacks, SharingNormalisingAndNoSizeLimit)
{
    TPadstackRegistry R;
    // Relief (1) and direct (2) to plane 1 share; plane 2 (4..6) does not.
    EXPECT_EQ(R.Register(1, 1, 1, 1, 16, 60, 60, 60, 60, 60, 60, 1, 0), "p1");
    EXPECT_EQ(R.Register(1, 1, 1, 1, 16, 60, 60, 60, 60, 60, 60, 2, 0), "p1");
    EXPECT_EQ(R.Register(1, 1, 1, 1, 16, 60, 60, 60, 60, 60, 60, 5, 0), "p2");
    // Entries are counted from one, in step with the number in the name, so Entry(2) is p2. The
    // group is kept as its first value: connection 5 belongs to 4..6 and is stored as 4.
    EXPECT_EQ(R.Entry(2).PlaneGroup, 4);
    // 34 and 28 stand for the whole stack; swapped layers are put in order.
    EXPECT_EQ(R.Register(1, 1, 1, 34, 34, 60, 60, 60, 60, 60, 60, 0, 0), "p3");
    EXPECT_EQ(R.Register(1, 1, 1, 28, 1, 60, 60, 60, 60, 60, 60, 0, 0), "p3");
    EXPECT_EQ(R.Register(1, 1, 1, 16, 1, 60, 60, 60, 60, 60, 60, 0, 0), "p3");
    // The via flag alone makes another padstack, named "v".
    EXPECT_EQ(R.Register(1, 1, 1, 1, 16, 60, 60, 60, 60, 60, 60, 0, 1), "v4");
    // Seven calls have made four entries. The number runs on across both letters, which is why the
    // via after p3 is v4 and not v1.
    EXPECT_EQ(R.Count(), 4u);
    // Far beyond the 500 of old: every new shape still gets its own name.
    for (TCoord S = 1; S <= 700; ++S)
        R.Register(2, 2, 2, 1, 1, S, S, S, S, S, S, 0, 0);
    EXPECT_EQ(R.Count(), 704u);
    EXPECT_EQ(R.Register(2, 2, 2, 1, 1, 700, 700, 700, 700, 700, 700, 0, 0), "p704");
    EXPECT_EQ(R.Register(2, 2, 2, 1, 1, 701, 701, 701, 701, 701, 701, 0, 0), "p705");
}

TEST_F(DesignFile, FixtureBoardMatchesItsKeptFileAndParses)
{
    BuildFixture();
    const std::string Text = BuildDesignFile();
    // An empty string from the checker means that it found nothing wrong; otherwise its message
    // appears in the failure.
    EXPECT_EQ(CheckDesignFile(Text), "");
    CheckGolden(Text, "fixture.dsn");
}

TEST_F(DesignFile, OptionsChangeTheFileAsSet)
{
    BuildFixture();
    TShapeRouterSetup& S = *GetShapeRouterSetup();
    TRouterSetup& R = *GetRouterSetup();
    // The settings are changed after BuildFixture, which sets some of the same records, and before
    // the text is built. The direction codes are those of DirectionWord: 1 is horizontal and 2 is
    // vertical.
    S.ReorderNets = 0;
    S.LockPreRoutes = 1;
    S.MinimizePins = 1;
    R.BlindBuriedVias = 1;
    R.LayerDirection[2] = 1;
    R.LayerDirection[15] = 2;
    R.LayerDirection[16] = 2;
    R.ViaMode = 2;
    const std::string Text = BuildDesignFile();
    EXPECT_EQ(CheckDesignFile(Text), "");
    CheckGolden(Text, "fixture_options.dsn");
}

TEST_F(DesignFile, PadstacksNamedOnlyByTheWiringAndNetworkAreDefined)
{
    BuildFixture();
    // Without the via rule the wiring's via and free pad and the net's use_via are the first to name
    // their padstacks.
    GetRouterSetup()->ViaMode = 2;
    const std::string Text = BuildDesignFile();
    EXPECT_TRUE(LinesWith(Text, "(spare").empty());
    // A via rule also starts with "(via v", as in "(via v1 (spare v2))", so this count is right
    // only because that rule is left out here. The three free pads are the mounting pad and the
    // two keep-out pads.
    EXPECT_EQ(LinesWith(Text, "(via v").size(), 4u); // the three free pads and the via of the wiring
    EXPECT_EQ(CheckDesignFile(Text), "");
    EXPECT_FALSE(LinesWith(Text, "(use_via").empty());
}

TEST_F(DesignFile, PlaneNetsKeepTheirRoutingLayerOnTheBoard)
{
    BuildFixture();
    GetShapeRouterSetup()->ReorderNets = 0;
    TNet* Gnd = nullptr;
    // The visit goes on after a match, so the lambda has to hand back the old pointer for nets
    // with other names, or a later net would wipe out the one found.
    ForEachNet([&](TNet* N) { Gnd = N->Name == "GND" ? N : Gnd; });
    ASSERT_NE(Gnd, nullptr);
    const TLayer Before = Gnd->Layer;
    const std::string Text = BuildDesignFile();
    // Building the text must have no lasting effect on the board: the net's layer is as before and
    // the board is not marked as modified.
    EXPECT_EQ(Gnd->Layer, Before);
    EXPECT_FALSE(Board->Modified);
    EXPECT_EQ(LinesWith(Text, "(use_net GND))").size(), 1u);
    // As a plane net GND lists no from-to pairs; SIG OUT, of any layer, lists both.
    EXPECT_EQ(LinesWith(Text, "(fromto").size(), 2u);
}

TEST_F(DesignFile, SparesHatchedPlanesAndUnroutedLayers)
{
    // Two nets of one via diameter give one spare; a hatched plane is no plane, but its net is a power net;
    // a pin on a layer the router does not use gets a padstack without shapes.
    TComponent* J = Part("J1", "CONN", 1000 * Mil, 1000 * Mil, TopLayer);
    // Layer 3 is Mid_Layer_2, since the middle layers start at 2.
    TPad* A = PinOf(J, PadRecord(1000 * Mil, 1000 * Mil, 3, "1", 50 * Mil, 50 * Mil));
    TPad* B = PinOf(J, PadRecord(1100 * Mil, 1000 * Mil, 3, "2", 50 * Mil, 50 * Mil));
    TPad* C = PinOf(J, PadRecord(1200 * Mil, 1000 * Mil, TopLayer, "3", 50 * Mil, 50 * Mil));
    TPad* D = PinOf(J, PadRecord(1300 * Mil, 1000 * Mil, TopLayer, "4", 50 * Mil, 50 * Mil));
    Net("P1", { { J, A }, { J, C } })->ViaDiameter = 44 * Mil;
    TNet* P2 = Net("P2", { { J, B }, { J, D } });
    P2->ViaDiameter = 44 * Mil;
    TPolygon* Hatched = nullptr;
    ASSERT_TRUE(AllocPolygonRecord(Hatched));
    Hatched->Layer = FirstPlaneLayer + 1;
    Hatched->Net = P2;
    Hatched->HatchHorizontal = 1;
    Hatched->VertexCount = 3;
    Hatched->Vertices[1] = { 100 * Mil, 0 };
    Hatched->Vertices[2] = { 0, 100 * Mil };
    ASSERT_TRUE(InsertPolygon(Hatched));
    RecalcBoardExtents();
    const std::string Text = BuildDesignFile();
    EXPECT_EQ(CheckDesignFile(Text), "");
    EXPECT_EQ(LinesWith(Text, "(via v1 (spare v2))").size(), 1u);
    EXPECT_TRUE(LinesWith(Text, "(plane").empty());
    EXPECT_EQ(LinesWith(Text, "(layer Internal_Plane_2 (type power)").size(), 1u);
    EXPECT_EQ(LinesWith(Text, "(use_net P2))").size(), 1u);
    // Mid layer 2 holds pins, so it is declared, but with the direction "off" its pins have no shape.
    EXPECT_EQ(LinesWith(Text, "(layer Mid_Layer_2 (type signal) (direction off))").size(), 1u);
    // The pads are listed last first, so the pins of Mid layer 2 come second.
    EXPECT_NE(Text.find("(padstack p4\r\n    )\r\n"), std::string::npos);
}

TEST_F(DesignFile, NetPinsWrapSevenThenEight)
{
    struct Case {
        int Pins;
        std::vector<int> Lines;
    };
    // The first line holds up to seven pins and later ones up to eight, so 24 pins split into 7,
    // 8, 8 and 1. The cases sit on and just past each limit.
    for (const Case& C : { Case { 2, { 2 } }, Case { 7, { 7 } }, Case { 8, { 7, 1 } }, Case { 15, { 7, 8 } },
             Case { 16, { 7, 8, 1 } }, Case { 24, { 7, 8, 8, 1 } } }) {
        // A new board for each case, or J1 and BUS of the case before would still be there.
        Board = OpenBoard();
        Board->Title = "BUS.PCB";
        TComponent* J = Part("J1", "CONN", 0, 0, TopLayer);
        TNet* N = AddNet();
        N->Name = "BUS";
        // Counts down because nodes go in at the head, so the net reads from pin 1 upwards. The
        // nodes are added by hand because Net takes a braced list, whose length cannot follow
        // C.Pins.
        for (int I = C.Pins; I >= 1; --I) {
            TPad* P = PinOf(J, PadRecord(I * 100 * Mil, 0, TopLayer, std::to_string(I), 50 * Mil, 50 * Mil));
            P->Net = N;
            TNode* Node = AddNodeToList(N->NodeList);
            Node->Component = J;
            Node->Pad = P;
        }
        const std::string Text = BuildDesignFile();
        EXPECT_EQ(CheckDesignFile(Text), "") << C.Pins;
        std::istringstream In(Text);
        std::vector<int> Got;
        bool InPins = false;
        for (std::string L; std::getline(In, L);) {
            if (L.find("(net BUS (pins") != std::string::npos) {
                InPins = true;
                // Cuts off the text up to and including "(pins", five characters, so that only the
                // pin list is searched. Lines before the net are skipped, and the first closing
                // parenthesis ends the list.
                L = L.substr(L.find("(pins") + 5);
            } else if (!InPins) {
                continue;
            }
            Got.push_back(Count(L, "J1-"));
            if (L.find(')') != std::string::npos)
                break;
        }
        EXPECT_EQ(Got, C.Lines) << C.Pins << " pins";
    }
}

TEST_F(DesignFile, PinNamesAgreeWithTheNetworkAfterSanitising)
{
    BuildFixture();
    const std::string Text = BuildDesignFile();
    // "A 1" of U1 is written as pin A1 and named U1-A1 in the network; "R(1)" becomes R_1_.
    EXPECT_EQ(LinesWith(Text, "(pin p").size(), 7u);
    EXPECT_EQ(LinesWith(Text, " A1 ").size(), 1u);
    EXPECT_FALSE(LinesWith(Text, "U1-A1").empty());
    EXPECT_FALSE(LinesWith(Text, "(place R_1_ ").empty());
    EXPECT_EQ(LinesWith(Text, "(pcb /work/MyBoard_revA_.PCB").size(), 1u);
    // Empty and "0" designators take the counter, in pad-list order, and the network names the pin so.
    EXPECT_EQ(LinesWith(Text, " _z001 ").size(), 1u);
    EXPECT_EQ(LinesWith(Text, " _z002 ").size(), 1u);
    EXPECT_EQ(LinesWith(Text, "(net GND (pins U1-1 R_1_-1 U1-_z002)").size(), 1u);
    EXPECT_TRUE(DesignNetNamesUnique());
    // Uniqueness is judged on the names as written, not as stored: "SIG OUT" loses its blank and
    // so collides with this net, though the two differ on the board.
    AddNet()->Name = "SIGOUT"; // the same as "SIG OUT" once written
    EXPECT_FALSE(DesignNetNamesUnique());
}

TEST_F(DesignFile, WriteKeepsTheOldFileWhenTheWriteFails)
{
    BuildFixture();
    ScopedTempDir Dir("dsn-" + ScopedTempDir::CurrentTestTag());
    const std::string Path = (Dir.Path() / "board.dsn").string();
    ASSERT_EQ(WriteDesignFile(Path), 0);
    const std::string First = ReadFile(Path);
    EXPECT_EQ(First, BuildDesignFile());
    // Known content replaces the good file, so a failed write that touched the target could not go
    // unnoticed. The fault is set only after the first write, which has to succeed.
    std::ofstream(Path, std::ios::binary) << "old";
    InjectSafeFileFault(TSafeFileFault::Write);
    EXPECT_NE(WriteDesignFile(Path), 0);
    EXPECT_EQ(ReadFile(Path), "old");
}

} // namespace
