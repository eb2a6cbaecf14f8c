// The events tables written as one iCalendar (RFC 5545) calendar, through libical.
#pragma once

#include "core/EventRows.h"

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace knot {

struct ExportOutcome {
    std::string calendar;               // the VCALENDAR text, lines ending in CR LF (see below)
    int written = 0;                    // VEVENTs in it
    std::vector<std::string> skipped;   // one line for each row that the list never shows
};

// Every row of the current events table, and of the holiday table when holidays is set, as one
// VEVENT each (CalendarRuleOf gives its dates): UID from EventIdentity (the same for the same
// event in every export; a second row of the same identity gets "-2", ...), SUMMARY from
// SummaryText, DESCRIPTION the notes followed by DetailsText, LOCATION the address lines,
// CATEGORIES the kind's text ("Holiday" for the holiday table), and X-KNOT-* properties that
// carry the columns a calendar has no place for, so that knot reads its own export back whole.
// Appointments are timed in the zone named by zoneName: in UTC for a universal zone, with TZID
// and its VTIMEZONE for a zone libical knows, else as floating local time.
// The calendar is written to out as the rows are read, one event at a time; the VTIMEZONE goes
// before the first event that refers to it. outcome.calendar stays empty.
ExportOutcome ExportCalendar(EventRows& rows, bool holidays, std::string_view zoneName, std::ostream& out);
// The same into outcome.calendar.
ExportOutcome ExportCalendar(EventRows& rows, bool holidays, std::string_view zoneName);

}  // namespace knot
