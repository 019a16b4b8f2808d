// The RS-274 writer: the file frame, the modal state that keeps repeated words out, circular draws and
// their return to straight interpolation, and a file gerbv renders as drawn.
#include "tests/support/fake_services.h"
#include "tests/support/model_session.h"
#include "tests/support/scoped_temp_dir.h"

#include "model/board.h"
#include "model/settings_records.h"
#include "model/units.h"
#include "output/gerber/aperture_table.h"
#include "output/gerber/rs274_writer.h"
#include "output/walk/plot_walk.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

namespace {

// Expected texts can be read straight against the calls: at three decimals of an inch M(1000)
// comes out as 1000.
TCoord M(double Mil)
{
    return MilToUnits(Mil);
}

// Gives each test an open output with its header already written, so a test can compare just the
// words its own calls add. Settings, the aperture table, the plot offset and the mirror flag are
// put at known values before that. Tests that need another format or a file on disk open the
// output again and write the header themselves.
class GerberWriterTest : public ModelSession {
protected:
    void SetUp() override
    {
        ModelSession::SetUp();
        Services = std::make_unique<FakeServices>();
        Scratch = std::make_unique<ScopedTempDir>("rs274-" + ScopedTempDir::CurrentTestTag());
        ResetSettingsToDefaults();
        CurrentBoard = OpenBoard();
        SetBoardImperialUnits(true);
        ClearApertureTable();
        CurrentBoard->ExtentX1 = CurrentBoard->ExtentX2 = 0;
        SetPlotOffset(0, 0);
        PlotMirrorActive = false;
        OpenGerberOutput("");
        WriteGerberHeader();
        Header = GerberOutputText();
    }
    void TearDown() override
    {
        // A test that stops at a failed ASSERT can leave its output open, so the output is given
        // up first and the scratch directory goes last.
        AbandonGerberOutput();
        ClearApertureTable();
        Services.reset();
        ModelSession::TearDown();
        Scratch.reset();
    }
    std::string Path(const std::string& Name) const { return (Scratch->Path() / Name).string(); }
    // What was written after the header, lines joined by blanks.
    std::string Body() const
    {
        // Cuts by the length of the header SetUp saw, so a header written later must be just as
        // long. With less text than that, substr throws.
        std::string S = GerberOutputText().substr(Header.size());
        std::string Out;
        for (std::size_t I = 0; I < S.size(); ++I) {
            if (S.compare(I, 2, "\r\n") == 0) {
                Out += ' ';
                ++I;
            } else
                Out += S[I];
        }
        // Each record's line end has become a blank by now; dropping the last one spares the
        // expected texts a trailing blank. Without any output there is nothing to drop.
        if (!Out.empty())
            Out.pop_back();
        return Out;
    }
    std::unique_ptr<FakeServices> Services;
    std::unique_ptr<ScopedTempDir> Scratch;
    std::string Header;
};

TEST_F(GerberWriterTest, OneFlashMakesTheWholeFile)
{
    ASSERT_TRUE(OpenGerberOutput(Path("ONE.GTL")));
    WriteGerberHeader();
    CurrentDCode = 11;
    PlotFlash(M(1000), M(2000));
    ASSERT_TRUE(EndGerberFile());
    std::ifstream In(Path("ONE.GTL"), std::ios::binary);
    const std::string Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    EXPECT_EQ(Bytes, "*%FSLX23Y23%*\r\n*MOIN*\r\nG01*\r\nD11*\r\nX1000Y2000D02*\r\nD03*\r\nM02*\r\n");
}

TEST_F(GerberWriterTest, HeaderFollowsUnitAndFormat)
{
    SetBoardImperialUnits(false);
    SetGerberDecimalDigits(4);
    OpenGerberOutput("");
    WriteGerberHeader();
    CurrentDCode = 10;
    // At four decimals 1 mm is written as 10000. No Y word follows, because Y stays at 0, where
    // the pen stands after a fresh header.
    PlotMoveTo(MmToUnits(1), 0);
    EXPECT_EQ(GerberOutputText(), "*%FSLX54Y54%*\r\n*MOMM*\r\nG01*\r\nD10*\r\nX10000D02*\r\n");
}

// Each row: what the plot procedures ask for and the words that reach the file.
TEST_F(GerberWriterTest, ModalStateKeepsRepeatedWordsOut)
{
    struct Case {
        const char* Name;
        void (*Run)();
        const char* Want;
    };
    const Case Cases[] = {
        { "two flashes at one point",
            [] {
                CurrentDCode = 10;
                PlotFlash(M(5), M(5));
                PlotFlash(M(5), M(5));
            },
            "D10* X5Y5D02* D03* D03*" },
        { "a move in Y only",
            [] {
                CurrentDCode = 10;
                PlotMoveTo(0, M(7));
            },
            "D10* Y7D02*" },
        { "strokes sharing ends run on",
            [] {
                // A stroke starts from the end where the pen already is. The first is given as
                // (10, 0) to (0, 0) and the pen stands at (0, 0), so X10D01 is enough; the second
                // starts at (10, 0) in the same way.
                CurrentDCode = 12;
                PlotLine(M(10), M(0), M(0), M(0));
                PlotLine(M(20), M(5), M(10), M(0));
            },
            "D12* X10D01* X20Y5D01*" },
        { "a zero-length stroke gets one mil",
            [] {
                CurrentDCode = 12;
                PlotLine(M(500), M(500), M(500), M(500));
            },
            "D12* X500Y500D02* X501D01*" },
        { "a draw after an arc returns to straight interpolation",
            [] {
                // The arguments are start, end and the offset from start to centre. The first arc
                // runs from (100, 0) about (0, 0); its zero J is left out. G75 appears once, while
                // G01 and G03 return whenever the kind of motion changes. The last arc ends where
                // it starts, a full circle about (0, 100), so it has no X or Y word.
                CurrentDCode = 10;
                PlotArcCCW(M(100), 0, 0, M(100), M(-100), 0);
                PlotDrawTo(0, M(200));
                PlotArcCCW(0, M(200), M(-100), M(100), 0, M(-100));
                PlotArcCW(M(-100), M(100), M(-100), M(100), M(100), 0);
            },
            "D10* X100D02* G75* G03*X0Y100I-100D01* G01* Y200D01* G03*X-100Y100J-100D01* G02*I100D01*" },
        { "the end after a flash reached by a move",
            [] {
                CurrentDCode = 10;
                PlotFlash(M(1), M(1));
                EndDrawing();
            },
            "D10* X1Y1D02* D03*" },
        { "the end after a draw",
            [] {
                // A flash leaves the memory of the last D01 or D02 alone. Here that is the
                // stroke's D01, so the end adds D02; in the case above it is the move's D02, and
                // nothing is added.
                CurrentDCode = 10;
                PlotLine(0, 0, M(3), 0);
                PlotFlash(M(3), 0);
                EndDrawing();
            },
            "D10* X3D01* D03* D02*" },
        { "a path after an arc: one G01, points that plot alike written once",
            [] {
                // PlotPath takes a count of points, not of coordinates: ten numbers make five
                // points. The first two are where the arc ended, so neither a move nor a draw is
                // written for them.
                CurrentDCode = 10;
                PlotArcCCW(M(100), 0, 0, M(100), M(-100), 0);
                const TCoord P[] = { 0, M(100), 0, M(100), M(4), M(100), M(4), M(100), M(4), M(9) };
                PlotPath(P, 5);
                PlotFlash(M(4), M(9));
            },
            "D10* X100D02* G75* G03*X0Y100I-100D01* G01* X4D01* Y9D01* D03*" },
        { "a path starting away from the pen moves there first, a flash moves and flashes",
            [] {
                CurrentDCode = 11;
                const TCoord P[] = { M(2), M(3), M(2), M(8) };
                PlotPath(P, 2);
                PlotFlash(M(6), M(8));
            },
            "D11* X2Y3D02* Y8D01* X6D02* D03*" },
        { "whole mils from the units, rounded: a hair under the next mil is that mil",
            [] {
                CurrentDCode = 10;
                PlotMoveTo(M(7) - 1, M(3) - 11);
                const TCoord P[] = { M(7) - 1, M(3) - 11, M(-2) + 11, M(-5) + 1 };
                PlotPath(P, 2);
            },
            "D10* X7Y3D02* X-2Y-5D01*" },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Reopening and writing the header again forgets the pen position and the selected
        // aperture, which is why D10 or its like is expected anew in each row.
        OpenGerberOutput("");
        WriteGerberHeader();
        C.Run();
        EXPECT_EQ(Body(), C.Want);
    }
}

// Coordinates of every length and sign, at three and five decimals (numbers up to eight digits), keep
// all their digits.
TEST_F(GerberWriterTest, CoordinatesKeepEveryDigit)
{
    const int Mils[] = { 0, 1, 9, 10, 99, 100, 999, 1000, 9999, 10000, 99999, 100000, 123456, 214000 };
    for (const int Decimals : { 3, 5 }) {
        SetGerberDecimalDigits(Decimals);
        for (const int Mil : Mils) {
            // At five decimals of an inch one mil is 100 steps, so 123456 mil is written as
            // 12345600, the eight digits named above.
            const std::string Scale = Decimals == 5 ? "00" : "";
            const std::string X = Mil == 0 ? "0" : std::to_string(Mil) + Scale;
            SCOPED_TRACE(std::to_string(Mil) + " mil at " + std::to_string(Decimals) + " decimals");
            OpenGerberOutput("");
            WriteGerberHeader();
            CurrentDCode = 10;
            // Puts the pen at a place none of the tested values share, so that the second flash
            // has to write both X and Y, even for 0.
            PlotFlash(M(3), M(3));
            PlotFlash(M(Mil), M(-Mil));
            const std::string Want = Mil == 0 ? "X0Y0D02*\r\nD03*\r\n" : "X" + X + "Y-" + X + "D02*\r\nD03*\r\n";
            const std::string Text = GerberOutputText();
            ASSERT_GE(Text.size(), Want.size());
            EXPECT_EQ(Text.substr(Text.size() - Want.size()), Want);
        }
    }
}

// The writer's own shortcut for whole mils rounds as the format's numbers do: 937.5 mil is X938, as the
// drill file has it.
TEST_F(GerberWriterTest, CoordinatesAreRoundedToTheFormatsLastDigit)
{
    // A tie goes to the even digit: 937.5 becomes 938, but 936.5 becomes 936. Negative values must
    // give the same digits as positive ones, hence the mirrored Y in each row.
    SetGerberDecimalDigits(3);
    const struct {
        double Mil;
        const char* Want;
    } Cases[] = { { 937.5, "X938Y-938D02*" }, { 937.4994, "X937Y-937D02*" }, { 937.51, "X938Y-938D02*" },
        { 936.5, "X936Y-936D02*" }, { 0.6, "X1Y-1D02*" } };
    for (const auto& C : Cases) {
        OpenGerberOutput("");
        WriteGerberHeader();
        CurrentDCode = 10;
        PlotFlash(M(3000), M(3000));
        PlotFlash(M(C.Mil), M(-C.Mil));
        const std::string Want = std::string(C.Want) + "\r\nD03*\r\n";
        const std::string Text = GerberOutputText();
        ASSERT_GE(Text.size(), Want.size());
        EXPECT_EQ(Text.substr(Text.size() - Want.size()), Want) << C.Mil;
    }
}

TEST_F(GerberWriterTest, SelectionsAndMirroredArcs)
{
    GetGerberOptions()->UseG54 = 1;
    CurrentDCode = 7;
    SelectAperture(7);
    SelectAperture(7);
    PlotMirrorActive = true;
    PlotArcCW(M(100), 0, 0, M(100), M(-100), 0);
    PlotMirrorActive = false;
    EXPECT_EQ(Body(), "G54D07* X-100D02* G75* G02*X0Y100I100D01*");
}

// gerbv reads the file with its embedded apertures, and what it renders is where the file puts it.
TEST_F(GerberWriterTest, GerbvRendersEmbeddedAperturesWhereTheyWereWritten)
{
    if (std::system("command -v gerbv >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "gerbv is not installed";
    GetGerberOptions()->EmbeddedApertures = 1;
    ASSERT_TRUE(AddAperture(10, M(50), M(50), ak_Rounded, true, 0, 0, 0));
    ASSERT_TRUE(AddAperture(11, M(10), M(10), ak_Rounded, false, 0, 0, 0));
    ASSERT_TRUE(AddAperture(12, M(100), M(60), ak_Rectangular, true, 0, 0, 0));
    ASSERT_TRUE(AddAperture(13, M(60), M(60), ak_Relief, true, M(15), M(20), 4));
    ASSERT_TRUE(OpenGerberOutput(Path("R.GTL")));
    WriteGerberHeader();
    CurrentDCode = 10;
    PlotFlash(M(100), M(100));
    CurrentDCode = 11;
    PlotLine(M(200), M(100), M(400), M(100));
    // The centre is (400 - 100, 300) = (300, 300), so halfway round the arc passes (370.7, 370.7),
    // which the probe at (371, 371) hits.
    PlotArcCCW(M(400), M(300), M(300), M(400), M(-100), 0);
    CurrentDCode = 12;
    PlotFlash(M(100), M(300));
    CurrentDCode = 13;
    PlotFlash(M(600), M(300));
    ASSERT_TRUE(EndGerberFile());
    const std::string Png = Path("r.png"), Ppm = Path("r.ppm");
    const std::string Command = "gerbv -x png -D 400 -B 0 -O 0x0 -w 320x320 -b '#ffffff' -f '#000000ff' -o '" + Png
        + "' '" + Path("R.GTL") + "' >/dev/null 2>&1 && convert '" + Png + "' ppm:- > '" + Ppm + "'";
    ASSERT_EQ(std::system(Command.c_str()), 0);
    std::ifstream In(Ppm, std::ios::binary);
    std::string Magic;
    int W = 0, H = 0, Max = 0;
    In >> Magic >> W >> H >> Max;
    // One whitespace character separates the PPM header from the pixel bytes; left unread, it
    // would shift the colours by a byte.
    In.get();
    ASSERT_EQ(Magic, "P6");
    std::vector<unsigned char> Pixels(static_cast<std::size_t>(W) * H * 3);
    In.read(reinterpret_cast<char*>(Pixels.data()), static_cast<std::streamsize>(Pixels.size()));
    // At 400 dpi from the origin one pixel is 2.5 mil; the image's rows run down from the top.
    ASSERT_EQ(W, 320);
    auto IsDarkPixel = [&](int X, int Y) { return Pixels[(static_cast<std::size_t>(Y) * W + X) * 3] < 128; };
    // The round flash at (100, 100) pins the picture down to the pixel.
    double SumX = 0, SumY = 0;
    int Count = 0;
    // This corner of 70 by 70 pixels covers 175 mil each way. The track begins at 195 mil and the
    // rectangle at 270 mil up, so the dark pixels found here belong to the round flash and their
    // mean is its centre.
    for (int Y = H - 70; Y < H; ++Y)
        for (int X = 0; X < 70; ++X)
            if (IsDarkPixel(X, Y)) {
                SumX += X;
                SumY += Y;
                ++Count;
            }
    ASSERT_GT(Count, 200); // about the 20-pixel disc
    // 100 mil is pixel 40, counted from the left and from the bottom row. The small offset found
    // is carried into Dark; the limit of 8 pixels keeps a badly placed picture from being
    // corrected away.
    const double ShiftX = SumX / Count - 40.0, ShiftY = SumY / Count - (H - 1 - 40.0);
    ASSERT_LT(std::abs(ShiftX), 8.0);
    ASSERT_LT(std::abs(ShiftY), 8.0);
    auto Dark = [&](double XMil, double YMil) {
        const int PX = static_cast<int>(XMil / 2.5 + ShiftX + 0.5);
        const int PY = static_cast<int>(H - 1 - YMil / 2.5 + ShiftY + 0.5);
        if (PX < 0 || PY < 0 || PX >= W || PY >= H)
            return false;
        return IsDarkPixel(PX, PY);
    };
    struct Probe {
        double X, Y;
        bool Exposed;
        const char* What;
    };
    // The relief is centred on (600, 300). Straight to the right, 40 mil out, the ring is exposed;
    // on the diagonal, 35 mil out, a spoke interrupts it; the centre stays clear. The other probes
    // come in pairs, one on a shape and one just beside it.
    for (const Probe& P : { Probe { 100, 100, true, "round flash" }, Probe { 100, 140, false, "beside it" },
             Probe { 300, 100, true, "track" }, Probe { 300, 130, false, "beside the track" },
             Probe { 371, 371, true, "arc" }, Probe { 330, 330, false, "inside the arc" },
             Probe { 140, 300, true, "rectangle end" }, Probe { 100, 340, false, "above the rectangle" },
             Probe { 600, 300, false, "relief hole" }, Probe { 640, 300, true, "relief ring" },
             Probe { 625, 325, false, "relief spoke" } }) {
        SCOPED_TRACE(P.What);
        EXPECT_EQ(Dark(P.X, P.Y), P.Exposed);
    }
}

} // namespace
