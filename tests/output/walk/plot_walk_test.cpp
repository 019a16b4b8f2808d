// The output walk driven by a recording job: which primitive goes on which plot, the output transform,
// travel order, and the board put back exactly, also after an abort.
#include <gtest/gtest.h>

#include "model/board.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/settings_records.h"
#include "output/walk/plot_walk.h"
#include "output/walk/travel_order.h"
#include "services/services.h"
#include "tests/support/board_generator.h"
#include "tests/support/fake_services.h"
#include "tests/support/model_session.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace {

constexpr TCoord Mil = 10'000;

// The recording job: every primitive handed on, by plot code (or composite layer).
std::map<const void*, std::map<int, int>> Handed;
// Keeps the sequence of the calls, repeats included, which the counts in Handed cannot show.
std::vector<const void*> Order;

// Composite layers are moved up by 100 so they cannot be mistaken for plot codes: composite layer
// 4 is recorded as 104, final plot 4 as 4.
int Key()
{
    return CompositeMode ? 100 + CompositeLayer : CurrentPlotCode;
}
// One instance per primitive type serves as that type's callback. Records are told apart by
// address, so the pointers the tests keep can be looked up directly.
template <class T>
void Record(T* P)
{
    ++Handed[P][Key()];
    Order.push_back(P);
}

// Also empties both logs, so a test can call it again between walks to record each plot on its
// own.
void InstallRecorder()
{
    Handed.clear();
    Order.clear();
    InstallPlotCallbacks(Record<TArc>, Record<TFill>, Record<TPad>, Record<TStringPrim>, Record<TTrack>, Record<TVia>);
}

// Looking up a record that was never handed on adds an empty entry to Handed and gives an empty
// set, which is what the cases expecting no plot compare with.
std::set<int> Codes(const void* P)
{
    std::set<int> S;
    for (const auto& [Code, N] : Handed[P])
        S.insert(Code);
    return S;
}

// Both ends are included: Range(23, 26) holds four codes. With From above To the set is empty.
std::set<int> Range(int From, int To)
{
    std::set<int> S;
    for (int C = From; C <= To; ++C)
        S.insert(C);
    return S;
}

std::set<int> Join(std::initializer_list<std::set<int>> Parts)
{
    std::set<int> S;
    for (const auto& P : Parts)
        S.insert(P.begin(), P.end());
    return S;
}

// Every container's records in order, and the coordinates they hold.
std::vector<std::intptr_t> Snapshot()
{
    // Vias, tracks and pads add a coordinate after their address, so two equal snapshots mean the
    // same records in the same list order, and with the same sampled coordinates. Primitives in a
    // component's own lists are not followed; only the component record is.
    std::vector<std::intptr_t> S;
    const auto Add = [&](const void* P) { S.push_back(reinterpret_cast<std::intptr_t>(P)); };
    for (int B = 0; B < TrackBucketCount; ++B)
        for (TVia* V = GetBoardViaList(B); V; V = static_cast<TVia*>(V->Next))
            Add(V), S.push_back(V->X);
    for (TComponent* C = GetBoardComponentList(); C; C = static_cast<TComponent*>(C->Next))
        Add(C);
    for (int L = FirstLayer; L <= LastLayer; ++L) {
        ForEachTrackOnLayer([&](TTrack* T) { Add(T), S.push_back(T->X1 + T->Y2); }, L);
        for (TPad* P = GetBoardPadList(L); P; P = static_cast<TPad*>(P->Next))
            Add(P), S.push_back(P->X);
        for (TFill* F = GetBoardFillList(L); F; F = static_cast<TFill*>(F->Next))
            Add(F);
        for (TArc* A = GetBoardArcList(L); A; A = static_cast<TArc*>(A->Next))
            Add(A);
        for (TStringPrim* Str = GetBoardStringList(L); Str; Str = static_cast<TStringPrim*>(Str->Next))
            Add(Str);
    }
    return S;
}

