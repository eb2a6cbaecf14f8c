// The calendar day map: one flag per day of the current and the next year, filled by each list build.
#pragma once

#include <array>
#include <cstdint>

namespace knot {

// 732 flags grouped by month: the block of month m starts at CalendarMonthStart[m - 1] and holds
// twice the month's longest length (31, 29, 31, ...). Day d of month m in the current year is
// flag (start + d - 1); in the next year it is flag (start + L + d - 1), L the longest length.
inline constexpr int CalendarDayMapSize = 732;
inline constexpr std::array<int, 12> CalendarMonthStart = {0, 62, 120, 182, 242, 304, 364, 426, 488, 548, 610, 670};
inline constexpr std::array<int, 12> CalendarMonthSpan = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The process-wide map, as the last list build left it (all 0 before any build).
const std::array<std::int16_t, CalendarDayMapSize>& CalendarDayMap();

// 1 when (month, day, year) is marked, 0 when it is not, and -1 when the date is outside the
// year the list looks into (the current year before the ViewedDay, the next year after it, any
// other year) or outside the map (month outside 1..12, day outside 1..L). Only dates from the
// ViewedDay up to the same day a year ahead can therefore be marked: that day itself is the
// next year's occurrence of an nth weekday seen 365 days ahead.
int CalendarDayMapState(int month, int day, int year);

// Used by the list builder: clears every flag; marks (month, day) in the half of the given year
// (the current year or the next; any other year, or a date outside the map, marks nothing).
void ClearCalendarDayMap();
void MarkCalendarDay(int month, int day, int year);

}  // namespace knot
