// Rows read from another program's file (a calendar, an address book), added to the current
// events list unless it or the holiday table holds them already.
#pragma once

#include "core/EventRecord.h"
#include "storage/EventsTable.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace knot {

// An event with its notes, as it is added to the table.
using ImportedEvent = NewRow;

// The moment of a timed event that has one (a UTC or zoned time), in minutes since
// 1970-01-01 00:00 UTC, beside each event (none for the others). The row holds the time of day
// in the zone it was imported in; a second import under another zone finds it by this moment.
using EventMoments = std::vector<std::optional<std::int64_t>>;

struct ImportOutcome {
    int added = 0;
    // rows equal (EventIdentity) to one of the events list, the holiday table or one added
    // before; single days that a repeating row of the same title there already lists; and
    // timed events that an appointment of the same title holds at their moment seen in some
    // time zone (its time less the moment a whole quarter-hour offset from -12:00 to +14:00)
    int alreadyThere = 0;
    std::string error;  // empty on success; on failure no row was added
    TableResult table;  // the table's failure, when there was one
};

// Appends the events to the current events table, skipping those it or the holiday table
// already holds, in one open of the table under its lock, all or none (AddEventsOnce).
// moments, when given, has one entry for each event.
// The events are taken (moved): a calendar may hold many.
ImportOutcome AddNewEvents(std::vector<ImportedEvent> events, const EventMoments& moments = {});

}  // namespace knot
