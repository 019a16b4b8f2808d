// The list sort: ascending order, links in both directions, and exactly the order
// of the level-by-level split on equal keys, also for lists far too long to split
// by recursion.
#include <gtest/gtest.h>

#include "model/list_sort.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// Sorts linked lists of keyed records and compares the result with a recursive reference run on
// the same keys. MakeRecords stores the input position as the id, Link chains the records, and
// IdsOf reads the order back while checking the backward links. SortedIds takes this path through
// SortList, ReferenceIds through reference::Sort. Comparing ids rather than keys exposes the order
// of ties. SortList needs SetSortCompare called first, whereas the reference calls CompareKeys
// directly. The links point into the vector of records, so it must not be resized once linked.
struct KeyRecord : TRecordLinks {
    int Key = 0;
    int Id = 0;
};

int KeyOf(TRecordLinks* R)
{
    return static_cast<KeyRecord*>(R)->Key;
}

bool CompareKeys(TRecordLinks* A, TRecordLinks* B, std::uint8_t Mode)
{
    const int KA = KeyOf(A), KB = KeyOf(B);
    switch (Mode) {
    case sc_GreaterEqual:
        return KA >= KB;
    case sc_LessEqual:
        return KA <= KB;
    case sc_Greater:
        return KA > KB;
    case sc_Less:
        return KA < KB;
    default:
        return KA == KB;
    }
}

