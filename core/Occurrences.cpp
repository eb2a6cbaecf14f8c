// Occurrence helpers of the event kinds: whole-number columns, nth weekday, fortnight anchors.
#include "core/Occurrences.h"

#include "core/Dates.h"

#include <cmath>

namespace knot {
namespace {

// Days before 1 January of year (>= 1), counted under the leap rule of FebruaryLength.
long long DaysBeforeYear(int year) {
    const long long y = year - 1;
    return 365 * y + y / 4 - y / 100 + y / 400;
}

long long DayCount(int month, int day, int year) { return DaysBeforeYear(year) + DayOfYear(month, day, year); }

// The day of the nth (1..4) or last (5 and more) weekday of month in year; values of n of 0
// or less give a day of 0 or less.
int NthWeekdayDay(int month, int weekday, int n, int year) {
    if (n >= 5) {
        const int length = MonthLength(month, year);
        const int lastWeekday = TrueWeekday(year, month, length);
        return length - ((lastWeekday - weekday + 7) % 7);
    }
    const int firstWeekday = TrueWeekday(year, month, 1);
    const int first = 1 + ((weekday - firstWeekday + 7) % 7);
    return first + 7 * (n - 1);
}

}  // namespace

int FieldNumber(double value) {
    if (!std::isfinite(value) || value != std::floor(value)) return NoFieldNumber;
    if (value < -999999.0 || value > 999999.0) return NoFieldNumber;
    return static_cast<int>(value);
}

std::optional<OccurrenceDate> NthWeekdayDate(const EventRecord& record, int year) {
    if (!HasType(record.TYPE, NthDayOfMonth)) return std::nullopt;
    const int month = FieldNumber(record.MONTH);
    if (month < 1 || month > 12) return std::nullopt;
    const int weekday = FieldNumber(record.DAY);
    if (weekday < 0 || weekday > 6) return OccurrenceDate{month, 0, year};
    int n = FieldNumber(NthOrdinal(record));
    if (n == NoFieldNumber) n = 0;
    return OccurrenceDate{month, NthWeekdayDay(month, weekday, n, year), year};
}

int ResolveNthWeekday(EventRecord& record) {
    const int year = CurrentYear();
    std::optional<OccurrenceDate> date = NthWeekdayDate(record, year);
    if (!date) return OccurrenceYear(FieldNumber(record.MONTH), FieldNumber(record.DAY));
    // An occurrence before the ViewedDay has passed: the next one is in the next year, also
    // when it is in the viewed month (for "last" as for first..fourth).
    const MonthDay viewed = ViewedDay();
    if (date->month < viewed.month || (date->month == viewed.month && date->day < viewed.day)) {
        date = NthWeekdayDate(record, year + 1);
    }
    record.DAY = date->day;
    return date->year;
}

bool MoveFortnightAnchor(int& month, int& day, int fromYear, int toYear) {
    if (month < 1 || month > 12 || day < 1 || day > 31) return false;
    if (fromYear < 1 || fromYear > 9999 || toYear < 1 || toYear > 9999) return false;
    const long long anchor = DayCount(month, day, fromYear);
    // Same month and day in the new year; a day past the month's end counts on into the next
    // month, as the list builder's normalisation of the anchor does.
    const long long target = DayCount(month, day, toYear);
    // Each year of 365 days moves the cycle one day earlier against the calendar, each year of
    // 366 two days: go back by the accumulated drift, modulo the cycle.
    const long long drift = ((target - anchor) % 14 + 14) % 14;
    long long moved = target - drift;
    const long long newYearsDay = DaysBeforeYear(toYear) + 1;
    if (moved < newYearsDay) moved += 14;

    long long rest = moved - DaysBeforeYear(toYear);
    int m = 1;
    while (m < 12 && rest > MonthLength(m, toYear)) {
        rest -= MonthLength(m, toYear);
        ++m;
    }
    month = m;
    day = static_cast<int>(rest);
    return true;
}

}  // namespace knot
