// The reports' sort keys.
#include "output/reports/sort_keys.h"

#include "model/board.h"
#include "model/list_sort.h"
#include "model/primitives.h"

#include <cctype>
#include <limits>

namespace {

// Derives each relation from operator< alone, so texts and numbers share it; equality is the
// default case, where neither value is less than the other.
template <typename T>
bool ApplyMode(const T& A, const T& B, std::uint8_t Mode)
{
    switch (Mode) {
    case sc_GreaterEqual:
        return !(A < B);
    case sc_LessEqual:
        return !(B < A);
    case sc_Greater:
        return B < A;
    case sc_Less:
        return A < B;
    default:
        return !(A < B) && !(B < A);
    }
}

const std::string& TextOf(const TStringPrim* S)
{
    // Static because a reference to it is returned. A component without the string sorts like one
    // with empty text.
    static const std::string Empty;
    return S ? S->Text : Empty;
}

TComponent* Comp(TRecordLinks* R)
{
    return static_cast<TComponent*>(R);
}

bool ByComment(TRecordLinks* A, TRecordLinks* B, std::uint8_t Mode)
{
    return ApplyMode(TextOf(Comp(A)->CommentString), TextOf(Comp(B)->CommentString), Mode);
}

bool ByPattern(TRecordLinks* A, TRecordLinks* B, std::uint8_t Mode)
{
    return ApplyMode(Comp(A)->Pattern, Comp(B)->Pattern, Mode);
}

bool ByDesignator(TRecordLinks* A, TRecordLinks* B, std::uint8_t Mode)
{
    return CompareDesignators(TextOf(Comp(A)->DesignatorString), TextOf(Comp(B)->DesignatorString), Mode);
}

bool ByNetName(TRecordLinks* A, TRecordLinks* B, std::uint8_t Mode)
{
    return ApplyMode(static_cast<TNet*>(A)->Name, static_cast<TNet*>(B)->Name, Mode);
}

void SortComponents(TSortCompare Compare)
{
    if (!CurrentBoard)
        return;
    // SortList receives only the list, so the compare must be set beforehand. The returned head
    // must be stored back, or the records now ahead of the old head would be lost to the board.
    SetSortCompare(Compare);
    CurrentBoard->ComponentList = static_cast<TComponent*>(SortList(CurrentBoard->ComponentList));
}

} // namespace

void SplitDesignator(const std::string& Designator, std::string& Prefix, std::string& Suffix, std::int32_t& Number)
{
    // "R12A" gives "R", 12 and "A". Characters past the eighth take no part, so designators that
    // differ only there compare as equal.
    const std::string Text = Designator.substr(0, 8);
    Prefix.clear();
    Suffix.clear();
    std::int64_t Value = 0;
    std::size_t I = 0;
    while (I < Text.size() && !std::isdigit(static_cast<unsigned char>(Text[I])))
        Prefix += Text[I++];
    while (I < Text.size() && std::isdigit(static_cast<unsigned char>(Text[I]))) {
        Value = Value * 10 + (Text[I++] - '0');
        // At most 8 digits: never past the 32-bit range.
    }
    Suffix = Text.substr(I);
    Number = static_cast<std::int32_t>(Value);
}

bool CompareDesignators(const std::string& A, const std::string& B, std::uint8_t Mode)
{
    std::string PA, SA, PB, SB;
    std::int32_t NA = 0, NB = 0;
    SplitDesignator(A, PA, SA, NA);
    SplitDesignator(B, PB, SB, NB);
    // The first part that differs decides: prefix, then number, then suffix. R2 comes before R10
    // because 2 < 10, although as text "10" sorts before "2". The mode must not be applied to an
    // equal prefix, since "greater or equal" would then answer at once without looking at the
    // numbers.
    if (PA != PB)
        return ApplyMode(PA, PB, Mode);
    if (NA == NB)
        return ApplyMode(SA, SB, Mode);
    return ApplyMode(NA, NB, Mode);
}

void SortNetsByName()
{
    if (!CurrentBoard)
        return;
    // The compare is a shared setting that the component sorts change as well, so it is set anew
    // before each sort.
    SetSortCompare(ByNetName);
    CurrentBoard->NetList = static_cast<TNet*>(SortList(CurrentBoard->NetList));
}

void SortComponentsByComment()
{
    SortComponents(ByComment);
}

void SortComponentsByPattern()
{
    SortComponents(ByPattern);
}

void SortComponentsByDesignator()
{
    SortComponents(ByDesignator);
}
