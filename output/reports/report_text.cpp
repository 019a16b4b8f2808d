// Report files.
#include "output/reports/report_text.h"

#include "model/board.h"
#include "output/reports/report_format.h"
#include "services/date_time.h"

// Puts the common two-line heading on a report and, at the end, either commits the written file or
// drops it.
void TReportText::Header(const std::string& Title, bool Csv)
{
    const std::string TitleLine = Title + GetBoardTitle();
    const std::string DateLine = "On " + GetDateText() + " at " + GetTimeText();
    Line(Csv ? CsvField(TitleLine) : TitleLine);
    Line(Csv ? CsvField(DateLine) : DateLine);
}

bool TReportText::Commit()
{
    // Tested first, so a partly written report is never committed.
    if (File.Failed()) {
        File.Abandon();
        return false;
    }
    return File.Commit();
}
