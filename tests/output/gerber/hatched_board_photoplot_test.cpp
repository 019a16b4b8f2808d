// The generated board with hatched planes that the photoplot benchmark runs on: its plane copper checked
// by brute force against its planes and the other nets' copper, and its top and bottom plots read by gerbv.
#include "tests/support/fake_services.h"
#include "tests/support/hatched_board_generator.h"
#include "tests/support/model_session.h"
#include "tests/support/scoped_temp_dir.h"

#include "graphics/stroke_font.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/geometry.h"
#include "model/point_in_polygon.h"
#include "model/settings_records.h"
#include "model/units.h"
#include "output/gerber/aperture_match.h"
#include "output/gerber/aperture_table.h"
#include "output/gerber/photoplot_job.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

constexpr TCoord Mil = UnitsPerMil;
// Cut ends are rounded to whole units, which may bring them this much nearer.
constexpr double RoundingSlack = 5;

// The whole file goes into one string, and a file that cannot be opened comes back as an empty
// one, so a caller that must tell the two apart has to check for the file itself.
std::string ReadFile(const std::string& Path)
{
    std::ifstream In(Path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
}

// Whether segments AB and CD share at least one point, touching ends and overlap on one line
// included. It compares on which side of each segment the other's ends fall: for (0,0)-(10,0) and
// (5,-5)-(5,5) the signs are -1 and +1, then +1 and -1, so they cross.
bool SegmentsCross(double AX, double AY, double BX, double BY, double CX, double CY, double DX, double DY)
{
    auto Side = [](double PX, double PY, double QX, double QY, double RX, double RY) {
        // The sign of the cross product: 1 when R is left of the direction P to Q, -1 when right,
        // 0 when on the line.
        const double C = (QX - PX) * (RY - PY) - (QY - PY) * (RX - PX);
        return (C > 0) - (C < 0);
    };
    // R on the line through P and Q: whether it lies between them.
    auto Within = [](double PX, double PY, double QX, double QY, double RX, double RY) {
        return std::min(PX, QX) <= RX && RX <= std::max(PX, QX) && std::min(PY, QY) <= RY && RY <= std::max(PY, QY);
    };
    const int S1 = Side(AX, AY, BX, BY, CX, CY), S2 = Side(AX, AY, BX, BY, DX, DY);
    const int S3 = Side(CX, CY, DX, DY, AX, AY), S4 = Side(CX, CY, DX, DY, BX, BY);
    if (S1 * S2 < 0 && S3 * S4 < 0)
        return true;
    // A zero sign only puts the point on the endless line, so the box test must then confirm that
    // it lies within the segment.
    return (S1 == 0 && Within(AX, AY, BX, BY, CX, CY)) || (S2 == 0 && Within(AX, AY, BX, BY, DX, DY))
        || (S3 == 0 && Within(CX, CY, DX, DY, AX, AY)) || (S4 == 0 && Within(CX, CY, DX, DY, BX, BY));
}

// Two segments that do not meet are nearest at an end of one of them, so four end-to-segment
// distances are enough once crossing is ruled out. Without that first test, crossing segments
// would report a positive distance.
double SegmentSegmentDistance(double AX, double AY, double BX, double BY, double CX, double CY, double DX, double DY)
{
    if (SegmentsCross(AX, AY, BX, BY, CX, CY, DX, DY))
        return 0;
    return std::min({ PointSegmentDistance(AX, AY, CX, CY, DX, DY), PointSegmentDistance(BX, BY, CX, CY, DX, DY),
        PointSegmentDistance(CX, CY, AX, AY, BX, BY), PointSegmentDistance(DX, DY, AX, AY, BX, BY) });
}

// From a track's centre line to the copper of a pad (round or rectangular, unturned) on Layer.
double SegmentPadDistance(const TTrack& T, const TPad& P, TLayer Layer)
{
    const bool Top = Layer == TopLayer;
    const double XS = Top ? P.TopXSize : P.BottomXSize, YS = Top ? P.TopYSize : P.BottomYSize;
    // A round pad is a circle of diameter XS about its centre. The result goes negative when the
    // centre line runs into the circle, whereas the rectangular case stops at 0.
    if ((Top ? P.TopShape : P.BottomShape) == ShapeRound)
        return PointSegmentDistance(P.X, P.Y, T.X1, T.Y1, T.X2, T.Y2) - XS / 2;
    const double X1 = P.X - XS / 2, Y1 = P.Y - YS / 2, X2 = P.X + XS / 2, Y2 = P.Y + YS / 2;
    // Testing one end is enough: a track with its first end outside that still enters the pad
    // crosses a side, and the loop below then yields 0. Only a track wholly inside would otherwise
    // be measured to the sides.
    if (IsPointInBox(T.X1, T.Y1, X1, Y1, X2, Y2))
        return 0;
    const double Corners[5][2] = { { X1, Y1 }, { X2, Y1 }, { X2, Y2 }, { X1, Y2 }, { X1, Y1 } };
    double D = 1e18;
    for (int I = 0; I < 4; ++I)
        D = std::min(D,
            SegmentSegmentDistance(
                T.X1, T.Y1, T.X2, T.Y2, Corners[I][0], Corners[I][1], Corners[I + 1][0], Corners[I + 1][1]));
    return D;
}

bool OnLayer(const TPad& P, TLayer Layer)
{
    return P.Layer == Layer || P.Layer == MultiLayer;
}

// The fixture generates a fresh board for each test and gathers its copper into flat lists, which
// the tests then measure by brute force. The expected figures come from Shape, the generator's
// input, and Counts, its report.
class HatchedBoardTest : public ModelSession {
protected:
    void SetUp() override
    {
        ModelSession::SetUp();
        Services = std::make_unique<FakeServices>();
        Scratch = std::make_unique<ScopedTempDir>("hatched-" + ScopedTempDir::CurrentTestTag());
        ResetSettingsToDefaults();
        CurrentBoard = OpenBoard();
        SetBoardImperialUnits(true);
        InitStrokeFonts();
        ClearApertureTable();
        // These fields must be set before the generator runs, since it builds the board from them,
        // and the tests read clearances and widths from the same Shape.
        Shape.Components = 12;
        Shape.Columns = 4;
        Shape.TopPlanes = 2; // a rectangle and an L
        Counts = GenerateHatchedBoard(7, Shape);
        // Gathered after generation, so copper added to the board later would not be in the lists.
        // Wires leaves out plane tracks and other layers, so gaps are measured to signal tracks
        // and not to another plane's hatch.
        ForEachTrack([&](TTrack* T) {
            Tracks.push_back(T);
            if (!T->Polygon && (T->Layer == TopLayer || T->Layer == BottomLayer))
                Wires.push_back(T);
        });
        ForEachPad([&](TPad* P) { Pads.push_back(P); });
        // Pads of components hang on each component's own list. A pad met twice would do no harm,
        // as the list only feeds a minimum.
        for (TComponent* C = CurrentBoard->ComponentList; C; C = static_cast<TComponent*>(C->Next))
            for (TPad* P = C->PadList; P; P = static_cast<TPad*>(P->Next))
                Pads.push_back(P);
        ForEachVia([&](TVia* V) { Vias.push_back(V); });
    }
    void TearDown() override
    {
        ClearApertureTable();
        Services.reset();
        ModelSession::TearDown();
        Scratch.reset();
    }
    std::string Path(const std::string& Name) const { return Scratch->PathOf(Name); }

    // True when both ends lie within one unit of the same edge, which puts the whole track along
    // that edge. Ends near two different edges do not count. The last edge ends at index
    // VertexCount, so that entry must be filled too.
    static bool OnOutline(const TTrack& T, const TPolygon& P)
    {
        for (int I = 1; I <= P.VertexCount; ++I) {
            const TVertex &A = P.Vertices[static_cast<std::size_t>(I - 1)],
                          &B = P.Vertices[static_cast<std::size_t>(I)];
            if (PointSegmentDistance(T.X1, T.Y1, A.X, A.Y, B.X, B.Y) < 1
                && PointSegmentDistance(T.X2, T.Y2, A.X, A.Y, B.X, B.Y) < 1)
                return true;
        }
        return false;
    }

    // The smallest copper gap between T and the pads, vias and plain tracks of other nets on its layer.
    // Copper farther than Reach from the track's box is passed over.
    double GapToOtherNets(const TTrack& T) const
    {
        // Pads and vias are picked by their centres, so Reach must stay larger than the largest
        // pad's half size plus the clearance being checked, or near copper could be missed.
        constexpr double Reach = 300 * Mil;
        const double X1 = std::min(T.X1, T.X2) - Reach, X2 = std::max(T.X1, T.X2) + Reach;
        const double Y1 = std::min(T.Y1, T.Y2) - Reach, Y2 = std::max(T.Y1, T.Y2) + Reach;
        double Gap = 1e18;
        for (const TPad* P : Pads)
            if (P->Net != T.Net && OnLayer(*P, T.Layer) && IsPointInBox(P->X, P->Y, X1, Y1, X2, Y2))
                Gap = std::min(Gap, SegmentPadDistance(T, *P, T.Layer));
        // No layer is compared here: a via counts as copper on whichever layer T lies.
        for (const TVia* V : Vias)
            if (V->Net != T.Net && IsPointInBox(V->X, V->Y, X1, Y1, X2, Y2))
                Gap = std::min(Gap, PointSegmentDistance(V->X, V->Y, T.X1, T.Y1, T.X2, T.Y2) - V->Diameter / 2.0);
        // The overlap test catches a long wire that passes through the box with both ends outside
        // it.
        for (const TTrack* O : Wires)
            if (O->Net != T.Net && O->Layer == T.Layer
                && (IsPointInBox(O->X1, O->Y1, X1, Y1, X2, Y2) || IsPointInBox(O->X2, O->Y2, X1, Y1, X2, Y2)
                    || BoxesOverlap(std::min(O->X1, O->X2), std::min(O->Y1, O->Y2), std::max(O->X1, O->X2),
                        std::max(O->Y1, O->Y2), X1, Y1, X2, Y2)))
                Gap = std::min(
                    Gap, SegmentSegmentDistance(T.X1, T.Y1, T.X2, T.Y2, O->X1, O->Y1, O->X2, O->Y2) - O->Width / 2.0);
        return Gap - T.Width / 2.0;
    }

    THatchedBoardShape Shape;
    THatchedBoardCounts Counts;
    // The pointers in these lists are borrowed from the board and are not freed here.
    std::vector<TTrack*> Tracks;
    std::vector<TTrack*> Wires; // the signal tracks
    std::vector<TPad*> Pads;
    std::vector<TVia*> Vias;
    std::unique_ptr<FakeServices> Services;
    std::unique_ptr<ScopedTempDir> Scratch;
};

// One pass checks each plane track by itself and sorts it as grid line, outline or ring. The
// tallies are then compared with the generator's counts, so a track that is missing or extra shows
// up as well.
TEST_F(HatchedBoardTest, PlaneTracksLieOnTheirPlaneAndKeepClearOfOtherNets)
{
    // SetUp asks for two top planes, and the third is the one beyond those.
    ASSERT_EQ(Counts.Polygons, 3);
    ASSERT_GT(Counts.HatchTracks, 1000);
    // Per plane: hatch tracks in each direction, and the scanlines that carry more than one piece.
    std::map<const TPolygon*, std::map<std::pair<bool, TCoord>, int>> Lines;
    int PlaneTracks = 0;
    for (const TTrack* T : Tracks) {
        if (!T->Polygon) {
            // Signal tracks are held to RouteClearance, the plane's tracks further down to
            // Clearance.
            if (T->Layer == TopLayer || T->Layer == BottomLayer) {
                EXPECT_GE(GapToOtherNets(*T), Shape.RouteClearance - RoundingSlack);
            }
            continue;
        }
        ++PlaneTracks;
        const TPolygon& P = *T->Polygon;
        SCOPED_TRACE(testing::Message() << "track " << T->X1 << "," << T->Y1 << " " << T->X2 << "," << T->Y2);
        // Searching only the list of the track's own layer shows both that the plane is on the
        // board and that it shares the layer. It is an ASSERT because the lines below read the
        // plane's fields.
        bool Listed = false;
        for (TPolygon* Q = CurrentBoard->PolygonLists[T->Layer]; Q; Q = static_cast<TPolygon*>(Q->Next))
            Listed = Listed || Q == &P;
        ASSERT_TRUE(Listed);
        EXPECT_EQ(T->Net, P.Net);
        EXPECT_EQ(T->Width, P.TrackWidth);
        EXPECT_TRUE(IsPointInPolygonOutline(T->X1, T->Y1, &P));
        EXPECT_TRUE(IsPointInPolygonOutline(T->X2, T->Y2, &P));
        // The middle is tested as well because both ends can be inside an L while the track
        // between them cuts across its notch.
        EXPECT_TRUE(IsPointInPolygonOutline((T->X1 + T->X2) / 2.0, (T->Y1 + T->Y2) / 2.0, &P));
        EXPECT_GE(GapToOtherNets(*T), Shape.Clearance - RoundingSlack);
        EXPECT_GE(std::hypot(T->X2 - T->X1, T->Y2 - T->Y1), P.TrackWidth);
        // Grid lines lie on multiples of GridSize counted from the coordinate origin, not from the
        // plane's corner: with a grid of 20, a level track at 140 is a row and one at 150 is not.
        const bool Row = T->Y1 == T->Y2 && T->Y1 % P.GridSize == 0;
        const bool Column = T->X1 == T->X2 && T->X1 % P.GridSize == 0;
        // The direction is part of the key, so a row at Y 100 and a column at X 100 are tallied
        // apart. Pieces of one cut line share a key.
        if (Row || Column)
            ++Lines[&P][{ Row, Row ? T->Y1 : T->X1 }];
        else if (!OnOutline(*T, P)) {
            // What is left must be a ring piece. With the lower bound above, its gap has to be
            // within RoundingSlack of Clearance on either side.
            EXPECT_LE(GapToOtherNets(*T), Shape.Clearance + RoundingSlack) << "off the grid, the outline and the rings";
        }
    }
    EXPECT_EQ(PlaneTracks, Counts.HatchTracks + Counts.OutlineTracks + Counts.SurroundTracks);
    EXPECT_GT(Counts.SurroundTracks, 100);
    // A plane gets an entry only through a grid track, so three entries mean that no plane went
    // without hatch.
    ASSERT_EQ(Lines.size(), 3u);
    for (const auto& [P, Scan] : Lines) {
        std::set<bool> Directions;
        int Split = 0;
        for (const auto& [Line, Pieces] : Scan) {
            Directions.insert(Line.first);
            Split += Pieces > 1;
        }
        EXPECT_EQ(Directions.size(), 2u);
        EXPECT_GT(Split, 10) << "the hatch is cut around the other nets' copper";
    }
}

// The rings about round copper: arcs on their plane's net and layer, inside its outline, as clear of
// other nets' copper as the hatch all along (sampled every half degree; their ends exactly).
TEST_F(HatchedBoardTest, SurroundArcsLieOnTheirPlaneAndKeepClearOfOtherNets)
{
    int Arcs = 0;
    ForEachArc([&](TArc* A) {
        if (!A->Polygon)
            return;
        ++Arcs;
        const TPolygon& P = *A->Polygon;
        SCOPED_TRACE(testing::Message() << "arc about " << A->CenterX << "," << A->CenterY << " from " << A->StartAngle
                                        << " to " << A->EndAngle);
        EXPECT_EQ(A->Net, P.Net);
        EXPECT_EQ(A->Width, P.TrackWidth);
        bool Listed = false;
        for (TPolygon* Q = CurrentBoard->PolygonLists[A->Layer]; Q; Q = static_cast<TPolygon*>(Q->Next))
            Listed = Listed || Q == &P;
        EXPECT_TRUE(Listed);
        // Angles run upward and may pass 360: from 350 to 20 gives 20 + 360 - 350 = 30. Equal
        // angles give 360, a full circle.
        const double Sweep
            = A->EndAngle > A->StartAngle ? A->EndAngle - A->StartAngle : A->EndAngle + 360 - A->StartAngle;
        // Arc length is the sweep in radians times the radius, and it must reach the track width
        // just as straight pieces must.
        EXPECT_GE(Sweep / 180 * 3.14159265 * A->Radius, P.TrackWidth - RoundingSlack);
        // The added step keeps the spacing under half a degree: a sweep of 90 gives 181 steps. The
        // loop includes both I = 0 and I = Steps, so both ends are sampled.
        const int Steps = static_cast<int>(Sweep * 2) + 1;
        double Gap = 1e18;
        for (int I = 0; I <= Steps; ++I) {
            double X = 0, Y = 0;
            PointOnCircle(A->CenterX, A->CenterY, A->Radius, A->StartAngle + Sweep * I / Steps, X, Y);
            EXPECT_TRUE(IsPointInPolygonOutline(X, Y, &P)) << X << "," << Y;
            // A track of no length with the arc's width stands in for the copper at this point, so
            // GapToOtherNets takes off half the width as it does for the hatch. The net must be
            // copied, or the plane's own net would count as foreign copper.
            TTrack Probe;
            Probe.Layer = A->Layer;
            Probe.Net = A->Net;
            Probe.X1 = Probe.X2 = static_cast<TCoord>(std::lround(X));
            Probe.Y1 = Probe.Y2 = static_cast<TCoord>(std::lround(Y));
            Probe.Width = A->Width;
            Gap = std::min(Gap, GapToOtherNets(Probe));
        }
        EXPECT_GE(Gap, Shape.Clearance - RoundingSlack);
        // The ring runs at the keep-clear distance of the copper it surrounds.
        EXPECT_LE(Gap, Shape.Clearance + RoundingSlack);
    });
    EXPECT_EQ(Arcs, Counts.SurroundArcs);
    EXPECT_GT(Arcs, 20);
}

// Points on the hatch rows inside the outline are covered wherever the row is free of keep-outs for a
// track width around them, so the clipping takes away no more than the keep-outs.
TEST_F(HatchedBoardTest, HatchCoversTheGridWhereNothingStandsInTheWay)
{
    // The probe has no width, so its gap is measured from the row's centre line. With a clearance
    // of 10 and a track of 8, hatch may come as near as 14, and Keep, at 19, leaves a margin
    // beyond the cut.
    const double Keep = Shape.Clearance + Shape.TrackWidth + 1 * Mil;
    int Sampled = 0;
    // Rows start at the first grid multiple above the plane's lower edge: Y1 = 105 with a grid of
    // 20 gives (5 + 1) * 20 = 120. Every fifth row is sampled, at 37 mil steps along it.
    for (TLayer Layer : { TopLayer, BottomLayer })
        for (const TPolygon* P = CurrentBoard->PolygonLists[Layer]; P; P = static_cast<const TPolygon*>(P->Next))
            for (TCoord Y = (P->Y1 / P->GridSize + 1) * P->GridSize; Y < P->Y2; Y += 5 * P->GridSize)
                for (TCoord X = P->X1 + 3 * Mil; X < P->X2; X += 37 * Mil) {
                    TTrack Probe;
                    Probe.Layer = Layer;
                    Probe.X1 = Probe.X2 = X;
                    Probe.Y1 = Probe.Y2 = Y;
                    Probe.Width = 0;
                    if (!IsPointInPolygonOutline(X, Y, P) || GapToOtherNets(Probe) < Keep)
                        continue;
                    // Points within a mil of the outline are left out, so the exact spot where a
                    // row ends at the edge does not decide the test.
                    bool Edge = false;
                    for (int I = 1; I <= P->VertexCount; ++I) {
                        const TVertex &A = P->Vertices[static_cast<std::size_t>(I - 1)],
                                      &B = P->Vertices[static_cast<std::size_t>(I)];
                        Edge = Edge || PointSegmentDistance(X, Y, A.X, A.Y, B.X, B.Y) < 1 * Mil;
                    }
                    if (Edge)
                        continue;
                    ++Sampled;
                    // A row piece counts only when stored left to right, with X1 no greater than
                    // X2. The layer needs no check, as the plane pointer already settles it.
                    bool Covered = false;
                    for (const TTrack* T : Tracks)
                        Covered = Covered || (T->Polygon == P && T->Y1 == Y && T->Y2 == Y && T->X1 <= X && X <= T->X2);
                    EXPECT_TRUE(Covered) << X << "," << Y;
                }
    // Guards against passing with hardly a point tested, should the filters above reject nearly
    // all of them.
    EXPECT_GT(Sampled, 500);
}

// Plots two layers to files and has gerbv read them back, taking its exit status, its messages and
// the image it writes as the evidence.
TEST_F(HatchedBoardTest, GerbvReadsTheTopAndBottomPlots)
{
    TArtworkOptions& A = *GetArtworkOptions();
    A.PlotLayers.fill(0);
    A.PlotLayers[1] = A.PlotLayers[16] = 1;
    // gerbv is given only the plot file below, so the aperture definitions have to travel inside
    // it.
    GetGerberOptions()->EmbeddedApertures = 1;
    GetGerberOptions()->CenterOnFilm = 0;
    // SetUp left the aperture table empty, so it is filled from the finished board before
    // plotting.
    CreateApertureListFromBoard();
    const TPhotoplotResult R = RunPhotoplotFiles(Path("HATCHED"));
    ASSERT_TRUE(R.Failed.empty());
    ASSERT_EQ(R.Written.size(), 2u);
    // The skip comes after the checks on the plot run, so those still count on a machine without
    // gerbv.
    if (std::system("command -v gerbv >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "gerbv is not installed";
    for (const char* Suffix : { "GTL", "GBL" }) {
        SCOPED_TRACE(Suffix);
        const std::string Name = Path(std::string("HATCHED.") + Suffix), Log = Name + ".log";
        // Both output streams go to the log, because gerbv's messages are searched below as well
        // as its exit status.
        const std::string Command = "gerbv -x png -D 50 -o '" + Name + ".png' '" + Name + "' >'" + Log + "' 2>&1";
        ASSERT_EQ(std::system(Command.c_str()), 0);
        const std::string Said = ReadFile(Log);
        EXPECT_EQ(Said.find("CRITICAL"), std::string::npos) << Said;
        // Leaving off the first letter matches both "Error" and "error".
        EXPECT_EQ(Said.find("rror"), std::string::npos) << Said;
        EXPECT_TRUE(std::filesystem::exists(Name + ".png"));
    }
}

} // namespace
