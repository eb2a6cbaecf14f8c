// How each kind of event recurs in calendar terms: its first date, its time and its RRULE.
#pragma once

#include "core/EventRecord.h"

#include <optional>
#include <string>

namespace knot {

// The calendar form of an event as the list builder would list it today: the first date of the
// series (never after the first occurrence the list can show), the time of an appointment, and
// the recurrence rule (RFC 5545 RRULE value, empty for a single appointment).
struct CalendarRule {
    int year = 0;
    int month = 0;
    int day = 0;
    bool timed = false;  // an appointment: hour and minute hold its time
    int hour = 0;
    int minute = 0;
    std::string rrule;
};

// The rule of a record, seen from today (the clock's current year):
// - Annual: FREQ=YEARLY from (MONTH, DAY) of STARTYR, or of the current year when STARTYR is 0
//   or later; 29 February (BYMONTH=2;BYMONTHDAY=29) from the first leap year on, so it falls
//   only in leap years as in the list.
// - BiMonthly: FREQ=MONTHLY;BYMONTHDAY=1,15 from 1 January; Monthly: FREQ=MONTHLY;BYMONTHDAY=DAY
//   from DAY January (months without that day are skipped, as in the list).
// - Weekly: FREQ=WEEKLY;BYDAY from the first such weekday of the current year.
// - EveryOtherWeek: FREQ=WEEKLY;INTERVAL=2 from the first date of the year on the cycle of its
//   anchor, the anchor moved into the current year as the list builder's roll-over moves it.
// - NthDayOfMonth: FREQ=YEARLY;BYMONTH;BYDAY=nXX (-1XX for the last) from this year's date.
// - Appointment and MarkedAppointment: the single date and time of STARTYR; an hour of 24 (a
//   typed "12:30 PM") is 12.
// nullopt, with the reason in why, for a record the list never shows (no such date, no kind,
// a weekday or ordinal out of range, no time of day).
std::optional<CalendarRule> CalendarRuleOf(const EventRecord& record, std::string& why);

// Whether the list shows the row's event on the date (a real date): by its kind's rule for the
// repeating kinds, the date itself for an appointment. Rows the list never shows give false.
bool RowListsOn(const EventRecord& record, int year, int month, int day);

// What makes two rows the same event: the kind (a marked appointment counts as an appointment),
// the date columns that kind uses (the every-other-week cycle rather than its anchor, which the
// yearly roll-over moves), the time of an appointment, NAME and EVENT.
std::string EventIdentity(const EventRecord& record);

}  // namespace knot
