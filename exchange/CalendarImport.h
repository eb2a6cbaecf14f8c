// iCalendar (RFC 5545) files read into events through libical, and added to the current events list.
#pragma once

#include "exchange/ContentLines.h"
#include "exchange/NewEvents.h"

#include <string>
#include <string_view>
#include <vector>

namespace knot {

// Files larger than MaxImportBytes are refused whole, as are lines longer than MaxCalendarLine
// bytes, time zones whose texts together pass MaxZoneBytes and files that would add more than
// MaxImportRows rows.
inline constexpr std::size_t MaxCalendarBytes = MaxImportBytes;
inline constexpr std::size_t MaxCalendarLine = 128 * 1024;
inline constexpr std::size_t MaxZoneBytes = 1024 * 1024;

// A single all-day event of more days than this is listed on its first day only.
inline constexpr int MaxListedSpan = 31;

struct CalendarReading {
    std::string error;                  // empty when the whole calendar was read
    std::vector<ImportedEvent> events;  // the rows to store, in the calendar's order
    EventMoments moments;               // beside each row: the moment of a timed single event
    // One line for each event stored otherwise than the file has it ("'Yoga': repeats without
    // its time 18:00") and for each event not stored ("'Old' is not imported: ..."), in the
    // calendar's order.
    std::vector<std::string> lines;
    int exact = 0;    // the calendar's events stored as the file has them
    int changed = 0;  // stored otherwise, each with its line
    int skipped = 0;  // not stored, each with its line
};

// Reads a whole calendar. Each VEVENT becomes rows by its rule:
// - no RRULE: an Appointment on its local date at its local time (converted from its zone;
//   floating time as it is), an all-day event at 00:00; the list shows it on that day only and
//   the purge removes it after that day. An all-day event of several days (DTEND or DURATION)
//   is an appointment on each of its days from today on (at most MaxListedSpan days), with a
//   line; a timed one that ends on a later day is kept at its start, with a line. A single
//   event whose (last) day has passed is skipped with a line.
// - FREQ=YEARLY (BYMONTH and BYMONTHDAY only the start's): Annual, STARTYR the first year;
//   FREQ=YEARLY;BYMONTH=m;BYDAY=nXX (n 1..4, or -1 for the last): NthDayOfMonth.
// - FREQ=MONTHLY (BYMONTHDAY days 1..31, or none for the start's day): Monthly, one row a day;
//   BYMONTHDAY=1,15 BiMonthly; FREQ=MONTHLY;BYDAY=nXX, and a yearly nth weekday of several
//   months, one NthDayOfMonth row a month.
// - FREQ=WEEKLY: Weekly, one row a weekday; INTERVAL=2 EveryOtherWeek anchored on the cycle's
//   first date in the current year.
// What a repeating row cannot hold is said in the event's line: its time ("repeats without
// its time 18:00"), an end by UNTIL or COUNT that is still to come ("repeats without its end
// 2027-03-31"), days it leaves out (EXDATE) or adds (RDATE) from today on, a span of several
// days, a start after today. A series whose end has passed is skipped. Other rules (BYSETPOS,
// DAILY and shorter, other intervals, other BY parts), changed or cancelled occurrences are
// skipped, one line each. LOCATION goes into the notes after DESCRIPTION. Texts are cut to the
// column widths on character boundaries; X-KNOT-* properties of knot's own export give back
// the columns exactly. A time zone whose rule repeats more often than yearly is refused.
// Lines may end in any mix of CR and LF and be folded anywhere; a property with an empty value
// is read as one not there (an empty rule or exception date is refused). A text that is not a
// complete, well-formed calendar gives error (in knot's words, naming the line at fault) and
// no events. At most MaxReportedLines lines are kept, a last one counting the others.
CalendarReading ReadCalendar(std::string_view text);
// The same for a file, read as a stream: memory holds one event at a time besides the rows.
CalendarReading ReadCalendarFile(const std::string& path);

// The summary of an import into the list named: "8 events added to KNOTAN, 1 already there;
// 6 stored exactly, 2 stored differently, 1 skipped".
std::string CalendarImportSummary(const CalendarReading& reading, const ImportOutcome& outcome,
                                  std::string_view listName);

}  // namespace knot
