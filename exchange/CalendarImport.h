// iCalendar (RFC 5545) files read into events through libical, and added to the current events list.
#pragma once

#include "core/EventRecord.h"
#include "storage/TableResult.h"

#include <string>
#include <string_view>
#include <vector>

namespace knot {

// Files larger than this are refused whole, as are lines longer than MaxCalendarLine bytes.
inline constexpr std::size_t MaxCalendarBytes = 16 * 1024 * 1024;
inline constexpr std::size_t MaxCalendarLine = 128 * 1024;

// An event with its notes, as it is added to the table.
using ImportedEvent = NewRow;

struct CalendarReading {
    std::string error;                  // empty when the whole calendar was read
    std::vector<ImportedEvent> events;  // in the calendar's order
    std::vector<std::string> skipped;   // one line for each event knot cannot hold
};

// Reads a whole calendar. Each VEVENT becomes rows by its rule:
// - no RRULE: an all-day event an Annual of its date with STARTYR its year; a timed event an
//   Appointment at its local date and time (converted from its zone; floating time as it is).
// - FREQ=YEARLY (BYMONTH and BYMONTHDAY only the start's): Annual, STARTYR the first year;
//   FREQ=YEARLY;BYMONTH=m;BYDAY=nXX (n 1..4, or -1 for the last): NthDayOfMonth.
// - FREQ=MONTHLY (BYMONTHDAY days 1..31, or none for the start's day): Monthly, one row a day;
//   BYMONTHDAY=1,15 BiMonthly; FREQ=MONTHLY;BYDAY=nXX, and a yearly nth weekday of several
//   months, one NthDayOfMonth row a month.
// - FREQ=WEEKLY: Weekly, one row a weekday; INTERVAL=2 EveryOtherWeek anchored on the cycle's
//   first date in the current year.
// The time of a repeating timed event is dropped: knot's repeating kinds have none; a weekly
// rule's weekdays are those of the local dates of its occurrences, the days of a monthly or
// yearly rule are the calendar's own. An UNTIL in
// the future is dropped too; RDATE and EXDATE are ignored. Other rules (COUNT, an UNTIL that has
// passed, BYSETPOS, DAILY and shorter, other intervals, other BY parts) and changed or cancelled
// occurrences are skipped, one line each. Texts are cut to the column widths on character
// boundaries; X-KNOT-* properties of knot's own export give back the columns exactly.
// A text that is not a complete, well-formed calendar gives error and no events.
CalendarReading ReadCalendar(std::string_view text);
// The same for a file, with its size checked before it is read.
CalendarReading ReadCalendarFile(const std::string& path);

struct ImportOutcome {
    int added = 0;
    int alreadyThere = 0;  // events equal (EventIdentity) to a row there or to one added before
    std::string error;     // empty on success; on failure no row was added
    TableResult table;     // the table's failure, when there was one
};

// Appends the events to the current events table, skipping those already there, in one open of
// the table under its lock, all or none (AddEventsOnce): when a row cannot be written, the
// table and its memo file are as before.
ImportOutcome AddNewEvents(const std::vector<ImportedEvent>& events);

}  // namespace knot
