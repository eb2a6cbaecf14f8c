// The calendar day map filled by each list build and read by the calendar.
#include "core/CalendarDayMap.h"

#include "core/Dates.h"

namespace knot {
namespace {

std::array<std::int16_t, CalendarDayMapSize>& Map() {
    static std::array<std::int16_t, CalendarDayMapSize> map{};
    return map;
}

// Index of (month, day) in the half of the current year (next = false) or the next; -1 when
// the date is outside the map.
int FlagIndex(int month, int day, bool next) {
    if (month < 1 || month > 12) return -1;
    const int span = CalendarMonthSpan[month - 1];
    if (day < 1 || day > span) return -1;
    return CalendarMonthStart[month - 1] + (next ? span : 0) + day - 1;
}

}  // namespace

const std::array<std::int16_t, CalendarDayMapSize>& CalendarDayMap() { return Map(); }

int CalendarDayMapState(int month, int day, int year) {
    if (month < 1 || month > 12) return -1;
    const MonthDay viewed = ViewedDay();
    const int current = CurrentYear();
    // Where (month, day) lies against the ViewedDay: below 0 before it, 0 on it, above 0 after.
    const int side = month != viewed.month ? month - viewed.month : day - viewed.day;
    // The dates the list looks into: from the ViewedDay to the end of this year, then the next
    // year up to the same day.
    const bool inReach = (year == current && side >= 0) || (year == current + 1 && side <= 0);
    if (!inReach) return -1;
    const int index = FlagIndex(month, day, year != current);
    if (index < 0) return -1;
    return Map()[index] != 0 ? 1 : 0;
}

void ClearCalendarDayMap() { Map().fill(0); }

void MarkCalendarDay(int month, int day, int year) {
    const int current = CurrentYear();
    if (year != current && year != current + 1) return;
    const int index = FlagIndex(month, day, year != current);
    if (index >= 0) Map()[index] = 1;
}

}  // namespace knot