// The algorithm exactly as written, recursion and all, on real links: the order
// the sort must reproduce.
namespace reference {

// Shared by Bubble, Quick and ArraySort and counted from 1, with a null in entry 0. ArraySort
// refills it on entry, so one array sort must finish before another starts.
std::vector<TRecordLinks*> Table;

// Equal neighbours are swapped too, which reverses a run of ties: a, b, c becomes c, b, a. A
// strict comparison here would keep them in place and change the reference order.
void Bubble(int Lo, int Hi)
{
    for (int I = Lo; I <= Hi - 1; ++I)
        for (int K = Hi; K >= I + 1; --K)
            if (CompareKeys(Table[K], Table[K - 1], 1))
                std::swap(Table[K], Table[K - 1]);
}

void Quick(int Lo, int Hi)
{
    if (Lo >= Hi)
        return;
    // The pivot's value is fixed before any swap. Both scans also stop on keys equal to it, so
    // they need no bounds check of their own.
    TRecordLinks* Pivot = Table[(Lo + Hi) / 2];
    int I = Lo - 1, J = Hi + 1;
    do {
        do
            ++I;
        while (!CompareKeys(Table[I], Pivot, 0));
        do
            --J;
        while (!CompareKeys(Table[J], Pivot, 1));
        if (I < J)
            std::swap(Table[I], Table[J]);
    } while (I < J);
    // If the scans met on one record, it is already in its place and both parts leave it out;
    // otherwise the parts are adjacent. A part of up to 10 records goes to Bubble, which does
    // nothing when the part is empty.
    const int A = I == J ? J - 1 : J, B = I == J ? I + 1 : I;
    if (A - Lo < 10)
        Bubble(Lo, A);
    else
        Quick(Lo, A);
    if (Hi - B < 10)
        Bubble(B, Hi);
    else
        Quick(B, Hi);
}

// An empty list works as well: Quick(1, 0) returns at once and both ends become null. Otherwise
// the links are rebuilt from the table, so their old values do not matter.
void ArraySort(TRecordLinks*& Head, TRecordLinks*& Tail)
{
    Table.assign(1, nullptr);
    for (TRecordLinks* R = Head; R; R = R->Next)
        Table.push_back(R);
    const int N = static_cast<int>(Table.size()) - 1;
    Quick(1, N);
    for (int I = 1; I <= N; ++I) {
        Table[I]->Prev = I == 1 ? nullptr : Table[I - 1];
        Table[I]->Next = I == N ? nullptr : Table[I + 1];
    }
    Head = N ? Table[1] : nullptr;
    Tail = N ? Table[N] : nullptr;
}

// Needs at least 3 records, because the pivot is the one after N / 2 steps from the head and must
// exist; the callers pass 5000 or more.
void Split(TRecordLinks*& Head, TRecordLinks*& Tail, int N)
{
    TRecordLinks* P = Head;
    for (int I = 0; I < N / 2; ++I)
        P = P->Next;
    TRecordLinks* Pivot = P->Next;
    P->Next = Pivot->Next;
    TRecordLinks *LowHead = nullptr, *LowTail = nullptr, *HighHead = nullptr, *HighTail = nullptr;
    int NLow = 0, NHigh = 0;
    for (TRecordLinks* R = Head; R;) {
        TRecordLinks* Next = R->Next;
        // Ties with the pivot go to the high part. Pushing at the front reverses the input order
        // within each part, which the order of equal keys depends on.
        TRecordLinks*& PartHead = CompareKeys(R, Pivot, 0) ? HighHead : LowHead;
        TRecordLinks*& PartTail = CompareKeys(R, Pivot, 0) ? HighTail : LowTail;
        ++(CompareKeys(R, Pivot, 0) ? NHigh : NLow);
        R->Next = PartHead;
        R->Prev = nullptr;
        if (PartHead)
            PartHead->Prev = R;
        else
            PartTail = R;
        PartHead = R;
        R = Next;
    }
    Pivot->Prev = nullptr;
    // The pivot goes in front of the high part, or alone into whichever part is empty, so neither
    // part is empty when they are joined below. With all keys equal it becomes the low part by
    // itself, and a level removes just one record.
    if (NLow && NHigh) {
        Pivot->Next = HighHead;
        HighHead->Prev = Pivot;
        HighHead = Pivot;
        ++NHigh;
    } else if (NLow) {
        Pivot->Next = nullptr;
        HighHead = HighTail = Pivot;
        NHigh = 1;
    } else {
        Pivot->Next = nullptr;
        LowHead = LowTail = Pivot;
        NLow = 1;
    }
    for (auto [PartHead, PartTail, Count] :
        { std::tuple { &LowHead, &LowTail, NLow }, std::tuple { &HighHead, &HighTail, NHigh } }) {
        if (Count <= 1)
            *PartTail = *PartHead;
        else if (Count < 5000)
            ArraySort(*PartHead, *PartTail);
        else
            Split(*PartHead, *PartTail, Count);
    }
    // The calls above updated these heads and tails through the pointers in the tuples, so they
    // now name the sorted parts.
    Head = LowHead;
    Tail = HighTail;
    LowTail->Next = HighHead;
    HighHead->Prev = LowTail;
}

TRecordLinks* Sort(TRecordLinks* Head)
{
    int N = 0;
    for (TRecordLinks* R = Head; R; R = R->Next)
        ++N;
    TRecordLinks* Tail = nullptr;
    if (N >= 5000)
        Split(Head, Tail, N);
    else
        ArraySort(Head, Tail);
    return Head;
}

} // namespace reference

std::vector<KeyRecord> MakeRecords(const std::vector<int>& Keys)
{
    std::vector<KeyRecord> Records(Keys.size());
    for (std::size_t I = 0; I < Keys.size(); ++I) {
        Records[I].Key = Keys[I];
        Records[I].Id = static_cast<int>(I);
    }
    return Records;
}

TRecordLinks* Link(std::vector<KeyRecord>& Records)
{
    for (std::size_t I = 0; I < Records.size(); ++I) {
        Records[I].Prev = I == 0 ? nullptr : &Records[I - 1];
        Records[I].Next = I + 1 == Records.size() ? nullptr : &Records[I + 1];
    }
    return Records.empty() ? nullptr : &Records[0];
}

// The ids in Next order, after checking that Prev mirrors Next exactly.
std::vector<int> IdsOf(TRecordLinks* Head)
{
    std::vector<int> Ids;
    TRecordLinks* Last = nullptr;
    for (TRecordLinks* R = Head; R; R = R->Next) {
        EXPECT_EQ(R->Prev, Last);
        Ids.push_back(static_cast<KeyRecord*>(R)->Id);
        Last = R;
    }
    return Ids;
}

