// Date and time: elapsed time across midnight, days and year ends, and the texts.
#include "services/date_time.h"

#include <gtest/gtest.h>

namespace {

// Checks elapsed-time arithmetic and the fixed-width date and time texts. Time and Date narrow
// plain ints to the 16-bit fields, which keeps the test rows short.
TTimeOfDay Time(int H, int M, int S)
{
    return TTimeOfDay { static_cast<std::int16_t>(H), static_cast<std::int16_t>(M), static_cast<std::int16_t>(S) };
}

TCalendarDate Date(int Y, int M, int D)
{
    return TCalendarDate { static_cast<std::int16_t>(Y), static_cast<std::int16_t>(M), static_cast<std::int16_t>(D) };
}

TEST(DateTime, ElapsedTimeAcrossMidnight)
{
    TTimeOfDay E;
    // The end is earlier in the day than the start, so a day is added: 10 - 86390 + 86400 = 20
    // seconds.
    GetElapsedTime(Time(23, 59, 50), Time(0, 0, 10), E);
    EXPECT_EQ(FormatTimeOfDay(E), "00:00:20");
    GetElapsedTime(Time(1, 0, 0), Time(2, 30, 5), E);
    EXPECT_EQ(FormatTimeOfDay(E), "01:30:05");
}

TEST(DateTime, ElapsedDateTimeAcrossDaysAndYearEnds)
{
    struct TRow {
        TTimeOfDay StartTime, EndTime;
        TCalendarDate StartDate, EndDate;
        int Hours, Minutes;
    };
    // The first row spans two dates but ends 21 hours earlier in the day: 48 - 21 = 27. The second
    // gives 48 + 21 = 69. February 1996 has 29 days, so its row counts two days where 1995 counts
    // one.
    const TRow Rows[] = {
        { Time(22, 0, 0), Time(1, 0, 0), Date(1995, 3, 10), Date(1995, 3, 12), 27, 0 },
        { Time(1, 0, 0), Time(22, 0, 0), Date(1995, 3, 10), Date(1995, 3, 12), 69, 0 },
        { Time(23, 0, 0), Time(1, 0, 0), Date(1995, 12, 31), Date(1996, 1, 1), 2, 0 },
        { Time(12, 0, 0), Time(12, 0, 0), Date(1996, 2, 28), Date(1996, 3, 1), 48, 0 },
        { Time(12, 0, 0), Time(12, 0, 0), Date(1995, 2, 28), Date(1995, 3, 1), 24, 0 },
        { Time(0, 0, 0), Time(0, 30, 0), Date(1999, 12, 31), Date(2000, 1, 1), 24, 30 },
        { Time(0, 0, 0), Time(0, 0, 0), Date(2023, 1, 1), Date(2024, 1, 1), 365 * 24, 0 },
    };
    for (const TRow& R : Rows) {
        TTimeOfDay E;
        GetElapsedDateTime(R.StartTime, R.EndTime, E, R.StartDate, R.EndDate);
        EXPECT_EQ(E.Hour, R.Hours) << R.StartDate.Year << "-" << R.StartDate.Month << "-" << R.StartDate.Day;
        EXPECT_EQ(E.Minute, R.Minutes);
        EXPECT_EQ(E.Second, 0);
    }
}

TEST(DateTime, Texts)
{
    EXPECT_EQ(FormatTimeOfDay(Time(9, 5, 7)), "09:05:07");
    // A one-digit day leaves the text a character short, and a trailing blank fills it to 11.
    EXPECT_EQ(FormatDateText(Date(1995, 3, 5)), "5-Mar-1995 ");
    EXPECT_EQ(FormatDateText(Date(2026, 12, 26)), "26-Dec-2026");
    EXPECT_EQ(FitToLength("abc", 5), "abc  ");
    EXPECT_EQ(FitToLength("abcdef", 2), "ab");
    // These read the clock, so only the lengths can be checked.
    EXPECT_EQ(GetTimeText().size(), 8u);
    EXPECT_EQ(GetDateText().size(), 11u);
    TTimeOfDay T;
    // 259261 seconds are 72 hours, 1 minute and 1 second; the hours are not folded into days.
    SecondsToTime(T, 3 * 86400 + 61);
    EXPECT_EQ(T.Hour, 72);
    EXPECT_EQ(T.Second, 1);
}

} // namespace
