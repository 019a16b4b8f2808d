// The sort and the search by halving shared by the designator index and the cross-reference table. The
// quicksort takes the middle key as pivot and leaves ranges of at most ten entries to an exchange sort, so
// entries with equal keys come out in the same order as before.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

template <class T, class KeyOf>
void ExchangeSortKeyRange(std::vector<T>& Table, std::ptrdiff_t Lo, std::ptrdiff_t Hi, KeyOf Key)
{
    for (std::ptrdiff_t I = Lo; I < Hi; ++I)
        for (std::ptrdiff_t K = Hi; K > I; --K)
            if (Key(Table[static_cast<std::size_t>(K)]) <= Key(Table[static_cast<std::size_t>(K - 1)]))
                std::swap(Table[static_cast<std::size_t>(K)], Table[static_cast<std::size_t>(K - 1)]);
}

template <class T, class KeyOf>
void QuickSortKeyRange(std::vector<T>& Table, std::ptrdiff_t Lo, std::ptrdiff_t Hi, KeyOf Key)
{
    auto At = [&](std::ptrdiff_t I) -> const std::string& { return Key(Table[static_cast<std::size_t>(I)]); };
    // The larger part loops instead of recursing, so a bad pivot sequence cannot exhaust the stack.
    while (Lo < Hi) {
        const std::string Pivot = At(Lo + (Hi - Lo) / 2);
        std::ptrdiff_t I = Lo - 1, J = Hi + 1;
        for (;;) {
            do
                ++I;
            while (At(I) < Pivot);
            do
                --J;
            while (At(J) > Pivot);
            if (I < J)
                std::swap(Table[static_cast<std::size_t>(I)], Table[static_cast<std::size_t>(J)]);
            else
                break;
        }
        std::ptrdiff_t LeftHi = J, RightLo = I;
        if (I == J) {
            LeftHi = J - 1;
            RightLo = I + 1;
        }
        auto Finish = [&](std::ptrdiff_t L, std::ptrdiff_t H) {
            if (H - L > 9)
                QuickSortKeyRange(Table, L, H, Key);
            else
                ExchangeSortKeyRange(Table, L, H, Key);
        };
        if (LeftHi - Lo <= Hi - RightLo) {
            Finish(Lo, LeftHi);
            if (Hi - RightLo <= 9) {
                ExchangeSortKeyRange(Table, RightLo, Hi, Key);
                return;
            }
            Lo = RightLo;
        } else {
            Finish(RightLo, Hi);
            if (LeftHi - Lo <= 9) {
                ExchangeSortKeyRange(Table, Lo, LeftHi, Key);
                return;
            }
            Hi = LeftHi;
        }
    }
}

template <class T, class KeyOf>
void SortKeyTable(std::vector<T>& Table, KeyOf Key)
{
    const auto Hi = static_cast<std::ptrdiff_t>(Table.size()) - 1;
    if (Hi > 9)
        QuickSortKeyRange(Table, 0, Hi, Key);
    else
        ExchangeSortKeyRange(Table, 0, Hi, Key);
}

// The entry whose key equals Wanted (whichever of equal keys the halving meets), or nullptr.
template <class T, class KeyOf>
const T* SearchKeyTable(const std::vector<T>& Table, const std::string& Wanted, KeyOf Key)
{
    std::ptrdiff_t Lo = 0, Hi = static_cast<std::ptrdiff_t>(Table.size()) - 1;
    while (Lo <= Hi) {
        const std::ptrdiff_t Mid = Lo + (Hi - Lo) / 2;
        const std::string& K = Key(Table[static_cast<std::size_t>(Mid)]);
        if (Wanted == K)
            return &Table[static_cast<std::size_t>(Mid)];
        if (Wanted < K)
            Hi = Mid - 1;
        else
            Lo = Mid + 1;
    }
    return nullptr;
}
