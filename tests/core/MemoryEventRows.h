// An in-memory events table and holiday table for tests of the list builder, and helpers to fill them.
#pragma once

#include "support/EventFixtures.h"
#include "core/EventRecord.h"
#include "core/EventRows.h"

#include <string>
#include <vector>

namespace knottest {

// An event row with the given kind and date columns (MINUTES/HOURS hold the hour/minute of an
// appointment, or the ordinal of an nth-weekday event).
inline knot::EventRecord Event(std::string name, std::string event, knot::EventType type, int month,
                               int day, int startYear = 0, int minutes = 0, int hours = 0) {
    return testsupport::EventRow(name, event, type, day, month, minutes, hours, startYear);
}

class MemoryEventRows : public knot::EventRows {
public:
    std::vector<knot::EventRecord> events;
    std::vector<knot::EventRecord> holidays;
    std::string listName = "KNOTAN";
    int writes = 0;  // rows written back by the builder
    bool refuseWrites = false;  // every write fails, as in a read-only program directory

    int EventCount() override { return static_cast<int>(events.size()); }
    bool ReadEvent(int n, knot::EventRecord& record, knot::NotesBuffer* notes) override {
        return Read(events, n, record, notes);
    }
    int WriteEvent(int n, knot::EventRecord& record, const knot::NotesBuffer*) override {
        if (refuseWrites || n < 1 || n > EventCount()) return 0;
        knot::CopyEvent(events[n - 1], record);
        ++writes;
        return 1;
    }
    int HolidayCount() override { return static_cast<int>(holidays.size()); }
    bool ReadHoliday(int n, knot::EventRecord& record, knot::NotesBuffer* notes) override {
        return Read(holidays, n, record, notes);
    }
    std::string CurrentListName() override { return listName; }

private:
    static bool Read(const std::vector<knot::EventRecord>& rows, int n, knot::EventRecord& record,
                     knot::NotesBuffer* notes) {
        if (notes) notes->clear();
        if (n < 1 || n > static_cast<int>(rows.size())) {
            knot::ClearEvent(record);
            return false;
        }
        knot::CopyEvent(record, rows[n - 1]);
        return true;
    }
};

}  // namespace knottest