std::vector<int> SortedIds(const std::vector<int>& Keys)
{
    auto Records = MakeRecords(Keys);
    SetSortCompare(CompareKeys);
    return IdsOf(SortList(Link(Records)));
}

std::vector<int> ReferenceIds(const std::vector<int>& Keys)
{
    auto Records = MakeRecords(Keys);
    return IdsOf(reference::Sort(Link(Records)));
}

} // namespace

TEST(ListSort, EmptyAndSingle)
{
    SetSortCompare(CompareKeys);
    EXPECT_EQ(SortList(nullptr), nullptr);
    KeyRecord One;
    EXPECT_EQ(SortList(&One), &One);
    EXPECT_EQ(One.Next, nullptr);
    EXPECT_EQ(One.Prev, nullptr);
}

TEST(ListSort, SortsThreeNamesWithEndLinksCleared)
{
    const std::vector<int> Keys = { 'B', 'A', 'C' };
    EXPECT_EQ(SortedIds(Keys), (std::vector<int> { 1, 0, 2 }));
}

// Sizes around the table limit and the bubble-sort threshold, keys with many ties.
TEST(ListSort, MatchesTheSpecifiedOrderOnEqualKeys)
{
    std::mt19937 Random(7);
    // 4999 records are the most the reference sorts in the table, and 5000 the fewest it splits.
    // One distinct key makes every record a tie.
    const struct {
        int Size, Distinct;
    } Cases[] = { { 10, 3 }, { 11, 3 }, { 12, 2 }, { 100, 5 }, { 4999, 4 }, { 5000, 4 }, { 5001, 1 }, { 9000, 1 },
        { 12000, 2 }, { 15000, 3 }, { 20000, 50 }, { 30000, 30000 }, { 12000, 12000 } };
    for (const auto& C : Cases) {
        std::vector<int> Keys(C.Size);
        for (int& K : Keys)
            K = std::uniform_int_distribution<int>(0, C.Distinct - 1)(Random);
        const auto Ids = SortedIds(Keys);
        EXPECT_EQ(Ids, ReferenceIds(Keys)) << C.Size << " records, " << C.Distinct << " keys";
        std::vector<int> Sorted;
        for (int Id : Ids)
            Sorted.push_back(Keys[Id]);
        EXPECT_TRUE(std::is_sorted(Sorted.begin(), Sorted.end()));
    }
    // Ascending and descending input, where a middle pivot is always a median.
    std::vector<int> Up(20000), Down(20000);
    // The integer division gives runs of three equal keys, so the descending list has ties as
    // well.
    for (int I = 0; I < 20000; ++I)
        Up[I] = I, Down[I] = 20000 - I / 3;
    EXPECT_EQ(SortedIds(Up), ReferenceIds(Up));
    EXPECT_EQ(SortedIds(Down), ReferenceIds(Down));
}

// 100,000 equal keys used to split one record per level, each level a recursion.
TEST(ListSort, HundredThousandEqualKeysWithoutDeepRecursion)
{
    const std::vector<int> Keys(100000, 42);
    const auto Ids = SortedIds(Keys);
    ASSERT_EQ(Ids.size(), Keys.size());
    // Sorted ids must be 0, 1, 2 and so on, which proves that no record was lost or linked twice.
    std::vector<int> Seen = Ids;
    std::sort(Seen.begin(), Seen.end());
    for (int I = 0; I < 100000; ++I)
        ASSERT_EQ(Seen[I], I);
    // A key below all the others now and then keeps some splits general.
    std::vector<int> Mixed(100000, 7);
    // Every 997th record gets key 0, 1 or 2 among the sevens, so some pivots have records on both
    // sides.
    for (int I = 0; I < 100000; I += 997)
        Mixed[I] = I % 3;
    auto Records = MakeRecords(Mixed);
    SetSortCompare(CompareKeys);
    TRecordLinks* Head = SortList(Link(Records));
    int Count = 0, Last = -1;
    for (TRecordLinks* R = Head; R; R = R->Next, ++Count) {
        ASSERT_LE(Last, KeyOf(R));
        Last = KeyOf(R);
    }
    EXPECT_EQ(Count, 100000);
}
