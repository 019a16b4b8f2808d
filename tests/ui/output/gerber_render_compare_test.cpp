// The top-layer photoplot as gerbv renders it against the same layer as the board window draws it: the
// two pictures of tracks, an arc, a fill and pads of every shape (a rotated rectangle and an octagon
// among them) cover the same pixels but for their edges.
#include "tests/shell/frame_fixture.h"

#include "model/board.h"
#include "model/factory.h"
#include "model/settings_records.h"
#include "model/units.h"
#include "output/gerber/aperture_match.h"
#include "output/gerber/aperture_table.h"
#include "output/gerber/photoplot_job.h"
#include "platform/gdi.h"
#include "platform/image_file.h"
#include "platform/window.h"
#include "view/layer_colors.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr TCoord Low = 1'000'000; // 100 mil
constexpr TCoord Pixel = 100'000; // 10 mil: 100 dots per inch

TCoord M(double Mil)
{
    return MilToUnits(Mil);
}

struct TMask {
    int Width = 0, Height = 0;
    std::vector<char> Set;
    bool At(int X, int Y) const
    {
        return X >= 0 && Y >= 0 && X < Width && Y < Height && Set[std::size_t(Y) * Width + X];
    }
    int Count() const
    {
        int N = 0;
        for (char C : Set)
            N += C;
        return N;
    }
};

// Pixels that differ from the other picture with no pixel of the same value within one pixel: a
// difference deeper than the edge.
int DeepDifferences(const TMask& A, const TMask& B)
{
    int N = 0;
    for (int Y = 0; Y < A.Height; ++Y)
        for (int X = 0; X < A.Width; ++X) {
            const bool V = A.At(X, Y);
            bool Near = false;
            for (int DY = -1; DY <= 1 && !Near; ++DY)
                for (int DX = -1; DX <= 1 && !Near; ++DX)
                    Near = B.At(X + DX, Y + DY) == V;
            N += Near ? 0 : 1;
        }
    return N;
}

