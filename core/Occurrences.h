// Occurrence helpers of the event kinds: numeric columns as whole numbers, the nth weekday of a
// month, and the yearly move of an every-other-week anchor.
#pragma once

#include "core/Dates.h"
#include "core/EventRecord.h"

#include <optional>

namespace knot {

// The whole number a numeric column holds, or NoFieldNumber when it holds none (not finite,
// not whole, or outside -999999..999999). Damaged rows therefore never reach date arithmetic
// with values that do not fit an int.
inline constexpr int NoFieldNumber = -1000000;
int FieldNumber(double value);

// Whether a TYPE value is exactly the given kind.
inline bool HasType(double type, EventType kind) { return type == static_cast<double>(kind); }
// The kinds whose dates the list builder generates from a rule (their lines carry the date).
inline bool IsRepeatingType(double type) {
    return HasType(type, BiMonthly) || HasType(type, Monthly) || HasType(type, Weekly) ||
           HasType(type, EveryOtherWeek);
}

// The occurrence in year of an NthDayOfMonth record (MONTH 1..12, DAY the weekday 0 = Sunday ..
// 6 = Saturday, MINUTES the ordinal 1..4, 5 or more = last): the nth or last such weekday of
// MONTH in that year. An ordinal of 0 or less gives a day of 0 or less, and a weekday outside
// 0..6 a day of 0, which no window holds. Nothing for a record of another TYPE or with a MONTH
// outside 1..12.
std::optional<OccurrenceDate> NthWeekdayDate(const EventRecord& record, int year);

// For an NthDayOfMonth record puts the day of month of its next occurrence, seen from the
// ViewedDay, into DAY, and returns the year that occurrence falls in: the current year, or the
// next one when this year's has passed (also in the viewed month itself). The change is for the
// in-memory copy only; callers never write it back. A record that NthWeekdayDate gives nothing
// for is unchanged, and the OccurrenceYear of its MONTH and DAY is returned.
int ResolveNthWeekday(EventRecord& record);

// The every-other-week anchor (month, day) of year fromYear moved into year toYear so that the
// 14-day cycle runs on without a break: the dates the cycle reaches in toYear are exactly those
// it reached counting on from the old anchor, so the weekday is kept. Uses the leap rule of
// FebruaryLength. The result lies in toYear. Returns false, leaving month and day
// unchanged, when the anchor is no date (month outside 1..12, day outside 1..31) or either
// year is outside 1..9999.
bool MoveFortnightAnchor(int& month, int& day, int fromYear, int toYear);

}  // namespace knot
