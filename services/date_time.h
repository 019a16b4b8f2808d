// The clock and calendar, their texts, and elapsed time across midnight and across days.
#pragma once

#include <cstdint>
#include <string>

struct TTimeOfDay {
    std::int16_t Hour = 0, Minute = 0, Second = 0;
};

struct TCalendarDate {
    std::int16_t Year = 0, Month = 1, Day = 1;
};

// The clock that every date and time is read from, in seconds since the epoch. Null: the system clock;
// tests install a fixed one.
struct TClockHooks {
    std::int64_t (*Now)() = nullptr;
};
extern TClockHooks ClockHooks;
std::int64_t ClockNow();

void GetTimeOfDay(TTimeOfDay& T);
void GetCalendarDate(TCalendarDate& D);
std::int32_t TimeToSeconds(const TTimeOfDay& T);
// Hour may exceed 23 (and saturates at the 16-bit range).
void SecondsToTime(TTimeOfDay& T, std::int64_t S);
void GetElapsedTime(const TTimeOfDay& Start, const TTimeOfDay& End, TTimeOfDay& Elapsed);
void GetElapsedDateTime(const TTimeOfDay& StartTime, const TTimeOfDay& EndTime, TTimeOfDay& Elapsed,
    const TCalendarDate& StartDate, const TCalendarDate& EndDate);
// Calendar days from Start to End (negative when End is earlier).
std::int64_t DaysBetween(const TCalendarDate& Start, const TCalendarDate& End);
std::string FormatTimeOfDay(const TTimeOfDay& T);
std::string FormatDateText(const TCalendarDate& D);
std::string GetDateText();
std::string GetTimeText();
std::string FitToLength(const std::string& Text, int N);
