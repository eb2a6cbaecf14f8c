// The events tables written as one iCalendar (RFC 5545) calendar, through libical.
#pragma once

#include "core/EventRows.h"

#include <functional>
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
// uids, when given, names the UID of an events row (row number, record, notes); an empty answer
// keeps the one made from its identity.
using EventUids = std::function<std::string(int row, const EventRecord& record, const NotesBuffer& notes)>;
ExportOutcome ExportCalendar(EventRows& rows, bool holidays, std::string_view zoneName, std::ostream& out,
                             const EventUids& uids = {});
// The same into outcome.calendar.
ExportOutcome ExportCalendar(EventRows& rows, bool holidays, std::string_view zoneName, const EventUids& uids = {});

// One events row as a calendar of its own, as a folder of one event a file keeps it: the opening
// lines, the VTIMEZONE of a timed event in a named zone, the VEVENT (as ExportCalendar writes it)
// under the given UID, and the closing line. Empty, with the reason in why, for a row the list
// never shows.
std::string ExportEventItem(const EventRecord& record, const NotesBuffer& notes, const std::string& uid,
                            std::string_view zoneName, std::string& why);

}  // namespace knot