class PlotWalkTest : public ModelSession {
protected:
    // Unconnected pads are included by default, so pads and vias are expected on their mid layers
    // even where nothing touches them. Tests of the narrowing switch this off themselves.
    void SetUp() override
    {
        ModelSession::SetUp();
        Board = OpenBoard();
        ASSERT_NE(Board, nullptr);
        GetArtworkOptions()->IncludeUnconnectedPads = 1;
        InstallRecorder();
    }
    // Some tests end with the lists still prepared, and a failed ASSERT can do so too, so the
    // records go back to the board before the session is torn down. Mirror and offset are globals
    // and would carry over into the next test.
    void TearDown() override
    {
        if (AreOutputListsPrepared())
            RestoreOutputLists();
        InstallPlotCallbacks(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        PlotMirrorActive = false;
        SetPlotOffset(0, 0);
        ModelSession::TearDown();
    }
    TPad* Pad(int Layer, TCoord X, TCoord Hole)
    {
        TPad P;
        P.Layer = static_cast<TLayer>(Layer);
        P.X = X, P.Y = 100 * Mil;
        P.TopXSize = P.TopYSize = P.MidXSize = P.MidYSize = P.BottomXSize = P.BottomYSize = 60 * Mil;
        P.HoleSize = Hole;
        return AddPad(P);
    }
    TVia* Via(int Pair, TCoord X)
    {
        TVia V;
        V.Layer = MultiLayer;
        V.LayerPair = static_cast<TLayerPairCode>(Pair);
        V.X = X, V.Y = 300 * Mil;
        V.Diameter = 50 * Mil, V.HoleSize = 28 * Mil;
        return AddVia(V);
    }
    TTrack* Track(int Layer, TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
    {
        TTrack T;
        T.Layer = static_cast<TLayer>(Layer);
        T.X1 = X1, T.Y1 = Y1, T.X2 = X2, T.Y2 = Y2;
        T.Width = 10 * Mil;
        return AddTrack(T);
    }
    // Needs PrepareOutputLists first, as the walks take their records from the output lists and
    // not from the board's containers.
    void WalkAllPlots()
    {
        for (int Code = FirstPlotCode; Code <= LastPlotCode; ++Code)
            WalkFinalPlot(static_cast<TPlotCode>(Code));
    }
    TBoard* Board = nullptr;
};

TEST_F(PlotWalkTest, EachPrimitiveGoesOnThePlotsItsLayerAndKindBelongTo)
{
    TPad* Multi = Pad(MultiLayer, 100 * Mil, 30 * Mil);
    TPad* TopHole = Pad(TopLayer, 200 * Mil, 30 * Mil);
    TPad* TopSmd = Pad(TopLayer, 300 * Mil, 0);
    TPad* BottomSmd = Pad(BottomLayer, 400 * Mil, 0);
    TVia* Through = Via(0, 100 * Mil);
    TVia* Blind3 = Via(3, 200 * Mil);
    TTrack* FreeTop = Track(TopLayer, 0, 0, 100 * Mil, 0);
    TTrack* Overlay = Track(TopOverlayLayer, 0, 10 * Mil, 100 * Mil, 10 * Mil);
    TComponent* C = AddComponent(TComponent {});
    ASSERT_NE(C, nullptr);
    TTrack Owned;
    Owned.Layer = TopLayer;
    Owned.X2 = 50 * Mil;
    Owned.Component = C;
    TTrack* OwnedTop = AddTrackToList(Owned, C->TrackList);
    // The factory makes no zero-length track; a record from an old file may still hold one.
    TTrack Zero = Owned;
    // Zero was copied from Owned, whose X1, Y1 and Y2 were left alone, so clearing X2 brings both
    // ends together. It is a local variable hooked in by hand at the head of the component's list,
    // and must be unhooked before the test returns.
    Zero.X2 = 0;
    Zero.Next = C->TrackList;
    C->TrackList = &Zero;
    TTrack* OwnedZero = &Zero;

    PrepareOutputLists(true, false);
    WalkAllPlots();

    const std::set<int> Copper = Range(1, 16), Planes = Range(23, 26);
    // The two top pads differ only in their hole, so plots 27 and 41 come from the hole. For a
    // blind via the codes follow the pair: pair 3 gives copper layers 5 and 6, then 27 + 3 = 30
    // and 41 + 3 = 44, while a through via, pair 0, gives 27 and 41.
    const struct {
        const char* Name;
        const void* P;
        std::set<int> Plots;
    } Cases[] = {
        { "multi-layer pad with hole", Multi, Join({ Copper, Planes, { 21, 22, 50, 51, 27, 41 } }) },
        { "top pad with hole", TopHole, { 1, 19, 21, 50, 27, 41 } },
        { "top SMD pad", TopSmd, { 1, 19, 21, 50 } },
        { "bottom SMD pad", BottomSmd, { 16, 20, 22, 51 } },
        { "through via", Through, Join({ Copper, Planes, { 21, 22, 27, 41 } }) },
        { "blind via of pair 3", Blind3, { 5, 6, 30, 44 } },
        { "free top track", FreeTop, { 1 } },
        { "top overlay track", Overlay, { 17 } },
        { "component top track", OwnedTop, { 1, 50 } },
        { "zero-length track", OwnedZero, {} },
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(Codes(Case.P), Case.Plots) << Case.Name;
        // The set of codes cannot show a primitive handed on twice to the same plot, so the counts
        // are checked as well.
        for (const auto& [Code, N] : Handed[Case.P])
            EXPECT_EQ(N, 1) << Case.Name << " twice on plot " << Code;
    }
    // The lists are restored first, and only then is Zero taken off the head of the component's
    // list. Otherwise the component would keep a pointer to a local variable that is about to go
    // away.
    RestoreOutputLists();
    C->TrackList = static_cast<TTrack*>(Zero.Next);
}

TEST_F(PlotWalkTest, MechanicalLayerAddedToAllPlotsGoesOnEachOnce)
{
    GetArtworkOptions()->IncludeMech2 = 1;
    TFill F;
    F.Layer = FirstMechLayer + 1;
    F.X2 = F.Y2 = 10 * Mil;
    TFill* Mech2 = AddFill(F);
    PrepareOutputLists(true, false);
    WalkAllPlots();
    // Every plot is expected, the copper, plane and drill ones too, although the fill lies on a
    // single mechanical layer.
    EXPECT_EQ(Codes(Mech2), Range(1, 51));
    for (const auto& [Code, N] : Handed[Mech2])
        EXPECT_EQ(N, 1) << "plot " << Code;
}

TEST_F(PlotWalkTest, UnconnectedPadsLeaveTheMidLayersWhereNothingTouchesThem)
{
    GetArtworkOptions()->IncludeUnconnectedPads = 0;
    TPad* Multi = Pad(MultiLayer, 100 * Mil, 30 * Mil);
    TVia* Through = Via(0, 500 * Mil);
    // A track on mid layer 3 (layer 4) runs into the pad; text on mid layer 7 (layer 8) overlaps the via.
    Track(4, 100 * Mil, 100 * Mil, 200 * Mil, 100 * Mil);
    TStringPrim S;
    S.Layer = 8;
    S.X = 500 * Mil, S.Y = 300 * Mil;
    // The text box spans 490 to 520 mil in X and 290 to 320 mil in Y. The via's 25 mil radius
    // around (500, 300) reaches into it, so text counts as a touch just as copper tracks do.
    S.X1 = 490 * Mil, S.Y1 = 290 * Mil, S.X2 = 520 * Mil, S.Y2 = 320 * Mil;
    S.Height = 20 * Mil, S.LineWidth = 5 * Mil, S.Text = "X";
    AddString(S);
    PrepareOutputLists(true, false);
    WalkAllPlots();
    // Bit numbers are one below the layer: layers 1, 4 and 16 are left. Top and bottom stay
    // although nothing touches the pad there.
    EXPECT_EQ(Multi->LayerMask, (1u << 0) | (1u << 3) | (1u << 15));
    EXPECT_EQ(Through->LayerMask, (1u << 0) | (1u << 7) | (1u << 15));
    // Only the untouched mid layers drop out. The plane, mask, drill and other plots are the same
    // as for a pad with its full mask.
    std::set<int> PadPlots = Join({ { 1, 4, 16 }, Range(23, 26), { 21, 22, 27, 41, 50, 51 } });
    EXPECT_EQ(Codes(Multi), PadPlots);
    EXPECT_EQ(Codes(Through), Join({ { 1, 8, 16 }, Range(23, 26), { 21, 22, 27, 41 } }));
}

TEST_F(PlotWalkTest, CollectingAllPlotsAtOnceGivesEachPlotWhatItsWalkHandsOn)
{
    TBoardShape Shape;
    Shape.Components = 12;
    GenerateBoard(7, Shape);
    // Component records on every kind of layer the plots tell apart, and via pairs the walk refuses.
    TComponent* C = GetBoardComponentList();
    ASSERT_NE(C, nullptr);
    // The extra tracks and pads go into the first component's own lists, so the comparison covers
    // owned primitives on these layers as well as whatever the generated board holds.
    for (const int L : std::initializer_list<int> { 2, 8, TopPasteLayer, BottomSolderLayer, FirstPlaneLayer,
             DrillGuideLayer, KeepOutLayer, FirstMechLayer + 1, DrillDrawingLayer, MultiLayer }) {
        TTrack T;
        T.Layer = static_cast<TLayer>(L);
        T.X2 = 50 * Mil;
        T.Width = 10 * Mil;
        T.Component = C;
        AddTrackToList(T, C->TrackList);
        TPad P;
        P.Layer = static_cast<TLayer>(L);
        P.TopXSize = P.TopYSize = P.MidXSize = P.MidYSize = P.BottomXSize = P.BottomYSize = 60 * Mil;
        // Odd layer numbers get a hole and even ones none, so layers 2 and 8 carry pads without a
        // hole.
        P.HoleSize = L % 2 ? 30 * Mil : 0;
        P.Component = C;
        AddPadToList(P, C->PadList);
    }
    const struct {
        bool Unconnected;
        bool Mech2;
        bool Sorted;
    } Options[] = { { true, false, false }, { false, true, false }, { false, false, true } };
    for (const auto& O : Options) {
        GetArtworkOptions()->IncludeUnconnectedPads = O.Unconnected ? 1 : 0;
        GetArtworkOptions()->IncludeMech2 = O.Mech2 ? 1 : 0;
        PrepareOutputLists(true, O.Sorted);
        std::array<bool, LastPlotCode + 1> Wanted {};
        // Leaves out codes 3, 10, 17 and so on in steps of seven. Entry 0 stays false from the
        // initialiser.
        for (int Code = FirstPlotCode; Code <= LastPlotCode; ++Code)
            Wanted[static_cast<std::size_t>(Code)] = Code % 7 != 3;
        TPlotItemLists Lists;
        CollectFinalPlots(Wanted, Lists);
        for (int Code = FirstPlotCode; Code <= LastPlotCode; ++Code) {
            // Starts a fresh log for each plot. For a code that is not wanted no walk follows, so
            // Order stays empty and the collected list must be empty too.
            InstallRecorder();
            if (Wanted[static_cast<std::size_t>(Code)])
                WalkFinalPlot(static_cast<TPlotCode>(Code));
            std::vector<const void*> Collected;
            for (const TPlotItem& Item : Lists[static_cast<std::size_t>(Code)])
                Collected.push_back(Item.Record);
            // Compares sequences and not sets: collecting must keep the order in which the single
            // walk hands the records on.
            EXPECT_EQ(Collected, Order) << "plot " << Code << ", unconnected " << O.Unconnected << ", mech " << O.Mech2
                                        << ", sorted " << O.Sorted;
        }
        RestoreOutputLists();
    }
}

TEST_F(PlotWalkTest, OffsetIsWholeMilsAndMirrorIsAboutTheExtentsCentre)
{
    // Offsets round to the nearest whole mil, and an exact half goes to the even one: 1.5 mil
    // becomes 2 and 2.5 mil also becomes 2. Negative values round alike, -1.6 mil to -2.
    const struct {
        TCoord DX;
        TCoord Expected;
    } Offsets[] = { { 16'000, 20'000 }, { 14'000, 10'000 }, { 15'000, 20'000 }, { 25'000, 20'000 },
        { -16'000, -20'000 }, { 0, 0 } };
    for (const auto& O : Offsets) {
        SetPlotOffset(O.DX, O.DX);
        EXPECT_EQ(PlotOffsetX, O.Expected) << O.DX;
        EXPECT_EQ(PlotOffsetY, O.Expected) << O.DX;
    }
    Board->ExtentX1 = 1'000'000;
    Board->ExtentX2 = 3'000'000;
    // The extents are centred on 2'000'000, so a mirrored X is 4'000'000 - X: 1'200'000 maps to
    // 2'800'000. The offset is added after mirroring and gives 2'820'000; added before, it would
    // give 2'780'000.
    const struct {
        bool Mirror;
        TCoord Offset;
        TCoord X;
        TCoord Expected;
    } Maps[] = { { true, 0, 1'200'000, 2'800'000 }, { true, 20'000, 1'200'000, 2'820'000 },
        { false, 20'000, 1'200'000, 1'220'000 }, { true, 0, 2'000'000, 2'000'000 } };
    for (const auto& M : Maps) {
        PlotMirrorActive = M.Mirror;
        SetPlotOffset(M.Offset, M.Offset);
        EXPECT_EQ(PlotX(M.X), M.Expected);
        EXPECT_EQ(PlotY(M.X), M.X + M.Offset) << "Y is never mirrored";
    }
    GetArtworkOptions()->FlipLayers[16] = 1;
    EXPECT_TRUE(IsPlotMirrored(16));
    EXPECT_FALSE(IsPlotMirrored(1));
    // Code 52 is one past the highest plot that the mechanical-layer test expects, and must simply
    // answer false.
    EXPECT_FALSE(IsPlotMirrored(52));
}

TEST_F(PlotWalkTest, PreparedBoardIsEmptyAndBusyAndComesBackInItsOrder)
{
    for (int I = 0; I < 5; ++I) {
        Pad(MultiLayer, (100 + 50 * I) * Mil, 30 * Mil);
        Via(I % 2 ? 2 : 0, (100 + 50 * I) * Mil);
        Track(1 + I, 0, I * Mil, 200 * Mil, I * Mil);
        Track(TopOverlayLayer, 0, I * Mil, 200 * Mil, (I + 50) * Mil);
    }
    AddComponent(TComponent {});
    AddComponent(TComponent {});
    const auto Before = Snapshot();
    for (const bool Sorted : { false, true }) {
        PrepareOutputLists(true, Sorted);
        EXPECT_TRUE(IsBoardBusy());
        // While prepared, the board's containers hold none of the records, so code that walks the
        // board sees nothing until RestoreOutputLists.
        EXPECT_TRUE(Snapshot().empty()) << "sorted " << Sorted;
        RestoreOutputLists();
        EXPECT_FALSE(IsBoardBusy());
        // Without sorting the lists must come back in exactly their old order. Sorting for travel
        // may reorder them, so there only the number of entries is compared.
        if (!Sorted)
            EXPECT_EQ(Snapshot(), Before);
        else
            EXPECT_EQ(Snapshot().size(), Before.size());
    }
}

TEST_F(PlotWalkTest, TracksAndViasOfManyListsAreHandedOnInTheOutputListsOrderAndComeBackInTheirs)
{
    // Horizontal, vertical, slanted and long tracks, and vias, over far more bucket lists than the walks
    // follow at once.
    for (int I = 0; I < 120; ++I) {
        // The multipliers scatter the start points over a field of 20'000 by 20'000 mil without
        // random numbers: I = 51 gives X = 20'247 % 20'000 = 247 mil.
        const TCoord X = (I * 397 % 20'000) * Mil, Y = (I * 211 % 20'000) * Mil;
        const int Form = I % 4;
        // Form 0 is horizontal, 1 vertical, 2 slanted by 40 mil each way. Form 3 runs 900 mil
        // across on layer 2, the others lie on layer 1.
        Track(Form == 3 ? 2 : 1, X, Y, Form == 1 ? X : X + (Form == 3 ? 900 : 40) * Mil, Form == 0 ? Y : Y + 40 * Mil);
        if (I % 2)
            Via(0, X);
    }
    GetArtworkOptions()->PlotLayers[1] = GetArtworkOptions()->PlotLayers[2] = 1;
    const auto Before = Snapshot();
    std::vector<const void*> Vias;
    // Inserting at the front reverses the board's order, because the output lists are expected to
    // run opposite to the bucket lists. The tracks below are reversed with rbegin for the same
    // reason.
    ForEachVia([&](TVia* V) { Vias.insert(Vias.begin(), V); });
    std::vector<const void*> Expected, ExpectedTracks;
    // Each copper plot hands on its layer's tracks first and then the vias. These are all through
    // vias, so the same via sequence is expected on both layers.
    for (int L : { 1, 2 }) {
        std::vector<const void*> Layer;
        ForEachTrackOnLayer([&](TTrack* T) { Layer.push_back(T); }, L);
        ExpectedTracks.insert(ExpectedTracks.end(), Layer.rbegin(), Layer.rend());
        Expected.insert(Expected.end(), Layer.rbegin(), Layer.rend());
        Expected.insert(Expected.end(), Vias.begin(), Vias.end());
    }
    PrepareOutputLists(true, false);
    std::vector<const void*> Linked, LinkedVias;
    for (int L : { 1, 2 })
        for (TTrack* T = OutputTracks[static_cast<std::size_t>(L)]; T; T = static_cast<TTrack*>(T->Next))
            Linked.push_back(T);
    for (TVia* V = OutputVias; V; V = static_cast<TVia*>(V->Next))
        LinkedVias.push_back(V);
    EXPECT_EQ(Linked, ExpectedTracks);
    EXPECT_EQ(LinkedVias, Vias);
    Order.clear();
    WalkFinalPlot(1);
    WalkFinalPlot(2);
    EXPECT_EQ(Order, Expected);
    RestoreOutputLists();
    EXPECT_EQ(Snapshot(), Before);
}

TEST_F(PlotWalkTest, AbortAtAnyStepOfPreparingLeavesTheBoardAsItWas)
{
    for (int I = 0; I < 4; ++I) {
        Pad(I % 2 ? TopLayer : MultiLayer, (100 + 50 * I) * Mil, 30 * Mil);
        Via(0, (100 + 70 * I) * Mil);
        Track(3, 0, I * Mil, 200 * Mil, I * Mil);
    }
    AddComponent(TComponent {});
    GetArtworkOptions()->PlotLayers[1] = GetArtworkOptions()->PlotLayers[3] = 1;
    GetArtworkOptions()->IncludeUnconnectedPads = 0;
    // Sorted travel order can change the sequence of the records, so both snapshots are sorted and
    // compared as plain collections: nothing may be lost, doubled or moved.
    auto Before = Snapshot();
    std::sort(Before.begin(), Before.end());
    for (int Step = 1; Step <= 24; ++Step) {
        // Made anew in each round, so the step count starts again and one round's abort does not
        // reach into the next.
        FakeServices Fake;
        Fake.AbortAtStep(Step);
        PrepareOutputLists(true, true);
        // The walk runs even when preparing was cut short, so it has to cope with whatever the
        // lists hold at that point.
        WalkFinalPlot(3);
        const bool Aborted = RestoreOutputLists();
        // Only the abort at the first step is sure to be reached. A later step number may lie
        // beyond the steps this small board takes, so its return value is not checked.
        if (Step == 1) {
            EXPECT_TRUE(Aborted) << "the job learns of the abort";
        }
        // The flag has to be down after restoring, or the next job would start out aborted.
        EXPECT_FALSE(AbortRequested);
        auto After = Snapshot();
        std::sort(After.begin(), After.end());
        EXPECT_EQ(After, Before) << "abort at step " << Step;
    }
}

TEST_F(PlotWalkTest, TravelOrderFollowsTheNearestNeighbour)
{
    TTrack* First = Track(3, 0, 0, 1000, 0);
    TTrack* Far = Track(3, 1100, 0, 5000, 0);
    TPad* P10 = Pad(TopLayer, 0, 0);
    P10->Y = 10;
    TPad* P5 = Pad(TopLayer, 0, 0);
    P5->Y = 5;
    TPad* P20 = Pad(TopLayer, 0, 0);
    P20->Y = 20;
    // Y was changed directly in the records after they were added, so each pad is put in again to
    // bring the container in line with its new position. ReindexVias does the same for the vias
    // below.
    ReinsertPad(P10), ReinsertPad(P5), ReinsertPad(P20);
    // Two vias in the cell of the origin, and a nearer one in the next cell is not looked at.
    TVia* V10 = Via(0, 10);
    V10->Y = 0;
    TVia* V20 = Via(0, 20);
    V20->Y = 0;
    ReindexVias();

    TTrack* Tracks = SortTracksForPlot(3);
    ASSERT_EQ(Tracks, First);
    EXPECT_EQ(Tracks->Next, Far);
    EXPECT_EQ(Far->Prev, First);
    EXPECT_EQ(Far->Next, nullptr);
    EXPECT_EQ(SortTracksForPlot(5), nullptr) << "a layer without tracks";

    TPad* Pads = SortPadsForPlot(TopLayer);
    ASSERT_NE(Pads, nullptr);
    std::vector<TPad*> Handed;
    for (TPad* P = Pads; P; P = static_cast<TPad*>(P->Next))
        Handed.push_back(P);
    // The picks go outward from the origin, Y 5, 10, 20, and each is put at the front of the
    // chain, so the chain reads 20, 10, 5.
    EXPECT_EQ(Handed, (std::vector<TPad*> { P20, P10, P5 })) << "walked from the last picked";

    TVia* Vias = SortViasForPlot();
    ASSERT_EQ(Vias, V10);
    EXPECT_EQ(Vias->Next, V20);
    // The sorted chains are put back on the board by hand here. Next is read before the insert,
    // since inserting links the record into another list.
    for (TTrack* T = Tracks; T;) {
        TTrack* Next = static_cast<TTrack*>(T->Next);
        InsertTrack(T);
        T = Next;
    }
    for (TPad* P = Pads; P;) {
        TPad* Next = static_cast<TPad*>(P->Next);
        InsertPad(P);
        P = Next;
    }
    for (TVia* V = Vias; V;) {
        TVia* Next = static_cast<TVia*>(V->Next);
        InsertVia(V);
        V = Next;
    }
}

TEST_F(PlotWalkTest, CompositeWalksTakeEnabledLayersAndViaPairs)
{
    TPad* Multi = Pad(MultiLayer, 100 * Mil, 30 * Mil);
    TVia* Through = Via(0, 100 * Mil);
    TVia* Blind2 = Via(2, 200 * Mil);
    TTrack* Mid = Track(4, 0, 0, 100 * Mil, 0);
    TTrack* Off = Track(5, 0, 0, 100 * Mil, 0);
    std::array<bool, LastLayer + 1> Enables {};
    // Only layer 4 and the multi-layer are on. All layers are walked below, so the track on layer
    // 5 shows that the walk itself skips a disabled layer.
    Enables[4] = Enables[MultiLayer] = true;
    SetCompositeLayerEnables(Enables);
    PrepareOutputLists(false, false);
    for (int L = FirstLayer; L <= LastLayer; ++L)
        WalkCompositeLayer(static_cast<TLayer>(L));
    WalkCompositeVias();
    EXPECT_EQ(Codes(Multi), (std::set<int> { 100 + MultiLayer }));
    EXPECT_EQ(Codes(Mid), (std::set<int> { 104 }));
    EXPECT_EQ(Codes(Off), (std::set<int> {}));
    EXPECT_EQ(Codes(Through), (std::set<int> { 100 + MultiLayer }));
    // Pair 2 joins layers 3 and 4, and its pass is recorded under the first of them, 100 + 3. It
    // appears although layer 3 itself is not enabled.
    EXPECT_EQ(Codes(Blind2), (std::set<int> { 103, 100 + MultiLayer })) << "its pair's pass and the multi-layer";
    EXPECT_EQ(CurrentPlotLayer(), MultiLayer);
    // The composite mode ends with the run: the next job's plot code names its layer again.
    RestoreOutputLists();
    CurrentPlotCode = 4;
    EXPECT_EQ(CurrentPlotLayer(), 4);
}

} // namespace
