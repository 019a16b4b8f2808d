// Area cursors: bucket ranges, layer sequences, the components' part of each walk,
// hidden primitives and the first-that searches.
#include <gtest/gtest.h>

#include "model/area_cursor.h"
#include "model/factory.h"
#include "model/session_settings.h"
#include "tests/model/model_fixture.h"

#include <vector>

namespace {

// Walks primitives through a TAreaCursor and compares the records visited, mostly in order, with
// those a test has made. The fixture opens a board, shows all 42 layers and adds one component,
// Comp; its helpers make records that belong to the board or to Comp, because a walk applies
// different rules to the two. A walk needs its cursor's window or layer range set beforehand.
// Display settings live outside the cursor, so they are reset after each test.
class AreaCursor : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        ASSERT_NE(OpenBoard(), nullptr);
        // A new board hides layers 19 to 26.
        for (int L = 1; L <= 42; ++L)
            SetLayerVisible(L, true);
        Comp = AddComponent(TComponent {});
        ASSERT_NE(Comp, nullptr);
    }

    // Runs even when a failed assertion ends a test early, so changed display settings do not leak
    // into the next walk.
    void TearDown() override
    {
        SkipHiddenPrimitives = false;
        SessionSettings->TrackDisplayMode = dm_Final;
        ModelTest::TearDown();
    }

    // An owned track is made with NewTrack and linked to Comp alone, so a walk reaches it only in
    // the components' part; otherwise AddTrack puts it on the board.
    TTrack* Track(int Layer, TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, bool Owned = false)
    {
        TTrack R;
        R.Layer = static_cast<TLayer>(Layer);
        R.X1 = X1, R.Y1 = Y1, R.X2 = X2, R.Y2 = Y2, R.Width = 1000;
        if (!Owned)
            return AddTrack(R);
        TTrack* T = NewTrack(R);
        InsertComponentTrack(T, Comp);
        return T;
    }

    TPad* Pad(int Layer, bool Owned = false)
    {
        TPad R;
        R.Layer = static_cast<TLayer>(Layer);
        if (!Owned)
            return AddPad(R);
        TPad* P = NewPad(R);
        InsertComponentPad(P, Comp);
        return P;
    }

    // Keeps the visiting order, so comparing the result with a list checks the sequence as well as
    // the membership.
    std::vector<TRecordLinks*> Tracks(TAreaCursor& C)
    {
        std::vector<TRecordLinks*> Seen;
        ForEachTrackInArea([&](TRecordLinks* R) { Seen.push_back(R); }, C);
        return Seen;
    }

    TComponent* Comp = nullptr;
};

using Records = std::vector<TRecordLinks*>;

} // namespace

