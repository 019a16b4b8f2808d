// The list sort: a quicksort over a fixed table for short lists, a split around a
// middle record for long ones.
//
// A split whose pivot is the smallest key sends every other record to the high
// part and sheds one record per level, so many equal keys used to cost quadratic
// time and a recursion as deep as the list. The splitting here runs from an
// explicit stack, and such shedding runs are replayed with a counted index over
// the part (each level takes its pivot in logarithmic time), giving exactly the
// order the level-by-level split gives.
#include "model/list_sort.h"

#include <algorithm>
#include <utility>
#include <vector>

TSortCompare SortCompare = nullptr;

namespace {

// Entries 1..SortCount in use; entry 0 is unused so the indices read as in the algorithm.
TRecordLinks* SortTable[SortTableSize + 1];
int SortCount = 0;

bool Compare(TRecordLinks* A, TRecordLinks* B, std::uint8_t Mode)
{
    return SortCompare(A, B, Mode);
}

void BubbleSortTable(int Lo, int Hi)
{
    for (int I = Lo; I <= Hi - 1; ++I)
        for (int K = Hi; K >= I + 1; --K)
            if (Compare(SortTable[K], SortTable[K - 1], sc_LessEqual))
                std::swap(SortTable[K], SortTable[K - 1]);
}

void QuickSortTable(int Lo, int Hi)
{
    if (Lo >= Hi)
        return;
    TRecordLinks* const Pivot = SortTable[(Lo + Hi) / 2];
    int I = Lo - 1;
    int J = Hi + 1;
    do {
        do
            ++I;
        while (!Compare(SortTable[I], Pivot, sc_GreaterEqual));
        do
            --J;
        while (!Compare(SortTable[J], Pivot, sc_LessEqual));
        if (I < J)
            std::swap(SortTable[I], SortTable[J]);
    } while (I < J);
    int LeftHi = J, RightLo = I;
    if (I == J) {
        LeftHi = J - 1;
        RightLo = I + 1;
    }
    for (const auto& [PartLo, PartHi] : { std::pair { Lo, LeftHi }, std::pair { RightLo, Hi } }) {
        if (PartHi - PartLo < 10)
            BubbleSortTable(PartLo, PartHi);
        else
            QuickSortTable(PartLo, PartHi);
    }
}

// Sorts up to SortTableSize - 1 records given in list order and appends them to Out.
void ArraySortRecords(const std::vector<TRecordLinks*>& Records, std::vector<TRecordLinks*>& Out)
{
    SortCount = static_cast<int>(Records.size());
    for (int I = 0; I < SortCount; ++I)
        SortTable[I + 1] = Records[I];
    QuickSortTable(1, SortCount);
    Out.insert(Out.end(), SortTable + 1, SortTable + 1 + SortCount);
}

// Which records of a part are still present, counted so that the k-th can be found quickly.
class PresenceIndex {
public:
    explicit PresenceIndex(int N)
        : Tree(N + 1, 0)
    {
        for (int I = 1; I <= N; ++I) {
            Tree[I] += 1;
            const int Up = I + (I & -I);
            if (Up <= N)
                Tree[Up] += Tree[I];
        }
        Top = 1;
        while (Top * 2 <= N)
            Top *= 2;
    }

    void Remove(int Position)
    {
        for (int I = Position + 1; I < static_cast<int>(Tree.size()); I += I & -I)
            --Tree[I];
    }

    // Position of the K-th (0-based) present record.
    int Find(int K) const
    {
        int Position = 0;
        for (int Step = Top; Step > 0; Step /= 2)
            if (Position + Step < static_cast<int>(Tree.size()) && Tree[Position + Step] <= K) {
                Position += Step;
                K -= Tree[Position];
            }
        return Position;
    }

private:
    std::vector<int> Tree;
    int Top = 1;
};

class Sorter {
public:
    explicit Sorter(std::vector<TRecordLinks*> All)
    {
        Out.reserve(All.size());
        Pending.push_back(std::move(All));
    }

