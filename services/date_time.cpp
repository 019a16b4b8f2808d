// Date and time.
#include "services/date_time.h"

#include <algorithm>
#include <ctime>

namespace {

// Reads one clock and turns it into local times, dates, elapsed spans and fixed-width texts.
// GetTimeOfDay and GetCalendarDate both go through ClockNow, so a function installed in ClockHooks
// governs them and the texts built on them. Elapsed values are found by reducing times to seconds
// and dates to day numbers, subtracting, and splitting the result again with SecondsToTime.
const char* const MonthNames[12]
    = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };

// Leap years every fourth year, as the calendar of the system counts them.
int DaysInMonth(int Year, int Month)
{
    static const int Days[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    if (Month == 2)
        return Year % 4 == 0 ? 29 : 28;
    return Days[(Month - 1) % 12];
}

// Days since a fixed origin; months and days outside their ranges are clamped.
std::int64_t DayNumber(const TCalendarDate& D)
{
    // The clamp keeps the month loop below within one year, even for a month of 0 or 13.
    const int Month = std::clamp<int>(D.Month, 1, 12);
    const std::int64_t Year = D.Year;
    // Whole years: 365 days, one more for each year divisible by 4 before this one (from year 0).
    std::int64_t Days = Year * 365 + (Year > 0 ? (Year - 1) / 4 + 1 : Year / 4);
    for (int M = 1; M < Month; ++M)
        Days += DaysInMonth(static_cast<int>(Year), M);
    // The first of a month adds nothing, so 1 January of year 0 is day 0.
    return Days + std::clamp<int>(D.Day, 1, 31) - 1;
}

std::string Two(int N)
{
    return (N < 10 ? "0" : "") + std::to_string(N);
}

} // namespace

TClockHooks ClockHooks;

std::int64_t ClockNow()
{
    return ClockHooks.Now ? ClockHooks.Now() : static_cast<std::int64_t>(std::time(nullptr));
}

void GetTimeOfDay(TTimeOfDay& T)
{
    std::time_t Now = static_cast<std::time_t>(ClockNow());
    std::tm Local {};
    // Converts to the local time zone, writing into the caller's own buffer instead of a shared
    // static one.
    localtime_r(&Now, &Local);
    T.Hour = static_cast<std::int16_t>(Local.tm_hour);
    T.Minute = static_cast<std::int16_t>(Local.tm_min);
    T.Second = static_cast<std::int16_t>(Local.tm_sec);
}

void GetCalendarDate(TCalendarDate& D)
{
    std::time_t Now = static_cast<std::time_t>(ClockNow());
    std::tm Local {};
    localtime_r(&Now, &Local);
    // tm_year counts from 1900 and tm_mon from 0, hence the two offsets.
    D.Year = static_cast<std::int16_t>(Local.tm_year + 1900);
    D.Month = static_cast<std::int16_t>(Local.tm_mon + 1);
    D.Day = static_cast<std::int16_t>(Local.tm_mday);
}

std::int32_t TimeToSeconds(const TTimeOfDay& T)
{
    return T.Hour * 3600 + T.Minute * 60 + T.Second;
}

void SecondsToTime(TTimeOfDay& T, std::int64_t S)
{
    // Clamped before narrowing, so a huge span saturates instead of wrapping. Minutes and seconds
    // still come from the unclamped value.
    T.Hour = static_cast<std::int16_t>(std::clamp<std::int64_t>(S / 3600, -32768, 32767));
    T.Minute = static_cast<std::int16_t>((S % 3600) / 60);
    T.Second = static_cast<std::int16_t>(S % 60);
}

void GetElapsedTime(const TTimeOfDay& Start, const TTimeOfDay& End, TTimeOfDay& Elapsed)
{
    std::int64_t E = TimeToSeconds(End);
    const std::int64_t S = TimeToSeconds(Start);
    // An end earlier than the start is taken to be on the next day: 23:50:00 to 00:10:00 gives 600
    // + 86400 - 85800 = 1200 seconds, or 00:20:00.
    if (E < S)
        E += 86400;
    SecondsToTime(Elapsed, E - S);
}

std::int64_t DaysBetween(const TCalendarDate& Start, const TCalendarDate& End)
{
    return DayNumber(End) - DayNumber(Start);
}

void GetElapsedDateTime(const TTimeOfDay& StartTime, const TTimeOfDay& EndTime, TTimeOfDay& Elapsed,
    const TCalendarDate& StartDate, const TCalendarDate& EndDate)
{
    const std::int64_t D = DaysBetween(StartDate, EndDate);
    // The day difference already covers midnight, so no correction is needed: 23:00 to 01:00 two
    // days later gives 172800 + 3600 - 82800 = 93600 seconds, or 26 hours.
    SecondsToTime(Elapsed, D * 86400 + TimeToSeconds(EndTime) - TimeToSeconds(StartTime));
}

std::string FormatTimeOfDay(const TTimeOfDay& T)
{
    return FitToLength(Two(T.Hour) + ":" + Two(T.Minute) + ":" + Two(T.Second), 8);
}

std::string FormatDateText(const TCalendarDate& D)
{
    // Keeps the index into MonthNames within the table.
    const int Month = std::clamp<int>(D.Month, 1, 12);
    // A two-digit day with a four-digit year fills all 11 characters; "5-Mar-2024" gets one
    // trailing space.
    return FitToLength(std::to_string(D.Day) + "-" + MonthNames[Month - 1] + "-" + std::to_string(D.Year), 11);
}

std::string GetDateText()
{
    TCalendarDate D;
    GetCalendarDate(D);
    return FormatDateText(D);
}

std::string GetTimeText()
{
    TTimeOfDay T;
    GetTimeOfDay(T);
    return FormatTimeOfDay(T);
}

std::string FitToLength(const std::string& Text, int N)
{
    // A negative N gives an empty text, and no result is longer than 80 characters.
    N = std::clamp(N, 0, 80);
    std::string R = Text.substr(0, static_cast<std::size_t>(N));
    R.resize(static_cast<std::size_t>(N), ' ');
    return R;
}
