// An events list of a benchmark's own: events of every kind, each with its own name.
#pragma once

#include "core/EventRecord.h"
#include "storage/EventsFiles.h"
#include "storage/EventsTable.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace bench {

// Fills the current events list with count events of every kind; one in four has notes.
// Appointments lie in 2027 (the benchmarks' clock stands before them).
inline void FillEventsList(int count) {
    std::vector<knot::NewRow> rows;
    const knot::EventType kinds[] = {knot::Annual, knot::Monthly, knot::Weekly, knot::Appointment, knot::NthDayOfMonth,
                                     knot::Annual, knot::BiMonthly, knot::EveryOtherWeek};
    for (int i = 0; i < count; ++i) {
        knot::EventRecord r;
        knot::ClearEvent(r);
        const knot::EventType kind = kinds[i % 8];
        knot::SetField(r.NAME, knot::NameWidth, "Person " + std::to_string(i));
        knot::SetField(r.EVENT, knot::EventWidth, kind == knot::Annual ? "Birthday" : "Club Meeting");
        knot::SetField(r.ADDRESS1, knot::AddressWidth, std::to_string(i) + " Main Street");
        r.TYPE = kind;
        r.MONTH = kind == knot::Monthly || kind == knot::Weekly || kind == knot::BiMonthly ? 0 : 1 + i % 12;
        r.DAY = kind == knot::Weekly || kind == knot::NthDayOfMonth ? i % 7 : 1 + i % 28;
        r.STARTYR = kind == knot::Appointment ? 2027 : kind == knot::EveryOtherWeek ? 2026 : kind == knot::Annual ? 1950 + i % 60 : 0;
        r.MINUTES = kind == knot::Appointment ? i % 24 : kind == knot::NthDayOfMonth ? 1 + i % 5 : 0;
        r.HOURS = kind == knot::Appointment ? i % 60 : 0;
        rows.push_back(knot::NewRow{r, i % 4 == 0 ? "Notes of event " + std::to_string(i) + ".\r\nA second line." : ""});
    }
    knot::EventsTable table = knot::EventsTable::Open(knot::EventsListPath(knot::EventsList::Current));
    if (!table.Append(rows)) std::abort();
}

}  // namespace bench
