// Post-load scaling: every coordinate and size, but not the view, the settings or the angles.
#include "files/board_scaling.h"
#include "model/containers.h"
#include "model/factory.h"
#include "tests/files/files_fixture.h"

// Each test puts objects on a newly opened board, calls ScaleBoard with a factor of 10 and reads
// the stored objects back. The first expects positions, widths, pad and hole sizes and the arc
// radius to be multiplied, while the arc angle and the view's origin and snap grid stay as they
// were. The second raises AbortRequested beforehand and expects the track to be unchanged.
TEST_F(FilesTest, ScalingMultipliesSizesAndPositionsOnly)
{
    OpenBoard();
    TTrack T;
    CopyTrackDefaults(&T);
    T.Layer = 1;
    T.X2 = 100;
    T.Width = 12'345;
    InsertTrack(new TTrack(T));
    TPad P;
    CopyPadDefaults(&P);
    P.Layer = 1;
    P.X = 100;
    P.Y = 200;
    P.TopXSize = 60;
    P.HoleSize = 28;
    InsertPad(new TPad(P));
    // The second pad reuses P, so only these three values differ. A size of 0 stays 0, but X 7
    // must still become 70.
    P.TopShape = ShapeVirtual;
    P.TopXSize = 0;
    P.X = 7;
    InsertPad(new TPad(P));
    TArc A;
    CopyArcDefaults(&A);
    A.Layer = 1;
    A.Radius = 5;
    A.StartAngle = 30;
    A.EndAngle = 60;
    InsertArc(new TArc(A));
    CurrentBoard->View.OriginX = 3;
    CurrentBoard->View.SnapGrid = 25.0;

    ScaleBoard(10.0);

    ForEachTrack([](TTrack* R) {
        EXPECT_EQ(R->Width, 123'450);
        EXPECT_EQ(R->X2, 1000);
    });
    int Pads = 0;
    ForEachPad([&](TPad* R) {
        ++Pads;
        if (R->TopShape == ShapeVirtual) {
            EXPECT_EQ(R->X, 70);
            EXPECT_EQ(R->TopXSize, 0);
        } else {
            EXPECT_EQ(R->X, 1000);
            EXPECT_EQ(R->Y, 2000);
            EXPECT_EQ(R->TopXSize, 600);
            EXPECT_EQ(R->HoleSize, 280);
        }
    });
    // The count proves that the callback ran for both pads, since expectations inside it cannot
    // fail on an empty list.
    EXPECT_EQ(Pads, 2);
    ForEachArc([](TArc* R) {
        EXPECT_EQ(R->Radius, 50);
        EXPECT_EQ(R->StartAngle, 30.0);
    });
    EXPECT_EQ(CurrentBoard->View.OriginX, 3);
    EXPECT_EQ(CurrentBoard->View.SnapGrid, 25.0);
}

TEST_F(FilesTest, NothingIsScaledAfterAnAbort)
{
    OpenBoard();
    TTrack T;
    CopyTrackDefaults(&T);
    T.Layer = 1;
    T.X2 = 100;
    InsertTrack(new TTrack(T));
    AbortRequested = true;
    ScaleBoard(10.0);
    AbortRequested = false;
    ForEachTrack([](TTrack* R) { EXPECT_EQ(R->X2, 100); });
}
