// The bill of materials.
#include "output/reports/bill_of_materials.h"

#include "model/board.h"
#include "output/reports/report_format.h"
#include "output/reports/report_text.h"
#include "output/reports/sort_keys.h"

#include <algorithm>

namespace {

// Sorts the board's components so that equal ones stand together, then writes one row for each run
// with its quantity and designators. SortRuns does the finer sorting by making each run the
// board's whole list for a moment, because the sort procedures take no arguments. The writer
// relies on that order, since CountGroup counts only neighbours. A component without a comment or
// designator string is treated as having an empty one.
const std::string& TextOf(const TStringPrim* S)
{
    static const std::string Empty;
    return S ? S->Text : Empty;
}

TComponent* NextOf(TComponent* C)
{
    return static_cast<TComponent*>(C->Next);
}

bool SameComment(TComponent* A, TComponent* B)
{
    return TextOf(A->CommentString) == TextOf(B->CommentString);
}

// This test both bounds the designator sort and decides what shares a row, so the two always
// agree.
bool SameGroup(TComponent* A, TComponent* B)
{
    return SameComment(A, B) && A->Pattern == B->Pattern;
}

// Each run of consecutive components equal under Same is, for the time of its sort, the board's whole
// component list, and is linked back where it was.
template <typename Same>
void SortRuns(Same SameRun, void (*Sort)())
{
    TComponent* Head = CurrentBoard->ComponentList;
    TComponent* Before = nullptr;
    TComponent* First = Head;
    while (First) {
        TComponent* Last = First;
        // Only neighbours are joined, so the list must already be ordered by what SameRun
        // compares.
        while (NextOf(Last) && SameRun(First, NextOf(Last)))
            Last = NextOf(Last);
        TComponent* After = NextOf(Last);
        if (Last != First) {
            // Both ends are cut so that the sort cannot reach components outside the run.
            Last->Next = nullptr;
            First->Prev = nullptr;
            CurrentBoard->ComponentList = First;
            Sort();
            // The sort may have put other components first and last, so both ends are found again
            // before the run is linked back.
            First = CurrentBoard->ComponentList;
            Last = First;
            while (NextOf(Last))
                Last = NextOf(Last);
            First->Prev = Before;
            Last->Next = After;
            if (After)
                After->Prev = Last;
        }
        // The run before must point to the new first component; for the first run it is the list's
        // head that changes.
        if (Before)
            Before->Next = First;
        else
            Head = First;
        Before = Last;
        First = After;
    }
    // Until here the board's list may show only one run, so the full list has to be put back.
    CurrentBoard->ComponentList = Head;
}

int CountGroup(TComponent* First)
{
    int N = 0;
    for (TComponent* C = First; C && SameGroup(First, C); C = NextOf(C))
        ++N;
    return N;
}

// Removes the outer quotes that CsvField adds, so several designators can share one quoted field
// that the caller opens and closes.
std::string Escaped(const std::string& Text)
{
    std::string Field = CsvField(Text);
    return Field.substr(1, Field.size() - 2);
}

} // namespace

void SortComponentsForBom()
{
    if (!CurrentBoard)
        return;
    // Each sort works inside the runs left by the one before, so the order of these three calls
    // matters.
    SortComponentsByComment();
    SortRuns(SameComment, SortComponentsByPattern);
    SortRuns(SameGroup, SortComponentsByDesignator);
}

bool WriteBillOfMaterials(const std::string& FileName, bool Csv)
{
    if (!CurrentBoard)
        return false;
    TReportText R(FileName);
    R.Header("Bill of Material for ", Csv);
    SortComponentsForBom();
    R.Line();
    if (Csv) {
        R.Line(CsvField("Comment") + "," + CsvField("Pattern") + "," + CsvField("Quantity") + ","
            + CsvField("Components"));
    } else {
        const std::string Heading
            = " " + PadRight("Comment", 20) + PadRight("Pattern", 10) + PadRight("Quantity", 10) + "Components";
        R.Line(Heading);
        R.Line(std::string(std::max<std::size_t>(78, Heading.size()), '-'));
    }
    const int Budget = Csv ? 78 : 34;
    bool AnyRow = false;
    std::size_t RowLength = 0;
    for (TComponent* C = CurrentBoard->ComponentList; C;) {
        const int Quantity = CountGroup(C);
        const std::string First = TextOf(C->DesignatorString);
        if (Csv) {
            // The designator field of the previous row is still open and is closed here; the first
            // row has none to close.
            R.Write(AnyRow ? "\"\r\n" : "\r\n\r\n");
            R.Write(CsvField(TextOf(C->CommentString)) + "," + CsvField(C->Pattern) + ","
                + CsvField(std::to_string(Quantity)) + ",\"" + Escaped(First));
        } else {
            R.Write("\r\n\r\n");
            R.Write(" " + PadRight(TextOf(C->CommentString).substr(0, 20), 20) + PadRight(C->Pattern, 10)
                + PadRight(PadWithBlanks(std::to_string(Quantity), 6), 10) + First);
        }
        AnyRow = true;
        RowLength = First.size() + 3;
        TComponent* Member = NextOf(C);
        for (int I = 1; I < Quantity && Member; ++I, Member = NextOf(Member)) {
            const std::string D = TextOf(Member->DesignatorString);
            // In the column layout R1 starts the length at 5 and each further two-character name
            // adds 4. Eight names bring it to 33, and the ninth goes to a new line because 33 + 2
            // reaches 34.
            if (RowLength + D.size() >= static_cast<std::size_t>(Budget)) {
                // The continuation lines up under the designators: three empty fields in CSV, or
                // 41 blanks for the margin of 1 and the columns of 20, 10 and 10.
                R.Write(Csv ? "\"\r\n,,,\"" + Escaped(D) : ",\r\n" + std::string(41, ' ') + D);
                RowLength = D.size() + 3;
            } else {
                R.Write(Csv ? " " + Escaped(D) : ", " + D);
                RowLength += D.size() + 2;
            }
        }
        // Member now stands on the first component after the group, where the next row starts.
        C = Member;
    }
    if (Csv) {
        // Closes the last row's open field; an empty board has none.
        if (AnyRow)
            R.Write("\"\r\n");
    } else {
        R.Write("\r\n");
    }
    R.Line();
    return R.Commit();
}