    std::vector<TRecordLinks*> Run()
    {
        while (!Pending.empty()) {
            std::vector<TRecordLinks*> Part = std::move(Pending.back());
            Pending.pop_back();
            Sort(std::move(Part));
        }
        return std::move(Out);
    }

private:
    void Sort(std::vector<TRecordLinks*> Part)
    {
        if (Part.size() <= 1)
            Out.insert(Out.end(), Part.begin(), Part.end());
        else if (Part.size() < static_cast<std::size_t>(SortTableSize))
            ArraySortRecords(Part, Out);
        else
            Split(std::move(Part));
    }

    // One split: each part is built by pushing at its front, so it holds its
    // records in the reverse of their list order.
    void Split(std::vector<TRecordLinks*> Part)
    {
        const std::size_t M = Part.size() / 2;
        TRecordLinks* const Pivot = Part[M + 1];
        std::vector<TRecordLinks*> Low, High;
        for (std::size_t I = 0; I < Part.size(); ++I) {
            if (I == M + 1)
                continue;
            if (Compare(Part[I], Pivot, sc_GreaterEqual))
                High.push_back(Part[I]);
            else
                Low.push_back(Part[I]);
        }
        std::reverse(Low.begin(), Low.end());
        std::reverse(High.begin(), High.end());
        if (Low.empty()) {
            // The pivot holds the smallest key: it comes first, and the high part may shed further.
            Out.push_back(Pivot);
            Shed(std::move(High), Pivot);
            return;
        }
        if (High.empty())
            High.push_back(Pivot);
        else
            High.insert(High.begin(), Pivot);
        Pending.push_back(std::move(High));
        Pending.push_back(std::move(Low));
    }

    // Replays splits of Part while their pivot is no greater than Smallest, whose
    // key is at most every key of Part: such a split has an empty low part, puts
    // its pivot out next and leaves the other records, reversed, as the next part.
    void Shed(std::vector<TRecordLinks*> Part, TRecordLinks* Smallest)
    {
        const int N = static_cast<int>(Part.size());
        PresenceIndex Present(N);
        int Count = N;
        bool Reversed = false;
        while (Count >= SortTableSize) {
            const int K = Count / 2 + 1;
            const int Position = Present.Find(Reversed ? Count - 1 - K : K);
            TRecordLinks* const Pivot = Part[Position];
            if (!Compare(Pivot, Smallest, sc_LessEqual))
                break;
            Out.push_back(Pivot);
            Present.Remove(Position);
            --Count;
            Reversed = !Reversed;
        }
        std::vector<TRecordLinks*> Rest;
        Rest.reserve(Count);
        for (int I = 0; I < Count; ++I)
            Rest.push_back(Part[Present.Find(Reversed ? Count - 1 - I : I)]);
        // Next in order, since nothing else was queued for this part.
        Pending.push_back(std::move(Rest));
    }

    std::vector<TRecordLinks*> Out;
    std::vector<std::vector<TRecordLinks*>> Pending;
};

} // namespace

void SetSortCompare(TSortCompare Compare)
{
    SortCompare = Compare;
}

TRecordLinks* SortList(TRecordLinks* Head)
{
    if (!Head || !SortCompare)
        return Head;
    std::int32_t N = 0;
    for (TRecordLinks* R = Head; R; R = R->Next)
        ++N;
    if (N < SortTableSize) {
        // Short lists sort in the table without allocating.
        SortCount = 0;
        for (TRecordLinks* R = Head; R; R = R->Next)
            SortTable[++SortCount] = R;
        QuickSortTable(1, SortCount);
        for (int I = 1; I <= SortCount; ++I) {
            SortTable[I]->Prev = I == 1 ? nullptr : SortTable[I - 1];
            SortTable[I]->Next = I == SortCount ? nullptr : SortTable[I + 1];
        }
        return SortTable[1];
    }
    std::vector<TRecordLinks*> Records;
    Records.reserve(N);
    for (TRecordLinks* R = Head; R; R = R->Next)
        Records.push_back(R);
    Records = Sorter(std::move(Records)).Run();
    const std::size_t Count = Records.size();
    for (std::size_t I = 0; I < Count; ++I) {
        Records[I]->Prev = I == 0 ? nullptr : Records[I - 1];
        Records[I]->Next = I + 1 == Count ? nullptr : Records[I + 1];
    }
    return Records.front();
}
