// The DXF writer checked line by line and by ezdxf's audit, the reader on ezdxf's own drawings and on
// small hand-made ones, and a drawing written and read back to the same geometry.
#include "tests/support/fake_services.h"
#include "tests/support/model_session.h"
#include "tests/support/scoped_temp_dir.h"

#include "exchange/dxf/dxf_export.h"
#include "exchange/dxf/dxf_import.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/open_boards.h"
#include "model/primitive_access.h"
#include "model/session_settings.h"
#include "model/undo_journal.h"
#include "model/units.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Splits at each CRLF, the line end the writer uses. A last line without one is still kept, a
// closing CRLF adds no empty line, and empty text gives an empty vector. A bare LF is not a break,
// so a writer that dropped the CR would return one long line and fail the comparisons.
std::vector<std::string> Lines(const std::string& Text)
{
    std::vector<std::string> R;
    std::size_t Pos = 0;
    while (Pos < Text.size()) {
        std::size_t End = Text.find("\r\n", Pos);
        if (End == std::string::npos)
            End = Text.size();
        R.push_back(Text.substr(Pos, End - Pos));
        Pos = End + 2;
    }
    return R;
}

// Debian's own Python, which has the python3-ezdxf package, before any other on the path.
std::string Python()
{
    return std::system("test -x /usr/bin/python3") == 0 ? "/usr/bin/python3" : "python3";
}

// Asks the interpreter itself by importing the module in a child process with its output
// discarded. Any non-zero status, a missing Python included, counts as no ezdxf, and the tests
// that need it then skip instead of failing.
bool HaveEzdxf()
{
    return std::system((Python() + " -c 'import ezdxf' >/dev/null 2>&1").c_str()) == 0;
}

// Board units for a length in mil. The drawings hold inches, so 1000 here stands for 1.000000 in a
// DXF group.
TCoord Mil(double M)
{
    return MilToUnits(M);
}

class DxfTest : public ModelSession {
protected:
    // The base set-up comes first because the later steps work on the session it prepares. Every
    // test starts in final mode; one that wants draft output must call SetFinal(false) itself.
    void SetUp() override
    {
        ModelSession::SetUp();
        Services = std::make_unique<FakeServices>();
        Scratch = std::make_unique<ScopedTempDir>("dxf-" + ScopedTempDir::CurrentTestTag());
        OpenBoard();
        SetFinal(true);
    }
    // Services go before the session is torn down and the scratch directory goes last, so files in
    // it outlive everything that might still use them.
    void TearDown() override
    {
        Services.reset();
        ModelSession::TearDown();
        Scratch.reset();
    }
    // Moves the track, via, pad and arc modes together, so one flag decides how the writer draws
    // all four kinds.
    static void SetFinal(bool Final)
    {
        const TDisplayMode M = Final ? dm_Final : dm_Draft;
        SessionSettings->TrackDisplayMode = SessionSettings->ViaDisplayMode = M;
        SessionSettings->PadDisplayMode = SessionSettings->ArcDisplayMode = M;
    }
    std::string Path(const std::string& Name) const { return Scratch->PathOf(Name); }