TEST(AreaCursorBuckets, RangesWidenByOneBucket)
{
    // 10,000,000 falls in bucket 5 and gives 4 to 6. At 0 and 999,990,000 the widening stops at
    // the table's ends, 0 and 511. Swapped ends give the same range, and values outside the board
    // are clamped.
    const struct {
        TCoord A, B;
        int First, Last;
    } Cases[] = { { 0, 0, 0, 1 }, { 999'990'000, 999'990'000, 510, 511 }, { 3'000'000, 5'000'000, 0, 3 },
        { 5'000'000, 3'000'000, 0, 3 }, { 10'000'000, 10'000'000, 4, 6 }, { -5'000'000, 2'000'000'000, 0, 511 } };
    for (const auto& C : Cases) {
        // No case expects -1, so an output left unset fails.
        std::int16_t First = -1, Last = -1;
        CoordRangeToBuckets(First, Last, C.A, C.B);
        EXPECT_EQ(First, C.First) << C.A << ".." << C.B;
        EXPECT_EQ(Last, C.Last) << C.A << ".." << C.B;
    }
}

TEST_F(AreaCursor, TrackWalkVisitsBucketsOverflowKeepOutMultiLayerThenComponents)
{
    TTrack* NearH = Track(1, 0, 10, 50'000, 10);
    TTrack* FarH = Track(1, 0, 900'000'000, 50'000, 900'000'000);
    TTrack* NearV = Track(1, 10, 0, 10, 50'000);
    TTrack* FarV = Track(1, 900'000'000, 0, 900'000'000, 900'000'000);
    // A long diagonal fits no single bucket and is visited whatever the window.
    TTrack* Long = Track(1, 0, 0, 800'000'000, 700'000'000);
    TTrack* KeepOut = Track(28, 0, 0, 100, 100);
    // Visited although it lies far from the window in X and its layer is outside 1..1.
    TTrack* Multi = Track(34, 900'000'000, 0, 900'000'100, 100);
    TTrack* Other = Track(2, 0, 10, 50'000, 10);
    TTrack* Owned1 = Track(1, 900'000'000, 5, 900'000'100, 5, true);
    // A component's track on layer 28 is held to the layer range, unlike the board's own KeepOut
    // track, so the narrow walk leaves it out.
    TTrack* Owned28 = Track(28, 0, 5, 100, 5, true);
    TAreaCursor C;
    SetAreaCursorWindow(C, 0, 0, 100, 100, 1, 1);
    // The window selects buckets only: a vertical track is visited whatever its Y.
    EXPECT_EQ(Tracks(C), (Records { NearH, NearV, Long, KeepOut, Multi, Owned1 }));
    InitAreaCursorMultiLayer(C);
    const Records All = Tracks(C);
    // A repeat could mask a miss in the count alone, so the four records the narrow walk left out
    // are also looked for one by one.
    EXPECT_EQ(All.size(), 10u);
    for (TRecordLinks* R : { FarH, FarV, Other, Owned28 })
        EXPECT_NE(std::find(All.begin(), All.end(), R), All.end());
    // After the end the components' part starts over.
    NextTrackInArea(C);
    EXPECT_NE(C.Track, nullptr);
}

TEST_F(AreaCursor, PadWalkFiltersOnlyComponentPadsByTheRange)
{
    // With range 1..1 the board's pads on layers 28 and 34 come along with layer 1, while the one
    // on layer 5 does not. Comp's pad on layer 34 is left out, because component pads must lie
    // within the range.
    TPad* P1 = Pad(1);
    TPad* P28 = Pad(28);
    TPad* P34 = Pad(34);
    Pad(5);
    TPad* C1 = Pad(1, true);
    Pad(34, true);
    TAreaCursor C;
    InitAreaCursor(C, 1);
    Records Seen;
    ForEachPadInArea([&](TRecordLinks* R) { Seen.push_back(R); }, C);
    EXPECT_EQ(Seen, (Records { P1, P28, P34, C1 }));
}

TEST_F(AreaCursor, HiddenPrimitivesAreSkippedOnlyWhenAsked)
{
    Track(1, 0, 10, 50'000, 10);
    Track(1, 0, 10, 50'000, 10, true);
    TFill F;
    F.Layer = 28;
    TFill* KeepOut = AddFill(F);
    TAreaCursor C;
    InitAreaCursorMultiLayer(C);
    // The display mode alone removes nothing: both tracks are still visited until
    // SkipHiddenPrimitives is set as well.
    SessionSettings->TrackDisplayMode = dm_Hidden;
    EXPECT_EQ(Tracks(C).size(), 2u);
    SkipHiddenPrimitives = true;
    EXPECT_TRUE(Tracks(C).empty());
    // Here the layer's visibility hides the fill, not a display mode. The cursor is on layer 5, so
    // the fill on 28 is reached only as a keep-out.
    SetLayerVisible(28, false);
    InitAreaCursor(C, 5);
    FirstFillInArea(C);
    EXPECT_EQ(C.Fill, nullptr);
    SkipHiddenPrimitives = false;
    FirstFillInArea(C);
    EXPECT_EQ(C.Fill, KeepOut);
}

TEST_F(AreaCursor, ViaWalkUsesXBucketsOnly)
{
    TVia R;
    // Y is far outside the 0..10 window, yet this via is visited because its X falls in the first
    // bucket.
    R.X = 1'000'000, R.Y = 900'000'000, R.LayerPair = 4;
    TVia* V = AddVia(R);
    // Both vias made from here on lie outside the X buckets; only the component's one is visited,
    // as that part has no bucket test.
    R.X = 500'000'000;
    AddVia(R);
    TVia* Owned = NewVia(R);
    InsertComponentVia(Owned, Comp);
    TAreaCursor C;
    SetAreaCursorWindow(C, 0, 0, 10, 10, 3, 3);
    Records Seen;
    ForEachViaInArea([&](TRecordLinks* X) { Seen.push_back(X); }, C);
    EXPECT_EQ(Seen, (Records { V, Owned }));
}

TEST_F(AreaCursor, StringWalkTakesShownComponentTexts)
{
    TStringPrim S;
    S.Layer = 17;
    // Made with NewString, these two are in no board list and are reached only through Comp's
    // fields, each when its shown flag is set.
    TStringPrim* Designator = NewString(S);
    TStringPrim* Comment = NewString(S);
    Comp->DesignatorString = Designator;
    Comp->CommentString = Comment;
    Comp->CommentShown = 1;
    TStringPrim* Board = AddString(S);
    TStringPrim* Owned = NewString(S);
    InsertComponentString(Owned, Comp);
    TAreaCursor C;
    InitAreaCursor(C, 1);
    Records Seen;
    for (FirstStringInArea(C); C.Str; NextStringInArea(C))
        Seen.push_back(C.Str);
    // Layer 17 is outside 1..1, yet component texts are taken without a layer test.
    EXPECT_EQ(Seen, (Records { Comment, Owned }));
    // With layer 17 in range the board's string comes first, then the designator ahead of the
    // comment.
    Comp->DesignatorShown = 1;
    InitAreaCursor(C, 17);
    Seen.clear();
    for (FirstStringInArea(C); C.Str; NextStringInArea(C))
        Seen.push_back(C.Str);
    EXPECT_EQ(Seen, (Records { Board, Designator, Comment, Owned }));
    // A range from layer 0 walks no board list and goes straight to the components' texts.
    SetAreaCursorWindow(C, 0, 0, 1000, 1000, 0, 34);
    Seen.clear();
    for (FirstStringInArea(C); C.Str; NextStringInArea(C))
        Seen.push_back(C.Str);
    EXPECT_EQ(Seen, (Records { Designator, Comment, Owned }));
}

TEST_F(AreaCursor, FirstThatSearches)
{
    Track(1, 0, 10, 50'000, 10);
    TComponent* Second = AddComponent(TComponent {});
    TAreaCursor C;
    // With a single track, one call shows that a pending abort does not keep the callback from the
    // first record. Nothing matches, so the cursor ends on null.
    AbortRequested = true;
    int Calls = 0;
    FindTrackOnLayer(
        C,
        [&](TRecordLinks*) {
            ++Calls;
            return false;
        },
        1);
    EXPECT_EQ(C.Track, nullptr);
    EXPECT_EQ(Calls, 1);
    // The next search has to go on past Second to reach Comp, so the abort is cleared first.
    AbortRequested = false;
    // Components are newest first: Second, then the fixture's component.
    FindComponent(C, [&](TRecordLinks* R) { return R == Comp; });
    EXPECT_EQ(C.Component, Comp);
    FindComponent(C, [&](TRecordLinks* R) { return R == Second; });
    EXPECT_EQ(C.Component, Second);
}