class GerberRenderCompareTest : public FrameTest {
protected:
    // Writes the top layer with embedded apertures, the board's lower left corner at the film's.
    std::string PlotTopLayer()
    {
        ClearApertureTable();
        TArtworkOptions& Art = *GetArtworkOptions();
        Art.PlotLayers.fill(0);
        Art.PlotLayers[1] = 1;
        TGerberOptions& G = *GetGerberOptions();
        G.EmbeddedApertures = 1;
        G.CenterOnFilm = 0;
        G.SoftwareArcs = 0;
        G.FilmSizeX = G.FilmSizeY = M(20'000);
        SetGerberDecimalDigits(4);
        CreateApertureListFromBoard();
        const std::string Base = (Home / "CMP").string();
        const TPhotoplotResult R = RunPhotoplotFiles(Base);
        EXPECT_TRUE(R.Started && R.Failed.empty());
        ClearApertureTable();
        return Base + ".GTL";
    }

    // The pixels of the board window that are not background.
    TMask ScreenMask(const TPixelBoard& View)
    {
        Rect Client;
        GetClientRect(View.Window, Client);
        const int W = Client.Width(), H = View.Height;
        InvalidateRect(View.Window, nullptr, true);
        Pump();
        TMask Ours { W, H, std::vector<char>(std::size_t(W) * H) };
        const ColorRef Background = GetLayerColor(35);
        HDc Dc = GetDC(View.Window);
        for (int Y = 0; Y < H; ++Y)
            for (int X = 0; X < W; ++X)
                Ours.Set[std::size_t(Y) * W + X] = GetPixel(Dc, X, Y) != Background;
        ReleaseDC(View.Window, Dc);
        return Ours;
    }

    // The same window of the film as gerbv renders it: its lower left corner at the view's, one
    // pixel a view pixel.
    TMask GerbvMask(const std::string& File, const TPixelBoard& View, int W)
    {
        const int H = View.Height;
        const std::string Png = (Home / "CMP.png").string();
        const std::string Command = "gerbv -x png -B 0 -D " + std::to_string(10'000'000.0 / View.Pixel) + " -O "
            + std::to_string(View.Low / 10'000'000.0) + "x" + std::to_string(View.Low / 10'000'000.0) + " -w "
            + std::to_string(W) + "x" + std::to_string(H) + " -b '#000000' -f '#FFFFFF' -o '" + Png + "' '" + File
            + "' >/dev/null 2>&1";
        EXPECT_EQ(std::system(Command.c_str()), 0) << Command;
        TImagePixels Image;
        TMask Theirs { W, H, std::vector<char>(std::size_t(W) * H) };
        if (!ReadImageFile(Png, Image) || Image.Width != W || Image.Height != H) {
            ADD_FAILURE() << "gerbv's picture is missing or of another size";
            return Theirs;
        }
        for (int Y = 0; Y < H; ++Y)
            for (int X = 0; X < W; ++X)
                Theirs.Set[std::size_t(Y) * W + X] = ((Image.At(X, Y) >> 8) & 0xFF) > 128;
        return Theirs;
    }

    static void AddTopPad(double X, double Y, double XS, double YS, std::int16_t Shape, double Rotation)
    {
        TPad P;
        CopyPadDefaults(&P);
        P.Layer = TopLayer;
        P.X = M(X), P.Y = M(Y);
        P.TopXSize = P.MidXSize = P.BottomXSize = M(XS);
        P.TopYSize = P.MidYSize = P.BottomYSize = M(YS);
        P.TopShape = P.MidShape = P.BottomShape = Shape;
        P.HoleSize = 0;
        P.Rotation = Rotation;
        AddPad(P);
    }

    void AddTopCopper()
    {
        auto Track = [](double X1, double Y1, double X2, double Y2, double W) {
            TTrack T;
            CopyTrackDefaults(&T);
            T.Layer = TopLayer;
            T.X1 = M(X1), T.Y1 = M(Y1), T.X2 = M(X2), T.Y2 = M(Y2), T.Width = M(W);
            AddTrack(T);
        };
        Track(400, 400, 1800, 400, 20);
        Track(1800, 400, 2600, 1200, 30);
        Track(400, 700, 400, 2400, 50);
        TArc A;
        CopyArcDefaults(&A);
        A.Layer = TopLayer;
        A.CenterX = M(3000), A.CenterY = M(2200), A.Radius = M(500), A.StartAngle = 30, A.EndAngle = 250;
        A.Width = M(30);
        AddArc(A);
        TFill F;
        CopyFillDefaults(&F);
        F.Layer = TopLayer;
        F.X1 = M(800), F.Y1 = M(1600), F.X2 = M(1500), F.Y2 = M(2300);
        AddFill(F);
        const auto Pad = AddTopPad;
        Pad(2000, 2000, 160, 160, ShapeRound, 0);
        Pad(2400, 2000, 200, 120, ShapeRectangle, 0);
        Pad(2000, 2600, 260, 120, ShapeRectangle, 30);
        Pad(2600, 2700, 220, 220, ShapeOctagon, 0);
        Pad(3800, 900, 240, 120, ShapeRound, 0);
        Pad(3600, 1500, 240, 100, ShapeRound, 45);
    }
};

TEST_F(GerberRenderCompareTest, GerbvAndTheBoardWindowCoverTheSamePixels)
{
    if (std::system("command -v gerbv >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "gerbv is not installed";
    const TPixelBoard View = OpenPixelBoard("COMPARE.PCB", Low, Pixel);
    SetBoardImperialUnits(true);
    for (int Slot = 1; Slot <= LastDisplaySlot; ++Slot)
        SetLayerVisible(Slot, Slot == TopLayer);
    AddTopCopper();
    const std::string File = PlotTopLayer();
    const TMask Ours = ScreenMask(View);
    const int W = Ours.Width, H = Ours.Height;
    const TMask Theirs = GerbvMask(File, View, W);

    const int Covered = Ours.Count();
    ASSERT_GT(Covered, 5000) << "the board window shows the copper";
    EXPECT_NEAR(Theirs.Count(), Covered, Covered * 0.05);
    // Lines rounded to whole pixels apart by the two renderers differ along their edges only.
    EXPECT_LT(DeepDifferences(Ours, Theirs), Covered / 40);
    EXPECT_LT(DeepDifferences(Theirs, Ours), Covered / 40);
    // Every primitive is where both pictures show it: the middles of the tracks, the arc, the fill and
    // each pad.
    const double ArcX = 3000 + 500 * std::cos(140 * M_PI / 180), ArcY = 2200 + 500 * std::sin(140 * M_PI / 180);
    const std::pair<double, double> Middles[] = { { 1100, 400 }, { 2200, 800 }, { 400, 1500 }, { ArcX, ArcY },
        { 1150, 1950 }, { 2000, 2000 }, { 2400, 2000 }, { 2075, 2690 }, { 2600, 2700 }, { 3890, 900 }, { 3650, 1550 } };
    for (const auto& [X, Y] : Middles) {
        const int PX = static_cast<int>((M(X) - Low) / Pixel), PY = H - static_cast<int>((M(Y) - Low) / Pixel);
        EXPECT_TRUE(Ours.At(PX, PY)) << X << "," << Y;
        EXPECT_TRUE(Theirs.At(PX, PY)) << X << "," << Y;
    }
}

// Flashed pads, close up: octagons, a rectangle and a round pad, each flashed with an aperture of its
// own, cover the pixels the board window gives them to within one pixel of their edges. (An oblong is
// left out: the window's rounded rectangle reaches a pixel past its box on the right and below.)
TEST_F(GerberRenderCompareTest, FlashedPadsMatchTheBoardWindowWithinOnePixel)
{
    if (std::system("command -v gerbv >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "gerbv is not installed";
    // 4 mil a pixel: the 100 mil octagon is 25 pixels across.
    const TPixelBoard View = OpenPixelBoard("FLASHES.PCB", Low, 40'000);
    SetBoardImperialUnits(true);
    for (int Slot = 1; Slot <= LastDisplaySlot; ++Slot)
        SetLayerVisible(Slot, Slot == TopLayer);
    AddTopPad(400, 400, 130, 130, ShapeOctagon, 0);
    AddTopPad(700, 400, 120, 80, ShapeRectangle, 0);
    AddTopPad(1000, 400, 90, 90, ShapeRound, 0);
    AddTopPad(1300, 400, 122, 122, ShapeOctagon, 0);
    const std::string File = PlotTopLayer();
    std::ifstream In(File, std::ios::binary);
    const std::string Text((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    std::size_t Flashes = 0;
    for (std::size_t At = Text.find("D03"); At != std::string::npos; At = Text.find("D03", At + 1))
        ++Flashes;
    ASSERT_EQ(Flashes, 4u) << "every pad is flashed";

    const TMask Ours = ScreenMask(View);
    const TMask Theirs = GerbvMask(File, View, Ours.Width);
    ASSERT_GT(Ours.Count(), 1500) << "the board window shows the pads";
    EXPECT_EQ(DeepDifferences(Ours, Theirs), 0);
    EXPECT_EQ(DeepDifferences(Theirs, Ours), 0);
}

} // namespace