    void AddTrackAt(double X1, double Y1, double X2, double Y2, double W, TLayer L = 1)
    {
        TTrack T;
        CopyTrackDefaults(&T);
        T.X1 = Mil(X1), T.Y1 = Mil(Y1), T.X2 = Mil(X2), T.Y2 = Mil(Y2), T.Width = Mil(W), T.Layer = L;
        AddTrack(T);
    }
    // Angles are in degrees and run counterclockwise from A1 to A2, so 300 to 60 is a 120 degree
    // arc across zero. The end points are derived from centre, radius and angles, so they are
    // updated only after those are set and before the arc is added.
    void AddArcAt(double X, double Y, double R, double A1, double A2, double W)
    {
        TArc A;
        CopyArcDefaults(&A);
        A.CenterX = Mil(X), A.CenterY = Mil(Y), A.Radius = Mil(R), A.StartAngle = A1, A.EndAngle = A2;
        A.Width = Mil(W), A.Layer = 1;
        UpdateArcEndPoints(&A);
        AddArc(A);
    }
    // The corners are stored as given, without sorting, so a test can hand in a fill whose X1 lies
    // right of its X2.
    void AddFillAt(double X1, double Y1, double X2, double Y2)
    {
        TFill F;
        CopyFillDefaults(&F);
        F.X1 = Mil(X1), F.Y1 = Mil(Y1), F.X2 = Mil(X2), F.Y2 = Mil(Y2), F.Layer = 1;
        AddFill(F);
    }
    // Gives the top, middle and bottom of the pad the same shape and size, so any difference
    // between layers in the output comes from the writer and not from the pad.
    TPad* AddPadAt(double X, double Y, std::int16_t Shape, double XS, double YS, TLayer L, double Rotation = 0)
    {
        TPad P;
        CopyPadDefaults(&P);
        P.X = Mil(X), P.Y = Mil(Y), P.Layer = L, P.Rotation = Rotation;
        P.TopShape = P.MidShape = P.BottomShape = Shape;
        P.TopXSize = P.MidXSize = P.BottomXSize = Mil(XS);
        P.TopYSize = P.MidYSize = P.BottomYSize = Mil(YS);
        return AddPad(P);
    }
    // The text goes on layer 17, which the drawing names TO.
    void AddStringAt(double X, double Y, const std::string& Text, double H, double Rotation, bool Mirrored)
    {
        TStringPrim S;
        CopyStringDefaults(&S);
        S.X = Mil(X), S.Y = Mil(Y), S.Text = Text, S.Height = Mil(H), S.Rotation = Rotation;
        S.Mirrored = Mirrored ? 1 : 0, S.Layer = 17;
        AddString(S);
    }
    void AddViaAt(double X, double Y, double D)
    {
        TVia V;
        CopyViaDefaults(&V);
        V.X = Mil(X), V.Y = Mil(Y), V.Diameter = Mil(D);
        AddVia(V);
    }
    // One of every kind and shape the writer knows.
    void BuildEveryKind()
    {
        AddTrackAt(1000, 1000, 2000, 1500, 10);
        // The three arcs cover the angle cases: one crossing zero degrees, one with a 20 degree
        // gap around zero, and a full circle from 0 to 360.
        AddArcAt(3000, 3000, 200, 300, 60, 8);
        AddArcAt(3000, 4000, 200, 10, 350, 8);
        AddArcAt(3000, 5000, 200, 0, 360, 8);
        AddFillAt(4000, 1000, 4100, 1200);
        AddViaAt(5000, 1000, 40);
        AddPadAt(6000, 1000, ShapeRound, 60, 60, MultiLayer);
        AddPadAt(6000, 2000, ShapeRound, 100, 50, 1);
        AddPadAt(6000, 3000, ShapeRound, 50, 100, 16);
        AddPadAt(6000, 4000, ShapeOctagon, 80, 60, MultiLayer);
        AddPadAt(6000, 5000, ShapeOctagon, 60, 80, 1);
        AddPadAt(6000, 6000, ShapeRectangle, 60, 40, 1, 30);
        AddPadAt(6000, 7000, ShapeVirtual, 60, 40, 1);
        // Ninety characters in one string, so that the audit also sees a long text value.
        AddStringAt(7000, 1000, std::string(90, 'A'), 100, 0, false);
        AddStringAt(7000, 2000, "MIRROR", 80, 90, true);
    }
    // ezdxf's audit of a written file: "ok", or what it found.
    std::string Audit(const std::string& File)
    {
        const std::string Out = Path("audit.txt");
        // The script sits in double quotes for the shell and the file names in single quotes, so
        // the Python code may use only single quotes and the scratch path must contain none. It
        // prints "ok" or the joined error messages, then the number of entities in model space.
        const std::string Command = Python()
            + " -c \"import ezdxf,sys; d=ezdxf.readfile(sys.argv[1]); a=d.audit(); "
              "n=len(list(d.modelspace())); "
              "print('ok' if not a.has_errors else ';'.join(str(e.message) for e in a.errors), n)\" '"
            + File + "' > '" + Out + "' 2>&1";
        // The exit status is not looked at. Standard error goes to the same file, so a traceback
        // from a drawing that ezdxf cannot open becomes the returned text and fails the caller's
        // "ok " check.
        std::system(Command.c_str());
        std::ifstream In(Out);
        std::string Text((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
        return Text;
    }
    std::unique_ptr<FakeServices> Services;
    std::unique_ptr<ScopedTempDir> Scratch;
};

TEST_F(DxfTest, AnEmptyBoardWritesTheTablesAndAnEmptyEntitiesSection)
{
    const std::vector<std::string> L = Lines(DxfTextOfBoard());
    ASSERT_GE(L.size(), 12u);
    // Group codes are compared with their padding: the writer right-aligns them to three places,
    // so "0" instead of "  0" would fail here.
    EXPECT_EQ((std::vector<std::string>(L.begin(), L.begin() + 9)),
        (std::vector<std::string> { "  0", "SECTION", "  2", "TABLES", "  0", "TABLE", "  2", "LAYER", " 70" }));
    EXPECT_EQ(L[9], "     34");
    // Layer 34 is the last of the table, colour 34.
    int Layers = 0;
    // Counts entries by the pair of code 0 and LAYER. The table's own name is LAYER too, but under
    // code 2, so it is not counted.
    for (std::size_t I = 0; I + 1 < L.size(); ++I)
        if (L[I] == "  0" && L[I + 1] == "LAYER")
            ++Layers;
    EXPECT_EQ(Layers, 34);
    // ENTITIES followed at once by ENDSEC shows that an empty board writes no entity at all.
    EXPECT_EQ((std::vector<std::string>(L.end() - 10, L.end())),
        (std::vector<std::string> {
            "  0", "ENDSEC", "  0", "SECTION", "  2", "ENTITIES", "  0", "ENDSEC", "  0", "EOF" }));
}

// Each case looks for its run of lines anywhere in the whole drawing, so the order in which the
// kinds are written is free while the order of groups inside an entity is fixed.
TEST_F(DxfTest, EntitiesAreWrittenAsTheDisplayModeAsks)
{
    struct TCase {
        const char* Name;
        bool Final;
        std::vector<std::string> Expected;
    };
    // The numbers follow from the primitives added below. The 40 mil via has radius 0.020000. The
    // arc starts at 3000 + 200 cos 300 = 3100 and 3000 + 200 sin 300 = 2826.795 mil; its first
    // piece runs 60 degrees to zero, and a bulge is the tangent of a quarter of the sweep, tan 15
    // = 0.267949. The 80 mil text is written at nine tenths, 0.072.
    const TCase Cases[] = {
        { "a final track is a thick line", true,
            { "  0", "LINE", "  8", "TL", " 10", "1.000000", " 20", "1.000000", " 11", "2.000000", " 21", "1.500000",
                " 39", "0.010000" } },
        { "a draft via is a circle on ML", false,
            { "  0   ", "CIRCLE", "  8   ", "ML", " 10", "5.000000", " 20", "1.000000", " 40", "0.020000" } },
        { "a fill is a solid with its corners in order", true,
            { "  0", "SOLID", "  8", "TL", " 10", "4.000000", " 20", "1.200000", " 11", "4.000000", " 21", "1.000000",
                " 12", "4.100000", " 22", "1.200000", " 13", "4.100000", " 23", "1.000000" } },
        { "a final arc over 0 degrees is two bulged pieces", true,
            { "  0", "POLYLINE", "  8", "TL", " 66", "     1", " 40", "0.008000", " 41", "0.008000", "  0", "VERTEX",
                "  8", "TL", " 10", "3.100000", " 20", "2.826795", " 42", "0.267949" } },
        { "a mirrored rotated text", true,
            { "  0", "TEXT", "  8", "TO", " 10", "7.000000", " 20", "2.000000", " 40", "0.072000", " 1", "MIRROR",
                " 50", "90.000", " 7", "M", " 71", "     2" } },
    };
    AddTrackAt(1000, 1000, 2000, 1500, 10);
    AddViaAt(5000, 1000, 40);
    // X1 is deliberately right of X2. The expected solid still begins at the left edge, so the
    // writer has to sort the corners.
    AddFillAt(4100, 1000, 4000, 1200);
    AddArcAt(3000, 3000, 200, 300, 60, 8);
    AddStringAt(7000, 2000, "MIRROR", 80, 90, true);
    for (const TCase& C : Cases) {
        // The mode is read while the text is made, so it is set before each call and the board is
        // written anew for every case.
        SetFinal(C.Final);
        const std::vector<std::string> L = Lines(DxfTextOfBoard());
        bool Found = false;
        for (std::size_t I = 0; I + C.Expected.size() <= L.size() && !Found; ++I)
            Found = std::equal(C.Expected.begin(), C.Expected.end(), L.begin() + I);
        EXPECT_TRUE(Found) << C.Name << "\n" << DxfTextOfBoard();
    }
}

// The quarter turn is about the pad's centre at (1000, 1000): half of 40 gives X 980 to 1020 and
// half of 60 gives Y 970 to 1030.
TEST_F(DxfTest, PadsAreWrittenWithTheirRotationAndShapesPerLayer)
{
    AddPadAt(1000, 1000, ShapeRectangle, 60, 40, 1, 90);
    AddPadAt(2000, 1000, ShapeRound, 60, 60, MultiLayer);
    AddPadAt(3000, 1000, ShapeVirtual, 60, 60, 1);
    const std::vector<std::string> L = Lines(DxfTextOfBoard());
    // Turned a quarter, the 60 x 40 mil rectangle stands 40 wide and 60 high.
    const std::vector<std::string> Rotated { "  0", "SOLID", "  8", "TL", " 10", "0.980000", " 20", "0.970000", " 11",
        "1.020000", " 21", "0.970000", " 12", "0.980000", " 22", "1.030000", " 13", "1.020000", " 23", "1.030000" };
    bool Found = false;
    for (std::size_t I = 0; I + Rotated.size() <= L.size() && !Found; ++I)
        Found = std::equal(Rotated.begin(), Rotated.end(), L.begin() + I);
    EXPECT_TRUE(Found) << DxfTextOfBoard();
    // The multi-layer round pad: one zero-length thick line on each of TL, ML and BL; the virtual pad nothing.
    std::vector<std::string> PadLayers;
    // Lines alternate between code and value. With the value LINE at I + 1, the layer code follows
    // at I + 2 and the layer name at I + 3. The rectangular pad is a SOLID and so adds nothing to
    // this list.
    for (std::size_t I = 0; I + 3 < L.size(); ++I)
        if (L[I + 1] == "LINE")
            PadLayers.push_back(L[I + 3]);
    EXPECT_EQ(PadLayers, (std::vector<std::string> { "TL", "ML", "BL" }));
}

TEST_F(DxfTest, EzdxfAuditsTheDrawingWithoutErrorsInBothModes)
{
    if (!HaveEzdxf())
        GTEST_SKIP() << "python3-ezdxf is not installed";
    BuildEveryKind();
    for (bool Final : { true, false }) {
        SetFinal(Final);
        const std::string File = Path(Final ? "final.dxf" : "draft.dxf");
        ASSERT_TRUE(WriteDxfFile(File));
        const std::string Result = Audit(File);
        EXPECT_EQ(Result.substr(0, 3), "ok ") << Result;
        // A drawing without entities would also pass the audit, so a count of zero is refused
        // separately.
        EXPECT_NE(Result, "ok 0\n");
    }
}

// Primitive counts in the order tracks, arcs, fills, strings, which the braced expectations rely
// on. The defaulted comparison means that an unexpected extra primitive of any kind fails a case.
struct TCounts {
    int Tracks = 0, Arcs = 0, Fills = 0, Strings = 0;
    bool operator==(const TCounts&) const = default;
};

TCounts CountBoard()
{
    TCounts C;
    ForEachTrack([&](TTrack*) { ++C.Tracks; });
    ForEachArc([&](TArc*) { ++C.Arcs; });
    ForEachFill([&](TFill*) { ++C.Fills; });
    ForEachString([&](TStringPrim*) { ++C.Strings; });
    return C;
}

// Lets a failed comparison print the counts in words instead of the bytes of the struct.
std::ostream& operator<<(std::ostream& Os, const TCounts& C)
{
    return Os << C.Tracks << " tracks, " << C.Arcs << " arcs, " << C.Fills << " fills, " << C.Strings << " strings";
}

// Entities must be empty or end in a line break, because the closing 0 and ENDSEC are appended
// directly. Codes are unpadded and lines end in a bare LF here, so the reader is also held to
// accept a looser form than the writer produces.
std::string Drawing(const std::string& Entities)
{
    return "0\nSECTION\n2\nENTITIES\n" + Entities + "0\nENDSEC\n0\nEOF\n";
}

TEST_F(DxfTest, SmallDrawingsBecomeTheseBoardPrimitives)
{
    struct TCase {
        const char* Name;
        std::string Entities;
        TCounts Expected;
        int Skipped = 0;
    };
    // Coordinates are inches, so 100.5 is 100,500 mil and past the board's end. At 1000 units to
    // the mil, 429497.3 inches cut to 32 bits would land near 570 mil, a valid place, so the range
    // must be checked before the conversion. The circle at 1 with radius 2 reaches down to -1. The
    // text height 0,1 has a decimal comma and must still give a string.
    const TCase Cases[] = {
        { "a line with both ends equal is a one-unit track", "0\nLINE\n8\nX\n10\n1\n20\n1\n11\n1\n21\n1\n",
            { 1, 0, 0, 0 } },
        { "a ring on DONUTS", "0\nLINE\n8\nDONUTS\n10\n1\n20\n1\n11\n2\n21\n1\n", { 0, 1, 0, 0 } },
        { "an open polyline of three vertices",
            "0\nPOLYLINE\n8\nA\n66\n1\n0\nVERTEX\n10\n1\n20\n1\n0\nVERTEX\n10\n2\n20\n1\n0\nVERTEX\n10\n2\n20\n2\n0\n"
            "SEQEND\n",
            { 2, 0, 0, 0 } },
        { "a closed polyline gets its closing segment",
            "0\nPOLYLINE\n8\nA\n66\n1\n70\n1\n0\nVERTEX\n10\n1\n20\n1\n0\nVERTEX\n10\n2\n20\n1\n0\nVERTEX\n10\n2\n20\n2"
            "\n"
            "0\nSEQEND\n",
            { 3, 0, 0, 0 } },
        { "a bulge and then none",
            "0\nPOLYLINE\n0\nVERTEX\n10\n1\n20\n1\n42\n1\n0\nVERTEX\n10\n3\n20\n1\n0\nVERTEX\n10\n3\n20\n"
            "2\n0\nSEQEND\n",
            { 1, 1, 0, 0 } },
        { "a solid with upright sides is a fill", "0\nSOLID\n10\n1\n20\n2\n11\n1\n21\n1\n12\n2\n22\n2\n13\n2\n23\n1\n",
            { 0, 0, 1, 0 } },
        { "a trapezoid is four outline tracks",
            "0\nSOLID\n10\n1\n20\n1\n11\n3\n21\n1.2\n12\n2.5\n22\n2\n13\n1.5\n23\n2.1\n", { 4, 0, 0, 0 } },
        { "a point is a cross and a circle", "0\nPOINT\n10\n1\n20\n1\n", { 2, 1, 0, 0 } },
        { "a trace is a track", "0\nTRACE\n10\n1\n20\n1\n11\n1\n21\n1.1\n12\n2\n22\n1\n13\n2\n23\n1.1\n",
            { 1, 0, 0, 0 } },
        { "text", "0\nTEXT\n10\n1\n20\n1\n40\n0,1\n1\nHELLO\n", { 0, 0, 0, 1 } },
        { "unknown entities and dimensions are passed over", "0\nDIMENSION\n10\n1\n0\nHATCH\n5\n1F\n", { 0, 0, 0, 0 } },
        { "a negative coordinate is off the board", "0\nLINE\n10\n-1\n20\n1\n11\n1\n21\n1\n", { 0, 0, 0, 0 }, 1 },
        { "a coordinate past the board's end", "0\nLINE\n10\n1\n20\n1\n11\n100.5\n21\n1\n", { 0, 0, 0, 0 }, 1 },
        { "a huge coordinate does not wrap onto the board",
            "0\nLINE\n10\n1\n20\n1\n11\n429497.3\n21\n1\n0\nCIRCLE\n10\n1e300\n20\n1\n40\n1\n", { 0, 0, 0, 0 }, 2 },
        { "a circle reaching off the board", "0\nCIRCLE\n10\n1\n20\n1\n40\n2\n", { 0, 0, 0, 0 }, 1 },
        { "values that are no numbers leave the defaults", "0\nLINE\n10\nabc\n20\n1\n11\n2\n21\n1\n", { 1, 0, 0, 0 } },
        { "a lightweight polyline, open",
            "0\nLWPOLYLINE\n8\nA\n90\n3\n70\n0\n10\n1\n20\n1\n10\n2\n20\n1\n10\n2\n20\n2\n", { 2, 0, 0, 0 } },
        { "a lightweight polyline, closed, with a bulge",
            "0\nLWPOLYLINE\n90\n3\n70\n1\n43\n0.01\n10\n1\n20\n1\n42\n1\n10\n3\n20\n1\n10\n3\n20\n2\n",
            { 2, 1, 0, 0 } },
    };
    for (const TCase& C : Cases) {
        // Counts cover the whole board, so each case needs a fresh one. The undo list is cleared
        // while its board still exists, boards leave the open list before disposal, and Boards is
        // emptied so that no pointer to a disposed board remains.
        ClearUndoList();
        for (TBoard* B : Boards) {
            RemoveOpenBoard(B);
            DisposeBoard(B);
        }
        Boards.clear();
        OpenBoard();
        const TDxfImportResult R = ReadDxfText(Drawing(C.Entities));
        EXPECT_EQ(CountBoard(), C.Expected) << C.Name;
        EXPECT_EQ(R.Skipped, C.Skipped) << C.Name;
    }
}

// Entity kinds this reader does not draw are counted by kind, each once in the order met.
TEST_F(DxfTest, SkippedEntityKindsAreCountedByKind)
{
    // INSERT comes twice with SPLINE between, which shows that a repeat raises the first entry's
    // count and keeps its place. The LINE after them must still be read.
    const TDxfImportResult R = ReadDxfText(Drawing("0\nINSERT\n2\nU1\n0\nSPLINE\n70\n8\n0\nINSERT\n2\nU2\n"
                                                   "0\nLINE\n10\n1\n20\n1\n11\n2\n21\n1\n"));
    EXPECT_EQ(R.Inserted, 1);
    EXPECT_TRUE(R.Sections);
    EXPECT_EQ(DxfSkippedKindsText(R), "These DXF entities were not read:\nINSERT (2)\nSPLINE (1)");
    std::string Many;
    for (int I = 0; I < 30; ++I)
        Many += "0\nKIND" + std::to_string(I) + "\n";
    // Thirty kinds go into a list of at most twenty entries: the first 19 are kept by name, and
    // the remaining 11 share the last entry, "other kinds".
    const TDxfImportResult M = ReadDxfText(Drawing(Many));
    ASSERT_EQ(M.SkippedKinds.size(), 20u);
    EXPECT_EQ(M.SkippedKinds.back(), (std::pair<std::string, std::int32_t>("other kinds", 11)));
    EXPECT_FALSE(ReadDxfText("just some text\nthat is no drawing\n").Sections);
}

// A bulge of 1 is tan 45, a quarter of 180 degrees, so the chord from (1, 1) to (3, 1) is a
// diameter: centre (2, 1), radius one inch. Positive turns counterclockwise and passes below the
// chord, 180 to 360. Negative passes above it, and since board arcs run counterclockwise it is
// stored as 0 to 180.
TEST_F(DxfTest, BulgesGiveTheHalfCirclesOnEitherSide)
{
    for (const char* Bulge : { "1", "-1" }) {
        for (TBoard* B : Boards) {
            RemoveOpenBoard(B);
            DisposeBoard(B);
        }
        Boards.clear();
        OpenBoard();
        ReadDxfText(Drawing(std::string("0\nPOLYLINE\n0\nVERTEX\n10\n1\n20\n1\n42\n") + Bulge
            + "\n0\nVERTEX\n10\n3\n20\n1\n0\nSEQEND\n"));
        std::vector<TArc*> Arcs;
        ForEachArc([&](TArc* A) { Arcs.push_back(A); });
        ASSERT_EQ(Arcs.size(), 1u);
        EXPECT_EQ(Arcs[0]->CenterX, Mil(2000));
        EXPECT_EQ(Arcs[0]->CenterY, Mil(1000));
        EXPECT_EQ(Arcs[0]->Radius, Mil(1000));
        const bool Lower = Bulge[0] == '1';
        EXPECT_DOUBLE_EQ(Arcs[0]->StartAngle, Lower ? 180 : 0) << Bulge;
        EXPECT_DOUBLE_EQ(Arcs[0]->EndAngle, Lower ? 360 : 180) << Bulge;
    }
}

TEST_F(DxfTest, TheMirrorFlagAndTheTextAreRead)
{
    ReadDxfText(
        Drawing("0\nTEXT\n10\n1\n20\n1\n40\n0.1\n1\nTWO\n50\n90\n71\n2\n0\nTEXT\n10\n2\n20\n1\n40\n0.1\n1\nFOUR\n"
                "71\n4\n"));
    std::vector<TStringPrim*> S;
    ForEachString([&](TStringPrim* P) { S.push_back(P); });
    ASSERT_EQ(S.size(), 2u);
    for (TStringPrim* P : S) {
        EXPECT_EQ(P->Mirrored, P->Text == "TWO" ? 1 : 0) << P->Text;
        EXPECT_EQ(P->Height, Mil(100));
        EXPECT_EQ(P->Layer, GetCurrentLayer());
    }
}

TEST_F(DxfTest, EveryInsertionIsRecordedInTheOpenGroup)
{
    // The group is opened before the read, so all insertions fall into it and one undo can take
    // back the whole import.
    BeginUndoGroup("Import DXF");
    const TDxfImportResult R
        = ReadDxfText(Drawing("0\nPOINT\n10\n1\n20\n1\n0\nSOLID\n10\n1\n20\n2\n11\n1\n21\n1\n12\n2\n"
                              "22\n2\n13\n2\n23\n1\n0\nTEXT\n10\n1\n20\n1\n1\nX\n"));
    // The point gives two tracks and a circle, the solid a fill and the text a string, five in
    // all. The text has no height group and is inserted all the same.
    EXPECT_EQ(R.Inserted, 5);
    ASSERT_NE(CurrentBoard->UndoList, nullptr);
    EXPECT_EQ(GetUndoGroupName(CurrentBoard->UndoList), "Import DXF");
    EXPECT_EQ(UndoGroupChangeCount(CurrentBoard->UndoList), 5u);
}

// Drawings written by ezdxf itself: bulged polylines, a closed one, traces, solids, points and text.
TEST_F(DxfTest, EzdxfDrawingsImport)
{
    if (!HaveEzdxf())
        GTEST_SKIP() << "python3-ezdxf is not installed";
    const std::string File = Path("ezdxf.dxf");
    // In the format xyseb each vertex is x, y, start width, end width and bulge, so the first
    // polyline is a half circle from (1, 1) to (3, 1) followed by a straight piece.
    const std::string Script = "import ezdxf,sys\n"
                               "d=ezdxf.new('R12'); m=d.modelspace()\n"
                               "m.add_polyline2d([(1,1,0,0,1),(3,1,0,0,0),(3,2)], format='xyseb')\n"
                               "p=m.add_polyline2d([(4,1),(5,1),(5,2)]); p.close(True)\n"
                               "m.add_trace([(1,3),(1,3.1),(2,3),(2,3.1)])\n"
                               "m.add_solid([(1,4),(1,5),(2,4),(2,5)])\n"
                               "m.add_point((6,6))\n"
                               "m.add_text('HELLO', dxfattribs={'height':0.1,'insert':(7,7),'rotation':45})\n"
                               "m.add_line((8,8),(9,8))\n"
                               "m.add_circle((5,5),0.5)\n"
                               "m.add_arc((5,3),0.5,0,90)\n"
                               "d.saveas(sys.argv[1])\n";
    const std::string ScriptFile = Path("make.py");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // script before Python is started on it.
    std::ofstream(ScriptFile) << Script;
    ASSERT_EQ(std::system((Python() + " '" + ScriptFile + "' '" + File + "'").c_str()), 0);
    std::ifstream In(File, std::ios::binary);
    const std::string Text((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    const TDxfImportResult R = ReadDxfText(Text);
    EXPECT_EQ(R.Skipped, 0);
    // Tracks: one straight polyline piece, three of the closed one, the trace, two of the point, the line.
    // Arcs: the bulged piece, the point's circle, the circle, the arc.
    EXPECT_EQ(CountBoard(), (TCounts { 1 + 3 + 1 + 2 + 1, 4, 1, 1 }));
    bool Text45 = false;
    // The flag is assigned and not accumulated, so the last string visited decides. That is exact
    // only because the count above expects a single string; the fill check below works the same
    // way.
    ForEachString([&](TStringPrim* S) { Text45 = S->Text == "HELLO" && S->Rotation == 45 && S->X == Mil(7000); });
    EXPECT_TRUE(Text45);
    bool Fill = false;
    ForEachFill(
        [&](TFill* F) { Fill = F->X1 == Mil(1000) && F->Y1 == Mil(4000) && F->X2 == Mil(2000) && F->Y2 == Mil(5000); });
    EXPECT_TRUE(Fill);
}

// ezdxf's default drawing (R2013): its polylines are lightweight ones, open, closed and bulged, and its
// own entities beyond what the reader draws are named.
TEST_F(DxfTest, EzdxfLightweightPolylinesImport)
{
    if (!HaveEzdxf())
        GTEST_SKIP() << "python3-ezdxf is not installed";
    const std::string File = Path("lw.dxf");
    const std::string Script = "import ezdxf,sys\n"
                               "d=ezdxf.new(); m=d.modelspace()\n"
                               "m.add_lwpolyline([(1,1),(3,1),(3,2)])\n"
                               "m.add_lwpolyline([(4,1),(5,1),(5,2)], close=True, dxfattribs={'const_width':0.01})\n"
                               "m.add_lwpolyline([(6,1,0,0,1),(8,1,0,0,0)], format='xyseb')\n"
                               "m.add_ellipse((5,5),(1,0),0.5)\n"
                               "d.saveas(sys.argv[1])\n";
    const std::string ScriptFile = Path("make_lw.py");
    std::ofstream(ScriptFile) << Script;
    ASSERT_EQ(std::system((Python() + " '" + ScriptFile + "' '" + File + "'").c_str()), 0);
    std::ifstream In(File, std::ios::binary);
    const std::string Text((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    const TDxfImportResult R = ReadDxfText(Text);
    // Skipped stays 0 although the ellipse is not drawn: kinds the reader does not know are
    // counted by name in SkippedKinds, while Skipped counts entities it knows but could not place
    // on the board.
    EXPECT_EQ(R.Skipped, 0);
    // Tracks: two of the open one, three of the closed one; the bulged piece is an arc.
    EXPECT_EQ(CountBoard(), (TCounts { 2 + 3, 1, 0, 0 }));
    int Wide = 0;
    // Adds one for each track of exactly 10 mil. The constant width of 0.01 inch belongs to the
    // closed polyline alone, so its three sides are the ones expected.
    ForEachTrack([&](TTrack* T) { Wide += T->Width == Mil(10); });
    EXPECT_EQ(Wide, 3);
    bool HalfCircle = false;
    // The bulged piece from (6, 1) to (8, 1) has its centre at 7 inches and a radius of one inch.
    // Centre and radius may be off by one unit, because they are computed from the bulge and then
    // rounded.
    ForEachArc([&](TArc* A) {
        HalfCircle = std::abs(A->Radius - Mil(1000)) <= 1 && std::abs(A->CenterX - Mil(7000)) <= 1
            && std::abs(A->EndAngle - A->StartAngle - 180) < 0.01;
    });
    EXPECT_TRUE(HalfCircle);
    EXPECT_EQ(DxfSkippedKindsText(R), "These DXF entities were not read:\nELLIPSE (1)");
}

TEST_F(DxfTest, ADrawingWrittenAndReadBackHasTheSameGeometry)
{
    AddTrackAt(1000, 1000, 2000, 1500, 10);
    AddTrackAt(1000.1, 2000, 1000.1, 3000.5, 12);
    AddArcAt(3000, 3000, 200, 30, 120, 8);
    AddFillAt(4000, 1000, 4100, 1200);
    AddStringAt(7000, 1000, "TEXT", 100, 0, false);
    // Copies by value, not pointers, so the comparison does not depend on the first board once
    // another one is open.
    std::vector<TTrack> Tracks;
    std::vector<TArc> Arcs;
    std::vector<TFill> Fills;
    ForEachTrack([&](TTrack* T) { Tracks.push_back(*T); });
    ForEachArc([&](TArc* A) { Arcs.push_back(*A); });
    ForEachFill([&](TFill* F) { Fills.push_back(*F); });
    // Must come before OpenBoard, since the writer takes the current board, which is the empty one
    // afterwards.
    const std::string Text = DxfTextOfBoard();
    OpenBoard();
    ReadDxfText(Text);
    std::vector<TTrack*> NewTracks;
    ForEachTrack([&](TTrack* T) { NewTracks.push_back(T); });
    ASSERT_EQ(NewTracks.size(), Tracks.size());
    for (const TTrack& T : Tracks) {
        bool Same = false;
        for (TTrack* N : NewTracks)
            Same = Same || (N->X1 == T.X1 && N->Y1 == T.Y1 && N->X2 == T.X2 && N->Y2 == T.Y2 && N->Width == T.Width);
        EXPECT_TRUE(Same) << T.X1 << "," << T.Y1;
    }
    std::vector<TArc*> NewArcs;
    ForEachArc([&](TArc* A) { NewArcs.push_back(A); });
    // From 30 to 120 the arc does not cross zero, so it is written as one bulged piece and returns
    // as a single arc. Its centre, radius and angles are recomputed from the rounded vertices and
    // bulge, hence the tolerances below, while the width is stored directly and must match
    // exactly.
    ASSERT_EQ(NewArcs.size(), 1u);
    EXPECT_NEAR(NewArcs[0]->CenterX, Arcs[0].CenterX, Mil(0.1));
    EXPECT_NEAR(NewArcs[0]->CenterY, Arcs[0].CenterY, Mil(0.1));
    EXPECT_NEAR(NewArcs[0]->Radius, Arcs[0].Radius, Mil(0.1));
    EXPECT_NEAR(NewArcs[0]->StartAngle, 30, 0.01);
    EXPECT_NEAR(NewArcs[0]->EndAngle, 120, 0.01);
    EXPECT_EQ(NewArcs[0]->Width, Arcs[0].Width);
    std::vector<TFill*> NewFills;
    ForEachFill([&](TFill* F) { NewFills.push_back(F); });
    ASSERT_EQ(NewFills.size(), 1u);
    EXPECT_EQ(NewFills[0]->X1, Fills[0].X1);
    EXPECT_EQ(NewFills[0]->Y1, Fills[0].Y1);
    EXPECT_EQ(NewFills[0]->X2, Fills[0].X2);
    EXPECT_EQ(NewFills[0]->Y2, Fills[0].Y2);
    std::vector<TStringPrim*> NewStrings;
    ForEachString([&](TStringPrim* S) { NewStrings.push_back(S); });
    ASSERT_EQ(NewStrings.size(), 1u);
    EXPECT_EQ(NewStrings[0]->Text, "TEXT");
    EXPECT_EQ(NewStrings[0]->X, Mil(7000));
    // Heights come back as the 0.9 the drawing holds.
    EXPECT_EQ(NewStrings[0]->Height, Mil(90));
}

} // namespace
