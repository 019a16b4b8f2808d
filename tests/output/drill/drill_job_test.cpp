// NC drill output: coordinate text, the EIA tape code, the hole rules of the writer, and whole runs on a
// fixture board checked against kept files, against their own EIA twin and against gerbv.
#include "tests/support/fake_services.h"
#include "tests/support/model_session.h"
#include "tests/support/scoped_temp_dir.h"
#include "tests/support/test_support.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/settings_records.h"
#include "model/units.h"
#include "output/drill/drill_format.h"
#include "output/drill/drill_job.h"
#include "output/gerber/aperture_match.h"
#include "output/gerber/aperture_table.h"
#include "output/gerber/photoplot_job.h"
#include "services/date_time.h"
#include "services/safe_file.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <sstream>

namespace {

std::string ReadFile(const std::string& Path)
{
    std::ifstream In(Path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
}

// 26 December 2026, 10:20:30 at the start of every run; the clock does not move.
std::int64_t FixedClock()
{
    return 1798280430;
}

class DrillTest : public ModelSession {
protected:
    void SetUp() override
    {
        ModelSession::SetUp();
        Services = std::make_unique<FakeServices>();
        Scratch = std::make_unique<ScopedTempDir>("drill-" + ScopedTempDir::CurrentTestTag());
        ClockHooks.Now = FixedClock;
        Board = OpenBoard();
        Board->Title = Path("FIXTURE.PCB");
        SetBoardImperialUnits(true);
        // Holes from the board's origin; the plots' offset that centring on the film gives them has a
        // test of its own.
        GetGerberOptions()->CenterOnFilm = 0;
        DrillWriter = TDrillWriter {};
    }
    void TearDown() override
    {
        ClockHooks.Now = nullptr;
        Services.reset();
        ModelSession::TearDown();
        Scratch.reset();
    }
    std::string Path(const std::string& Name) const { return (Scratch->Path() / Name).string(); }

    static TPad* Pad(int XMil, int YMil, double HoleMil)
    {
        TPad P;
        CopyPadDefaults(&P);
        P.Layer = MultiLayer;
        P.X = MilToUnits(XMil);
        P.Y = MilToUnits(YMil);
        P.TopXSize = P.TopYSize = MilToUnits(60);
        P.HoleSize = MilToUnits(HoleMil);
        return AddPad(P);
    }
    static TVia* Via(int XMil, int YMil, double HoleMil, std::uint8_t Pair = 0)
    {
        TVia V;
        CopyViaDefaults(&V);
        V.X = MilToUnits(XMil);
        V.Y = MilToUnits(YMil);
        V.Diameter = MilToUnits(40);
        V.HoleSize = MilToUnits(HoleMil);
        V.LayerPair = Pair;
        return AddVia(V);
    }
    // Through pads of two sizes (28.4 and 27.6 mil share one tool), a via on a pad (a duplicate), a
    // blind via of pair 3, a component with two pads, and a hole of 1,200 mil that no tool drills.
    void MakeFixture()
    {
        SetBoardOriginX(MilToUnits(1000));
        SetBoardOriginY(MilToUnits(1000));
        Pad(1100, 1100, 28.4);
        Pad(1300, 1100, 27.6);
        Pad(1300, 1500, 40);
        Via(1300, 1500, 40);
        Via(2000, 1200, 20, 3);
        Via(1500, 1200, 20);
        Pad(3000, 3000, 1200);
        TComponent C;
        CopyComponentDefaults(&C);
        C.RefX = MilToUnits(2500);
        C.RefY = MilToUnits(2500);
        TComponent* Comp = AddComponent(C);
        for (int I = 0; I < 2; ++I) {
            TPad P;
            CopyPadDefaults(&P);
            P.Layer = MultiLayer;
            P.X = MilToUnits(2500 + 100 * I);
            P.Y = MilToUnits(2500);
            P.HoleSize = MilToUnits(32);
            InsertComponentPad(NewPad(P), Comp);
        }
    }
    std::string Golden(const std::string& Name) { return ReadFile(SourcePath("tests/output/golden/" + Name)); }

    std::unique_ptr<FakeServices> Services;
    std::unique_ptr<ScopedTempDir> Scratch;
    TBoard* Board = nullptr;
};

TEST(DrillFormat, CoordinatesAreFixedFieldsInThousandthsWithTrailingZerosDropped)
{
    struct Row {
        bool Imperial;
        TCoord Value;
        const char* Text;
    };
    for (Row R : { Row { true, MilToUnits(1500), "015" }, Row { true, MilToUnits(1234), "01234" },
             Row { true, MilToUnits(10), "0001" }, Row { true, MilToUnits(-250), "-0025" }, Row { true, 0, "" },
             Row { true, MilToUnits(99999), "99999" }, Row { false, MmToUnits(25.4), "00254" },
             Row { false, MmToUnits(1.234), "0001234" } }) {
        DrillWriter.Imperial = R.Imperial;
        DrillWriter.MinDigits = R.Imperial ? 5 : 7;
        EXPECT_EQ(FormatDrillCoordinate(R.Value), R.Text) << R.Value;
    }
}

TEST(DrillFormat, EiaCodesCarryOddParityAndOnlyTheCodedCharacters)
{
    const std::map<char, std::uint8_t> Known { { '0', 0x20 }, { '1', 0x01 }, { '3', 0x13 }, { '9', 0x19 },
        { 'A', 0x61 }, { 'C', 0x73 }, { 'I', 0x79 }, { 'J', 0x51 }, { 'M', 0x54 }, { 'R', 0x49 }, { 'S', 0x32 },
        { 'T', 0x23 }, { 'X', 0x37 }, { 'Y', 0x38 }, { '%', 0x0B }, { '-', 0x40 }, { '.', 0x6B }, { ' ', 0x10 },
        { '\r', 0x80 } };
    for (auto [Ch, Code] : Known)
        EXPECT_EQ(EiaCode(Ch), Code) << Ch;
    for (char Ch = 32; Ch < 127; ++Ch) {
        if (std::uint8_t Code = EiaCode(Ch)) {
            EXPECT_EQ(std::popcount(Code) % 2, 1) << Ch;
        }
    }
    EXPECT_EQ(EiaCode('a'), 0);
    EXPECT_EQ(EiaCode('#'), 0);
}

TEST_F(DrillTest, ALineGoesIntoBothFilesCutAtEightyCharacters)
{
    TSafeFile Ascii(Path("a.txt")), Eia(Path("a.drl"));
    DrillWriter.AsciiFile = &Ascii;
    DrillWriter.EiaFile = &Eia;
    WriteToolSelect(1);
    WriteDrillLine(std::string(100, 'X'));
    DrillWriter.AsciiFile = DrillWriter.EiaFile = nullptr;
    ASSERT_TRUE(Ascii.Commit());
    ASSERT_TRUE(Eia.Commit());
    EXPECT_EQ(ReadFile(Path("a.txt")), "T01\r\n" + std::string(80, 'X') + "\r\n");
    std::string E = ReadFile(Path("a.drl"));
    EXPECT_EQ(E.substr(0, 4), std::string("\x23\x20\x01\x80", 4));
    EXPECT_EQ(E.size(), 4u + 81u);
}

TEST_F(DrillTest, HolesWriteOnlyTheCoordinatesThatChangeAndDropDuplicates)
{
    TSafeFile Ascii(Path("h.txt")), Eia(Path("h.drl"));
    DrillWriter.AsciiFile = &Ascii;
    DrillWriter.EiaFile = &Eia;
    DrillWriter.FirstHoleOfTool = true;
    WriteDrillHole(0, 0); // the first hole of a tool is always written, even on the reference point
    WriteDrillHole(0, MilToUnits(100));
    WriteDrillHole(MilToUnits(200), MilToUnits(100));
    WriteDrillHole(MilToUnits(200), MilToUnits(100));
    WriteDrillHole(MilToUnits(300), MilToUnits(300));
    DrillWriter.AsciiFile = DrillWriter.EiaFile = nullptr;
    ASSERT_TRUE(Ascii.Commit());
    EXPECT_EQ(ReadFile(Path("h.txt")), "XY\r\nY001\r\nX002\r\nX003Y003\r\n");
    EXPECT_EQ(DrillWriter.ToolHoleCount, 4);
    ASSERT_EQ(DrillWriter.Duplicates.size(), 1u);
    EXPECT_EQ(DrillWriter.Duplicates[0].X, MilToUnits(200));
    EXPECT_EQ(
        DrillWriter.ToolTravel, MilToUnits(100) + MilToUnits(200) + std::nearbyint(MilToUnits(100) * std::sqrt(5.0)));
}

// The ASCII text of an EIA file: the codes read back through the table, end-of-block as a line end.
std::string DecodeEia(const std::string& Bytes)
{
    std::map<std::uint8_t, char> Back;
    for (int Ch = 32; Ch < 127; ++Ch)
        if (std::uint8_t Code = EiaCode(static_cast<char>(Ch)))
            Back[Code] = static_cast<char>(Ch);
    std::string Text;
    for (unsigned char B : Bytes) {
        EXPECT_EQ(std::popcount(B) % 2, 1) << "byte " << int(B);
        if (B == 0x80)
            Text += "\r\n";
        else
            Text += Back.count(B) ? Back[B] : '?';
    }
    return Text;
}

TEST_F(DrillTest, AFixtureBoardWritesTheKeptFilesAndTheEiaTwinDecodesToTheAscii)
{
    MakeFixture();
    TDrillJobResult R = RunNcDrillJob(Path("FIXTURE.DRL"));
    EXPECT_TRUE(R.ReportWritten);
    EXPECT_FALSE(R.Aborted);
    EXPECT_TRUE(R.Failed.empty());
    EXPECT_EQ(R.Written.size(), 4u);
    ASSERT_EQ(R.Undrilled.size(), 1u);
    EXPECT_EQ(R.DuplicateCount, 1);
    for (const char* Ext : { "TXT", "DRL", "TX3", "DR3", "DRR" }) {
        std::string Got = ReadFile(Path(std::string("FIXTURE.") + Ext));
        // The report names the files where this test made them.
        if (std::string(Ext) == "DRR")
            Got = std::regex_replace(Got, std::regex(Scratch->Path().string() + "/"), "");
        if (std::getenv("KDX_UPDATE_GOLDEN"))
            std::ofstream(SourcePath(std::string("tests/output/golden/drill.") + Ext), std::ios::binary) << Got;
        EXPECT_EQ(Got, Golden(std::string("drill.") + Ext)) << Ext;
    }
    EXPECT_EQ(DecodeEia(ReadFile(Path("FIXTURE.DRL"))), ReadFile(Path("FIXTURE.TXT")));
    EXPECT_EQ(DecodeEia(ReadFile(Path("FIXTURE.DR3"))), ReadFile(Path("FIXTURE.TX3")));
}

TEST_F(DrillTest, AMetricBoardWritesMillimetresAndSevenDigits)
{
    SetBoardImperialUnits(false);
    Pad(1000, 1000, 28);
    RunNcDrillJob(Path("METRIC.DRL"));
    std::string Text = ReadFile(Path("METRIC.TXT"));
    EXPECT_EQ(Text.substr(0, 5), "M71\r\n");
    EXPECT_NE(Text.find("T1F00S00C0.711\r\n"), std::string::npos);
    EXPECT_NE(Text.find("X00254Y00254\r\n"), std::string::npos);
}

TEST_F(DrillTest, ABoardWithoutHolesSaysSoAndWritesOnlyTheReport)
{
    Pad(100, 100, 0);
    TDrillJobResult R = RunNcDrillJob(Path("EMPTY.DRL"));
    EXPECT_TRUE(R.NoHoles);
    EXPECT_EQ(Services->MessageTexts().back(), "No Holes In Pcb");
    EXPECT_TRUE(R.Written.empty());
    EXPECT_TRUE(std::filesystem::exists(Path("EMPTY.DRR")));
    EXPECT_FALSE(std::filesystem::exists(Path("EMPTY.TXT")));
}

TEST_F(DrillTest, AnAbortEndsTheFilesNormallyAndSaysTheyAreIncomplete)
{
    MakeFixture();
    Services->AbortAtStep(2);
    TDrillJobResult R = RunNcDrillJob(Path("ABORT.DRL"));
    EXPECT_TRUE(R.Aborted);
    EXPECT_FALSE(R.Complete());
    std::string Text = ReadFile(Path("ABORT.TXT"));
    EXPECT_EQ(Text.substr(Text.size() - 5), "M30\r\n");
    // The blind pair after the abort is skipped.
    EXPECT_FALSE(std::filesystem::exists(Path("ABORT.TX3")));
    EXPECT_NE(ReadFile(Path("ABORT.DRR")).find("Total Processing Time : 00:00:00"), std::string::npos);
}

TEST_F(DrillTest, AFailedWriteKeepsTheOldFileAndNamesIt)
{
    MakeFixture();
    std::ofstream(Path("FAIL.DRR")) << "old";
    // The report is the first file the job writes into.
    InjectSafeFileFault(TSafeFileFault::Write);
    TDrillJobResult R = RunNcDrillJob(Path("FAIL.DRL"));
    EXPECT_FALSE(R.Complete());
    EXPECT_FALSE(R.ReportWritten);
    EXPECT_EQ(ReadFile(Path("FAIL.DRR")), "old");
}

TEST_F(DrillTest, AProgramThatCannotReplaceItsOldFileLeavesEveryOldProgram)
{
    MakeFixture();
    const char* Programs[] = { "TXT", "DRL", "TX3", "DR3" };
    for (const char* Ext : Programs)
        std::ofstream(Path(std::string("KEEP.") + Ext)) << "old " << Ext;
    // The programs take their names in the order written; the third cannot.
    InjectSafeFileFault(TSafeFileFault::Rename, 2);
    TDrillJobResult R = RunNcDrillJob(Path("KEEP.DRL"));
    InjectSafeFileFault(TSafeFileFault::None);
    EXPECT_FALSE(R.Complete());
    EXPECT_TRUE(R.Written.empty());
    ASSERT_EQ(R.Failed.size(), 1u);
    EXPECT_EQ(R.Failed[0], Path("KEEP.TX3"));
    for (const char* Ext : Programs)
        EXPECT_EQ(ReadFile(Path(std::string("KEEP.") + Ext)), std::string("old ") + Ext);
}

// gerbv, told the format (inches, two integer digits, trailing zeros suppressed), reads as many holes per
// tool as the report lists, where they are.
TEST_F(DrillTest, GerbvReadsTheAsciiFileWithTheReportsHoleCounts)
{
    if (std::system("command -v gerbv >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "gerbv is not installed";
    MakeFixture();
    RunNcDrillJob(Path("GERBV.DRL"));
    std::ofstream(Path("drill.gvp")) << "(gerbv-file-version! \"2.0A\")\n"
                                     << "(define-layer! 0 (cons 'filename \"" << Path("GERBV.TXT") << "\")"
                                     << "(cons 'visible #t)(cons 'color #(0 0 0))"
                                     << "(cons 'attribs (list (list 'autodetect 'Boolean 0)"
                                     << "(list 'zero_suppression 'Enum 2)(list 'units 'Enum 0)"
                                     << "(list 'digits 'Integer 2))))\n";
    const std::string Command
        = "gerbv -p '" + Path("drill.gvp") + "' -x drill -o '" + Path("out.drl") + "' 2>/dev/null";
    ASSERT_EQ(std::system(Command.c_str()), 0);
    std::istringstream Out(ReadFile(Path("out.drl")));
    std::map<int, int> Holes;
    std::vector<std::pair<double, double>> Points;
    int Tool = 0;
    for (std::string Line; std::getline(Out, Line);) {
        std::smatch M;
        if (std::regex_match(Line, M, std::regex(R"(T(\d+)\r?)")))
            Tool = std::stoi(M[1]);
        else if (std::regex_match(Line, M, std::regex(R"(X(-?\d+)Y(-?\d+)\r?)"))) {
            // gerbv writes inches in a 2.4 field with the trailing zeros kept.
            ++Holes[Tool];
            Points.emplace_back(std::stod(M[1]) / 10000.0, std::stod(M[2]) / 10000.0);
        }
    }
    // Tools by size: 20 (one through via), 28 (two pads), 32 (the component), 40 (one, the via on it a duplicate).
    int Total = 0;
    for (auto [T, N] : Holes)
        Total += N;
    EXPECT_EQ(Total, 6);
    std::string Report = ReadFile(Path("GERBV.DRR"));
    std::map<int, int> Listed;
    std::istringstream Rows(Report.substr(0, Report.find("Layer Pair : Mid")));
    for (std::string Line; std::getline(Rows, Line);) {
        std::smatch M;
        if (std::regex_match(Line, M, std::regex(R"(T(\d+) +\S+ \(\S+\) +(\d+) .*\r?)")))
            Listed[std::stoi(M[1])] = std::stoi(M[2]);
    }
    ASSERT_EQ(Listed.size(), Holes.size());
    auto Ours = Listed.begin();
    for (auto [T, N] : Holes)
        EXPECT_EQ(N, (Ours++)->second) << "tool " << T;
    // The first pad lies 100 mil right of and above the origin: 0.1 inch in gerbv's own reading.
    bool Found = false;
    for (auto [X, Y] : Points)
        Found = Found || (std::abs(X - 0.1) < 1e-6 && std::abs(Y - 0.1) < 1e-6);
    EXPECT_TRUE(Found) << ReadFile(Path("out.drl"));
}

// The photoplot and the drill program of one board, both read by gerbv: every pad's and via's flash on
// the top layer has its hole at the same place, with the plots centred on the film (the drill program
// then takes their offset) and with neither moved (on a board whose origin is its zero).
TEST_F(DrillTest, HolesAreDrilledWhereThePhotoplotFlashedTheirPads)
{
    if (std::system("command -v gerbv >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "gerbv is not installed";
    Pad(1100, 1100, 28);
    Pad(1300, 1500, 40);
    TPad Half;
    CopyPadDefaults(&Half);
    Half.Layer = MultiLayer;
    Half.X = MilToUnits(1937.5); // between two whole mils: both files round it the same way
    Half.Y = MilToUnits(1250);
    Half.TopXSize = Half.TopYSize = MilToUnits(60);
    Half.HoleSize = MilToUnits(32);
    AddPad(Half);
    Via(2000, 1200, 20);
    TTrack T; // the drawing aperture the drill plots need
    CopyTrackDefaults(&T);
    T.Layer = TopLayer;
    T.X1 = MilToUnits(1100), T.Y1 = T.Y2 = MilToUnits(1800), T.X2 = MilToUnits(1600), T.Width = MilToUnits(10);
    AddTrack(T);
    TArtworkOptions& Art = *GetArtworkOptions();
    Art.PlotLayers.fill(0);
    Art.PlotLayers[1] = 1;
    TGerberOptions& G = *GetGerberOptions();
    G.EmbeddedApertures = 1;
    G.Panelize = 0;
    // The photoplot leaves its smallest stroke for the next aperture list; nothing of it stays behind.
    struct TKeep {
        TCoord Stroke = MinStrokeWidth;
        ~TKeep() { MinStrokeWidth = Stroke; }
    } Keep;
    const struct {
        bool Centred;
        int Origin;
    } Cases[] = { { true, 1000 }, { false, 0 } };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Centred ? "centred" : "not centred");
        G.CenterOnFilm = C.Centred ? 1 : 0;
        SetBoardOriginX(MilToUnits(C.Origin));
        SetBoardOriginY(MilToUnits(C.Origin));
        ClearApertureTable();
        CreateApertureListFromBoard();
        const TPhotoplotResult Plot = RunPhotoplotFiles(Path("ALIGN"));
        ClearApertureTable();
        ASSERT_EQ(Plot.Written.size(), 1u) << PhotoplotResultText(Plot);
        ASSERT_TRUE(RunNcDrillJob(Path("ALIGN.DRL")).Complete());
        // The flashes, in mil: the 2:3 inch format with leading zeros left out.
        std::vector<std::pair<double, double>> Flashes;
        std::istringstream Plotted(ReadFile(Path("ALIGN.GTL")));
        double X = 0, Y = 0;
        for (std::string Line; std::getline(Plotted, Line);) {
            std::smatch M;
            if (std::regex_search(Line, M, std::regex(R"(^X(-?\d+))")))
                X = std::stod(M[1]);
            if (std::regex_search(Line, M, std::regex(R"(^(?:X-?\d+)?Y(-?\d+))")))
                Y = std::stod(M[1]);
            if (Line.find("D03*") != std::string::npos)
                Flashes.emplace_back(X, Y);
        }
        ASSERT_EQ(Flashes.size(), 4u);
        std::ofstream(Path("align.gvp")) << "(gerbv-file-version! \"2.0A\")\n"
                                         << "(define-layer! 0 (cons 'filename \"" << Path("ALIGN.TXT") << "\")"
                                         << "(cons 'visible #t)(cons 'color #(0 0 0))"
                                         << "(cons 'attribs (list (list 'autodetect 'Boolean 0)"
                                         << "(list 'zero_suppression 'Enum 2)(list 'units 'Enum 0)"
                                         << "(list 'digits 'Integer 2))))\n";
        const std::string Command
            = "gerbv -p '" + Path("align.gvp") + "' -x drill -o '" + Path("align.drl") + "' 2>/dev/null";
        ASSERT_EQ(std::system(Command.c_str()), 0);
        std::vector<std::pair<double, double>> Holes;
        std::istringstream Drilled(ReadFile(Path("align.drl")));
        for (std::string Line; std::getline(Drilled, Line);) {
            std::smatch M;
            // gerbv writes inches in a 2.4 field: tenths of a mil.
            if (std::regex_match(Line, M, std::regex(R"(X(-?\d+)Y(-?\d+)\r?)")))
                Holes.emplace_back(std::stod(M[1]) / 10.0, std::stod(M[2]) / 10.0);
        }
        ASSERT_EQ(Holes.size(), Flashes.size());
        for (const auto& [FX, FY] : Flashes) {
            bool Found = false;
            for (const auto& [HX, HY] : Holes)
                Found = Found || (std::abs(HX - FX) < 0.01 && std::abs(HY - FY) < 0.01);
            EXPECT_TRUE(Found) << "no hole at the flash at " << FX << "," << FY << "\n" << ReadFile(Path("align.drl"));
        }
    }
}

} // namespace
