// Positional re-annotation.
#include "netlist/reannotate.h"

#include "model/board.h"
#include "model/extents.h"
#include "model/redraw_hooks.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "model/units.h"
#include "netlist/eco_log.h"
#include "services/safe_file.h"
#include "services/services.h"
#include "services/text_helpers.h"

#include <algorithm>
#include <cctype>

// Renumbers designators by component position and reports each rename to a file, the ECO log and
// the undo journal. PositionalReannotate sorts the components by coarse cells, then walks that
// order with one running count per prefix, so a part's number is its rank among the renamed parts
// sharing its prefix. Under method 4 the name comes from the reference point and the counts go
// unused. The sort and the naming both read ReannotateMethod, so it has to be set beforehand and
// stay put during a run.
int ReannotateMethod = 0;

namespace {

std::string Normalised(const std::string& Prefix)
{
    std::string T = Prefix;
    // Taken as unsigned, since a byte above 127 could otherwise be negative and pass for a blank.
    auto Blank = [](unsigned char C) { return C <= ' '; };
    while (!T.empty() && Blank(static_cast<unsigned char>(T.back())))
        T.pop_back();
    std::size_t First = 0;
    while (First < T.size() && Blank(static_cast<unsigned char>(T[First])))
        ++First;
    T = T.substr(First);
    std::transform(T.begin(), T.end(), T.begin(), [](unsigned char C) { return static_cast<char>(std::toupper(C)); });
    return T;
}

void Cell(const TComponent* C, std::int32_t& X, std::int32_t& Y)
{
    // Each bound is halved before the addition so the sum of two large coordinates can't overflow.
    // The division then drops the remainder: centres at 2,000,000 and 2,999,999 share cell 2.
    X = (C->X2 / 2 + C->X1 / 2) / 1'000'000;
    Y = (C->Y2 / 2 + C->Y1 / 2) / 1'000'000;
}

std::string Padded(std::int32_t V)
{
    // The sign stays outside the padding: 7 gives "007", -7 gives "-007", and 1234 is left at four
    // digits.
    std::string T = std::to_string(V);
    const bool Negative = !T.empty() && T[0] == '-';
    std::string Digits = Negative ? T.substr(1) : T;
    while (Digits.size() < 3)
        Digits.insert(Digits.begin(), '0');
    return (Negative ? "-" : "") + Digits;
}

} // namespace

std::string DesignatorPrefix(const std::string& Designator)
{
    // "U12A" gives "U", so a suffix after the number is dropped on renaming; a text without digits
    // is all prefix.
    std::size_t N = 0;
    while (N < Designator.size() && !std::isdigit(static_cast<unsigned char>(Designator[N])))
        ++N;
    return Designator.substr(0, N);
}

bool SamePrefix(const std::string& A, const std::string& B)
{
    return Normalised(A) == Normalised(B);
}

int CompareComponentPositions(const TComponent* A, const TComponent* B)
{
    std::int32_t AX, AY, BX, BY;
    Cell(A, AX, AY);
    Cell(B, BX, BY);
    if (AX == BX && AY == BY)
        return 0;
    // Method 1 or 3 flips Y: with AY 2 and BY 5, YOrder becomes +1 and A sorts after B.
    const int YSign = ReannotateMethod == 1 || ReannotateMethod == 3 ? -1 : 1;
    const int XOrder = AX < BX ? -1 : 1;
    const int YOrder = AY < BY ? -YSign : YSign;
    switch (ReannotateMethod) {
    case 0:
    case 1:
        return AX != BX ? XOrder : YOrder;
    case 2:
    case 3:
        return AY != BY ? YOrder : XOrder;
    // Under method 4 all components compare equal.
    default:
        return 0;
    }
}

std::vector<TComponent*> ComponentsInPositionalOrder()
{
    std::vector<TComponent*> Order;
    if (!CurrentBoard)
        return Order;
    // Each goes in front of the equal ones already placed, as an insertion into a sorted collection does.
    for (TComponent* C = CurrentBoard->ComponentList; C; C = static_cast<TComponent*>(C->Next)) {
        auto At = std::lower_bound(Order.begin(), Order.end(), C,
            [](const TComponent* In, const TComponent* New) { return CompareComponentPositions(In, New) < 0; });
        Order.insert(At, C);
    }
    return Order;
}

bool PositionalReannotate(const std::string& FileName, bool AllComponents)
{
    if (!CurrentBoard)
        return false;
    TSafeFile File(FileName);
    // Tested before the undo group opens, so a file that can't be opened leaves the board
    // untouched.
    if (!File.IsOpen()) {
        SetIOResult(File.IOCode());
        CheckIOResult();
        return false;
    }
    BeginBusyCursor();
    BeginUndoGroup("Reannotate");
    const std::vector<TComponent*> Order = ComponentsInPositionalOrder();
    struct TPrefixCount {
        std::string Prefix;
        int Count = 0;
    };
    std::vector<TPrefixCount> Prefixes;
    // The result points into Prefixes and would dangle after a push_back; the renaming loop adds
    // none.
    auto Find = [&](const std::string& Prefix) -> TPrefixCount* {
        for (TPrefixCount& P : Prefixes)
            if (SamePrefix(P.Prefix, Prefix))
                return &P;
        return nullptr;
    };
    for (TComponent* C : Order) {
        const std::string Prefix = DesignatorPrefix(C->DesignatorString ? C->DesignatorString->Text : "");
        if (!Find(Prefix))
            Prefixes.push_back({ Prefix, 0 });
    }
    const bool Mil = IsBoardImperialUnits();
    for (TComponent* C : Order) {
        TStringPrim* S = C->DesignatorString;
        // A component passed over doesn't advance its prefix's count.
        if (!S || (!AllComponents && !IsPrimitiveSelected(C)))
            continue;
        CallRedrawHook(&TRedrawHooks::HideString, S);
        const std::string Old = S->Text;
        const std::string Prefix = DesignatorPrefix(Old);
        TPrefixCount* Entry = Find(Prefix);
        const int Count = Entry ? ++Entry->Count : 1;
        std::string New;
        if (ReannotateMethod == 4) {
            // A reference point at 2300, 450 mil gives 23 and 4, hence "U023_004"; on a metric
            // board the numbers are whole millimetres.
            const std::int32_t X = Mil ? UnitsToWholeMil(C->RefX) / 100 : UnitsToWholeMm(C->RefX);
            const std::int32_t Y = Mil ? UnitsToWholeMil(C->RefY) / 100 : UnitsToWholeMm(C->RefY);
            New = Prefix + Padded(X) + "_" + Padded(Y);
        } else {
            New = Prefix + std::to_string(Count);
        }
        // A designator that already has its new name leaves no line, log entry or undo record.
        if (New != Old) {
            S->Text = New;
            // The box follows the text, as an undone or redone rename computes it.
            UpdateStringExtents(S);
            File.WriteLine(Old + " " + New);
            LogEcoRenamePart(Old, New);
            RecordTextChange(uo_String, S, Old);
        }
        CallRedrawHook(&TRedrawHooks::ShowString, S);
    }
    EndBusyCursor();
    MarkBoardModified();
    // A file that failed while being written is not committed. The general write error stands in
    // when the file has no code of its own, so a failure isn't reported as 0.
    if (File.Failed() || !File.Commit()) {
        SetIOResult(File.IOCode() ? File.IOCode() : io_WriteError);
        CheckIOResult();
        return false;
    }
    return true;
}
