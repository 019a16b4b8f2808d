// Gathering many lists at once: the same records in the same order as the walks, with each list's end.
#include "model/record_gather.h"

#include "model/containers.h"
#include "tests/model/model_fixture.h"

#include <random>
#include <vector>

namespace {

using RecordGather = ModelTest;

TEST_F(RecordGather, ListsOfEveryLengthComeBackWholeInOrderWithTheirEnds)
{
    // More lists than are followed at once, empty ones among them, one far longer than the rest.
    std::mt19937 Random(7);
    std::vector<std::vector<TRecordLinks>> Lists(70);
    // Every list gets its final size before a link is taken. A later resize would move the records
    // and leave the Next pointers and heads aimed at freed memory.
    for (std::size_t L = 0; L < Lists.size(); ++L)
        Lists[L].resize(L == 3 ? 500 : Random() % 4 == 0 ? 0 : Random() % 30);
    std::vector<TRecordLinks*> Heads, Expected;
    std::vector<std::uint32_t> ExpectedEnds;
    for (std::vector<TRecordLinks>& List : Lists) {
        // Written as I + 1 < size so that an empty list does not wrap the unsigned count.
        for (std::size_t I = 0; I + 1 < List.size(); ++I)
            List[I].Next = &List[I + 1];
        // An empty list goes in as a null head, so heads and ends still pair up by index.
        Heads.push_back(List.empty() ? nullptr : &List[0]);
        for (TRecordLinks& R : List)
            Expected.push_back(&R);
        // The ends are indexes into the whole of Out, so 1 is added for Before, which takes slot
        // 0. If the first list has 4 records its end is 5, and an empty list after it ends at 5
        // too.
        ExpectedEnds.push_back(static_cast<std::uint32_t>(Expected.size() + 1));
    }
    TRecordLinks Before;
    std::vector<TRecordLinks*> Out { &Before }; // appended after what is there
    std::vector<std::uint32_t> Ends;
    GatherListRecords(Heads, Out, &Ends);
    Expected.insert(Expected.begin(), &Before);
    EXPECT_EQ(Out, Expected);
    EXPECT_EQ(Ends, ExpectedEnds);
}

TEST_F(RecordGather, BoardRecordsComeInTheWalksOrder)
{
    ASSERT_NE(OpenBoard(), nullptr);
    // Horizontal, vertical, diagonal and overflow tracks on signal and other layers, spread over buckets.
    std::mt19937 Random(11);
    for (int N = 0; N < 400; ++N) {
        TTrack T;
        const TCoord X = static_cast<TCoord>(Random() % 200'000'000), Y = static_cast<TCoord>(Random() % 200'000'000);
        const TCoord D = static_cast<TCoord>(Random() % 3'000'000 + 1);
        const int Form = N % 4;
        T.X1 = X, T.Y1 = Y;
        T.X2 = Form == 1 ? X : X + D;
        T.Y2 = Form == 0 ? Y : Form == 3 ? Y + 5 * D : Y + D;
        T.Width = Form == 2 ? 100'000 : 80'000;
        // Every seventh track goes to layers 17 to 21 and the others to 1 to 16. Track 4 is the
        // first on layer 5, so the single-layer comparison below has records to find.
        T.Layer = static_cast<TLayer>(N % 7 == 0 ? 17 + N % 5 : 1 + N % 16);
        InsertTrack(NewTrack(T));
        TVia V;
        V.X = X, V.Y = Y, V.Diameter = 500'000;
        if (N % 3 == 0)
            InsertVia(NewVia(V));
    }
    std::vector<TRecordLinks*> Walked, Gathered;
    ForEachTrack([&](TTrack* T) { Walked.push_back(T); });
    GatherTracks(Gathered);
    EXPECT_EQ(Gathered, Walked);
    Walked.clear(), Gathered.clear();
    ForEachTrackOnLayer([&](TTrack* T) { Walked.push_back(T); }, 5);
    GatherTracks(Gathered, 5);
    EXPECT_EQ(Gathered, Walked);
    Walked.clear(), Gathered.clear();
    ForEachVia([&](TVia* V) { Walked.push_back(V); });
    GatherVias(Gathered);
    EXPECT_EQ(Gathered, Walked);

    // Each component's records by kind, in ForEachPrimitiveOfComponent's order.
    for (int N = 0; N < 30; ++N) {
        // The three remainders vary independently: component 0 gets an arc alone, and component 15
        // gets nothing, so an empty component between filled ones is covered.
        TComponent* C = AddComponent(TComponent {});
        for (int P = 0; P < N % 5; ++P)
            InsertComponentPad(NewPad(TPad {}), C);
        for (int T = 0; T < N % 3; ++T)
            InsertComponentTrack(NewTrack(TTrack {}), C);
        if (N % 4 == 0)
            InsertComponentArc(NewArc(TArc {}), C);
    }
    TGatheredComponents Owned;
    GatherComponents(Owned);
    std::vector<TComponent*> Components;
    ForEachComponent([&](TComponent* C) { Components.push_back(C); });
    // Stops here on a mismatch, because the loop below uses one index for both lists.
    ASSERT_EQ(Owned.Components, Components);
    for (std::size_t I = 0; I < Components.size(); ++I) {
        // The slots follow the kind numbers that Begin and End take: 0 arcs, 1 fills, 2 pads, 3
        // strings, 4 tracks, 5 vias.
        std::vector<std::vector<TRecordLinks*>> ByKind(6);
        ForEachPrimitiveOfComponent(
            Components[I], [&](TArc* R) { ByKind[0].push_back(R); }, [&](TFill* R) { ByKind[1].push_back(R); },
            [&](TPad* R) { ByKind[2].push_back(R); }, [&](TStringPrim* R) { ByKind[3].push_back(R); },
            [&](TTrack* R) { ByKind[4].push_back(R); }, [&](TVia* R) { ByKind[5].push_back(R); });
        for (int K = 0; K < 6; ++K)
            EXPECT_EQ(std::vector<TRecordLinks*>(Owned.Records.begin() + static_cast<std::ptrdiff_t>(Owned.Begin(I, K)),
                          Owned.Records.begin() + static_cast<std::ptrdiff_t>(Owned.End(I, K))),
                ByKind[static_cast<std::size_t>(K)])
                << I << " " << K;
    }
}

} // namespace
